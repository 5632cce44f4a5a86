// One text for every value, on a real PostgreSQL, driven through the real
// forms: the city search matches what its grid shows ("Sim"/"Não" for the
// yes/no column, not the stored true/false), its grid print and the record
// history write the same texts; a money field is a decimal column for the
// report designer, its filter editor and its formulas, and prints as money.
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
#include "formularios/pesquisapadrao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"
#include "relatorios/cFuncoesModuloRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/visualizacao.h"

#include <QStackedWidget>
#include <QTabWidget>

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// Cities 1 to 4 are at home (4 has "Sim" in its name), 5 is abroad.
class ExibicaoPg : public CidadeTeste {
protected:
    void SetUp() override {
        CidadeTeste::SetUp();
        banco->executa(
            "insert into cidade (nomecidade, uf, codigomunicipio, regiao, exterior) values"
            " ('SIMÕES FILHO', 'BA', 2930709, 'Nordeste', false), ('BUENOS AIRES', 'EX', 9999999, '', true);");
    }
    // Types any text, letters outside ASCII included, key by key.
    static void tecla(QWidget* w, const QString& texto) {
        w->setFocus();
        DigitaTexto(w, texto);
    }
    // Codes of the rows the grid shows, in its order.
    static QList<int> codigos(QDialog* f) {
        TModeloConsulta* m = grade(f)->Modelo();
        const int col = m->ColunaDoCampo("codcidade");
        QList<int> r;
        for (int i = 0; i < m->rowCount(); ++i) r << m->data(m->index(i, col), Qt::DisplayRole).toInt();
        return r;
    }
};

// Advanced and simple searches match the texts of the grid; the grid print
// writes them too.
TEST_F(ExibicaoPg, PesquisaEImpressaoPeloTextoDaGrade) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FPesquisaCidade", [&](QDialog* f) {
        auto* p = static_cast<TFPesquisaPadrao*>(f);
        const int exterior = grade(f)->Modelo()->ColunaDoCampo("exterior");
        EXPECT_EQ(grade(f)->Modelo()->data(grade(f)->Modelo()->index(4, exterior)).toString(), "Sim");
        const struct {
            const char* texto;
            QList<int> codigos;
        } avancadas[] = {
            {"sim", {4, 5}},  // 4 by its name, 5 by its "Sim"
            {"tru", {}},
            {"als", {}},
            {"não", {1, 2, 3, 4}},
            {"sim*bue", {5}},
        };
        p->PcTipoPesquisa->setCurrentWidget(p->TabPesquisaAvancada);
        for (const auto& c : avancadas) {
            limpa(p->edtPesquisaAvancada);
            tecla(p->edtPesquisaAvancada, QString::fromUtf8(c.texto));
            Tecla(f, Qt::Key_Return);
            QList<int> achados = codigos(f);
            std::sort(achados.begin(), achados.end());
            EXPECT_EQ(achados, c.codigos) << c.texto;
        }
        // The simple search in the column the grid is sorted by.
        p->PcTipoPesquisa->setCurrentWidget(p->TabPesquisaSimples);
        grade(f)->Ordenar("exterior");
        const struct {
            const char* texto;
            QList<int> codigos;
        } simples[] = {{"Sim", {5}}, {"NÃO", {1, 2, 3, 4}}, {"true", {}}};
        for (const auto& c : simples) {
            limpa(p->edtPesquisaSimples);
            tecla(p->edtPesquisaSimples, QString::fromUtf8(c.texto));
            QList<int> achados = codigos(f);
            std::sort(achados.begin(), achados.end());
            EXPECT_EQ(achados, c.codigos) << c.texto;
        }
        limpa(p->edtPesquisaSimples);
        EXPECT_TRUE(dialogos.textos().isEmpty()) << s(dialogos.textos().join("|"));
        QTest::mouseClick(p->BtnImprimir, Qt::LeftButton);
        Tecla(f, Qt::Key_Escape);
    });
    roteiro.espera("FSelecionaOrientacao", [&](QDialog* f) { QTest::mouseClick(Filho<QAbstractButton>(f, "BtnRetrato"), Qt::LeftButton); });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* f) {
        const TDocumentoRelatorio& d = static_cast<TFVisualizaRelatorio*>(f)->Documento();
        const QStringList dados = d.Textos(0, TBanda::Dados);
        EXPECT_EQ(dados.count("Não"), 4) << s(dados.join("|"));
        EXPECT_EQ(dados.count("Sim"), 1) << s(dados.join("|"));
        EXPECT_FALSE(dados.contains("False") || dados.contains("True")) << s(dados.join("|"));
        f->reject();
    });
    TDBLookupComboBoxC lookup;
    cFuncoesModuloCidade::Pesquisa(&lookup);
    EXPECT_FALSE(roteiro.pendente());
}

