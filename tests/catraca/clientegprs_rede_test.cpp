// The link across a slow network: the test's thread (the link's) works in a
// network namespace of its own and the controller, a bare socket, in
// another, the test's relay between them delaying every packet both ways
// (apoio/redeatrasada.h). What the link measures of the path, and what it
// does with it, is seen here with the path's speed under the test's hand.
#include "catraca/clientegprs.h"
#include "controladores.h"
#include "donofalso.h"

#include "apoio/espera.h"
#include "apoio/redeatrasada.h"
#include "catraca/quadro.h"
#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "plataforma/excecao.h"
#include "plataforma/temposcatraca.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Lado = RedeAtrasada::Lado;

// The calling thread works in the namespace while this lives: every socket
// it creates meanwhile (the link's) belongs to it for good.
class NoNamespace {
public:
    NoNamespace(const RedeAtrasada& rede, Lado lado) : anterior_(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC)) {
        entrou_ = anterior_ >= 0 && rede.Namespace(lado) >= 0 && ::setns(rede.Namespace(lado), CLONE_NEWNET) == 0;
    }
    ~NoNamespace() {
        if (entrou_) ::setns(anterior_, CLONE_NEWNET);
        if (anterior_ >= 0) ::close(anterior_);
    }
    NoNamespace(const NoNamespace&) = delete;
    NoNamespace& operator=(const NoNamespace&) = delete;
    bool Entrou() const { return entrou_; }

private:
    int anterior_;
    bool entrou_ = false;
};

// The controller: listens in its namespace, takes the link's newest
// connection in place of the one before, writes cards on it and reads the
// answers when the test asks (never on its own: a controller that does not
// read is one of the cases). `bufferRecepcao` > 0: a small device's.
class ControladorNaRede : public ControladorDeTeste {
public:
    explicit ControladorNaRede(const RedeAtrasada& rede, int bufferRecepcao = 0)
        : ControladorDeTeste(EscutaNaRede(rede, bufferRecepcao)) {}

private:
    static EscutaLocal EscutaNaRede(const RedeAtrasada& rede, int bufferRecepcao) {
        int fd = -1;
        rede.NoNamespace(Lado::Controlador, [&] { fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
        return Escuta(fd, RedeAtrasada::IpControlador, 4, bufferRecepcao);
    }
};

class LinkNaRedeLenta : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rede.Pronta()) << rede.Erro().toStdString();
        ASSERT_TRUE(noPrograma.Entrou()) << std::strerror(errno);
        link.SetHost(QString::fromLatin1(RedeAtrasada::IpControlador));
        link.SetPrazoDecisao(2000ms);
        QObject::connect(&link, &TClienteGPRS::ErroSocket, [this](const QString& m) { erros << m; });
    }

    // Connects the link to `controlador` (across the relay as it is now).
    void Conecta(ControladorNaRede& controlador) {
        ASSERT_TRUE(controlador.Escutando()) << std::strerror(errno);
        link.SetPort(controlador.Porta());
        link.Ativar();
        ASSERT_TRUE(controlador.Aceita(10000)) << "o link não conectou";
        ASSERT_TRUE(Espera([&] { return link.Conectado(); }, 10000));
    }

    // What became of a card: answered (the answer the controller read) or
    // left without an answer ("Falha ao receber dados do equipamento.").
    // Waits until one or the other, then a little more, so that the link has
    // looked at its socket again before the next card.
    QString Cartao(ControladorNaRede& controlador, const QString& codigo) {
        const qsizetype respostas = controlador.Le().size();
        const qsizetype falhas = dono.status.count(catraca::MsgFalhaRecebimento);
        if (!controlador.EnviaCartao(codigo)) return QStringLiteral("não escrito");
        QString r = QStringLiteral("nada em 10 s");
        Espera([&] {
            if (controlador.Le().size() > respostas) r = controlador.Le().last();
            else if (dono.status.count(catraca::MsgFalhaRecebimento) > falhas) r = QStringLiteral("sem resposta");
            else return false;
            return true;
        }, 10000);
        Espera([] { return false; }, 200);
        return r;
    }

    // The resets to measure the round trip again.
    QStringList MedidasDeNovo() const { return dono.status.filter(QStringLiteral("ida e volta estimada")); }

    RedeAtrasada rede;
    NoNamespace noPrograma{rede, Lado::Programa};
    DonoFalso dono;
    TClienteGPRS link{dono};
    QStringList erros;
};

}  // namespace

