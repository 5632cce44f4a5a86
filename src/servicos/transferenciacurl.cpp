/*
 * Sets up a libcurl easy handle with the options every transfer shares, and turns a failure into
 * words. The constructor starts libcurl once per process, because a function-local static runs its
 * initializer only on first use, and then takes a handle. Prepara must run before the transfer so
 * that erro_ is registered and can receive libcurl's message. Motivo prefers that message over the
 * result code's generic text.
 */
#include "servicos/transferenciacurl.h"

TTransferenciaCurl::TTransferenciaCurl() {
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)iniciado;
    c_.reset(curl_easy_init());
}

void TTransferenciaCurl::Prepara(const QByteArray& url, const char* protocolos, const QString& arquivoCA,
                                 long tempoConexaoS) {
    CURL* c = c_.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocolos);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = arquivoCA.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, tempoConexaoS);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro_);
}

QString TTransferenciaCurl::Motivo(CURLcode resultado) const {
    return erro_[0] ? QString::fromUtf8(erro_) : QString::fromUtf8(curl_easy_strerror(resultado));
}

TListaCurl ListaCurl(const QList<QByteArray>& linhas) {
    curl_slist* lista = nullptr;
    for (const QByteArray& l : linhas) lista = curl_slist_append(lista, l.constData());
    return TListaCurl(lista);
}
