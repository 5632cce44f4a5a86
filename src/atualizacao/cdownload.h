#pragma once
// TCDownload: fetches one file over HTTP or HTTPS into a folder below the
// program folder without blocking the user interface. Start, progress and end
// are reported through three events, always on the main thread. One download
// at a time: a second Baixar while one runs is refused. The body goes to a
// temporary file beside the target, which replaces the target only when the
// whole body has come: a failed or cancelled transfer leaves no partial file,
// and a file already there stays until then.
//
// The transfer runs on the program's HTTP client (servicos/baixahttp.h, its
// rules for time limits, TLS and redirects) off the main thread.
#include "plataforma/excecao.h"
#include "plataforma/tarefafundo.h"

#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <memory>

class QSaveFile;

using TEvendoIniciaDownload = std::function<void(const QString& NomeArquivo, qint64 TamanhoTotal)>;
using TEvendoRecebeDados = std::function<void(const QString& NomeArquivo, int Velocidade, qint64 Progresso)>;
using TEvendoFinalDownload = std::function<void(bool Cancelado, bool Sucesso, const QString& ArquivoBaixado)>;

class EDownload : public Exception {
public:
    using Exception::Exception;
};

class TCDownload : public QObject {
    Q_OBJECT
public:
    explicit TCDownload(QObject* dono = nullptr);
    ~TCDownload() override;

    QString PastaDownload;  // sub-folder of the program folder; empty = the program folder
    TEvendoIniciaDownload OnIniciaDownload;
    TEvendoRecebeDados OnRecebeDados;
    TEvendoFinalDownload OnTerminarDownload;
    qint64 TamanhoMaximo = qint64(1) << 30;  // a longer transfer is cut and fails
    int TempoLimiteConsultaMs = 15000;       // the HEAD request before the transfer

    // Starts a download and returns once it is under way. `nomeDestino`
    // replaces the name taken from the address. Raises EDownload (or
    // Exception) when it cannot start: busy, bad address or name, the old
    // file cannot be deleted, the server does not answer the HEAD request.
    void Baixar(const QString& url, const QString& nomeDestino = QString());
    // Cancels the running download (its end event reports cancelled).
    void Stop();
    // From Baixar until the end event has run.
    bool Baixando() const { return transferencia_.Rodando(); }
    // Waits for the running download, the window's loop going on meanwhile,
    // until its end event has run (at once when none runs). When the
    // application ends meanwhile the download is cancelled first.
    void Aguarda();

    // Deletes the file when it exists; raises Exception when that fails.
    static bool ApagaArquivo(const QString& arquivo);
    // Name after the last "/" (or after the first "?" when that comes later).
    static QString NomeArquivoURL(const QString& url);
    // A plain file name (no folder part, no "..", no characters that paths
    // may not hold); raises EDownload otherwise.
    static QString NomeArquivoSeguro(const QString& nome);
    // Program folder + PastaDownload, created when missing, with "/".
    QString PastaDestino() const;
    QString ArquivoBaixado() const { return lFileName_; }

private:
    // The size the server announces (HEAD); -1 when it announces none.
    qint64 consultaTamanho(const QString& endereco);
    void progresso(qint64 lidos);
    void termina(bool cancelado, bool sucesso);

    std::shared_ptr<QSaveFile> fluxo_;
    QElapsedTimer inicio_;
    QString lFileName_;
    QString nomeArquivo_;
    // Last: it goes first, so nothing of a transfer still running reaches
    // the members above once they are gone.
    TTarefaFundo transferencia_;
};
