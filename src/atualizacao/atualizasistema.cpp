/*
 * Fills the shared update state and runs the update steps in a fixed order. IniciaAtualizacao
 * records the running executable's name without ".exe", its folder and its version in
 * EstadoAtualizacao. It then builds a fresh update module wired to a new progress window and the
 * cloud settings. AtualizaSistema calls it, then the program check, then either the executable
 * copy followed by the migrations, or the migrations alone. Exceptions from the first two steps
 * are dropped, so the later steps still run whenever a module exists.
 */
#include "atualizacao/atualizasistema.h"

#include "plataforma/padroes.h"

#include <QCoreApplication>
#include <QFileInfo>

void IniciaAtualizacao(const TDadosConexaoBanco& conexao, int versao) {
    auto& e = EstadoAtualizacao();
    QString nome = QFileInfo(CaminhoExecutavel()).fileName();
    // Only the first, case-sensitive ".exe" is cut: "catraca.exe" becomes "catraca", while
    // "CATRACA.EXE" keeps its extension.
    const qsizetype exe = nome.indexOf(QLatin1String(".exe"));
    if (exe >= 0) nome.remove(exe, 4);
    e.nomePrograma = nome;
    e.pastaPrograma = PastaPrograma();
    e.versao = versao;
    // The module of the previous call is no longer used: free it with its connections.
    if (e.dm) e.dm->deleteLater();
    if (e.status) e.status->deleteLater();
    e.status = new TFStatusAtualizacao();
    e.dm = new TDMAtualizacao(QCoreApplication::instance());
    e.dm->Conexao = conexao;
    e.dm->Nuvem = LeConfigNuvem();
    e.dm->Status = e.status;
    e.dm->ConectaNuvem();
}

void AtualizaSistema(const TDadosConexaoBanco& conexao, int versao, bool pulaVerificacaoPrograma,
                     bool pulaAtualizacaoBanco, bool armazenaExecutavel) {
    try {
        IniciaAtualizacao(conexao, versao);
    } catch (...) {
    }
    try {
        // A true result means the new build was started and the quit is already queued, so nothing
        // else runs; an exception from the central database is dropped and the steps go on.
        if (!pulaVerificacaoPrograma && VerificaPrograma()) return;
    } catch (...) {
    }
    auto& e = EstadoAtualizacao();
    // IniciaAtualizacao may have thrown before creating the module; without one no step can run.
    if (!e.dm) return;
    if (armazenaExecutavel) {
        if (SincronizaExecutavel()) {
            if (!pulaAtualizacaoBanco) e.dm->AtualizaBanco(false);
            // With the offline option set to SIM, AtualizaBanco runs a second time with true,
            // after the pass with false.
            if (LeIni("PDVOFFLINE", "OPERAOFFLINE") == QLatin1String("SIM") && !pulaAtualizacaoBanco)
                e.dm->AtualizaBanco(true);
        } else {
            // When the executable cannot be kept in the database, the application is asked to end;
            // the request is queued, so it takes effect once the event loop runs.
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    } else if (!pulaAtualizacaoBanco) {
        e.dm->AtualizaBanco(false);
    }
}
