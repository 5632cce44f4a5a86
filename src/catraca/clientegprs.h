#pragma once
// The program's TCP link to the turnstile controller. The program is the
// client; the controller listens. Connect and read notifications arrive on the
// event loop of the thread the link lives on; each received request is
// decided synchronously by the owner and answered by the link on the same
// connection.
//
// When a card is answered
// - A card's age is never underestimated. The kernel dates a block of merged
//   unread segments by the newest of them, so its stamp says nothing safe of
//   the older bytes; the link instead remembers the last moment it saw the
//   socket empty (it looks every IntervaloEspiaMs, and the owner's database
//   wait looks for it while a lookup runs) and every byte found afterwards
//   counts from then. A look that did not happen (the process stopped or
//   starved) leaves that moment where it was, so the gap counts against the
//   card. On a new connection that moment is never before the connection
//   was established.
// - The card's deadline is the sooner of the program's own limit
//   (PrazoDecisao) and its last moment to leave: the controller's 3 s less
//   the path's round trip as the link knows it (catraca::IdaEVoltaEstimada).
//   Past it the card gets no answer ("Falha ao receber dados do
//   equipamento.").
// - An answer goes on the connection its card came on, at once or never.
//
// When the link resets (the program's own choice: it says why in the status
// log, followed by "Conectando novamente.")
// - The kernel took an answer only in part.
// - An answer waited NOT YET SENT past the deadline (the controller stopped
//   reading).
// - An answer still unacknowledged would have its next copy leave too late
//   to reach the controller in time (catraca::MomentoDoReinicio).
// - CartoesSemTempoParaMedir cards in a row went unanswered only because of
//   the round trip the link estimated: the estimate is dropped and measured
//   again on a new connection.
//
// When it connects again by itself: only after one of its own resets. The
// attempts go on for JanelaReconexaoMs (the silence an established link
// survives), the link seen connecting meanwhile; only then is the loss
// reported, like any other. A link lost because the network or the
// controller went away (a read failure, keep-alive given up, a refused or
// unanswered first attempt) is reported and left to the operator.
//
// Every socket option the link sets is checked: a connection the kernel
// refuses one of them on is reported and closed, never used as if it held.
#include "catraca/idaevolta.h"
#include "catraca/prazocartao.h"
#include "catraca/quadro.h"
#include "catraca/sinalparada.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

class QSocketNotifier;

#include <chrono>
#include <deque>
#include <optional>
#include <utility>

#include <sys/socket.h>
#include <sys/types.h>

// What the link needs from its owner (the link thread's service; a test's
// stand-in): the decision on each card and the lines of the status log. The
// link sends its own answers and tells its own state (EstadoAlterado).
// Called on the link's own thread.
class IDonoLink {
public:
    virtual ~IDonoLink() = default;
    // Adds a line to the program's status log.
    virtual void AdicionaStatus(const QString& linha) = 0;
    // The access decision for a card code, given up (by throwing) once the
    // card's deadline has passed; may throw (database failures).
    virtual bool MesaLivre(const QString& codigo, const TPrazoCartao& prazo) = 0;
};

class TClienteGPRS : public QObject {
    Q_OBJECT
public:
    explicit TClienteGPRS(IDonoLink& dono, QObject* parent = nullptr);
    ~TClienteGPRS() override;

    QString Host() const { return FHost; }
    // What the link learnt of the path to a controller (the shortest round
    // trip, the estimate carried to the next connection) is forgotten when
    // the host or the port changes.
    void SetHost(const QString& host) {
        if (host != FHost) EsqueceARede();
        FHost = host;
    }
    int Port() const { return FPort; }
    void SetPort(int porta) {
        if (porta != FPort) EsqueceARede();
        FPort = porta;
    }

    // Starts connecting to Host:Port (nothing happens while already active).
    // The outcome arrives later: connected, or ErroSocket. Each change of
    // Ativo or Conectado is told once by EstadoAlterado.
    void Ativar();
    // Disconnects and closes at once (a reconnection of the link's own under
    // way ends too); a partial frame is forgotten. With
    // answers still in the kernel (unsent or unacknowledged) the connection
    // is reset, throwing them away; otherwise it closes gracefully.
    void Desativar();
    bool Ativo() const;
    bool Conectado() const;

