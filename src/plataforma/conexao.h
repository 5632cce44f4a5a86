#pragma once
// TConexao: the database connection every data module and dataset uses.
// Wraps one QSqlDatabase under a connection name of its own, with the
// PostgreSQL (QPSQL) or MySQL (QMYSQL) driver chosen by the provider name.
// Failures raise EDatabaseError with the server's message.
#include "plataforma/excecao.h"
#include "plataforma/variante.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSqlQuery;
typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// A PostgreSQL result owned by its holder (PQclear on destruction).
struct TLiberaResultadoPg {
    void operator()(PGresult* r) const;
};
using TResultadoPg = std::unique_ptr<PGresult, TLiberaResultadoPg>;

// Values of a statement's positional parameters ($1, $2, ...) in the
// server's text form; an empty optional is SQL NULL.
using TValoresPg = std::vector<std::optional<QByteArray>>;

// Raised when a statement or a connection attempt outlives the deadline set
// with TPrazoConexao; the connection has been closed by then (or, with a
// statement time limit set, the statement left to the server: see
// SetLimiteComandoMs).
class EPrazoEsgotado : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Named values for the ":name" parameters of a statement.
using TParametrosSQL = QList<QPair<QString, Variant>>;

// What the catalog says about one column of a table (read once per
// connection, database and table; see TConexao::InfoTabela).
struct TInfoColuna {
    QString nome;            // column name as the catalog spells it
    QString tipo;            // catalog type name ("integer", "character varying", ...)
    QString padrao;          // server default expression, empty when none
    bool naoNulo = false;    // NOT NULL
    bool chavePrimaria = false;
    bool autoIncremento = false;  // serial/identity (PostgreSQL) or AUTO_INCREMENT (MySQL)
    int numero = 0;               // column number in the table (PostgreSQL attnum)
    QString conjunto;             // MySQL: the text column's character set ("latin1", "utf8mb4"...)
    int comprimento = 0;          // character varying(n) and character(n): n (0: no such limit)
};

struct TInfoTabela {
    QString nome;                     // table name as given
    bool existe = false;              // the catalog knows the table
    quint32 oid = 0;                  // PostgreSQL: the table's oid
    QList<TInfoColuna> colunas;       // in column order
    QStringList chavePrimaria;        // primary-key column names, in key order

    // Column by name, ignoring letter case; nullptr when absent.
    const TInfoColuna* Coluna(const QString& nome) const;
};

// "A conexão com o banco de dados foi perdida …": a statement that failed
// because the session ended under it (the server restarted, or ended the
// session) says so in these words, never in the server's or the driver's.
QString MensagemConexaoPerdida();

class TConexao : public QObject {
    Q_OBJECT
public:
    explicit TConexao(QObject* parent = nullptr);
    ~TConexao() override;
    TConexao(const TConexao&) = delete;
    TConexao& operator=(const TConexao&) = delete;

    // Settings. Changing the provider, server, port, user or password of a
    // connected connection takes effect at the next Connect. Changing the
    // database of a connected connection reconnects to the new database.
    QString ProviderName() const { return provider_; }
    void SetProviderName(const QString& nome);     // "PostgreSQL" (default) or "MySQL", any letter case
    QString Server() const { return servidor_; }
    void SetServer(const QString& s) { servidor_ = s; }
    int Port() const { return porta_; }
    void SetPort(int p) { porta_ = p; }
    QString Username() const { return usuario_; }
    void SetUsername(const QString& u) { usuario_ = u; }
    QString Password() const { return senha_; }
    void SetPassword(const QString& s) { senha_ = s; }
    QString Database() const { return banco_; }
    void SetDatabase(const QString& banco);
    // Name the server shows for the session (PostgreSQL application_name).
    QString ApplicationName() const { return nomeAplicacao_; }
    void SetApplicationName(const QString& n) { nomeAplicacao_ = n; }
    // Seconds to wait for the server when connecting; every connection has
    // one (default TempoLimitePadrao), so a server that accepts and never
    // answers cannot hold the program for good.
    static constexpr int TempoLimitePadrao = 10;
    int ConnectTimeout() const { return tempoLimite_; }
    void SetConnectTimeout(int segundos) { tempoLimite_ = segundos; }
    // Kept for the data modules' settings; the program never prompts.
    bool LoginPrompt() const { return false; }
    void SetLoginPrompt(bool) {}

