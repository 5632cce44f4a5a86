#include "formularios/ordenacaodados.h"

#include "dados/dbDMConexao.h"

TDMOrdenacao* DMOrdenacao = nullptr;
TDMCampos_Ordenacao* DMCampos_Ordenacao = nullptr;

namespace {

TConsulta* consulta(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    return q;
}

TCampo& campo(TConsulta* q, const char* nome, const char* rotulo, TTipoCampo tipo, int tamanho = 0) {
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(nome), tipo, tamanho);
    if (rotulo) c.SetDisplayLabel(QString::fromUtf8(rotulo));
    return c;
}

void camposOrdenacao(TConsulta* q) {
    TCampo& cod = campo(q, "codordenacao", "Código", TTipoCampo::ftInteger);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacao_codordenacao_seq'::regclass)"));
    campo(q, "nomeordenacao", "Nome Ordenação", TTipoCampo::ftString, 200);
    campo(q, "posicionainiciolista", "Posicionar no Início da Lista", TTipoCampo::ftBoolean)
        .SetDisplayValues(QStringLiteral("Sim;Não"));
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacao"));
}

void camposColunas(TConsulta* q) {
    TCampo& cod = campo(q, "codordenacaocampo", nullptr, TTipoCampo::ftInteger);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacaocampo_codordenacaocampo_seq'::regclass)"));
    cod.SetVisible(false);
    campo(q, "codordenacao", nullptr, TTipoCampo::ftInteger).SetVisible(false);
    campo(q, "campo", "Campo", TTipoCampo::ftString, 150).SetVisible(false);
    campo(q, "caption", "Coluna", TTipoCampo::ftString, 150);
    campo(q, "decrescente", "Decrescente", TTipoCampo::ftBoolean).SetDisplayValues(QStringLiteral("Sim;Não"));
    campo(q, "posicao", "Sequência", TTipoCampo::ftInteger);
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacaocampo"));
}

}  // namespace

TDMOrdenacao::TDMOrdenacao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMOrdenacao"));
    QListaOrdenacao = consulta(this, "QListaOrdenacao",
                               QStringLiteral("select codordenacao, nomeordenacao, posicionainiciolista from ordenacao "
                                              "where modulo = :modulo"));
    camposOrdenacao(QListaOrdenacao);
    DSListaOrdenacao = new TFonteDados(this, QListaOrdenacao);
    DSListaOrdenacao->setObjectName(QStringLiteral("DSListaOrdenacao"));
    TabOrdenacao = consulta(this, "TabOrdenacao",
                            QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista from "
                                           "ordenacao where codordenacao = :codordenacao"));
    camposOrdenacao(TabOrdenacao);
    campo(TabOrdenacao, "modulo", "Módulo", TTipoCampo::ftString, 150);
    QHistoricoRegistroOrdenacao = consulta(
        this, "QHistoricoRegistroOrdenacao",
        QStringLiteral(
            "SELECT hr.codhistoricoregistro, hr.codfuncionario, "
            "cast(to_char(hr.datahora,'DD/MM/YYYY HH24:MI:SS') as varchar(20)) as datahora, fh.nome as fhnome, "
            "hr.modulo, hr.tabelabanco, hr.sequenciaregistro, hr.codregistro, hr.informacoes, "
            "cast(coalesce(o.nomeordenacao, 'Excluído') as varchar(200)) as nomeordenacao, hr.tipoalteracao "
            "FROM historicoregistro hr inner join funcionario fh on fh.codfuncionario=hr.codfuncionario "
            "left join ordenacao o on o.codordenacao=hr.codregistro "
            "where hr.datahora >= :d1 and hr.datahora < :d2 and hr.modulo = :modulo and "
            "case when :tipofuncionario = 'Todos' then true "
            "when :tipofuncionario = 'Logado' then hr.codfuncionario = :codfuncionario END and "
            "case when :tiporegistro = 'Todos' then TRUE "
            "when :tiporegistro = 'Selecionado' then hr.codregistro = :codigo END"));
    QHistoricoRegistroOrdenacao->SetReadOnly(true);
    for (const char* oculto : {"codhistoricoregistro", "codfuncionario", "modulo", "tabelabanco", "sequenciaregistro"})
        QHistoricoRegistroOrdenacao->DeclaraCampo(QString::fromLatin1(oculto)).SetVisible(false);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("informacoes"), TTipoCampo::ftMemo).SetVisible(false);
    // Room for a whole "dd/mm/yyyy hh:mm:ss": digits are wider than the
    // average character the default width counts.
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("datahora")).SetDisplayLabel(QStringLiteral("Data / Hora"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("datahora")).SetDisplayWidth(22);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("fhnome")).SetDisplayLabel(QStringLiteral("Funcionário"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("codregistro")).SetDisplayLabel(QStringLiteral("Código"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("nomeordenacao"))
        .SetDisplayLabel(QStringLiteral("Nome Ordenação"));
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
        consulta(this, "QListaCampos_Ordenacao", select + QStringLiteral("where codordenacao = :codordenacao order by posicao"));
    camposColunas(QListaCampos_Ordenacao);
    DSListaCampos_Ordenacao = new TFonteDados(this, QListaCampos_Ordenacao);
    DSListaCampos_Ordenacao->setObjectName(QStringLiteral("DSListaCampos_Ordenacao"));
    TabCampos_Ordenacao = consulta(
        this, "TabCampos_Ordenacao",
        select + QStringLiteral("where codordenacaocampo = :codordenacaocampo and codordenacao = :codordenacao"));
    camposColunas(TabCampos_Ordenacao);
    QCamposGrid = consulta(this, "QCamposGrid", QString());
    QCamposGrid->SetReadOnly(true);
    campo(QCamposGrid, "campo", "Campo", TTipoCampo::ftString, 150);
    campo(QCamposGrid, "caption", "Coluna", TTipoCampo::ftString, 150);
    QCamposGrid->SetIndexFieldNames(QStringLiteral("caption"));
    DSCamposGrid = new TFonteDados(this, QCamposGrid);
    DSCamposGrid->setObjectName(QStringLiteral("DSCamposGrid"));
}

TDMCampos_Ordenacao::~TDMCampos_Ordenacao() {
    if (DMCampos_Ordenacao == this) DMCampos_Ordenacao = nullptr;
}
