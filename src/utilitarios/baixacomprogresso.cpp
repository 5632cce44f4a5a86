#include "utilitarios/baixacomprogresso.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <climits>
#include <exception>
#include <memory>
#include <optional>

namespace {

// What the worker and the window's thread share. The worker writes the
// counters while it runs and the result before it ends; the window's thread
// reads the result only after the worker's end.
struct Transferencia {
    std::atomic<qint64> recebidos{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> cancelar{false};
    std::optional<TResultadoBaixa> resultado;
    std::exception_ptr falha;
};

}  // namespace

TResultadoBaixa BaixaHttpComProgresso(const QString& url, const QString& texto, int tempoLimiteSegundos,
                                      qint64 tamanhoMaximo) {
    auto t = std::make_shared<Transferencia>();
    std::unique_ptr<QThread> fio(QThread::create([url, tempoLimiteSegundos, tamanhoMaximo, t] {
        try {
            t->resultado = BaixaHttp(url, tempoLimiteSegundos, tamanhoMaximo, [t](qint64 recebidos, qint64 total) {
                t->recebidos = recebidos;
                t->total = total;
                return !t->cancelar.load();
            });
        } catch (...) {
            t->falha = std::current_exception();
        }
    }));

    QProgressDialog janela(texto, QStringLiteral("Cancelar"), 0, 0);
    janela.setObjectName(QStringLiteral("FProgressoDownload"));
    janela.setWindowTitle(QStringLiteral("Aguarde"));
    janela.setWindowModality(Qt::ApplicationModal);
    janela.setAutoClose(false);
    janela.setAutoReset(false);
    janela.setMinimumDuration(EsperaJanelaDownloadMs);
    QObject::connect(&janela, &QProgressDialog::canceled, &janela, [&janela, t] {
        t->cancelar = true;
        janela.setLabelText(QStringLiteral("Cancelando..."));
    });

    // The window follows the counters; it shows itself once the transfer has
    // taken a moment.
    QTimer andamento;
    andamento.setInterval(100);
    QObject::connect(&andamento, &QTimer::timeout, &janela, [&janela, t] {
        if (janela.wasCanceled()) return;
        const qint64 total = t->total / 1024, recebidos = t->recebidos / 1024;
        if (total > 0 && total < INT_MAX) {
            janela.setMaximum(static_cast<int>(total));
            janela.setValue(static_cast<int>(std::min(recebidos, total)));
        }
    });
    QTimer mostra;
    mostra.setSingleShot(true);
    QObject::connect(&mostra, &QTimer::timeout, &janela, [&janela] {
        if (!janela.wasCanceled()) janela.show();
    });

    QEventLoop laco;
    QObject::connect(fio.get(), &QThread::finished, &laco, &QEventLoop::quit, Qt::QueuedConnection);
    fio->start();
    andamento.start();
    mostra.start(EsperaJanelaDownloadMs);
    laco.exec();
    // Left early (the application is ending): the transfer is stopped.
    if (fio->isRunning()) t->cancelar = true;
    fio->wait();
    andamento.stop();
    mostra.stop();
    janela.hide();

    if (t->falha) std::rethrow_exception(t->falha);
    return std::move(*t->resultado);
}
