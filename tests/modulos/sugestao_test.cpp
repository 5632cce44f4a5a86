// The suggestion form driven as a user does, with the company database on
// the real PostgreSQL and a real SMTPS server on loopback.
#include "apoio/espera.h"
#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "apoio/servidorsmtp.h"
#include "dados/dbDMConexao.h"
#include "modulos/sugestao.h"
#include "plataforma/arquivoini.h"
#include "servicos/email.h"
#include "plataforma/padroes.h"
#include "utilitarios/funcoesuteis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

std::string s(const QString& t) { return t.toStdString(); }

class SugestaoPg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg("sugestao");
        banco_->executa(
            "insert into cidade (nomecidade, uf) values ('Juiz de Fora', 'MG');"
            "insert into regimetributario (nomeregime) values ('Simples');"
            "insert into emitente (codcidade, codregime, razaosocial, cnpjcpf) values (1, 1, 'ACME', '11.222.333/0001-81');"
            "insert into vcrtemitente (codemitente, crt) values (1, 1);"
            "insert into dadospaf (versao) values ('2.5.1');");
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    void SetUp() override {
        DefinePastaPrograma(pasta_.path());
        dm_ = std::make_unique<TDMConexao>();
        DMConexao = dm_.get();
        Conecta(*dm_->DBPostgres, *banco_);
        dm_->TabEmitente->Open();
    }
    void TearDown() override {
        DMConexao = nullptr;
        dm_.reset();
        DefinePastaPrograma(QString());
    }
    void configura(const ServidorSmtp& servidor, const QString& senha = ServidorSmtp::Senha, int tempoTotal = 20) {
        TIniFile ini(CaminhoArquivoPadroes());
        ini.WriteString("email", "servidor", "localhost");
        ini.WriteString("email", "porta", QString::number(servidor.porta()));
        ini.WriteString("email", "conta", ServidorSmtp::Conta);
        ini.WriteString("email", "senha", senha);
        ini.WriteString("email", "para", "suporte@fabricante.test");
        ini.WriteString("email", "copias", "a@fabricante.test, b@fabricante.test,c@fabricante.test");
        ini.WriteString("email", "certificadoca", servidor.certificado());
        ini.WriteString("email", "tempoconexao", "5");
        ini.WriteString("email", "tempototal", QString::number(tempoTotal));
    }
    static void preenche(TFSugestao& f, const QString& nome, int tipo, const QString& texto) {
        f.Edit1->clear();
        QTest::keyClicks(f.Edit1, nome);
        f.ComboBox1->setCurrentIndex(tipo);
        f.MSugestao->setFocus();
        // QTest types ASCII only; accents are put in as a paste would.
        for (QChar c : texto) {
            if (c == QLatin1Char('\n')) QTest::keyClick(f.MSugestao, Qt::Key_Return);
            else if (c.unicode() < 128) QTest::keyClicks(f.MSugestao, QString(c));
            else f.MSugestao->insertPlainText(QString(c));
        }
    }

    // Clicks "Enviar" and waits for the send to end (it runs on a thread of
    // its own); false when it did not start or did not end in time.
    static bool envia(TFSugestao& f) {
        QSignalSpy fim(&f, &TFSugestao::EnvioTerminado);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        return fim.count() == 1 || fim.wait(40000);
    }

    static BancoTestePg* banco_;
    QTemporaryDir pasta_;
    std::unique_ptr<TDMConexao> dm_;
};
BancoTestePg* SugestaoPg::banco_ = nullptr;

