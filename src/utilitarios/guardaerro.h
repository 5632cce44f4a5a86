#pragma once
// The error guard of the forms and the module routines: a routine runs its
// work under it, and an error that escapes is written to the error log with
// the routine's module, table and name, then shown through the alert seam.
#include <QString>
#include <functional>

// Runs `f`. An error it raises (std::exception) is written to the error log
// (module, table, routine, the error's message) and shown in an alert
// (TAPressioneESC). True when `f` ran to its end, false after a logged error.
// A log that cannot be written is not caught here: its EInOutError goes on to
// the caller, as GravaLogErro raises it.
bool GuardaErro(const QString& modulo, const QString& tabela, const QString& rotina, const std::function<void()>& f);

// The same, but the error's message is only logged; the alert shows `aviso`
// instead (the deletions' "Não Foi Possível Excluir ..."). An empty `aviso`
// shows nothing.
bool GuardaErroComAviso(const QString& modulo, const QString& tabela, const QString& rotina, const QString& aviso,
                        const std::function<void()>& f);
