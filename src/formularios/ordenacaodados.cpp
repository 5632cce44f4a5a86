/*
 * Builds the two data modules of the saved sort orders: each constructor creates its queries and
 * data sources through the DadosCadastro helpers and declares their fields. Orders get a list
 * query filtered by module and a one-row edit query by key, both set up by camposOrdenacao, plus a
 * read-only history query. Columns get the same pair, set up by camposColunas, and a read-only
 * QCamposGrid that holds the columns to choose from, sorted by caption. Each destructor clears its
 * global only while the global still points at the object being destroyed.
 */
#include "formularios/ordenacaodados.h"

#include "formularios/dadoscadastro.h"

// Null until a module is built; each destructor resets its own global so the null test can show
// whether a module exists.
TDMOrdenacao* DMOrdenacao = nullptr;
TDMCampos_Ordenacao* DMCampos_Ordenacao = nullptr;

namespace {

using namespace DadosCadastro;

// Field setup shared by the list query and the edit query of orders, so both carry the same
// labels, widths and key. The key is auto-increment and defaults to the next value of
// ordenacao_codordenacao_seq, so a new order gets its code from the database.
void camposOrdenacao(TConsulta* q) {
    TCampo& cod = Campo(q, "codordenacao", TTipoCampo::ftInteger, 0, "Código", 0);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacao_codordenacao_seq'::regclass)"));
    // Shown 50 wide (it holds 200): the list's width holds its title and
    // the column after it.
    Campo(q, "nomeordenacao", TTipoCampo::ftString, 200, "Nome Ordenação", 50);
    // Shown as Sim or Não instead of true or false.
    Campo(q, "posicionainiciolista", TTipoCampo::ftBoolean, 0, "Posicionar no Início da Lista", 0)
        .SetDisplayValues(QStringLiteral("Sim;Não"));
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacao"));
}

// Field setup shared by the column list and the column edit query. The two codes and the raw field
// name campo are hidden; the user sees caption (the column title), the direction and the position.
void camposColunas(TConsulta* q) {
    TCampo& cod = Campo(q, "codordenacaocampo", TTipoCampo::ftInteger, 0, nullptr, 0);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacaocampo_codordenacaocampo_seq'::regclass)"));
    cod.SetVisible(false);
    Campo(q, "codordenacao", TTipoCampo::ftInteger, 0, nullptr, 0).SetVisible(false);
    Campo(q, "campo", TTipoCampo::ftString, 150, "Campo", 0).SetVisible(false);
    Campo(q, "caption", TTipoCampo::ftString, 150, "Coluna", 0);
    Campo(q, "decrescente", TTipoCampo::ftBoolean, 0, "Decrescente", 0).SetDisplayValues(QStringLiteral("Sim;Não"));
    // posicao gives each column's place in the sort: the list is ordered by it, and moving a
    // column up or down changes it.
    Campo(q, "posicao", TTipoCampo::ftInteger, 0, "Sequência", 0);
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacaocampo"));
}

}  // namespace

TDMOrdenacao::TDMOrdenacao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMOrdenacao"));
    // Filtered by module, so each form sees only its own orders.
    QListaOrdenacao = Consulta(this, "QListaOrdenacao",
                               QStringLiteral("select codordenacao, nomeordenacao, posicionainiciolista from ordenacao "
                                              "where modulo = :modulo"));
    camposOrdenacao(QListaOrdenacao);
    DSListaOrdenacao = Fonte(this, QListaOrdenacao, "DSListaOrdenacao");
    TabOrdenacao = Consulta(this, "TabOrdenacao",
                            QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista from "
                                           "ordenacao where codordenacao = :codordenacao"));
    camposOrdenacao(TabOrdenacao);
    // modulo is declared only on the edit query because only its select reads that column.
    Campo(TabOrdenacao, "modulo", TTipoCampo::ftString, 150, "Módulo", 0);
    // The history rows are left-joined to ordenacao by codregistro; a deleted order has no match,
    // so coalesce shows 'Excluído'. The cast keeps the column a varchar(200), the same as
    // nomeordenacao.
    QHistoricoRegistroOrdenacao =
        Consulta(this, "QHistoricoRegistroOrdenacao",
                 SelectHistorico(QStringLiteral("cast(coalesce(o.nomeordenacao, 'Excluído') as varchar(200)) "
                                                "as nomeordenacao"),
                                 QStringLiteral("left join ordenacao o on o.codordenacao=hr.codregistro")));
    QHistoricoRegistroOrdenacao->SetReadOnly(true);
    // Internal columns of the history are hidden; informacoes is declared as a memo before it is
    // hidden.
    for (const char* oculto : {"codhistoricoregistro", "codfuncionario", "modulo", "tabelabanco", "sequenciaregistro"})
        QHistoricoRegistroOrdenacao->DeclaraCampo(QString::fromLatin1(oculto)).SetVisible(false);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("informacoes"), TTipoCampo::ftMemo).SetVisible(false);
    DataHoraHistorico(QHistoricoRegistroOrdenacao);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("fhnome")).SetDisplayLabel(QStringLiteral("Funcionário"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("codregistro")).SetDisplayLabel(QStringLiteral("Código"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("nomeordenacao"))
        .SetDisplayLabel(QStringLiteral("Nome Ordenação"));
    // Width 50, the same as in the order list.
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("nomeordenacao")).SetDisplayWidth(50);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("tipoalteracao")).SetDisplayLabel(QStringLiteral("Operação"));
}

TDMOrdenacao::~TDMOrdenacao() {
    if (DMOrdenacao == this) DMOrdenacao = nullptr;
}

TDMCampos_Ordenacao::TDMCampos_Ordenacao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMCampos_Ordenacao"));
    const QString select = QStringLiteral(
        "select codordenacaocampo, codordenacao, campo, caption, decrescente, posicao from ordenacaocampo ");
    QListaCampos_Ordenacao =
        Consulta(this, "QListaCampos_Ordenacao", select + QStringLiteral("where codordenacao = :codordenacao order by posicao"));
    camposColunas(QListaCampos_Ordenacao);
    DSListaCampos_Ordenacao = Fonte(this, QListaCampos_Ordenacao, "DSListaCampos_Ordenacao");
    TabCampos_Ordenacao = Consulta(
        this, "TabCampos_Ordenacao",
        select + QStringLiteral("where codordenacaocampo = :codordenacaocampo and codordenacao = :codordenacao"));
    camposColunas(TabCampos_Ordenacao);
    // Built with no SQL; its rows are given at run time. Sorted by caption so the column dialog's
    // lookup lists titles alphabetically.
    QCamposGrid = Consulta(this, "QCamposGrid", QString());
    QCamposGrid->SetReadOnly(true);
    Campo(QCamposGrid, "campo", TTipoCampo::ftString, 150, "Campo", 0);
    Campo(QCamposGrid, "caption", TTipoCampo::ftString, 150, "Coluna", 0);
    QCamposGrid->SetIndexFieldNames(QStringLiteral("caption"));
    DSCamposGrid = Fonte(this, QCamposGrid, "DSCamposGrid");
}

TDMCampos_Ordenacao::~TDMCampos_Ordenacao() {
    if (DMCampos_Ordenacao == this) DMCampos_Ordenacao = nullptr;
}
