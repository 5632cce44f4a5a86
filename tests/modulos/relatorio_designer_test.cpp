// The report list and designer reached by F7 from the city list, on a real
// PostgreSQL: widgets driven offscreen through the modal-form seam, the
// definition tables checked with SQL afterwards.
#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/dbmemoc.h"
#include "componentes/dbradiogroup.h"
#include "componentes/modeloconsulta.h"
#include "formularios/entradasformularios.h"
#include "formularios/gravacaocadastro.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"
#include "relatorios/cFuncoesModuloRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/visualizacao.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cmath>

namespace {

class RelatorioDesignerPg : public CidadeTeste {
protected:
    void SetUp() override {
        CidadeTeste::SetUp();
        EntradasFormularios().ChamaListaRelatorio = CFuncoesModuloRelatorio::ChamaListaRelatorio;
        // A report of another module, so that a cancelled code can go back.
        banco->executa(
            "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (1, 'OUTRO', 'Outro');"
            "select setval('relatorio_codrelatorio_seq', 1);");
    }
    void TearDown() override {
        EntradasFormularios().ChamaListaRelatorio = {};
        CidadeTeste::TearDown();
    }
    static void clica(QWidget* f, const char* nome) { QTest::mouseClick(botao(f, nome), Qt::LeftButton); }
    // Space on a focused radio button or check box, as the keyboard does.
    static void aperta(QAbstractButton* b) {
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Space);
    }
    // The steps to the designer of report `codigo`: the city list's reports
    // (F7), that report changed (F2).
    static void abreNoDesigner(RoteiroModal& roteiro, int codigo) {
        roteiro.espera("FListaCidade", [](QDialog* cidades) {
            Tecla(cidades, Qt::Key_F7);
            Tecla(cidades, Qt::Key_F9);
        });
        roteiro.espera("FListaRelatorio", [codigo](QDialog* lista) {
            ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(codigo))));
            Tecla(lista, Qt::Key_F2);
            Tecla(lista, Qt::Key_F9);
        });
    }
    // The steps to the designer of a new report: the city list's reports
    // (F7), a new one (F1).
    static void abreNovoNoDesigner(RoteiroModal& roteiro) {
        roteiro.espera("FListaCidade", [](QDialog* cidades) {
            Tecla(cidades, Qt::Key_F7);
            Tecla(cidades, Qt::Key_F9);
        });
        roteiro.espera("FListaRelatorio", [](QDialog* lista) {
            Tecla(lista, Qt::Key_F1);
            Tecla(lista, Qt::Key_F9);
        });
    }
    static QLineEdit* linha(QWidget* f, const char* nome) { return Filho<QLineEdit>(f, nome); }
    static void escreve(QLineEdit* e, const QString& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, texto);
    }
};