TEST_F(SugestaoPg, CamposObrigatoriosESemServidor) {
    GravadorDialogos dialogos;
    TFSugestao f;
    f.show();
    EXPECT_EQ(s(f.windowTitle()), "Fale Conosco ");
    EXPECT_EQ(s(f.Edit2->text()), "ACME");
    EXPECT_EQ(s(f.Edit3->text()), "11.222.333/0001-81");
    EXPECT_TRUE(f.Edit2->isReadOnly());
    EXPECT_EQ(f.ComboBox1->currentIndex(), -1);
    const QString falta = "Favor preencher o campo Nome, Tipo Mensagem e o campo Sugestão para efetuar o envio!";
    struct Caso {
        QString nome;
        int tipo;
        QString texto;
    } casos[] = {{"", 0, "oi"}, {"Ana", -1, "oi"}, {"Ana", 1, ""}, {"", -1, ""}};
    for (const Caso& c : casos) {
        dialogos.limpa();
        preenche(f, c.nome, c.tipo, "");
        f.MSugestao->setPlainText(c.texto);
        QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{falta}) << s(c.nome) << c.tipo;
    }
    // Blanks count as filled; with no server configured the form says so.
    dialogos.limpa();
    preenche(f, " ", 0, " ");
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    ASSERT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].startsWith("O envio de e-mail não está configurado")) << s(dialogos.textos()[0]);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(SugestaoPg, EnviaEPerguntaSeQuerOutra) {
    ServidorSmtp servidor;
    configura(servidor);
    GravadorDialogos dialogos;
    dialogos.responde(true);   // another message
    dialogos.responde(false);  // no more
    TFSugestao f;
    f.show();
    preenche(f, "Ana", 0, "Linha 1\nLinha 2 çã");
    QTest::keyClicks(f.Edit5, "(32) 99999-0000");
    ASSERT_TRUE(envia(f));
    ASSERT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_EQ(s(dialogos.pedidos()[0].origem), "MessageBox");
    EXPECT_EQ(s(dialogos.textos()[0]), "Você deseja enviar outra mensagem?");
    // Yes: only the message is emptied.
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.MSugestao->toPlainText().isEmpty());
    EXPECT_EQ(s(f.Edit1->text()), "Ana");
    EXPECT_EQ(s(f.ComboBox1->currentText()), "Sugestão");

    const QList<QJsonObject> r = servidor.recebidas();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(s(r[0]["assunto"].toString()), "MSG: Sugestão ACME CNPJ: 11.222.333/0001-81 NOME: Ana");
    EXPECT_EQ(s(r[0]["corpo"].toString().replace("\r\n", "\n")),
              "Linha 1\nLinha 2 çã  Versao Pavik: Versao PDV:2.5.1 Telefone:(32) 99999-0000\n");
    EXPECT_EQ(s(r[0]["de"].toString()), ServidorSmtp::Conta);
    EXPECT_EQ(r[0]["para"].toArray().size(), 4);
    EXPECT_EQ(s(r[0]["cc"].toString()), "a@fabricante.test, b@fabricante.test, c@fabricante.test");

    // A name holding a line break adds no header; No closes the form.
    f.Edit1->setText("Bia\r\nBcc: x@fora.test");
    f.ComboBox1->setCurrentIndex(1);
    f.MSugestao->setPlainText("outra");
    banco_->executa("delete from dadospaf");
    ASSERT_TRUE(envia(f));
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const QList<QJsonObject> r2 = servidor.recebidas();
    ASSERT_EQ(r2.size(), 2);
    EXPECT_EQ(r2[1]["para"].toArray().size(), 4);
    EXPECT_FALSE(r2[1]["cabecalhos"].toArray().contains(QJsonValue("Bcc")));
    EXPECT_TRUE(r2[1]["corpo"].toString().startsWith("outra  Versao Pavik: Versao PDV:")) << s(r2[1]["corpo"].toString());
    banco_->executa("insert into dadospaf (versao) values ('2.5.1')");
}