// Cards left without an answer only because of the round trip the link
// estimated (its answer would have arrived after the controller stopped
// waiting): two in a row, and the link resets to measure the path again.
// - Measured slow (1.3 s each way, one card answered over it), then the path
//   is fast: the next two cards get no answer, the link resets once, and the
//   new connection's own measure lets the third be answered (the slow
//   estimate is not carried over the reset, nor kept after it).
// - 0.7 s each way and a slow lookup (1.7 s: past the card's last moment to
//   leave, within the program's own 2 s): a card answered between two such
//   cards starts the count again, and no reset comes of them. Nor of cards
//   the database failed, at once or late: they are not the round trip's.
TEST_F(LinkNaRedeLenta, DoisCartoesSemTempoPelaIdaEVoltaMedemDeNovo) {
    dono.decisao = [](const QString& codigo) {
        if (codigo.startsWith(QLatin1String("9"))) QThread::msleep(1700);
        if (codigo == QLatin1String("81")) throw EDatabaseError(QStringLiteral("banco fora do ar"));
        if (codigo == QLatin1String("91")) throw EDatabaseError(QStringLiteral("banco caiu durante a consulta"));
        return true;
    };
    const QString l = catraca::TextoAcessoLiberado;
    const QString s = QStringLiteral("sem resposta");
    const struct {
        const char* nome;
        std::chrono::milliseconds lento, depois;  // each way: while connecting and for the first card; then
        QStringList cartoes, esperado;
        int conexoes;
    } casos[] = {
        {"medida lenta, depois rápida", 1300ms, 20ms, {"1", "2", "3", "4", "5"}, {l, s, s, l, l}, 2},
        {"um cartão atendido entre dois sem tempo", 700ms, 700ms, {"9", "1", "9", "1"}, {s, l, s, l}, 1},
        {"falhas do banco", 700ms, 700ms, {"91", "91", "81", "81", "1"}, {s, s, s, s, l}, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ControladorNaRede controlador(rede);
        link.Desativar();
        rede.DefineAtraso(c.lento);
        Conecta(controlador);
        const qsizetype medidasAntes = MedidasDeNovo().size();
        QStringList obtido;
        for (qsizetype i = 0; i < c.cartoes.size(); ++i) {
            if (i == 1) rede.DefineAtraso(c.depois);
            // The link's reset meanwhile: the controller takes its new
            // connection, as a controller does.
            if (controlador.Conexoes() < 2 && !MedidasDeNovo().mid(medidasAntes).isEmpty()) {
                ASSERT_TRUE(controlador.Aceita(10000)) << "o link não voltou depois de reiniciar";
            }
            obtido << Cartao(controlador, c.cartoes[i]);
            // The first card's answer acknowledged: the path measured.
            if (i == 0 && obtido.last() == l) {
                ASSERT_TRUE(Espera([&] { return link.UltimaMedida().count() > 0; }, 8000));
            }
        }
        EXPECT_EQ(obtido.join(QStringLiteral(" | ")).toStdString(), c.esperado.join(QStringLiteral(" | ")).toStdString())
            << dono.status.join('\n').toStdString();
        EXPECT_EQ(MedidasDeNovo().size() - medidasAntes, c.conexoes - 1) << dono.status.join('\n').toStdString();
        EXPECT_EQ(controlador.Conexoes(), c.conexoes);
        EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    }
}

// A connection that measured nothing (no answer acknowledged on it) hands
// nothing on: its handshake over a path slow for a moment (1.6 s each way,
// more than a card can spare) is not what the next connection starts from.
// The operator reconnects over a fast path and the card is answered.
TEST_F(LinkNaRedeLenta, UmaConexaoQueNadaMediuNaoPassaAdianteSeuApertoDeMao) {
    ControladorNaRede controlador(rede);
    rede.DefineAtraso(1600ms);
    Conecta(controlador);
    link.Desativar();
    rede.DefineAtraso(20ms);
    Conecta(controlador);
    EXPECT_EQ(Cartao(controlador, QStringLiteral("1")), catraca::TextoAcessoLiberado)
        << dono.status.join('\n').toStdString();
}

// An answer's round trip counts from when the kernel sent it, not from its
// write: a controller that stopped reading (its small buffer full) holds
// the answers in the program's kernel for over a second; then it
// reads, they leave and are acknowledged a round trip (0.3 s) later. The
// link's measure is that round trip: never less than the path takes (the
// answer dated from the link's last look that still saw it unsent, not from
// the first that saw it gone), and not the time it waited.
TEST_F(LinkNaRedeLenta, AIdaEVoltaContaDeQuandoARespostaSaiu) {
    ControladorNaRede controlador(rede, 2048);
    link.SetPrazoDecisao(0ms);
    rede.DefineAtraso(150ms);
    Conecta(controlador);
    const int fd = static_cast<int>(link.Socket().socketDescriptor());
    const auto fila = [fd](unsigned long pedido) {
        int n = -1;
        ::ioctl(fd, pedido, &n);
        return n;
    };
    // The link's own looks, and nothing else: the event loop does not run
    // from here on (this thread sleeps or asks the kernel itself).
    // Answers until the controller's buffer is full and the last of them
    // wait unsent (no more than the controller will take at once when it
    // reads); they wait 1.2 s in all.
    for (int escritas = 0; fila(SIOCOUTQNSD) <= 0 && escritas < 1000; escritas += 10) {
        for (int i = 0; i < 10; ++i) link.EnviarAcessoNegado();
        QThread::msleep(400);
    }
    ASSERT_GT(fila(SIOCOUTQNSD), 0) << "o controlador recebeu tudo";
    QThread::msleep(800);
    link.AcompanhaEmVoo();  // still unsent
    controlador.Le();
    QElapsedTimer t;
    t.start();
    while (fila(SIOCOUTQNSD) > 0 && t.elapsed() < 1000) {
        QThread::usleep(500);
        controlador.Le();
    }
    ASSERT_EQ(fila(SIOCOUTQNSD), 0) << "não saíram";
    QThread::msleep(100);
    ASSERT_GT(fila(SIOCOUTQ), 0) << "já confirmadas";
    link.AcompanhaEmVoo();  // sent, not yet acknowledged
    while (fila(SIOCOUTQ) > 0 && t.elapsed() < 3000) {
        QThread::usleep(500);
        controlador.Le();
    }
    ASSERT_EQ(fila(SIOCOUTQ), 0) << "não confirmadas";
    link.AcompanhaEmVoo();  // acknowledged
    const auto medida = std::chrono::duration_cast<std::chrono::milliseconds>(link.UltimaMedida());
    EXPECT_GE(medida, 300ms) << "menos que a ida e volta do caminho";
    EXPECT_LT(medida, 1200ms) << "contada da escrita";
    EXPECT_TRUE(link.Conectado());
    EXPECT_TRUE(dono.status.filter(QStringLiteral("reiniciada")).isEmpty()) << dono.status.join('\n').toStdString();
}

namespace {

// Whether the controller's newest connection is the one the link is
// connected on now (the same port at both ends).
bool ConexaoDoLink(TClienteGPRS& link, const ControladorNaRede& controlador) {
    sockaddr_in local{}, par{};
    socklen_t tl = sizeof local, tp = sizeof par;
    return link.Conectado() && controlador.Par() >= 0 &&
           ::getsockname(static_cast<int>(link.Socket().socketDescriptor()), reinterpret_cast<sockaddr*>(&local), &tl) == 0 &&
           ::getpeername(controlador.Par(), reinterpret_cast<sockaddr*>(&par), &tp) == 0 && local.sin_port == par.sin_port;
}

// For up to `ms`, as a controller does: it takes each connection the link
// makes and, once the link is connected on the newest, sends a card, the
// next once its wait for the one before is over, until one is answered.
// How long until that answer (ms; -1 if none came), and the cards sent.
struct Atendimento {
    qint64 ms = -1;
    int cartoes = 0;
};
Atendimento PrimeiroCartaoAtendido(TClienteGPRS& link, ControladorNaRede& controlador, int ms) {
    Atendimento r;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        while (controlador.Aceita(0)) {
        }
        const qsizetype antes = controlador.Le().size();
        if (!ConexaoDoLink(link, controlador) || !controlador.EnviaCartao(QStringLiteral("5%1").arg(r.cartoes))) {
            Espera([] { return false; }, 20);
            continue;
        }
        ++r.cartoes;
        const auto espera = std::min<qint64>(catraca::EsperaDaCatraca.count(), ms - t.elapsed());
        if (Espera([&] { return controlador.Le().size() > antes; }, static_cast<int>(espera)) &&
            controlador.Le().last() == catraca::TextoAcessoLiberado) {
            r.ms = t.elapsed();
            return r;
        }
    }
    return r;
}

}  // namespace

