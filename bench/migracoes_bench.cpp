// Schema history benchmark: the first migration of a fresh base-schema
// database applies the whole list; a second run finds it up to date. Both
// are timed, next to a raw libpq pass that runs the same scripts and records
// the same versions. Reads PAVIK_PG_HOST/PORTA/USUARIO/SENHA.
#include "atualizacao/atualizasistema.h"
#include "atualizacao/divisorscript.h"
#include "atualizacao/listamigracoes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <libpq-fe.h>

namespace {

// Goes up one level from the directory of this source file, so db/base.sql is found in the source
// tree whatever the working directory is.
QString pastaFonte() { return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/.."; }

QByteArray conninfo(const QString& banco) {
    auto v = [](const char* n, const char* p) { return qEnvironmentVariableIsSet(n) ? qgetenv(n) : QByteArray(p); };
    return "host=" + v("PAVIK_PG_HOST", "127.0.0.1") + " port=" + v("PAVIK_PG_PORTA", "5432") + " user=" +
           v("PAVIK_PG_USUARIO", "postgres") + " password='" + v("PAVIK_PG_SENHA", "") + "' dbname=" + banco.toUtf8();
}

bool executa(PGconn* c, const QByteArray& sql) {
    PGresult* r = PQexec(c, sql.constData());
    // Statements that return rows also count as success; for a multi-statement string PQexec
    // reports only the last result.
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    return ok;
}

bool criaBanco(const QString& nome) {
    PGconn* adm = PQconnectdb(conninfo("postgres").constData());
    if (PQstatus(adm) != CONNECTION_OK) {
        std::fprintf(stderr, "sem servidor: %s\n", PQerrorMessage(adm));
        PQfinish(adm);
        return false;
    }
    // The result of the drop is ignored, so a missing database is not an error; only a failed
    // CREATE stops the setup.
    executa(adm, "DROP DATABASE IF EXISTS " + nome.toUtf8());
    const bool ok = executa(adm, "CREATE DATABASE " + nome.toUtf8());
    PQfinish(adm);
    if (!ok) return false;
    QFile base(pastaFonte() + "/db/base.sql");
    if (!base.open(QIODevice::ReadOnly)) return false;
    PGconn* c = PQconnectdb(conninfo(nome).constData());
    // The whole base schema goes in one PQexec call, so success reflects the status of its last
    // statement.
    const bool carregou = executa(c, base.readAll());
    PQfinish(c);
    return carregou;
}

void apagaBanco(const QString& nome) {
    PGconn* adm = PQconnectdb(conninfo("postgres").constData());
    // FORCE ends connections still open on the database, which would otherwise block the drop.
    executa(adm, "DROP DATABASE IF EXISTS " + nome.toUtf8() + " WITH (FORCE)");
    PQfinish(adm);
}

TDadosConexaoBanco dados(const QString& banco) {
    TDadosConexaoBanco d;
    // qEnvironmentVariable returns the default only when the variable is unset; a non-numeric port
    // becomes 0 through toInt.
    d.servidor = qEnvironmentVariable("PAVIK_PG_HOST", "127.0.0.1");
    d.porta = qEnvironmentVariable("PAVIK_PG_PORTA", "5432").toInt();
    d.usuario = qEnvironmentVariable("PAVIK_PG_USUARIO", "postgres");
    d.senha = qEnvironmentVariable("PAVIK_PG_SENHA");
    d.banco = banco;
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    // Lets QApplication start without a display unless the caller already chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The process id keeps concurrent runs from dropping each other's databases.
    const QString banco = QStringLiteral("bench_migracoes_%1").arg(QCoreApplication::applicationPid());
    const QString bancoBruto = banco + "_libpq";
    const TAtualizacaoBanco& lista = ListaMigracoesPrograma();

    // If the first database fails, the second is never created, and the run exits with 1.
    if (!criaBanco(banco) || !criaBanco(bancoBruto)) return 1;

    QElapsedTimer t;
    t.start();
    AtualizaSistema(dados(banco), 0, true, false, false);
    const double primeira = t.nsecsElapsed() / 1e6;

    t.restart();
    // Same call on the now-migrated database, so this measures the path that finds nothing to
    // apply.
    AtualizaSistema(dados(banco), 0, true, false, false);
    const double emDia = t.nsecsElapsed() / 1e6;

    // raw libpq: the same statements and the same version writes, no window
    PGconn* c = PQconnectdb(conninfo(bancoBruto).constData());
    t.restart();
    for (int i = 0; i < lista.ListaAtualizacoes.Count(); ++i) {
        // Each entry's lines are joined and split back into single commands, each sent on its own;
        // failed commands do not stop the loop.
        for (const QString& comando : DivideScriptSQL(lista.ListaAtualizacoes[i].SQL().join('\n')))
            executa(c, comando.toUtf8());
        // The list index is written as the version after every entry.
        executa(c, "update configuracao set versaobanco = '" + QByteArray::number(i) + "'");
    }
    const double bruto = t.nsecsElapsed() / 1e6;
    PQfinish(c);

    delete EstadoAtualizacao().dm;
    // Runs any pending deferred deletions before the databases are dropped.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    apagaBanco(banco);
    apagaBanco(bancoBruto);

    std::printf("versões na lista:                      %d\n", lista.ListaAtualizacoes.Count());
    std::printf("primeira migração (lista inteira):     %9.1f ms\n", primeira);
    std::printf("execução num banco em dia:             %9.1f ms\n", emDia);
    std::printf("mesmos scripts por libpq, sem janela:  %9.1f ms\n", bruto);
    // A zero denominator prints 0 instead of dividing.
    std::printf("razão primeira / em dia:               %9.1f\n", emDia > 0 ? primeira / emDia : 0.0);
    std::printf("razão primeira / libpq:                %9.2f\n", bruto > 0 ? primeira / bruto : 0.0);
    return 0;
}
