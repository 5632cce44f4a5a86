/*
 * Builds the queries and fields of a data module. Consulta creates each query on the connection
 * module's database, owned by `dono`. Edicao and Pesquisa start from Consulta and add their own
 * settings, while Fonte wraps a query in a named data source. Campo and CampoChave declare fields
 * with caption and width. DataHoraHistorico declares the two time columns that SelectHistorico's
 * SQL returns, so the two calls must be used together on a history query.
 */
#include "formularios/dadoscadastro.h"

#include "dados/dbDMConexao.h"

namespace DadosCadastro {

TConsulta* Consulta(QObject* dono, const char* nome, const QString& sql) {
    // With no connection module yet, the query is created with no connection.
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    return q;
}

TConsulta* Edicao(QObject* dono, const char* nome, const QString& sql, const QString& chave) {
    TConsulta* q = Consulta(dono, nome, sql);
    // Cached updates keep changes on the client until ApplyUpdates runs, as Excluir does; the key
    // fields tell the update which row it targets.
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(chave);
    return q;
}

TConsulta* Pesquisa(QObject* dono, const char* nome, const QString& sql) {
    TConsulta* q = Consulta(dono, nome, sql);
    q->SetFilterOptions(foCaseInsensitive);
    q->SetReadOnly(true);
    return q;
}

TFonteDados* Fonte(QObject* dono, TConsulta* q, const char* nome) {
    auto* f = new TFonteDados(dono, q);
    f->setObjectName(QString::fromLatin1(nome));
    return f;
}

TCampo& Campo(TConsulta* q, const char* nome, TTipoCampo tipo, int tamanho, const char* rotulo, int largura) {
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(nome), tipo, tamanho);
    // A null caption keeps the default one; captions are read as UTF-8, so "Código" keeps its
    // accent, while field names are Latin-1.
    if (rotulo) c.SetDisplayLabel(QString::fromUtf8(rotulo));
    // A width of 0 or less keeps the default width.
    if (largura > 0) c.SetDisplayWidth(largura);
    return c;
}

TCampo& CampoChave(TConsulta* q, const char* nome, const char* sequencia) {
    TCampo& c = Campo(q, nome, TTipoCampo::ftInteger, 0, "Código", 10);
    c.SetAutoIncrement(true);
    // For example, sequence "cidade_seq" gives the default "nextval('cidade_seq'::regclass)".
    c.SetDefaultExpression(QStringLiteral("nextval('%1'::regclass)").arg(QString::fromLatin1(sequencia)));
    return c;
}

void DataHoraHistorico(TConsulta* q) {
    // Room for a whole "dd/mm/yyyy hh:mm:ss": digits are wider than the
    // average character the default width counts.
    TCampo& texto = q->DeclaraCampo(QStringLiteral("datahora"));
    texto.SetDisplayLabel(QStringLiteral("Data / Hora"));
    // The text is 19 characters long, and 22 leaves room for wide digits.
    texto.SetDisplayWidth(22);
    // A sort on this column orders the rows by the hidden timestamp instead.
    texto.SetOrdenaPor(QStringLiteral("datahoraordem"));
    q->DeclaraCampo(QStringLiteral("datahoraordem")).SetVisible(false);
}

QString SelectHistorico(const QString& colunaRegistro, const QString& juncaoRegistro) {
    // A CASE without ELSE yields null for any other :tipofuncionario or :tiporegistro value, and a
    // null WHERE drops the row, so such values return nothing. Rows in the same second are ordered
    // by history code.
    return QStringLiteral(
               "SELECT hr.codhistoricoregistro, hr.codfuncionario, "
               "cast(to_char(hr.datahora,'DD/MM/YYYY HH24:MI:SS') as varchar(20)) as datahora, "
               "hr.datahora as datahoraordem, fh.nome as fhnome, "
               "hr.modulo, hr.tabelabanco, hr.codregistro, hr.sequenciaregistro, hr.informacoes, "
               "%1, hr.tipoalteracao "
               "FROM historicoregistro hr inner join funcionario fh on fh.codfuncionario=hr.codfuncionario "
               "%2 "
               "where hr.datahora >= :d1 and hr.datahora < :d2 and hr.modulo = :modulo and "
               "case when :tipofuncionario = 'Todos' then true "
               "when :tipofuncionario = 'Logado' then hr.codfuncionario = :codfuncionario END and "
               "case when :tiporegistro = 'Todos' then TRUE "
               "when :tiporegistro = 'Selecionado' then hr.codregistro = :codigo END "
               "order by hr.datahora, hr.codhistoricoregistro")
        .arg(colunaRegistro, juncaoRegistro);
}

}  // namespace DadosCadastro
