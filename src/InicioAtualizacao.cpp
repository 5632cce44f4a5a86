/*
 * Glue between login and the update code. VerificaAtualizacaoNoLogin starts the updater only when
 * VerificaAtualizacaoAPI returns true. ExecutaMigracoes copies the live settings of
 * DMConexao->DBPostgres into TDadosConexaoBanco, runs AtualizaSistema with them, and then checks
 * remove_acento on that same connection object.
 */
#include "InicioAtualizacao.h"

#include "TerminoPorSinal.h"
#include "atualizacao/atualizasistema.h"
#include "atualizacao/executormigracoes.h"
#include "atualizacao/servicoatualizacao.h"
#include "dados/dbDMConexao.h"
#include "utilitarios/funcoesuteis.h"

void VerificaAtualizacaoNoLogin() {
    if (VerificaAtualizacaoAPI()) ExecutaAtualizador();
}

namespace {

// remove_acento missing from a database past its script's position (see
// RecriaRemoveAcentoSeFaltar) is created again, and the error log says so.
void recriaRemoveAcento(TConexao& db) {
    // Skipped on MySQL and once a termination signal has been taken, so a connect does not hold up
    // the close.
    if (db.EhMySQL() || TerminoPorSinalPedido()) return;
    try {
        if (!db.Connected()) db.Connect();
        const TRecriacaoRemoveAcento r = RecriaRemoveAcentoSeFaltar(db.Banco(), ListaMigracoesPrograma());
        // Nothing is logged unless a recreation was attempted. r.criada picks the success or the
        // failure text, and the failure text joins the errors with " | ".
        if (!r.executada) return;
        const QString mensagem =
            r.criada ? QStringLiteral("A função remove_acento não existia no banco %1 (versão do esquema além da "
                                      "posição %2): foi criada com o script desta versão.")
                           .arg(db.Database())
                           .arg(PosicaoRemoveAcento)
                     : QStringLiteral("A função remove_acento não existe no banco %1 e não pôde ser criada: %2")
                           .arg(db.Database(), r.erros.join(QStringLiteral(" | ")));
        GravaLogErro(QStringLiteral("Migracoes"), QString(), QStringLiteral("ExecutaMigracoes"), mensagem, false);
    } catch (const std::exception&) {
        // the log could not be written: the login goes on
    }
}

}  // namespace

void ExecutaMigracoes() {
    TConexao* db = DMConexao->DBPostgres;
    TDadosConexaoBanco c;
    c.servidor = db->Server();
    c.porta = db->Port();
    c.usuario = db->Username();
    c.senha = db->Password();
    c.banco = db->Database();
    AtualizaSistema(c, 0, true, false, false);
    // Runs after AtualizaSistema, reconnecting the application's connection if it is no longer
    // connected.
    recriaRemoveAcento(*db);
}