// F7 on the city list opens its (empty) report list; a new report copies the
// grid's columns at once; Cancelar leaves nothing and gives the code back; a
// second new report gets a filter, a calculated column (a duplicate caption
// refused) and a sort column, and Confirmar writes it with its history row.
TEST_F(RelatorioDesignerPg, NovoCanceladoEConfirmado) {
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    int colunasGrade = 0;
    roteiro.espera("FListaCidade", [&](QDialog* cidades) {
        colunasGrade = grade(cidades)->Columns()->Count();
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [&](QDialog* lista) {
        EXPECT_EQ(lista->windowTitle(), "Lista Relatório");
        EXPECT_EQ(grade(lista)->Modelo()->rowCount(), 0);
        dialogos.limpa();
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F3);
        EXPECT_EQ(dialogos.textos(), (QStringList{"Não Existe Informação A Ser Alterada!",
                                                  "Não Existe Informação A Ser Excluída!"}));
        Tecla(lista, Qt::Key_F1);  // cancelled
        Tecla(lista, Qt::Key_F1);  // confirmed
        EXPECT_EQ(grade(lista)->Modelo()->rowCount(), 1);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "2");
        EXPECT_EQ(DMRelatorio->TabCampo->RecordCount(), colunasGrade);
        EXPECT_EQ(sql("select count(*) from relatoriocampo where codrelatorio = 2"), QString::number(colunasGrade));
        EXPECT_EQ(sql("select string_agg(campo || ':' || caption || ':' || tipocampo, ',' order by posicao) "
                      "from relatoriocampo"),
                  "codcidade:Código:TIntegerField,nomecidade:Cidade:TStringField,uf:UF:TStringField,"
                  "codigomunicipio:Código IBGE:TIntegerField,exterior:Exterior:TBooleanField,"
                  "regiao:Região:TStringField");
        dialogos.limpa();
        Tecla(f, Qt::Key_F10);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "2");  // the cancelled code again
        EXPECT_EQ(Filho<QTabWidget>(f, "PageControl1")->currentIndex(), 0);
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "Cidades [teste] <b>");
        aperta(Filho<QRadioButton>(Filho<TDBRadioGroup>(f, "rgOrientacao"), "item1"));
        clica(f, "BtnNovoFiltro");
        clica(f, "BtnNovoCampo");
        clica(f, "BtnNovoOrdenacao");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroFiltro", [&](QDialog* f) {
        auto* paginas = Filho<QStackedWidget>(f, "PaginasFiltro");
        EXPECT_EQ(paginas->currentWidget()->objectName(), "TabTexto");
        auto* campo = Filho<TDBLookupComboBoxC>(f, "DBLCampo");
        QStringList oferecidos;
        for (int i = 0; i < campo->count(); ++i) oferecidos << campo->itemText(i);
        EXPECT_FALSE(oferecidos.contains("Exterior"));  // Boolean columns are not offered
        escolhe(campo, "Código");
        EXPECT_EQ(paginas->currentWidget()->objectName(), "TabNumero");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Selecione o Filtro Para Continuar!"});
        escolhe(Filho<TDBComboBoxC>(f, "DBComboNumero"), "Maior ou Igual");
        auto* valor = linha(f, "EdtNumero");
        valor->setFocus();
        QTest::keyClicks(valor, "1x0,");  // only digits pass for a whole number
        EXPECT_EQ(valor->text(), "10");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroCampoCalculado", [&](QDialog* f) {
        auto* caption = Filho<TDBEditC>(f, "DBEditC1");
        caption->setFocus();
        QTest::keyClicks(caption, "cidade");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].startsWith("Campo cidade já Informado")) << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        caption->setFocus();
        caption->selectAll();
        QTest::keyClicks(caption, "Dobro");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampos"), "Código");
        clica(f, "BtnAdicionar");
        auto* formula = Filho<TDBMemoC>(f, "DBMemoC1");
        formula->setFocus();
        formula->moveCursor(QTextCursor::End);
        QTest::keyClicks(formula, "* 2");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroOrdenacaoRelatorio", [&](QDialog* f) {
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampo"), "Cidade");
        aperta(Filho<TDBCheckBox>(f, "DBCheckBox1"));
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomerelatorio || '|' || modulo || '|' || orientacao || '|' || tamanhofonte || '|' || "
                  "zebrado from relatorio where codrelatorio = 2"),
              "Cidades [teste] <b>|Cidade|Paisagem|10|true");
    EXPECT_EQ(sql("select campo || '|' || filtro || '|' || caption || '|' || valorpadrao || '|' || tipocampo "
                  "from relatoriofiltro where codrelatorio = 2"),
              "codcidade|Maior ou Igual|Código|10|TIntegerField");
    EXPECT_EQ(sql("select caption || '|' || formula || '|' || visivel || '|' || largura || '|' || posicao "
                  "from relatoriocampo where tipocampo = 'Calculado'"),
              "Dobro| \"Código\" * 2|false|64|6");
    EXPECT_EQ(sql("select campo || '|' || caption || '|' || decrescente || '|' || posicao from relatorioordenacao"),
              "nomecidade|Cidade|true|0");
    EXPECT_EQ(sql("select tipoalteracao from historicoregistro where tabelabanco = 'relatorio'"), "Inserção");
}

// A supplied report is neither edited nor deleted; deleting a user report
// takes its columns, filters and sort columns with it and writes its history.
TEST_F(RelatorioDesignerPg, FornecidoEExclusao) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo, numerorelatorio) values"
        " (7, 'A FORNECIDO', 'Cidade', 1), (8, 'B MEU', 'Cidade', 0);"
        "insert into relatoriocampo (codrelatorio, campo, caption) values (7, 'uf', 'UF'), (8, 'uf', 'UF');"
        "insert into relatoriofiltro (codrelatorio, campo) values (7, 'uf'), (8, 'uf');"
        "insert into relatorioordenacao (codrelatorio, campo) values (7, 'uf'), (8, 'uf');");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    const QString vendrel =
        "Relatório Elaborado Pela Vendrel, Caso Seja Necessário Altera-lo Entre em Contato Com o Suporte!";
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* cidades) {
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [&](QDialog* lista) {
        ASSERT_EQ(grade(lista)->Modelo()->rowCount(), 2);
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(7))));
        dialogos.limpa();
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F3);
        EXPECT_EQ(dialogos.textos(), (QStringList{vendrel, vendrel}));
        Tecla(lista, Qt::Key_F4);  // the search chooses report 8
        EXPECT_EQ(DMRelatorio->QListaRelatorio->FieldByName("codrelatorio").AsInteger(), 8);
        dialogos.limpa();
        Tecla(lista, Qt::Key_F3);
        EXPECT_EQ(dialogos.textos(), QStringList{"Deseja Excluir O Registro Selecionado?"});
        EXPECT_EQ(grade(lista)->Modelo()->rowCount(), 1);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FPesquisaRelatorio", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Pesquisa Relatório");
        EXPECT_EQ(DMRelatorio->QPesquisaRelatorio->RecordCount(), 2);  // this module's reports only
        ASSERT_TRUE(DMRelatorio->QPesquisaRelatorio->Locate("codrelatorio", Variant(qint32(8))));
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select (select count(*) from relatorio where codrelatorio = 8) + (select count(*) from "
                  "relatoriocampo where codrelatorio = 8) + (select count(*) from relatoriofiltro where codrelatorio "
                  "= 8) + (select count(*) from relatorioordenacao where codrelatorio = 8)"),
              "0");
    EXPECT_EQ(sql("select count(*) from relatoriocampo where codrelatorio = 7"), "1");
    EXPECT_EQ(sql("select tipoalteracao || '|' || codregistro from historicoregistro where tabelabanco = "
                  "'relatorio'"),
              "Exclusão|8");
}

