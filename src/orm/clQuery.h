#pragma once
// Query wrapper: one dataset on one connection with the few operations the
// mapping layer needs. It decides the dialect: a connection whose provider is
// MySQL (any letter case) makes everything above it work in MySQL, any other
// provider in PostgreSQL. On MySQL it can open a private copy of the given
// connection (CriaConMy), which it closes and frees at the end.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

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
    // A condition given twice: as text with its values written in (what
    // SQL() shows) and with its values as ":name" parameters (what runs).
    // The shown text is written only when SQL() asks for it.
    TclQuery& AddWhere(std::function<QString()> aTexto, const QString& aVinculado,
                       const QList<QPair<QString, QVariant>>& valores);
    TclQuery& DeleteWhere();
    // The statement text (its lines joined by line breaks), with the values
    // of the bound conditions written in.
    QString SQL() const;
    void SetSQL(const QString& aSQL);
    bool SQLVazio() const;
    // Rewrites the statement (both its shown and its running form); `f` is
    // kept, so it must own what it uses.
    void AlteraSQL(const std::function<QString(const QString&)>& f);
    // Values bound so far (parameter name, value), in order.
    const QList<QPair<QString, QVariant>>& Valores() const { return FValores; }
    void ClearSQL() { SetSQL(QString()); }
    TConsulta& DataSet() const { return *FQuery; }
    TclQuery& Open(const QString& aSQL = QString());
    void Close();
    // The result field of that name, or nullptr.
    TCampo* FieldByName(const QString& aName) const;
    TclQuery& OrderBy(const QString& aOrder);
    TclQuery& ExecSQL(const QString& aSQL = QString());
    // Runs a statement whose ":name" parameters take these values.
    TclQuery& ExecSQL(const QString& aSQL, const QList<QPair<QString, QVariant>>& valores);
    TclQuery& InsertOrEdit();
    TclQuery& ApplyUpdates();
    qint32 UltimoId() const;

private:
    void aplicaValores();

    bool FMysql = false;
    // The statement with the values written in, kept as the text before the
    // first bound condition and the edits made since, applied when SQL()
    // asks for it (the running form never needs it).
    QString FBaseTexto;
    std::vector<std::function<QString(const QString&)>> FEdicoesTexto;
    QList<QPair<QString, QVariant>> FValores;
    TConexao* FConnection = nullptr;
    std::unique_ptr<TConsulta> FQuery;
    bool FFinalizarConnection = false;
    std::unique_ptr<TConexao> FConexaoPropria;
};