// A path that slows for a while past what any answer can spare (1.6 s each
// way: the round trip alone outlasts the controller's wait), then is fast
// again. Meanwhile the link resets again and again, for an answer left
// unacknowledged and to measure the path again: those resets are the
// path's, not a controller that takes no answer, and never make the link
// give up. Fast again, the link is back and answers within 10 s, and
// nothing is reported.
TEST_F(LinkNaRedeLenta, UmCaminhoLentoDemaisPorUmTempoNaoFazOLinkDesistir) {
    ControladorNaRede controlador(rede);
    rede.DefineAtraso(20ms);
    Conecta(controlador);
    ASSERT_EQ(Cartao(controlador, QStringLiteral("1")), catraca::TextoAcessoLiberado) << dono.status.join('\n').toStdString();
    rede.DefineAtraso(1600ms);
    // A card every 2.5 s; the controller reads every answer that comes and
    // takes every connection the link makes.
    QElapsedTimer lento;
    lento.start();
    const qsizetype respostasAntes = controlador.Le().size();
    int cartoes = 0;
    while (lento.elapsed() < 43000) {
        while (controlador.Aceita(0)) {
        }
        if (controlador.EnviaCartao(QStringLiteral("2%1").arg(cartoes))) ++cartoes;
        const qint64 proximo = lento.elapsed() + 2500;
        Espera([&] {
            controlador.Le();
            while (controlador.Aceita(0)) {
            }
            return lento.elapsed() >= std::min<qint64>(proximo, 43000);
        }, 3000);
    }
    const qsizetype respostasNoLento = controlador.Le().size() - respostasAntes;
    const qsizetype reinicios = dono.status.filter(QStringLiteral("Conectando novamente.")).size();
    rede.DefineAtraso(20ms);
    const Atendimento a = PrimeiroCartaoAtendido(link, controlador, 10000);
    std::printf("[ 1,6 s cada sentido por 43 s ] %d cartões, %lld respostas, %lld reinícios próprios, %d conexões; "
                "rápida de novo: %s (%d cartões)\n",
                cartoes, static_cast<long long>(respostasNoLento), static_cast<long long>(reinicios),
                controlador.Conexoes(),
                a.ms < 0 ? "nenhum cartão atendido em 10 s" : qPrintable(QStringLiteral("atendido em %1 ms").arg(a.ms)),
                a.cartoes);
    EXPECT_GE(a.ms, 0) << "o link não voltou a atender em 10 s\n" << dono.status.join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
}