    // Frames the text and hands it to the kernel with one write, at once or
    // never: nothing is kept to be sent later (a late "released" would open
    // the turnstile for whoever stands there by then). Dropped silently while
    // the connection is not established; an answer the socket cannot take
    // whole now is dropped with "Erro ao enviar dados." in the status log. A
    // write the socket takes only in part would leave half a frame on the
    // wire: the link is reset. A failed write ends the link like any lost
    // link.
    //
    // Every answer written is followed until the controller acknowledges
    // it. One the kernel still holds NOT YET SENT past the deadline (the
    // controller stopped reading) resets the link: a reset throws away what
    // waits, a graceful close would still deliver it. One on the wire but
    // unacknowledged resets the link before the kernel's next copy of it
    // could leave too late to arrive in time (VerificaEmVoo); its
    // acknowledgement measures the path's round trip.
    void EnviarPacote(const QString& aPacote);

    // The socket's send buffer, asked for once connected: what the
    // kernel holds for a controller that stopped reading stays small (a few
    // hundred answers), while answers in flight to one that reads with
    // delayed acknowledgements still fit.
    static constexpr int BufferEnvio = 16384;
    // The link's times as the socket options and timers take them (whole
    // seconds, milliseconds); what each is and why: plataforma/temposcatraca.h.
    // While an answer is unacknowledged (and only then), the kernel gives
    // the connection up once data has gone unacknowledged this long (the
    // controller's own wait); on an idle link the limit is off, so that
    // keep-alive counts its probes (a limit would end the link at the second
    // probe after ONE lost probe or reply).
    static constexpr int TempoLimiteUsuarioMs = static_cast<int>(catraca::LimiteSemConfirmacao.count());
    // Keep-alive: seconds idle before the first probe, seconds between
    // probes, probes unanswered in a row before the link is given up.
    static constexpr int KeepAliveOcioso = static_cast<int>(catraca::KeepAliveOcioso.count());
    static constexpr int KeepAliveIntervalo = static_cast<int>(catraca::KeepAliveIntervalo.count());
    static constexpr int KeepAliveSondas = catraca::KeepAliveSondas;
    // A connection attempt the other end never answers is given up after
    // this long.
    static constexpr int TempoConexaoMs = static_cast<int>(catraca::TempoConexao.count());
    // After a reset of its own the link keeps trying to connect for this
    // long, and waits this long between two attempts when one failed at once.
    static constexpr int JanelaReconexaoMs = static_cast<int>(catraca::JanelaReconexao.count());
    static constexpr int PausaReconexaoMs = static_cast<int>(catraca::PausaReconexao.count());
    // Cards in a row left unanswered only because of the estimated round
    // trip before the link measures it again (through a reset).
    static constexpr int CartoesSemTempoParaMedir = 2;
    // How often the link looks at the socket while nothing else does (a
    // database wait of its owner looks as often).
    static constexpr int IntervaloEspiaMs = static_cast<int>(catraca::IntervaloEspia.count());
    // Room asked for besides an answer's own bytes before it is written
    // (see CabeNoEnvio).
    static constexpr quint32 MargemEnvio = 4096;
    // Whether an answer of `tamanho` bytes is taken whole by a send buffer of
    // `capacidade` that already holds `ocupado`, both as the kernel counts
    // them (a segment's bookkeeping costs far more than its bytes, and a
    // write that needs a new segment when the buffer is full is cut short).
    static bool CabeNoEnvio(quint32 ocupado, quint32 capacidade, quint32 tamanho);
    // Once this is asked, the link reads no further frame and leaves the one
    // in hand as soon as it can.
    void SetParada(const TSinalParada* parada) { FParada = parada; }

    // How long after its frame arrives a request may still be answered (the
    // controller stops waiting a little later); zero for no limit. Past it
    // the card gets no answer and the log says "Falha ao receber dados do
    // equipamento.": a late release could open the turnstile for whoever
    // stands there by then.
    std::chrono::milliseconds PrazoDecisao() const { return FPrazoDecisao; }
    void SetPrazoDecisao(std::chrono::milliseconds prazo) { FPrazoDecisao = prazo; }

