// The framework's plain routines: tables of cases for the text helpers and
// the live-filter expressions, and the database side (history text, sequence
// repair, duplicate check) on a real PostgreSQL.
#include "apoio/bancoteste.h"
#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbeditc.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "formularios/cadastropadrao.h"
#include "formularios/funcoesformulariospadrao.h"
#include "formularios/listabasicopadrao.h"
#include "formularios/listapadrao.h"
#include "formularios/pesquisapadrao.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/formatos.h"
#include "plataforma/formulariomodal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QContextMenuEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <sstream>

namespace {

TEST(ListaString, PartesVaziasContam) {
    struct Caso {
        QString texto, delimitadores;
        QStringList partes;
    } casos[] = {
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"", ",", {}},
        {",", ",", {"", ""}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"abc", ",", {"abc"}},
    };
    for (const Caso& c : casos) EXPECT_EQ(ListaString(c.texto, c.delimitadores), c.partes) << c.texto.toStdString();
}

TEST(PesquisaFiltrarLista, ExpressoesDasPesquisas) {
    EXPECT_EQ(ExpressaoPesquisaSimples("sul", "nomecidade ASC"), "nomecidade like'%sul%'");
    EXPECT_EQ(ExpressaoPesquisaSimples("d'o", " codcidade DESC , nomecidade"),
              "codcidade like'%d''o%' or nomecidade like'%d''o%'");
    // Names beginning with "desc" and "asc" are names, whatever the direction.
    EXPECT_EQ(ExpressaoPesquisaSimples("x", " uf, descricao DESC;ascendente asc , descricao"),
              "uf like'%x%' or descricao like'%x%' or ascendente like'%x%' or descricao like'%x%'");
    EXPECT_EQ(ExpressaoPesquisaAvancada("sul*pr", {"nome", "uf"}),
              "(nome like'%sul%' or uf like'%sul%') and (nome like'%pr%' or uf like'%pr%')");
    EXPECT_EQ(ExpressaoPesquisaAvancada("|São Paulo| sp", {"nome"}),
              "(nome like'%São Paulo%') and (nome like'%sp%')");
    // Empty and repeated terms add nothing; no visible column, no condition.
    EXPECT_EQ(ExpressaoPesquisaAvancada("a**a*", {"nome"}), "(nome like'%a%')");
    EXPECT_EQ(ExpressaoPesquisaAvancada("a", {}), "");
    EXPECT_EQ(TermosPesquisa("São Paulo"), (QStringList{"São", "Paulo"}));
    EXPECT_EQ(TermosPesquisa("|São Paulo|*rj"), (QStringList{"São Paulo", "rj"}));
}

class FuncoesPg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg("funcoesform", "base_migrada.sql");
        banco_->executa(
            "insert into funcionario (nome, usuario, senha) values ('ANA', 'ana', 'a1');"
            "create table item (coditem serial primary key, nome varchar(30), preco numeric(10,2),"
            " nota text, foto bytea, criado date);"
            "insert into item (nome, preco, nota, foto, criado) values ('Caneta', 2.5, 'linha 1', 'x', '2024-01-02'),"
            " ('Lápis', 1, null, null, null);");
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    void SetUp() override {
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        Conecta(*DMConexao->DBPostgres, *banco_);
        TConsulta* f = DMConexao->QFuncionarioLogado;
        f->ParamByName("usuario").SetAsString("ana");
        f->ParamByName("senha").SetAsString("a1");
        f->Open();
    }
    void TearDown() override {
        delete DMConexao;
        delete DM1;
    }
    std::unique_ptr<TConsulta> itens() {
        auto q = std::make_unique<TConsulta>(DMConexao->DBPostgres);
        q->SetSQL("select coditem, nome, preco, nota, foto, criado from item order by coditem");
        q->SetCachedUpdates(true);
        q->DeclaraCampo("nome").SetDisplayLabel("Nome");
        q->DeclaraCampo("nota", TTipoCampo::ftMemo);
        q->Open();
        return q;
    }
    static BancoTestePg* banco_;
};
BancoTestePg* FuncoesPg::banco_ = nullptr;

