#include "modulos/cidade/dbDMCidade.h"

#include "dados/dbDMConexao.h"

TDMCidade* DMCidade = nullptr;

const char* const SelectCidade =
    "Select cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, cid.exterior, cid.regiao From cidade cid";

namespace {

TConsulta* consulta(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    return q;
}

// Captions and display widths of the city fields, the same in the list, edit
// and search queries.
void camposCidade(TConsulta* q) {
    TCampo& cod = q->DeclaraCampo(QStringLiteral("codcidade"), TTipoCampo::ftInteger);
    cod.SetDisplayLabel(QStringLiteral("Código"));
    cod.SetDisplayWidth(10);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('cidade_codcidade_seq'::regclass)"));
    TCampo& nome = q->DeclaraCampo(QStringLiteral("nomecidade"), TTipoCampo::ftString, 41);
    nome.SetDisplayLabel(QStringLiteral("Cidade"));
    nome.SetDisplayWidth(41);
    TCampo& uf = q->DeclaraCampo(QStringLiteral("uf"), TTipoCampo::ftString, 2);
    uf.SetFixedChar(true);
    uf.SetDisplayLabel(QStringLiteral("UF"));
    uf.SetDisplayWidth(2);
    TCampo& ibge = q->DeclaraCampo(QStringLiteral("codigomunicipio"), TTipoCampo::ftInteger);
    ibge.SetDisplayLabel(QStringLiteral("Código IBGE"));
    ibge.SetDisplayWidth(10);
    TCampo& exterior = q->DeclaraCampo(QStringLiteral("exterior"), TTipoCampo::ftBoolean);
    exterior.SetDisplayLabel(QStringLiteral("Exterior"));
    exterior.SetDisplayWidth(5);
    exterior.SetDisplayValues(QStringLiteral("Sim;Não"));
    TCampo& regiao = q->DeclaraCampo(QStringLiteral("regiao"), TTipoCampo::ftString, 50);
    regiao.SetDisplayLabel(QStringLiteral("Região"));
}

void coluna(TConsulta* q, const char* campo, const char* rotulo, int largura, bool visivel = true) {
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(campo));
    if (rotulo) c.SetDisplayLabel(QString::fromUtf8(rotulo));
    if (largura > 0) c.SetDisplayWidth(largura);
    c.SetVisible(visivel);
}

}  // namespace

TDMCidade::TDMCidade(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMCidade"));
    const QString select = QString::fromLatin1(SelectCidade);

    QListaCidade = consulta(this, "QListaCidade", select);
    QListaCidade->SetCachedUpdates(true);
    QListaCidade->SetDefaultValues(true);
    QListaCidade->SetKeyFields(QStringLiteral("codcidade"));
    camposCidade(QListaCidade);
    DSListaCidade = new TFonteDados(this, QListaCidade);
    DSListaCidade->setObjectName(QStringLiteral("DSListaCidade"));

    TabCidade = consulta(this, "TabCidade", select + QStringLiteral(" where cid.codcidade = :codcidade"));
    TabCidade->SetCachedUpdates(true);
    TabCidade->SetDefaultValues(true);
    TabCidade->SetKeyFields(QStringLiteral("codcidade"));
    camposCidade(TabCidade);

    QPesquisaCidade = consulta(this, "QPesquisaCidade", select);
    QPesquisaCidade->SetFilterOptions(foCaseInsensitive);
    QPesquisaCidade->SetReadOnly(true);
    camposCidade(QPesquisaCidade);

    QListaLoockupCidade = consulta(this, "QListaLoockupCidade",
                                   QStringLiteral("Select cid.codcidade, cast(cid.nomecidade || ' - ' || cid.uf as "
                                                  "varchar(43)) as nomecidade From cidade cid order by "
                                                  "cid.nomecidade,cid.uf"));
    QListaLoockupCidade->SetReadOnly(true);
    {
        TCampo& n = QListaLoockupCidade->DeclaraCampo(QStringLiteral("nomecidade"), TTipoCampo::ftString, 43);
        n.SetReadOnly(true);
    }
    DSListaLoockupCidade = new TFonteDados(this, QListaLoockupCidade);
    DSListaLoockupCidade->setObjectName(QStringLiteral("DSListaLoockupCidade"));

    // Times on a 24-hour clock; the period is datahora >= d1 and < d2.
    QHistoricoRegistroCidade = consulta(
        this, "QHistoricoRegistroCidade",
        QStringLiteral(
            "SELECT hr.codhistoricoregistro, hr.codfuncionario, "
            "cast(to_char(hr.datahora,'DD/MM/YYYY HH24:MI:SS') as varchar(20)) as datahora, fh.nome as fhnome, "
            "hr.modulo, hr.tabelabanco, hr.codregistro, hr.sequenciaregistro, hr.informacoes, "
            "cast((case when cid.codcidade is null then 'Excluído' else cast(cid.codcidade as varchar) end) "
            "as varchar(8)) as codcidade, hr.tipoalteracao "
            "FROM historicoregistro hr inner join funcionario fh on fh.codfuncionario=hr.codfuncionario "
            "left join cidade cid on cid.codcidade=hr.codregistro "
            "where hr.datahora >= :d1 and hr.datahora < :d2 and hr.modulo = :modulo and "
            "case when :tipofuncionario = 'Todos' then true "
            "when :tipofuncionario = 'Logado' then hr.codfuncionario = :codfuncionario END and "
            "case when :tiporegistro = 'Todos' then TRUE "
            "when :tiporegistro = 'Selecionado' then hr.codregistro = :codigo END"));
    QHistoricoRegistroCidade->SetReadOnly(true);
    QHistoricoRegistroCidade->SetIndexFieldNames(QString());
    coluna(QHistoricoRegistroCidade, "codhistoricoregistro", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "codfuncionario", nullptr, 0, false);
    // Room for a whole "dd/mm/yyyy hh:mm:ss" (digits are wider than the
    // average character) and for the employee's name (41 characters).
    coluna(QHistoricoRegistroCidade, "datahora", "Data / Hora", 22);
    coluna(QHistoricoRegistroCidade, "fhnome", "Funcionário", 41);
    coluna(QHistoricoRegistroCidade, "modulo", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "tabelabanco", nullptr, 0, false);
    coluna(QHistoricoRegistroCidade, "codregistro", "Código", 6);
    coluna(QHistoricoRegistroCidade, "sequenciaregistro", nullptr, 0, false);
    QHistoricoRegistroCidade->DeclaraCampo(QStringLiteral("informacoes"), TTipoCampo::ftMemo).SetVisible(false);
    coluna(QHistoricoRegistroCidade, "codcidade", "Código", 35);
    coluna(QHistoricoRegistroCidade, "tipoalteracao", "Operação", 9);
}

TDMCidade::~TDMCidade() {
    if (DMCidade == this) DMCidade = nullptr;
}
