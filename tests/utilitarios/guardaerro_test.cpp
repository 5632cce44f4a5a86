// The error guard: what it logs, what it shows, what it answers.
#include "utilitarios/guardaerro.h"

#include "apoio/gravadordialogos.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/funcoesuteis.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

namespace {

// Each test gets its own program folder, and with it its own log path, plus a fixed clock so log
// entries carry a known time. The recorder captures every alert. TearDown restores the defaults so
// other tests see none of this.
class GuardaErroTeste : public ::testing::Test {
protected:
    QTemporaryDir dir;
    GravadorDialogos gravador;
    void SetUp() override {
        DefinePastaPrograma(dir.path());
        DefineRelogioLogErro([] { return QDateTime(QDate(2025, 12, 10), QTime(14, 30, 5)); });
    }
    void TearDown() override {
        DefinePastaPrograma(QString());
        // An empty function restores the real clock.
        DefineRelogioLogErro({});
    }
    QString log() const {
        QFile f(CaminhoLogErro());
        // A log that was never written reads as an empty string.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace

// The guard runs f. On success it returns true, shows nothing and logs nothing. If f throws an
// error of the program's own or a standard library one, it returns false, shows the message as an
// ESC alert and logs it. GuardaErroComAviso shows its fixed warning instead, but still logs the
// real message.
TEST_F(GuardaErroTeste, LogaEMostraComoOsFormularios) {
    struct Caso {
        const char* nome;
        std::function<void()> f;
        bool aviso;  // GuardaErroComAviso
        bool resultado;
        QStringList alertas;
        const char* mensagemNoLog;  // nullptr: nothing logged
    };
    const Caso casos[] = {
        {"sem erro", [] {}, false, true, {}, nullptr},
        {"erro do programa", [] { throw EDatabaseError("chave duplicada"); }, false, false, {"chave duplicada"},
         "chave duplicada"},
        {"erro da biblioteca", [] { throw std::runtime_error("falhou"); }, false, false, {"falhou"}, "falhou"},
        {"exclusão sem erro", [] {}, true, true, {}, nullptr},
        {"exclusão com erro", [] { throw EDatabaseError("violates foreign key"); }, true, false,
         {"Não Foi Possível Excluir o Registro Selecionado!"}, "violates foreign key"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(CaminhoLogErro());
        gravador.limpa();
        const bool r = c.aviso ? GuardaErroComAviso("Cidade", "cidade", "Excluir",
                                                    "Não Foi Possível Excluir o Registro Selecionado!", c.f)
                               : GuardaErro("Cidade", "cidade", "Excluir", c.f);
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(gravador.textos(), c.alertas);
        for (const PedidoDialogo& p : gravador.pedidos()) EXPECT_EQ(p.tipo, TAPressioneESC);
        if (!c.mensagemNoLog) {
            EXPECT_EQ(log(), QString());
            continue;
        }
        // Each label is padded to 12 characters, and every line ends in CRLF.
        EXPECT_TRUE(log().contains("Modulo      : Cidade\r\nTabela      : cidade\r\nFunção      : Excluir\r\n"));
        EXPECT_TRUE(log().contains(QStringLiteral("Erro        : %1\r\n").arg(QString::fromUtf8(c.mensagemNoLog))));
    }
}

// A log that cannot be written is the caller's error.
TEST_F(GuardaErroTeste, LogQueNaoPodeSerGravadoSegueParaQuemChamou) {
    // A directory at the log file's path makes the log impossible to write.
    ASSERT_TRUE(QDir().mkpath(CaminhoLogErro()));
    EXPECT_THROW(GuardaErro("Cidade", "", "Salvar", [] { throw Exception("original"); }), EInOutError);
    // The original message was still shown before EInOutError replaced the false result.
    EXPECT_EQ(gravador.textos(), QStringList{"original"});
    gravador.limpa();
    EXPECT_THROW(GuardaErroComAviso("Cidade", "", "Excluir", "aviso", [] { throw Exception("original"); }),
                 EInOutError);
    // With the warning variant, no alert is recorded when the log cannot be written.
    EXPECT_TRUE(gravador.textos().isEmpty());
}
