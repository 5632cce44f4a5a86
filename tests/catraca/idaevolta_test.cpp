// What the measured round trip takes off a card's time, and when an answer
// still unacknowledged makes the link reset: plain arithmetic over the
// kernel's figures, case by case.
#include "catraca/idaevolta.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::chrono_literals;
using catraca::TIdaEVolta;
using Relogio = catraca::Relogio;

TIdaEVolta Rede(std::chrono::microseconds media, std::chrono::microseconds variacao, std::chrono::microseconds rto,
                std::chrono::microseconds minima = {}) {
    TIdaEVolta r;
    r.media = media;
    r.variacao = variacao;
    r.rto = rto;
    r.minima = minima;
    r.conhecida = true;
    return r;
}

long long Ms(Relogio::duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count() / 1000; }

}  // namespace

// The round trip the link charges a card and expects a copy of an answer to
// take: the kernel's smoothed figure and half its variation, or the link's
// own latest measure (an answer's write to its acknowledgement) when larger,
// once the connection measured an answer; before that the previous
// connection's estimate, raised to what the handshake itself took (its
// invented variation left out); nothing known, zero.
TEST(IdaEVoltaDoCartao, AEstimativaDaRede) {
    const struct Caso {
        const char* nome;
        TIdaEVolta kernel;
        std::chrono::milliseconds ultimaMedida, herdada;
        long long estimadaMs;
    } casos[] = {
        {"nada conhecido", {}, 0ms, 0ms, 0},
        {"só o aperto de mão", Rede(600ms, 300ms, 1600ms), 0ms, 0ms, 600},
        {"aperto de mão lento, com SYN reenviado", Rede(2402ms, 1201ms, 7200ms), 0ms, 0ms, 2402},
        {"aperto de mão lento, a conexão anterior sabia menos", Rede(2402ms, 1201ms, 7200ms), 0ms, 700ms, 2402},
        {"conexão anterior mais lenta que o aperto de mão", Rede(300ms, 150ms, 1000ms), 0ms, 1500ms, 1500},
        {"sem o núcleo, a anterior", {}, 0ms, 900ms, 900},
        {"medida própria menor: a do núcleo", Rede(1200ms, 100ms, 1600ms), 600ms, 900ms, 1250},
        // The path slowed: the kernel's estimate moves by an eighth of each
        // new measure, the link's own is the path as it is now.
        {"a rede ficou lenta: a medida própria", Rede(300ms, 100ms, 700ms), 1200ms, 0ms, 1200},
        {"medida própria sem o núcleo", {}, 1500ms, 300ms, 1500},
        {"a herdada não conta depois da primeira medida", Rede(300ms, 100ms, 700ms), 400ms, 2000ms, 400},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(catraca::IdaEVoltaEstimada(c.kernel, c.ultimaMedida, c.herdada).count() / 1000, c.estimadaMs);
    }
}

