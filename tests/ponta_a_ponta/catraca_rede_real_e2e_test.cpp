// The real program and the controller link as a real machine and a real
// network treat them: the whole program stopped for a while, the table of
// tabs locked by another session, the program killed or asked to end while
// answers still wait in its kernel. The controller (controladorhostil.h)
// takes any answer as the answer to the card it is waiting for, so the one
// thing that may never happen is an answer arriving late: a late "liberado"
// opens the turnstile for whoever stands at it then.
#include "controladorhostil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/types.h>

namespace {

using Relogio = std::chrono::steady_clock;

qint64 Ms(Relogio::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Runs the event loop until `ms` after `desde`.
void PausaAte(Relogio::time_point desde, qint64 ms) {
    Pausa(static_cast<int>(std::max<qint64>(0, ms - Ms(Relogio::now() - desde))));
}

// The state letter of a process in /proc (R, S, T for stopped...), or 0.
char EstadoDoProcesso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray linha = f.readAll();
    const qsizetype fimDoNome = linha.lastIndexOf(')');
    return fimDoNome >= 0 && fimDoNome + 2 < linha.size() ? linha[fimDoNome + 2] : 0;
}

// Answers with the milliseconds from `desde` to each one's arrival.
std::string ListaComTempos(const QStringList& respostas, const std::vector<Relogio::time_point>& chegadas,
                           Relogio::time_point desde) {
    QStringList l;
    for (qsizetype i = 0; i < respostas.size(); ++i)
        l << QStringLiteral("%1 (+%2 ms)").arg(respostas[i]).arg(Ms(chegadas[static_cast<size_t>(i)] - desde));
    return l.join(QStringLiteral(" | ")).toStdString();
}

// A session of the test's own that holds table mesa locked against every
// use (a long maintenance, a transaction left open) until Libera.
class BloqueioMesa {
public:
    explicit BloqueioMesa(const BancoTestePg& banco) : db_(banco.abreConexao()) {
        QSqlQuery q(db_);
        if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next()) pid_ = q.value(0).toLongLong();
    }
    ~BloqueioMesa() { Libera(); }
    bool Bloqueia() {
        QSqlQuery q(db_);
        ativo_ = db_.transaction() && q.exec(QStringLiteral("LOCK TABLE mesa IN ACCESS EXCLUSIVE MODE"));
        if (!ativo_) erro_ = q.lastError().text();
        return ativo_;
    }
    bool Libera() {
        if (!ativo_) return true;
        ativo_ = false;
        return db_.commit();
    }
    qint64 Pid() const { return pid_; }
    std::string Erro() const { return erro_.toStdString(); }

private:
    QSqlDatabase db_;
    qint64 pid_ = 0;
    bool ativo_ = false;
    QString erro_;
};

