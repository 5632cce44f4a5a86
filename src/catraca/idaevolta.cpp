#include "catraca/idaevolta.h"

#include <algorithm>

#include <netinet/in.h>
#include <linux/tcp.h>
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
    if (tamanho >= offsetof(tcp_info, tcpi_min_rtt) + sizeof info.tcpi_min_rtt && info.tcpi_min_rtt != ~0u)
        r.minima = microseconds(info.tcpi_min_rtt);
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
                                      const TIdaEVolta& r, std::optional<Relogio::time_point> seguinte,
                                      bool sozinha) {
    Relogio::time_point copia = enviada + (r.conhecida ? r.rto : microseconds(200000));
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
    return std::max(copia, ultimaSaida) - AntecedenciaDoReinicio;
}

}  // namespace catraca
