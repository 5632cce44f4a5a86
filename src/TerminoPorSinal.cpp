/*
 * Turns SIGTERM and SIGINT into an event on the application's thread. The handler writes one byte
 * into a socket pair, and a QSocketNotifier on the other end drains it, sets the flag and runs the
 * stored action.
 */
#include "TerminoPorSinal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Index 0 is written by the handler and index 1 is watched by the notifier. -1 means the pair was
// never created.
int parSinal[2] = {-1, -1};
std::function<void()> acaoTermino;
bool terminoPedido = false;

void aoSinal(int) {
    // Only what a signal handler may do: one write to the pair.
    const int salvo = errno;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(parSinal[0], &c, 1);
    errno = salvo;
}

}  // namespace

void InstalaTerminoPorSinal(std::function<void()> acao) {
    acaoTermino = std::move(acao);
    // Once the pair exists, a later call only swaps the action.
    if (parSinal[0] >= 0) return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, parSinal) != 0) return;
    auto* notificador = new QSocketNotifier(parSinal[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notificador, &QSocketNotifier::activated, notificador, [] {
        char lidos[16];
        // That end is non-blocking, so it reads until empty. Several signals that arrive together
        // cause a single run of the action.
        while (::read(parSinal[1], lidos, sizeof lidos) > 0) {
        }
        terminoPedido = true;
        if (acaoTermino) acaoTermino();
    });
    struct sigaction sa {};
    sa.sa_handler = aoSinal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

bool TerminoPorSinalPedido() { return terminoPedido; }