// The whole program stopped (SIGSTOP: a debugger, a frozen virtual machine,
// a machine swapping) while the controller presents card A, a free tab, and
// 3 s later, having long given up on A, card B, a taken one; the program
// goes on 0.2 s after B. Meanwhile both wait in the program's socket, and
// the kernel merges the two and stamps them with the arrival of the newer
// one, B's: that stamp does not tell how old A is. Whatever reaches the
// controller now is taken as the answer to B, so it must not be "liberado".
// Five rounds on the same link (how the kernel queues the two varies); each
// ends with a card answered rightly, so the link is still there.
TEST(CatracaRedeRealPontaAPonta, ProgramaParadoNaoLiberaDepoisOCartaoAntigo) {
    Montagem m("e2e_rede_parado");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const auto pid = static_cast<pid_t>(m.programa->Pid());
    ASSERT_GT(pid, 0);
    // Whatever happens to the test, the program is not left stopped.
    struct Continua {
        pid_t pid;
        ~Continua() { ::kill(pid, SIGCONT); }
    } continua{pid};

    for (int rodada = 1; rodada <= 5; ++rodada) {
        SCOPED_TRACE(rodada);
        m.controlador.LimpaRespostas();
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        ASSERT_TRUE(Espera([&] { return EstadoDoProcesso(pid) == 'T'; }, 5000)) << EstadoDoProcesso(pid);
        ASSERT_TRUE(m.controlador.Escreve(Requisicao("123"))) << m.controlador.ErroEscrita();
        Pausa(3000);
        ASSERT_TRUE(m.controlador.Escreve(Requisicao("456"))) << m.controlador.ErroEscrita();
        const Relogio::time_point enviouB = Relogio::now();
        Pausa(200);
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        Pausa(2500);
        // The program was stopped before A was written: every answer of the
        // round came after B.
        const QStringList r = m.controlador.Respostas();
        const std::string lidas = ListaComTempos(r, m.controlador.Chegadas(), enviouB);
        std::printf("[ programa parado, rodada %d ] depois de B: %s\n", rodada, lidas.empty() ? "nada" : lidas.c_str());
        EXPECT_EQ(r.count(Liberado), 0) << "\"liberado\" depois de B: " << lidas;
        EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("123"))), Lista({Liberado}));
    }
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// Another session holds table mesa locked while three cards of free tabs
// come, each without waiting for the answer to the one before; it lets go
// 3 s after the first. A card whose lookup cannot end within the deadline
// gets no answer, and none comes late: the controller takes the answers in
// order, one for each card still waiting, so every answer must find a card
// written no longer than the deadline before it arrived (a small margin for
// the scheduler), the cards it passes over having gone unanswered. Cards
// back to back, and cards spread out, that reach the program together once
// the lookup of the first has given up. Once the table is free a card is
// answered at once.
TEST(CatracaRedeRealPontaAPonta, MesaBloqueadaNaoDaRespostaAtrasada) {
    Montagem m("e2e_rede_bloqueio");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const struct Caso {
        const char* nome;
        int depoisDoPrimeiroMs[3];  // when each card is written
    } casos[] = {
        {"seguidos", {0, 0, 0}},
        {"espalhados", {0, 200, 1500}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        BloqueioMesa bloqueio(m.banco);
        ASSERT_TRUE(bloqueio.Bloqueia()) << bloqueio.Erro();
        m.controlador.LimpaRespostas();
        std::vector<Relogio::time_point> escritos;
        const char* const codigos[] = {"123", "789", "123"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0) PausaAte(escritos.front(), c.depoisDoPrimeiroMs[i]);
            ASSERT_TRUE(m.controlador.Escreve(Requisicao(codigos[i]))) << m.controlador.ErroEscrita();
            escritos.push_back(Relogio::now());
        }
        PausaAte(escritos.front(), 3000);
        ASSERT_TRUE(bloqueio.Libera());
        // Long enough for any answer still to come, however late.
        Pausa(PrazoMs + 2000);

        const QStringList r = m.controlador.Respostas();
        const std::vector<Relogio::time_point> chegadas = m.controlador.Chegadas();
        const std::string lidas = ListaComTempos(r, chegadas, escritos.front());
        std::printf("[ mesa bloqueada, cartões %s ] respostas: %s\n", c.nome,
                    lidas.empty() ? "nenhuma" : lidas.c_str());
        size_t cartao = 0;
        for (qsizetype i = 0; i < r.size(); ++i) {
            const Relogio::time_point chegou = chegadas[static_cast<size_t>(i)];
            while (cartao < escritos.size() && Ms(chegou - escritos[cartao]) > PrazoMs + 150) ++cartao;
            EXPECT_LT(cartao, escritos.size()) << "a resposta " << i + 1 << " chegou depois do prazo de todo cartão à "
                                               << "espera: " << lidas;
            ++cartao;
        }
        EXPECT_EQ(r.count(Liberado), r.size()) << lidas;
    }

    m.controlador.LimpaRespostas();
    ASSERT_TRUE(m.controlador.Escreve(Requisicao("123"))) << m.controlador.ErroEscrita();
    const Relogio::time_point escrito = Relogio::now();
    m.controlador.AguardaRespostas(1, 1000);
    Pausa(300);
    const std::string depois = ListaComTempos(m.controlador.Respostas(), m.controlador.Chegadas(), escrito);
    EXPECT_EQ(Lista(m.controlador.Respostas()), Lista({Liberado})) << depois;
    const auto novas = m.controlador.Chegadas();
    EXPECT_TRUE(!novas.empty() && Ms(novas.front() - escrito) <= 1000) << depois;
}

