#pragma once
// The program's TCP link to the turnstile controller. The program is the
// client; the controller listens. Connect and read notifications arrive on the
// event loop of the thread the link lives on; each received request is
// decided synchronously by the owner and answered by the link on the same
// connection.
//
// THE LINK'S RULES. This list is the one place they are written; the README
// only summarises it. The controller waits 3 s for the answer to a card,
// counted from when it sent it (the times are in plataforma/temposcatraca.h, all
// derived from that wait); a late release would open the turnstile for
// whoever stands there by then, so every rule prefers a card left unanswered
// to an answer read late.
//
// When a card is answered
// - Only the newest of the cards read together. Everything the socket holds
//   when the link reads (up to MaxLeiturasJuntas reads) is taken before any
//   of it is answered; the controller sends a card only once the one before
//   was answered or given up, so the older ones are no longer awaited: each
//   is logged, then "Cartão sem resposta: a catraca já enviou outro cartão
//   depois dele.". A frame split over reads is put together; bytes that
//   cannot belong to a frame are skipped and logged (DecodificadorQuadros).
//   Every text read is logged, also one read together with the end of the
//   connection (no answer can follow it then).
// - A card's age is never underestimated. The kernel dates a block of merged
//   unread segments by the newest of them, so its stamp says nothing safe of
//   the older bytes; the link instead remembers the last moment it saw the
//   socket empty (it looks every IntervaloEspia, and the owner's database
//   wait looks for it while a lookup runs) and every byte found afterwards
//   counts from then. A look that did not happen (the process stopped or
//   starved) leaves that moment where it was, so the gap counts against the
//   card. On a new connection that moment is never before the connection
//   was established: now less the kernel's time since the connection last
//   sent data (tcpi_last_data_sent, milliseconds), less the coarseness of
//   the kernel's clock, read before anything is written
//   (catraca::EstabelecidaEm).
// - The round trip charged (catraca::IdaEVoltaEstimada). Once an answer of
//   this connection has been acknowledged: the larger of the kernel's
//   smoothed round trip plus half its variation and the link's own latest
//   measure, the time from when the kernel was first seen to have sent that
//   answer whole (counted from the look before, so never later than it
//   left) to the look that found it acknowledged (so at most one look
//   late). Time an answer waited unsent for a controller that did not read
//   is not part of it. Before that: the estimate the previous connection to
//   the same controller ended with (handed on only by a connection that
//   measured an answer), raised to what the handshake itself took (without
//   the variation the kernel sets after one sample). Changing the host or
//   the port forgets what was learnt.
// - The card's deadline is the sooner of the program's own limit
//   (PrazoDecisao, `prazoconsulta`) and its last moment to leave: 3 s after
//   its arrival less the round trip and FolgaDaRede. Past it the card gets
//   no answer ("Falha ao receber dados do equipamento.").
// - An answer goes on the connection its card came on, at once or never:
//   nothing is kept to be sent later. One the socket cannot take whole is
//   dropped with "Erro ao enviar dados.".
//
// When the link resets (the program's own choice: it says why in the status
// log, followed by "Conectando novamente.", and connects again, below)
// - The kernel took an answer only in part.
// - An answer waited NOT YET SENT longer than PrazoDecisao (the controller
//   stopped reading): the answers waiting are thrown away with the reset.
// - An answer still unacknowledged would have its next copy leave too late
//   to arrive in time (catraca::MomentoDoReinicio): the link resets just
//   before the first copy the kernel could send after the answer's last
//   moment to leave, and never later than 3 s after the answer was written
//   (the kernel's own give-up through TCP_USER_TIMEOUT, which would make the
//   loss the operator's). When a copy LEAVES is the kernel's choice, from
//   its own lagging figures (a lone answer's copies are followed through the
//   kernel's timers: a tail probe, then timeouts from its latest copy,
//   doubling); when it would ARRIVE is the path's, from the round trip
//   charged as it stands at each look.
// - CartoesSemTempoParaMedir cards in a row went unanswered only because of
//   the round trip (their deadline was the network's and PrazoDecisao had
//   not passed; a failed lookup is not such a card): the estimate is dropped
//   and a new connection measures its own, so an estimate never silences the
//   link.
// - Except for a controller that takes no answer at all: after the third
//   connection in a row (TReconexao::ConexoesSemLeituraMax) on which the
//   controller read no answer, each ended by a reset that speaks of the
//   controller (an answer taken in part, answers left unsent), the link
//   does not connect again. The loss is reported like any lost link ("A
//   catraca não leu nenhuma resposta em 3 conexões seguidas; …") and left to
//   the operator. Whether the controller read is told by the window it
//   advertised (catraca::CatracaLeu): it reopens only as the controller's
//   program takes what its kernel holds; acknowledged answers may still
//   wait there unread. A connection on which it read starts the count again;
//   a reset for the path's round trip never counts, since the path may
//   recover. The operator's own "Conectar" starts it again too.
//
// When it connects again by itself: only after one of its own resets
// (catraca/reconexao.h decides; the link does what it says). It keeps
// trying for JanelaReconexao at least, and in any case until the silence
// since the controller was last heard (data or an acknowledgement) has
// lasted SilencioSobrevivido, what an idle link survives: a reset of its own
// never makes the link more fragile than an idle link on the same silence.
// Each attempt gets TempoConexao, cut so that none outlasts the
// reconnection (within one, the kernel sends its SYN again after 1, 3 and
// 7 s, so a path that returns is tried within 4 s); one that fails at once
// (refused, say) is tried again after PausaReconexao, never at once. Each
// failure is in the status log as a Portuguese sentence followed by "
// Tentando novamente." (every sentence of the link: catraca/errossocket.h).
// Meanwhile the link is Ativo and not Conectado: the window shows it
// connecting, keeps "Desconectar" (which ends the attempts at once) and
// offers no manual release. When the reconnection is over, what all its
// attempts met is reported once, in the status log and as a lost link ("A
// catraca recusou a conexão durante 28 s (27 tentativas).", for no less than
// the time tried).
// A link lost because the network or the controller went away (the end of
// the connection, a read or write failure, keep-alive given up), and the
// operator's own attempt (one attempt of TempoConexao), are reported and
// left to the operator. A dead path is found by keep-alive on an idle link
// (KeepAliveOcioso, KeepAliveIntervalo, KeepAliveSondas: one lost probe, or a
// silence shorter than the probes' span, never ends it); TCP_USER_TIMEOUT is
// on (the controller's wait) only while an answer is unacknowledged.
//
// Socket options. Those the connection needs (TCP_NODELAY, the small send
// buffer, a reset on close however the process ends, keep-alive, no user
// timeout while idle) are set as it connects and checked: a connection the
// kernel refuses one of them on is reported and closed, never used. Two
// switches made later are only logged when refused, the link going on as
// the socket stands: the per-answer TCP_USER_TIMEOUT (the link's own resets
// above still come first) and the graceful close of "Desconectar" (the reset
// set at connect then stands, which throws nothing needed away).
//
// What the link cannot know
// - A card the network delivered late (lost once and sent again, or held
//   behind a lost segment) looks fresh: a frame carries no time of its own,
//   so it counts from its arrival, and its answer may reach a controller that
//   no longer waits. A controller that keeps an answer it reads late takes
//   it for its next card, and each later answer for the card after its own,
//   until a card goes unanswered: those answers can be a release for a taken
//   tab.
// - A lost answer and one whose acknowledgement is still on its way look the
//   same: on a path that slows the link may reset over answers that arrived.
// - A path that turns faster than ever measured can still bring a copy of a
//   lost answer in late; the first card after the path slows is charged the
//   old round trip.
#include "catraca/idaevolta.h"
#include "catraca/prazocartao.h"
#include "catraca/quadro.h"
#include "catraca/reconexao.h"
#include "catraca/requisicao.h"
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
#include <vector>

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

    // The operator's attempt: starts connecting to Host:Port (nothing
    // happens while already active). The outcome arrives later: connected,
    // or ErroSocket. Each change of Ativo or Conectado is told once by
    // EstadoAlterado.
    void Ativar();
    // Disconnects and closes at once (a reconnection of the link's own under
    // way ends too); a partial frame is forgotten. With
    // answers still in the kernel (unsent or unacknowledged) the connection
    // is reset, throwing them away; otherwise it closes gracefully.
    void Desativar();
    bool Ativo() const;
    bool Conectado() const;

    // Frames the text and hands it to the kernel with one write, at once or
    // never ("An answer goes on the connection its card came on" at the head
    // of this header). Dropped silently while the connection is not
    // established; one the socket cannot take whole now is dropped with
    // "Erro ao enviar dados.". A write the socket takes only in part resets
    // the link; a failed write ends it like any lost link. Every answer
    // written is then followed until acknowledged ("When the link resets").
    void EnviarPacote(const QString& aPacote);

    // The socket's send buffer, asked for once connected: what the
    // kernel holds for a controller that stopped reading stays small (a few
    // hundred answers), while answers in flight to one that reads with
    // delayed acknowledgements still fit.
    static constexpr int BufferEnvio = 16384;
    // Cards in a row left unanswered only because of the estimated round
    // trip before the link measures it again (through a reset).
    static constexpr int CartoesSemTempoParaMedir = 2;
    // Reads taken together before what they brought is answered (each
    // takes what the socket holds, up to 256 KiB): a controller that sends
    // without pause still gets its newest card answered.
    static constexpr int MaxLeiturasJuntas = 16;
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

    // The program's own limit on a card's wait ([catraca] prazoconsulta;
    // zero for none): see "The card's deadline" at the head of this header.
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

    // The round trip charged now ("The round trip charged" at the head of
    // this header); the shortest one measured to this controller over all
    // the link's connections; the latest measure of this connection (zero
    // before its first); the estimate carried from the previous connection.
    std::chrono::microseconds IdaEVoltaAtual() const;
    std::chrono::microseconds MenorIdaEVolta() const { return FMenorIdaEVolta; }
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
    // What one turn of reading brought, in order: every text logged, the
    // newest card answered, the older ones left unanswered; with `semResposta`
    // (the connection ended in the same turn) only logged. False when the
    // link stopped or its connection ended meanwhile.
    bool AtendeLidos(const std::vector<ItemRecebido>& itens, bool semResposta = false);
    // Decides and answers one card (its lines already logged). `chegada`:
    // no later than the frame's arrival.
    void TrataCartao(const TratamentoTexto& t, Relogio::time_point chegada);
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
    // The program's own reset, for `motivo` (said in the status log as
    // `mensagem`): the connection is reset and the link connects again or
    // stops, as FReconexao decides. `medeDeNovo`: the estimated round trip
    // is dropped, and the new connection measures its own.
    void Reinicia(catraca::TMotivoReinicio motivo, const QString& mensagem, bool medeDeNovo = false);
    // What the link saw of the connection now: whether the controller read
    // on it, when it was last heard.
    catraca::TConexaoVista VistaDaConexao(Relogio::time_point agora);
    // Notes how far the controller's window has reached (catraca::CatracaLeu).
    void NotaJanela(const catraca::TIdaEVolta& kernel);
    // A connection attempt failed: during a reconnection of the link's own,
    // as FReconexao says; the operator's own attempt is reported.
    void FalhaNaConexao(const catraca::TFalha& falha);
    // The link's own attempts end: `relato` goes to the status log and is
    // reported as a lost link, left to the owner.
    void DesisteDaReconexao(const QString& relato);
    // The options the link needs on a connected socket; false (with what was
    // refused in `falha`) when the kernel refused one.
    bool ConfiguraSocket(int fd, QString& falha);
    // How the next close of the socket ends the connection (false: with a
    // reset).
    bool FechamentoGracioso(int fd, bool gracioso);
    // Forgets what was learnt of the path (another controller).
    void EsqueceARede();
    // The round trip charged now, from the kernel's figures `kernel`.
    std::chrono::microseconds IdaEVoltaCom(const catraca::TIdaEVolta& kernel) const;
    // Follows the answers the controller has not acknowledged yet: off the
    // list once acknowledged (the newest of them measures the round trip; the
    // unacknowledged limit goes off with the last), and the link reset when
    // one still unacknowledged reaches its moment (MomentoDoReinicio), or
    // will before `folga` passes. Otherwise the next look is set for that
    // moment.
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
    // it all. The unsent ones are the newest of them. Never more entries
    // than the send buffer holds answers.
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
    std::chrono::microseconds FUltimaMedida{0};
    // Zero when none, or dropped to be measured again.
    std::chrono::microseconds FIdaEVoltaHerdada{0};
    // A new connection's own minimum rests on a few measures and is often
    // far above what the path can do.
    std::chrono::microseconds FMenorIdaEVolta{0};
    bool FLimiteUsuarioLigado = false;
    // While a card is decided: when it arrived.
    std::optional<Relogio::time_point> FChegadaDoCartao;
    // Counts the connections established (the one a card came on).
    quint64 FConexao = 0;
    // Cards in a row left unanswered only because of the round trip.
    int FCartoesSemTempo = 0;
    // When the current connection attempt began, and how long it may take.
    Relogio::time_point FInicioTentativa{};
    std::chrono::milliseconds FLimiteTentativa = catraca::TempoConexao;
    // The link's own reconnection and its count of connections on which the
    // controller read nothing. While it is under way, the states in between
    // are not news.
    catraca::TReconexao FReconexao;
    // The right edge of the controller's window as the connection was
    // established and the furthest since (-1: the kernel does not say), and
    // whether an answer of the connection was acknowledged.
    qint64 FBordaInicial = -1;
    qint64 FBordaMaxima = -1;
    bool FConfirmouNestaConexao = false;
    QTimer FNovaTentativa;
    QTimer FTempoConexao;
    // Ativo and Conectado as last told.
    std::pair<bool, bool> FEstadoAvisado{false, false};
};
