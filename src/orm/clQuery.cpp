#include "orm/clQuery.h"

#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

TclQuery::TclQuery(TConexao* aConnection, bool CriaConMy) : FQuery(std::make_unique<TConsulta>()) {
    FQuery->Close();
    const bool my = aConnection &&
                    QLocale().toUpper(aConnection->ProviderName()) == QLocale().toUpper(QStringLiteral("MySQL"));
    FMysql = my;
    if (my && CriaConMy) {
        FConexaoPropria = ClonaConexao(*aConnection);
        FConnection = FConexaoPropria.get();
        FFinalizarConnection = true;
    } else {
        FConnection = aConnection;
    }
    FQuery->SetConnection(FConnection);
    FQuery->SetCachedUpdates(true);
    FQuery->SetDefaultValues(true);
    FQuery->SQLClear();
}

TclQuery::~TclQuery() {
    FQuery.reset();
    if (FMysql && FFinalizarConnection && FConexaoPropria) {
        FConexaoPropria->Disconnect();
        FConexaoPropria.reset();
    }
}

std::unique_ptr<TConexao> TclQuery::ClonaConexao(const TConexao& aConnection) {
    auto c = std::make_unique<TConexao>();
    c->SetProviderName(aConnection.ProviderName());
    c->SetServer(aConnection.Server());
    c->SetPassword(aConnection.Password());
    c->SetUsername(aConnection.Username());
    c->SetDatabase(aConnection.Database());
    c->SetPort(aConnection.Port());
    c->Connect();
    return c;
}

TclQuery& TclQuery::AddWhere(const QString& aValue) {
    FQuery->AddWhere(aValue);
    return *this;
}

TclQuery& TclQuery::DeleteWhere() {
    FQuery->DeleteWhere();
    return *this;
}

QString TclQuery::SQL() const { return FQuery->SQL(); }

void TclQuery::SetSQL(const QString& aSQL) { FQuery->SetSQL(aSQL); }

TclQuery& TclQuery::Open(const QString& aSQL) {
    FQuery->Close();
    if (!aSQL.trimmed().isEmpty()) FQuery->SetSQL(aSQL);
    FQuery->Open();
    return *this;
}

void TclQuery::Close() { FQuery->Close(); }

TCampo* TclQuery::FieldByName(const QString& aName) const { return FQuery->FindField(aName); }

TclQuery& TclQuery::OrderBy(const QString& aOrder) {
    FQuery->SetOrderBy(aOrder);
    return *this;
}

TclQuery& TclQuery::ExecSQL(const QString& aSQL) {
    if (!aSQL.trimmed().isEmpty()) FQuery->SetSQL(aSQL);
    FQuery->ExecSQL();
    return *this;
}

TclQuery& TclQuery::InsertOrEdit() {
    if (FQuery->RecordCount() > 0) FQuery->Edit();
    else FQuery->Append();
    return *this;
}

TclQuery& TclQuery::ApplyUpdates() {
    FQuery->ApplyUpdates();
    return *this;
}

qint32 TclQuery::UltimoId() const { return static_cast<qint32>(FConnection->UltimoIdInserido()); }
