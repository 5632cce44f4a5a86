#pragma once
// A queued signal hands its arguments to another thread inside an event that
// Qt copies and posts under a lock of its own. Qt is not built with the
// thread sanitizer, so that lock is invisible to it and every value handed
// over would look unsynchronised. These marks tell the sanitizer of the
// hand-over; in any other build they are nothing.
//
// Envia wraps the emission on the sending thread: what the sender wrote
// before it is seen by the receiver once that has called Recebe on the same
// channel. The copy Qt makes of the arguments during the emission is the
// hand-over itself and is not watched. Only for signals whose every
// connection is queued (a slot called directly would run unwatched too):
// such signals are connected only through Conecta, which connects them
// queued and has the slot call Recebe first thing.

#if defined(__SANITIZE_THREAD__)
#define PAVIK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PAVIK_TSAN 1
#endif
#endif

#ifdef PAVIK_TSAN
extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}
#endif

#include <QObject>

#include <utility>

namespace EntregaEntreThreads {

// One per direction of hand-over; only its address matters.
struct TCanal {
    char marca = 0;
};

// Everything written so far is for the receiver; Qt hands it over later
// (a future's end, say).
inline void Envia(TCanal& canal) {
#ifdef PAVIK_TSAN
    __tsan_release(&canal.marca);
#else
    (void)canal;
#endif
}

template <class Emite>
void Envia(TCanal& canal, Emite&& emite) {
#ifdef PAVIK_TSAN
    __tsan_release(&canal.marca);
    __tsan_ignore_thread_begin();
    emite();
    __tsan_ignore_thread_end();
#else
    (void)canal;
    emite();
#endif
}

inline void Recebe(TCanal& canal) {
#ifdef PAVIK_TSAN
    __tsan_acquire(&canal.marca);
#else
    (void)canal;
#endif
}

// Connects `sinal` of `emissor`, emitted through Envia(canal, ...) on another
// thread, to `funcao` run on the thread of `contexto`: always queued, and
// what the sender wrote before the emission is taken (Recebe) before the
// function sees the arguments.
template <class Emissor, class Sinal, class Funcao>
QMetaObject::Connection Conecta(TCanal& canal, const Emissor* emissor, Sinal sinal, const QObject* contexto,
                                Funcao funcao) {
    return QObject::connect(
        emissor, sinal, contexto,
        [&canal, funcao = std::move(funcao)](const auto&... argumentos) mutable {
            Recebe(canal);
            funcao(argumentos...);
        },
        Qt::QueuedConnection);
}

}  // namespace EntregaEntreThreads
