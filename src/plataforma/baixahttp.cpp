/*
 * Downloads one URL over HTTP or HTTPS with libcurl into memory and returns the body with its
 * status, final address and whether TLS covered the whole route. BaixaHttp sets up an easy handle
 * whose write callback recebe appends to the result through a Corpo and stops at the size limit,
 * and whose progress callback andamento lets the caller cancel. After the transfer the flags these
 * callbacks set are checked before curl's result code, so a cancel or an overflow raises its own
 * message instead of curl's generic abort or write error. A status of 400 or more also raises
 * EBaixaHttp.
 */
#include "plataforma/baixahttp.h"

#include <curl/curl.h>

#include <memory>

namespace {
// Where the body goes, and how much of it may be kept.
struct Corpo {
    QByteArray* dados;
    qint64 maximo;  // 0 or less: no limit
    bool excedeu = false;
};

// Returning fewer bytes than were handed in makes libcurl abort with a write error. With maximo
// 100, 80 bytes kept and a 30-byte chunk, 110 exceeds 100, so none of the chunk is kept and
// excedeu is set.
size_t recebe(char* dados, size_t tamanho, size_t n, void* destino) {
    Corpo& corpo = *static_cast<Corpo*>(destino);
    const auto bytes = static_cast<qint64>(tamanho * n);
    if (corpo.maximo > 0 && corpo.dados->size() + bytes > corpo.maximo) {
        corpo.excedeu = true;
        return 0;  // ends the transfer
    }
    corpo.dados->append(dados, static_cast<qsizetype>(bytes));
    return tamanho * n;
}

struct Andamento {
    const TProgressoBaixa* progresso;
    bool cancelado = false;
};

// The caller gets bytes received and the expected total, which libcurl reports as 0 while unknown;
// a false return sets cancelado.
int andamento(void* dados, curl_off_t total, curl_off_t recebidos, curl_off_t, curl_off_t) {
    auto* a = static_cast<Andamento*>(dados);
    if (!(*a->progresso)(static_cast<qint64>(recebidos), static_cast<qint64>(total))) {
        a->cancelado = true;
        return 1;  // ends the transfer
    }
    return 0;
}

// The function-local static runs curl_global_init once, on the first call; its result is ignored,
// so a failure shows up as curl_easy_init returning null.
void iniciaCurl() {
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)iniciado;
}

struct FechaCurl {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct FechaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
}  // namespace

TResultadoBaixa BaixaHttp(const QString& url, int tempoLimiteSegundos, qint64 tamanhoMaximo,
                          const TProgressoBaixa& progresso) {
    iniciaCurl();
    std::unique_ptr<CURL, FechaCurl> c(curl_easy_init());
    if (!c) throw EBaixaHttp(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    // An https start restricts redirects to https below, so tlsVerificado needs both the start and
    // the final URL to be https.
    const bool seguro = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const QByteArray endereco = url.toUtf8();
    TResultadoBaixa r;
    char erro[CURL_ERROR_SIZE] = {0};
    // libcurl keeps this pointer rather than a copy, so the list must outlive curl_easy_perform;
    // the unique_ptr frees it on return or throw.
    std::unique_ptr<curl_slist, FechaLista> cabecalhos(curl_slist_append(nullptr, "Accept: text/html, */*"));

    curl_easy_setopt(c.get(), CURLOPT_URL, endereco.constData());
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, seguro ? "https" : "http,https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, "Mozilla/5.0 (compatible; Test)");
    curl_easy_setopt(c.get(), CURLOPT_HTTPHEADER, cabecalhos.get());
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, static_cast<long>(tempoLimiteSegundos));
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, recebe);
    Corpo corpo{&r.dados, tamanhoMaximo};
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &corpo);
    // A body announced larger than the limit is refused before it comes.
    if (tamanhoMaximo > 0) curl_easy_setopt(c.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(tamanhoMaximo));

    Andamento estado{&progresso};
    // Without a callback, progress reporting stays off, andamento never runs and estado is never
    // cancelled.
    if (progresso) {
        curl_easy_setopt(c.get(), CURLOPT_XFERINFOFUNCTION, andamento);
        curl_easy_setopt(c.get(), CURLOPT_XFERINFODATA, &estado);
        curl_easy_setopt(c.get(), CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode res = curl_easy_perform(c.get());
    if (estado.cancelado) {
        // A partial body is dropped so nothing truncated is handed back.
        r.dados.clear();
        throw EBaixaCancelada(QStringLiteral("Download de %1 cancelado.").arg(url));
    }
    if (corpo.excedeu || res == CURLE_FILESIZE_EXCEEDED) {
        r.dados.clear();
        throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: a resposta passa do limite de %2 bytes")
                             .arg(url)
                             .arg(tamanhoMaximo));
    }
    if (res != CURLE_OK) {
        const QString motivo = erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(res));
        throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: %2").arg(url, motivo));
    }
    long status = 0;
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &status);
    char* final = nullptr;
    curl_easy_getinfo(c.get(), CURLINFO_EFFECTIVE_URL, &final);
    r.status = static_cast<int>(status);
    r.urlFinal = final ? QString::fromUtf8(final) : url;
    r.tlsVerificado = seguro && r.urlFinal.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    if (status >= 400)
        throw EBaixaHttp(QStringLiteral("Falha ao baixar %1: HTTP %2").arg(url).arg(status));
    return r;
}
