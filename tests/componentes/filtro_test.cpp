// The typed filters of a search form on a real PostgreSQL whose DateStyle is
// MDY (a date the server parsed from text would show): a table of
// conditions against a fixture with accents, quotes and nulls, and the
// dialogs driven through the modal-form seam.
#include "apoio/bancoteste.h"
#include "apoio/espera.h"
#include "apoio/suitepg.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/filtropadrao.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QApplication>
#include <QToolButton>
#include <QTest>
#include <memory>

namespace {

class FiltroPg : public SuitePg<FiltroPg> {
protected:
    static void SetUpTestSuite() {
        CriaBanco("filtro", "",
            "create table item (coditem serial primary key, nome varchar(40), preco numeric(10,2), quantidade integer,"
            " validade date, ativo boolean);"
            "insert into item (nome, preco, quantidade, validade, ativo) values"
            " ('Pão de Açúcar', 1.50, 10, '2025-12-10', true),"
            " ('O''Brien', 2.75, 20, '2025-10-12', false),"
            " (null, null, null, null, null),"
            " ('x'' or ''1''=''1', 10, 5, '2025-12-11', true),"
            " ('açaí', 1.5, 0, '2026-01-01', true);");
        banco_->executa(
            "create table pasta (codpasta serial primary key, caminho varchar(40));"
            "insert into pasta (caminho) values ('C:\\dir'), ('C:dir'), ('c:\\dir\\sub'), ('D:\\');");
        BancoTestePg::executaNoServidor(QStringLiteral("alter database %1 set datestyle to 'ISO, MDY'").arg(banco_->nome()));
    }
    // Codes of the rows of an open query, in order.
    static QList<int> codigos(TConsulta* q) {
        QList<int> r;
        for (q->First(); !q->Eof(); q->Next()) r << q->FieldByName("coditem").AsInteger();
        return r;
    }
    QList<int> filtra(const QString& sqlOriginal, const TFiltrosAplicados& f) {
        auto q = consulta(f.Sql(sqlOriginal));
        f.Vincula(q.get());
        q->Open();
        return codigos(q.get());
    }
};

const char* const kItens = "select coditem, nome, preco, quantidade, validade, ativo from item order by coditem";

// (field class, column, operator, typed value) -> rows. A value that does
// not read as its class gives a message and no condition; so does nothing
// typed, or no operator. Never all rows for a text written as SQL.
TEST_F(FiltroPg, CondicoesPorClasseDeCampo) {
    struct Caso {
        const char* classe;
        const char* coluna;
        const char* operador;
        QString valor;
        QList<int> linhas;  // empty with `erro` or `nada`
        bool erro = false;
        bool nada = false;
    } casos[] = {
        {"TStringField", "nome", "Contém", "ão", {1}},
        {"TStringField", "nome", "Contém", "açú", {1}},
        {"TStringField", "nome", "Igual", "o'brien", {2}},
        {"TStringField", "nome", "Diferente", "O'BRIEN", {1, 4, 5}},
        {"TStringField", "nome", "Igual", "x' or '1'='1", {4}},  // that very text, no more
        {"TStringField", "nome", "Contém", "' or 1=1 --", {}},
        {"TStringField", "nome", "Contém", "%", {1, 2, 4, 5}},   // typed wildcards keep their meaning
        {"TStringField", "nome", "", "ão", {}, false, true},     // no operator
        {"TStringField", "nome", "Igual", "", {}, false, true},  // nothing typed
        {"TIntegerField", "quantidade", "Maior ou Igual", "10", {1, 2}},
        {"TIntegerField", "quantidade", "Diferente", "0", {1, 2, 4}},
        {"TIntegerField", "quantidade", "Igual", "1 or 1=1", {}, true},
        {"TFloatField", "preco", "Igual", "1,5", {1, 5}},  // decimal comma
        {"TFloatField", "preco", "Maior", "2.5", {2, 4}},
        {"TFloatField", "preco", "Menor ou Igual", "-1", {}},
        {"TFloatField", "preco", "Igual", "1.234,5", {}, true},
        {"TFloatField", "preco", "Igual", "1 or 1=1", {}, true},
        {"TDateField", "validade", "Igual", "10/12/2025", {1}},  // 10 December
        {"TDateField", "validade", "Menor", "11/12/2025", {1, 2}},
        {"TDateField", "validade", "Maior ou Igual", "01/01/2026", {5}},
        {"TDateField", "validade", "Igual", "31/02/2025", {}, true},
        {"TDateField", "validade", "Igual", "2025-12-10' or '1'='1", {}, true},
        {"TBooleanField", "ativo", "", "Sim", {1, 4, 5}},
        {"TBooleanField", "ativo", "", "Não", {2}},
        {"TStringField", "nome; drop table item", "Igual", "a", {}, false, true},  // not a column name
    };
    for (const Caso& c : casos) {
        const QString rotulo = QStringLiteral("%1 %2 %3").arg(c.coluna, c.operador, c.valor);
        TFiltrosAplicados f;
        const TResultadoFiltro r = MontaCondicaoFiltro(c.classe, c.coluna, "Coluna", c.operador, c.valor, f.ProximoParametro());
        EXPECT_EQ(!r.erro.isEmpty(), c.erro) << rotulo.toStdString();
        if (c.erro || c.nada) {
            EXPECT_TRUE(r.condicao.vazia()) << rotulo.toStdString();
            continue;
        }
        ASSERT_FALSE(r.condicao.vazia()) << rotulo.toStdString();
        EXPECT_FALSE(r.condicao.sql.contains(c.valor) && !c.valor.isEmpty() && QString(c.classe) != "TBooleanField")
            << "value written into the statement: " << r.condicao.sql.toStdString();
        f.Adiciona(r.condicao);
        EXPECT_EQ(filtra(kItens, f), c.linhas) << rotulo.toStdString();
    }
    EXPECT_EQ(banco_->consulta("select count(*) from item"), "5");
}

// A backslash typed for "Contém" is a backslash, not the escape of the
// character after it; "%" still keeps its pattern meaning.
TEST_F(FiltroPg, BarraInvertidaNoContem) {
    struct Caso {
        const char* operador;
        QString valor;
        QList<int> linhas;
    } casos[] = {
        {"Contém", "C:\\dir", {1, 3}},
        {"Contém", "\\", {1, 3, 4}},
        {"Contém", "\\%", {1, 3, 4}},
        {"Contém", "C:dir", {2}},
        {"Igual", "c:\\DIR", {1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.operador, c.valor).toStdString());
        TFiltrosAplicados f;
        f.Adiciona(MontaCondicaoFiltro("TStringField", "caminho", "Caminho", c.operador, c.valor, f.ProximoParametro())
                       .condicao);
        EXPECT_EQ(filtra("select codpasta as coditem, caminho from pasta order by codpasta", f), c.linhas);
    }
}

// Each dialog completed from the keyboard alone: the operator chosen with the
// arrow keys, Enter to the value, the value typed (the Boolean's box ticked
// with the space bar, or left as it is), Enter to Confirmar, Enter presses
// it. An
// impossible date is refused with a message, the dialog stays
// with the focus on the date, and no condition is added.
TEST_F(FiltroPg, DialogosPeloTeclado) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    const QString original = "select coditem, nome, preco, quantidade, validade, ativo from item";
    struct Caso {
        const char* classe;
        const char* coluna;
        const char* caption;
        const char* form;
        const char* operador;  // empty: the dialog has none, the value has the focus
        const char* controle;  // the value control that takes the focus
        const char* digitado;
        QList<int> linhas;
        QString erro = {};
    } casos[] = {
        {"TStringField", "nome", "Nome", "FFiltroString", "Contém", "edtcampo", "brien", {2}},
        {"TIntegerField", "quantidade", "Quantidade", "FFiltroInteger", "Maior ou Igual", "edtCampo", "10", {1, 2}},
        {"TFloatField", "preco", "Preço", "FFiltroDouble", "Igual", "edtCampo", "2,75", {2}},
        {"TDateField", "validade", "Validade", "FFiltroDate", "Menor", "edtData", "11122025", {1, 2}},
        {"TDateField", "validade", "Validade", "FFiltroDate", "Igual", "edtData", "31022025", {1, 2, 3, 4, 5},
         "Data inválida para Validade: 31/02/2025"},
        {"TBooleanField", "ativo", "Ativo", "FFiltroBoolean", "", "chCampo", " ", {1, 4, 5}},
        {"TBooleanField", "ativo", "Ativo", "FFiltroBoolean", "", "chCampo", "", {2}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.form) + " " + c.digitado);
        auto q = consulta(original);
        q->SetIndexFieldNames("coditem");
        q->Open();
        QPlainTextEdit memo;
        TFiltrosAplicados filtros;
        roteiro.espera(c.form, [&](QDialog* d) {
            auto* op = Filho<QComboBox>(d, "cbOperador");
            if (*c.operador) {
                ASSERT_EQ(d->focusWidget(), op);
                for (int i = 0; i < op->count() && op->currentText() != c.operador; ++i) Tecla(d, Qt::Key_Down);
                ASSERT_EQ(op->currentText(), c.operador);
                Tecla(d, Qt::Key_Return);
            }
            QWidget* valor = d->focusWidget();
            ASSERT_TRUE(valor);
            EXPECT_EQ(valor->objectName(), c.controle);
            QTest::keyClicks(valor, c.digitado);
            Tecla(d, Qt::Key_Return);  // on to Confirmar
            auto* confirmar = Filho<QPushButton>(d, "BtnConfirmar");
            ASSERT_EQ(d->focusWidget(), confirmar);
            EXPECT_EQ(confirmar->nextInFocusChain(), Filho<QPushButton>(d, "BtnCancelar"));
            dialogos.limpa();
            Tecla(d, Qt::Key_Return);
            if (c.erro.isEmpty()) {
                EXPECT_FALSE(d->isVisible());
                EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
                return;
            }
            EXPECT_EQ(dialogos.textos(), QStringList{c.erro});
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->focusWidget(), valor);
            Tecla(d, Qt::Key_F10);
        });
        AdicionaFiltro(c.coluna, c.caption, c.classe, filtros, &memo, original, q.get());
        EXPECT_FALSE(roteiro.pendente());
        EXPECT_EQ(codigos(q.get()), c.linhas);
        EXPECT_EQ(filtros.Quantidade(), c.erro.isEmpty() ? 1 : 0);
        EXPECT_EQ(memo.toPlainText().isEmpty(), !c.erro.isEmpty());
    }
}

