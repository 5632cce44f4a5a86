/*
 * A read-only dataset that, just before opening, checks its kind and connection. It then sets SQL
 * listing database names from MySQL's information_schema or from PostgreSQL's pg_database.
 */
#include "plataforma/metadadosbancos.h"

#include "plataforma/conexao.h"
#include "plataforma/excecao.h"

TMetaDadosBancos::TMetaDadosBancos(TConexao* conexao, QObject* parent) : TConsulta(conexao, parent) {
    SetReadOnly(true);
}

void TMetaDadosBancos::AntesDeAbrir() {
    if (tipo_.compare(QLatin1String("Databases"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Tipo de metadados não suportado: %1").arg(tipo_));
    if (!Connection()) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    SetSQL(Connection()->EhMySQL()
               ? QStringLiteral("select schema_name as database_name from information_schema.schemata order by schema_name")
               : QStringLiteral("select datname::varchar(63) as database_name from pg_database order by datname"));
}
