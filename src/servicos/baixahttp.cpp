/*
 * Implements the HTTP client on libcurl. RequisicaoHttp sets up one easy handle from a
 * TPedidoHttp, runs it on the calling thread, and turns the outcome into a TRespostaHttp or an
 * exception. Two callbacks connect libcurl to the request. recebe takes the body through a Corpo,
 * keeping it in the answer or handing it to destino while enforcing tamanhoMaximo. andamento
 * relays progress through an Andamento and records a stop. After the transfer, the flags these
 * callbacks set decide which exception is raised before the libcurl result is looked at; BaixaHttp
 * and RequisicaoHttpAguardando are thin layers over this.
 */
#include "servicos/baixahttp.h"

#include "plataforma/tarefafundo.h"
#include "servicos/transferenciacurl.h"

#include <algorithm>

namespace {

// The rules every request follows (see the header).
constexpr long kMaxRedirecionamentos = 10;
constexpr long kTempoConexaoS = 30;
constexpr const char* kAgente = "Mozilla/5.0 (compatible; Test)";

// Where the body goes, and how much of it may be taken.
struct Corpo {
    const TPedidoHttp* pedido;
    QByteArray* guardado;  // the answer's body, when the request has no destino
    // Bytes already accepted; each new piece is compared against tamanhoMaximo using this count.
    qint64 recebidos = 0;
    // Set when a piece would pass the limit, so the caller raises the size error instead of
    // libcurl's generic write failure.
    bool excedeu = false;
    bool recusado = false;
};

// libcurl write callback: returning anything but tamanho * n makes libcurl end the transfer with a
// write error. A piece that would pass the limit is refused whole, not cut: with a limit of 1000,
// 900 bytes taken and a piece of 200, nothing of it is kept and excedeu is set.
size_t recebe(char* dados, size_t tamanho, size_t n, void* destino) {
    Corpo& corpo = *static_cast<Corpo*>(destino);
    const auto bytes = static_cast<qint64>(tamanho * n);
    const qint64 maximo = corpo.pedido->tamanhoMaximo;
    if (maximo > 0 && corpo.recebidos + bytes > maximo) {
        corpo.excedeu = true;
        return 0;  // ends the transfer
    }
    if (corpo.pedido->destino) {
        if (!corpo.pedido->destino(dados, bytes)) {
            corpo.recusado = true;
            return 0;
        }
    } else {
        corpo.guardado->append(dados, static_cast<qsizetype>(bytes));
    }
    // Counted only after the piece was taken, so recebidos never passes a positive maximo.
    corpo.recebidos += bytes;
    return tamanho * n;
}

struct Andamento {
    const TProgressoBaixa* progresso;
    bool cancelado = false;
};

// libcurl transfer-info callback; the two upload counts are ignored. A nonzero return aborts the
// transfer, and cancelado lets the caller tell this stop from a failure.
int andamento(void* dados, curl_off_t total, curl_off_t recebidos, curl_off_t, curl_off_t) {
    auto* a = static_cast<Andamento*>(dados);
    if (!(*a->progresso)(static_cast<qint64>(recebidos), static_cast<qint64>(total))) {
        a->cancelado = true;
        return 1;  // ends the transfer
    }
    return 0;
}

}  // namespace

TProgressoBaixa ProgressoDaTarefa(TAndamentoTarefa& andamento) {
    // Captures the task's andamento by reference, so the returned function may only be called
    // while that task runs.
    return [&andamento](qint64 recebidos, qint64 total) {
        andamento.Informa(recebidos, total);
        return !andamento.Cancelada();
    };
}

EBaixaCancelada EBaixaCancelada::De(const QString& url, int codigo) {
    return EBaixaCancelada(QStringLiteral("Download de %1 cancelado.").arg(url), codigo);
}

TRespostaHttp RequisicaoHttpAguardando(TPedidoHttp pedido) {
    TTarefaFundo tarefa;
    // The lambda's own copy of the request gets the task's progress function, replacing any
    // progresso the caller set; the window's loop keeps running, without user input, until the
    // task ends.
    return ValorDaBaixa(tarefa.Executa(
                            [pedido](TAndamentoTarefa& andamento) mutable {
                                pedido.progresso = ProgressoDaTarefa(andamento);
                                return RequisicaoHttp(pedido);
                            },
                            QEventLoop::ExcludeUserInputEvents),
                        pedido.url);
}