namespace {

// A card answered and acknowledged over a fast path (20 ms each way); then
// the next card is written and everything from the link's next segment on
// (its acknowledgement or its answer) is dropped, both ways, for `silencio`:
// an answer in flight lost in the silence. When the path returns (taken as
// the card's write plus the silence: never later than it does).
std::chrono::steady_clock::time_point RespostaPerdidaNumSilencio(TClienteGPRS& link, ControladorNaRede& controlador,
                                                                 RedeAtrasada& rede, std::chrono::milliseconds silencio) {
    rede.SilenciaNoProximo(Lado::Programa, silencio);
    const auto escrito = std::chrono::steady_clock::now();
    if (!controlador.EnviaCartao(QStringLiteral("2"))) ADD_FAILURE() << "cartão não escrito";
    // The link resets over the lost answer, as it does today and will.
    if (!Espera([&] { return !link.Conectado(); }, static_cast<int>(catraca::EsperaDaCatraca.count()) + 2000))
        ADD_FAILURE() << "o link não reiniciou sobre a resposta perdida";
    return escrito + silencio;
}

int MsAte(std::chrono::steady_clock::time_point momento) {
    return static_cast<int>(
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(momento - std::chrono::steady_clock::now()).count()));
}

}  // namespace

// An answer in flight does not make a silence fatal that an idle link
// survives (its keep-alive span, 6 s idle and 11 probes 2 s apart): 25 s in
// which nothing passes, starting with the lost answer of a card. The link
// resets over the answer and keeps connecting until the path returns; then
// it is connected again and answers the next card within 15 s, and nothing
// is reported.
TEST_F(LinkNaRedeLenta, UmSilencioQueOLinkOciosoSobreviveNaoDerrubaOLinkComRespostaEmVoo) {
    ControladorNaRede controlador(rede);
    rede.DefineAtraso(20ms);
    Conecta(controlador);
    ASSERT_EQ(Cartao(controlador, QStringLiteral("1")), catraca::TextoAcessoLiberado) << dono.status.join('\n').toStdString();
    ASSERT_TRUE(Espera([&] { return link.UltimaMedida().count() > 0; }, 5000));
    const auto volta = RespostaPerdidaNumSilencio(link, controlador, rede, 25s);
    Espera([] { return false; }, MsAte(volta));
    const qsizetype errosNoSilencio = erros.size();
    const Atendimento a = PrimeiroCartaoAtendido(link, controlador, 15000);
    std::printf("[ 25 s de silêncio com uma resposta em voo ] %s; %s (%d cartões)\n",
                errosNoSilencio == 0 ? "nada informado no silêncio" : qPrintable(erros.value(0)),
                a.ms < 0 ? "nenhum cartão atendido em 15 s depois do silêncio"
                         : qPrintable(QStringLiteral("atendido %1 ms depois do silêncio").arg(a.ms)),
                a.cartoes);
    EXPECT_GE(a.ms, 0) << "o link não voltou a atender em 15 s\n" << dono.status.join('\n').toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
}