// The card's deadline, in milliseconds after its arrival: the controller's
// 3 s, less the round trip and a margin, and never past the program's own
// limit; and whether a card left without an answer was left so only by the
// round trip (its deadline the network's, the program's own not yet past).
TEST(IdaEVoltaDoCartao, TheRoundTripIsTakenOffTheCardsTime) {
    const struct Caso {
        const char* nome;
        std::chrono::microseconds idaEVolta;
        std::chrono::milliseconds prazo;
        bool limitado;
        long long limiteMs;
        bool pelaRede;  // past its deadline, 10 ms after it
    } casos[] = {
        {"rede desconhecida: o limite do programa", 0ms, 2000ms, true, 2000, false},
        {"laço local: o limite do programa", 75us, 2000ms, true, 2000, false},
        {"limite 2900 numa rede rápida", 22ms, 2900ms, true, 2900, false},
        {"limite 2900, 600 ms cada sentido", 1210ms, 2900ms, true, 3000 - 1210 - 50, true},
        {"limite 2000, 600 ms cada sentido", 1210ms, 2000ms, true, 3000 - 1210 - 50, true},
        {"2,4 s de ida e volta", 2400ms, 2000ms, true, 3000 - 2400 - 50, true},
        {"ida e volta maior que a espera: já passou", 3550ms, 2000ms, true, 3000 - 3550 - 50, true},
        {"sem limite do programa: nenhum", 1210ms, 0ms, false, 0, false},
    };
    const Relogio::time_point chegada = Relogio::now();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TPrazoCartao p = catraca::PrazoDoCartao(chegada, c.prazo, c.idaEVolta);
        EXPECT_EQ(p.Limitado(), c.limitado);
        if (c.limitado) {
            EXPECT_EQ(Ms(p.Limite() - chegada), c.limiteMs);
        }
        const Relogio::time_point depois = chegada + std::chrono::milliseconds(std::max(c.limiteMs, 0LL) + 10);
        EXPECT_EQ(catraca::SemRespostaPelaRede(chegada, c.prazo, c.idaEVolta, depois), c.pelaRede);
    }
    // Already past at its arrival: given up at once.
    EXPECT_TRUE(catraca::PrazoDoCartao(chegada, 2000ms, 3550ms).Passou());
    // Once the program's own limit has passed too (the card waited in the
    // socket, the lookup was slow), the round trip is not what left it
    // unanswered.
    EXPECT_FALSE(catraca::SemRespostaPelaRede(chegada, 2000ms, 1210ms, chegada + 2000ms));
}

// The earliest moment a byte the controller sent on a new connection can
// have arrived: when the kernel established it (the kernel's time since the
// connection last sent data, read before its first write, less a few of the
// kernel's clock ticks), never before the attempt began; the attempt's start
// when the kernel does not say.
TEST(IdaEVoltaDoCartao, UmaConexaoNovaDataSeusCartoesDesdeQueFoiEstabelecida) {
    const struct Caso {
        const char* nome;
        long long agoraMs;
        long long semEnviarMs;
        long long estabelecidaMs;
    } casos[] = {
        {"aperto de mão de 1,5 s, cartão logo depois", 1700, 200, 1700 - 200 - 10},
        {"aperto de mão rápido", 30, 2, 30 - 2 - 10},
        {"antes do início: o início", 500, 900, 0},
        {"o núcleo não disse", 1700, -1, 0},
    };
    const Relogio::time_point inicio = Relogio::now();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Ms(catraca::EstabelecidaEm(inicio, inicio + std::chrono::milliseconds(c.agoraMs),
                                             std::chrono::milliseconds(c.semEnviarMs)) -
                     inicio),
                  std::max(c.estabelecidaMs, 0LL));
    }
}

