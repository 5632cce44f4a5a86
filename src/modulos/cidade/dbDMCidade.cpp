/*
 * Builds the city data module: list, edit, search, lookup and history queries over table cidade,
 * all owned by the module. The list, edit and search queries share SelectCidade and one field
 * setup, so their captions and widths match. The edit query adds a codcidade parameter to load a
 * single row. The destructor clears the global only when it points at this instance, so a later
 * CriarDM builds a fresh one.
 */
#include "modulos/cidade/dbDMCidade.h"

#include "formularios/dadoscadastro.h"

TDMCidade* DMCidade = nullptr;

const char* const SelectCidade =
    "Select cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, cid.exterior, cid.regiao From cidade cid";

namespace {

using namespace DadosCadastro;

// Captions and display widths of the city fields, the same in the list, edit
// and search queries.
void camposCidade(TConsulta* q) {
    // Key field with its sequence, from which a new row's code is taken.
    CampoChave(q, "codcidade", "cidade_codcidade_seq");
    Campo(q, "nomecidade", TTipoCampo::ftString, 41, "Cidade", 41);
    // The state code is stored as fixed-width two characters.
    Campo(q, "uf", TTipoCampo::ftString, 2, "UF", 2).SetFixedChar(true);
    Campo(q, "codigomunicipio", TTipoCampo::ftInteger, 0, "Código IBGE", 10);
    // Booleans display as Sim or Não.
    Campo(q, "exterior", TTipoCampo::ftBoolean, 0, "Exterior", 5).SetDisplayValues(QStringLiteral("Sim;Não"));
    Campo(q, "regiao", TTipoCampo::ftString, 50, "Região", 0);
}

void coluna(TConsulta* q, const char* campo, const char* rotulo, int largura, bool visivel = true) {
    // A null caption or a width of zero or less leaves that property as it is; visibility is
    // always set.
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(campo));
    if (rotulo) c.SetDisplayLabel(QString::fromUtf8(rotulo));
    if (largura > 0) c.SetDisplayWidth(largura);
    c.SetVisible(visivel);
}

}  // namespace

TDMCidade::TDMCidade(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMCidade"));
    const QString select = QString::fromLatin1(SelectCidade);

    // The list and edit queries are both editable and keyed on codcidade.
    QListaCidade = Edicao(this, "QListaCidade", select, QStringLiteral("codcidade"));
    camposCidade(QListaCidade);
    DSListaCidade = Fonte(this, QListaCidade, "DSListaCidade");

    // The same select narrowed by the :codcidade parameter, so it holds at most the one edited
    // city.
    TabCidade = Edicao(this, "TabCidade", select + QStringLiteral(" where cid.codcidade = :codcidade"),
                       QStringLiteral("codcidade"));
    camposCidade(TabCidade);

    QPesquisaCidade = Pesquisa(this, "QPesquisaCidade", select);
    camposCidade(QPesquisaCidade);

    // Read-only, with name and state joined as "name - UF" and sorted by name, then state, so
    // towns sharing a name stay together.
    QListaLoockupCidade = Consulta(this, "QListaLoockupCidade",
                                   QStringLiteral("Select cid.codcidade, cast(cid.nomecidade || ' - ' || cid.uf as "
                                                  "varchar(43)) as nomecidade From cidade cid order by "
                                                  "cid.nomecidade,cid.uf"));
    QListaLoockupCidade->SetReadOnly(true);
    {
        // Declared as a 43-character read-only string to match the cast in the select.
        TCampo& n = QListaLoockupCidade->DeclaraCampo(QStringLiteral("nomecidade"), TTipoCampo::ftString, 43);
        n.SetReadOnly(true);
    }
    DSListaLoockupCidade = Fonte(this, QListaLoockupCidade, "DSListaLoockupCidade");

    // Times on a 24-hour clock; the period is datahora >= d1 and < d2; the
    // list opens in time order.
    QHistoricoRegistroCidade = Consulta(
        this, "QHistoricoRegistroCidade",
        SelectHistorico(QStringLiteral("cast((case when cid.codcidade is null then 'Excluído' else "
                                       "cast(cid.codcidade as varchar) end) as varchar(8)) as codcidade"),
                        QStringLiteral("left join cidade cid on cid.codcidade=hr.codregistro")));
    // Read-only with no index fields, so rows keep the order the select returns.
    QHistoricoRegistroCidade->SetReadOnly(true);
    QHistoricoRegistroCidade->SetIndexFieldNames(QString());
    // Internal ids and the module and table columns stay in the query but hidden; only the
    // employee, codes and operation are shown besides what DataHoraHistorico sets.
    coluna(QHistoricoRegistroCidade, "codhistoricoregistro", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "codfuncionario", nullptr, 0, false);
    DataHoraHistorico(QHistoricoRegistroCidade);
    // Room for the employee's name (41 characters).
    coluna(QHistoricoRegistroCidade, "fhnome", "Funcionário", 41);
    coluna(QHistoricoRegistroCidade, "modulo", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "tabelabanco", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "codregistro", "Código", 6);
    coluna(QHistoricoRegistroCidade, "sequenciaregistro", nullptr, 0, false);
    // informacoes is declared as a memo here because coluna cannot give a field type.
    QHistoricoRegistroCidade->DeclaraCampo(QStringLiteral("informacoes"), TTipoCampo::ftMemo).SetVisible(false);
    // This column comes from the left join: a deleted city finds no match, so it shows "Excluído"
    // in place of the code.
    coluna(QHistoricoRegistroCidade, "codcidade", "Código", 35);
    coluna(QHistoricoRegistroCidade, "tipoalteracao", "Operação", 9);
}

TDMCidade::~TDMCidade() {
    if (DMCidade == this) DMCidade = nullptr;
}
