#pragma once
// What the network costs a card. The controller waits a fixed time for the
// answer to its card, counted from when it sent it: the card's way to the
// program and the answer's way back both come out of that wait, so the
// round trip of the path is taken off it before anything else.
//
// Two clocks are modelled apart. When a copy of an answer LEAVES is the
// kernel's choice, made from its own figures (smoothed round trip,
// retransmission timeout), which lag behind a path that changes speed. When
// it would ARRIVE is the path's, best known from the link's own latest
// answer: the time from when the kernel sent it to its acknowledgement. The
// rules these serve are listed at the head of catraca/clientegprs.h.
#include "catraca/prazocartao.h"
#include "plataforma/temposcatraca.h"

#include <QtGlobal>

#include <chrono>
#include <optional>

namespace catraca {

using Relogio = std::chrono::steady_clock;

// The round trip as the kernel keeps it for one connection.
struct TIdaEVolta {
    std::chrono::microseconds media{0};     // smoothed round trip
    std::chrono::microseconds variacao{0};  // its mean deviation
    std::chrono::microseconds rto{0};       // when an unacknowledged segment is sent again
    std::chrono::microseconds minima{0};    // the shortest round trip seen lately
    // Consecutive retransmission timeouts so far (`rto` is the base timeout
    // doubled that many times).
    int recuos = 0;
    // Since the connection last sent data (before its first answer: since
    // it was established); negative when the kernel did not say.
    std::chrono::milliseconds semEnviar{-1};
    // Since the controller was last heard on the connection (data or an
    // acknowledgement); negative when the kernel did not say.
    std::chrono::milliseconds semReceber{-1};
    // The right edge of the window the controller advertised: the bytes it
    // acknowledged (the handshake counts one) plus its window; -1 when the
    // kernel does not say (before Linux 6.2).
    qint64 bordaDaJanela = -1;
    bool conhecida = false;                 // false: the kernel said nothing (no socket)
};

// The kernel's figures for the connection of `fd` (TCP_INFO). The times
// (EsperaDaCatraca, LimiteSemConfirmacao, ...) are in
// plataforma/temposcatraca.h.
TIdaEVolta IdaEVoltaDe(int fd);

// The path's round trip as the link knows it on one connection: what a
// card is charged and what a copy of an answer takes to arrive.
// - Once the connection has measured an answer (`ultimaMedida` > 0): the
//   larger of the kernel's smoothed round trip plus half its variation and
//   that measure, so a path that slows is known after one answer over it.
// - Before that: the estimate the link had on its previous connection to
//   the same controller (`herdada`, 0 when none), raised to what the
//   handshake itself took; the kernel's variation after that single measure
//   is its own guess (half the measure), not a measure, and is left out, so
//   a handshake never sets a limit that its own round trip would not.
// Zero when nothing is known.
std::chrono::microseconds IdaEVoltaEstimada(const TIdaEVolta& kernel, std::chrono::microseconds ultimaMedida,
                                            std::chrono::microseconds herdada);

// The last moment an answer to a card that arrived at `chegada` may leave
// and still reach the controller while it waits, on a path of round trip
// `idaEVolta`.
Relogio::time_point UltimaSaida(Relogio::time_point chegada, std::chrono::microseconds idaEVolta);

// The card's deadline: its last moment to leave, and never later than
// `prazo` after its arrival (the program's own limit; zero or less: none,
// and then no limit at all).
TPrazoCartao PrazoDoCartao(Relogio::time_point chegada, std::chrono::milliseconds prazo,
                           std::chrono::microseconds idaEVolta);

// Whether a card that gets no answer went without it only because of the
// round trip: its deadline was the network's (earlier than the program's
// own limit), and at `agora` the program's own limit had not yet passed.
bool SemRespostaPelaRede(Relogio::time_point chegada, std::chrono::milliseconds prazo,
                         std::chrono::microseconds idaEVolta, Relogio::time_point agora);

// The moment an answer written at `enviada`, whose last moment to leave is
// `ultimaSaida`, makes the link reset if the controller has not yet
// acknowledged it: just before the first copy of it the kernel could send
// after that last moment (a copy that leaves before it still arrives in
// time), and never later than the kernel's own give-up
// (LimiteSemConfirmacao after it was written: the link's own reset must come
// first, or the loss would be the operator's to mend). `r` holds the kernel's
// figures, `minima` the shortest round trip.
// - The only answer unacknowledged (`sozinha`, the last out): its copies
//   leave at the kernel's timers alone. A tail-loss probe after twice the
//   smoothed round trip and the controller's delayed acknowledgement
//   (200 ms), when that comes before the retransmission timeout; otherwise,
//   and after any copy (the latest left at `ultimaCopia`), the timeout
//   again, twice as long each time.
// - Otherwise, a copy may also leave on news from the controller: the
//   retransmission timeout, a tail-loss probe at twice the round trip for
//   the last answer out, or, once a later answer went out (written at
//   `seguinte`), as soon as the acknowledgement of that one shows this one
//   missing, which can come back as early as the shortest round trip after
//   it. Past the next of those, any moment may bring one: when that next
//   copy still leaves in time, the link resets at the last moment.
Relogio::time_point MomentoDoReinicio(Relogio::time_point enviada, Relogio::time_point ultimaSaida,
                                      const TIdaEVolta& r, std::optional<Relogio::time_point> seguinte,
                                      bool sozinha, std::optional<Relogio::time_point> ultimaCopia = std::nullopt);

// The earliest moment anything the controller sends on a new connection can
// have arrived: when the connection was established (the kernel's time since
// it last sent data, `semEnviar`, read at `agora` before the connection's
// first write, less the coarseness of its clock), and never before the
// attempt began at `inicio`. `inicio` when the kernel did not say.
Relogio::time_point EstabelecidaEm(Relogio::time_point inicio, Relogio::time_point agora,
                                   std::chrono::milliseconds semEnviar);

}  // namespace catraca