// The date box keeps what was typed: a real day reads as its date, an
// impossible one as no date with the typed text kept; the drop-down
// calendar, driven by keys, writes the date it picks.
TEST(CaixaData, DigitadoECalendario) {
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* antes = new QLineEdit(&janela);
    layout->addWidget(antes);
    auto* caixaPtr = new TCaixaData(&janela);
    TCaixaData& caixa = *caixaPtr;
    layout->addWidget(caixaPtr);
    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    struct Caso {
        const char* digitado;
        QDate data;
        const char* texto;
    } casos[] = {
        {"29022024", QDate(2024, 2, 29), "29/02/2024"},
        {"29022025", QDate(), "29/02/2025"},
        {"31042025", QDate(), "31/04/2025"},
        {"1012", QDate(), "10/12/____"},
    };
    for (const Caso& c : casos) {
        caixa.setDate(QDate(2026, 12, 12));
        antes->setFocus();
        QTest::keyClick(antes, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), caixa.lineEdit());
        QTest::keyClicks(caixa.lineEdit(), c.digitado);
        EXPECT_EQ(caixa.date(), c.data) << c.digitado;
        EXPECT_EQ(caixa.text(), c.texto) << c.digitado;
    }
    // Two days on in the calendar from 27/02/2025, Enter picks it.
    caixa.setDate(QDate(2025, 2, 27));
    QTimer::singleShot(0, &caixa, [&] {
        QMenu* menu = caixa.botaoCalendario()->menu();
        auto* vista = caixa.calendario()->findChild<QTableView*>();
        if (!vista || !Espera([&] { return menu->isVisible(); })) {
            ADD_FAILURE() << "calendar not shown";
            menu->close();
            return;
        }
        QTest::keyClick(vista, Qt::Key_Right);
        QTest::keyClick(vista, Qt::Key_Right);
        QTest::keyClick(vista, Qt::Key_Return);
    });
    QTest::mouseClick(caixa.botaoCalendario(), Qt::LeftButton);
    ASSERT_TRUE(Espera([&] { return !caixa.botaoCalendario()->menu()->isVisible(); }));
    EXPECT_EQ(caixa.date(), QDate(2025, 3, 1));
    EXPECT_EQ(caixa.text(), "01/03/2025");
}

