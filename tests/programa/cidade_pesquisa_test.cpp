// The city search form reached from the main window's city list, and a city
// lookup filled through it, on a real PostgreSQL, driven through the
// modal-form seam with QTest keys.
#include "UPrincipal.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/modeloconsulta.h"
#include "formularios/pesquisapadrao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"
#include "plataforma/codificacaobanco.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

namespace {

class CidadePesquisaPg : public CidadeTeste {
protected:
    void SetUp() override {
        CidadeTeste::SetUp();
        banco->executa(
            "insert into cidade (nomecidade, uf, codigomunicipio, regiao) values"
            " ('São Paulo', 'SP', 3550308, 'Sudeste'), ('Santa Rita D''Oeste', 'SP', 3547205, 'Sudeste'),"
            " ('São José', 'SC', 4216602, 'Sul');");
        // A date the server read from text would show.
        BancoTestePg::executaNoServidor(QStringLiteral("alter database %1 set datestyle to 'ISO, MDY'").arg(banco->nome()));
        desconecta();
        conecta("ana", "a1");
    }
    // Types any text, letters outside ASCII included, key by key.
    static void tecla(QWidget* w, const QString& texto) {
        w->setFocus();
        DigitaTexto(w, texto);
    }
    static int linhas(QDialog* f) { return grade(f)->Modelo()->rowCount(); }
    static TFPesquisaPadrao* pesquisa(QDialog* f) { return static_cast<TFPesquisaPadrao*>(f); }
};

// Typing with no sorted column asks for one at every key; after a title
// click the live filter looks in that column, in any letter case, quotes
// included; the advanced search keeps the rows holding every term; Enter in
// the grid returns the code and positions the list; Esc returns 0 and a new
// search starts without the old filter.
TEST_F(CidadePesquisaPg, PesquisaPelaListaDaJanelaPrincipal) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    auto janela = std::make_unique<TFPrincipal>();
    janela->tmConectar->stop();
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F4);
        EXPECT_EQ(DMCidade->QListaCidade->FieldByName("nomecidade").AsString(), "Santa Rita D'Oeste");
        Tecla(lista, Qt::Key_F4);
        EXPECT_EQ(DMCidade->QListaCidade->FieldByName("nomecidade").AsString(), "Santa Rita D'Oeste");  // not moved
        Tecla(lista, Qt::Key_F4);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        EXPECT_EQ(f->windowTitle(), "Pesquisa Cidade");
        EXPECT_EQ(linhas(f), 6);
        EXPECT_EQ(f->focusWidget(), p->edtPesquisaSimples);
        dialogos.limpa();
        QTest::keyClicks(p->edtPesquisaSimples, "sa");
        EXPECT_EQ(dialogos.textos(), (QStringList{"Selecione uma Coluna a ser Pesquisada!",
                                                  "Selecione uma Coluna a ser Pesquisada!"}));
        EXPECT_EQ(linhas(f), 6);
        limpa(p->edtPesquisaSimples);
        grade(f)->Ordenar("nomecidade");  // as a click on the title "Cidade"
        EXPECT_EQ(p->lbPesquisaSimples->text(), "Cidade");
        dialogos.limpa();
        tecla(p->edtPesquisaSimples, "SÃO");
        EXPECT_EQ(linhas(f), 2);
        limpa(p->edtPesquisaSimples);
        digita(p->edtPesquisaSimples, "d'o");
        EXPECT_EQ(linhas(f), 1);
        limpa(p->edtPesquisaSimples);
        EXPECT_EQ(linhas(f), 6);
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        // Advanced: a |quoted| term is one term, "*" and blanks split terms.
        p->PcTipoPesquisa->setCurrentWidget(p->TabPesquisaAvancada);
        EXPECT_EQ(f->focusWidget(), p->edtPesquisaAvancada);
        QTest::keyClicks(p->edtPesquisaAvancada, "|rita d|*sp");
        Tecla(f, Qt::Key_Return);
        EXPECT_EQ(linhas(f), 1);
        EXPECT_EQ(f->focusWidget(), grade(f));
        limpa(p->edtPesquisaAvancada);
        EXPECT_EQ(linhas(f), 1);  // kept until the next advanced search
        tecla(p->edtPesquisaAvancada, "são paulo");
        Tecla(f, Qt::Key_Return);
        EXPECT_EQ(linhas(f), 1);
        limpa(p->edtPesquisaAvancada);
        QTest::keyClicks(p->edtPesquisaAvancada, "s**sp*sp");  // empty and repeated terms
        Tecla(f, Qt::Key_Return);
        EXPECT_EQ(linhas(f), 2);
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        QTest::keyClick(grade(f), Qt::Key_Home, Qt::ControlModifier);  // the first by name: Santa Rita
        Tecla(f, Qt::Key_Return);
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(p->codigo, 5);
    });
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        EXPECT_EQ(linhas(f), 6);  // no old filter
        EXPECT_TRUE(p->edtPesquisaSimples->text().isEmpty());
        EXPECT_TRUE(p->edtPesquisaAvancada->text().isEmpty());
        // Filtro tab: the columns of the grid, a typed condition on UF.
        p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
        auto* colunas = Filho<TDBLookupComboBoxC>(f, "dblColunas");
        escolhe(colunas, "UF");
        QTest::mouseClick(p->btnAdicionarFiltro, Qt::LeftButton);
        EXPECT_EQ(linhas(f), 2);
        EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "UF Igual sp");
        Tecla(f, Qt::Key_Escape);
        EXPECT_EQ(p->codigo, 0);
    });
    roteiro.espera("FFiltroString", [&](QDialog* d) {
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Igual");
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "sp");
        Tecla(d, Qt::Key_F9);
    });
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        EXPECT_EQ(linhas(f), 6);  // the Filtro tab's condition is gone
        EXPECT_TRUE(p->mFiltroAplicado->toPlainText().isEmpty());
        Tecla(f, Qt::Key_Escape);
    });
    janela->Cidade1->trigger();
    EXPECT_FALSE(roteiro.pendente());
}