// The designer's "Tamanho" takes every size that prints as typed: 37 is
// saved and printed at that size. A size printing would change (0, rows
// taller than the page: 212 on portrait paper, 148 on landscape) is refused
// with the printing's bounds for the orientation chosen, the report's size
// comes back and the designer stays open, nothing saved.
TEST_F(RelatorioDesignerPg, TamanhoDaFonteQueNaoImprimeComoDigitado) {
    banco->executa("insert into relatorio (codrelatorio, nomerelatorio, modulo, tamanhofonte) values"
                   " (5, 'CINCO', 'Cidade', 12);"
                   "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, tipocampo)"
                   " values (5, 'codcidade', 'Código', 0, true, 150, 'TIntegerField');");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("cinco.pdf");
    roteiro.espera("FListaCidade", [](QDialog* cidades) {
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [](QDialog* lista) {
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(5))));
        Tecla(lista, Qt::Key_F2);
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(5))));
        Tecla(lista, Qt::Key_F7);  // prints it
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* tamanho = Filho<TDBEditC>(f, "DBEditC3");
        EXPECT_EQ(tamanho->text(), "12");
        auto* orientacao = Filho<TDBRadioGroup>(f, "rgOrientacao");
        const struct {
            const char* orientacao;  // radio item
            const char* digitado;
            const char* mensagem;
        } recusados[] = {
            {"item0", "0", "O Tamanho da Fonte Deve Estar Entre 1 e 211!"},
            {"item0", "212", "O Tamanho da Fonte Deve Estar Entre 1 e 211!"},
            {"item1", "148", "O Tamanho da Fonte Deve Estar Entre 1 e 147!"},
            {"item1", "0", "O Tamanho da Fonte Deve Estar Entre 1 e 147!"},
        };
        for (const auto& c : recusados) {
            SCOPED_TRACE(std::string(c.orientacao) + " " + c.digitado);
            aperta(Filho<QRadioButton>(orientacao, c.orientacao));
            escreve(tamanho, c.digitado);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{c.mensagem});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(tamanho->text(), "12");
            EXPECT_EQ(f->focusWidget(), tamanho);
            EXPECT_EQ(sql("select tamanhofonte from relatorio where codrelatorio = 5"), "12");
        }
        aperta(Filho<QRadioButton>(orientacao, "item0"));
        escreve(tamanho, "37");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* f) {
        auto* v = static_cast<TFVisualizaRelatorio*>(f);
        EXPECT_EQ(v->Documento().orientacao, QPageLayout::Portrait);
        EXPECT_TRUE(v->ExportaPdf(pdf));
        f->reject();
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select tamanhofonte || '|' || orientacao from relatorio where codrelatorio = 5"), "37|Retrato");
    EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'relatorio'"), "1");

    // The printed page, rendered at 144 dpi (two pixels a point): the first
    // data row is shaded as high as a row of size 37 (37 x 17.00787402 / 10
    // units of 3/4 point, 47.2 points; a pixel at each edge may be blended),
    // and its code is drawn in that size (digits about 26 points high, not
    // the 9 of size 12).
    QProcess pdftoppm;
    pdftoppm.start("pdftoppm", {"-png", "-r", "144", "-f", "1", "-l", "1", "-singlefile", pdf, pasta.filePath("p")});
    ASSERT_TRUE(pdftoppm.waitForFinished(60000));
    const QImage pagina(pasta.filePath("p.png"));
    ASSERT_FALSE(pagina.isNull());
    const QColor zebra(228, 228, 228);
    const int x = 800;  // right of the column, inside the row's band
    int topo = -1, base = -1;
    for (int y = 0; y < pagina.height() && base < 0; ++y) {
        const bool cinza = QColor(pagina.pixel(x, y)) == zebra;
        if (cinza && topo < 0) topo = y;
        if (!cinza && topo >= 0) base = y;
    }
    ASSERT_GE(topo, 0);
    const double altura = 37 * 17.00787402 / 10 * 0.75 * 2;
    EXPECT_LE(base - topo, std::ceil(altura)) << topo << " " << base;
    EXPECT_GE(base - topo, std::floor(altura) - 2) << topo << " " << base;
    int primeira = -1, ultima = -1;  // rows of the code's ink in that band
    for (int y = topo; y < base; ++y)
        for (int xx = 0; xx < x; ++xx)
            if (qGray(pagina.pixel(xx, y)) < 128) {
                if (primeira < 0) primeira = y;
                ultima = y;
                break;
            }
    ASSERT_GE(primeira, 0);
    EXPECT_NEAR(ultima - primeira + 1, 2 * 26, 6) << primeira << " " << ultima;
}

