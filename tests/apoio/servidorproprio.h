#pragma once
// A PostgreSQL server of the test process's own, for tests that must not see
// the databases other tests create and drop meanwhile (the login lists and
// visits every database of its server). scripts/lib/servidores.sh leaves a
// stopped copy of its freshly made cluster in PAVIK_PG_MODELO; a process
// started with PAVIK_PG_PROPRIO set copies it into a folder of its own under
// PAVIK_PG_PROPRIOS, starts it on a free loopback port and points
// PAVIK_PG_PORTA (and PAVIK_PG_SOCKET) at it for the rest of its life, so
// the test database helpers and the programs the test starts all use it.
// The server is stopped and its folder removed when the process ends; one
// left behind by a process that was killed is stopped by
// `servidores.sh parar`.
#include <QString>

class ServidorPgProprio {
public:
    // Starts the server when the environment asks for one; otherwise does
    // nothing. Erro() says what failed.
    ServidorPgProprio();
    ~ServidorPgProprio();
    ServidorPgProprio(const ServidorPgProprio&) = delete;
    ServidorPgProprio& operator=(const ServidorPgProprio&) = delete;

    const QString& Erro() const { return erro_; }

private:
    bool inicia(int porta);

    QString pasta_;
    QString erro_;
    bool rodando_ = false;
};
