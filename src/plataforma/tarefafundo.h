#pragma once
// Long work of a window (an e-mail, a download, a request to a service) runs
// off the window's thread on Qt's own: QtConcurrent::run with a QPromise (the
// task's progress and its cancel), the future carrying what it raised, a
// QFutureWatcher bringing progress (throttled by the future) and the end
// back to the window's thread. TTarefaFundo adds only what Qt lacks: the
// task's own exception type back (not Qt's wrapper), its value kept apart
// from the future (whose result store both threads would touch at the end,
// under a lock the thread sanitizer cannot see), a task cancelled when its
// owner goes, one task at a time, and a wait that keeps the window's loop
// running.
//
//     TTarefaFundo tarefa;
//     connect(&tarefa, &TTarefaFundo::Progresso, barra, [](qint64 feito, qint64 total) { ... });
//     tarefa.Inicia([url](TAndamentoTarefa& a) { return Baixa(url, a); },
//                   [](TResultadoTarefa<TDados>&& r) { usa(std::move(r).Valor()); });
//
// The task gets copies of what it needs (it must not touch the window's
// objects); the end function runs on the window's thread once the task has
// ended. Destroying the TTarefaFundo cancels the task and drops its result:
// the task ends on its own.
#include "plataforma/entregaentrethreads.h"
#include "plataforma/excecao.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// What the running task sees, on its own thread.
class TAndamentoTarefa {
public:
    // The window cancelled the task (Cancela, or the window went away):
    // whatever it still returns or raises is dropped.
    virtual bool Cancelada() const = 0;
    // How far the task got. Call it as often as is handy: the window hears
    // the latest values, at most 25 times a second (Qt's future drops a
    // notice that comes sooner after the one before), and the last ones
    // before the end. The count only goes up (a lower value is heard once a
    // new total restarts it) and stops at INT_MAX (Qt counts in int).
    virtual void Informa(qint64 feito, qint64 total) = 0;

protected:
    virtual ~TAndamentoTarefa() = default;
};

// Raised by TResultadoTarefa::Valor of a task that was cancelled.
class ETarefaCancelada : public Exception {
public:
    ETarefaCancelada() : Exception(QStringLiteral("Operação cancelada.")) {}
};

namespace tarefafundo_detalhe {

// What the task raised, as it raised it (Qt wraps what is not its own
// exception type); null when it raised nothing.
std::exception_ptr FalhaDe(QFuture<void> futuro);

template <class T>
class AndamentoPromessa final : public TAndamentoTarefa {
public:
    explicit AndamentoPromessa(QPromise<T>& promessa) : promessa_(promessa) {}
    bool Cancelada() const override { return promessa_.isCanceled(); }
    void Informa(qint64 feito, qint64 total) override {
        const int t = static_cast<int>(std::clamp<qint64>(total, 0, INT_MAX));
        // A new range starts the count again from its minimum.
        if (t != total_) promessa_.setProgressRange(0, total_ = t);
        promessa_.setProgressValue(static_cast<int>(std::clamp<qint64>(feito, 0, INT_MAX)));
    }

private:
    QPromise<T>& promessa_;
    int total_ = 0;
};

}  // namespace tarefafundo_detalhe

// The end of a task as the window's thread receives it: its value, what it
// raised, or its cancel.
template <class T>
class TResultadoTarefa {
public:
    // Of a task's future that has finished (it holds the task's progress,
    // cancel and what the task raised) and the value the task returned (in
    // a place of its own: the future's result store would be touched by
    // both threads at its end).
    template <class Guardado>
    TResultadoTarefa(QFuture<void> futuro, [[maybe_unused]] std::optional<Guardado>&& valor)
        : falha_(tarefafundo_detalhe::FalhaDe(futuro)) {
        if (falha_) return;
        cancelada_ = futuro.isCanceled();
        if constexpr (!std::is_void_v<T>)
            if (!cancelada_ && valor) valor_.emplace(std::move(*valor));
    }
    bool Falhou() const noexcept { return static_cast<bool>(falha_); }
    std::exception_ptr Falha() const noexcept { return falha_; }
    // Cancelled before it ended: it has neither value nor failure.
    bool Cancelada() const noexcept { return cancelada_; }
    // The task's value; raises again what the task raised (ETarefaCancelada
    // when it was cancelled).
    T Valor() && {
        if (falha_) std::rethrow_exception(falha_);
        if (cancelada_) throw ETarefaCancelada();
        if constexpr (std::is_void_v<T>) return;
        else return std::move(*valor_);
    }

private:
    struct Nada {};
    std::conditional_t<std::is_void_v<T>, Nada, std::optional<T>> valor_;
    std::exception_ptr falha_;
    bool cancelada_ = false;
};

class TTarefaFundo : public QObject {
    Q_OBJECT
public:
    explicit TTarefaFundo(QObject* dono = nullptr);
    ~TTarefaFundo() override;

