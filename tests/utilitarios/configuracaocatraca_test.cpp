// The turnstile's address check and the link's settings read from
// arquivo.ini.
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/configuracaocatraca.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/textos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// These cases pin Split down as a delimited-list parser. Empty pieces between dots or after a
// final dot are kept. Spaces around pieces are dropped, and a space also splits ("10 1" gives two
// parts). Blank input gives an empty list, and a quoted piece keeps its inner dot.
TEST(EnderecoCatraca, SplitComoListaDelimitada) {
    struct Caso {
        QString entrada;
        QStringList partes;
    } casos[] = {
        {"192.168.0.1", {"192", "168", "0", "1"}},
        {"10..1", {"10", "", "1"}},
        {"10.0.0.", {"10", "0", "0", ""}},
        {" 10 . 1 ", {"10", "1"}},
        {"10 1", {"10", "1"}},
        {"", {}},
        {"   ", {}},
        {"\"1.2\".3", {"1.2", "3"}},
    };
    for (const auto& c : casos) {
        // The list starts non-empty, so each case also shows that Split replaces the list's
        // contents instead of appending to them.
        QStringList l{"velho"};
        Split('.', c.entrada, l);
        EXPECT_EQ(l, c.partes) << c.entrada.toStdString();
    }
}

// fncIsIP answers false when a part is out of range (300, 256). It throws EConvertError when a
// part is not a whole number. Two-part and three-part addresses are accepted, and so are
// surrounding spaces.
TEST(EnderecoCatraca, FncIsIP) {
    EXPECT_TRUE(fncIsIP("192.168.0.1"));
    EXPECT_TRUE(fncIsIP("10.0.0"));
    EXPECT_TRUE(fncIsIP("10.1"));
    EXPECT_TRUE(fncIsIP(" 127.0.0.1 "));
    EXPECT_FALSE(fncIsIP("192.168.0.300"));
    EXPECT_FALSE(fncIsIP("256.1.1.1"));
    // The first part that is not a whole number is named, in Portuguese.
    const struct {
        const char* ruim;
        const char* mensagem;
    } ruins[] = {
        {"10..1", "O valor \"\" não é válido para o tipo número inteiro."},
        {"a.b.c.d", "O valor \"a\" não é válido para o tipo número inteiro."},
        {"10.0.0.", "O valor \"\" não é válido para o tipo número inteiro."},
        {"1.2.3.4x", "O valor \"4x\" não é válido para o tipo número inteiro."},
    };
    for (const auto& c : ruins) {
        try {
            fncIsIP(c.ruim);
            // This is reached only if fncIsIP returned instead of throwing, and that fails the
            // case.
            ADD_FAILURE() << c.ruim;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.mensagem) << c.ruim;
        }
    }
}

// [catraca] prazoconsulta: only a whole number of milliseconds from 100 to
// 2900 (below the controller's own 3 s wait) is used; any other value leaves
// the default of 2000 and says in the error log which value was refused.
TEST(PrazoDecisao, SoUmInteiroDe100A2900EUsadoORestoVaiAoLog) {
    // A fresh temporary folder becomes the program folder, so this test reads and writes its own
    // arquivo.ini and error log.
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());
    struct Caso {
        const char* valor;  // nullptr: no arquivo.ini
        // The milliseconds that PrazoDecisaoConfigurado must return.
        int ms;
        // Whether the error log must name the refused value.
        bool registrado;
    } casos[] = {
        {nullptr, 2000, false}, {"", 2000, false},      {"1500", 1500, false}, {" 100 ", 100, false},
        {"2900", 2900, false},  {"2901", 2000, true},   {"60000", 2000, true}, {"99", 2000, true},
        {"0", 2000, true},      {"-5", 2000, true},     {"abc", 2000, true},   {"1500ms", 2000, true},
        {"1e3", 2000, true},    {"1500.5", 2000, true},
    };
    for (const Caso& c : casos) {
        // Both files are removed before each case, so neither the previous setting nor its log
        // line carries over.
        QFile::remove(pasta.path() + "/arquivo.ini");
        QFile::remove(CaminhoLogErro());
        if (c.valor) {
            QFile f(pasta.path() + "/arquivo.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[catraca]\nprazoconsulta=") + c.valor + "\n");
        }
        // "sem arquivo" only labels the no-file case in failure messages.
        const QString nome = QString::fromUtf8(c.valor ? c.valor : "sem arquivo");
        // For example, "2901" is one above the limit, so the default 2000 comes back and the log
        // must quote "2901".
        EXPECT_EQ(PrazoDecisaoConfigurado().count(), c.ms) << nome.toStdString();
        QFile log(CaminhoLogErro());
        // A log that was never created reads as empty text, and every accepted case requires empty
        // text.
        const QString texto = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        if (c.registrado)
            EXPECT_TRUE(texto.contains(QStringLiteral("prazoconsulta: \"%1\"").arg(nome.trimmed())))
                << nome.toStdString() << ": " << texto.toStdString();
        else
            EXPECT_TRUE(texto.isEmpty()) << nome.toStdString() << ": " << texto.toStdString();
    }
    // This restores the default program folder, so later tests do not use the deleted temporary
    // one.
    DefinePastaPrograma(QString());
}

}  // namespace