TRespostaHttp RequisicaoHttp(const TPedidoHttp& pedido) {
    // A request stopped before it starts sends nothing.
    if (pedido.progresso && !pedido.progresso(0, 0))
        throw EBaixaCancelada::De(pedido.url);
    TTransferenciaCurl t;
    if (!t.Valida()) throw EBaixaHttp(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    const QString& url = pedido.url;
    // Decides the allowed redirect protocols and tlsVerificado: a request that starts on https may
    // only be redirected to https.
    const bool seguro = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QByteArray endereco = url.toUtf8();
    TRespostaHttp r;
    QList<QByteArray> linhas;
    // Each extra header becomes one "Nome: valor" line for libcurl's header list.
    for (const auto& [nome, valor] : pedido.cabecalhos) linhas << nome + ": " + valor;
    const TListaCurl cabecalhos = ListaCurl(linhas);

    CURL* c = t.Handle();
    t.Prepara(endereco, "http,https", pedido.arquivoCA, kTempoConexaoS);
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, seguro ? "https" : "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, pedido.segueRedirecionamentos ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirecionamentos);
    curl_easy_setopt(c, CURLOPT_USERAGENT, kAgente);
    if (cabecalhos) curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    // Less than a byte a second for a minute (unless the request sets its
    // own limit): nothing is coming.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // A tempoSemDadosS of 0 or less becomes 1 second, keeping the limit positive.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, pedido.tempoSemDadosS)));
    if (pedido.tempoTotalMs > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.tempoTotalMs));
    if (pedido.somenteCabecalho) curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, recebe);
    // corpo and estado live on this stack frame and libcurl keeps pointers to them, so they must
    // outlive curl_easy_perform.
    Corpo corpo{&pedido, &r.corpo};
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    // A body announced larger than the limit is refused before it comes.
    if (pedido.tamanhoMaximo > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(pedido.tamanhoMaximo));

    Andamento estado{&pedido.progresso};
    if (pedido.progresso) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, andamento);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &estado);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode res = curl_easy_perform(c);
    // The order of checks matters: a stop by the progress function or a piece past the limit also
    // ends libcurl with an error code, so the flags are read before res to raise the exception
    // naming the real cause.
    if (estado.cancelado) {
        r.corpo.clear();
        throw EBaixaCancelada::De(url, res);
    }
    // CURLE_FILESIZE_EXCEEDED is the refusal from CURLOPT_MAXFILESIZE_LARGE when the announced
    // length is already past the limit.
    if (corpo.excedeu || res == CURLE_FILESIZE_EXCEEDED) {
        r.corpo.clear();
        throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: a resposta passa do limite de %2 bytes")
                             .arg(url)
                             .arg(pedido.tamanhoMaximo));
    }
    if (res != CURLE_OK) {
        r.corpo.clear();
        throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: %2").arg(url, t.Motivo(res)), res);
    }
    // Read only after a successful transfer; with segueRedirecionamentos false, a 3xx status is
    // returned here as the answer.
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* final = nullptr;
    curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final);
    curl_off_t anunciado = -1;
    curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado);
    r.status = static_cast<int>(status);
    // When libcurl gives no effective address, the requested one is used.
    r.urlFinal = final ? QString::fromUtf8(final) : url;
    // True only when the request started and ended on https; since redirects from https are
    // limited to https, every hop was https.
    r.tlsVerificado = seguro && r.urlFinal.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Stays -1 when the last answer announced no length.
    r.tamanhoAnunciado = static_cast<qint64>(anunciado);
    return r;
}

TResultadoBaixa BaixaHttp(const QString& url, int tempoLimiteSegundos, qint64 tamanhoMaximo,
                          const TProgressoBaixa& progresso) {
    TPedidoHttp pedido;
    pedido.url = url;
    pedido.cabecalhos = {{"Accept", "text/html, */*"}};
    // Seconds to milliseconds: the default 120 bounds the whole request at 120000 ms.
    pedido.tempoTotalMs = tempoLimiteSegundos * 1000;
    pedido.tamanhoMaximo = tamanhoMaximo;
    pedido.progresso = progresso;
    TRespostaHttp r = RequisicaoHttp(pedido);
    // RequisicaoHttp returns any status; only here do 4xx and 5xx answers become failures, and
    // their body is dropped.
    if (r.status >= 400) throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: HTTP %2").arg(url).arg(r.status));
    return TResultadoBaixa{std::move(r.corpo), r.status, r.urlFinal, r.tlsVerificado};
}