// A lookup lists "name - UF" in order of name and state; its search button
// fills it with the city chosen in the search form.
TEST_F(CidadePesquisaPg, LookupDeCidade) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Lista(&lookup);
    QStringList itens;
    for (int i = 0; i < lookup.count(); ++i) itens << lookup.itemText(i);
    EXPECT_EQ(itens, (QStringList{"CASCAVEL - PR", "LONDRINA - PR", "MARINGA - PR", "Santa Rita D'Oeste - SP",
                                  "São José - SC", "São Paulo - SP"}));
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        grade(f)->Ordenar("nomecidade");
        digita(p->edtPesquisaSimples, "londr");
        EXPECT_EQ(linhas(f), 1);
        Tecla(f, Qt::Key_Return);  // to the grid
        Tecla(f, Qt::Key_Return);  // Confirmar
    });
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(lookup.KeyValue().ParaInt32(), 2);
    EXPECT_EQ(lookup.currentText(), "LONDRINA - PR");
}

// Back on tab "Simples" every row shows again, whatever search was left on
// tab "Avançada" (also when the advanced box was emptied in between), with
// both boxes empty; a search typed on "Simples" goes the same way.
TEST_F(CidadePesquisaPg, VoltaParaSimplesMostraTodasAsLinhas) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Lista(&lookup);
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        QTabBar* abas = p->PcTipoPesquisa->tabBar();
        auto aba = [&](QWidget* pagina) {
            QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(p->PcTipoPesquisa->indexOf(pagina)).center());
            EXPECT_EQ(p->PcTipoPesquisa->currentWidget(), pagina);
        };
        auto avancada = [&](const QString& texto, int esperado) {
            aba(p->TabPesquisaAvancada);
            EXPECT_EQ(f->focusWidget(), p->edtPesquisaAvancada);
            tecla(p->edtPesquisaAvancada, texto);
            Tecla(f, Qt::Key_Return);
            EXPECT_EQ(linhas(f), esperado);
        };
        ASSERT_EQ(linhas(f), 6);
        avancada("sp", 2);
        aba(p->TabPesquisaSimples);
        EXPECT_EQ(linhas(f), 6);
        // The advanced box emptied on the way: still every row on "Simples".
        avancada("são*sc", 1);
        aba(p->TabFiltro);
        aba(p->TabPesquisaAvancada);
        EXPECT_TRUE(p->edtPesquisaAvancada->text().isEmpty());
        EXPECT_EQ(linhas(f), 1);  // an advanced search stays on its own tab
        aba(p->TabPesquisaSimples);
        EXPECT_EQ(linhas(f), 6);
        EXPECT_TRUE(p->edtPesquisaSimples->text().isEmpty());
        EXPECT_TRUE(p->edtPesquisaAvancada->text().isEmpty());
        // A simple search, then an advanced one, then back.
        grade(f)->Ordenar("nomecidade");
        tecla(p->edtPesquisaSimples, "são");
        EXPECT_EQ(linhas(f), 2);
        avancada("rita", 1);
        aba(p->TabPesquisaSimples);
        EXPECT_EQ(linhas(f), 6);
        EXPECT_TRUE(p->edtPesquisaSimples->text().isEmpty());
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        Tecla(f, Qt::Key_Escape);
    });
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
}