// Filters join the outer statement's WHERE (also with a sub-select in it)
// with "and"; two filters narrow together.
TEST_F(FiltroPg, FiltroSobreConsultaQueJaTemWhere) {
    const QString sql =
        "select i.coditem, i.nome, i.quantidade from item i where i.coditem in (select coditem from item where "
        "coditem > 1) order by i.coditem";
    TFiltrosAplicados f;
    f.Adiciona(MontaCondicaoFiltro("TStringField", "nome", "Nome", "Contém", "o", f.ProximoParametro()).condicao);
    EXPECT_EQ(filtra(sql, f), (QList<int>{2, 4}));
    f.Adiciona(MontaCondicaoFiltro("TIntegerField", "quantidade", "Qtde", "Menor", "10", f.ProximoParametro()).condicao);
    EXPECT_EQ(filtra(sql, f), (QList<int>{4}));
    EXPECT_EQ(f.Sql(sql).count("where", Qt::CaseInsensitive), 2);  // the sub-select's and the outer one
}

// Through the dialogs: the memo lists each applied filter; an integer typed
// as SQL keeps its digits only; no operator adds nothing; a condition the
// server refuses leaves statement, conditions and memo as they were and
// shows the server's message; Limpar brings every row back.
TEST_F(FiltroPg, DialogosDeFiltro) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    const QString original = "select coditem, nome, upper(nome) as nomeup, quantidade, validade, ativo from item";
    auto q = consulta(original);
    q->SetIndexFieldNames("coditem");
    q->Open();
    QPlainTextEdit memo;
    TFiltrosAplicados filtros;
    auto escolhe = [](QComboBox* c, const QString& texto) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        while (c->currentText() != texto && c->currentIndex() < c->count() - 1) QTest::keyClick(c, Qt::Key_Down);
        ASSERT_EQ(c->currentText(), texto);
    };

    roteiro.espera("FFiltroString", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Filtrar Texto");
        auto* op = Filho<QComboBox>(d, "cbOperador");
        EXPECT_EQ(op->currentIndex(), -1);
        EXPECT_EQ(d->focusWidget(), op);
        escolhe(op, "Contém");
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "BRIEN");
        Tecla(d, Qt::Key_F9);
    });
    AdicionaFiltro("nome", "Nome", "TStringField", filtros, &memo, original, q.get());
    EXPECT_EQ(codigos(q.get()), QList<int>{2});
    EXPECT_EQ(memo.toPlainText(), "Nome Contém BRIEN");

    roteiro.espera("FFiltroString", [&](QDialog* d) {
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "a");  // no operator
        Tecla(d, Qt::Key_F9);
    });
    AdicionaFiltro("nome", "Nome", "TStringField", filtros, &memo, original, q.get());
    EXPECT_EQ(filtros.Quantidade(), 1);
    EXPECT_EQ(memo.toPlainText(), "Nome Contém BRIEN");

    LimpaFiltro(q.get(), original, &memo, filtros);
    EXPECT_EQ(codigos(q.get()), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(memo.toPlainText().isEmpty());

    roteiro.espera("FFiltroInteger", [&](QDialog* d) {
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Maior ou Igual");
        auto* valor = Filho<QLineEdit>(d, "edtCampo");
        QTest::keyClicks(valor, "1 or 1=1");
        EXPECT_EQ(valor->text(), "111");  // digits only
        Tecla(d, Qt::Key_F9);
    });
    AdicionaFiltro("quantidade", "Quantidade", "TIntegerField", filtros, &memo, original, q.get());
    EXPECT_TRUE(codigos(q.get()).isEmpty());
    LimpaFiltro(q.get(), original, &memo, filtros);

    roteiro.espera("FFiltroDate", [&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Filtro Data");
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Igual");
        auto* data = Filho<TCaixaData>(d, "dtData");
        EXPECT_EQ(data->date(), QDate::currentDate());
        data->setDate(QDate(2025, 12, 10));  // as the calendar sets it
        Tecla(d, Qt::Key_F9);
    });
    AdicionaFiltro("validade", "Validade", "TDateField", filtros, &memo, original, q.get());
    EXPECT_EQ(codigos(q.get()), QList<int>{1});
    EXPECT_EQ(memo.toPlainText(), "Validade Igual 10/12/2025");

    roteiro.espera("FFiltroBoolean", [&](QDialog* d) {
        auto* ch = Filho<QCheckBox>(d, "chCampo");
        EXPECT_EQ(ch->text(), "Ativo");
        EXPECT_EQ(d->focusWidget(), ch);
        QTest::keyClick(ch, Qt::Key_Space);
        Tecla(d, Qt::Key_F9);
    });
    AdicionaFiltro("ativo", "Ativo", "TBooleanField", filtros, &memo, original, q.get());
    EXPECT_EQ(codigos(q.get()), QList<int>{1});
    EXPECT_EQ(memo.toPlainText(), "Validade Igual 10/12/2025 | Ativo Sim");

    // A computed column the WHERE cannot name: the server refuses it.
    const QString antes = q->SQL();
    roteiro.espera("FFiltroString", [&](QDialog* d) {
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Igual");
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "x");
        Tecla(d, Qt::Key_F9);
    });
    dialogos.limpa();
    AdicionaFiltro("nomeup", "Nome", "TStringField", filtros, &memo, original, q.get());
    ASSERT_EQ(dialogos.textos().size(), 1);
    EXPECT_TRUE(dialogos.textos().first().contains("nomeup")) << dialogos.textos().first().toStdString();
    EXPECT_EQ(q->SQL(), antes);
    EXPECT_EQ(filtros.Quantidade(), 2);
    EXPECT_EQ(memo.toPlainText(), "Validade Igual 10/12/2025 | Ativo Sim");
    EXPECT_TRUE(q->Active());
    EXPECT_EQ(codigos(q.get()), QList<int>{1});

    // Cancelar changes nothing; a column that is not a field opens nothing.
    roteiro.espera("FFiltroString", [&](QDialog* d) {
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Igual");
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "x");
        Tecla(d, Qt::Key_F10);
    });
    AdicionaFiltro("nome", "Nome", "TStringField", filtros, &memo, original, q.get());
    AdicionaFiltro("naoexiste", "Nada", "TStringField", filtros, &memo, original, q.get());
    EXPECT_EQ(filtros.Quantidade(), 2);
    EXPECT_FALSE(roteiro.pendente());
}

}  // namespace
