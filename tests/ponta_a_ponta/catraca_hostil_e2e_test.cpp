// The real program against a controller that misbehaves, as serial-to-Ethernet
// bridges, flaky networks and broken firmware do. The controller is written
// on plain sockets (controladorhostil.h), so the test decides every byte,
// every pause and whether it reads at all: requests cut across writes with
// no regard to frames, garbage right before a request, a controller that
// stops reading while it keeps sending, frames of the longest text, the
// program closed while its database is stalled, the link's database session
// ended again and again. Every good card is still answered, no answer is
// kept to be delivered late, the memory stays bounded and closing does not
// hang.
#include "controladorhostil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>

namespace {

// A bridge that packs bytes with no regard to frames: one continuous stream
// of 40 requests, written in pieces one byte shorter than a frame, so that
// almost every read ends inside a frame and starts the next one. Each card
// counts its deadline from its own first byte, however long the unaligned
// run has been going on.
TEST(CatracaHostilPontaAPonta, FluxoEmPedacosDesalinhadosTemTodosOsCartoesAtendidos) {
    Montagem m("e2e_hostil_fluxo");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    constexpr int Cartoes = 40;
    QByteArray fluxo;
    for (int i = 0; i < Cartoes; ++i) fluxo += Requisicao("123");
    const qsizetype pedaco = Requisicao("123").size() - 1;
    for (const int intervaloMs : {100, 200}) {
        SCOPED_TRACE(intervaloMs);
        m.controlador.LimpaRespostas();
        for (qsizetype i = 0; i < fluxo.size(); i += pedaco) {
            ASSERT_TRUE(m.controlador.Escreve(fluxo.mid(i, pedaco))) << m.controlador.ErroEscrita();
            Pausa(intervaloMs);
        }
        m.controlador.AguardaRespostas(Cartoes, PrazoMs + 2000);
        Pausa(300);
        const QStringList r = m.controlador.Respostas();
        EXPECT_EQ(r.size(), Cartoes) << "respondidos " << r.size() << " de " << Cartoes;
        EXPECT_EQ(r.count(Liberado), r.size()) << Lista(r);
    }
}

// Bytes that look like the start of a frame, right before a good request,
// never cost that request its answer: the span the garbage's count reaches
// ends exactly where the good frame does, but its checksum is wrong.
TEST(CatracaHostilPontaAPonta, LixoAntesDeUmaRequisicaoNaoLheTiraAResposta) {
    Montagem m("e2e_hostil_lixo");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const QByteArray boa = Requisicao("123");
    const QByteArray inicios(600, '\x02');
    // A start, a count of 49 and five text bytes: with the 46 bytes of the
    // request, 49 text bytes plus the frame ends at the request's end byte.
    const QByteArray truncado = QByteArray("\x02\x31\x00", 3) + "01+RE";
    ASSERT_EQ(truncado.size() + boa.size(), 0x31 + 5);
    struct Caso {
        const char* nome;
        QList<QByteArray> escritas;
    } casos[] = {
        {"600 bytes 0x02 e a requisição numa escrita", {inicios + boa}},
        {"600 bytes 0x02 e a requisição em duas escritas", {inicios, boa}},
        {"quadro truncado de 8 bytes e a requisição numa escrita", {truncado + boa}},
        {"quadro truncado de 8 bytes e a requisição em duas escritas", {truncado, boa}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m.controlador.LimpaRespostas();
        for (const QByteArray& e : c.escritas) {
            ASSERT_TRUE(m.controlador.Escreve(e)) << m.controlador.ErroEscrita();
            Pausa(100);
        }
        m.controlador.AguardaRespostas(1, PrazoMs + 2000);
        Pausa(300);
        EXPECT_EQ(Lista(m.controlador.Respostas()), Lista({Liberado}));
    }
    // And a good request alone is still answered afterwards.
    EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("456"))), Lista({Negado}));
}