// "Filtros Aplicados" names every condition that narrows the rows: a
// simple search left typed still narrows them when a condition of the
// Filtro tab is added (no row of PR holds "são"), and is listed after it;
// "Limpar " leaves it listed while it still narrows; emptied (back on
// "Simples"), it is gone from the list. An advanced search is listed the
// same way.
TEST_F(CidadePesquisaPg, FiltrosAplicadosNomeiamAPesquisaEmVigor) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Lista(&lookup);
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        grade(f)->Ordenar("nomecidade");
        tecla(p->edtPesquisaSimples, "são");
        EXPECT_EQ(linhas(f), 2);
        p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
        EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "Pesquisa Simples: são");
        escolhe(Filho<TDBLookupComboBoxC>(f, "dblColunas"), "UF");
        QTest::mouseClick(p->btnAdicionarFiltro, Qt::LeftButton);
        EXPECT_EQ(linhas(f), 0);  // three cities of PR, none holding "são"
        EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "UF Igual pr | Pesquisa Simples: são");
        EXPECT_EQ(p->FiltrosDaAba(), "UF Igual pr");
        QTest::mouseClick(p->btnLimparFiltro, Qt::LeftButton);
        EXPECT_EQ(linhas(f), 2);
        EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "Pesquisa Simples: são");
        p->PcTipoPesquisa->setCurrentWidget(p->TabPesquisaSimples);
        EXPECT_EQ(linhas(f), 6);
        EXPECT_TRUE(p->mFiltroAplicado->toPlainText().isEmpty());
        p->PcTipoPesquisa->setCurrentWidget(p->TabPesquisaAvancada);
        tecla(p->edtPesquisaAvancada, "sp");
        Tecla(f, Qt::Key_Return);
        EXPECT_EQ(linhas(f), 2);
        p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
        EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "Pesquisa Avançada: sp");
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        Tecla(f, Qt::Key_Escape);
    });
    roteiro.espera("FFiltroString", [&](QDialog* d) {
        escolhe(Filho<QComboBox>(d, "cbOperador"), "Igual");
        QTest::keyClicks(Filho<QLineEdit>(d, "edtcampo"), "pr");
        Tecla(d, Qt::Key_F9);
    });
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
}

// "Contém" in the Filtro tab ignores letter case for every letter the
// database holds, on a LATIN1 or WIN1252 database with the C locale too
// (where the server's own upper() knows ASCII only), and finds what the live
// filter of the same column finds: one rule for both, a letter of a case
// family found by any other (ı and İ are I).
class CidadePesquisaCodificacao : public CidadePesquisaPg,
                                  public ::testing::WithParamInterface<CodificacaoTeste> {
protected:
    CidadePesquisaCodificacao() { codificacao_ = GetParam(); }
};

