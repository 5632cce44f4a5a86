// A window's background task: the work runs on a thread of its own, and its
// progress, its value or failure come back on the window's thread.
#include "plataforma/excecao.h"
#include "plataforma/tarefafundo.h"
#include "apoio/espera.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// Where each piece of one task ran, and what reached the window.
struct Registro {
    std::atomic<QThread*> linhaTarefa{nullptr};
    QThread* linhaFim = nullptr;
    int fins = 0;
};

}  // namespace

TEST(TarefaFundo, ValorOuFalhaVoltamNaLinhaDaJanela) {
    QThread* const janela = QThread::currentThread();
    TTarefaFundo tarefa;
    QSignalSpy terminadas(&tarefa, &TTarefaFundo::Terminada);
    QSignalSpy andamento(&tarefa, &TTarefaFundo::Progresso);

    // A value.
    Registro r1;
    QString valor;
    tarefa.Inicia([&r1] {
        r1.linhaTarefa = QThread::currentThread();
        return QStringLiteral("pronto");
    },
                  [&](TResultadoTarefa<QString>&& r) {
                      r1.linhaFim = QThread::currentThread();
                      ++r1.fins;
                      EXPECT_FALSE(r.Falhou());
                      EXPECT_FALSE(tarefa.Rodando());  // a new task may start from here
                      valor = std::move(r).Valor();
                  });
    EXPECT_TRUE(tarefa.Rodando());
    EXPECT_THROW(tarefa.Inicia([] {}, [](TResultadoTarefa<void>&&) {}), std::logic_error);  // one at a time
    ASSERT_TRUE(terminadas.wait(20000));
    EXPECT_EQ(valor, "pronto");
    EXPECT_EQ(r1.fins, 1);
    EXPECT_EQ(r1.linhaFim, janela);
    EXPECT_NE(r1.linhaTarefa.load(), janela);
    EXPECT_NE(r1.linhaTarefa.load(), nullptr);

    // What the task raised comes back whole, on the window's thread.
    Registro r2;
    QString mensagem;
    tarefa.Inicia([&r2]() -> int {
        r2.linhaTarefa = QThread::currentThread();
        throw Exception(QStringLiteral("servidor não respondeu"));
    },
                  [&](TResultadoTarefa<int>&& r) {
                      r2.linhaFim = QThread::currentThread();
                      ++r2.fins;
                      EXPECT_TRUE(r.Falhou());
                      try {
                          std::move(r).Valor();
                          ADD_FAILURE() << "sem a falha da tarefa";
                      } catch (const Exception& e) {
                          mensagem = e.Message();
                      }
                  });
    ASSERT_TRUE(terminadas.wait(20000));
    EXPECT_EQ(mensagem, "servidor não respondeu");
    EXPECT_EQ(r2.fins, 1);
    EXPECT_EQ(r2.linhaFim, janela);
    EXPECT_NE(r2.linhaTarefa.load(), janela);
    EXPECT_FALSE(tarefa.Rodando());
    // Neither reported progress: the window heard none (a value is no step).
    EXPECT_EQ(andamento.count(), 0);
}

// The task reports as often as it likes; the window hears the latest values
// (not every call), in order, the last one before the end: with the total
// known and with no total (the last value is then not the range's end).
TEST(TarefaFundo, ProgressoChegaNaJanelaComOsUltimosValores) {
    constexpr qint64 N = 200000;
    for (const qint64 total : {N, qint64(0)}) {
        TTarefaFundo tarefa;
        QList<qint64> vistos;
        qint64 totalVisto = -1;
        bool foraDaJanela = false;
        QObject::connect(&tarefa, &TTarefaFundo::Progresso, [&](qint64 feito, qint64 t) {
            foraDaJanela |= QThread::currentThread() != tarefa.thread();
            vistos << feito;
            totalVisto = t;
        });
        qint64 ultimoAntesDoFim = -1;
        QSignalSpy terminadas(&tarefa, &TTarefaFundo::Terminada);
        tarefa.Inicia(
            [total](TAndamentoTarefa& a) {
                for (qint64 i = 1; i <= N; ++i) a.Informa(i, total);
            },
            [&](TResultadoTarefa<void>&&) { ultimoAntesDoFim = vistos.isEmpty() ? -1 : vistos.last(); });
        ASSERT_TRUE(terminadas.wait(30000)) << total;
        EXPECT_FALSE(foraDaJanela) << total;
        ASSERT_FALSE(vistos.isEmpty()) << total;
        EXPECT_LT(vistos.size(), N) << total;
        EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end())) << total;
        EXPECT_EQ(ultimoAntesDoFim, N) << total;
        EXPECT_EQ(totalVisto, total);
    }
}

// Cancela asks the task to stop; its end still comes, once the task has
// ended, as cancelled: what the task still returned is dropped.
TEST(TarefaFundo, CancelarParaATarefaEOFimAindaChega) {
    TTarefaFundo tarefa;
    QSignalSpy andamento(&tarefa, &TTarefaFundo::Progresso);
    auto parou = std::make_shared<std::atomic<bool>>(false);
    bool cancelada = false, tarefaJaTinhaParado = false;
    tarefa.Inicia(
        [parou](TAndamentoTarefa& a) {
            a.Informa(1, 0);
            while (!a.Cancelada()) QThread::msleep(1);
            QThread::msleep(50);  // still letting go of what it holds
            *parou = true;
            return QStringLiteral("parou");
        },
        [&](TResultadoTarefa<QString>&& r) {
            tarefaJaTinhaParado = parou->load();
            cancelada = r.Cancelada();
            EXPECT_FALSE(r.Falhou());
            EXPECT_THROW(std::move(r).Valor(), ETarefaCancelada);
        });
    ASSERT_TRUE(andamento.wait(20000));  // it runs
    tarefa.Cancela();
    tarefa.Aguarda();
    EXPECT_TRUE(cancelada);
    EXPECT_TRUE(tarefaJaTinhaParado);
    EXPECT_FALSE(tarefa.Rodando());
}

