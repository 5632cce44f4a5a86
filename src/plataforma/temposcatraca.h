#pragma once
// The times of the turnstile link, in one place. Most follow from one fact,
// the controller's wait for the answer to its card; the rest are the
// kernel's own figures the link has to reckon with, and the link's own
// rhythm. Kept here, below both the link (catraca) and the settings
// (utilitarios), since both use them and neither may include the other.
#include <chrono>

namespace catraca {

// How long the controller waits for an answer after sending its card.
inline constexpr std::chrono::milliseconds EsperaDaCatraca{3000};

// --- The card's deadline ---------------------------------------------------

// Besides the round trip: the program's own steps between the decision and
// the answer's write, and how late a look at the socket may be.
inline constexpr std::chrono::milliseconds FolgaDaRede{50};
// What the longest deadline the settings accept leaves of the controller's
// wait: room for the answer's way back on a fast path.
inline constexpr std::chrono::milliseconds MargemDoPrazoMaximo{100};
// The deadline a card gets when the settings say nothing ([catraca]
// prazoconsulta), and the shortest and longest they may give: the longest
// stays within the controller's wait, the shortest still leaves a lookup.
inline constexpr std::chrono::milliseconds PrazoDecisaoPadrao{2000};
inline constexpr std::chrono::milliseconds PrazoDecisaoMinimo{100};
inline constexpr std::chrono::milliseconds PrazoDecisaoMaximo = EsperaDaCatraca - MargemDoPrazoMaximo;

// --- An answer in flight ---------------------------------------------------

// While an answer is unacknowledged the kernel gives the connection up once
// its oldest unacknowledged data has waited this long (the socket's user
// timeout): past the controller's wait such an answer is of no use.
inline constexpr std::chrono::milliseconds LimiteSemConfirmacao = EsperaDaCatraca;
// The kernel's shortest retransmission timeout (Linux's TCP_RTO_MIN): no
// copy of an unacknowledged segment is sent again sooner than this.
inline constexpr std::chrono::milliseconds RtoMinimo{200};
// What a tail-loss probe waits beyond twice the round trip for a lone
// segment: the kernel's allowance for a delayed acknowledgement
// (TCP_DELACK_MAX).
inline constexpr std::chrono::milliseconds EsperaDaSondaSozinha{200};
// How much before the kernel's next copy the link resets: a look that comes
// this much late still resets in time.
inline constexpr std::chrono::milliseconds AntecedenciaDoReinicio{30};
// How coarse the kernel's clock for the time since a connection last sent
// data may be (a few of its ticks).
inline constexpr std::chrono::milliseconds GraoDoRelogioDoKernel{10};

// --- The link's own looks --------------------------------------------------

// How often the link looks at its socket while nothing else does (a
// database wait of its owner looks as often): how stale the moment a card
// is dated from may be.
inline constexpr std::chrono::milliseconds IntervaloEspia{50};
// How late such a look may come besides its interval (a timer's slack, a
// busy thread): a reset that falls before the next look plus this is made
// now.
inline constexpr std::chrono::milliseconds AtrasoDaOlhada{10};
// The same for a look made on its own timer, at the reset's moment: only
// the timer's own slack.
inline constexpr std::chrono::milliseconds FolgaDoTemporizador{2};

// --- Keep-alive and connecting ---------------------------------------------

// Keep-alive: a silent link is probed after this long idle, then every
// interval, and given up when that many probes in a row go unanswered: a
// silence shorter than the probes' span (20 s) never ends the link, and a
// path that died is found 28 s after it last spoke.
inline constexpr std::chrono::seconds KeepAliveOcioso{6};
inline constexpr std::chrono::seconds KeepAliveIntervalo{2};
inline constexpr int KeepAliveSondas = 11;
// A connection attempt the other end never answers is given up after this
// long: the kernel sends its SYN again 1, 3 and 7 s after the first, so up
// to three lost ones still leave the last a second to be answered.
inline constexpr std::chrono::milliseconds TempoConexao{8000};
// The silence an idle link survives, counted from when the controller was
// last heard: keep-alive gives the path up this long into it (its last
// probe leaves 2 s before).
inline constexpr std::chrono::milliseconds SilencioSobrevivido = KeepAliveOcioso + KeepAliveIntervalo * KeepAliveSondas;
// After a reset of its own the link keeps trying to connect for at least
// this long (its keep-alive probes' span), and in any case until the silence
// since the controller was last heard has lasted SilencioSobrevivido: a
// reset of its own never makes the link more fragile than an idle one.
inline constexpr std::chrono::milliseconds JanelaReconexao = KeepAliveIntervalo * (KeepAliveSondas - 1);
// Between two such attempts when one failed at once (refused, say): the
// controller is not hammered while it restarts.
inline constexpr std::chrono::milliseconds PausaReconexao{1000};

}  // namespace catraca
