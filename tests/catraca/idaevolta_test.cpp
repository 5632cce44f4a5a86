// What the measured round trip takes off a card's time, and when an answer
// still unacknowledged makes the link reset: plain arithmetic over the
// kernel's figures, case by case.
#include "catraca/idaevolta.h"

#include <gtest/gtest.h>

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

// The card's deadline, in milliseconds after its arrival: the controller's
// 3 s, less the round trip (smoothed, and half its variation) and a margin,
// and never past the program's own limit.
TEST(IdaEVoltaDoCartao, TheRoundTripIsTakenOffTheCardsTime) {
    const struct Caso {
        const char* nome;
        TIdaEVolta rede;
        std::chrono::milliseconds prazo;
        bool limitado;
        long long limiteMs;
    } casos[] = {
        {"rede desconhecida: o limite do programa", {}, 2000ms, true, 2000},
        {"laço local: o limite do programa", Rede(50us, 25us, 200ms), 2000ms, true, 2000},
        {"limite 2900 numa rede rápida", Rede(20ms, 5ms, 220ms), 2900ms, true, 2900},
        {"limite 2900, 600 ms cada sentido", Rede(1200ms, 20ms, 1400ms), 2900ms, true, 3000 - 1200 - 10 - 50},
        {"limite 2000, 600 ms cada sentido", Rede(1200ms, 20ms, 1400ms), 2000ms, true, 3000 - 1200 - 10 - 50},
        {"primeira medida, 2,2 s de ida e volta", Rede(2200ms, 1100ms, 6600ms), 2000ms, true, 3000 - 2200 - 550 - 50},
        {"ida e volta maior que a espera: já passou", Rede(3500ms, 100ms, 3900ms), 2000ms, true, 3000 - 3500 - 50 - 50},
        {"sem limite do programa: nenhum", Rede(1200ms, 20ms, 1400ms), 0ms, false, 0},
    };
    const Relogio::time_point chegada = Relogio::now();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TPrazoCartao p = catraca::PrazoDoCartao(chegada, c.prazo, c.rede);
        EXPECT_EQ(p.Limitado(), c.limitado);
        if (c.limitado) {
            EXPECT_EQ(Ms(p.Limite() - chegada), c.limiteMs);
        }
    }
    // Already past at its arrival: given up at once.
    EXPECT_TRUE(catraca::PrazoDoCartao(chegada, 2000ms, Rede(3500ms, 100ms, 3900ms)).Passou());
}

// The moment an answer still unacknowledged resets the link, in
// milliseconds after its card's arrival: just before the kernel's next copy
// when that copy would leave past the card's last moment; otherwise at that
// last moment. The next copy: the retransmission timeout; for the last
// answer out, a tail probe at twice the round trip (200 ms more when it is
// the only one); for an answer followed by another, the shortest round trip
// after that one, when its acknowledgement can show this one missing.
TEST(IdaEVoltaDoCartao, AnUnacknowledgedAnswerResetsTheLinkBeforeALateCopy) {
    const struct Caso {
        const char* nome;
        TIdaEVolta rede;
        long long enviadaMs;
        long long ultimaSaidaMs;
        long long momentoMs;
        long long seguinteMs = -1;  // a later answer written then (< 0: none)
        bool sozinha = false;
    } casos[] = {
        {"cópia pelo RTO, já tarde", Rede(1200ms, 20ms, 1400ms), 1000, 1740, 1000 + 1400 - 30},
        {"sonda de cauda antes do RTO", Rede(1200ms, 20ms, 5000ms), 1000, 1740, 1000 + 2400 - 30},
        {"sonda de cauda, única sem confirmação", Rede(1200ms, 20ms, 5000ms), 1000, 1740, 1000 + 2400 + 200 - 30,
         -1, true},
        {"cópia ainda a tempo: no último momento", Rede(20ms, 5ms, 220ms), 100, 2900, 2900 - 30},
        {"laço local", Rede(50us, 25us, 200ms), 10, 2950, 2950 - 30, -1, true},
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
    };
    const Relogio::time_point chegada = Relogio::now();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Relogio::time_point m = catraca::MomentoDoReinicio(
            chegada + std::chrono::milliseconds(c.enviadaMs), chegada + std::chrono::milliseconds(c.ultimaSaidaMs),
            c.rede,
            c.seguinteMs < 0 ? std::nullopt : std::optional(chegada + std::chrono::milliseconds(c.seguinteMs)),
            c.sozinha);
        EXPECT_EQ(Ms(m - chegada), c.momentoMs);
    }
}
