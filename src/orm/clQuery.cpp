/*
 * Wraps one dataset and the connection it runs on, and keeps two forms of the statement: the
 * running form in the dataset, with ":name" parameters, and a shown form that SQL() rebuilds. The
 * shown form matters only once a bound condition exists. From then on, FBaseTexto holds the text
 * as it was before that condition and FEdicoesTexto holds every later rewrite, replayed in order.
 * SetSQL and DeleteWhere drop that state, so SQL() returns the running text again. The constructor
 * wires the dataset to either the given connection or a private clone, and the destructor releases
 * the dataset before it disconnects that clone.
 */
#include "orm/clQuery.h"

#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/textosql.h"

// Only a MySQL connection with CriaConMy set is cloned. Every other case, including a null
// connection, shares the caller's connection, which this object never disconnects.
TclQuery::TclQuery(TConexao* aConnection, bool CriaConMy) : FQuery(std::make_unique<TConsulta>()) {
    FQuery->Close();
    const bool my = aConnection && aConnection->EhMySQL();
    FMysql = my;
    if (my && CriaConMy) {
        FConexaoPropria = ClonaConexao(*aConnection);
        FConnection = FConexaoPropria.get();
        FFinalizarConnection = true;
    } else {
        FConnection = aConnection;
    }
    // Cached updates mean edits stay in the dataset until ApplyUpdates sends them.
    FQuery->SetConnection(FConnection);
    FQuery->SetCachedUpdates(true);
    FQuery->SetDefaultValues(true);
    FQuery->SQLClear();
}

TclQuery::~TclQuery() {
    // The dataset is freed first so that it no longer refers to the connection when that
    // connection is disconnected and freed below.
    FQuery.reset();
    if (FMysql && FFinalizarConnection && FConexaoPropria) {
        FConexaoPropria->Disconnect();
        FConexaoPropria.reset();
    }
}

// The copy is connected before it is returned, so a failing Connect leaves the constructor with no
// query object.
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
    // With no bound values the shown text equals the running text, so nothing needs recording.
    // Otherwise the condition is also queued for SQL() to replay.
    if (!FValores.isEmpty())
        FEdicoesTexto.push_back([aValue](const QString& s) { return TextoSQL::AdicionaWhere(s, aValue); });
    FQuery->AddWhere(aValue);
    // Values are written again after the running text changes, so every bound value reaches the
    // parameters of the new statement.
    aplicaValores();
    return *this;
}

TclQuery& TclQuery::AddWhere(std::function<QString()> aTexto, const QString& aVinculado,
                             const QList<QPair<QString, QVariant>>& valores) {
    // The first bound condition takes a snapshot of the running text as the base. Later conditions
    // add to the edits already recorded.
    if (FValores.isEmpty()) {
        FBaseTexto = FQuery->SQL();
        FEdicoesTexto.clear();
    }
    FEdicoesTexto.push_back(
        [texto = std::move(aTexto)](const QString& s) { return TextoSQL::AdicionaWhere(s, texto()); });
    FValores += valores;
    FQuery->AddWhere(aVinculado);
    aplicaValores();
    return *this;
}

void TclQuery::aplicaValores() {
    // A name with no parameter in the statement is skipped. When a name occurs twice, its later
    // value wins.
    for (const auto& v : FValores)
        if (TParametro* p = FQuery->FindParam(v.first)) p->SetValorQt(v.second);
}

TclQuery& TclQuery::DeleteWhere() {
    FQuery->DeleteWhere();
    FValores.clear();
    FBaseTexto.clear();
    FEdicoesTexto.clear();
    return *this;
}

bool TclQuery::SQLVazio() const { return FQuery->SQL().isEmpty(); }

QString TclQuery::SQL() const {
    if (FValores.isEmpty()) return FQuery->SQL();
    QString s = FBaseTexto;
    // For example, a base of "select * from t" plus a bound condition whose `texto()` is "id = 5"
    // replays as that select with a where clause holding "id = 5".
    for (const auto& f : FEdicoesTexto) s = f(s);
    return s;
}

void TclQuery::SetSQL(const QString& aSQL) {
    FValores.clear();
    FBaseTexto.clear();
    FEdicoesTexto.clear();
    FQuery->SetSQL(aSQL);
}

void TclQuery::AlteraSQL(const std::function<QString(const QString&)>& f) {
    // `f` is stored only while a shown form is being kept. Otherwise applying it to the running
    // text is enough.
    if (!FValores.isEmpty()) FEdicoesTexto.push_back(f);
    FQuery->SetSQL(f(FQuery->SQL()));
    aplicaValores();
}

TclQuery& TclQuery::Open(const QString& aSQL) {
    FQuery->Close();
    // A blank or whitespace-only argument reopens the current statement. Any other text replaces
    // it and drops the bound values.
    if (!aSQL.trimmed().isEmpty()) SetSQL(aSQL);
    FQuery->Open();
    return *this;
}

void TclQuery::Close() { FQuery->Close(); }

TCampo* TclQuery::FieldByName(const QString& aName) const { return FQuery->FindField(aName); }

TclQuery& TclQuery::OrderBy(const QString& aOrder) {
    AlteraSQL([aOrder](const QString& s) { return TextoSQL::DefineOrderBy(s, aOrder); });
    return *this;
}

TclQuery& TclQuery::ExecSQL(const QString& aSQL) {
    if (!aSQL.trimmed().isEmpty()) SetSQL(aSQL);
    FQuery->ExecSQL();
    return *this;
}

TclQuery& TclQuery::ExecSQL(const QString& aSQL, const QList<QPair<QString, QVariant>>& valores) {
    // The text is always replaced, even when empty. These values go straight to the parameters and
    // are not kept in FValores, so SQL() shows the statement with its parameter names.
    SetSQL(aSQL);
    for (const auto& v : valores)
        if (TParametro* p = FQuery->FindParam(v.first)) p->SetValorQt(v.second);
    FQuery->ExecSQL();
    return *this;
}

TclQuery& TclQuery::InsertOrEdit() {
    // With at least one row the current row is edited; an empty result gets a new row appended.
    if (FQuery->RecordCount() > 0) FQuery->Edit();
    else FQuery->Append();
    return *this;
}

TclQuery& TclQuery::ApplyUpdates() {
    FQuery->ApplyUpdates();
    return *this;
}

// The connection's last inserted id is narrowed to 32 bits.
qint32 TclQuery::UltimoId() const { return static_cast<qint32>(FConnection->UltimoIdInserido()); }
