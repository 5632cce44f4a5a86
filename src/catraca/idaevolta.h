#pragma once
// What the network costs a card. The controller waits a fixed time for the
// answer to its card, counted from when it sent it: the card's way to the
// program and the answer's way back both come out of that wait, so the
// round trip the link measures on its own connection (the kernel's smoothed
// estimate and its variation) is taken off it before anything else.
#include "catraca/prazocartao.h"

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
    bool conhecida = false;                 // false: the kernel said nothing (no socket)
};

// The kernel's figures for the connection of `fd` (TCP_INFO).
TIdaEVolta IdaEVoltaDe(int fd);

// How long the controller waits for an answer after sending its card.
inline constexpr std::chrono::milliseconds EsperaDaCatraca{3000};
// Besides the measured round trip: the program's own steps between the
// decision and the answer's write, and how late a look at the socket may be.
inline constexpr std::chrono::milliseconds FolgaDaRede{50};

// What the card's way in and its answer's way out cost together: the
// smoothed round trip and half its variation, and the margin above.
std::chrono::microseconds CustoDaRede(const TIdaEVolta& r);

// The last moment an answer to a card that arrived at `chegada` may leave
// and still reach the controller while it waits.
Relogio::time_point UltimaSaida(Relogio::time_point chegada, const TIdaEVolta& r);

// The card's deadline: its last moment to leave, and never later than
// `prazo` after its arrival (the program's own limit; zero or less: none,
// and then no limit at all).
TPrazoCartao PrazoDoCartao(Relogio::time_point chegada, std::chrono::milliseconds prazo, const TIdaEVolta& r);

// The moment an answer written at `enviada`, whose last moment to leave is
// `ultimaSaida`, makes the link reset if the controller has not yet
// acknowledged it: just before the kernel could send it again when that
// copy could no longer arrive in time; otherwise (the copy would) at its
// last moment to leave, for any later copy would not. The kernel sends it
// again at its retransmission timeout; while it is the last answer out, as
// a tail-loss probe after twice the round trip (and the controller's
// delayed acknowledgement, 200 ms, when it is `sozinha`, the only one
// unacknowledged); once a later answer went out (written at `seguinte`),
// as soon as the controller's acknowledgement of that one shows this one
// missing, which can come back as early as the shortest round trip after
// it.
Relogio::time_point MomentoDoReinicio(Relogio::time_point enviada, Relogio::time_point ultimaSaida,
                                      const TIdaEVolta& r, std::optional<Relogio::time_point> seguinte,
                                      bool sozinha);

// What a tail-loss probe waits beyond twice the round trip for a lone
// segment: the kernel's allowance for a delayed acknowledgement.
inline constexpr std::chrono::milliseconds EsperaDaSondaSozinha{200};

// How much before the kernel's next copy the link resets.
inline constexpr std::chrono::milliseconds AntecedenciaDoReinicio{30};

}  // namespace catraca
