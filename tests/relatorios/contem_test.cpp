// "Contém" typed with a backslash, "%" or "_", or with letters in another
// case: the four places a user types one (the search form's Filtro tab, a
// report filter, the paging component's search and the mapper's contains
// kind) find the same rows, on PostgreSQL in every encoding and on MariaDB.
// A backslash is searched as typed; "%" and "_" keep their pattern meaning;
// letter case is ignored by the session's fold (on SQL_ASCII, ASCII letters
// alone).
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "apoio/suitedoisdialetos.h"
#include "componentes/filtropadrao.h"
#include "componentes/paginacao.h"
#include "orm/clDAO.h"
#include "plataforma/consulta.h"
#include "relatorios/definicao.h"
#include "relatorios/impressao.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

const char* const kPastas = "select codpasta, caminho from pasta order by codpasta";

// Backslashes as each server reads its own literals.
const char* const kPastasPg =
    "create table pasta (codpasta integer primary key, caminho varchar(40));"
    "insert into pasta values (1, 'C:\\DIR'), (2, 'C:DIR'), (3, 'A_B'), (4, 'AXB'), (5, '50%'),"
    " (6, '50'), (7, 'D:\\');";
const char* const kPastasMy =
    "create table pasta (codpasta integer primary key, caminho varchar(40));"
    "insert into pasta values (1, 'C:\\\\DIR'), (2, 'C:DIR'), (3, 'A_B'), (4, 'AXB'), (5, '50%'),"
    " (6, '50'), (7, 'D:\\\\');";
// Rows that differ in letter case and accent.
const char* const kCidades = "insert into pasta values (8, 'SÃO JOSÉ'), (9, 'são carlos'), (10, 'SAO PAULO');";

QList<int> codigos(TConsulta& q) {
    QList<int> r;
    for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName("codpasta").AsInteger();
    std::sort(r.begin(), r.end());  // a subquery's order is the server's own
    return r;
}

// The rows a report filter finds: asked for `digitado`, its print query read.
QList<int> linhasDoRelatorio(TConexao* con, const char* operador, const QString& digitado) {
    TConsulta modulo(con);
    modulo.SetSQL(kPastas);
    modulo.Open();
    TFiltroDefinicao f;
    f.tipocampo = "TStringField";
    f.campo = "caminho";
    f.filtro = operador;
    f.caption = "Caminho";
    TDefinicaoRelatorio d;
    d.filtros = {f};
    auto q = PreparaConsultaRelatorio(d, modulo, [&](const std::vector<TFiltroDefinicao>&) {
        return std::optional<QStringList>(QStringList{digitado});
    });
    if (!q) {
        ADD_FAILURE() << "the report's query was not prepared";
        return {};
    }
    EXPECT_FALSE(q->SQL().contains(digitado)) << "typed text written into the statement";
    return codigos(*q);
}

// The rows the Filtro tab finds: "Contém" chosen and `digitado` typed into
// the text filter dialog, confirmed with F9.
QList<int> linhasDoFiltro(TConexao* con, RoteiroModal& roteiro, const QString& digitado) {
    auto lista = std::make_unique<TConsulta>(con);
    lista->SetSQL(kPastas);
    lista->Open();
    QPlainTextEdit memo;
    TFiltrosAplicados filtros;
    roteiro.espera("FFiltroString", [&](QDialog* dlg) {
        auto* op = Filho<QComboBox>(dlg, "cbOperador");
        op->setCurrentText("Contém");
        ASSERT_EQ(op->currentText(), "Contém");
        auto* valor = Filho<QLineEdit>(dlg, "edtcampo");
        valor->setFocus();
        DigitaTexto(valor, digitado);
        ASSERT_EQ(valor->text(), digitado);
        Tecla(dlg, Qt::Key_F9);
    });
    AdicionaFiltro("caminho", "Caminho", "TStringField", filtros, &memo, kPastas, lista.get());
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(memo.toPlainText(), "Caminho Contém " + digitado);
    return codigos(*lista);
}

// The rows the paging component's search finds: the field "caminho" and
// "Contém" chosen, `digitado` typed into its search box.
QList<int> linhasDaPaginacao(TConexao* con, const QString& digitado) {
    TConsulta q(con);
    q.SetSQL("select codpasta, caminho from pasta");
    TPaginacao pag;
    pag.SetQuery(&q);
    QComboBox campo, operador;
    QLineEdit texto;
    pag.SetCbCampoPesquisa(&campo);
    pag.SetCbOperadorPesquisa(&operador);
    pag.SetEdtPesquisa(&texto);
    pag.OrdenacaoPadrao = "codpasta";
    pag.AbrirLista();
    campo.setCurrentIndex(campo.findText("caminho"));
    EXPECT_EQ(campo.currentText(), "caminho");
    emit campo.activated(campo.currentIndex());
    operador.setCurrentIndex(operador.findText("Contém"));
    EXPECT_EQ(operador.currentText(), "Contém");
    emit operador.activated(operador.currentIndex());
    DigitaTexto(&texto, digitado);
    EXPECT_EQ(texto.text(), digitado);
    pag.AdicionaPesquisa();
    EXPECT_FALSE(q.SQL().contains(digitado)) << "typed text written into the statement";
    const QList<int> r = codigos(q);
    EXPECT_EQ(pag.TotalRegistros, r.size());
    return r;
}

