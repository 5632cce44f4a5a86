#include "plataforma/tarefafundo.h"

#include <QDeadlineTimer>
#include <QException>
#include <QThread>

std::exception_ptr tarefafundo_detalhe::FalhaDe(QFuture<void> futuro) {
    try {
        futuro.waitForFinished();  // raises what the future holds
    } catch (const QUnhandledException& e) {
        if (e.exception()) return e.exception();
        return std::current_exception();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The windows' tasks have a pool of their own: a task never waits for a
// thread that another window's long transfer holds, and one still running
// when the program ends does not hold up its end (the pool is never
// destroyed, so nobody waits for it).
QThreadPool* TTarefaFundo::fios() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(256);
        return p;
    }();
    return pool;
}

TTarefaFundo::TTarefaFundo(QObject* dono) : QObject(dono) {
    connect(&vigia_, &QFutureWatcherBase::progressRangeChanged, this, [this](int, int maximo) { total_ = maximo; });
    connect(&vigia_, &QFutureWatcherBase::progressValueChanged, this,
            [this](int feito) { andamento(feito, total_); });
    connect(&vigia_, &QFutureWatcherBase::finished, this, &TTarefaFundo::termina);
}

// The watcher goes with this object: nothing of the task reaches it any more.
TTarefaFundo::~TTarefaFundo() {
    // A task that has ended leaves what it raised for this thread to free.
    if (canal_) EntregaEntreThreads::Recebe(*canal_);
    Cancela();
}

void TTarefaFundo::Cancela() {
    if (Rodando()) vigia_.future().cancel();
}

void TTarefaFundo::acompanha(QFuture<void> futuro, std::shared_ptr<EntregaEntreThreads::TCanal> canal,
                             std::function<void()> entrega) {
    entrega_ = std::move(entrega);
    canal_ = std::move(canal);
    total_ = 0;
    informado_ = {0, 0};
    // What the watcher still held of an earlier task is dropped here.
    vigia_.setFuture(futuro);
}

void TTarefaFundo::andamento(int feito, int total) {
    if (!Rodando() || informado_ == std::pair(feito, total)) return;
    informado_ = {feito, total};
    emit Progresso(feito, total);
}

void TTarefaFundo::termina() {
    if (!Rodando()) return;
    EntregaEntreThreads::Recebe(*canal_);
    // The future throttles its progress notices: the last values the task
    // reported may not have come yet.
    const QFuture<void> futuro = vigia_.future();
    andamento(futuro.progressValue(), futuro.progressMaximum());
    std::function<void()> entrega = std::move(entrega_);
    entrega_ = nullptr;
    entrega();
    emit Terminada();
}

void TTarefaFundo::Aguarda(QEventLoop::ProcessEventsFlags opcoes, const std::function<void()>& interrompe) {
    if (!Rodando()) return;
    QEventLoop laco;
    connect(this, &TTarefaFundo::Terminada, &laco, &QEventLoop::quit);
    laco.exec(opcoes);
    if (!Rodando()) return;
    // Left early: the application is ending.
    Cancela();
    QFuture<void> futuro = vigia_.future();
    if (interrompe) {
        for (QDeadlineTimer proxima(0); !futuro.isFinished();) {
            if (proxima.hasExpired()) {
                interrompe();
                proxima.setRemainingTime(100);
            }
            QThread::msleep(5);
        }
    }
    tarefafundo_detalhe::FalhaDe(futuro);  // waits for the task's end
    termina();
}
