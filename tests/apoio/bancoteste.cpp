/*
 * Gives each test a throwaway PostgreSQL or MariaDB database on the servers named by the
 * PAVIK_PG_* and PAVIK_MY_* environment variables. The constructors create a uniquely named
 * database and load a fixture from the source tree's db folder, and executa and consulta run SQL
 * in it. abreConexao and Conecta open Qt or TConexao connections to it. The destructors close
 * those connections, then drop the database. Most work goes through psql or mariadb child
 * processes run by roda, while BancoTestePg::consulta uses libpq directly.
 */
#include "apoio/bancoteste.h"

#include "plataforma/conexao.h"

#include <gtest/gtest.h>

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QUuid>

#include <QDeadlineTimer>
#include <QThread>

#include <libpq-fe.h>

#include <cerrno>
#include <csignal>

namespace {

// A missing PORTA reads as 0, which ServidorPgTeste and ServidorMyTeste report as a failure.
EnderecoServidor leServidor(const char* prefixo) {
    auto env = QProcessEnvironment::systemEnvironment();
    const QString p = QString::fromLatin1(prefixo);
    EnderecoServidor s;
    s.host = env.value(p + "HOST");
    s.porta = env.value(p + "PORTA").toInt();
    s.usuario = env.value(p + "USUARIO");
    s.senha = env.value(p + "SENHA");
    return s;
}

QString nomeUnico(const QString& prefixo) {
    // Shared by every thread of the process; the atomic fetch-and-add hands each call a different
    // number.
    static QAtomicInt contador;
    // For example, prefix "Clientes-Teste" in process 4321 gives t_clientes_teste_4321_0, then _1
    // for the next database. limpaBancosOrfaos reads the pid back, and the counter keeps names
    // unique within one process.
    QString base = prefixo.toLower();
    for (auto& c : base)
        if (!(c.isLetterOrNumber() || c == '_')) c = '_';
    return QStringLiteral("t_%1_%2_%3")
        .arg(base.left(30))
        .arg(QCoreApplication::applicationPid())
        .arg(contador.fetchAndAddRelaxed(1));
}

struct Saida {
    int codigo = -1;
    QString texto;
    QString erro;
};

Saida roda(const QString& programa, const QStringList& args, const QString& senhaVar,
           const QString& senha, const QByteArray& entrada = {}) {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    // The password goes into the client's environment variable (PGPASSWORD, MYSQL_PWD) rather than
    // the argument list.
    if (!senhaVar.isEmpty()) env.insert(senhaVar, senha);
    // psql reads and writes UTF-8 whatever the database's encoding (the
    // locale of a test run may be C, which psql would take for SQL_ASCII).
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    p.start(programa, args);
    // -1 marks a program that did not start, as it marks a crash below.
    if (!p.waitForStarted(30000)) return {-1, {}, "não iniciou " + programa};
    if (!entrada.isEmpty()) p.write(entrada);
    // Closing stdin gives the client end of input, so it runs the script it was fed and exits.
    p.closeWriteChannel();
    p.waitForFinished(45000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QStringList argsPsql(const EnderecoServidor& s, const QString& banco) {
    // -X skips the user's psqlrc and -q quiets messages. ON_ERROR_STOP makes psql stop at the
    // first failing statement with a non-zero exit code, which callers report.
    return {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", s.host, "-p", QString::number(s.porta),
            "-U", s.usuario, "-d", banco};
}

QStringList argsMy(const EnderecoServidor& s, const QString& banco) {
    // --no-defaults ignores option files. --batch with --skip-column-names prints bare
    // tab-separated rows, which BancoTesteMy::consulta returns as they are.
    QStringList a{"--no-defaults", "-h", s.host, "-P", QString::number(s.porta), "-u", s.usuario,
                  "--batch", "--skip-column-names"};
    // Without a database the client selects none, as CREATE and DROP DATABASE need.
    if (!banco.isEmpty()) a << "-D" << banco;
    return a;
}

// Databases left by a test process that was killed (a test over its time
// limit) stay on the server and show in the database list the login reads:
// the first database a process creates drops those whose process is gone.
void limpaBancosOrfaos(const EnderecoServidor& s) {
    // Runs once per process, at the first BancoTestePg built.
    static bool feito = false;
    if (feito) return;
    feito = true;
    // The backslash keeps "_" literal in LIKE, so only names starting with "t_" are listed.
    const auto r = roda("psql", argsPsql(s, "postgres") << "-At" << "-c"
                                      << "select datname from pg_database where datname like 't\\_%'",
                        "PGPASSWORD", s.senha);
    static const QRegularExpression nome(QStringLiteral("^t_.*_(\\d+)_\\d+$"));
    for (const QString& banco : r.texto.split('\n', Qt::SkipEmptyParts)) {
        const auto m = nome.match(banco);
        // A live /proc entry for the pid in the name means its process still runs, this one
        // included, so that database is left alone.
        if (!m.hasMatch() || QFileInfo::exists(QStringLiteral("/proc/") + m.captured(1))) continue;
        roda("psql", argsPsql(s, "postgres") << "-c"
                         << QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(banco),
             "PGPASSWORD", s.senha);
    }
}

// A Qt connection of that driver to the database, under the name given or
// a fresh one.
QSqlDatabase abreQt(const QString& driver, const EnderecoServidor& s, const QString& banco,
                    const QString& nomeConexao) {
    // A UUID name keeps fresh connections apart in Qt's connection registry.
    const QString n = nomeConexao.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : nomeConexao;
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, n);
    db.setHostName(s.host);
    db.setPort(s.porta);
    db.setUserName(s.usuario);
    db.setPassword(s.senha);
    db.setDatabaseName(banco);
    // A failed open is reported, but the closed handle is still returned, so the test goes on and
    // fails at its first use.
    if (!db.open()) ADD_FAILURE() << "conexão falhou: " << db.lastError().text().toStdString();
    return db;
}

}  // namespace

QString PastaFonte() { return QStringLiteral(PAVIK_DIR_FONTE); }
QString PastaBinarios() { return QStringLiteral(PAVIK_DIR_BINARIOS); }

EnderecoServidor ServidorPgTeste() {
    auto s = leServidor("PAVIK_PG_");
    if (s.porta == 0)
        ADD_FAILURE() << "PAVIK_PG_PORTA não definida: rode os testes por scripts/test "
                         "(ou inicie scripts/lib/servidores.sh e carregue ambiente.sh)";
    return s;
}

EnderecoServidor ServidorMyTeste() {
    auto s = leServidor("PAVIK_MY_");
    if (s.porta == 0)
        ADD_FAILURE() << "PAVIK_MY_PORTA não definida: rode os testes por scripts/test "
                         "(ou inicie scripts/lib/servidores.sh e carregue ambiente.sh)";
    return s;
}

QString NomeCodificacao(CodificacaoTeste c) {
    switch (c) {
    case CodificacaoTeste::Padrao: {
        // For example, " latin1 " gives LATIN1. SQL_ASCII is reachable only through the enum.
        const QString v = qEnvironmentVariable("PAVIK_PG_CODIFICACAO").trimmed().toUpper();
        if (v.isEmpty() || v == QLatin1String("UTF8")) return QStringLiteral("UTF8");
        if (v == QLatin1String("LATIN1") || v == QLatin1String("WIN1252")) return v;
        ADD_FAILURE() << "PAVIK_PG_CODIFICACAO desconhecida: " << v.toStdString();
        return QStringLiteral("UTF8");
    }
    case CodificacaoTeste::Utf8:
        return QStringLiteral("UTF8");
    case CodificacaoTeste::Latin1:
        return QStringLiteral("LATIN1");
    case CodificacaoTeste::Win1252:
        return QStringLiteral("WIN1252");
    case CodificacaoTeste::SqlAscii:
        return QStringLiteral("SQL_ASCII");
    }
    return QStringLiteral("UTF8");
}

// Google Test calls PrintTo to show a CodificacaoTeste parameter by its encoding name.
void PrintTo(CodificacaoTeste c, std::ostream* os) { *os << NomeCodificacao(c).toStdString(); }

BancoTestePg::BancoTestePg(const QString& prefixo, const QString& fixture, CodificacaoTeste codificacao)
    : servidor_(ServidorPgTeste()), nome_(nomeUnico(prefixo)), codificacao_(NomeCodificacao(codificacao)) {
    // Cleaning comes first, so leftover databases are dropped before this one is added.
    limpaBancosOrfaos(servidor_);
    // One psql for the database and its fixture: a process less per suite.
    // The server's own encoding is UTF8; another one needs template0 and a
    // collation that does not depend on it.
    const QString criacao =
        codificacao_ == QLatin1String("UTF8")
            ? QStringLiteral("CREATE DATABASE \"%1\"").arg(nome_)
            : QStringLiteral("CREATE DATABASE \"%1\" ENCODING '%2' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                  .arg(nome_, codificacao_);
    QStringList args = argsPsql(servidor_, "postgres") << "-c" << criacao;
    // psql runs the -c and -f options in order on one session, so \connect moves it into the new
    // database before the fixture file. With ON_ERROR_STOP, a failed CREATE skips the fixture.
    if (!fixture.isEmpty())
        args << "-c" << QStringLiteral("\\connect \"%1\"").arg(nome_) << "-f" << PastaFonte() + "/db/" + fixture;
    auto r = roda("psql", args, "PGPASSWORD", servidor_.senha);
    if (r.codigo != 0)
        ADD_FAILURE() << "CREATE DATABASE ou fixture " << fixture.toStdString() << " falhou: " << r.erro.toStdString();
}

BancoTestePg::~BancoTestePg() {
    // Qt connections whose database name matches are closed and unregistered. The handle lives in
    // an inner block because removeDatabase expects no QSqlDatabase copy of the connection to
    // remain.
    for (const auto& c : QSqlDatabase::connectionNames()) {
        bool nossa = false;
        {
            QSqlDatabase db = QSqlDatabase::database(c, false);
            nossa = db.databaseName() == nome_;
            if (nossa) db.close();
        }
        if (nossa) QSqlDatabase::removeDatabase(c);
    }
    // WITH (FORCE) ends any other session still using the database.
    roda("psql", argsPsql(servidor_, "postgres") << "-c"
                     << QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(nome_),
         "PGPASSWORD", servidor_.senha);
}

void BancoTestePg::executa(const QString& sql) const {
    // The SQL is fed on standard input, so multi-statement scripts and psql meta-commands work.
    auto r = roda("psql", argsPsql(servidor_, nome_), "PGPASSWORD", servidor_.senha, sql.toUtf8());
    if (r.codigo != 0) ADD_FAILURE() << "SQL falhou: " << r.erro.toStdString() << "\n" << sql.toStdString();
}

void BancoTestePg::executaNoServidor(const QString& sql) {
    // Uses no member: it reads the server address again and runs against the postgres database,
    // for statements outside any test database.
    const auto s = ServidorPgTeste();
    auto r = roda("psql", argsPsql(s, "postgres") << "-c" << sql, "PGPASSWORD", s.senha);
    if (r.codigo != 0) ADD_FAILURE() << "SQL falhou: " << r.erro.toStdString() << "\n" << sql.toStdString();
}

void BancoTestePg::executaArquivo(const QString& caminho) const {
    auto r = roda("psql", argsPsql(servidor_, nome_) << "-f" << caminho, "PGPASSWORD", servidor_.senha);
    if (r.codigo != 0) ADD_FAILURE() << "fixture " << caminho.toStdString() << " falhou: " << r.erro.toStdString();
}

void BancoTestePg::encerraSessao(int pid) const {
    // pg_terminate_backend can return before the backend has exited, hence the wait below.
    consulta(QStringLiteral("select pg_terminate_backend(%1)").arg(pid));
    // The server runs on this machine: its process is looked at directly.
    QDeadlineTimer prazo(10000);
    // kill with signal 0 sends nothing and only tests whether the process exists; ESRCH means it
    // is gone. The loop polls every 2 ms for up to 10 seconds.
    while (!(::kill(pid, 0) != 0 && errno == ESRCH)) {
        if (prazo.hasExpired()) {
            ADD_FAILURE() << "the server process " << pid << " is still there";
            return;
        }
        QThread::msleep(2);
    }
}

QString BancoTestePg::consulta(const QString& sql) const {
    // On a connection of its own through libpq (a psql process per query
    // costs seconds on a busy machine), read as psql -At shows it: the first
    // row that any of the statements returns, its columns joined by '|', up
    // to the first line break.
    const QByteArray host = servidor_.host.toUtf8(), porta = QByteArray::number(servidor_.porta),
                     usuario = servidor_.usuario.toUtf8(), senha = servidor_.senha.toUtf8(), banco = nome_.toUtf8();
    const char* const chaves[] = {"host",   "port", "user", "password", "dbname", "connect_timeout",
                                  "client_encoding", nullptr};
    const char* const valores[] = {host.constData(), porta.constData(), usuario.constData(), senha.constData(),
                                   banco.constData(), "30", "UTF8", nullptr};
    PGconn* con = PQconnectdbParams(chaves, valores, 0);
    QString texto, erro;
    bool achou = false;
    if (PQstatus(con) != CONNECTION_OK) {
        erro = QString::fromUtf8(PQerrorMessage(con));
    } else if (!PQsendQuery(con, sql.toUtf8().constData())) {
        erro = QString::fromUtf8(PQerrorMessage(con));
    } else {
        // Every result is drained until PQgetResult returns null, and only the first error is
        // kept. For example, "insert ...; select 1, 'a'" gives "1|a".
        while (PGresult* r = PQgetResult(con)) {
            const ExecStatusType estado = PQresultStatus(r);
            if (estado == PGRES_TUPLES_OK && !achou && PQntuples(r) > 0) {
                QStringList colunas;
                // A NULL column reads as an empty text.
                for (int i = 0; i < PQnfields(r); ++i) colunas << QString::fromUtf8(PQgetvalue(r, 0, i));
                texto = colunas.join('|');
                achou = true;
            } else if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK && erro.isEmpty()) {
                erro = QString::fromUtf8(PQresultErrorMessage(r));
            }
            PQclear(r);
        }
    }
    PQfinish(con);
    // The error is reported, but whatever text was found is still returned.
    if (!erro.isEmpty()) ADD_FAILURE() << "consulta falhou: " << erro.toStdString();
    return texto.section('\n', 0, 0);
}

QSqlDatabase BancoTestePg::abreConexao(const QString& nomeConexao) const {
    return abreQt("QPSQL", servidor_, nome_, nomeConexao);
}

BancoTesteMy::BancoTesteMy(const QString& prefixo, const QString& fixture)
    : servidor_(ServidorMyTeste()), nome_(nomeUnico(prefixo)) {
    // utf8mb4 holds any Unicode text; the database is created with no database selected.
    auto r = roda("mariadb", argsMy(servidor_, {}) << "-e"
                                 << QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(nome_),
                  "MYSQL_PWD", servidor_.senha);
    if (r.codigo != 0) {
        ADD_FAILURE() << "CREATE DATABASE falhou: " << r.erro.toStdString();
        // Without the database, no fixture is loaded.
        return;
    }
    if (!fixture.isEmpty()) {
        QFile f(PastaFonte() + "/db/" + fixture);
        if (!f.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "fixture ausente: " << fixture.toStdString();
            return;
        }
        // The fixture goes through executa on standard input, not through a file argument as for
        // PostgreSQL.
        executa(QString::fromUtf8(f.readAll()));
    }
}

BancoTesteMy::~BancoTesteMy() {
    for (const auto& c : QSqlDatabase::connectionNames()) {
        bool nossa = false;
        {
            QSqlDatabase db = QSqlDatabase::database(c, false);
            // Unlike the PostgreSQL destructor, this one also requires the QMYSQL driver.
            nossa = db.driverName() == "QMYSQL" && db.databaseName() == nome_;
            if (nossa) db.close();
        }
        if (nossa) QSqlDatabase::removeDatabase(c);
    }
    roda("mariadb", argsMy(servidor_, {}) << "-e" << QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(nome_),
         "MYSQL_PWD", servidor_.senha);
}

void BancoTesteMy::executa(const QString& sql) const {
    auto r = roda("mariadb", argsMy(servidor_, nome_), "MYSQL_PWD", servidor_.senha, sql.toUtf8());
    if (r.codigo != 0) ADD_FAILURE() << "SQL falhou: " << r.erro.toStdString() << "\n" << sql.toStdString();
}

QString BancoTesteMy::consulta(const QString& sql) const {
    // Columns come separated by tabs, not by "|" as in BancoTestePg::consulta.
    auto r = roda("mariadb", argsMy(servidor_, nome_) << "-e" << sql, "MYSQL_PWD", servidor_.senha);
    if (r.codigo != 0) ADD_FAILURE() << "consulta falhou: " << r.erro.toStdString();
    QString t = r.texto;
    if (t.endsWith('\n')) t.chop(1);
    return t.section('\n', 0, 0);
}

QSqlDatabase BancoTesteMy::abreConexao(const QString& nomeConexao) const {
    return abreQt("QMYSQL", servidor_, nome_, nomeConexao);
}

namespace {
void conectaEm(TConexao& conexao, const EnderecoServidor& s, const QString& banco) {
    // All address settings come before Connect.
    conexao.SetServer(s.host);
    conexao.SetPort(s.porta);
    conexao.SetUsername(s.usuario);
    conexao.SetPassword(s.senha);
    conexao.SetDatabase(banco);
    conexao.Connect();
}
}  // namespace

void Conecta(TConexao& conexao, const BancoTestePg& banco) { conectaEm(conexao, banco.servidor(), banco.nome()); }

void Conecta(TConexao& conexao, const BancoTesteMy& banco) {
    // The provider is set before the address and the connection. The PostgreSQL overload leaves it
    // as the TConexao has it.
    conexao.SetProviderName(QStringLiteral("MySQL"));
    conectaEm(conexao, banco.servidor(), banco.nome());
}