TEST_F(FuncoesPg, TextoDoHistoricoPorTipo) {
    auto q = itens();
    const QDateTime quando(QDate(2025, 12, 10), QTime(14, 30, 5));
    const QString cabecalho =
        "Nome Funcionario.......: ANA\r\nData / Hora Alteração..: 10/12/2025 14:30:05\r\nModulo.................: Item\r\n"
        "Tabela Banco...........: item\r\nCodigo.................: 1\r\nsequência..............: 0\r\n\r\n";
    const QString insercao = TextoHistoricoRegistro(*q, "Item", "item", 1, 0, thInsercao, "ANA", quando);
    EXPECT_EQ(insercao, cabecalho + "********** Registro Inserido **********\r\n"
                                    "Campo..: coditem\r\n.......: 1\r\n-----------------------------\r\n"
                                    "Campo..: Nome\r\n.......: Caneta\r\n-----------------------------\r\n"
                                    "Campo..: preco\r\n.......: 2,5\r\n-----------------------------\r\n"
                                    "Campo..: nota\r\n.......: linha 1\r\n-----------------------------\r\n"
                                    "Campo..: criado\r\n.......: 02/01/2024\r\n-----------------------------\r\n");
    EXPECT_TRUE(TextoHistoricoRegistro(*q, "Item", "item", 1, 0, thExclusao, "ANA", quando)
                    .contains("********** REGISTRO EXCLUÍDO **********\r\nCampo..: coditem"));
    bool mudou = true;
    q->Edit();
    TextoHistoricoRegistro(*q, "Item", "item", 1, 0, thAlteracao, "ANA", quando, &mudou);
    EXPECT_FALSE(mudou);  // confirming an unchanged record
    q->FieldByName("nome").SetAsString("Caneta azul");
    q->FieldByName("criado").Clear();  // a change to an empty value counts
    const QString alteracao = TextoHistoricoRegistro(*q, "Item", "item", 1, 0, thAlteracao, "ANA", quando, &mudou);
    EXPECT_TRUE(mudou);
    EXPECT_EQ(alteracao, cabecalho + "---------- Informações Alteradas ----------\r\n\r\n"
                                     "Campo......: Nome\r\n-Anterior..: Caneta\r\n-Novo......: Caneta azul\r\n"
                                     "-----------------------------\r\n"
                                     "Campo......: criado\r\n-Anterior..: 02/01/2024\r\n-Novo......: \r\n"
                                     "-----------------------------\r\n");
    q->Cancel();
    // Writing: a change without changed fields writes nothing.
    q->Edit();
    GravaHistoricoRegistro(*q, "Item", "item", 1, 0, thAlteracao);
    GravaHistoricoRegistro(*q, "Item", "item", 1, 0, 7);
    EXPECT_EQ(banco_->consulta("select count(*) from historicoregistro"), "0");
    GravaHistoricoRegistro(*q, "Item", "item", 1, 0, thExclusao);
    EXPECT_EQ(banco_->consulta("select tipoalteracao || ' ' || modulo || ' ' || codregistro from historicoregistro"),
              "Exclusão Item 1");
    q->Cancel();
    banco_->executa("delete from historicoregistro;");
}

// The sequence goes back only while it still stands at the key given back.
TEST_F(FuncoesPg, SequenciaSoVoltaSeAindaEstiverNaChaveLiberada) {
    GravadorDialogos dialogos;
    auto proximo = [&] { return banco_->consulta("select nextval('item_coditem_seq')").toLongLong(); };
    const qint64 minha = proximo();   // 3: taken by a new row that is cancelled
    AtualizaSequencia("item", "coditem", minha);
    EXPECT_EQ(proximo(), minha);      // given back
    const qint64 outra = proximo();   // another workstation takes the next one
    AtualizaSequencia("item", "coditem", minha);  // too late: nothing changes
    EXPECT_EQ(proximo(), outra + 1);
    // Keys taken before the one given back are not handed out again.
    const qint64 a = proximo(), b = proximo();
    AtualizaSequencia("item", "coditem", b);
    EXPECT_EQ(proximo(), b);
    EXPECT_GT(b, a);
    // Names from outside the program's list are refused, not run.
    AtualizaSequencia("item; drop table item", "coditem", 1);
    EXPECT_EQ(dialogos.textos().size(), 1);
    EXPECT_EQ(banco_->consulta("select count(*) from item"), "2");
}

// The duplicate check binds every value: a quote is a character like any
// other, letter case does not matter, the record is not its own duplicate.
TEST_F(FuncoesPg, DuplicadoComValoresVinculados) {
    GravadorDialogos dialogos;
    banco_->executa("insert into item (nome) values ('O''Brien');");
    auto q = itens();
    TCampo& chave = q->FieldByName("coditem");
    TCampo& nome = q->FieldByName("nome");
    q->Append();
    nome.SetAsString("o'brien");
    EXPECT_FALSE(TestaCampoDuplicado("item", nullptr, chave, nome));
    EXPECT_TRUE(dialogos.textos().last().startsWith("Nome o'brien já Informado no coditem "));
    nome.SetAsString("x' or '1'='1");
    EXPECT_TRUE(TestaCampoDuplicado("item", nullptr, chave, nome));
    q->Cancel();
    ASSERT_TRUE(q->Locate("nome", Variant(QString("O'Brien"))));
    q->Edit();
    EXPECT_TRUE(TestaCampoDuplicado("item", nullptr, chave, nome));  // itself
    q->FieldByName("preco").SetAsFloat(2.5);
    EXPECT_FALSE(TestaCampoDuplicado("item", nullptr, chave, q->FieldByName("preco")));
    q->Cancel();
    // The key field tested itself: kept as it was, no duplicate; changed to
    // another record's key, a duplicate of that record.
    q->Edit();
    EXPECT_TRUE(TestaCampoDuplicado("item", nullptr, chave, chave));
    const QString outro = banco_->consulta("select min(coditem) from item");
    chave.SetAsInteger(outro.toInt());
    EXPECT_FALSE(TestaCampoDuplicado("item", nullptr, chave, chave));
    EXPECT_EQ(dialogos.textos().last(), "coditem " + outro + " já Informado no coditem " + outro);
    q->Cancel();
    banco_->executa("delete from item where nome = 'O''Brien';");
}