// A controller with a small receive buffer stops reading for 10 s while it
// keeps presenting cards (200 a second), then reads again. No answer may be
// held to be delivered late: what it then reads is at most what its own
// receive buffer held, plus a deadline's worth of answers the program's
// kernel may still have had when it gave up (the program's send buffer is
// kept that small); the link is reset and, that reset being the program's
// own choice, connected again at once without showing anything; the
// program's memory does not grow meanwhile.
TEST(CatracaHostilPontaAPonta, ControladorQueParaDeLerNaoRecebeRespostasGuardadas) {
    Montagem m("e2e_hostil_surdo", 4096);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    constexpr int CartoesPorSegundo = 200;
    constexpr int ParadoMs = 10000;
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const int bufferRecepcao = m.controlador.BufferRecepcao();
    ASSERT_GT(bufferRecepcao, 0);
    const qint64 memoriaAntes = m.programa->MemoriaResidenteKB();
    ASSERT_GT(memoriaAntes, 0);
    qint64 maiorMemoria = memoriaAntes;

    m.controlador.Le(false);
    m.controlador.LimpaRespostas();
    const QByteArray cartao = Requisicao("123");
    int enviados = 0;
    bool recusado = false;
    QElapsedTimer relogio;
    relogio.start();
    for (qint64 amostra = 0; relogio.elapsed() < ParadoMs;) {
        const qint64 devidos = relogio.elapsed() * CartoesPorSegundo / 1000 + 1;
        while (!recusado && enviados < devidos) {
            if (m.controlador.Escreve(cartao, 1000))
                ++enviados;
            else
                recusado = true;  // the program has let the link go
        }
        if (relogio.elapsed() >= amostra) {
            maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
            amostra += 100;
        }
        Pausa(5);
    }
    maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());

    m.controlador.Le(true);
    Espera([&] { return m.controlador.Termino() != ControladorHostil::Fim::Aberta; }, 5000);
    Pausa(500);
    const QStringList lidas = m.controlador.Respostas();
    const qsizetype limite = bufferRecepcao / TamanhoResposta + CartoesPorSegundo * PrazoMs / 1000;
    std::printf("[ controlador parado ] %d cartões enviados%s, %lld respostas lidas depois (limite %lld; "
                "buffer de recepção %d bytes), memória %lld -> %lld KB\n",
                enviados, recusado ? " até a recusa" : "", static_cast<long long>(lidas.size()),
                static_cast<long long>(limite), bufferRecepcao, static_cast<long long>(memoriaAntes),
                static_cast<long long>(maiorMemoria));
    EXPECT_LE(lidas.size(), limite) << "respostas guardadas e entregues depois";
    EXPECT_EQ(lidas.count(Liberado), lidas.size());
    EXPECT_NE(m.controlador.ComoTerminou(), "aberta") << "o link não foi reiniciado";
    // The reset was the program's own choice, not a lost link: it connects
    // again by itself at once, and shows nothing.
    EXPECT_TRUE(m.controlador.OutraConexaoEm(4000)) << "o link não se conectou de novo";
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico();
    EXPECT_LT(maiorMemoria - memoriaAntes, 20 * 1024) << memoriaAntes << " KB -> " << maiorMemoria << " KB";
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// 3,000 frames of the longest text (65,535 characters, not requests) as
// fast as the program reads them: its memory grows by little, whatever it
// logs of them, and the cards after them are answered.
TEST(CatracaHostilPontaAPonta, QuadrosDoMaiorTextoNaoTomamAMemoria) {
    Montagem m("e2e_hostil_longos");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const qint64 memoriaAntes = m.programa->MemoriaResidenteKB();
    ASSERT_GT(memoriaAntes, 0);
    qint64 maiorMemoria = memoriaAntes;
    const QByteArray longo = Quadro(QByteArray(0xFFFF, 'A'));
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(m.controlador.Escreve(longo, 30000)) << "quadro " << i << ": " << m.controlador.ErroEscrita();
        if (i % 50 == 0) maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
    }
    // Until the program has read them all, and the window has had the time
    // to take in what was logged.
    EXPECT_TRUE(Espera(
        [&] {
            maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
            return m.controlador.BytesNaoLidos() == 0;
        },
        30000));
    for (int i = 0; i < 10; ++i) {
        Pausa(100);
        maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
    }
    std::printf("[ quadros longos ] enviados em %lld ms, memória %lld -> %lld KB\n",
                static_cast<long long>(relogio.elapsed()), static_cast<long long>(memoriaAntes),
                static_cast<long long>(maiorMemoria));
    EXPECT_LT(maiorMemoria - memoriaAntes, 150 * 1024) << memoriaAntes << " KB -> " << maiorMemoria << " KB";
    EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("123"))), Lista({Liberado}));
    EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("456"))), Lista({Negado}));
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// The database stalls (the connection is up, nothing comes back) while cards
// keep coming, 1,000 a second; the operator closes the program from its
// menu and answers "Sim". The program is gone within 3 s of that, whatever
// the link thread was waiting for.
TEST(CatracaHostilPontaAPonta, SairComOBancoParadoECartoesChegandoTerminaLogo) {
    Montagem m("e2e_hostil_sair", 0, true);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    std::atomic<bool> parar{false};
    std::thread cartoes([&] {
        QElapsedTimer r;
        r.start();
        for (qint64 n = 0; !parar;) {
            for (const qint64 devidos = r.elapsed() + 1; n < devidos; ++n)
                if (!m.controlador.Escreve(Requisicao(n % 2 ? "456" : "123"), 200)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct ParaCartoes {
        std::atomic<bool>& parar;
        std::thread& t;
        ~ParaCartoes() {
            parar = true;
            t.join();
        }
    } paraCartoes{parar, cartoes};

    Pausa(500);
    m.proxy->Pausa();
    // Long enough for the link to be waiting on the stalled database.
    Pausa(1500);
    m.PedeAJanela("sair");
    ASSERT_TRUE(Espera([&] { return QFile::exists(m.pasta.filePath("saindo")); }, 20000))
        << "a janela não atendeu o pedido\n"
        << m.Diagnostico();
    QElapsedTimer fechando;
    fechando.start();
    const bool terminou = m.programa->AguardaFim(15000);
    const qint64 ms = fechando.elapsed();
    std::printf("[ sair com o banco parado ] %s em %lld ms\n", terminou ? "terminou" : "não terminou",
                static_cast<long long>(ms));
    bool perguntou = false;
    for (const auto& d : m.programa->Dialogos()) perguntou |= d.texto == "Você deseja fechar o Programa?";
    EXPECT_TRUE(perguntou) << m.Diagnostico();
    EXPECT_TRUE(terminou && ms <= 3000) << "o programa levou " << ms << " ms para terminar"
                                        << (terminou ? "" : " (e não terminou)");
}

// The server ends the link's database session five times while cards come:
// the card right after each end is answered, rightly, on a new session.
TEST(CatracaHostilPontaAPonta, SessaoDoLinkEncerradaCincoVezesNaoCustaCartao) {
    Montagem m("e2e_hostil_sessao");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // After its second card the session's last statement is the lookup
        // itself (the first also reads the table's catalog): that is how it
        // is found.
        for (int cartao = 0; cartao < 2; ++cartao)
            ASSERT_EQ(Lista(m.controlador.RespostasDe(Requisicao("123"))), Lista({Liberado}));
        const QString pids = m.banco.consulta(
            QStringLiteral("SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = '%1' "
                           "AND pid <> pg_backend_pid() AND query ILIKE '%mesa%'")
                .arg(m.banco.nome()));
        ASSERT_FALSE(pids.isEmpty());
        m.banco.consulta(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid IN (%1)").arg(pids));
        ASSERT_TRUE(Espera(
            [&] {
                return m.banco.consulta(
                           QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid IN (%1)").arg(pids)) ==
                       "0";
            },
            10000));
        const bool livre = k % 2 == 0;
        EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao(livre ? "123" : "456"))),
                  Lista({livre ? Liberado : Negado}));
    }
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

}  // namespace

namespace {

// Cards one at a time on the controller's connection `fd`, which never
// reads, until the program resets it (a write then fails); false when it
// did not within the time.
bool CartoesAteOReinicio(const std::function<bool(const QByteArray&)>& escreve, int ms) {
    const QByteArray cartao = Requisicao("123");
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!escreve(cartao)) return true;
        Pausa(5);
    }
    return false;
}

bool EscreveNoPar(int fd, const QByteArray& bytes) {
    const ssize_t n = ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL);
    return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

// A controller that stops reading, then refuses connections: the program
// resets the link (its own choice), tries to connect again for the whole
// reconnection window, and only at its end reports, once, what the attempts
// met, for no less than the time they took.
TEST(CatracaHostilPontaAPonta, ControladorQueParaDeLerEDepoisRecusaTemUmRelatoNoFimDaJanela) {
    Montagem m("e2e_hostil_recusa", 4096);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    m.controlador.Le(false);
    m.controlador.ParaDeEscutar();
    ASSERT_TRUE(CartoesAteOReinicio([&](const QByteArray& b) { return m.controlador.Escreve(b, 1000); }, 30000))
        << m.Diagnostico();
    QElapsedTimer desdeOReinicio;
    desdeOReinicio.start();
    ASSERT_TRUE(Espera([&] { return m.programa->ContaDialogos("ErroPadrao") > erros; }, 35000)) << m.Diagnostico();
    EXPECT_GE(desdeOReinicio.elapsed(), 19000);
    const QString relato = m.programa->Dialogos().last().texto;
    // The window: until the controller has been silent (since its last
    // card, just before the reset) for what an idle link survives.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^A catraca recusou a conexão durante 2[6-9] s \\(\\d+ tentativas\\)\\.$"))
                    .match(relato)
                    .hasMatch())
        << relato.toStdString();
    Pausa(2000);
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros + 1) << m.Diagnostico();
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// A controller that takes every connection and then never reads: each
// connection fills its buffer and the program resets it. After the third
// such connection in a row on which it read nothing the loss is reported
// like any lost link and left to the operator: no further connection. (The
// first connection read the answer that proved the link: whether its window
// showed that one read depends on when the controller's kernel said so, so
// the stop comes at the third or the fourth connection.)
TEST(CatracaHostilPontaAPonta, ControladorQueNuncaLeEDeixadoAoOperadorNoTerceiroReinicio) {
    // A small device's buffer, which holds what it holds (a larger one that
    // the controller's kernel lets grow as answers arrive looks as if it
    // read them, and is connected to again).
    Montagem m("e2e_hostil_nunca_le", 2048);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    m.controlador.Le(false);
    ASSERT_TRUE(CartoesAteOReinicio([&](const QByteArray& b) { return m.controlador.Escreve(b, 1000); }, 30000))
        << m.Diagnostico();
    const QString parada = QStringLiteral(
        "A catraca não leu nenhuma resposta em 3 conexões seguidas; o sistema deixou de reconectar. Verifique a "
        "catraca e conecte novamente.");
    int conexao = 1;
    while (conexao < 4 && m.programa->ContaDialogos("ErroPadrao") == erros) {
        ++conexao;
        SCOPED_TRACE(conexao);
        const int par = m.controlador.AceitaOutra(25000);
        ASSERT_GE(par, 0) << m.Diagnostico();
        EXPECT_TRUE(CartoesAteOReinicio([&](const QByteArray& b) { return EscreveNoPar(par, b); }, 30000));
        ::close(par);
        m.programa->AguardaDialogo(parada, conexao >= 3 ? 3000 : 0);
    }
    EXPECT_GE(conexao, 3);
    EXPECT_TRUE(m.programa->AguardaDialogo(parada, 5000)) << m.Diagnostico();
    EXPECT_FALSE(m.controlador.OutraConexaoEm(3000));
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros + 1) << m.Diagnostico();
}