TEST_P(CidadePesquisaCodificacao, ContemIgnoraCaixaComoOFiltroDaGrade) {
    const bool utf8 = GetParam() == CodificacaoTeste::Utf8;
    banco->executa("insert into cidade (nomecidade, uf, codigomunicipio, regiao) values"
                   " ('SÃO JOSÉ DO RIO PRETO', 'SP', 3549805, 'Sudeste'), ('ÇARAÍ', 'MG', 3100001, 'Sudeste');");
    if (utf8)
        banco->executa("insert into cidade (nomecidade, uf, codigomunicipio, regiao) values"
                       " ('İZMIR', 'EX', 9999901, 'Exterior'), ('STRAẞE', 'EX', 9999902, 'Exterior');");
    const int todas = utf8 ? 10 : 8;
    const struct {
        QString texto;
        int linhas;
    } casos[] = {
        {"são", 3},
        {"SÃO JOSÉ", 2},
        {"josé do", 1},
        {"çaraí", 1},
        {"ÇaRaÍ", 1},
        {"ã", 3},
        {"izmir", utf8 ? 1 : 0},
        {"ızmır", utf8 ? 1 : 0},
        {"straße", utf8 ? 1 : 0},
        {"rio sul", 0},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Lista(&lookup);
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        ASSERT_EQ(linhas(f), todas);
        grade(f)->Ordenar("nomecidade");
        for (const auto& c : casos) {
            SCOPED_TRACE("filtro da grade: " + c.texto.toStdString());
            if (!utf8 && !CaracteresForaDaCodificacao(c.texto, banco->codificacao()).isEmpty()) continue;
            tecla(p->edtPesquisaSimples, c.texto);
            EXPECT_EQ(linhas(f), c.linhas);
            limpa(p->edtPesquisaSimples);
            EXPECT_EQ(linhas(f), todas);
        }
        p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
        for (const auto& c : casos) {
            SCOPED_TRACE("Contém: " + c.texto.toStdString());
            if (!utf8 && !CaracteresForaDaCodificacao(c.texto, banco->codificacao()).isEmpty()) continue;
            escolhe(Filho<TDBLookupComboBoxC>(f, "dblColunas"), "Cidade");
            QTest::mouseClick(p->btnAdicionarFiltro, Qt::LeftButton);
            EXPECT_EQ(linhas(f), c.linhas);
            EXPECT_EQ(p->mFiltroAplicado->toPlainText(), "Cidade Contém " + c.texto);
            QTest::mouseClick(p->btnLimparFiltro, Qt::LeftButton);
            EXPECT_EQ(linhas(f), todas);
        }
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        Tecla(f, Qt::Key_Escape);
    });
    for (const auto& c : casos) {
        if (!utf8 && !CaracteresForaDaCodificacao(c.texto, NomeCodificacao(GetParam())).isEmpty()) continue;
        roteiro.espera("FFiltroString", [&](QDialog* d) {
            escolhe(Filho<QComboBox>(d, "cbOperador"), "Contém");
            tecla(Filho<QLineEdit>(d, "edtcampo"), c.texto);
            Tecla(d, Qt::Key_F9);
        });
    }
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CidadePesquisaCodificacao, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

// One fold per session: on SQL_ASCII (a database of bytes) the server folds
// ASCII letters alone, and so does the program, so that a word finds the
// same rows in the live filter, the Filtro tab ("Contém" and "Igual") and
// Locate; on a database of characters every letter folds in all of them.
class CidadePesquisaUmaDobra : public CidadePesquisaPg, public ::testing::WithParamInterface<CodificacaoTeste> {
protected:
    CidadePesquisaUmaDobra() { codificacao_ = GetParam(); }
};