// Blanks at either end are no part of a text value: typed with them it is a
// duplicate of the stored value, a value stored with them is found by the
// value without, and the value being edited is kept without them. The
// stored and the typed value lose the same blanks (a tab, a line break, a
// non-breaking space as well as spaces). Blanks inside count.
TEST_F(FuncoesPg, DuplicadoSemBrancosNasPontas) {
    GravadorDialogos dialogos;
    banco_->executa(QStringLiteral("insert into item (nome) values ('Borracha  '), (E'Regua\t'),"
                                   " (E'\u00a0Estojo\r\n');"));
    auto q = itens();
    TCampo& chave = q->FieldByName("coditem");
    TCampo& nome = q->FieldByName("nome");
    const struct {
        QString digitado;
        bool duplicado;
        QString fica;
    } casos[] = {
        {"caneta ", true, "caneta"},
        {"  CANETA", true, "CANETA"},
        {"\tCaneta\n", true, "Caneta"},
        {"borracha", true, "borracha"},
        {" BORRACHA   ", true, "BORRACHA"},
        {"regua", true, "regua"},
        {"REGUA\u00a0", true, "REGUA"},
        {"estojo", true, "estojo"},
        {"\u2003Estojo\t", true, "Estojo"},
        {"Caneta azul ", false, "Caneta azul"},
        {"Can eta", false, "Can eta"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        q->Append();
        nome.SetAsString(c.digitado);
        dialogos.limpa();
        EXPECT_EQ(TestaCampoDuplicado("item", nullptr, chave, nome), !c.duplicado);
        EXPECT_EQ(nome.AsString().toStdString(), c.fica.toStdString());
        if (c.duplicado) {
            ASSERT_EQ(dialogos.textos().size(), 1);
            EXPECT_TRUE(dialogos.textos()[0].startsWith("Nome " + c.fica + " já Informado no coditem "))
                << dialogos.textos()[0].toStdString();
        } else {
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        }
        q->Cancel();
    }
    banco_->executa("delete from item where coditem > 2;");
}

// The duplicate check ignores letter case for every letter the database
// holds, whatever its locale: on PostgreSQL databases of each encoding (the
// LATIN1 and WIN1252 ones with the C character type, where the server's own
// upper() knows ASCII only) and on MariaDB tables of two character sets.
// On UTF8 a name stored with an ideographic space (U+3000) at its end is
// found without it, and every letter of a case family is the same letter:
// ẞ is ß, İ is I, the Kelvin sign is K.
enum class BancoDuplicado { PgUtf8, PgLatin1, PgWin1252, MyUtf8mb4, MyLatin1 };
void PrintTo(BancoDuplicado b, std::ostream* os) {
    const char* nomes[] = {"PgUtf8", "PgLatin1", "PgWin1252", "MyUtf8mb4", "MyLatin1"};
    *os << nomes[static_cast<int>(b)];
}

class DuplicadoSemCaixa : public ::testing::TestWithParam<BancoDuplicado> {
protected:
    void SetUp() override {
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        const BancoDuplicado b = GetParam();
        if (b == BancoDuplicado::MyUtf8mb4 || b == BancoDuplicado::MyLatin1) {
            my_ = std::make_unique<BancoTesteMy>("dupcaixa");
            my_->executa(QStringLiteral("create table item (coditem int auto_increment primary key, nome varchar(30))"
                                        " character set %1;")
                             .arg(b == BancoDuplicado::MyLatin1 ? "latin1" : "utf8mb4"));
            Conecta(*DMConexao->DBPostgres, *my_);
        } else {
            const CodificacaoTeste c = b == BancoDuplicado::PgLatin1    ? CodificacaoTeste::Latin1
                                       : b == BancoDuplicado::PgWin1252 ? CodificacaoTeste::Win1252
                                                                        : CodificacaoTeste::Utf8;
            pg_ = std::make_unique<BancoTestePg>("dupcaixa", QString(), c);
            pg_->executa("create table item (coditem serial primary key, nome varchar(30));");
            Conecta(*DMConexao->DBPostgres, *pg_);
        }
        executa(QStringLiteral("insert into item (nome) values ('SÃO PAULO'), ('Æther'), ('Ðalia')"));
        if (b == BancoDuplicado::PgUtf8)
            executa(QStringLiteral("insert into item (nome) values ('Apontador　'), ('STRAẞE'), ('İlha'), "
                                   "('\u212Aelvin'), ('\u212Bngstrom')"));
    }
    void TearDown() override {
        delete DMConexao;
        delete DM1;
    }
    static void executa(const QString& sql) { DMConexao->DBPostgres->Execute(sql); }
    std::unique_ptr<BancoTestePg> pg_;
    std::unique_ptr<BancoTesteMy> my_;
};

TEST_P(DuplicadoSemCaixa, OutraCaixaComAcentosEDuplicado) {
    GravadorDialogos dialogos;
    TConsulta q(DMConexao->DBPostgres);
    q.SetSQL("select coditem, nome from item order by coditem");
    q.SetCachedUpdates(true);
    q.DeclaraCampo("nome").SetDisplayLabel("Nome");
    q.Open();
    const bool utf8 = GetParam() == BancoDuplicado::PgUtf8;
    const struct {
        QString digitado;
        QString duplicadoDe;  // the stored row's key, empty: none
    } casos[] = {
        {"são paulo", "1"},
        {" São Paulo\t", "1"},
        {"SÃO PAULO", "1"},
        {"æTHER", "2"},
        {"ÆTHER", "2"},
        {"ðALIA", "3"},
        {"são paulo do sul", ""},
        {"Santos", ""},
        {"apontador", utf8 ? "4" : ""},
        // one family each, whichever of its letters was typed or stored
        {"straße", utf8 ? "5" : ""},
        {"STRASSE", ""},
        {"ILHA", utf8 ? "6" : ""},
        {"kelvin", utf8 ? "7" : ""},
        {"ångstrom", utf8 ? "8" : ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        q.Append();
        q.FieldByName("nome").SetAsString(c.digitado);
        dialogos.limpa();
        const bool livre = TestaCampoDuplicado("item", nullptr, q.FieldByName("coditem"), q.FieldByName("nome"));
        EXPECT_EQ(livre, c.duplicadoDe.isEmpty());
        if (c.duplicadoDe.isEmpty())
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
        else
            EXPECT_EQ(dialogos.textos(), QStringList{"Nome " + c.digitado.trimmed() + " já Informado no coditem " +
                                                     c.duplicadoDe});
        q.Cancel();
    }
}

INSTANTIATE_TEST_SUITE_P(Bancos, DuplicadoSemCaixa,
                         ::testing::Values(BancoDuplicado::PgUtf8, BancoDuplicado::PgLatin1, BancoDuplicado::PgWin1252,
                                           BancoDuplicado::MyUtf8mb4, BancoDuplicado::MyLatin1),
                         [](const ::testing::TestParamInfo<BancoDuplicado>& i) {
                             std::ostringstream os;
                             PrintTo(i.param, &os);
                             return os.str();
                         });

// A small edit form over the item table for the framework's save step.
class FormItem : public TFCadastroPadrao {
public:
    TConsulta* tabela;
    TDBEditC* nome;
    explicit FormItem(TConsulta* t) : tabela(t) {
        setObjectName("FItem");
        DSTabela->SetDataSet(t);
        nome = new TDBEditC(PainelSuperior);
        nome->setObjectName("nome");
        nome->SetDataField("nome");
        nome->SetDataSource(DSTabela);
        nome->Set_01Obrigatorio(true);
    }
    void BtnConfirmarClick() override {
        TFCadastroPadrao::BtnConfirmarClick();
        if (!VerificaCamposObrigatorios(this)) return;
        Gravar(nullptr, "Item", "item", tabela, "coditem", this, true);
    }
    void BtnCancelarClick() override {
        TFCadastroPadrao::BtnCancelarClick();
        Cancelar("Item", "item", tabela, "coditem");
        close();
    }
};

TEST_F(FuncoesPg, CancelarInsercaoDevolveOCodigoEEdicaoNao) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    auto q = itens();
    q->SetSQL("select coditem, nome from item where coditem = :coditem");
    q->SetDefaultValues(true);
    q->DeclaraCampo("coditem").SetDefaultExpression("nextval('item_coditem_seq'::regclass)");
    q->ParamByName("coditem").SetAsInteger(0);
    q->Open();
    q->Append();
    const qint64 dada = q->FieldByName("coditem").AsLargeInt();
    FormItem form(q.get());
    roteiro.espera("FItem", [](QDialog* f) {
        EXPECT_TRUE(Filho<QPushButton>(f, "BtnCancelar")->isVisibleTo(f));
        for (const char* b : {"BtnPrimeiro", "BtnProximo"}) EXPECT_FALSE(Filho<QPushButton>(f, b)->isEnabled());
        Tecla(f, Qt::Key_F10);
    });
    ExecutaModal(&form);
    EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
    EXPECT_EQ(banco_->consulta("select nextval('item_coditem_seq')").toLongLong(), dada);
    // Cancelling a change leaves the sequence alone and still says so.
    q->Close();
    q->ParamByName("coditem").SetAsInteger(1);
    q->Open();
    q->Edit();
    dialogos.limpa();
    roteiro.espera("FItem", [](QDialog* f) { Tecla(f, Qt::Key_F10); });
    ExecutaModal(&form);
    EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
    EXPECT_EQ(banco_->consulta("select nextval('item_coditem_seq')").toLongLong(), dada + 1);
}

TEST_F(FuncoesPg, FormularioEmNavegacaoNaoSalvaENaoTemNavegacaoSemLista) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    auto q = itens();
    FormItem form(q.get());
    roteiro.espera("FItem", [](QDialog* f) {
        EXPECT_TRUE(Filho<QPushButton>(f, "BtnSair")->isVisibleTo(f));
        EXPECT_FALSE(Filho<QPushButton>(f, "BtnConfirmar")->isEnabled());
        for (const char* b : {"BtnPrimeiro", "BtnAnterior", "BtnProximo", "BtnUltimo"})
            EXPECT_FALSE(Filho<QPushButton>(f, b)->isEnabled()) << b;  // no calling list
        Tecla(f, Qt::Key_F9);  // browsing: nothing to save
        EXPECT_TRUE(f->isVisible());
        QTest::mouseClick(Filho<QPushButton>(f, "BtnSair"), Qt::LeftButton);
    });
    ExecutaModal(&form);
    EXPECT_TRUE(dialogos.textos().isEmpty());
    EXPECT_EQ(banco_->consulta("select count(*) from historicoregistro"), "0");
}