// A size stored that does not print as it is (another program's 300, rows
// taller than the page) is none the user typed: with only the report's name
// changed, Confirmar saves the name and keeps 300. A typed size that does
// not print as typed is still refused, and 300 (not the bound) comes back,
// so the next Confirmar saves the report as stored.
TEST_F(RelatorioDesignerPg, TamanhoGuardadoForaDosLimitesSeMantem) {
    banco->executa("insert into relatorio (codrelatorio, nomerelatorio, modulo, tamanhofonte) values"
                   " (6, 'SEIS', 'Cidade', 300);");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [](QDialog* cidades) {
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [](QDialog* lista) {
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(6))));
        Tecla(lista, Qt::Key_F2);
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(6))));
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC3")->text(), "300");
        escreve(Filho<TDBEditC>(f, "DBEditC2"), "SEIS NOVO");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        EXPECT_FALSE(f->isVisible());
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* tamanho = Filho<TDBEditC>(f, "DBEditC3");
        EXPECT_EQ(tamanho->text(), "300");
        escreve(tamanho, "212");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"O Tamanho da Fonte Deve Estar Entre 1 e 211!"});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(tamanho->text(), "300");
        EXPECT_EQ(sql("select tamanhofonte from relatorio where codrelatorio = 6"), "300");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomerelatorio || '|' || tamanhofonte from relatorio where codrelatorio = 6"), "SEIS NOVO|300");
}

// A calculated column may name any numeric column of the report, a hidden
// one included (it may be ticked later), in any letter case; a formula that
// does not compile against the report's numeric columns (a text column, a
// name no column has, a syntax error) is refused, naming the column, and
// nothing of it is saved.
TEST_F(RelatorioDesignerPg, FormulaComColunaOcultaGrava) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (2, 'COM OCULTA', 'Cidade');"
        "select setval('relatorio_codrelatorio_seq', 2);"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (2, 'codcidade', 'Código', 0, true, 'TIntegerField'),"
        " (2, 'nomecidade', 'Cidade', 1, true, 'TStringField'),"
        " (2, 'codigomunicipio', 'Código IBGE', 2, false, 'TIntegerField');");
    const QString desconhecido = QStringLiteral(
        "A coluna \"%1\" não pode ser calculada: Campo desconhecido \"%2\". Uma fórmula só pode usar as colunas "
        "numéricas do relatório.");
    const struct {
        const char* coluna;
        QString formula;
        QString recusa;  // empty: saved
    } casos[] = {
        {"Milhar", "\"Código IBGE\" / 1000", ""},
        {"Dobro", "(\"código\" + \"CÓDIGO IBGE\") * 2", ""},
        {"Texto", "\"Cidade\" * 2", desconhecido.arg("Texto", "Cidade")},
        {"Preco", "\"Preço\" + 1", desconhecido.arg("Preco", "Preço")},
        {"Quebrada", "\"Código IBGE\" * (2", "A coluna \"Quebrada\" não pode ser calculada: Falta ')'."},
    };
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNoDesigner(roteiro, 2);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        for (size_t i = 0; i < std::size(casos); ++i) clica(f, "BtnNovoCampo");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    for (const auto& c : casos) {
        roteiro.espera("FCadastroCampoCalculado", [&](QDialog* f) {
            SCOPED_TRACE(c.coluna);
            auto* caption = Filho<TDBEditC>(f, "DBEditC1");
            caption->setFocus();
            QTest::keyClicks(caption, c.coluna);
            auto* formula = Filho<TDBMemoC>(f, "DBMemoC1");
            formula->setFocus();
            for (QChar ch : c.formula) {
                if (ch.unicode() < 128) QTest::keyClick(formula, ch.toLatin1());
                else QTest::sendKeyEvent(QTest::Click, formula, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            if (c.recusa.isEmpty()) {
                EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
                return;
            }
            EXPECT_EQ(dialogos.textos(), QStringList{c.recusa});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->focusWidget(), formula);
            Tecla(f, Qt::Key_F10);
        });
    }
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select string_agg(caption || '|' || formula, ',' order by codrelatoriocampo) from relatoriocampo "
                  "where codrelatorio = 2 and tipocampo = 'Calculado'"),
              "Milhar|\"Código IBGE\" / 1000,Dobro|(\"código\" + \"CÓDIGO IBGE\") * 2");
    EXPECT_EQ(sql("select visivel from relatoriocampo where codrelatorio = 2 and campo = 'codigomunicipio'"), "f");
}

// On a LATIN1 company database a report name with a letter it cannot hold
// is named with its field before anything is written (no report, no history
// row) and the designer stays open; corrected, it is saved as typed.
class RelatorioDesignerLatin1 : public RelatorioDesignerPg {
protected:
    RelatorioDesignerLatin1() { codificacao_ = CodificacaoTeste::Latin1; }
};

TEST_F(RelatorioDesignerLatin1, NomeQueOBancoNaoGuarda) {
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNovoNoDesigner(roteiro);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "Cidades ");
        QTest::sendKeyEvent(QTest::Click, nome, Qt::Key_unknown, QStringLiteral("ā"), Qt::NoModifier);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"O campo 'Nome Relatório' contém caracteres que o banco de dados "
                                                 "(LATIN1) não aceita: ā"});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sql("select count(*) from relatorio where modulo = 'Cidade' and nomerelatorio like 'Cidades%'"), "0");
        EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
        QTest::keyClick(nome, Qt::Key_Backspace);
        QTest::sendKeyEvent(QTest::Click, nome, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomerelatorio from relatorio where modulo = 'Cidade'"), "Cidades ç");
    EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'relatorio'"), "1");
}

