#pragma once
// Query wrapper: one dataset on one connection with the few operations the
// mapping layer needs. It decides the dialect: a connection whose provider is
// MySQL (any letter case) makes everything above it work in MySQL, any other
// provider in PostgreSQL. On MySQL it can open a private copy of the given
// connection (CriaConMy), which it closes and frees at the end.
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;
class TConsulta;
class TCampo;

class TclQuery {
public:
    TclQuery(TConexao* aConnection, bool CriaConMy);
    ~TclQuery();
    TclQuery(const TclQuery&) = delete;
    TclQuery& operator=(const TclQuery&) = delete;

    static std::unique_ptr<TclQuery> New(TConexao* aConnection, bool CriaConMy) {
        return std::make_unique<TclQuery>(aConnection, CriaConMy);
    }
    // A new connection with the provider, server, password, user, database
    // and port of the given one, connected.
    static std::unique_ptr<TConexao> ClonaConexao(const TConexao& aConnection);

    TConexao* Conn() const { return FConnection; }
    bool IsMySQL() const { return FMysql; }

    TclQuery& AddWhere(const QString& aValue);
    TclQuery& DeleteWhere();
    // The statement text (its lines joined by line breaks).
    QString SQL() const;
    void SetSQL(const QString& aSQL);
    void ClearSQL() { SetSQL(QString()); }
    TConsulta& DataSet() const { return *FQuery; }
    TclQuery& Open(const QString& aSQL = QString());
    void Close();
    // The result field of that name, or nullptr.
    TCampo* FieldByName(const QString& aName) const;
    TclQuery& OrderBy(const QString& aOrder);
    TclQuery& ExecSQL(const QString& aSQL = QString());
    TclQuery& InsertOrEdit();
    TclQuery& ApplyUpdates();
    qint32 UltimoId() const;

private:
    bool FMysql = false;
    TConexao* FConnection = nullptr;
    std::unique_ptr<TConsulta> FQuery;
    bool FFinalizarConnection = false;
    std::unique_ptr<TConexao> FConexaoPropria;
};