TEST_F(FuncoesPg, EditorDeColunas) {
    auto q = itens();
    TFonteDados fonte(nullptr, q.get());
    TDBGridC grade;
    grade.SetDataSource(&fonte);
    const int tamanho = grade.TamanhoFonte();
    RoteiroModal roteiro;
    roteiro.espera("FEditarLista", [](QDialog* e) {
        auto* campos = Filho<QListWidget>(e, "clCampos");
        EXPECT_EQ(campos->count(), 1);  // only "Nome" has a caption of its own
        campos->item(0)->setCheckState(Qt::Unchecked);
        Filho<QLineEdit>(e, "EdtFonte")->clear();  // no size: the size stays
        Filho<QCheckBox>(e, "CBNegrito")->setChecked(true);
        Tecla(e, Qt::Key_Escape);
    });
    EditaLayoutGrid(&grade);
    EXPECT_EQ(grade.TamanhoFonte(), tamanho);
    EXPECT_TRUE(grade.FonteNegrito());
    EXPECT_EQ(grade.Modelo()->ColunaDoCampo("nome"), -1);
    EXPECT_GE(grade.Modelo()->ColunaDoCampo("preco"), 0);  // not offered, not changed
    roteiro.espera("FEditarLista", [](QDialog* e) { QTest::mouseClick(Filho<QPushButton>(e, "btnLimparXXX"), Qt::LeftButton); });
    EditaLayoutGrid(&grade);
    EXPECT_EQ(grade.TamanhoFonte(), TDBGridC::FontePadrao);  // 8, plain
    EXPECT_FALSE(grade.FonteNegrito());
    // Back to the default: the fields with a label of their own, in field order.
    EXPECT_EQ(grade.Modelo()->columnCount(), 1);
    EXPECT_EQ(grade.Modelo()->ColunaDoCampo("nome"), 0);
}

}  // namespace