    // The two answers (a card's, or a release by hand).
    void EnviarAcessoLiberado();
    void EnviarAcessoNegado();

    static QByteArray stringToBytes(const QString& pPackage) { return ::stringToBytes(pPackage); }

    QTcpSocket& Socket() { return FSocket; }

    using Relogio = std::chrono::steady_clock;
    // The descriptor the link reads (-1 while not connected), for a wait of
    // the owner's to look at, and what such a look found: the socket empty
    // at `antes` (taken before the look).
    int DescritorLeitura() const { return FDescritor; }
    void VistoVazio(Relogio::time_point antes);
    // Told by such a wait after each of its looks (a few tens of
    // milliseconds apart): answers in flight are followed meanwhile.
    void AcompanhaEmVoo();

    // The unacknowledged limit on the socket now (milliseconds; 0 off, -1
    // not connected).
    int TempoLimiteUsuarioAtual() const;

    // The path's round trip as the link knows it now (catraca::
    // IdaEVoltaEstimada); the shortest one it measured to this controller
    // over all its connections; the estimate carried to the next connection.
    std::chrono::microseconds IdaEVoltaAtual() const;
    std::chrono::microseconds MenorIdaEVolta() const { return FMenorIdaEVolta; }
    // What the connection's latest acknowledged answer took (zero before).
    std::chrono::microseconds UltimaMedida() const { return FUltimaMedida; }
    std::chrono::microseconds IdaEVoltaHerdada() const { return FIdaEVoltaHerdada; }

signals:
    // A failed connection attempt, a lost link or another socket failure. The
    // program shows it with the application's default error display.
    void ErroSocket(const QString& mensagem);
    // What Ativo or Conectado say changed: a connection begun, established
    // (and ready: reading, socket configured), closed or lost. Once per
    // change; the socket's passing states (closing, say) are not news.
    void EstadoAlterado();

public slots:
    void doOnConnect();
    void doOnRead();

protected:
    // One non-blocking send of a whole frame to the kernel: the bytes it
    // took, or -1 with errno. (A test takes the place of the kernel here to
    // have a frame taken in part, which a healthy kernel does only under
    // memory pressure.)
    virtual ssize_t EnviaAoKernel(int fd, const char* dados, size_t tamanho);
    // One socket option set on the link's socket: whether the kernel took
    // it (errno kept otherwise). (A test takes the kernel's place here to
    // have one refused.)
    virtual bool DefineOpcao(int fd, int nivel, int nome, const void* valor, socklen_t tamanho);

private:
    // `chegada`: no later than the frame's arrival.
    void TrataTexto(const QString& texto, Relogio::time_point chegada);
    void AoErro(QAbstractSocket::SocketError erro);
    // The reading side: a descriptor of our own on the connected socket and
    // its notifier (the socket is opened unbuffered, so Qt never reads it).
    void AbreLeitura();
    void FechaLeitura();
    // One read of what the socket holds. 0 when nothing is waiting (the
    // socket was seen empty), -1 at the end of the connection or on a
    // failure (errno kept in `erro`).
    qint64 Le(QByteArray& bytes, int& erro);
    // A look at the socket between reads: empty, it is noted.
    void Espia();
    // The connection ended or failed while reading or writing: reported
    // once as a socket error, then closed.
    void Encerra(int erro);
    // Closes the link, thrown away with a reset when answers still wait in
    // the kernel (or always, with `descarta`).
    void Fecha(bool descarta);
    // The program's own reset: ends the link with a reset (answers still in
    // the kernel are thrown away), says why in the status log and connects
    // again at once, trying for JanelaReconexaoMs. `medeDeNovo`: the
    // estimated round trip is dropped, and the new connection measures its
    // own.
    void Reinicia(const QString& mensagem, bool medeDeNovo = false);
    // A connection attempt failed with `mensagem`: during a reconnection of
    // the link's own, tried again while its window lasts; otherwise (or once
    // it is over) reported.
    void FalhaNaConexao(const QString& mensagem, bool imediata);
    // The options the link needs on a connected socket; false (with what was
    // refused in `falha`) when the kernel refused one.
    bool ConfiguraSocket(int fd, QString& falha);
    // How the next close of the socket ends the connection (false: with a
    // reset).
    bool FechamentoGracioso(int fd, bool gracioso);
    // Forgets what was learnt of the path (another controller).
    void EsqueceARede();
    // The path's round trip now, from the kernel's figures `kernel`.
    std::chrono::microseconds IdaEVoltaCom(const catraca::TIdaEVolta& kernel) const;
    // Follows the answers the controller has not acknowledged yet: off the
    // list once acknowledged (the newest of them measures the round trip; the
    // unacknowledged limit goes off with the last), and the link reset when one still unacknowledged reaches its
    // moment (MomentoDoReinicio), or will before `folga` passes. Otherwise
    // the next look is set for that moment.
    void VerificaEmVoo(std::chrono::milliseconds folga = catraca::FolgaDoTemporizador);
    void DefineTempoLimiteUsuario(bool ligado);
    void AoTempoDeConexao();
    // Looks at what the kernel still holds unsent of the answers written:
    // when the oldest of those has waited longer than the deadline, the link
    // is reset; otherwise the next look is set for when it would.
    void VerificaFilaEnvio();
    bool Parando() const { return FParada && FParada->Pedida(); }
    // EstadoAlterado, when Ativo or Conectado now say other than last told.
    void AvisaEstado();

