// The save of a changed row as the edit forms make it (upWhereChanged), on
// PostgreSQL and MariaDB: it goes through whenever no other session changed
// what the dataset read, whatever the column's type, precision or time zone,
// also a second time on the same open dataset after the server rounded the
// first; and it is refused, nothing written, whenever another session
// changed a written column in any way (letter case, accents and trailing
// blanks included). Rows are written by SQL in a session of their own.
//
// The checks take the database as a parameter (ConfereGravacoesAceitas,
// ConfereGravacoesRecusadas), so that they run on any company database.
#include "gravacao_exata.h"

#include "apoio/bancoteste.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <libpq-fe.h>

#include <memory>

namespace {

// The other session of the PostgreSQL cases: one libpq session kept for the
// whole test (a psql process per statement would make the tables of cases
// slow), speaking UTF-8 whatever the database's encoding.
class OutraSessaoPg {
public:
    explicit OutraSessaoPg(const BancoTestePg& banco) {
        const EnderecoServidor s = banco.servidor();
        const QByteArray host = s.host.toUtf8(), porta = QByteArray::number(s.porta), usuario = s.usuario.toUtf8(),
                         senha = s.senha.toUtf8(), nome = banco.nome().toUtf8();
        const char* const chaves[] = {"host", "port", "user", "password", "dbname", "client_encoding", nullptr};
        const char* const valores[] = {host.constData(),  porta.constData(), usuario.constData(),
                                       senha.constData(), nome.constData(),  "UTF8",
                                       nullptr};
        con_.reset(PQconnectdbParams(chaves, valores, 0));
        if (PQstatus(con_.get()) != CONNECTION_OK) ADD_FAILURE() << PQerrorMessage(con_.get());
    }

    void executa(const QString& sql) const {
        const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(con_.get(), sql.toUtf8().constData()), PQclear);
        const ExecStatusType e = PQresultStatus(r.get());
        if (e != PGRES_COMMAND_OK && e != PGRES_TUPLES_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r.get());
    }

    // The first column of the first row, as text (empty without a row).
    QString consulta(const QString& sql) const {
        const std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(con_.get(), sql.toUtf8().constData()), PQclear);
        if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(r.get());
            return {};
        }
        return PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
    }

    BancoDaGravacao Para(TConexao& con) const {
        return {con, [this](const QString& sql) { executa(sql); },
                [this](const QString& sql) { return consulta(sql); }};
    }

private:
    std::unique_ptr<PGconn, decltype(&PQfinish)> con_{nullptr, PQfinish};
};

// The same for MariaDB, through the test database's own session.
BancoDaGravacao NoMy(TConexao& con, BancoTesteMy& banco) {
    return {con, [&banco](const QString& sql) { banco.executa(sql); },
            [&banco](const QString& sql) { return banco.consulta(sql); }};
}

// The program's connection reads in a time zone of its session that is
// not the program's own (Chatham, +12:45/+13:45, on PostgreSQL; -09:30 on
// MariaDB: nobody's local zone here).
void ZonaDaSessaoDiferente(TConexao& con) {
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    if (con.EhMySQL()) {
        ASSERT_NE(offset, -(9 * 3600 + 30 * 60));
        con.Execute(QStringLiteral("set time_zone = '-09:30'"));
    } else {
        ASSERT_NE(offset, 13 * 3600 + 45 * 60);
        ASSERT_NE(offset, 12 * 3600 + 45 * 60);
        con.Execute(QStringLiteral("set time zone 'Pacific/Chatham'"));
    }
}

// On PostgreSQL, on a company database of each encoding it may have.
class GravacaoExataPg : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(GravacaoExataPg, AceitaOQueNinguemMudou) {
    BancoTestePg banco(QStringLiteral("gravacao_exata"), QString(), GetParam());
    TConexao con;
    Conecta(con, banco);
    ZonaDaSessaoDiferente(con);
    const OutraSessaoPg outra(banco);
    ConfereGravacoesAceitas(outra.Para(con));
}

TEST(GravacaoExataMy, AceitaOQueNinguemMudou) {
    BancoTesteMy banco(QStringLiteral("gravacao_exata"));
    TConexao con;
    Conecta(con, banco);
    ZonaDaSessaoDiferente(con);
    ConfereGravacoesAceitas(NoMy(con, banco));
}

TEST_P(GravacaoExataPg, RecusaQualquerMudancaDeOutraSessao) {
    BancoTestePg banco(QStringLiteral("gravacao_recusada"), QString(), GetParam());
    TConexao con;
    Conecta(con, banco);
    const OutraSessaoPg outra(banco);
    ConfereGravacoesRecusadas(outra.Para(con));
}

TEST(GravacaoExataMy, RecusaQualquerMudancaDeOutraSessao) {
    BancoTesteMy banco(QStringLiteral("gravacao_recusada"));
    TConexao con;
    Conecta(con, banco);
    ConfereGravacoesRecusadas(NoMy(con, banco));
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, GravacaoExataPg, ::testing::ValuesIn(TodasCodificacoes),
                         [](const auto& info) { return NomeCodificacao(info.param).toStdString(); });

}  // namespace