TEST_F(SugestaoPg, FalhaMostraMotivoGravaLogEMantemOTexto) {
    ServidorSmtp servidor;
    configura(servidor, "senha-errada-987");
    GravadorDialogos dialogos;
    TFSugestao f;
    f.show();
    preenche(f, "Ana", 1, "Não funciona");
    ASSERT_TRUE(envia(f));
    ASSERT_EQ(dialogos.pedidos().size(), 1);  // the reason only, no question
    const QString alerta = dialogos.textos()[0];
    EXPECT_TRUE(alerta.startsWith("Não foi possível enviar a mensagem. Autenticação recusada: o servidor de e-mail "
                                  "não aceitou a conta ou a senha (servidor localhost:")) << s(alerta);
    EXPECT_TRUE(alerta.contains("código 535")) << s(alerta);
    EXPECT_FALSE(alerta.contains("libcurl")) << s(alerta);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(s(f.MSugestao->toPlainText()), "Não funciona");
    EXPECT_EQ(s(f.Edit1->text()), "Ana");
    QFile log(CaminhoLogErro());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(texto.contains("EnviarEmail"));
    EXPECT_TRUE(texto.contains("Sugestão")) << s(texto);  // encoded once
    EXPECT_FALSE(texto.contains("SugestÃ£o")) << s(texto);
    EXPECT_TRUE(texto.contains("535"));
    // libcurl's own words are in the log only.
    EXPECT_TRUE(texto.contains("Função      : EnviaEmail")) << s(texto);
    EXPECT_TRUE(texto.contains("(libcurl 67, resposta 535 do servidor)")) << s(texto);
    EXPECT_FALSE(texto.contains("senha-errada-987"));
    EXPECT_TRUE(servidor.recebidas().isEmpty());

    // A stopped server: the same, with its reason.
    dialogos.limpa();
    servidor.para();
    ASSERT_TRUE(envia(f));
    ASSERT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].startsWith("Não foi possível enviar a mensagem. Conexão recusada: "))
        << s(dialogos.textos()[0]);
    EXPECT_EQ(s(f.MSugestao->toPlainText()), "Não funciona");
}

// A server that refuses the login and repeats in its refusal the account and
// the password it got: the error log holds libcurl's words of the failure,
// never the password. libcurl need not pass the server's reply on in its
// words (this one does not), so the second send takes those very words for
// its password: they still go to the log, masked.
TEST_F(SugestaoPg, SenhaNuncaVaiAoLog) {
    ServidorSmtp servidor(ServidorSmtp::Modo::RecusaEcoando);
    GravadorDialogos dialogos;
    TFSugestao f;
    f.show();
    preenche(f, "Ana", 0, "Oi");
    // What the send with this password added to the log.
    const auto logDoEnvio = [&](const QString& senha, QString& novo) {
        configura(servidor, senha);
        QFile log(CaminhoLogErro());
        const qint64 antes = log.exists() ? log.size() : 0;
        ASSERT_TRUE(envia(f));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        ASSERT_TRUE(log.seek(antes));
        novo = QString::fromUtf8(log.readAll());
    };
    const QString prefixo = QStringLiteral("Falha ao enviar o e-mail por localhost:%1: ").arg(servidor.porta());
    const QString sufixo = QStringLiteral(" (libcurl 67, resposta 535 do servidor)");

    const QString senha = QStringLiteral("s3nha-Ecoada!");
    QString primeiro;
    ASSERT_NO_FATAL_FAILURE(logDoEnvio(senha, primeiro));
    EXPECT_TRUE(primeiro.contains("Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha"))
        << s(primeiro);
    EXPECT_FALSE(primeiro.contains(senha)) << s(primeiro);
    const qsizetype inicio = primeiro.indexOf(prefixo);
    const qsizetype fim = primeiro.indexOf(sufixo);
    ASSERT_GE(inicio, 0) << s(primeiro);
    ASSERT_GT(fim, inicio) << s(primeiro);
    const QString palavras = primeiro.mid(inicio + prefixo.size(), fim - inicio - prefixo.size());
    ASSERT_GE(palavras.trimmed().size(), 4) << s(primeiro);

    QString segundo;
    ASSERT_NO_FATAL_FAILURE(logDoEnvio(palavras, segundo));
    EXPECT_TRUE(segundo.contains(prefixo + "***" + sufixo)) << s(segundo);
    EXPECT_FALSE(segundo.contains(palavras)) << s(segundo);
    EXPECT_EQ(dialogos.pedidos().size(), 2);  // each failure shown
    EXPECT_TRUE(servidor.recebidas().isEmpty());
}