// Table mesa locked for 30 s while a card comes every 0.25 s. A lookup that
// gives up must not leave its session behind on the server, waiting on the
// lock (one more backend every deadline, until the server refuses
// connections): the program holds at most one session more than before.
// Once the table is free the next card is answered at once (a taken tab,
// so that its "negado" is told apart from the answers to the cards before).
TEST(CatracaRedeRealPontaAPonta, MesaBloqueadaPorMeioMinutoNaoAcumulaSessoes) {
    Montagem m("e2e_rede_sessoes");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    BloqueioMesa bloqueio(m.banco);
    ASSERT_GT(bloqueio.Pid(), 0);
    const auto sessoes = [&] {
        return m.banco
            .consulta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND backend_type = 'client backend' AND pid NOT IN (pg_backend_pid(), %1)")
                          .arg(bloqueio.Pid()))
            .toInt();
    };
    const int antes = sessoes();
    ASSERT_GT(antes, 0);
    ASSERT_TRUE(bloqueio.Bloqueia()) << bloqueio.Erro();

    int maior = antes;
    QElapsedTimer relogio;
    relogio.start();
    for (qint64 proximo = 0; relogio.elapsed() < 30000;) {
        if (relogio.elapsed() >= proximo) {
            ASSERT_TRUE(m.controlador.Escreve(Requisicao("123"))) << m.controlador.ErroEscrita();
            proximo += 250;
        }
        maior = std::max(maior, sessoes());
        Pausa(50);
    }
    ASSERT_TRUE(bloqueio.Libera());

    m.controlador.LimpaRespostas();
    ASSERT_TRUE(m.controlador.Escreve(Requisicao("456"))) << m.controlador.ErroEscrita();
    const Relogio::time_point escrito = Relogio::now();
    Espera([&] { return m.controlador.Respostas().contains(Negado); }, 1000);
    Pausa(300);
    const QStringList r = m.controlador.Respostas();
    const std::vector<Relogio::time_point> chegadas = m.controlador.Chegadas();
    const std::string lidas = ListaComTempos(r, chegadas, escrito);
    std::printf("[ mesa bloqueada por 30 s ] sessões do programa: %d antes, até %d com a mesa bloqueada; "
                "depois: %s\n",
                antes, maior, lidas.empty() ? "nada" : lidas.c_str());
    EXPECT_LE(maior, antes + 1) << "sessões deixadas no servidor";
    const qsizetype negado = r.indexOf(Negado);
    EXPECT_TRUE(negado >= 0 && Ms(chegadas[static_cast<size_t>(negado)] - escrito) <= 1000)
        << "o cartão depois do bloqueio não teve sua resposta a tempo: " << lidas;
    EXPECT_EQ(r.count(Negado), 1) << lidas;
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// The program ends, killed or asked to (SIGTERM), while the controller, a
// small device that stopped reading while it kept presenting cards, still
// has answers waiting in the program's kernel. When the controller reads
// again they are long stale, and the kernel must not deliver them once the
// program is gone: the controller reads at most what its own receive queue
// held when the signal came, then the connection ends with a reset (not
// more answers and an orderly end), even when it reads again at once.
// Asked to end, the program does so by itself within the time it gives the
// link to close and a margin.
class CatracaSinalPontaAPonta : public ::testing::TestWithParam<int> {};

