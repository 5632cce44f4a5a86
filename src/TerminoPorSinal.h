#pragma once
// SIGTERM (the system shutting down, a service manager, `kill`) and SIGINT
// (Ctrl+C in a terminal) end the program through its own bounded close
// instead of killing it where it stands (a statement the server keeps
// waiting for a lock would otherwise still run once the lock is gone): the
// handler only wakes the window's thread, which runs `acao` there.
#include <functional>

// Installs the handler once; a later call replaces the action.
void InstalaTerminoPorSinal(std::function<void()> acao);

// A SIGTERM or SIGINT was taken (its action has run). The action's
// QCoreApplication::exit leaves every event loop running then, but one
// started later would not know of it: start-up looks here before each
// step (the main window, the main loop).
bool TerminoPorSinalPedido();
