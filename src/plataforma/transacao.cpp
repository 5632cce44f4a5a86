/*
 * Runs a callback inside the connection's open transaction, or inside one it opens and commits
 * itself, rolling back only its own when the callback raises.
 */
#include "plataforma/transacao.h"

#include "plataforma/conexao.h"

void EmTransacao(TConexao& conexao, const std::function<void()>& f, const std::function<void()>& aoFalhar) {
    const bool propria = !conexao.InTransaction();
    if (propria) conexao.StartTransaction();
    try {
        f();
        if (propria) conexao.Commit();
    } catch (...) {
        if (propria) {
            try {
                conexao.Rollback();
            } catch (...) {
            }
        }
        if (aoFalhar) {
            try {
                aoFalhar();
            } catch (...) {
            }
        }
        // Rethrows the callback's own exception; errors from the rollback or from aoFalhar were
        // swallowed above.
        throw;
    }
}
