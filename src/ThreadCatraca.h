#pragma once
// The turnstile link on a thread of its own. The controller link, the access
// decision and their database session live on that thread, with its own
// event loop and its own connection to the company database, so nothing the
// window does (a list, a report, an e-mail) can delay a card.
//
// The two threads share only a mailbox (TCaixaLink) guarded by a mutex:
// requests go in one way (connect, disconnect, release by hand), and status
// lines, the link's state (label included) and errors come back the other
// way; a wake-up without arguments tells the other side to empty it. Nothing
// else crosses: Qt's own queued hand-over of signal arguments happens under
// a lock of Qt's that the thread sanitizer cannot see (Qt is not built with
// it), so values travel only under the mailbox's mutex and the sanitizer
// keeps watching every one of them.
#include "catraca/clientegprs.h"
#include "catraca/sinalparada.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>

class TConexao;

// The settings of a database connection, copied by value so that the link
// thread opens its own session exactly like the application's.
struct TConfigConexaoLink {
    QString provedor;
    QString servidor;
    int porta = 5432;
    QString usuario;
    QString senha;
    QString banco;
    QString nomeAplicacao;
    int tempoLimite = 10;

    static TConfigConexaoLink De(const TConexao& c);
    void Aplica(TConexao& c) const;
    bool operator==(const TConfigConexaoLink&) const = default;
};

// Whether the mesa row of that code (cut to 10 characters) says "LIVRE", on
// the given connection. Raises on database failures.
bool MesaLivreNa(TConexao& conexao, const QString& codigo);

// What passes between the window and the link thread. Every member is read
// and written under the mutex only. The status lines waiting for the window
// are bounded in lines and in characters: a window that does not take them
// (frozen, or a flood of long frames) never makes the program grow.
class TCaixaLink {
public:
    // Most characters of the status lines waiting, all together.
    static constexpr qsizetype MaxCaracteresStatus = 4 * 1024 * 1024;

    explicit TCaixaLink(int linhasStatus, qsizetype maxCaracteres = MaxCaracteresStatus)
        : linhasStatus_(linhasStatus > 0 ? linhasStatus : 1), maxCaracteres_(maxCaracteres > 0 ? maxCaracteres : 1) {}

    struct Pedido {
        enum class Tipo { Conectar, Desconectar, Liberar } tipo = Tipo::Liberar;
        quint64 geracao = 0;
        QString host;
        int porta = 0;
        TConfigConexaoLink config;
    };
    struct Aviso {
        enum class Tipo { Label, Estado, Erro } tipo = Tipo::Erro;
        quint64 geracao = 0;
        QString texto;
        bool ativo = false;
        bool conectado = false;
    };

    // Each returns true when the other side has to be woken (it was not
    // already told of pending work).
    bool Pede(const Pedido& p);
    bool Avisa(const Aviso& a);
    bool AdicionaStatus(const QString& linha);

    std::deque<Pedido> RetiraPedidos();
    // The news for the window; `haStatus`: status lines are waiting too.
    // The window is woken again by the next news.
    std::deque<Aviso> TomaAvisos(bool& haStatus);
    // The pending status lines (at most the log's size: older ones the log
    // would drop anyway are not kept).
    QStringList RetiraStatus();
    // How much waits for the window: lines and their characters.
    std::pair<qsizetype, qsizetype> TamanhoStatus();

private:
    std::mutex m_;
    const int linhasStatus_;
    const qsizetype maxCaracteres_;
    std::deque<Pedido> pedidos_;
    bool pedidosAvisados_ = false;
    std::deque<Aviso> avisos_;
    std::deque<QString> status_;
    qsizetype caracteresStatus_ = 0;
    bool janelaAvisada_ = false;
};

// Lives on the link thread: the link's owner (status, label, state, the
// decision on the thread's own connection, the answers).
class TServicoCatraca : public QObject, public IDonoLink {
    Q_OBJECT
public:
    // `threadCatraca`: woken (its slot recebeAvisos, queued, by name) when
    // news wait for the window. `parada`: once asked, the link stops and a
    // lookup in flight gives up.
    TServicoCatraca(TCaixaLink& caixa, std::chrono::milliseconds prazo, QObject* threadCatraca,
                    const TSinalParada& parada);
    ~TServicoCatraca() override;