namespace {

// The child edit dialog: Alt+F4 keeps it, F10 always clicks Cancelar. The
// child list: its query takes the parent key, F5 reads it again, and its
// grid's settings are saved when it is closed.
TEST_F(FuncoesPg, FormulariosFilhos) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    TFCadastroBasicoPadrao dialogo;
    int cancelados = 0;
    QObject::connect(dialogo.BtnCancelar, &QPushButton::clicked, [&] { ++cancelados; });
    roteiro.espera("FCadastroBasicoPadrao", [](QDialog* f) {
        Tecla(f, Qt::Key_F4, Qt::AltModifier);
        EXPECT_TRUE(f->isVisible());
        Tecla(f, Qt::Key_F10);
        Tecla(f, Qt::Key_F10);
        f->close();
    });
    ExecutaModal(&dialogo);
    EXPECT_EQ(cancelados, 2);

    TConsulta filhos(DMConexao->DBPostgres);
    filhos.SetSQL("select coditem, nome from item where coditem = :pai");
    TFonteDados fonte(nullptr, &filhos);
    QWidget painel;
    auto* lista = new TFListaBasicoPadrao(&painel);
    lista->setObjectName("FListaItens");
    lista->DGLista->SetDataSource(&fonte);
    lista->CampoPai = "pai";
    lista->CodigoPai = 2;
    painel.show();
    ASSERT_TRUE(AguardaAtiva(&painel));
    EXPECT_EQ(filhos.RecordCount(), 1);
    EXPECT_EQ(filhos.FieldByName("nome").AsString(), "Lápis");
    lista->CodigoPai = 1;
    lista->DGLista->setFocus();
    QTest::keyClick(lista->DGLista, Qt::Key_F5);
    EXPECT_EQ(filhos.FieldByName("nome").AsString(), "Caneta");
    lista->close();
    EXPECT_EQ(banco_->consulta("select count(*) from configuracaoformulario c join configuracaoformulariolistas l"
                               " using (codconfiguracaoformulario) where c.formulario = 'FListaItens'"),
              "1");
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// Either list form with its actions and its closing written down.
template <class Lista>
class ListaAnotada : public Lista {
public:
    QStringList eventos;
    void BtnNovoClick() override { eventos << "Novo"; }
    void BtnAlterarClick() override { eventos << "Alterar"; }
    void BtnApagarClick() override { eventos << "Excluir"; }
    void FormClose() override {
        eventos << "Fecha";
        Lista::FormClose();
    }
};

// F1, F2 and F3 click Novo, Alterar and Excluir, but not with Alt or Ctrl
// held; a double-click on a row is Alterar.
template <class Lista>
void TeclasEDuploClique(ListaAnotada<Lista>& lista, QWidget* janela) {
    const struct Caso {
        int tecla;
        Qt::KeyboardModifiers modificadores;
        QString eventos;
    } casos[] = {
        {Qt::Key_F1, Qt::NoModifier, "Novo"},
        {Qt::Key_F2, Qt::NoModifier, "Alterar"},
        {Qt::Key_F3, Qt::NoModifier, "Excluir"},
        {Qt::Key_F1, Qt::AltModifier, ""},
        {Qt::Key_F2, Qt::ControlModifier, ""},
        {Qt::Key_F3, Qt::AltModifier, ""},
    };
    lista.DGLista->setFocus();
    for (const Caso& c : casos) {
        lista.eventos.clear();
        Tecla(janela, c.tecla, c.modificadores);
        EXPECT_EQ(lista.eventos.join(","), c.eventos)
            << lista.objectName().toStdString() << " tecla " << c.tecla << " mod " << c.modificadores.toInt();
    }
    lista.eventos.clear();
    QAbstractItemView* grade = lista.DGLista;
    ASSERT_GT(grade->model()->rowCount(), 0);
    const QPoint linha = grade->visualRect(grade->model()->index(0, 0)).center();
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha);
    EXPECT_TRUE(Espera([&] { return !lista.eventos.isEmpty(); }));
    EXPECT_EQ(lista.eventos.join(","), "Alterar") << lista.objectName().toStdString();
}