// A server that takes the message and then stays silent: while the send
// waits for it, the form's event loop keeps running (a timer on the window's
// thread keeps firing, the form repaints), the wait cursor shows, "Enviar"
// stays disabled and the form does not close; the send ends with the reason
// after about tempototal.
TEST_F(SugestaoPg, ServidorMudoNaoCongelaOFormulario) {
    ServidorSmtp servidor(ServidorSmtp::Modo::MudoAposData);
    configura(servidor, ServidorSmtp::Senha, 4);
    GravadorDialogos dialogos;
    TFSugestao f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    preenche(f, "Ana", 0, "Oi");

    struct ContaPinturas : QObject {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++n;
            return false;
        }
    } pinturas;
    f.installEventFilter(&pinturas);
    QElapsedTimer relogio;
    qint64 ultimoTique = 0, maiorIntervalo = 0;
    int tiques = 0;
    QTimer tique;
    tique.setInterval(50);
    QObject::connect(&tique, &QTimer::timeout, [&] {
        maiorIntervalo = std::max(maiorIntervalo, relogio.elapsed() - ultimoTique);
        ultimoTique = relogio.elapsed();
        ++tiques;
        f.update();
    });

    QSignalSpy fim(&f, &TFSugestao::EnvioTerminado);
    relogio.start();
    tique.start();
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    EXPECT_LT(relogio.elapsed(), 1500);  // the click returns at once
    EXPECT_TRUE(f.Enviando());
    EXPECT_FALSE(f.BitBtn1->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // No second send, no closing while it runs.
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    const int pinturasAntes = pinturas.n;

    ASSERT_TRUE(fim.wait(40000));
    const qint64 duracao = relogio.elapsed();
    tique.stop();
    EXPECT_GE(duracao, 3500);
    EXPECT_LT(duracao, 14000);
    EXPECT_GE(tiques, 20);
    EXPECT_LT(maiorIntervalo, 2000);
    EXPECT_GT(pinturas.n - pinturasAntes, 5);

    ASSERT_EQ(dialogos.pedidos().size(), 1);  // the reason, no question
    EXPECT_TRUE(dialogos.textos()[0].startsWith("Não foi possível enviar a mensagem.")) << s(dialogos.textos()[0]);
    EXPECT_TRUE(dialogos.textos()[0].contains("Tempo esgotado: o servidor de e-mail não respondeu a tempo"))
        << s(dialogos.textos()[0]);
    EXPECT_FALSE(fim.at(0).at(0).toString().isEmpty());
    EXPECT_FALSE(f.Enviando());
    EXPECT_TRUE(f.BitBtn1->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(s(f.MSugestao->toPlainText()), "Oi");
    EXPECT_EQ(servidor.recebidas().size(), 1);
}

// Minimised and restored, the form keeps what was typed; only its first
// showing starts it empty.
TEST_F(SugestaoPg, RestaurarDoMinimizadoGuardaODigitado) {
    TFSugestao f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    preenche(f, "Ana", 0, "Ideia");
    struct ContaMostrar : QObject {
        int vezes = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show && e->spontaneous()) ++vezes;
            return false;
        }
    } mostrar;
    f.installEventFilter(&mostrar);
    f.showMinimized();
    EXPECT_TRUE(Espera([&] { return f.isMinimized(); }, 15000)) << "f.isMinimized()";
    f.showNormal();
    EXPECT_TRUE(Espera([&] { return !f.isMinimized(); }, 15000)) << "!f.isMinimized()";
    EXPECT_GE(mostrar.vezes, 1);  // shown again by the window system
    EXPECT_EQ(s(f.Edit1->text()), "Ana");
    EXPECT_EQ(s(f.MSugestao->toPlainText()), "Ideia");
    EXPECT_EQ(s(f.Edit2->text()), "ACME");
    f.removeEventFilter(&mostrar);
}

}  // namespace