    // Runs `tarefa` off this object's thread; it may take a
    // TAndamentoTarefa& (to report progress and see a cancel) or nothing.
    // When it has ended, `fim` is called on this object's thread with a
    // TResultadoTarefa of its return type. One task at a time: raises
    // std::logic_error while one runs.
    template <class Tarefa, class Fim>
    void Inicia(Tarefa tarefa, Fim fim);

    // Cancels the running task; its end function still comes once the task
    // has ended, with the result cancelled.
    void Cancela();
    // A task was started and its end function has not run yet.
    bool Rodando() const { return static_cast<bool>(entrega_); }
    // Runs an event loop of the window's thread (with `opcoes`) until the
    // running task has ended and its end function has run. When that loop is
    // left early (the application is ending) the task is cancelled and
    // waited for, so this still returns only after the end function. A task
    // that may be held where it cannot look at its cancel (a statement the
    // database server keeps waiting, say) is freed by `interrompe`, called
    // then and again every 100 ms until the task has ended.
    void Aguarda(QEventLoop::ProcessEventsFlags opcoes = QEventLoop::AllEvents,
                 const std::function<void()>& interrompe = {});
    // Inicia and Aguarda in one: runs `tarefa` and returns, once it has
    // ended, the TResultadoTarefa of its return type.
    template <class Tarefa>
    auto Executa(Tarefa tarefa, QEventLoop::ProcessEventsFlags opcoes = QEventLoop::AllEvents,
                 const std::function<void()>& interrompe = {});

signals:
    // The latest progress the task reported.
    void Progresso(qint64 feito, qint64 total);
    // The running task has ended (after its end function).
    void Terminada();

private:
    template <class Tarefa>
    static decltype(auto) executa(Tarefa& tarefa, TAndamentoTarefa& andamento) {
        if constexpr (std::is_invocable_v<Tarefa&, TAndamentoTarefa&>) return tarefa(andamento);
        else return tarefa();
    }
    template <class Tarefa>
    using ValorDe = std::decay_t<decltype(executa(std::declval<Tarefa&>(), std::declval<TAndamentoTarefa&>()))>;
    static QThreadPool* fios();
    void acompanha(QFuture<void> futuro, std::shared_ptr<EntregaEntreThreads::TCanal> canal,
                   std::function<void()> entrega);
    void andamento(int feito, int total);
    void termina();

    QFutureWatcher<void> vigia_;
    std::function<void()> entrega_;
    // What the running task hands to the window's thread (its value, what
    // it raised) is marked as handed over on this channel, its own (see
    // entregaentrethreads.h): waiting for one task says nothing of another.
    // The task holds it too, so it outlives whichever side ends last.
    std::shared_ptr<EntregaEntreThreads::TCanal> canal_;
    int total_ = 0;                     // the range the task reported last
    std::pair<int, int> informado_;     // the last progress the window heard
};

template <class Tarefa, class Fim>
void TTarefaFundo::Inicia(Tarefa tarefa, Fim fim) {
    using Valor = ValorDe<Tarefa>;
    if (Rodando()) throw std::logic_error("TTarefaFundo: uma tarefa já está em andamento");
    auto canal = std::make_shared<EntregaEntreThreads::TCanal>();
    using Guardado = std::conditional_t<std::is_void_v<Valor>, bool, Valor>;
    auto valor = std::make_shared<std::optional<Guardado>>();
    QFuture<void> futuro;
    // The task and what it got are handed to the pool's thread on the
    // task's channel too: Qt's pool takes it under a lock of its own.
    EntregaEntreThreads::Envia(*canal, [&] {
        futuro = QtConcurrent::run(fios(), [tarefa = std::move(tarefa), canal, valor](QPromise<void>& promessa) mutable {
            EntregaEntreThreads::Recebe(*canal);
            tarefafundo_detalhe::AndamentoPromessa<void> andamento(promessa);
            // What the task raises goes into the future here, as raised, so
            // that everything the window's thread reads of the task's end is
            // written before the hand-over below.
            try {
                if constexpr (std::is_void_v<Valor>) executa(tarefa, andamento);
                else valor->emplace(executa(tarefa, andamento));
            } catch (...) {
                promessa.setException(std::current_exception());
            }
            EntregaEntreThreads::Envia(*canal);
        });
    });
    acompanha(futuro, std::move(canal), [fim = std::move(fim), futuro, valor = std::move(valor)]() mutable {
        fim(TResultadoTarefa<Valor>(futuro, std::move(*valor)));
    });
}

template <class Tarefa>
auto TTarefaFundo::Executa(Tarefa tarefa, QEventLoop::ProcessEventsFlags opcoes,
                           const std::function<void()>& interrompe) {
    std::optional<TResultadoTarefa<ValorDe<Tarefa>>> fim;
    Inicia(std::move(tarefa), [&fim](TResultadoTarefa<ValorDe<Tarefa>>&& r) { fim.emplace(std::move(r)); });
    Aguarda(opcoes, interrompe);
    return std::move(*fim);
}