// A column of the new report whose title LATIN1 cannot hold ("€", which
// WIN1252 holds; a title as the list's dataset may bring it), with its width
// being typed: Confirmar refuses it naming the field, before anything is
// written (no report, no history row), and the designer stays open;
// with a title the database holds, the report is saved with that column.
TEST_F(RelatorioDesignerLatin1, TituloDeColunaQueOBancoNaoGuarda) {
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNovoNoDesigner(roteiro);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "Cidades");
        TConsulta* campos = DMRelatorio->TabCampo;
        ASSERT_TRUE(campos->Locate("campo", Variant(QStringLiteral("codcidade"))));
        campos->Edit();
        campos->FieldByName("caption").SetAsString(QStringLiteral("Código €"));
        auto* largura = Filho<TDBEditC>(f, "DBEditLargura");
        largura->setFocus();
        largura->selectAll();
        QTest::keyClicks(largura, "90");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"O campo 'Campo' contém caracteres que o banco de dados (LATIN1) "
                                                 "não aceita: €"});
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sql("select count(*) from relatorio where modulo = 'Cidade'"), "0");
        EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
        EXPECT_EQ(sql("select caption from relatoriocampo where campo = 'codcidade' and codrelatorio = 2"),
                  "Código");
        campos->FieldByName("caption").SetAsString(QStringLiteral("Código ç"));
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomerelatorio from relatorio where modulo = 'Cidade'"), "Cidades");
    EXPECT_EQ(sql("select caption || '|' || largura from relatoriocampo where campo = 'codcidade' and "
                  "codrelatorio = 2"),
              "Código ç|90");
    EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'relatorio'"), "1");
}

