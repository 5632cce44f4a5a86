/*
 * Reads the kernel's TCP_INFO figures for a socket and, together with the link's own measures,
 * turns them into the times a card's answer must meet. IdaEVoltaDe fills a TIdaEVolta, which feeds
 * IdaEVoltaEstimada and MomentoDoReinicio. UltimaSaida is shared by PrazoDoCartao and
 * SemRespostaPelaRede, and its result is what MomentoDoReinicio takes as `ultimaSaida`. All
 * instants are on the steady clock; the kernel's round trips are in microseconds and its idle
 * times in milliseconds.
 */
#include "catraca/idaevolta.h"

#include <algorithm>

#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/socket.h>

namespace catraca {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TIdaEVolta IdaEVoltaDe(int fd) {
    TIdaEVolta r;
    // A negative descriptor returns every field at its default, with `conhecida` false.
    if (fd < 0) return r;
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    // The kernel reports how much of tcp_info it filled; if the variation field is not wholly
    // covered, none of the figures is used and the result stays unknown.
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
        tamanho < offsetof(tcp_info, tcpi_rttvar) + sizeof info.tcpi_rttvar)
        return r;
    r.media = microseconds(info.tcpi_rtt);
    r.variacao = microseconds(info.tcpi_rttvar);
    r.rto = microseconds(info.tcpi_rto);
    r.semEnviar = milliseconds(info.tcpi_last_data_sent);
    // Both are times since an event, so the smaller one is the latest hearing: data 5000 ms ago
    // and an acknowledgement 40 ms ago give 40 ms.
    r.semReceber = milliseconds(std::min(info.tcpi_last_data_recv, info.tcpi_last_ack_recv));
    r.recuos = info.tcpi_backoff;
    // The window field is read only when the kernel filled it; otherwise `bordaDaJanela` keeps -1.
    if (tamanho >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
        r.bordaDaJanela = static_cast<qint64>(info.tcpi_bytes_acked) + info.tcpi_snd_wnd;
    }
    // An all-ones value means no round trip has been sampled yet, and `minima` stays 0.
    if (tamanho >= offsetof(tcp_info, tcpi_min_rtt) + sizeof info.tcpi_min_rtt && info.tcpi_min_rtt != ~0u)
        r.minima = microseconds(info.tcpi_min_rtt);
    r.conhecida = true;
    return r;
}

microseconds IdaEVoltaEstimada(const TIdaEVolta& kernel, microseconds ultimaMedida, microseconds herdada) {
    // Example: media 100 ms, variacao 40 ms and a last measure of 150 ms give max(120, 150) = 150
    // ms.
    if (ultimaMedida.count() > 0)
        return std::max(kernel.conhecida ? kernel.media + kernel.variacao / 2 : microseconds(0), ultimaMedida);
    // Before any measure: a media of 80 ms with nothing inherited gives 80 ms; an inherited 120 ms
    // would win.
    return std::max(kernel.conhecida ? kernel.media : microseconds(0), herdada);
}

Relogio::time_point UltimaSaida(Relogio::time_point chegada, microseconds idaEVolta) {
    // A large round trip can put this before `chegada`, and such a card can then never be answered
    // in time.
    return chegada + EsperaDaCatraca - idaEVolta - FolgaDaRede;
}

TPrazoCartao PrazoDoCartao(Relogio::time_point chegada, milliseconds prazo, microseconds idaEVolta) {
    if (prazo.count() <= 0) return {};
    // The earlier of the program's own limit and the network's last moment.
    return TPrazoCartao::Ate(std::min(chegada + prazo, UltimaSaida(chegada, idaEVolta)));
}

bool SemRespostaPelaRede(Relogio::time_point chegada, milliseconds prazo, microseconds idaEVolta,
                         Relogio::time_point agora) {
    if (prazo.count() <= 0) return false;
    const Relogio::time_point proprio = chegada + prazo;
    // True only when the network's moment came first and, at `agora`, the program's own limit was
    // still ahead.
    return UltimaSaida(chegada, idaEVolta) < proprio && agora < proprio;
}

Relogio::time_point MomentoDoReinicio(Relogio::time_point enviada, Relogio::time_point ultimaSaida,
                                      const TIdaEVolta& r, std::optional<Relogio::time_point> seguinte,
                                      bool sozinha, std::optional<Relogio::time_point> ultimaCopia) {
    // The kernel's timeout is never taken below RtoMinimo, and RtoMinimo is used when the kernel
    // said nothing.
    const microseconds rto = std::max(r.conhecida ? r.rto : microseconds(0), microseconds(RtoMinimo));
    if (sozinha && !seguinte) {
        // Only the kernel's timers send it again. The timeout runs from the
        // latest copy with its current (doubled) length; before any copy, a
        // probe may come first.
        const Relogio::time_point ultima = std::max(enviada, ultimaCopia.value_or(enviada));
        Relogio::time_point copia = ultima + rto;
        microseconds passo = 2 * rto;
        const microseconds sonda = 2 * r.media + microseconds(EsperaDaSondaSozinha);
        if (ultima == enviada && r.conhecida && r.media.count() > 0 && sonda < rto) {
            copia = enviada + sonda;
            // After the probe the timeout is armed anew, not yet doubled.
            passo = std::max(r.conhecida ? r.rto / (1 << std::clamp(r.recuos, 0, 16)) : rto, microseconds(RtoMinimo));
        }
        // Steps through the kernel's copies, doubling each gap, until one falls at or after the
        // last moment. With the first copy at +300 ms, a gap of 600 ms and the last moment at
        // +1000 ms, the copies fall at 900 and then 2100. The walk stops after 32 steps.
        for (int i = 0; copia < ultimaSaida && i < 32; ++i) {
            copia += passo;
            passo *= 2;
        }
        return std::min(copia, enviada + LimiteSemConfirmacao) - AntecedenciaDoReinicio;
    }
    // When the kernel said nothing, the timeout is taken as RtoMinimo.
    Relogio::time_point copia = enviada + (r.conhecida ? r.rto : microseconds(RtoMinimo));
    if (!seguinte) {
        // The last answer out: a probe for a lost tail.
        if (r.conhecida && r.media.count() > 0)
            copia = std::min(copia, enviada + 2 * r.media +
                                        (sozinha ? microseconds(EsperaDaSondaSozinha) : microseconds(0)));
    } else {
        // A later answer acknowledged without this one (selective
        // acknowledgement): no sooner than the shortest round trip after it
        // left, which is unknown before the first measure.
        copia = std::min(copia, *seguinte + (r.conhecida ? r.minima : microseconds(0)));
    }
    // Never before the last moment, since a copy leaving earlier still arrives in time, and never
    // after the kernel's give-up; the lead is then taken off.
    return std::min<Relogio::time_point>(std::max(copia, ultimaSaida), enviada + LimiteSemConfirmacao) -
           AntecedenciaDoReinicio;
}

Relogio::time_point EstabelecidaEm(Relogio::time_point inicio, Relogio::time_point agora, milliseconds semEnviar) {
    // A negative value means the kernel gave no time, so the attempt's start is all that is known.
    if (semEnviar.count() < 0) return inicio;
    // The clock's grain is subtracted so that the estimate errs early, and it is never placed
    // before `inicio`.
    return std::max(inicio, agora - semEnviar - GraoDoRelogioDoKernel);
}

}  // namespace catraca
