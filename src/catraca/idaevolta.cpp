#include "catraca/idaevolta.h"

#include <algorithm>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace catraca {

using std::chrono::microseconds;

TIdaEVolta IdaEVoltaDe(int fd) {
    TIdaEVolta r;
    if (fd < 0) return r;
    tcp_info info{};
    socklen_t tamanho = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0 ||
        tamanho < offsetof(tcp_info, tcpi_rttvar) + sizeof info.tcpi_rttvar)
        return r;
    r.media = microseconds(info.tcpi_rtt);
    r.variacao = microseconds(info.tcpi_rttvar);
    r.rto = microseconds(info.tcpi_rto);
    r.conhecida = true;
    return r;
}

microseconds CustoDaRede(const TIdaEVolta& r) {
    if (!r.conhecida) return FolgaDaRede;
    return r.media + r.variacao / 2 + FolgaDaRede;
}

Relogio::time_point UltimaSaida(Relogio::time_point chegada, const TIdaEVolta& r) {
    return chegada + EsperaDaCatraca - CustoDaRede(r);
}

TPrazoCartao PrazoDoCartao(Relogio::time_point chegada, std::chrono::milliseconds prazo, const TIdaEVolta& r) {
    if (prazo.count() <= 0) return {};
    return TPrazoCartao::Ate(std::min(chegada + prazo, UltimaSaida(chegada, r)));
}

Relogio::time_point MomentoDoReinicio(Relogio::time_point enviada, Relogio::time_point ultimaSaida,
                                      const TIdaEVolta& r) {
    // The kernel's next copy: at its retransmission timeout, or sooner as a
    // probe for a lost tail (twice the smoothed round trip).
    microseconds proxima = r.conhecida ? r.rto : microseconds(200000);
    if (r.conhecida && r.media.count() > 0) proxima = std::min(proxima, 2 * r.media);
    return std::max(enviada + proxima, ultimaSaida) - AntecedenciaDoReinicio;
}

}  // namespace catraca