// The moment an answer still unacknowledged resets the link, in
// milliseconds after its card's arrival: just before the first copy the
// kernel could send after the card's last moment to leave.
// - The only answer unacknowledged: copies leave at the kernel's timers
//   alone, a tail probe (twice the round trip and 200 ms) when it comes
//   before the timeout, then the timeout from the latest copy, twice as long
//   each time; a copy before the last moment still arrives in time.
// - Others: the next copy is the timeout; for the last answer out, a tail
//   probe at twice the round trip; for an answer followed by another, the
//   shortest round trip after that one, when its acknowledgement can show
//   this one missing. Past that copy news may bring another at any moment:
//   if it still leaves in time, the link resets at the last moment.
TEST(IdaEVoltaDoCartao, AnUnacknowledgedAnswerResetsTheLinkBeforeALateCopy) {
    const struct Caso {
        const char* nome;
        TIdaEVolta rede;
        long long enviadaMs;
        long long ultimaSaidaMs;
        long long momentoMs;
        long long seguinteMs = -1;  // a later answer written then (< 0: none)
        bool sozinha = false;
        long long ultimaCopiaMs = -1;  // the lone answer's latest copy left then (< 0: none yet)
    } casos[] = {
        {"cópia pelo RTO, já tarde", Rede(1200ms, 20ms, 1400ms), 1000, 1740, 1000 + 1400 - 30},
        {"sonda de cauda antes do RTO", Rede(1200ms, 20ms, 5000ms), 1000, 1740, 1000 + 2400 - 30},
        {"cópia ainda a tempo: no último momento", Rede(20ms, 5ms, 220ms), 100, 2900, 2900 - 30},
        {"rede desconhecida: 200 ms", {}, 2900, 2950, 2900 + 200 - 30},
        {"resposta enviada depois do último momento", Rede(1500ms, 50ms, 1700ms), 1500, 1400, 1500 + 1700 - 30},
        // The lost answer of a cellular link: the next one, written 1.3 s
        // later, is acknowledged on a round trip much shorter than the
        // smoothed one, and the kernel resends this one on that news.
        {"seguinte confirmada antes do RTO", Rede(1500ms, 300ms, 3000ms, 650ms), 2, 1100, 1264 + 650 - 30, 1264},
        {"seguinte tão cedo que a cópia ainda chegaria", Rede(1500ms, 300ms, 3000ms, 650ms), 2, 1100, 1100 - 30, 200},
        {"seguinte escrita tarde: o RTO vem antes", Rede(1500ms, 300ms, 3000ms, 650ms), 2, 1100, 2 + 3000 - 30, 2600},
        {"seguinte sem ida e volta medida: logo que ela sai", {}, 2900, 2950, 2960 - 30, 2960},
        // The probe would carry the later answer, not this one.
        {"seguinte: sem sonda de cauda desta", Rede(1000ms, 20ms, 5000ms, 900ms), 0, 1000, 1500 + 900 - 30, 1500},
        // The only answer in flight.
        {"sozinha: sonda de cauda já tarde", Rede(1200ms, 20ms, 5000ms), 1000, 1740, 1000 + 2400 + 200 - 30, -1, true},
        {"sozinha: RTO já tarde, sem sonda", Rede(1500ms, 50ms, 1700ms), 0, 1400, 1700 - 30, -1, true},
        // A path that slowed: the kernel's figures still say fast, so its
        // probe and first timeouts leave early and arrive in time; the
        // first late one is the timeout after 1.6 s.
        {"sozinha: a rede ficou lenta, as cópias saem cedo", Rede(220ms, 370ms, 1700ms), 0, 1450,
         640 + 1700 - 30, -1, true},
        {"sozinha: rede rápida, a cópia tardia é a dos recuos", Rede(20ms, 5ms, 220ms), 100, 1000,
         100 + 220 + 440 + 880 - 30, -1, true},
        {"sozinha: já houve cópia, o RTO atual a partir dela", Rede(20ms, 5ms, 440ms), 100, 1700,
         900 + 440 + 880 - 30, -1, true, 900},
        // The kernel itself gives the connection up 3 s after the answer
        // left unacknowledged: the link resets before.
        {"sozinha: antes que o núcleo desista", Rede(20ms, 5ms, 220ms), 100, 2900, 100 + 3000 - 30, -1, true},
        {"antes que o núcleo desista", Rede(1600ms, 300ms, 4000ms), 100, 1000, 100 + 3000 - 30},
        {"laço local", Rede(50us, 25us, 200ms), 10, 2950, 10 + 3000 - 30, -1, true},
    };
    const Relogio::time_point chegada = Relogio::now();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto em = [&](long long ms) { return chegada + std::chrono::milliseconds(ms); };
        const Relogio::time_point m = catraca::MomentoDoReinicio(
            em(c.enviadaMs), em(c.ultimaSaidaMs), c.rede,
            c.seguinteMs < 0 ? std::nullopt : std::optional(em(c.seguinteMs)), c.sozinha,
            c.ultimaCopiaMs < 0 ? std::nullopt : std::optional(em(c.ultimaCopiaMs)));
        EXPECT_EQ(Ms(m - chegada), c.momentoMs);
    }
}
