#include "plataforma/tarefafundo.h"

#include <QThread>

#include <stdexcept>

namespace {

// Carries the task's progress notices to the window's thread (a signal
// without arguments: the values travel in the shared state).
class AvisoTarefa : public QObject {
    Q_OBJECT
signals:
    void aviso();
};

// The thread of one task. It lives (as an object) on the window's thread and
// deletes itself there once the task has ended. It declares no signals of
// its own: what the ending thread still reads of it (Qt's finish) is Qt's,
// and everything of ours that the task touched is handed over under the
// shared state's lock before it is freed.
class FioTarefa : public QThread {
public:
    FioTarefa(std::shared_ptr<tarefafundo_detalhe::Estado> estado, std::function<void()> corpo)
        : estado_(std::move(estado)), corpo_(std::move(corpo)) {}
    ~FioTarefa() override {
        // What the task held goes with this object, after the task's thread
        // let go of it (also when nobody took the result).
        const std::lock_guard<std::mutex> guarda(estado_->entrega);
    }

    AvisoTarefa avisos;

protected:
    void run() override {
        corpo_();
        // What the task wrote (its value or its failure) is handed over here.
        const std::lock_guard<std::mutex> guarda(estado_->entrega);
    }

private:
    std::shared_ptr<tarefafundo_detalhe::Estado> estado_;
    std::function<void()> corpo_;
};

}  // namespace

void TAndamentoTarefa::Informa(qint64 feito, qint64 total) {
    estado_->feito = feito;
    estado_->total = total;
    // One notice waits at a time; the window reads the latest values when
    // it takes it.
    if (!estado_->avisoPendente.exchange(true)) estado_->avisa();
}

TTarefaFundo::TTarefaFundo(QObject* dono) : QObject(dono) {}

TTarefaFundo::~TTarefaFundo() {
    // The task's thread ends on its own; nothing of it reaches this object
    // any more (its connections go with it).
    Cancela();
}

void TTarefaFundo::Cancela() {
    if (estado_) estado_->cancelar = true;
}

void TTarefaFundo::iniciaInterno(std::function<void(TAndamentoTarefa&)> corpo, std::function<void()> entrega) {
    if (Rodando()) throw std::logic_error("TTarefaFundo: uma tarefa já está em andamento");
    auto estado = std::make_shared<tarefafundo_detalhe::Estado>();
    const quint64 numero = ++numero_;
    auto* fio = new FioTarefa(estado, [estado, tarefa = std::move(corpo)]() mutable {
        TAndamentoTarefa andamento(estado);
        tarefa(andamento);
    });
    estado->avisa = [avisos = &fio->avisos] { emit avisos->aviso(); };
    connect(&fio->avisos, &AvisoTarefa::aviso, this, [this, numero] { andamento(numero); }, Qt::QueuedConnection);
    connect(fio, &QThread::finished, this, [this, numero] { termina(numero); }, Qt::QueuedConnection);
    connect(fio, &QThread::finished, fio, &QObject::deleteLater);
    estado_ = std::move(estado);
    entrega_ = std::move(entrega);
    fio_ = fio;
    fio->start();
}

void TTarefaFundo::andamento(quint64 numero) {
    if (numero != numero_ || !estado_) return;
    estado_->avisoPendente = false;
    emit Progresso(estado_->feito.load(), estado_->total.load());
}

void TTarefaFundo::termina(quint64 numero) {
    if (numero != numero_ || !estado_) return;
    {
        // Taken after the task's thread let go of it: what it wrote is seen.
        const std::lock_guard<std::mutex> guarda(estado_->entrega);
    }
    std::function<void()> entrega = std::move(entrega_);
    entrega_ = nullptr;
    estado_.reset();
    fio_ = nullptr;
    if (entrega) entrega();
    emit Terminada();
}

void TTarefaFundo::Aguarda(QEventLoop::ProcessEventsFlags opcoes) {
    if (!Rodando()) return;
    QEventLoop laco;
    connect(this, &TTarefaFundo::Terminada, &laco, &QEventLoop::quit);
    laco.exec(opcoes);
    if (!Rodando()) return;
    // Left early: the application is ending.
    Cancela();
    if (fio_) fio_->wait();
    termina(numero_);
}

#include "tarefafundo.moc"