TEST_P(CatracaSinalPontaAPonta, RespostasNaFilaNaoSaoEntreguesDepoisDoFim) {
    const int sinal = GetParam();
    // The longest deadline the program takes: answers must still wait in it,
    // not yet thrown away by the link's reset, when the signal comes, also on
    // a busy machine.
    Montagem m(QStringLiteral("e2e_rede_sinal%1").arg(sinal), 2048, false, 2900);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const auto pid = static_cast<pid_t>(m.programa->Pid());
    ASSERT_GT(pid, 0);

    m.controlador.Le(false);
    const QByteArray cartao = Requisicao("123");
    // One card at a time, each waited for until its answer is somewhere in
    // the two kernels, until answers no longer fit in the controller's
    // receive buffer and wait in the program's kernel (not just for the
    // moment an acknowledgement takes), with the controller's queue standing still:
    // the controller's kernel may make a little room once in a while, which
    // lets more answers through. Only from the first waiting answer on does
    // the clock run: the program resets the link once that answer outlives
    // the card's deadline (about 2.9 s), so the signal must come before
    // (within 2.2 s), however slowly the machine ran the cards before.
    const auto guardados = [&] { return m.controlador.FilaRecepcao() + m.controlador.FilaEnvioDoPrograma(); };
    QElapsedTimer relogio;
    relogio.start();
    QElapsedTimer retida;
    int cartoes = 0;
    bool emEspera = false;
    for (qint64 filaAnterior = -2, programaAnterior = -2; !emEspera && relogio.elapsed() < 30000 &&
                                                          (!retida.isValid() || retida.elapsed() < 2200);) {
        const bool retem = Espera([&] { return m.controlador.FilaEnvioDoPrograma() > 0; }, 0) &&
                           !Espera([&] { return m.controlador.FilaEnvioDoPrograma() <= 0; }, 60);
        // Several cards at once while the controller's buffer is far from
        // full, and a few more once answers wait, so that more than a
        // fragment of one waits in the program's kernel.
        if (!retem || !retida.isValid()) {
            const qint64 livre = m.controlador.BufferRecepcao() / 4 - m.controlador.FilaRecepcao();
            const qint64 n = retem ? 3 : std::max<qint64>(1, livre / (2 * TamanhoResposta));
            if (retem) retida.start();
            const qint64 antes = guardados();
            if (!m.controlador.Escreve(cartao.repeated(n), 500)) break;
            cartoes += static_cast<int>(n);
            // Once answers wait, the time left is short: the queues' standing
            // still below tells when the answers are in.
            Espera([&] {
                return m.controlador.BytesNaoLidos() == 0 && (retem || guardados() >= antes + n * TamanhoResposta);
            }, retem ? 500 : 1000);
            filaAnterior = programaAnterior = -2;
            if (!retem) continue;
        }
        Pausa(100);
        const qint64 fila = m.controlador.FilaRecepcao();
        const qint64 programa = m.controlador.FilaEnvioDoPrograma();
        // The controller's queue is what must stand still: what the program
        // adds to its own meanwhile moves nothing towards the controller.
        emEspera = m.controlador.BytesNaoLidos() == 0 && fila >= 0 && programa > 0 && programaAnterior > 0 &&
                   fila == filaAnterior;
        filaAnterior = fila;
        programaAnterior = programa;
    }
    const qint64 filaPrograma = m.controlador.FilaEnvioDoPrograma();
    const qint64 filaControlador = m.controlador.FilaRecepcao();
    const qint64 lidosAntes = m.controlador.BytesLidos();
    ASSERT_TRUE(emEspera && filaControlador >= 0)
        << cartoes << " cartões em " << relogio.elapsed() << " ms; fila do controlador " << filaControlador
        << " bytes; respostas à espera no programa: " << filaPrograma
        << " bytes; não lidos " << m.controlador.BytesNaoLidos() << " bytes, dos quais "
        << FilaRecepcaoTcp(m.controlador.PortaDoPrograma(), m.controlador.Porta())
        << " no programa; erro de escrita: " << m.controlador.ErroEscrita() << "\n"
        << m.Diagnostico();
    ASSERT_EQ(::kill(pid, sinal), 0);
    const bool terminou = m.programa->AguardaFim(5000);
    EXPECT_TRUE(terminou) << "o programa não terminou em 5 s depois do " << (sinal == SIGKILL ? "SIGKILL" : "SIGTERM");
    // The controller reads again soon after the end, well before the
    // kernel's own limit for unacknowledged data (3 s) would have given the
    // connection up anyway: only the reset the program's socket is set to
    // make on any close keeps the answers from being delivered.
    Pausa(200);

    m.controlador.Le(true);
    Espera([&] { return m.controlador.Termino() != ControladorHostil::Fim::Aberta; }, 5000);
    Pausa(300);
    const qint64 depois = m.controlador.BytesLidos() - lidosAntes;
    std::printf("[ %s com respostas na fila ] fila do controlador %lld bytes, do programa %lld bytes; lidos depois "
                "%lld bytes; conexão %s\n",
                sinal == SIGKILL ? "SIGKILL" : "SIGTERM", static_cast<long long>(filaControlador),
                static_cast<long long>(filaPrograma), static_cast<long long>(depois),
                m.controlador.ComoTerminou().c_str());
    EXPECT_LE(depois, filaControlador) << "o núcleo do programa entregou respostas depois do fim";
    EXPECT_EQ(m.controlador.ComoTerminou(), "reiniciada");
}

INSTANTIATE_TEST_SUITE_P(Sinais, CatracaSinalPontaAPonta, ::testing::Values(SIGKILL, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == SIGKILL ? "SIGKILL" : "SIGTERM");
                         });

}  // namespace
