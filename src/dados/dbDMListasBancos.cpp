/*
 * Builds the login's data module: a PostgreSQL connection DBLogin with a fixed provider, port and
 * user, a list of the server's databases read through the main connection, and two read-only
 * queries on DBLogin. The constructor only configures objects and opens nothing; each object has
 * the module as its Qt parent and is destroyed with it.
 */
#include "dados/dbDMListasBancos.h"

#include "dados/dbDMConexao.h"

TDMListaBancos* DMListaBancos = nullptr;

TDMListaBancos::TDMListaBancos(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMListaBancos"));
    DBLogin = new TConexao(this);
    DBLogin->setObjectName(QStringLiteral("DBLogin"));
    DBLogin->SetProviderName(QStringLiteral("PostgreSQL"));
    DBLogin->SetPort(5432);
    DBLogin->SetUsername(QStringLiteral("postgres"));
    DBLogin->SetLoginPrompt(false);

    UniMetaData = new TMetaDadosBancos(nullptr, this);
    UniMetaData->setObjectName(QStringLiteral("UniMetaData"));
    UniMetaData->SetMetaDataKind(QStringLiteral("Databases"));
    UniMetaData->SetFilterOptions(foCaseInsensitive);
    // Created with no connection, the list takes DMConexao->DBPostgres just before each open;
    // while DMConexao is still null it opens with whatever connection it already has.
    UniMetaData->BeforeOpen = [](TConsulta& q) {
        if (DMConexao && q.Connection() != DMConexao->DBPostgres) q.SetConnection(DMConexao->DBPostgres);
    };

    QEmitenteLogin = new TConsulta(DBLogin, this);
    QEmitenteLogin->setObjectName(QStringLiteral("QEmitenteLogin"));
    QEmitenteLogin->SetSQL(QStringLiteral("select e.codemitente, e.razaosocial from emitente e"));
    QEmitenteLogin->SetReadOnly(true);
    QEmitenteLogin->DeclaraCampo(QStringLiteral("codemitente"), TTipoCampo::ftInteger).SetAutoIncrement(true);
    QEmitenteLogin->DeclaraCampo(QStringLiteral("razaosocial"), TTipoCampo::ftString, 41);

    QListaEmpresas = new TConsulta(DBLogin, this);
    QListaEmpresas->setObjectName(QStringLiteral("QListaEmpresas"));
    QListaEmpresas->SetSQL(QStringLiteral(
        "select cast('' as varchar(100)) as empresa, cast('' as varchar(100)) as banco"));
    QListaEmpresas->SetReadOnly(true);
    QListaEmpresasempresa = &QListaEmpresas->DeclaraCampo(QStringLiteral("empresa"), TTipoCampo::ftString, 100);
    QListaEmpresasempresa->SetReadOnly(true);
    QListaEmpresasbanco = &QListaEmpresas->DeclaraCampo(QStringLiteral("banco"), TTipoCampo::ftString, 100);
    QListaEmpresasbanco->SetReadOnly(true);
}

TDMListaBancos::~TDMListaBancos() {
    // Clears the global only when it still points to this module, so destroying any other instance
    // leaves the global intact.
    if (DMListaBancos == this) DMListaBancos = nullptr;
}