// Gone before its task ended (the window closed): the task is told to stop,
// its end never runs, and what it held is released once its thread is done.
TEST(TarefaFundo, DestruidaNoMeioNaoChamaOFimESoltaATarefa) {
    auto tarefa = std::make_unique<TTarefaFundo>();
    auto dados = std::make_shared<int>(7);
    std::weak_ptr<int> vigia = dados;
    auto viuCancelamento = std::make_shared<std::atomic<bool>>(false);
    bool fimChamado = false;
    QSignalSpy andamento(tarefa.get(), &TTarefaFundo::Progresso);
    tarefa->Inicia(
        [dados = std::move(dados), viuCancelamento](TAndamentoTarefa& a) {
            a.Informa(1, 0);
            while (!a.Cancelada()) QThread::msleep(1);
            *viuCancelamento = true;
            return *dados;
        },
        [&fimChamado](TResultadoTarefa<int>&&) { fimChamado = true; });
    ASSERT_TRUE(andamento.wait(20000));
    tarefa.reset();
    EXPECT_TRUE(Espera([&] { return viuCancelamento->load(); }, 20000));
    EXPECT_TRUE(Espera([&] { return vigia.expired(); }, 20000));
    EXPECT_FALSE(fimChamado);
}

// While the window waits for its task (Aguarda), the window's loop keeps
// running: here the task ends only after the window's timer has fired a few
// times. Aguarda returns after the end function.
TEST(TarefaFundo, AguardaMantemOLacoDaJanela) {
    auto tiques = std::make_shared<std::atomic<int>>(0);
    QTimer relogio;
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, [tiques] { ++*tiques; });
    relogio.start();
    for (QEventLoop::ProcessEventsFlags opcoes : {QEventLoop::ProcessEventsFlags(QEventLoop::AllEvents),
                                                  QEventLoop::ProcessEventsFlags(QEventLoop::ExcludeUserInputEvents)}) {
        TTarefaFundo tarefa;
        const int antes = tiques->load();
        bool terminou = false, viuTiques = false;
        tarefa.Inicia(
            [tiques, antes] {
                // Bounded, so a window that stopped its loop fails the test
                // instead of hanging it.
                for (int i = 0; i < 20000 && tiques->load() < antes + 3; ++i) QThread::msleep(1);
                return tiques->load() >= antes + 3;
            },
            [&](TResultadoTarefa<bool>&& r) {
                viuTiques = std::move(r).Valor();
                terminou = true;
            });
        tarefa.Aguarda(opcoes);
        EXPECT_TRUE(terminou);
        EXPECT_TRUE(viuTiques);
        EXPECT_FALSE(tarefa.Rodando());
        tarefa.Aguarda(opcoes);  // nothing running: returns at once
    }
}

#ifdef PAVIK_TSAN
// Thread sanitizer build only. A task goes on writing after its window let
// go of it (the TTarefaFundo deleted before the task's end), and the window
// reads that memory with nothing between the two: a race, and the sanitizer
// must say so even when the window has meanwhile waited for another task
// that ended after the first (on a thread of its own). Each task's
// hand-over marks speak for that task alone. The run happens in a child
// process that stops at the first report.
TEST(TarefaFundoSanitizador, TarefaLargadaQueEscreveDepoisEhCorridaMesmoAposEsperarOutra) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray antes = qgetenv("TSAN_OPTIONS");
    qputenv("TSAN_OPTIONS", antes + " halt_on_error=1 exitcode=66 log_path=stderr");
    EXPECT_EXIT(
        {
            int* const escrito = new int(0);  // left for the process's end
            // Relaxed on purpose: they order nothing between the threads.
            auto terminou = std::make_shared<std::atomic<bool>>(false);
            auto largada = std::make_unique<TTarefaFundo>();
            QSignalSpy andamento(largada.get(), &TTarefaFundo::Progresso);
            largada->Inicia(
                [escrito, terminou](TAndamentoTarefa& a) {
                    a.Informa(1, 0);
                    while (!a.Cancelada()) QThread::msleep(1);
                    *escrito = 1;
                    terminou->store(true, std::memory_order_relaxed);
                },
                [](TResultadoTarefa<void>&&) {});
            if (!andamento.wait(20000)) std::exit(2);
            // Started while the first one holds its thread: it runs on
            // another, and ends once the first has ended.
            TTarefaFundo outra;
            outra.Inicia(
                [terminou] {
                    while (!terminou->load(std::memory_order_relaxed)) QThread::msleep(1);
                    QThread::msleep(100);
                    return 1;
                },
                [](TResultadoTarefa<int>&&) {});
            largada.reset();
            outra.Aguarda();
            const int lido = *escrito;
            std::exit(lido == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(66), "ThreadSanitizer: data race");
    qputenv("TSAN_OPTIONS", antes);
}
#endif
