/*
 * The flag is stored with release order, then 1 is added to a nonblocking eventfd so that a poll
 * on Descritor wakes. Without a descriptor, only the flag reports the request.
 */
#include "catraca/sinalparada.h"

#include <QtGlobal>

#include <sys/eventfd.h>
#include <unistd.h>

TSinalParada::TSinalParada() : descritor_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TSinalParada::~TSinalParada() {
    if (descritor_ >= 0) ::close(descritor_);
}

void TSinalParada::Pede() {
    pedida_.store(true, std::memory_order_release);
    if (descritor_ >= 0) {
        const quint64 um = 1;
        [[maybe_unused]] const auto n = ::write(descritor_, &um, sizeof um);
    }
}
