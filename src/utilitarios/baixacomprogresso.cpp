/*
 * Runs BaixaHttp as a background task while a QProgressDialog waits on the caller's thread. A
 * single-shot timer shows the dialog only after EsperaJanelaDownloadMs, unless it was already
 * cancelled. The task's Progresso signal updates the bar in KiB, and the dialog's "Cancelar" asks
 * the task to stop.
 */
#include "utilitarios/baixacomprogresso.h"

#include "plataforma/tarefafundo.h"
#include "servicos/baixahttp.h"

#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <climits>

TResultadoBaixa BaixaHttpComProgresso(const QString& url, const QString& texto, int tempoLimiteSegundos,
                                      qint64 tamanhoMaximo) {
    // A range of 0 to 0 draws a busy bar, which stays in place until a known total arrives.
    QProgressDialog janela(texto, QStringLiteral("Cancelar"), 0, 0);
    janela.setObjectName(QStringLiteral("FProgressoDownload"));
    janela.setWindowTitle(QStringLiteral("Aguarde"));
    janela.setWindowModality(Qt::ApplicationModal);
    // With auto close and auto reset off, reaching the maximum neither hides nor resets the
    // window; only the code below hides it.
    janela.setAutoClose(false);
    janela.setAutoReset(false);
    janela.setMinimumDuration(EsperaJanelaDownloadMs);

    TTarefaFundo transferencia;
    QObject::connect(&janela, &QProgressDialog::canceled, &janela, [&janela, &transferencia] {
        transferencia.Cancela();
        janela.setLabelText(QStringLiteral("Cancelando..."));
    });
    // Example: 5,000,000 of 10,000,000 bytes gives 4882 of 9765 KiB. An unknown total (0 or less)
    // or one of INT_MAX KiB or more leaves the busy bar. The value is clamped to the total.
    QObject::connect(&transferencia, &TTarefaFundo::Progresso, &janela, [&janela](qint64 recebidos, qint64 total) {
        if (janela.wasCanceled()) return;
        total /= 1024;
        recebidos /= 1024;
        if (total > 0 && total < INT_MAX) {
            janela.setMaximum(static_cast<int>(total));
            janela.setValue(static_cast<int>(std::min(recebidos, total)));
        }
    });
    // The window shows itself once the transfer has taken a moment.
    QTimer mostra;
    mostra.setSingleShot(true);
    QObject::connect(&mostra, &QTimer::timeout, &janela, [&janela] {
        if (!janela.wasCanceled()) janela.show();
    });

    mostra.start(EsperaJanelaDownloadMs);
    TResultadoTarefa<TResultadoBaixa> resultado =
        transferencia.Executa([url, tempoLimiteSegundos, tamanhoMaximo](TAndamentoTarefa& andamento) {
            return BaixaHttp(url, tempoLimiteSegundos, tamanhoMaximo, ProgressoDaTarefa(andamento));
        });
    // Stopping the timer keeps a download that ends before the delay from ever showing the window.
    mostra.stop();
    janela.hide();
    // "Cancelar" (or the application's end): the transfer has let go.
    return ValorDaBaixa(std::move(resultado), url);
}