// A silence longer than an idle link survives (35 s), begun with the lost
// answer of a card: the link resets over the answer, tries to connect for
// as long as a silence may still be survived, then reports the loss once and
// is left to the operator: no further attempt when the path returns.
TEST_F(LinkNaRedeLenta, UmSilencioAlemDoQueOLinkOciosoSobreviveEInformado) {
    ControladorNaRede controlador(rede);
    rede.DefineAtraso(20ms);
    Conecta(controlador);
    ASSERT_EQ(Cartao(controlador, QStringLiteral("1")), catraca::TextoAcessoLiberado) << dono.status.join('\n').toStdString();
    ASSERT_TRUE(Espera([&] { return link.UltimaMedida().count() > 0; }, 5000));
    const auto volta = RespostaPerdidaNumSilencio(link, controlador, rede, 35s);
    const auto inicio = volta - 35s;
    ASSERT_TRUE(Espera([&] { return !erros.isEmpty(); }, MsAte(volta))) << "nada informado durante o silêncio\n"
                                                                         << dono.status.join('\n').toStdString();
    std::printf("[ 35 s de silêncio com uma resposta em voo ] informado %lld ms depois da escrita do cartão: %s\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count()),
                qPrintable(erros.value(0)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^A catraca não respondeu à conexão durante \\d+ s \\(\\d+ tentativas?\\)\\.$"))
                    .match(erros.value(0))
                    .hasMatch())
        << erros.value(0).toStdString();
    EXPECT_FALSE(link.Ativo());
    // The path returns: nothing connects, nothing more is reported.
    Espera([] { return false; }, MsAte(volta));
    EXPECT_FALSE(controlador.Aceita(static_cast<int>((2 * catraca::PausaReconexao).count()))) << "o link tentou de novo";
    EXPECT_EQ(erros.size(), 1) << erros.join(" | ").toStdString();
}