    bool EhMySQL() const;       // provider is MySQL (letter case ignored)
    bool EhPostgreSQL() const { return !EhMySQL(); }

    // Connect opens a new session when there is none or the one there was
    // has been lost; a transaction open on a lost session is not carried
    // over: the loss is raised (MensagemConexaoPerdida) and the next use
    // connects.
    void Connect();
    void Disconnect();
    // False also for a session the server has ended while it was idle (its
    // notice read now): every "if (!Connected()) Connect()" before a
    // statement then runs that statement on a new session, instead of
    // sending it on to a session that is gone. A statement already sent is
    // never sent again: its failure is raised as MensagemConexaoPerdida.
    bool Connected() const;
    void SetConnected(bool c) { c ? Connect() : Disconnect(); }

    // Runs one statement with its ":name" parameters bound (never spliced
    // into the text). Returns the number of rows affected (-1 when unknown).
    int Execute(const QString& sql, const TParametrosSQL& params = {});
    // First column of the first row of a query (Null when no row).
    Variant ExecuteScalar(const QString& sql, const TParametrosSQL& params = {});

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return emTransacao_; }

    // Encoding of the connected PostgreSQL database as the server names it
    // ("UTF8", "LATIN1", "WIN1252", ...), as the session was told when it
    // started (no statement); empty for MySQL and when not connected. The
    // session itself always speaks UTF-8: a text with a character that the
    // database cannot hold is refused by the server (see codificacaobanco.h).
    QString CodificacaoBanco() const;
    // The characters of `texto` that the connected database cannot hold
    // (empty: the text fits).
    QString ForaDoBanco(const QString& texto) const;
    // How this session folds letter case in a statement (see TDobraCaixa in
    // codificacaobanco.h): asked of the server once per session.
    const struct TDobraCaixa& DobraCaixa();

    // MySQL: LAST_INSERT_ID() of this session. PostgreSQL: lastval() when a
    // sequence was used in this session, else 0.
    qint64 UltimoIdInserido();

    // Catalog information of a table of the current database, cached per
    // connection+database+table. `recarregar` forces a new read.
    const TInfoTabela& InfoTabela(const QString& tabela, bool recarregar = false);
    // The same entry, shared (stays valid when the cache is read again).
    std::shared_ptr<const TInfoTabela> InfoTabelaCompartilhada(const QString& tabela, bool recarregar = false);
    void LimpaCacheCatalogo() {
        catalogo_.clear();
        ultimaTabela_.clear();
        ultimaInfo_.reset();
    }

    // The underlying Qt connection (valid while this object lives) and its
    // unique connection name.
    QSqlDatabase Banco() const;
    const QString& NomeConexao() const { return nomeConexao_; }

    // Raises EDatabaseError with the server's message of a failed Qt query.
    [[noreturn]] static void LancaErro(const QSqlQuery& q);
    [[noreturn]] static void LancaErro(const class QSqlError& e);
    // A statement that fails inside a PostgreSQL transaction aborts it: the
    // server refuses every later statement (even the release of prepared
    // statements) until the transaction ends. This rolls such a transaction
    // back at once, so the connection stays usable (MySQL: nothing to do).
    void EncerraTransacaoAbortada();
    // Ends an aborted transaction as above, then raises the server's message.
    [[noreturn]] void LancaErroComando(const class QSqlError& e);
    // Executes a statement with named parameters on a query of this
    // connection: without parameters as plain text, with parameters prepared
    // and bound by position. Raises EDatabaseError on failure (a PostgreSQL
    // transaction of this connection is rolled back first, see above).
    void Executa(QSqlQuery& q, const QString& sql, const TParametrosSQL& params);
    // The same with Qt values (byte arrays for blobs).
    void ExecutaQt(QSqlQuery& q, const QString& sql, const QList<QPair<QString, QVariant>>& params);
    // A Qt value as it is bound for PostgreSQL.
    static QVariant ValorParaPg(const QVariant& v);
    // A Qt value as it is bound for MySQL: as it is, but for a date-time that
    // is invalid only because its local time falls in a daylight-saving gap
    // (the driver would send NULL), which goes as the text of its fields.
    static QVariant ValorParaMy(const QVariant& v);

    // PostgreSQL: runs a statement with positional parameters ($1, $2, ...)
    // on a statement the server prepared once for this connection and text
    // (prepared again when the server no longer knows it). When a deadline
    // is set (TPrazoConexao), waiting past it closes the connection and
    // raises EPrazoEsgotado; the next use connects again. Other failures
    // raise EDatabaseError with the server's message (an aborted
    // transaction of this connection is rolled back first).
    TResultadoPg ExecutaPreparadoPg(const QByteArray& texto, const TValoresPg& valores);
    // A Qt value in PostgreSQL's text form for ExecutaPreparadoPg; false for
    // values that only the Qt driver binds (byte arrays, unknown types).
    static bool TextoPg(const QVariant& v, std::optional<QByteArray>& texto);
    // How a prepared statement's result columns are described, worked out
    // from its first result and kept with the statement.
    struct TColunaPg {
        QString nome;
        QByteArray nomeBruto;  // as libpq gives it
        int tipo = 0;         // type oid
        int comprimento = 0;  // as the Qt driver gives it
        QString tabela;       // source table name, empty when none
        quint32 tabelaOid = 0;
        int coluna = 0;       // column number in that table
    };
    const std::vector<TColunaPg>& ColunasPg(const QByteArray& texto, const PGresult* r);
    // The numerical precision policy of the Qt connection.
    QSql::NumericalPrecisionPolicy PoliticaNumerica() const { return politica_; }
    // Name of the table with that oid (PostgreSQL), read once per connection.
    QString NomeTabelaPg(quint32 oid);
    // A Qt query prepared once per connection and text (with "?" markers),
    // for MySQL and for values only the Qt driver binds. Shared by the
    // datasets that run that text; released before the connection closes.
    std::shared_ptr<QSqlQuery> PreparadaQt(const QString& textoPosicional);
    // Statements prepared by ExecutaPreparadoPg that the connection keeps.
    int PreparadasPg() const { return static_cast<int>(preparadas_.size()); }

    // The deadline of the statements and connection attempts running now
    // (none when unset). Set it through TPrazoConexao.
    using Relogio = std::chrono::steady_clock;
    std::optional<Relogio::time_point> Prazo() const { return prazo_; }

    // A descriptor (owned by the caller, -1 for none) that another thread
    // makes readable to have this connection give up: a wait for the server
    // in progress, or the next one, ends as at a passed deadline
    // (EPrazoEsgotado, the session closed). Attempts to connect are bounded
    // by their own time limit only.
    void SetDescritorDesistencia(int fd) { desistencia_ = fd; }

    // PostgreSQL: every session of this connection runs with the server's
    // statement time limit (`statement_timeout`, 0 for none). With one, a
    // statement given up at the deadline does not cost the session: the
    // server ends it by that limit (a lock it waits on included), and its
    // late result is collected before the next statement. A session still
    // busy well past the limit (the server or the path to it gone) is closed
    // instead, and the next use connects again.
    void SetLimiteComandoMs(int ms) { limiteComandoMs_ = ms > 0 ? ms : 0; }
    // A statement given up at its deadline is still running on the server.
    bool ComandoPendente() const { return pendente_; }

    // A descriptor to keep an eye on while a statement is waited for (-1 for
    // none): whenever a look finds nothing to read on it, `vazio` is told
    // the instant taken just before that look. Looked at every
    // `intervaloMs` at most (the owner's own pace), until something is there
    // to read. `olhou`, when given, is told after every look, also once the
    // descriptor holds data (so at most `intervaloMs` apart while the wait
    // lasts): the owner of the descriptor does there what its own timers
    // cannot while the wait holds its thread. No look without an interval.
    struct TVigia {
        std::function<int()> descritor;
        std::function<void(Relogio::time_point)> vazio;
        std::function<void()> olhou;
        int intervaloMs = 0;
    };
    void SetVigia(TVigia vigia) { vigia_ = std::move(vigia); }

