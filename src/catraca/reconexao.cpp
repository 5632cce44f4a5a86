/*
 * Tracks the link's reconnection after one of its own resets. Reinicia opens a window,
 * LimiteDaTentativa bounds each attempt inside it, and Falhou counts failures by kind and either
 * pauses or gives up with a summary. PeloOperador and Termina close the window.
 * FConexoesSemLeitura persists across resets and counts the connections in a row the controller
 * did not read; reaching ConexoesSemLeituraMax stops reconnecting until the operator acts.
 */
#include "catraca/reconexao.h"

#include <algorithm>

namespace catraca {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

bool ReinicioPelaCatraca(TMotivoReinicio motivo) {
    switch (motivo) {
    case TMotivoReinicio::EnvioParcial:
    case TMotivoReinicio::CatracaNaoLe:
        // These two resets are charged to the controller; the other two are the link's own timing
        // decisions.
        return true;
    case TMotivoReinicio::RespostaAtrasaria:
    case TMotivoReinicio::MedirDeNovo:
        break;
    }
    return false;
}

bool CatracaLeu(qint64 bordaInicial, qint64 bordaMaxima, bool confirmou) {
    // When either window edge is unknown (-1), only the acknowledgement flag can tell.
    if (bordaInicial < 0 || bordaMaxima < 0) return confirmou;
    // An edge that moved means the controller acknowledged bytes or opened its window, so it read.
    return bordaMaxima > bordaInicial;
}

void TReconexao::PeloOperador() {
    FConexoesSemLeitura = 0;
    FAte.reset();
}

void TReconexao::Termina() { FAte.reset(); }

bool TReconexao::Reinicia(TMotivoReinicio motivo, const TConexaoVista& vista, Relogio::time_point agora) {
    // A read clears the count. A reset blamed on the controller adds one, and any other reset
    // leaves the count as it stands.
    if (vista.catracaLeu)
        FConexoesSemLeitura = 0;
    else if (ReinicioPelaCatraca(motivo))
        ++FConexoesSemLeitura;
    if (FConexoesSemLeitura >= ConexoesSemLeituraMax) {
        // A controller that takes connections and no answer: connecting
        // again would only go round the same circle.
        FAte.reset();
        return false;
    }
    Relogio::time_point ate = agora + JanelaReconexao;
    // The window stretches to at least SilencioSobrevivido after the controller was last heard.
    if (vista.ouvidaEm) ate = std::max(ate, *vista.ouvidaEm + SilencioSobrevivido);
    FAte = ate;
    FInicio = agora;
    FRecusadas = FSemResposta = FOutras = 0;
    FUltimaOutra.clear();
    return true;
}

milliseconds TReconexao::LimiteDaTentativa(Relogio::time_point agora) const {
    if (!FAte) return TempoConexao;
    // At least 1 ms, so an attempt is never given zero or a negative time; 300 ms left gives 300
    // ms.
    return std::clamp(duration_cast<milliseconds>(*FAte - agora), milliseconds(1), TempoConexao);
}

TReconexao::TDepoisDaFalha TReconexao::Falhou(const TFalha& falha, Relogio::time_point agora) {
    switch (falha.tipo) {
    case TTipoFalha::Recusada:
        ++FRecusadas;
        break;
    case TTipoFalha::SemResposta:
        ++FSemResposta;
        break;
    default:
        ++FOutras;
        FUltimaOutra = falha.texto;
        break;
    }
    TDepoisDaFalha d;
    const milliseconds resta = FAte ? duration_cast<milliseconds>(*FAte - agora) : milliseconds(0);
    if (resta.count() > 0) {
        // An attempt that went unanswered already waited its time, so it gets no pause; other
        // failures pause at most for what remains.
        d.pausa = falha.tipo == TTipoFalha::SemResposta ? milliseconds(0) : std::min(PausaReconexao, resta);
        d.linha = TentandoNovamente(falha.texto);
        return d;
    }
    // The window is spent or none was open: the summary covers the time since Reinicia.
    d.desiste = true;
    d.linha = TextoFimReconexao(duration_cast<milliseconds>(agora - FInicio), FRecusadas, FSemResposta, FOutras,
                                FUltimaOutra);
    FAte.reset();
    return d;
}

}  // namespace catraca