// A folder as the mapper reads it.
class TPasta : public TclEntidade {
public:
    qint32 Codpasta = 0;
    QString Caminho;
    static const TInfoClasse& Info() {
        static const TInfoClasse info = TDescreve<TPasta>("TPasta")
            .Atributos(Tabela("pasta", "pasta", "p"))
            .Prop("Codpasta", &TPasta::Codpasta, Campo("codpasta", "codpasta", "p"), PKPg(), PKMy())
            .Prop("Caminho", &TPasta::Caminho, Campo("caminho", "caminho", "p"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// The rows the mapper's contains kind finds for `digitado`.
QList<int> linhasDoMapeador(TConexao* con, const QString& digitado) {
    auto dao = TclDAO<TPasta>::New(con, true);
    QList<int> r;
    for (const auto& p : dao->AddWhere("caminho", digitado, twLikeAll).Order("codpasta").Find(0).Itens())
        r << p->Codpasta;
    return r;
}

class ContemDoisDialetos : public SuiteDoisDialetos<ContemDoisDialetos> {
protected:
    static void SetUpTestSuite() { CriaBancos("contem", kPastasPg, kPastasMy); }
};

TEST_F(ContemDoisDialetos, BarraPorcentoESublinhado) {
    const struct {
        const char* operador;
        QString digitado;
        QList<int> linhas;
    } casos[] = {
        {"Contém", "c:\\dir", {1}},
        {"Contém", "\\", {1, 7}},
        {"Contém", "c:dir", {2}},
        {"Contém", "a_b", {3, 4}},
        {"Contém", "50%", {5, 6}},
        {"Contém", "\\%", {1, 7}},
        {"Não Contém", "\\", {2, 3, 4, 5, 6}},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    for (TConexao* con : {conexaoPg_, conexaoMy_}) {
        const char* dialeto = con == conexaoPg_ ? "PostgreSQL" : "MariaDB";
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(dialeto) + " " + c.operador + " " + c.digitado.toStdString());
            EXPECT_EQ(linhasDoRelatorio(con, c.operador, c.digitado), c.linhas);
            if (QString(c.operador) != "Contém") continue;
            EXPECT_EQ(linhasDoFiltro(con, roteiro, c.digitado), c.linhas);
        }
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// A database to search: PostgreSQL in an encoding, or MariaDB.
struct BaseContem {
    const char* nome;
    std::optional<CodificacaoTeste> pg;
};
void PrintTo(const BaseContem& b, std::ostream* os) { *os << b.nome; }

class ContemCodificacoes : public ::testing::TestWithParam<BaseContem> {};

// The same typed texts through the four paths: each finds exactly the rows
// expected, so all four agree. The rows of "são" depend on the database: a
// database of characters folds "ã" and "Ã" together, SQL_ASCII (bytes)
// folds ASCII letters alone, and MariaDB's collation ignores accents too.
TEST_P(ContemCodificacoes, QuatroCaminhosAchamAsMesmasLinhas) {
    const BaseContem base = GetParam();
    std::unique_ptr<BancoTestePg> pg;
    std::unique_ptr<BancoTesteMy> my;
    TConexao con;
    if (base.pg) {
        pg = std::make_unique<BancoTestePg>("contem_cod", "", *base.pg);
        ASSERT_EQ(pg->consulta("show server_encoding"), NomeCodificacao(*base.pg));
        pg->executa(QString(kPastasPg) + kCidades);
        Conecta(con, *pg);
    } else {
        my = std::make_unique<BancoTesteMy>("contem_cod");
        my->executa(QString(kPastasMy) + kCidades);
        Conecta(con, *my);
    }
    const bool soAscii = base.pg == CodificacaoTeste::SqlAscii;
    // The rows found on a database of characters, on SQL_ASCII and on MariaDB.
    const struct {
        QString digitado;
        QList<int> linhas, naSqlAscii, noMariaDb;
    } casos[] = {
        {"c:\\dir", {1}, {1}, {1}},
        {"\\", {1, 7}, {1, 7}, {1, 7}},
        {"a_b", {3, 4}, {3, 4}, {3, 4}},
        {"50%", {5, 6}, {5, 6}, {5, 6}},
        {"\\%", {1, 7}, {1, 7}, {1, 7}},
        {"são", {8, 9}, {9}, {8, 9, 10}},
        {"SÃO", {8, 9}, {8}, {8, 9, 10}},
        {"sao", {10}, {10}, {8, 9, 10}},
    };
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado.toStdString());
        const QList<int>& esperadas = soAscii ? c.naSqlAscii : base.pg ? c.linhas : c.noMariaDb;
        EXPECT_EQ(linhasDoFiltro(&con, roteiro, c.digitado), esperadas) << "Filtro tab";
        EXPECT_EQ(linhasDoRelatorio(&con, "Contém", c.digitado), esperadas) << "report filter";
        EXPECT_EQ(linhasDaPaginacao(&con, c.digitado), esperadas) << "paging search";
        EXPECT_EQ(linhasDoMapeador(&con, c.digitado), esperadas) << "mapper";
    }
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Bancos, ContemCodificacoes,
                         ::testing::Values(BaseContem{"UTF8", CodificacaoTeste::Utf8},
                                           BaseContem{"LATIN1", CodificacaoTeste::Latin1},
                                           BaseContem{"WIN1252", CodificacaoTeste::Win1252},
                                           BaseContem{"SQL_ASCII", CodificacaoTeste::SqlAscii},
                                           BaseContem{"MariaDB", std::nullopt}),
                         [](const ::testing::TestParamInfo<BaseContem>& i) { return std::string(i.param.nome); });

}  // namespace
