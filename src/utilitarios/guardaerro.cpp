/*
 * Both guards run the caller's work in a try block and turn a std::exception into one error-log
 * entry; they differ only in what the user sees afterwards. Exceptions of other types pass through
 * uncaught.
 */
#include "utilitarios/guardaerro.h"

#include "plataforma/excecao.h"
#include "utilitarios/funcoesuteis.h"

bool GuardaErro(const QString& modulo, const QString& tabela, const QString& rotina, const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        GravaLogErro(modulo, tabela, rotina, MensagemDe(e), true);
        return false;
    }
}

bool GuardaErroComAviso(const QString& modulo, const QString& tabela, const QString& rotina, const QString& aviso,
                        const std::function<void()>& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        GravaLogErro(modulo, tabela, rotina, MensagemDe(e), false);
        if (!aviso.isEmpty()) ExibeAlerta(aviso, TAPressioneESC);
        return false;
    }
}