// A report filter's default answer is typed in a plain editor (no
// data-aware control): refused for a character the database cannot hold,
// the focus goes back to it, so that what is typed next lands there, and
// the next Confirmar stores what is shown.
TEST_F(RelatorioDesignerLatin1, ValorDoFiltroRecusadoDevolveOFocoAoEditor) {
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNovoNoDesigner(roteiro);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "Cidades");
        clica(f, "BtnNovoFiltro");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroFiltro", [&](QDialog* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampo"), "Cidade");
        escolhe(Filho<TDBComboBoxC>(f, "DBComboTexto"), "Contém");
        auto* valor = linha(f, "EdtTexto");
        valor->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(valor, "s");
        QTest::sendKeyEvent(QTest::Click, valor, Qt::Key_unknown, QStringLiteral("ā"), Qt::NoModifier);
        dialogos.limpa();
        QTest::mouseClick(botao(f, "BtnConfirmar"), Qt::LeftButton);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].endsWith("não aceita: ā")) << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sql("select count(*) from relatoriofiltro"), "0");
        EXPECT_TRUE(Espera([&] { return f->focusWidget() == valor; })) << "the filter's value has no focus";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QStringLiteral("ã"),
                            Qt::NoModifier);
        EXPECT_EQ(valor->text(), QStringLiteral("sã"));
        dialogos.limpa();
        QTest::mouseClick(botao(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select filtro || '|' || campo || '|' || valorpadrao from relatoriofiltro"), "Contém|nomecidade|sã");
}

// The designer on an existing report: "Totalizar" and " Formatação " only for
// decimal and calculated columns; "Alterar" only for calculated ones; moving
// up the first column does nothing and next to a gap changes the moved
// column alone; an existing filter opens on its kind's page with its default
// and keeps it; "Excluír Não Marcados" and "Restaurar Campos" replace the
// columns and keep the filters.
TEST_F(RelatorioDesignerPg, ColunasFiltroExistenteERestauracao) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (3, 'TRES', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (3, 'codcidade', 'Código', 0, true, 'TIntegerField'), (3, 'nomecidade', 'Cidade', 1, true, 'TStringField'),"
        " (3, 'codigomunicipio', 'Código IBGE', 3, true, 'TFloatField'), (3, '', 'Calc', 4, false, 'Calculado');"
        "insert into relatoriofiltro (codrelatorio, filtro, campo, caption, valorpadrao, tipocampo) values"
        " (3, 'Maior', 'codcidade', 'Código', '5', 'TIntegerField');");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    int colunasGrade = 0;
    roteiro.espera("FListaCidade", [&](QDialog* cidades) {
        colunasGrade = grade(cidades)->Columns()->Count();
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [&](QDialog* lista) {
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(3))));
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        TConsulta* campos = DMRelatorio->TabCampo;
        auto* totalizar = Filho<TDBCheckBox>(f, "DBCheckTotalizar");
        auto* formatacao = Filho<TDBRadioGroup>(f, "rgFormatacao");
        struct {
            int linha;
            bool habilitado;
        } const regras[] = {{1, false}, {2, false}, {3, true}, {4, true}};
        for (const auto& r : regras) {
            campos->SetRecNo(r.linha);
            EXPECT_EQ(totalizar->isEnabled(), r.habilitado) << r.linha;
            EXPECT_EQ(formatacao->isEnabled(), r.habilitado) << r.linha;
        }
        campos->First();
        dialogos.limpa();
        clica(f, "BtnAlterarCampo");
        EXPECT_EQ(dialogos.textos(), QStringList{"Apenas Campo Calculado Pode Ser Alterado!"});
        clica(f, "BtnSobeCampo");
        EXPECT_EQ(sql("select string_agg(caption || '=' || posicao, ',' order by codrelatoriocampo) from "
                      "relatoriocampo where codrelatorio = 3"),
                  "Código=0,Cidade=1,Código IBGE=3,Calc=4");
        ASSERT_TRUE(campos->Locate("caption", Variant(QStringLiteral("Código IBGE"))));
        dialogos.limpa();
        clica(f, "BtnSobeCampo");
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        EXPECT_EQ(sql("select string_agg(caption || '=' || posicao, ',' order by codrelatoriocampo) from "
                      "relatoriocampo where codrelatorio = 3"),
                  "Código=0,Cidade=1,Código IBGE=2,Calc=4");
        EXPECT_EQ(campos->FieldByName("caption").AsString(), "Código IBGE");
        clica(f, "BtnSobeCampo");  // swaps with its neighbour
        campos->Last();
        clica(f, "BtnDesceCampo");  // the last one stays
        EXPECT_EQ(sql("select string_agg(caption || '=' || posicao, ',' order by codrelatoriocampo) from "
                      "relatoriocampo where codrelatorio = 3"),
                  "Código=0,Cidade=2,Código IBGE=1,Calc=4");

        Filho<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
        clica(f, "BtnAlterarFiltro");
        EXPECT_EQ(sql("select valorpadrao || '|' || filtro from relatoriofiltro where codrelatorio = 3"), "5|Maior");

        Filho<QAction>(f, "ExcluirNaoMarcados1")->trigger();
        EXPECT_EQ(sql("select count(*) from relatoriocampo where codrelatorio = 3 and tipocampo = 'Calculado'"), "0");
        dialogos.limpa();
        Filho<QAction>(f, "RestaurarCampos1")->trigger();
        EXPECT_EQ(dialogos.textos(), QStringList{"Deseja Carregar Novamente os Campos Para Este Relatório"});
        EXPECT_EQ(sql("select count(*) from relatoriocampo where codrelatorio = 3"), QString::number(colunasGrade));
        EXPECT_EQ(campos->RecordCount(), colunasGrade);
        EXPECT_EQ(sql("select count(*) from relatoriofiltro where codrelatorio = 3"), "1");
        Tecla(f, Qt::Key_F10);
    });
    roteiro.espera("FCadastroFiltro", [&](QDialog* f) {
        EXPECT_EQ(Filho<QStackedWidget>(f, "PaginasFiltro")->currentWidget()->objectName(), "TabNumero");
        EXPECT_EQ(linha(f, "EdtNumero")->text(), "5");
        EXPECT_EQ(Filho<TDBComboBoxC>(f, "DBComboNumero")->currentText(), "Maior");
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomerelatorio from relatorio where codrelatorio = 3"), "TRES");
}

// A stored filter of every kind opens as stored (its column, its kind's
// page, its operator, its default answer) and "Confirmar" without a change
// is taken: nothing refused, the success alone, the row as it was.
TEST_F(RelatorioDesignerPg, FiltroGuardadoAbreEConfirmaSemMudar) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (9, 'NOVE', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (9, 'codcidade', 'Código', 0, true, 'TIntegerField'), (9, 'nomecidade', 'Cidade', 1, true, 'TStringField'),"
        " (9, 'codigomunicipio', 'Código IBGE', 2, true, 'TFloatField'),"
        " (9, 'fundacao', 'Fundação', 3, false, 'TDateField'), (9, 'exterior', 'Exterior', 4, true, 'TBooleanField');"
        "insert into relatoriofiltro (codrelatoriofiltro, codrelatorio, filtro, campo, caption, valorpadrao, tipocampo)"
        " values (91, 9, 'Contém', 'nomecidade', 'Cidade', 'são', 'TStringField'),"
        " (92, 9, 'Menor ou Igual', 'codcidade', 'Código', '7', 'TIntegerField'),"
        " (93, 9, 'Diferente', 'codigomunicipio', 'Código IBGE', '2,5', 'TFloatField'),"
        " (94, 9, 'Maior ou Igual', 'fundacao', 'Fundação', '01/02/2024', 'TDateField'),"
        " (95, 9, 'Igual', 'exterior', 'Exterior', 'Sim', 'TBooleanField');");
    const struct {
        int codigo;
        const char* caption;
        const char* pagina;
        const char* combo;
        const char* filtro;
        const char* valor;  // the page's default answer box; nullptr: none (yes/no)
        const char* caixa;
    } casos[] = {
        {91, "Cidade", "TabTexto", "DBComboTexto", "Contém", "são", "EdtTexto"},
        {92, "Código", "TabNumero", "DBComboNumero", "Menor ou Igual", "7", "EdtNumero"},
        {93, "Código IBGE", "TabNumero", "DBComboNumero", "Diferente", "2,5", "EdtNumero"},
        {94, "Fundação", "TabData", "DBComboData", "Maior ou Igual", "01/02/2024", "EdtData"},
        {95, "Exterior", "TabTexto", "DBComboTexto", "Igual", nullptr, nullptr},
    };
    const QString linhas = "select string_agg(concat_ws('|', codrelatoriofiltro, filtro, campo, caption, valorpadrao, "
                           "tipocampo), ',' order by codrelatoriofiltro) from relatoriofiltro";
    const QString guardadas = sql(linhas);
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    abreNoDesigner(roteiro, 9);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        Filho<QTabWidget>(f, "PageControl1")->setCurrentIndex(1);
        for (const auto& c : casos) {
            ASSERT_TRUE(DMRelatorio->QListaFiltro->Locate("codrelatoriofiltro", Variant(qint32(c.codigo))));
            clica(f, "BtnAlterarFiltro");
        }
        Tecla(f, Qt::Key_F10);
    });
    for (const auto& c : casos) {
        roteiro.espera("FCadastroFiltro", [&](QDialog* f) {
            SCOPED_TRACE(c.codigo);
            EXPECT_EQ(Filho<TDBLookupComboBoxC>(f, "DBLCampo")->currentText(), c.caption);
            EXPECT_EQ(Filho<QStackedWidget>(f, "PaginasFiltro")->currentWidget()->objectName(), c.pagina);
            EXPECT_EQ(Filho<TDBComboBoxC>(f, c.combo)->currentText(), c.filtro);
            if (c.caixa) {
                EXPECT_EQ(linha(f, c.caixa)->text(), c.valor);
            }
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
            EXPECT_FALSE(f->isVisible());
            if (f->isVisible()) Tecla(f, Qt::Key_F10);
            EXPECT_EQ(sql(linhas), guardadas);
        });
    }
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql(linhas), guardadas);
}

