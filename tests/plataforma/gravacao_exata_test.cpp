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

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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

    PGconn* Sessao() const { return con_.get(); }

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

// Another session's change of the row that commits after the save compared
// the row and before it wrote it would be overwritten unseen: the row the
// save compares stays locked until the save's own transaction ends, so that
// change waits for the save and comes after it. To stop the save between
// the two, a statement trigger holds the program's UPDATE (its session's
// only, before it touches any row) on an advisory lock that a third session
// keeps until the other session's change has either committed or is seen
// waiting for the row. Saved by Post (a transaction of the save's own) and
// by ApplyUpdates.
TEST(GravacaoExataTravaPg, MudancaEntreAComparacaoEAEscritaVemDepois) {
    BancoTestePg banco(QStringLiteral("gravacao_trava"), QString());
    TConexao con;
    Conecta(con, banco);
    TConsulta pid(&con);
    pid.SetSQL(QStringLiteral("select pg_backend_pid() as pid"));
    pid.Open();
    const int programa = pid.FieldByName(QStringLiteral("pid")).AsInteger();
    pid.Close();
    const OutraSessaoPg porteiro(banco), outra(banco), observador(banco);
    porteiro.executa(QStringLiteral(
        "create table trava (cod int primary key, texto varchar(40), outro varchar(20));"
        "create function segura_programa() returns trigger language plpgsql as $$ begin "
        "if pg_backend_pid() = %1 then perform pg_advisory_xact_lock_shared(4711); end if; return null; end $$;"
        "create trigger segura before update on trava for each statement execute function segura_programa();")
                          .arg(programa));
    const int pidOutra = PQbackendPID(outra.Sessao());
    for (const bool cache : {false, true}) {
        SCOPED_TRACE(cache ? "ApplyUpdates" : "Post");
        porteiro.executa(QStringLiteral("delete from trava; insert into trava values (1, 'lido', 'a');"
                                        "select pg_advisory_lock(4711)"));
        TConsulta q(&con);
        q.SetCachedUpdates(cache);
        q.SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
        q.SetSQL(QStringLiteral("select cod, texto, outro from trava"));
        q.Open();
        q.Edit();
        q.FieldByName(QStringLiteral("texto")).SetAsString(QStringLiteral("desta"));

        bool outraPassou = false;  // the other change committed while the save was held
        std::thread lado([&] {
            const auto espera = [&](const std::function<bool()>& pronto, const char* oque) {
                for (int i = 0; i < 3000; ++i) {
                    if (pronto()) return true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ADD_FAILURE() << "nunca: " << oque;
                return false;
            };
            const auto aguardaTrava = [&](int sessao) {
                return observador.consulta(QStringLiteral("select count(*) from pg_locks where pid = %1 and "
                                                          "not granted")
                                               .arg(sessao)) != QLatin1String("0");
            };
            espera([&] { return aguardaTrava(programa); }, "a gravação parada antes de escrever");
            PGconn* s = outra.Sessao();
            if (!PQsendQuery(s, "update trava set texto = 'da outra', outro = 'b' where cod = 1"))
                ADD_FAILURE() << PQerrorMessage(s);
            espera(
                [&] {
                    PQconsumeInput(s);
                    if (!PQisBusy(s)) {
                        outraPassou = true;
                        return true;
                    }
                    return aguardaTrava(pidOutra);
                },
                "a outra sessão gravada ou à espera da linha");
            porteiro.executa(QStringLiteral("select pg_advisory_unlock(4711)"));
            while (PGresult* r = PQgetResult(s)) {
                if (PQresultStatus(r) != PGRES_COMMAND_OK) ADD_FAILURE() << PQresultErrorMessage(r);
                PQclear(r);
            }
        });
        try {
            q.Post();
            if (cache) q.ApplyUpdates();
        } catch (const Exception& e) {
            ADD_FAILURE() << "recusada: " << e.Message().toStdString();
        }
        lado.join();
        EXPECT_FALSE(outraPassou) << "a outra sessão gravou entre a comparação e a escrita";
        EXPECT_EQ(outra.consulta(QStringLiteral("select texto || '|' || outro from trava")), "da outra|b");
    }
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, GravacaoExataPg, ::testing::ValuesIn(TodasCodificacoes),
                         [](const auto& info) { return NomeCodificacao(info.param).toStdString(); });

}  // namespace