// The two list forms as the user drives them: their keys and double-click;
// the main list's grid menu; F5 reads it again; each close saves the grid's settings once,
// and Esc does not close the main list.
TEST_F(FuncoesPg, ListasTeclasEFechamento) {
    GravadorDialogos dialogos;
    auto q = itens();
    TFonteDados fonte(nullptr, q.get());
    {
        ListaAnotada<TFListaPadrao> lista;
        lista.setObjectName("FListaItensPrincipal");
        lista.Modulo = "Item";
        lista.DGLista->SetDataSource(&fonte);
        lista.show();
        ASSERT_TRUE(AguardaAtiva(&lista));
        TeclasEDuploClique(lista, &lista);

        // A right click on the grid opens its menu.
        const QPoint ponto(5, 5);
        QContextMenuEvent direito(QContextMenuEvent::Mouse, ponto, lista.DGLista->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(lista.DGLista->viewport(), &direito);
        EXPECT_TRUE(Espera([&] { return lista.PopupLayout->isVisible(); }));
        QStringList acoes;
        for (QAction* a : lista.PopupLayout->actions()) acoes << a->objectName() + "=" + a->text();
        EXPECT_EQ(acoes.join(","), "EditarLayoutdaGrida1=Coluna,Ordenao1=Ordenação");
        lista.PopupLayout->close();

        banco_->executa("insert into item (nome) values ('Borracha')");
        Tecla(&lista, Qt::Key_F5);
        EXPECT_EQ(q->RecordCount(), 3);
        EXPECT_EQ(lista.PainelStatus[1]->text(), "Registros : 3");
        banco_->executa("delete from item where nome = 'Borracha'");

        lista.eventos.clear();
        Tecla(&lista, Qt::Key_Escape);
        EXPECT_TRUE(lista.isVisible());
        Tecla(&lista, Qt::Key_F9);  // Sair
        EXPECT_FALSE(lista.isVisible());
        EXPECT_EQ(lista.eventos.join(","), "Fecha");
        lista.show();
        ASSERT_TRUE(AguardaAtiva(&lista));
        lista.close();
        EXPECT_EQ(lista.eventos.join(","), "Fecha,Fecha");
    }
    EXPECT_EQ(banco_->consulta("select count(*) from configuracaoformulario where formulario = 'FListaItensPrincipal'"),
              "1");

    QWidget painel;
    auto* layout = new QVBoxLayout(&painel);
    auto* filha = new ListaAnotada<TFListaBasicoPadrao>;
    filha->setObjectName("FListaItensFilha");
    layout->addWidget(filha);
    painel.resize(600, 400);
    q->SetSQL("select coditem, nome from item where coditem >= :pai order by coditem");
    filha->DGLista->SetDataSource(&fonte);
    filha->CampoPai = "pai";
    filha->CodigoPai = 1;
    painel.show();
    ASSERT_TRUE(AguardaAtiva(&painel));
    EXPECT_EQ(q->RecordCount(), 2);
    TeclasEDuploClique(*filha, &painel);
    filha->eventos.clear();
    filha->close();
    EXPECT_EQ(filha->eventos.join(","), "Fecha");
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// Columns whose names begin with "desc" and "asc" (descricao is the most
// common name of all), sorted both ways by title clicks and by saved orders
// (whose text, " descricao DESC", has a blank before each name): the list's
// status bar names the sorted column, also when the list opens again with
// the remembered order of a saved order deleted meanwhile; the search
// form's simple search looks in the sorted column and its label says which
// it is.
TEST_F(FuncoesPg, OrdemPorColunasQueComecamComDescEAsc) {
    banco_->executa(
        "create table artigo (codartigo serial primary key, uf varchar(2), descricao varchar(30),"
        " ascendente varchar(30));"
        "insert into artigo (uf, descricao, ascendente) values ('PR', 'Bola', 'Zinco'), ('SP', 'Anel', 'Alfa'),"
        " ('PR', 'Caixa', 'Maná');"
        "insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values"
        " ('Artigo', 'Por descrição', true), ('Artigo', 'Por ascendente', true);"
        "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao)"
        " select codordenacao, 'descricao', 'Descrição', true, 1 from ordenacao where nomeordenacao = 'Por descrição'"
        " union all"
        " select codordenacao, 'ascendente', 'Ascendente', false, 1 from ordenacao where nomeordenacao = 'Por ascendente';");
    auto q = std::make_unique<TConsulta>(DMConexao->DBPostgres);
    q->SetSQL("select codartigo, uf, descricao, ascendente from artigo order by codartigo");
    q->DeclaraCampo("descricao").SetDisplayLabel("Descrição");
    q->DeclaraCampo("ascendente").SetDisplayLabel("Ascendente");
    q->Open();
    TFonteDados fonte(nullptr, q.get());
    const auto coluna = [&](const char* campo) {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) r << q->FieldByName(campo).AsString();
        return r;
    };
    const auto clicaTitulo = [](TDBGridC* g, const char* campo) {
        QHeaderView* h = g->horizontalHeader();
        const int secao = g->Modelo()->ColunaDoCampo(campo);
        ASSERT_GE(secao, 0) << campo;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(secao) + 5, 5));
    };
    const auto escolhe = [](QComboBox* c, const QString& texto) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        while (c->currentText() != texto && c->currentIndex() < c->count() - 1) QTest::keyClick(c, Qt::Key_Down);
        EXPECT_EQ(c->currentText(), texto);
    };
    const struct Caso {
        const char* campo;
        const char* rotulo;
        QStringList crescente, decrescente;  // codartigo
        const char* ordemSalva;              // its direction
        QString textoSalvo;                  // as the saved order is applied
        QStringList salva;                   // codartigo in it
        const char* busca;                   // typed in the simple search
        QStringList achados;                 // codartigo, descending
        QStringList achadosSalva;            // codartigo, in the saved order
    } casos[] = {
        {"descricao", "Descrição", {"2", "1", "3"}, {"3", "1", "2"}, "Por descrição", " descricao DESC",
         {"3", "1", "2"}, "a", {"3", "1", "2"}, {"3", "1", "2"}},
        {"ascendente", "Ascendente", {"2", "3", "1"}, {"1", "3", "2"}, "Por ascendente", " ascendente",
         {"2", "3", "1"}, "N", {"1", "3"}, {"3", "1"}},
    };
    GravadorDialogos dialogos;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        {
            TFListaPadrao lista;
            lista.setObjectName("FListaArtigos");
            lista.Modulo = "Artigo";
            lista.DGLista->SetDataSource(&fonte);
            lista.show();
            ASSERT_TRUE(AguardaAtiva(&lista));
            clicaTitulo(lista.DGLista, c.campo);
            EXPECT_EQ(q->IndexFieldNames(), QString(c.campo) + " ASC");
            EXPECT_EQ(coluna("codartigo"), c.crescente);
            EXPECT_EQ(lista.PainelStatus[2]->text(), QString("Ordenação :  ") + c.rotulo);
            clicaTitulo(lista.DGLista, c.campo);
            EXPECT_EQ(q->IndexFieldNames(), QString(c.campo) + " DESC");
            EXPECT_EQ(coluna("codartigo"), c.decrescente);
            EXPECT_EQ(lista.PainelStatus[2]->text(), QString("Ordenação :  ") + c.rotulo);
            const TColunasGrade* colunas = lista.DGLista->Columns();
            EXPECT_EQ(colunas->Item(colunas->IndiceDoCampo(c.campo)).titulo, QString(c.rotulo) + " \u2191");
            // Two columns, the second descending: no one column named.
            lista.PainelStatus[2]->clear();
            q->SetIndexFieldNames("uf, descricao DESC");
            EXPECT_EQ(coluna("codartigo"), (QStringList{"3", "1", "2"}));
            lista.PreencheStatusBar();
            EXPECT_EQ(lista.PainelStatus[2]->text(), "");
            lista.close();
        }
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            TFPesquisaPadrao pesquisa;
            pesquisa.setObjectName("FPesquisaArtigos");
            pesquisa.Modulo = "Artigo";
            pesquisa.CampoCodigo = "codartigo";
            pesquisa.DSPesquisa->SetDataSet(q.get());
            pesquisa.show();
            ASSERT_TRUE(AguardaAtiva(&pesquisa));
            if (vez == 0) {
                // By title clicks.
                clicaTitulo(pesquisa.DGLista, c.campo);
                clicaTitulo(pesquisa.DGLista, c.campo);
                EXPECT_EQ(q->IndexFieldNames(), QString(c.campo) + " DESC");
                EXPECT_EQ(pesquisa.lbPesquisaSimples->text(), c.rotulo);
                pesquisa.edtPesquisaSimples->setFocus();
                QTest::keyClicks(pesquisa.edtPesquisaSimples, c.busca);
                EXPECT_EQ(coluna("codartigo"), c.achados);
                pesquisa.edtPesquisaSimples->clear();
                escolhe(pesquisa.dblOrdenacao, c.ordemSalva);
            } else {
                // The saved order chosen last time, applied as the form opens.
                EXPECT_EQ(pesquisa.lbPesquisaSimples->text(), c.rotulo);
            }
            EXPECT_EQ(q->IndexFieldNames(), c.textoSalvo);
            EXPECT_EQ(coluna("codartigo"), c.salva);
            pesquisa.edtPesquisaSimples->setFocus();
            QTest::keyClicks(pesquisa.edtPesquisaSimples, c.busca);
            EXPECT_EQ(coluna("codartigo"), c.achadosSalva);
            pesquisa.close();
        }
        {
            TFListaPadrao lista;
            lista.setObjectName("FListaArtigos");
            lista.Modulo = "Artigo";
            lista.DGLista->SetDataSource(&fonte);
            lista.show();
            ASSERT_TRUE(AguardaAtiva(&lista));
            escolhe(lista.dblOrdenacao, c.ordemSalva);
            EXPECT_EQ(coluna("codartigo"), c.salva);
            EXPECT_EQ(lista.PainelStatus[2]->text(), QString("Ordenação :  ") + c.ordemSalva);
            lista.close();
        }
        // The order is deleted elsewhere; the list remembers its text.
        banco_->executa(QStringLiteral("delete from ordenacaocampo where codordenacao in (select codordenacao from "
                                       "ordenacao where nomeordenacao = '%1');"
                                       "delete from ordenacao where nomeordenacao = '%1';")
                            .arg(c.ordemSalva));
        {
            TFListaPadrao lista;
            lista.setObjectName("FListaArtigos");
            lista.Modulo = "Artigo";
            lista.DGLista->SetDataSource(&fonte);
            lista.show();
            ASSERT_TRUE(AguardaAtiva(&lista));
            EXPECT_EQ(q->IndexFieldNames(), c.textoSalvo);
            EXPECT_EQ(coluna("codartigo"), c.salva);
            EXPECT_EQ(lista.PainelStatus[2]->text(), QString("Ordenação :  ") + c.rotulo);
            lista.close();
        }
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
    banco_->executa("drop table artigo");
}