// A change of the yes/no field is written to the history as the grid shows
// it.
TEST_F(ExibicaoPg, HistoricoComOTextoDaGrade) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        posiciona(1);
        Tecla(lista, Qt::Key_F2);
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* exterior = Filho<TDBCheckBox>(f, "DBCheckBox1");
        exterior->setFocus();
        QTest::keyClick(exterior, Qt::Key_Space);
        Tecla(f, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    const QString historico = texto("select informacoes from historicoregistro");
    EXPECT_TRUE(historico.contains("Campo......: Exterior\r\n-Anterior..: Não\r\n-Novo......: Sim\r\n"))
        << s(historico);
}

// A money field of a module list: the designer offers "Totalizar" and
// " Formatação " for it, the filter editor its number operators with a
// decimal answer, formulas may name it; a formula naming an unknown column
// is refused, naming the column, and not saved (the editor stays open until
// Cancelar); the printed report shows money and its total.
TEST_F(ExibicaoPg, CampoMoedaNoDesignerFiltroEImpressao) {
    EntradasFormularios().ChamaListaRelatorio = CFuncoesModuloRelatorio::ChamaListaRelatorio;
    TConsulta modulo(DMConexao->DBPostgres);
    modulo.SetSQL("select c.codcidade, c.nomecidade, c.codigomunicipio / -100.0 as saldo from cidade c "
                  "order by c.codcidade");
    modulo.DeclaraCampo("saldo", TTipoCampo::ftCurrency).SetDisplayLabel("Saldo");
    modulo.Open();
    TFonteDados fonte(nullptr, &modulo);
    TDBGridC moduloGrade;
    moduloGrade.SetDataSource(&fonte);

    GravadorDialogos dialogos;
    dialogos.respondeSempre([](const PedidoDialogo&) { return true; });
    RoteiroModal roteiro;
    roteiro.espera("FListaRelatorio", [&](QDialog* lista) {
        Tecla(lista, Qt::Key_F1);
        ASSERT_EQ(grade(lista)->Modelo()->rowCount(), 1);
        Tecla(lista, Qt::Key_F7);  // prints it
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRelatorio", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "Saldos");
        TConsulta* campos = DMRelatorio->TabCampo;
        ASSERT_TRUE(campos->Locate("caption", Variant(QStringLiteral("Saldo"))));
        EXPECT_EQ(campos->FieldByName("tipocampo").AsString(), "TCurrencyField");
        EXPECT_EQ(campos->FieldByName("formato").AsString(), "R$ 2 Casas Decimais");
        auto* totalizar = Filho<TDBCheckBox>(f, "DBCheckTotalizar");
        EXPECT_TRUE(totalizar->isEnabled());
        EXPECT_TRUE(Filho<TDBRadioGroup>(f, "rgFormatacao")->isEnabled());
        totalizar->setFocus();
        QTest::keyClick(totalizar, Qt::Key_Space);
        QTest::mouseClick(botao(f, "BtnNovoFiltro"), Qt::LeftButton);
        for (int i = 0; i < 3; ++i) QTest::mouseClick(botao(f, "BtnNovoCampo"), Qt::LeftButton);
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    roteiro.espera("FCadastroFiltro", [&](QDialog* f) {
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampo"), "Saldo");
        EXPECT_EQ(Filho<QStackedWidget>(f, "PaginasFiltro")->currentWidget()->objectName(), "TabNumero");
        auto* operador = Filho<TDBComboBoxC>(f, "DBComboNumero");
        QStringList oferecidos;
        for (int i = 0; i < operador->count(); ++i) oferecidos << operador->itemText(i);
        EXPECT_EQ(oferecidos, (QStringList{"Maior ou Igual", "Menor ou Igual", "Maior", "Menor", "Igual", "Diferente"}));
        escolhe(operador, "Menor");
        auto* valor = Filho<QLineEdit>(f, "EdtNumero");
        valor->setFocus();
        QTest::keyClicks(valor, "-x41152,5");  // a decimal answer: "," passes
        EXPECT_EQ(valor->text(), "41152,5");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    auto calculada = [&](const QString& legenda, bool daLista, const QString& formula, const QStringList& esperado) {
        roteiro.espera("FCadastroCampoCalculado", [=, &dialogos](QDialog* f) {
            auto* caption = Filho<TDBEditC>(f, "DBEditC1");
            caption->setFocus();
            QTest::keyClicks(caption, legenda);
            if (daLista) {
                escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCampos"), "Saldo");
                QTest::mouseClick(botao(f, "BtnAdicionar"), Qt::LeftButton);
            }
            auto* memo = Filho<TDBMemoC>(f, "DBMemoC1");
            memo->setFocus();
            memo->moveCursor(QTextCursor::End);
            tecla(memo, formula);
            dialogos.limpa();
            Tecla(f, Qt::Key_F9);
            EXPECT_EQ(dialogos.textos(), esperado) << s(legenda);
            if (esperado.endsWith("Operação realizada com sucesso!")) return;
            // Refused: nothing is saved and the editor stays on the formula.
            EXPECT_TRUE(f->isVisible()) << s(legenda);
            EXPECT_EQ(f->focusWidget(), memo) << s(legenda);
            dialogos.limpa();
            Tecla(f, Qt::Key_F10);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"}) << s(legenda);
        });
    };
    calculada("Dobro", true, "* 2", {"Operação realizada com sucesso!"});
    calculada("Errada", false, "\"Preço\" * 2",
              {"A coluna \"Errada\" não pode ser calculada: Campo desconhecido \"Preço\". Uma fórmula só pode usar "
               "as colunas numéricas do relatório."});
    calculada("Incompleta", true, "* (2", {"A coluna \"Incompleta\" não pode ser calculada: Falta ')'."});
    roteiro.espera("FFiltroRelatorio", [&](QDialog* f) {
        EXPECT_EQ(Filho<QLineEdit>(f, "EditFiltro1")->text(), "41152,5");
        QTest::mouseClick(botao(f, "BtnConfirmar"), Qt::LeftButton);
    });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* f) {
        const TDocumentoRelatorio& d = static_cast<TFVisualizaRelatorio*>(f)->Documento();
        // "Menor" than 41152,5: every city (their saldos are negative).
        const QStringList dados = d.Textos(0, TBanda::Dados);
        EXPECT_TRUE(dados.contains("-R$ 41.152,00")) << s(dados.join("|"));
        EXPECT_TRUE(dados.contains("-R$ 29.307,09")) << s(dados.join("|"));
        EXPECT_EQ(d.Textos(0, TBanda::Rodape), QStringList{"-R$ 252.644,16"});
        f->reject();
    });
    CFuncoesModuloRelatorio::ChamaListaRelatorio("Saldos", &moduloGrade);
    EntradasFormularios().ChamaListaRelatorio = {};
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select campo || '|' || filtro || '|' || caption || '|' || valorpadrao || '|' || tipocampo "
                  "from relatoriofiltro"),
              "saldo|Menor|Saldo|41152,5|TCurrencyField");
    EXPECT_EQ(sql("select string_agg(caption || '|' || formula, ',' order by posicao) from relatoriocampo "
                  "where tipocampo = 'Calculado'"),
              "Dobro| \"Saldo\" * 2");
    EXPECT_EQ(sql("select totalizar from relatoriocampo where campo = 'saldo'"), "t");
}

}  // namespace