// Another station changes a sort column of the report while its editor is
// open here: Confirmar writes nothing, says only that (no success), and the
// editor stays open on the column as stored now.
TEST_F(RelatorioDesignerPg, OrdenacaoAlteradaPorOutraEstacao) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (3, 'TRES', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (3, 'nomecidade', 'Cidade', 0, true, 'TStringField'), (3, 'uf', 'UF', 1, true, 'TStringField');"
        "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) values"
        " (3, 'nomecidade', 'Cidade', false, 0);");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNoDesigner(roteiro, 3);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        Filho<QTabWidget>(f, "PageControl1")->setCurrentWidget(Filho<QWidget>(f, "TabOrdenacao"));
        clica(f, "BtnAlterarOrdenacao");
        Tecla(f, Qt::Key_F10);
    });
    roteiro.espera("FCadastroOrdenacaoRelatorio", [&](QDialog* f) {
        auto* decrescente = Filho<TDBCheckBox>(f, "DBCheckBox1");
        ASSERT_FALSE(decrescente->isChecked());
        banco->executa("update relatorioordenacao set campo = 'uf', caption = 'UF', decrescente = true");
        aperta(decrescente);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(decrescente->isChecked());
        EXPECT_TRUE(Espera([&] { return f->focusWidget() == decrescente; })) << "the check box has no focus";
        EXPECT_EQ(DMRelatorio->TabOrdenacaoRelatorio->FieldByName("campo").AsString(), "uf");
        EXPECT_EQ(sql("select campo || '|' || caption || '|' || decrescente from relatorioordenacao"), "uf|UF|true");
        Tecla(f, Qt::Key_F10);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select campo || '|' || caption || '|' || decrescente from relatorioordenacao"), "uf|UF|true");
}

// A new sort column the server refuses (here a rule of the database that
// forbids descending ones): the editor says why, writes nothing, keeps the
// new column as typed, with the focus back on the field the user was in.
// Cancelar then gives its code back to the sequence; corrected from the
// keyboard instead, it is saved once.
TEST_F(RelatorioDesignerPg, OrdenacaoRecusadaPeloServidorFicaParaCorrigir) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (3, 'TRES', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (3, 'nomecidade', 'Cidade', 0, true, 'TStringField');"
        "alter table relatorioordenacao add constraint ordenacao_sem_decrescente check (not decrescente);");
    // Where the sequence stands, and whether its value was handed out.
    const QString estadoSequencia =
        QStringLiteral("select last_value || '|' || is_called from relatorioordenacao_codrelatorioordenacao_seq");
    const QString sequencia = sql(estadoSequencia);
    const QString ordenacoes = QStringLiteral(
        "select coalesce(string_agg(concat_ws('|', campo, caption, decrescente), ','), '-') from relatorioordenacao");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    abreNoDesigner(roteiro, 3);
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        Filho<QTabWidget>(f, "PageControl1")->setCurrentWidget(Filho<QWidget>(f, "TabOrdenacao"));
        clica(f, "BtnNovoOrdenacao");
        clica(f, "BtnNovoOrdenacao");
        Tecla(f, Qt::Key_F10);
    });
    for (const bool corrige : {false, true}) {
        roteiro.espera("FCadastroOrdenacaoRelatorio", [&, corrige](QDialog* f) {
            SCOPED_TRACE(corrige ? "corrigida" : "cancelada");
            escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampo"), "Cidade");
            auto* decrescente = Filho<TDBCheckBox>(f, "DBCheckBox1");
            aperta(decrescente);
            ASSERT_TRUE(decrescente->isChecked());
            dialogos.limpa();
            clica(f, "BtnConfirmar");
            ASSERT_EQ(dialogos.textos().size(), 1);
            EXPECT_TRUE(dialogos.textos()[0].contains("ordenacao_sem_decrescente"))
                << dialogos.textos()[0].toStdString();
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(sql(ordenacoes), "-");
            EXPECT_TRUE(decrescente->isChecked());
            EXPECT_TRUE(Espera([&] { return f->focusWidget() == decrescente; })) << "the check box has no focus";
            dialogos.limpa();
            if (!corrige) {
                clica(f, "BtnCancelar");
                EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
                EXPECT_EQ(sql(estadoSequencia), sequencia);
                return;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_FALSE(decrescente->isChecked());
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        });
    }
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql(ordenacoes), "nomecidade|Cidade|f");
    EXPECT_EQ(sql("select count(*) from historicoregistro"), "0");
}