// The live filter and the advanced search match the text the grid shows,
// in any letter case: a yes/no column by its display values ("sim" finds
// "Sim"), money by its "R$" text.
TEST_F(FuncoesPg, PesquisaNoTextoExibidoEmQualquerCaixa) {
    banco_->executa(
        "create table peca (codpeca integer primary key, nome varchar(30), ativo boolean, preco numeric(10,2));"
        "insert into peca values (1, 'Caneta', true, 2.5), (2, 'Lápis', false, 1), (3, 'Borracha', true, 12);");
    auto q = std::make_unique<TConsulta>(DMConexao->DBPostgres);
    q->SetSQL("select codpeca, nome, ativo, preco from peca order by codpeca");
    q->DeclaraCampo("ativo").SetDisplayValues("Sim;Não");
    q->DeclaraCampo("preco").SetDataType(TTipoCampo::ftCurrency);
    q->Open();
    const auto achados = [&] {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next()) r << q->FieldByName("codpeca").AsString();
        r.sort();
        return r;
    };
    const struct {
        const char* coluna;  // sorted by, for the live filter; none: the advanced search
        const char* busca;
        QStringList codigos;
    } casos[] = {
        {"ativo", "sim", {"1", "3"}},
        {"ativo", "SIM", {"1", "3"}},
        {"ativo", "não", {"2"}},
        {"ativo", "NÃO", {"2"}},
        {"preco", "r$ 1", {"2", "3"}},
        {"preco", "R$ 2,5", {"1"}},
        {nullptr, "sim", {"1", "3"}},
        {nullptr, "r$ 12", {"3"}},
        {nullptr, "nÃo", {"2"}},
    };
    GravadorDialogos dialogos;
    TFPesquisaPadrao pesquisa;
    pesquisa.setObjectName("FPesquisaPecas");
    pesquisa.Modulo = "Peca";
    pesquisa.CampoCodigo = "codpeca";
    pesquisa.DSPesquisa->SetDataSet(q.get());
    pesquisa.show();
    ASSERT_TRUE(AguardaAtiva(&pesquisa));
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.coluna ? c.coluna : "avançada") + ": " + c.busca);
        QLineEdit* caixa = c.coluna ? pesquisa.edtPesquisaSimples : pesquisa.edtPesquisaAvancada;
        pesquisa.PcTipoPesquisa->setCurrentWidget(c.coluna ? pesquisa.TabPesquisaSimples : pesquisa.TabPesquisaAvancada);
        if (c.coluna) pesquisa.DGLista->Ordenar(c.coluna);
        caixa->setFocus();
        for (const QChar l : QString::fromUtf8(c.busca)) QTest::sendKeyEvent(QTest::Click, caixa, Qt::Key_unknown, QString(l), Qt::NoModifier);
        EXPECT_EQ(caixa->text(), QString::fromUtf8(c.busca));
        if (!c.coluna) QTest::mouseClick(pesquisa.BtnPesquisar, Qt::LeftButton);
        EXPECT_EQ(achados(), c.codigos);
        caixa->clear();
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
    pesquisa.close();
    banco_->executa("drop table peca");
}

}  // namespace