TEST_P(CidadePesquisaUmaDobra, MesmaPalavraMesmasLinhas) {
    const bool bytes = GetParam() == CodificacaoTeste::SqlAscii;
    ASSERT_EQ(sql("show server_encoding"), NomeCodificacao(GetParam()));
    // Besides "São Paulo" and "São José" of the fixture.
    banco->executa("insert into cidade (nomecidade, uf, codigomunicipio, regiao) values"
                   " ('SÃO JOSÉ', 'SC', 4216603, 'Sul'), ('SÃO PAULO', 'SP', 3550309, 'Sudeste'),"
                   " ('são carlos', 'SP', 3548906, 'Sudeste');");
    const struct {
        QString texto;
        int contem, contemBytes;  // rows holding the word
        int igual, igualBytes;    // rows that are the word
    } casos[] = {
        {"são", 5, 3, 0, 0},
        {"SÃO", 5, 2, 0, 0},
        {"são josé", 2, 1, 2, 1},
        {"SÃO JOSÉ", 2, 1, 2, 1},
        {"são carlos", 1, 1, 1, 1},
        {"SÃO CARLOS", 1, 0, 1, 0},
        {"SAO", 0, 0, 0, 0},
    };
    auto contem = [&](const auto& c) { return bytes ? c.contemBytes : c.contem; };
    auto igual = [&](const auto& c) { return bytes ? c.igualBytes : c.igual; };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Lista(&lookup);
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        TFPesquisaPadrao* p = pesquisa(f);
        ASSERT_EQ(linhas(f), 9);
        grade(f)->Ordenar("nomecidade");
        for (const auto& c : casos) {
            SCOPED_TRACE("filtro da grade: " + c.texto.toStdString());
            tecla(p->edtPesquisaSimples, c.texto);
            EXPECT_EQ(linhas(f), contem(c));
            limpa(p->edtPesquisaSimples);
        }
        // Locate finds a row where "Igual" finds one, and one of those.
        TConsulta* q = DMCidade->QPesquisaCidade;
        TDobraCaixa regra;
        regra.soAscii = bytes;
        for (const auto& c : casos) {
            SCOPED_TRACE("Locate: " + c.texto.toStdString());
            ASSERT_TRUE(q->Locate("nomecidade", Variant(QString("Maringa")), loCaseInsensitive));
            EXPECT_EQ(q->FieldByName("nomecidade").AsString(), "MARINGA");
            const bool achou = q->Locate("nomecidade", Variant(c.texto), loCaseInsensitive);
            EXPECT_EQ(achou, igual(c) > 0);
            if (achou) {
                EXPECT_EQ(regra.Texto(q->FieldByName("nomecidade").AsString()), regra.Texto(c.texto));
            }
        }
        p->PcTipoPesquisa->setCurrentWidget(p->TabFiltro);
        for (const auto& c : casos) {
            for (const char* operador : {"Contém", "Igual"}) {
                SCOPED_TRACE(std::string(operador) + ": " + c.texto.toStdString());
                escolhe(Filho<TDBLookupComboBoxC>(f, "dblColunas"), "Cidade");
                QTest::mouseClick(p->btnAdicionarFiltro, Qt::LeftButton);
                EXPECT_EQ(linhas(f), QString(operador) == "Igual" ? igual(c) : contem(c));
                EXPECT_EQ(p->mFiltroAplicado->toPlainText(), QString("Cidade ") + operador + " " + c.texto);
                QTest::mouseClick(p->btnLimparFiltro, Qt::LeftButton);
            }
        }
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        Tecla(f, Qt::Key_Escape);
    });
    for (const auto& c : casos) {
        for (const char* operador : {"Contém", "Igual"}) {
            roteiro.espera("FFiltroString", [&, operador](QDialog* d) {
                escolhe(Filho<QComboBox>(d, "cbOperador"), operador);
                tecla(Filho<QLineEdit>(d, "edtcampo"), c.texto);
                Tecla(d, Qt::Key_F9);
            });
        }
    }
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CidadePesquisaUmaDobra,
                         ::testing::Values(CodificacaoTeste::Utf8, CodificacaoTeste::SqlAscii),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

// The name of a city is unique within its state only.
TEST_F(CidadePesquisaPg, NomeUnicoPorEstado) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    auto novaCidade = [&](const QString& nome, const QString& uf, const QString& ibge, const QStringList& esperado) {
        roteiro.espera("FCadastroCidade", [=, &dialogos](QDialog* f) {
            digita(Filho<TDBEditC>(f, "DBEditC2"), nome);
            escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), uf);
            digita(Filho<TDBEditC>(f, "DBEditC4"), ibge);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), esperado) << nome.toStdString();
            if (f->isVisible()) Tecla(f, Qt::Key_F10);
        });
    };
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F1);
        Tecla(lista, Qt::Key_F1);
        Tecla(lista, Qt::Key_F9);
    });
    novaCidade("CASCAVEL", "CE", "2303501", {"Operação realizada com sucesso!"});
    novaCidade("cascavel", "PR", "1234567", {"Cidade cascavel já Informado no Código 3"});
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select string_agg(uf, ',' order by uf) from cidade where upper(nomecidade) = 'CASCAVEL'"), "CE,PR");
}

}  // namespace