// Another station changes the report's own row while the designer edits it
// here: its name to another value, or to the same in other letter case
// only. Confirmar writes nothing (no history row either), says only that
// (no success), and the designer stays open on the report as stored now,
// to be left by Sair.
TEST_F(RelatorioDesignerPg, RelatorioAlteradoPorOutraEstacao) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (3, 'TRES', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, tipocampo) values"
        " (3, 'nomecidade', 'Cidade', 0, true, 'TStringField');");
    const struct {
        const char* rotulo;
        const char* guardado;  // the name the other station stores
    } casos[] = {{"outro nome", "TRÊS DA OUTRA"}, {"só a caixa", "Tres"}};
    const QString relatorio =
        QStringLiteral("select concat_ws('|', nomerelatorio, modulo, orientacao, tamanhofonte) from relatorio "
                       "where codrelatorio = 3");
    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        banco->executa("update relatorio set nomerelatorio = 'TRES' where codrelatorio = 3");
        RoteiroModal roteiro;
        abreNoDesigner(roteiro, 3);
        roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
            auto* nome = Filho<TDBEditC>(f, "DBEditC2");
            ASSERT_EQ(nome->text(), "TRES");
            banco->executa(QStringLiteral("update relatorio set nomerelatorio = '%1' where codrelatorio = 3")
                               .arg(QString::fromUtf8(c.guardado)));
            const QString daOutra = sql(relatorio);
            nome->setFocus();
            nome->selectAll();
            QTest::keyClicks(nome, "TRES DESTA");
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(nome->text(), QString::fromUtf8(c.guardado));
            EXPECT_TRUE(Espera([&] { return f->focusWidget() == nome; })) << "the name has no focus";
            EXPECT_EQ(sql(relatorio), daOutra);
            EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'relatorio'"), "0");
            EXPECT_EQ(DMRelatorio->TabRelatorio->State(), TDataSetState::dsBrowse);
            clica(f, "BtnSair");
        });
        cFuncoesModuloCidade::ChamaLista();
        EXPECT_FALSE(roteiro.pendente());
        EXPECT_EQ(sql("select nomerelatorio from relatorio where codrelatorio = 3"), QString::fromUtf8(c.guardado));
    }
}

// F7 on the report list prints the chosen report over the city list's rows:
// the filter prompt offers the stored default, the preview shows the title
// as typed, landscape paper, only the rows the filter keeps, in the report's
// sort order, with the calculated column and its total.
TEST_F(RelatorioDesignerPg, ImprimeDaListaDeRelatorios) {
    banco->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo, orientacao) values"
        " (4, 'Cidades [x] <b>', 'Cidade', 'Paisagem');"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, tipocampo, formula) "
        "values (4, 'codcidade', 'Código', 0, true, 60, 'TIntegerField', ''),"
        " (4, 'nomecidade', 'Cidade', 1, true, 200, 'TStringField', ''),"
        " (4, '', 'Dobro', 2, true, 80, 'Calculado', ' \"Código\" * 2 ');"
        "insert into relatoriofiltro (codrelatorio, filtro, campo, caption, valorpadrao, tipocampo) values"
        " (4, 'Maior ou Igual', 'codcidade', 'Código', '2', 'TIntegerField');"
        "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) values"
        " (4, 'nomecidade', 'Cidade', true, 0);");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* cidades) {
        Tecla(cidades, Qt::Key_F7);
        Tecla(cidades, Qt::Key_F9);
    });
    roteiro.espera("FListaRelatorio", [&](QDialog* lista) {
        ASSERT_TRUE(DMRelatorio->QListaRelatorio->Locate("codrelatorio", Variant(qint32(4))));
        Tecla(lista, Qt::Key_F7);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FFiltroRelatorio", [&](QDialog* f) {
        EXPECT_EQ(Filho<QLineEdit>(f, "EditFiltro1")->text(), "2");
        QTest::mouseClick(botao(f, "BtnConfirmar"), Qt::LeftButton);
    });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* f) {
        const TDocumentoRelatorio& d = static_cast<TFVisualizaRelatorio*>(f)->Documento();
        EXPECT_EQ(d.orientacao, QPageLayout::Landscape);
        ASSERT_EQ(d.paginas.size(), 1u);
        EXPECT_TRUE(d.Textos(0, TBanda::Titulo).contains("Cidades [x] <b>")) << d.Textos(0).join("|").toStdString();
        const QStringList dados = d.Textos(0, TBanda::Dados);
        EXPECT_FALSE(dados.contains("MARINGA"));
        ASSERT_TRUE(dados.contains("LONDRINA") && dados.contains("CASCAVEL")) << dados.join("|").toStdString();
        EXPECT_LT(dados.indexOf("LONDRINA"), dados.indexOf("CASCAVEL"));
        EXPECT_EQ(dados.at(dados.indexOf("LONDRINA") + 1), "4") << dados.join("|").toStdString();
        // The calculated column was stored with totalizar false (its
        // default): its total is printed all the same, 4 + 6.
        EXPECT_EQ(d.Textos(0, TBanda::Rodape), QStringList{"10"});
        f->reject();
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

}  // namespace