    TClienteGPRS& Link() { return link_; }

    void AdicionaStatus(const QString& linha) override;
    void DefineStatusLabel(const QString& texto) override;
    void SetConectado(bool conectado) override;
    bool MesaLivre(const QString& codigo, const TPrazoCartao& prazo) override;
    void EnviarAcessoLiberado() override;
    void EnviarAcessoNegado() override;

public slots:
    // Takes the window's requests from the mailbox and carries them out.
    void AtendePedidos();

private:
    // Something for the window is waiting in the mailbox: it is woken.
    void acordaJanela();
    void avisa(const TCaixaLink::Aviso& a);
    // The socket's state (its one source), told after every change.
    void avisaEstado();
    // The thread's connection, opened when needed (within the deadline set
    // on it, if any).
    TConexao& conexao();

    TCaixaLink& caixa_;
    QObject* threadCatraca_;
    const TSinalParada& parada_;
    TClienteGPRS link_;
    std::unique_ptr<TConexao> conexao_;
    TConfigConexaoLink config_;
    quint64 geracao_ = 0;
};

// The link thread, seen from the window's thread. Requests return at once;
// what happens on the link comes back through the signals below, on the
// window's thread.
class TThreadCatraca : public QThread {
    Q_OBJECT
public:
    TThreadCatraca(std::chrono::milliseconds prazo, int linhasStatus, QObject* parent = nullptr);
    ~TThreadCatraca() override;

    // Starts the thread (requests made before it runs are kept).
    void Inicia();
    // Ends the thread: it reads no further frame, gives up a lookup in
    // flight, closes the link and ends its database session. Waits at most
    // `limite` for it; true when the thread has ended. A thread that has not
    // (stuck in a database connection attempt) is left to end with the
    // process: see Abandonadas.
    bool Para(std::chrono::milliseconds limite);
    bool Para() { return Para(prazo_ + std::chrono::milliseconds(1000)); }
    // The thread never ran or has ended: it may be destroyed.
    bool Encerrada() const { return !isRunning() && (!iniciouAlgumaVez_ || terminou_.load(std::memory_order_acquire)); }
    // Link threads asked to stop that had not ended in time.
    static int Abandonadas();

    // Each request begins a new "generation": state news of an older one
    // (a connection that completed after the operator disconnected) are
    // dropped.
    void Conectar(const QString& host, int porta, const TConfigConexaoLink& config);
    void Desconectar();
    void Liberar();

    // The status lines waiting to be shown.
    QStringList RetiraStatus() { return caixa_.RetiraStatus(); }
    // Lines and characters waiting to be shown.
    std::pair<qsizetype, qsizetype> TamanhoStatusPendente() { return caixa_.TamanhoStatus(); }

    // The link as last told (on the window's thread).
    bool Ativo() const { return ativo_; }
    bool Conectado() const { return conectado_; }

signals:
    void StatusPendente();
    void LabelDefinido(const QString& texto);
    void ErroSocket(const QString& mensagem);
    void EstadoAlterado();
    // (Internal) requests are waiting in the mailbox.
    void PedidoPendente();

protected:
    void run() override;

private slots:
    // The link's news, taken from the mailbox on the window's thread.
    void recebeAvisos();

private:
    void pede(const TCaixaLink::Pedido& p);

    const std::chrono::milliseconds prazo_;
    TCaixaLink caixa_;
    TSinalParada parada_;
    // Set by the thread as the last thing it does: what it wrote is then
    // seen by whoever reads this (the mailbox is destroyed after it).
    std::atomic<bool> terminou_{false};

    // Window thread only.
    quint64 geracao_ = 0;
    bool ativo_ = false;
    bool conectado_ = false;
    bool iniciado_ = false;
    bool iniciouAlgumaVez_ = false;
};
