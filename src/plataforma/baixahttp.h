#pragma once
// HTTP GET into memory (blocking): follows redirects, verifies TLS
// certificates and host names, sends the program's user agent and accept
// header.
#include "plataforma/excecao.h"

#include <QByteArray>
#include <QString>

#include <functional>

class EBaixaHttp : public Exception {
public:
    using Exception::Exception;
};

// The download was stopped by its progress function.
class EBaixaCancelada : public EBaixaHttp {
public:
    using EBaixaHttp::EBaixaHttp;
};

// Called while the body comes in (on the thread running the download) with
// the bytes received and the announced total (0 while unknown); returning
// false stops the transfer.
using TProgressoBaixa = std::function<bool(qint64 recebidos, qint64 total)>;

struct TResultadoBaixa {
    QByteArray dados;
    int status = 0;            // HTTP status of the last answer
    QString urlFinal;          // address after the redirects
    // Every hop was HTTPS with a verified certificate: the content comes from
    // the named server.
    bool tlsVerificado = false;
};

// Downloads the address into memory, keeping at most tamanhoMaximo bytes of
// body (0 or less: no limit). A transfer failure, a body larger than that or
// an HTTP status of 400 or above raises EBaixaHttp; one stopped by
// `progresso` raises EBaixaCancelada. Only http and https are followed; a
// download that starts on https never leaves it. Blocks its thread: a window
// runs it off the GUI thread.
TResultadoBaixa BaixaHttp(const QString& url, int tempoLimiteSegundos = 120, qint64 tamanhoMaximo = 0,
                          const TProgressoBaixa& progresso = {});