    IDonoLink& FDono;
    QTcpSocket FSocket;
    DecodificadorQuadros FDecodificador;
    QString FHost;
    int FPort = 0;
    std::chrono::milliseconds FPrazoDecisao{0};
    int FDescritor = -1;
    QSocketNotifier* FLeitura = nullptr;
    QByteArray FBufferLeitura;
    const TSinalParada* FParada = nullptr;
    // Answers written that the controller has not acknowledged (as far as
    // the link knows), oldest first: the running byte count at the end of
    // each, when it was written, when its card arrived (a release by hand:
    // when it was written) and when the kernel was first seen to have sent
    // it all (its round trip counts from then, not from time spent waiting
    // for a controller that did not read). The unsent ones are the newest
    // of them. Never more entries than the send buffer holds answers.
    struct TEmVoo {
        quint64 fim;
        Relogio::time_point enviada;
        Relogio::time_point chegada;
        std::optional<Relogio::time_point> saiu;
    };
    std::deque<TEmVoo> FEmVoo;
    quint64 FTotalEnviado = 0;
    // When the answers in flight were last looked at.
    Relogio::time_point FOlhadaEmVoo{};
    QTimer FVerificaFila;
    QTimer FVerificaVoo;
    Relogio::time_point FVistoVazio{};
    QTimer FEspia;
    // The round trip the connection's latest acknowledged answer took (its
    // write to its acknowledgement); zero before the first.
    std::chrono::microseconds FUltimaMedida{0};
    // The estimate the previous connection to this controller ended with
    // (zero when none, or dropped to be measured again).
    std::chrono::microseconds FIdaEVoltaHerdada{0};
    // The shortest round trip measured to this controller, over every
    // connection of the link: a new connection's own minimum rests on a few
    // measures and is often far above what the path can do.
    std::chrono::microseconds FMenorIdaEVolta{0};
    bool FLimiteUsuarioLigado = false;
    // While a card is decided: when it arrived and the connection it came on.
    std::optional<Relogio::time_point> FChegadaDoCartao;
    // Counts the connections established (the one a card came on).
    quint64 FConexao = 0;
    // Cards in a row left unanswered only because of the round trip.
    int FCartoesSemTempo = 0;
    // When the current connection attempt began, and how long it may take.
    Relogio::time_point FInicioTentativa{};
    int FLimiteTentativaMs = TempoConexaoMs;
    // While the link connects again after a reset of its own: until when it
    // keeps trying. The states in between are not news.
    std::optional<Relogio::time_point> FReconexaoAte;
    QTimer FNovaTentativa;
    QTimer FTempoConexao;
    // Ativo and Conectado as last told.
    std::pair<bool, bool> FEstadoAvisado{false, false};
};
