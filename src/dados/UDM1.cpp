/*
 * Builds the module holding a read-only query over configuracao2 with its three columns declared,
 * and defines the global DM1. The query takes the application's connection when it opens, so
 * opening it without DMConexao raises GetConn's exception.
 */
#include "dados/UDM1.h"

#include "dados/dbDMConexao.h"
#include "plataforma/excecao.h"

TDM1* DM1 = nullptr;

TDM1::TDM1(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DM1"));
    QConfiguracao2 = new TConsulta(this);
    QConfiguracao2->setObjectName(QStringLiteral("QConfiguracao2"));
    QConfiguracao2->SetSQL(QStringLiteral("select codconfiguracao, torvex_ip, torvex_porta from configuracao2"));
    QConfiguracao2->SetReadOnly(true);
    QConfiguracao2codconfiguracao = &QConfiguracao2->DeclaraCampo(QStringLiteral("codconfiguracao"), TTipoCampo::ftInteger);
    QConfiguracao2torvex_ip = &QConfiguracao2->DeclaraCampo(QStringLiteral("torvex_ip"), TTipoCampo::ftString, 15);
    QConfiguracao2torvex_porta = &QConfiguracao2->DeclaraCampo(QStringLiteral("torvex_porta"), TTipoCampo::ftInteger);
    DataModuleCreate();
}

TDM1::~TDM1() {
    // DM1 is cleared only when it points at this instance, so destroying another TDM1 leaves the
    // global as it is.
    if (DM1 == this) DM1 = nullptr;
}

void TDM1::DataModuleCreate() {
    // The connection module may be created after this one: the dataset takes
    // the application's connection when it opens.
    QConfiguracao2->BeforeOpen = [this](TConsulta& q) {
        if (q.Connection() != GetConn()) q.SetConnection(GetConn());
    };
}

TConexao* TDM1::GetConn() const {
    if (!DMConexao) throw Exception(QStringLiteral("DMConexao não foi criado."));
    return DMConexao->DBPostgres;
}
