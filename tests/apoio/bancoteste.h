#pragma once
// Throwaway databases for the tests, on the servers that scripts/test starts
// (their addresses come from the PAVIK_PG_* and PAVIK_MY_* variables).
// Each test suite creates its own database from a fixture of db/ and drops
// it afterwards.
#include <QSqlDatabase>
#include <QString>
#include <ostream>

struct EnderecoServidor {
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
};

// Address of the PostgreSQL test server; fails the test when not configured.
EnderecoServidor ServidorPgTeste();
// Address of the MariaDB test server; fails the test when not configured.
EnderecoServidor ServidorMyTeste();

// Encoding of a PostgreSQL test database. Company databases are often not
// UTF8: the ones Windows programs made are commonly LATIN1 or WIN1252.
// Padrao is the test run's choice: the variable PAVIK_PG_CODIFICACAO
// ("UTF8", "LATIN1" or "WIN1252"; UTF8 when unset), so that any suite can be
// run whole on each encoding:
//     PAVIK_PG_CODIFICACAO=LATIN1 tests/test_modulos
// A test that must cover every encoding names them (TodasCodificacoes) and
// gives each to the database it creates. SqlAscii (a database that keeps
// bytes, not characters) is named only by the tests about it.
enum class CodificacaoTeste { Padrao, Utf8, Latin1, Win1252, SqlAscii };
inline constexpr CodificacaoTeste TodasCodificacoes[] = {CodificacaoTeste::Utf8, CodificacaoTeste::Latin1,
                                                         CodificacaoTeste::Win1252};
// The server's name of the encoding ("UTF8", "LATIN1", "WIN1252",
// "SQL_ASCII"); Padrao is resolved first.
QString NomeCodificacao(CodificacaoTeste c);
// For test names of parameterised suites.
void PrintTo(CodificacaoTeste c, std::ostream* os);

class BancoTestePg {
public:
    // Creates a database named after the prefix (plus a unique suffix) in
    // that encoding (with the C collation: LATIN1 and WIN1252 need it) and
    // loads the fixture file given relative to db/ ("base.sql" by default;
    // an empty name leaves the database empty). Fixtures and the SQL of
    // executa and consulta are UTF-8 texts, converted by the server.
    explicit BancoTestePg(const QString& prefixo, const QString& fixture = "base.sql",
                          CodificacaoTeste codificacao = CodificacaoTeste::Padrao);
    ~BancoTestePg();
    BancoTestePg(const BancoTestePg&) = delete;
    BancoTestePg& operator=(const BancoTestePg&) = delete;

    const QString& nome() const { return nome_; }
    EnderecoServidor servidor() const { return servidor_; }
    // The server's name of the database's encoding.
    const QString& codificacao() const { return codificacao_; }

    // Runs SQL text (several statements allowed) through psql; fails the test
    // on error.
    void executa(const QString& sql) const;
    // Runs a file of SQL through psql.
    void executaArquivo(const QString& caminho) const;
    // Runs SQL on the server's maintenance database "postgres".
    static void executaNoServidor(const QString& sql);
    // Value of the first column of the first row of a query (empty when no row).
    QString consulta(const QString& sql) const;
    // Ends the server's session `pid` (as a restart of the server ends every
    // session) and waits until its process is gone, its socket closed; fails
    // the test when it is still there after 10 s.
    void encerraSessao(int pid) const;
    // A Qt connection to this database under a fresh connection name.
    QSqlDatabase abreConexao(const QString& nomeConexao = QString()) const;

private:
    EnderecoServidor servidor_;
    QString nome_;
    QString codificacao_;
};

class BancoTesteMy {
public:
    explicit BancoTesteMy(const QString& prefixo, const QString& fixture = QString());
    ~BancoTesteMy();
    BancoTesteMy(const BancoTesteMy&) = delete;
    BancoTesteMy& operator=(const BancoTesteMy&) = delete;

    const QString& nome() const { return nome_; }
    EnderecoServidor servidor() const { return servidor_; }
    void executa(const QString& sql) const;
    QString consulta(const QString& sql) const;
    QSqlDatabase abreConexao(const QString& nomeConexao = QString()) const;

private:
    EnderecoServidor servidor_;
    QString nome_;
};

class TConexao;
// Points the program's connection at a test database and connects it (the
// MySQL provider for a MariaDB database).
void Conecta(TConexao& conexao, const BancoTestePg& banco);
void Conecta(TConexao& conexao, const BancoTesteMy& banco);

// Folder of the source tree (for fixtures) and of the build tree.
QString PastaFonte();
QString PastaBinarios();