signals:
    void Conectou();
    void AntesDeDesconectar();  // datasets drop their prepared statements here
    void Desconectou();

private:
    friend class TPrazoConexao;
    void configura(QSqlDatabase& db) const;
    // Connected() of an open PostgreSQL session (see there).
    bool sessaoPgAberta() const;
    // LancaErro, but a session found broken says MensagemConexaoPerdida.
    [[noreturn]] void lancaErroSessao(const class QSqlError& e) const;
    PGconn* conexaoPg();
    // Milliseconds left before the deadline (-1 without one).
    qint64 restanteMs() const;
    // `mantemSessao`: a statement in flight is left to the server's own
    // time limit, when one is set, instead of closing the session.
    [[noreturn]] void prazoEsgotado(bool mantemSessao = false);
    // Waits until libpq has the next result of the statement in flight (or
    // the session broke), within the deadline, watching the vigia.
    void esperaResposta(PGconn* c);
    // Sends and waits for one result of a statement already sent on the
    // connection, within the deadline.
    TResultadoPg aguardaResultado(PGconn* c);
    // Takes the late result of a statement given up at a deadline, or
    // closes the session when the server has kept it too long.
    void recolhePendente();
    QByteArray preparaPg(PGconn* c, const QByteArray& texto);
    [[noreturn]] void lancaErroPg(PGconn* c, const PGresult* r);
    void esqueceSessaoPg();
    void carregaInfoPg(TInfoTabela& info);
    void carregaInfoMy(TInfoTabela& info);

    QString nomeConexao_;
    QString provider_ = QStringLiteral("PostgreSQL");
    bool ehMySQL_ = false;
    QString servidor_;
    int porta_ = 5432;
    QString usuario_;
    QString senha_;
    QString banco_;
    QString nomeAplicacao_;
    int tempoLimite_ = TempoLimitePadrao;
    bool emTransacao_ = false;
    // The session was lost and no new one has been opened since.
    bool perdida_ = false;
    PGconn* pg_ = nullptr;  // the open PostgreSQL session behind the Qt connection
    std::optional<Relogio::time_point> prazo_;
    int desistencia_ = -1;
    bool desistiu() const;
    int limiteComandoMs_ = 0;
    bool pendente_ = false;
    Relogio::time_point pendenteDesde_{};
    TVigia vigia_;
    // Statements prepared on this session: text -> name, oldest first.
    QHash<QByteArray, QByteArray> preparadas_;
    QList<QByteArray> ordemPreparadas_;
    quint64 proximaPreparada_ = 0;
    QHash<quint32, QString> tabelasPorOid_;
    QHash<QByteArray, std::vector<TColunaPg>> colunasPg_;
    QSql::NumericalPrecisionPolicy politica_ = QSql::LowPrecisionDouble;
    // The last catalog entry handed out, to skip building its key again.
    QString ultimaTabela_;
    std::shared_ptr<TInfoTabela> ultimaInfo_;
    QHash<QString, std::shared_ptr<QSqlQuery>> preparadasQt_;
    QStringList ordemPreparadasQt_;
    QHash<QString, std::shared_ptr<TInfoTabela>> catalogo_;
    std::shared_ptr<struct TDobraCaixa> dobraCaixa_;
};

// Sets a deadline on a connection for as long as it lives: statements run
// through ExecutaPreparadoPg and connection attempts give up at that instant.
// Deadlines nest; the inner one never extends the outer.
class TPrazoConexao {
public:
    TPrazoConexao(TConexao& c, std::chrono::milliseconds duracao);
    TPrazoConexao(TConexao& c, TConexao::Relogio::time_point instante);
    ~TPrazoConexao();
    TPrazoConexao(const TPrazoConexao&) = delete;
    TPrazoConexao& operator=(const TPrazoConexao&) = delete;

private:
    TConexao& c_;
    std::optional<TConexao::Relogio::time_point> anterior_;
};
