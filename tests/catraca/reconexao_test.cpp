// When the link connects again by itself, for how long, and when it stops:
// the faults the stop is for, and the working links it must leave alone.
#include "catraca/reconexao.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using catraca::TMotivoReinicio;
using catraca::TReconexao;

namespace {

const TReconexao::Relogio::time_point T0 = TReconexao::Relogio::time_point{} + 1000h;

catraca::TConexaoVista Vista(bool leu) {
    catraca::TConexaoVista v;
    v.catracaLeu = leu;
    v.ouvidaEm = T0;
    return v;
}

}  // namespace

// Each case: resets in order, each with whether the controller read on the
// connection it ended; which one (if any) stops the link.
TEST(Reconexao, OnlyAControllerThatTakesNoAnswerAtAllStopsTheLink) {
    using M = TMotivoReinicio;
    struct Reinicio {
        M motivo;
        bool leu;
    };
    const struct {
        const char* nome;
        std::vector<Reinicio> reinicios;
        int paraNo;  // 1-based; 0: never stops
    } casos[] = {
        {"nunca lê: parou de ler três vezes", {{M::CatracaNaoLe, false}, {M::CatracaNaoLe, false}, {M::CatracaNaoLe, false}}, 3},
        {"nunca lê: respostas tomadas em parte", {{M::EnvioParcial, false}, {M::CatracaNaoLe, false}, {M::EnvioParcial, false}}, 3},
        {"lê e para, muitas vezes", std::vector<Reinicio>(8, {M::CatracaNaoLe, true}), 0},
        {"caminho lento: respostas que chegariam tarde", std::vector<Reinicio>(8, {M::RespostaAtrasaria, false}), 0},
        {"caminho lento: medir de novo", std::vector<Reinicio>(8, {M::MedirDeNovo, false}), 0},
        {"caminho lento e depois rápido",
         {{M::RespostaAtrasaria, false}, {M::MedirDeNovo, false}, {M::MedirDeNovo, false}, {M::MedirDeNovo, false}},
         0},
        {"uma conexão em que leu recomeça a conta",
         {{M::CatracaNaoLe, false}, {M::CatracaNaoLe, false}, {M::CatracaNaoLe, true}, {M::CatracaNaoLe, false},
          {M::CatracaNaoLe, false}, {M::EnvioParcial, false}},
         6},
        {"o caminho não recomeça a conta nem a soma",
         {{M::CatracaNaoLe, false}, {M::MedirDeNovo, false}, {M::CatracaNaoLe, false}, {M::RespostaAtrasaria, false},
          {M::CatracaNaoLe, false}},
         5},
        {"lida numa conexão que o caminho reiniciou",
         {{M::CatracaNaoLe, false}, {M::CatracaNaoLe, false}, {M::RespostaAtrasaria, true}, {M::CatracaNaoLe, false},
          {M::CatracaNaoLe, false}},
         0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TReconexao r;
        r.PeloOperador();
        int paraNo = 0;
        for (size_t i = 0; i < c.reinicios.size() && paraNo == 0; ++i) {
            const bool reconecta = r.Reinicia(c.reinicios[i].motivo, Vista(c.reinicios[i].leu), T0);
            EXPECT_EQ(r.Ativa(), reconecta);
            if (!reconecta) paraNo = static_cast<int>(i) + 1;
            else r.Conectou();
        }
        EXPECT_EQ(paraNo, c.paraNo);
        if (c.paraNo) {
            EXPECT_EQ(r.ConexoesSemLeitura(), TReconexao::ConexoesSemLeituraMax);
        }
    }
    // The operator's own "Conectar" starts the count again.
    TReconexao r;
    EXPECT_TRUE(r.Reinicia(TMotivoReinicio::CatracaNaoLe, Vista(false), T0));
    EXPECT_TRUE(r.Reinicia(TMotivoReinicio::CatracaNaoLe, Vista(false), T0));
    r.PeloOperador();
    EXPECT_FALSE(r.Ativa());
    EXPECT_TRUE(r.Reinicia(TMotivoReinicio::CatracaNaoLe, Vista(false), T0));
    EXPECT_TRUE(r.Reinicia(TMotivoReinicio::CatracaNaoLe, Vista(false), T0));
    EXPECT_FALSE(r.Reinicia(TMotivoReinicio::CatracaNaoLe, Vista(false), T0));
    EXPECT_EQ(catraca::TextoParada(r.ConexoesSemLeitura()),
              QStringLiteral("A catraca não leu nenhuma resposta em 3 conexões seguidas; o sistema deixou de "
                             "reconectar. Verifique a catraca e conecte novamente."));
}

// Whether the controller read: its window's right edge moved on.
TEST(Reconexao, TheControllerReadWhenItsWindowMovedOn) {
    const struct {
        qint64 inicial, maxima;
        bool confirmou, leu;
    } casos[] = {
        {2049, 2049, true, false},  // acknowledged, held unread in its buffer
        {2049, 3093, true, true},   // read some, then stalled
        {2049, 2050, false, true},
        {-1, -1, true, true},       // the kernel does not say: an acknowledged answer counts
        {-1, -1, false, false},
        {2049, -1, false, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(catraca::CatracaLeu(c.inicial, c.maxima, c.confirmou), c.leu)
            << c.inicial << " " << c.maxima << " " << c.confirmou;
}

// The reconnection lasts its window at least, and until the silence since
// the controller was last heard is what an idle link survives.
TEST(Reconexao, ItLastsAtLeastAsLongAsAnIdleLinkSurvivesTheSilence) {
    const struct {
        const char* nome;
        std::optional<std::chrono::milliseconds> ouvidaHa;
        std::chrono::milliseconds dura;
    } casos[] = {
        {"resposta em voo: reinício 3 s depois do cartão", 3000ms, catraca::SilencioSobrevivido - 3000ms},
        {"ouvida agora", 0ms, catraca::SilencioSobrevivido},
        {"silêncio já longo", 15000ms, catraca::JanelaReconexao},
        {"núcleo não diz", std::nullopt, catraca::JanelaReconexao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TReconexao r;
        catraca::TConexaoVista v;
        if (c.ouvidaHa) v.ouvidaEm = T0 - *c.ouvidaHa;
        ASSERT_TRUE(r.Reinicia(TMotivoReinicio::RespostaAtrasaria, v, T0));
        ASSERT_TRUE(r.Ate());
        EXPECT_EQ(*r.Ate() - T0, c.dura);
    }
    EXPECT_EQ(catraca::SilencioSobrevivido, 28000ms);
    EXPECT_EQ(catraca::JanelaReconexao, 20000ms);
}

// Each attempt is cut to the window's end; one that failed at once waits a
// pause, one that waited its time is followed at once; past the end, the
// report names the whole time tried and what the attempts met.
TEST(Reconexao, AttemptsAreCutToTheWindowAndTheEndIsReportedOnce) {
    TReconexao r;
    EXPECT_EQ(r.LimiteDaTentativa(T0), catraca::TempoConexao);
    ASSERT_TRUE(r.Reinicia(TMotivoReinicio::EnvioParcial, Vista(false), T0));
    const auto fim = T0 + catraca::SilencioSobrevivido;
    EXPECT_EQ(r.LimiteDaTentativa(T0), catraca::TempoConexao);
    EXPECT_EQ(r.LimiteDaTentativa(fim - 3000ms), 3000ms);
    EXPECT_EQ(r.LimiteDaTentativa(fim + 5000ms), 1ms);

    const catraca::TFalha recusada = catraca::FalhaDaTentativa(QAbstractSocket::ConnectionRefusedError, {});
    const catraca::TFalha semResposta = catraca::TentativaSemRespostaEm(8000ms);
    const catraca::TFalha outra = catraca::FalhaDaTentativa(QAbstractSocket::NetworkError, QStringLiteral("Network unreachable"));
    EXPECT_EQ(semResposta.tipo, catraca::TTipoFalha::SemResposta);
    EXPECT_EQ(outra.tipo, catraca::TTipoFalha::RedeInacessivel);
    const struct {
        catraca::TFalha falha;
        std::chrono::milliseconds quando, pausa;
        const char* linha;
    } passos[] = {
        {recusada, 100ms, catraca::PausaReconexao, "A catraca recusou a conexão. Tentando novamente."},
        {semResposta, 9000ms, 0ms, "A catraca não respondeu à conexão em 8 s. Tentando novamente."},
        {outra, 10000ms, catraca::PausaReconexao, "A rede até a catraca está inacessível. Tentando novamente."},
        {recusada, catraca::SilencioSobrevivido - 400ms, 400ms, "A catraca recusou a conexão. Tentando novamente."},
    };
    for (const auto& p : passos) {
        const TReconexao::TDepoisDaFalha d = r.Falhou(p.falha, T0 + p.quando);
        EXPECT_FALSE(d.desiste);
        EXPECT_EQ(d.pausa, p.pausa) << p.linha;
        EXPECT_EQ(d.linha, QString::fromUtf8(p.linha));
    }
    const TReconexao::TDepoisDaFalha d = r.Falhou(semResposta, fim + 1ms);
    EXPECT_TRUE(d.desiste);
    EXPECT_FALSE(r.Ativa());
    EXPECT_EQ(d.linha, QStringLiteral("A conexão com a catraca não foi restabelecida durante 29 s (5 tentativas: 2 "
                                      "recusadas, 2 sem resposta, 1 com a falha \"A rede até a catraca está "
                                      "inacessível.\")."));
}
