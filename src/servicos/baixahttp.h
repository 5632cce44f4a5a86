#pragma once
// The program's one HTTP client (libcurl). Every fetch over HTTP goes
// through RequisicaoHttp — the support tool's archive, the update archives,
// the update service's questions — under one set of rules:
// - http and https only; a request that starts on https never leaves it;
// - the server's certificate and host name are always verified;
// - redirects are followed, at most 10, unless the request says otherwise;
// - time limits: 30 s to connect, a minute without a byte ends the transfer,
//   and a request may bound its whole run besides;
// - the program's user agent goes with every request.
// It blocks its thread: a window runs it off its own (TTarefaFundo).
#include "plataforma/excecao.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class TAndamentoTarefa;
template <class T>
class TResultadoTarefa;

class EBaixaHttp : public Exception {
public:
    using Exception::Exception;
    // libcurl's code of the failure (0 when the failure is not the
    // transfer's: a body past the limit, an HTTP status).
    EBaixaHttp(QString mensagem, int codigo) : Exception(std::move(mensagem)), codigo_(codigo) {}
    int Codigo() const noexcept { return codigo_; }

private:
    int codigo_ = 0;
};

// The transfer was stopped by its progress function (or the background task
// running it was cancelled).
class EBaixaCancelada : public EBaixaHttp {
public:
    using EBaixaHttp::EBaixaHttp;
    // "Download de <url> cancelado."
    static EBaixaCancelada De(const QString& url, int codigo = 0);
};

// Called once before the request starts (with 0, 0) and then while the body
// comes in (on the thread running the request) with the bytes received and
// the announced total (0 while unknown); returning false stops the transfer.
using TProgressoBaixa = std::function<bool(qint64 recebidos, qint64 total)>;

// The progress function of a request run as a window's background task
// (plataforma/tarefafundo.h): the bytes received are the task's progress, and
// cancelling the task stops the transfer.
TProgressoBaixa ProgressoDaTarefa(TAndamentoTarefa& andamento);

// The value of a request a window ran as a background task and waited for
// (TTarefaFundo::Executa); raises what the request raised, or
// EBaixaCancelada for `url` when the task was cancelled ("Cancelar", the
// application's end).
template <class T>
T ValorDaBaixa(TResultadoTarefa<T>&& resultado, const QString& url) {
    if (resultado.Cancelada()) throw EBaixaCancelada::De(url);
    return std::move(resultado).Valor();
}

// Takes each piece of the body as it comes (on the thread running the
// request); returning false ends the transfer as a failure (a write that
// did not go through).
using TDestinoCorpo = std::function<bool(const char* dados, qint64 tamanho)>;

struct TPedidoHttp {
    QString url;
    bool somenteCabecalho = false;       // HEAD instead of GET
    bool segueRedirecionamentos = true;  // false: a redirect is the answer
    QList<QPair<QByteArray, QByteArray>> cabecalhos;  // sent besides the user agent
    int tempoTotalMs = 0;                // the whole request; 0: no bound but the rules'
    qint64 tamanhoMaximo = 0;            // most bytes of body taken; 0 or less: no limit
    TDestinoCorpo destino;               // absent: the body is kept in the answer
    TProgressoBaixa progresso;
    // The program keeps the defaults of these two; the tests' own servers on
    // loopback set them (a throwaway certificate, a limit short enough to wait
    // for).
    QString arquivoCA;                   // CA bundle trusted instead of the system's; empty: the system's
    int tempoSemDadosS = 60;             // seconds without a byte that end the transfer
};

struct TRespostaHttp {
    int status = 0;                // HTTP status of the last answer
    QString urlFinal;              // address after the redirects
    // Every hop was HTTPS with a verified certificate: the content comes from
    // the named server.
    bool tlsVerificado = false;
    qint64 tamanhoAnunciado = -1;  // Content-Length of the last answer; -1 when none
    QByteArray corpo;              // the body, when the request has no destino
};

// Runs the request and returns the server's answer, whatever its status. A
// failed transfer (no connection, a time limit, TLS, a body shorter than
// announced, one past tamanhoMaximo, a destino that refused a piece) raises
// EBaixaHttp; one stopped by `progresso` raises EBaixaCancelada. Messages
// name the address.
TRespostaHttp RequisicaoHttp(const TPedidoHttp& pedido);

// The request run off the calling (window's) thread as a background task
// while that thread's loop keeps running, user input aside, until it ends:
// the answer, or what the request raised (EBaixaCancelada when the wait was
// cut short by the application's end).
TRespostaHttp RequisicaoHttpAguardando(TPedidoHttp pedido);

struct TResultadoBaixa {
    QByteArray dados;
    int status = 0;            // HTTP status of the last answer
    QString urlFinal;          // address after the redirects
    bool tlsVerificado = false;
};

// GET of the address into memory, keeping at most tamanhoMaximo bytes of
// body (0 or less: no limit), within tempoLimiteSegundos for the whole
// request. Besides the failures of RequisicaoHttp, an HTTP status of 400 or
// above raises EBaixaHttp.
TResultadoBaixa BaixaHttp(const QString& url, int tempoLimiteSegundos = 120, qint64 tamanhoMaximo = 0,
                          const TProgressoBaixa& progresso = {});
