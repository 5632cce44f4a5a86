#pragma once
// Long work of a window (an e-mail, a download, a request to a service) runs
// off the window's thread through TTarefaFundo: the window stays painted and
// keeps answering, and everything the work reports (how far it got, its value
// or what it raised) comes back on the window's thread.
//
//     TTarefaFundo tarefa;
//     connect(&tarefa, &TTarefaFundo::Progresso, barra, [](qint64 feito, qint64 total) { ... });
//     tarefa.Inicia([url](TAndamentoTarefa& a) { return Baixa(url, a); },
//                   [](TResultadoTarefa<TDados>&& r) { usa(std::move(r).Valor()); });
//
// The task gets copies of what it needs (it must not touch the window's
// objects); the end function runs on the window's thread once the task has
// ended. Destroying the TTarefaFundo asks the task to stop and drops its
// result: the task's thread ends on its own.
#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

class QThread;
class TTarefaFundo;

namespace tarefafundo_detalhe {
// What the window's side and the task's thread share.
struct Estado {
    std::atomic<bool> cancelar{false};
    std::atomic<qint64> feito{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> avisoPendente{false};
    // The task's result is handed over under this lock: the task's thread
    // takes it after writing the result, the window's thread before reading
    // it.
    std::mutex entrega;
    std::function<void()> avisa;  // posts a progress notice to the window's thread
};
}  // namespace tarefafundo_detalhe

// What the running task sees, on its own thread.
class TAndamentoTarefa {
public:
    // The window asked the task to stop (Cancela, or the window went away).
    bool Cancelada() const noexcept { return estado_->cancelar.load(); }
    // How far the task got. Call it as often as is handy: the window hears
    // the latest values, at most once per turn of its event loop.
    void Informa(qint64 feito, qint64 total);

private:
    friend class TTarefaFundo;
    explicit TAndamentoTarefa(std::shared_ptr<tarefafundo_detalhe::Estado> estado) : estado_(std::move(estado)) {}
    std::shared_ptr<tarefafundo_detalhe::Estado> estado_;
};

// The end of a task as the window's thread receives it: its value, or what
// it raised.
template <class T>
class TResultadoTarefa {
public:
    bool Falhou() const noexcept { return static_cast<bool>(falha_); }
    std::exception_ptr Falha() const noexcept { return falha_; }
    // The task's value; raises again what the task raised.
    T Valor() && {
        if (falha_) std::rethrow_exception(falha_);
        return std::move(*valor_);
    }

private:
    friend class TTarefaFundo;
    std::optional<T> valor_;
    std::exception_ptr falha_;
};

template <>
class TResultadoTarefa<void> {
public:
    bool Falhou() const noexcept { return static_cast<bool>(falha_); }
    std::exception_ptr Falha() const noexcept { return falha_; }
    // Raises again what the task raised.
    void Valor() && {
        if (falha_) std::rethrow_exception(falha_);
    }

private:
    friend class TTarefaFundo;
    std::exception_ptr falha_;
};

class TTarefaFundo : public QObject {
    Q_OBJECT
public:
    explicit TTarefaFundo(QObject* dono = nullptr);
    ~TTarefaFundo() override;

    // Runs `tarefa` on a thread of its own; it may take a TAndamentoTarefa&
    // (to report progress and see a cancel) or nothing. When it has ended,
    // `fim` is called on this object's thread with a TResultadoTarefa of its
    // return type. One task at a time: raises std::logic_error while one runs.
    template <class Tarefa, class Fim>
    void Inicia(Tarefa tarefa, Fim fim);

    // Asks the running task to stop; it ends as it sees fit (its end
    // function is still called).
    void Cancela();
    // A task was started and its end function has not run yet.
    bool Rodando() const { return estado_ != nullptr; }
    // Runs an event loop of the window's thread (with `opcoes`) until the
    // running task has ended and its end function has run. When that loop is
    // left early (the application is ending) the task is asked to stop and
    // waited for, so this still returns only after the end function.
    void Aguarda(QEventLoop::ProcessEventsFlags opcoes = QEventLoop::AllEvents);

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
    void iniciaInterno(std::function<void(TAndamentoTarefa&)> corpo, std::function<void()> entrega);
    void andamento(quint64 numero);
    void termina(quint64 numero);

    std::shared_ptr<tarefafundo_detalhe::Estado> estado_;
    std::function<void()> entrega_;
    QPointer<QThread> fio_;
    quint64 numero_ = 0;  // tells the notices of an earlier task apart
};

template <class Tarefa, class Fim>
void TTarefaFundo::Inicia(Tarefa tarefa, Fim fim) {
    using Valor = std::decay_t<decltype(executa(std::declval<Tarefa&>(), std::declval<TAndamentoTarefa&>()))>;
    auto resultado = std::make_shared<TResultadoTarefa<Valor>>();
    iniciaInterno(
        [tarefa = std::move(tarefa), resultado](TAndamentoTarefa& andamento) mutable {
            try {
                if constexpr (std::is_void_v<Valor>) executa(tarefa, andamento);
                else resultado->valor_.emplace(executa(tarefa, andamento));
            } catch (...) {
                resultado->falha_ = std::current_exception();
            }
        },
        [fim = std::move(fim), resultado]() mutable { fim(std::move(*resultado)); });
}
