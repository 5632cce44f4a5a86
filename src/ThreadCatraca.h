#pragma once
// The turnstile link on a thread of its own. The controller link, the access
// decision and their database session live on that thread, with its own
// event loop and its own connection to the company database, so nothing the
// window does (a list, a report, an e-mail) can delay a card.
//
// The two threads speak through typed signals that are only ever connected
// queued: requests one way (connect, disconnect, release by hand), the
// link's state and its errors the other way. Status lines alone wait in a mailbox (TCaixaLink): the
// window takes them when it can, and what waits for it stays bounded however
// long it does not.
#include "catraca/clientegprs.h"
#include "catraca/sinalparada.h"
#include "plataforma/entregaentrethreads.h"

#include <QMetaType>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>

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
Q_DECLARE_METATYPE(TConfigConexaoLink)

// The status lines waiting for the window, shared by the two threads under a
// mutex and bounded in lines and in characters: a window that does not take
// them (frozen, or a flood of long frames) never makes the program grow.
// The window is woken once for the lines that wait, not once per line.
class TCaixaLink {
public:
    // Most characters of the status lines waiting, all together.
    static constexpr qsizetype MaxCaracteresStatus = 4 * 1024 * 1024;

    explicit TCaixaLink(int linhasStatus, qsizetype maxCaracteres = MaxCaracteresStatus)
        : linhasStatus_(linhasStatus > 0 ? linhasStatus : 1), maxCaracteres_(maxCaracteres > 0 ? maxCaracteres : 1) {}

    // True when the window has to be woken (it was not already told of lines
    // waiting since it last took them).
    bool AdicionaStatus(const QString& linha);
    // The pending status lines (at most the log's size: older ones the log
    // would drop anyway are not kept).
    QStringList RetiraStatus();
    // How much waits for the window: lines and their characters.
    std::pair<qsizetype, qsizetype> TamanhoStatus();

private:
    std::mutex m_;
    const int linhasStatus_;
    const qsizetype maxCaracteres_;
    std::deque<QString> status_;
    qsizetype caracteresStatus_ = 0;
    bool janelaAvisada_ = false;
};

class TThreadCatraca;

// The signals between the window's thread and the link thread: requests one
// way, the link's news the other. Only a TThreadCatraca holds them, and they
// are connected only through EntregaEntreThreads::Conecta, always queued
// (each emission is marked for the thread sanitizer as a hand-over).
class TSinaisLink : public QObject {
    Q_OBJECT
signals:
    // (To the link thread.) `geracao` stamps the state news that follow.
    void PedeConexao(quint64 geracao, const QString& host, int porta, const TConfigConexaoLink& config);
    void PedeDesconexao(quint64 geracao);
    void PedeLiberacao();
    // (From the link thread.) The socket's state after a change, or after a
    // request that changed nothing; a socket failure or lost link; status
    // lines waiting in the mailbox.
    void Estado(quint64 geracao, bool ativo, bool conectado);
    void Erro(const QString& mensagem);
    void Status();

private:
    friend class TThreadCatraca;
    TSinaisLink() = default;
};

// Lives on the link thread: the link's owner (status lines, the decision on
// the thread's own connection). The link's state and errors go to the window
// through its TThreadCatraca's signals.
class TServicoCatraca : public QObject, public IDonoLink {
    Q_OBJECT
public:
    // `parada`: once asked, the link stops and a lookup in flight gives up.
    TServicoCatraca(TThreadCatraca& thread, TCaixaLink& caixa, std::chrono::milliseconds prazo,
                    const TSinalParada& parada);
    ~TServicoCatraca() override;

    TClienteGPRS& Link() { return link_; }

    void AdicionaStatus(const QString& linha) override;
    bool MesaLivre(const QString& codigo, const TPrazoCartao& prazo) override;

    // The window's requests; `geracao` stamps the state news that follow.
    // Each is answered by exactly one piece of state news: the link's own
    // when the request changed its state, else the state as it stands.
    void Conecta(quint64 geracao, const QString& host, int porta, const TConfigConexaoLink& config);
    void Desconecta(quint64 geracao);
    // The operator's release by hand; a line in the status log instead when
    // the link is not connected by the time it gets here.
    void Libera();

private:
    // The socket's state (its one source), to the window.
    void avisaEstado();
    // The thread's connection, opened when needed (within the deadline set
    // on it, if any).
    TConexao& conexao();

    TThreadCatraca& thread_;
    TCaixaLink& caixa_;
    const TSinalParada& parada_;
    TClienteGPRS link_;
    std::unique_ptr<TConexao> conexao_;
    TConfigConexaoLink config_;
    quint64 geracao_ = 0;
    // State news sent so far (to tell whether a request already caused one).
    quint64 avisos_ = 0;
};

// The link thread, seen from the window's thread. Requests return at once;
// what happens on the link comes back on the window's thread: the state as a
// view (Ativo, Conectado, Host) with EstadoAlterado, errors and status lines
// straight to whoever asked for them (AoErro, AoStatusPendente).
class TThreadCatraca : public QThread {
    Q_OBJECT
public:
    TThreadCatraca(std::chrono::milliseconds prazo, int linhasStatus, QObject* parent = nullptr);
    ~TThreadCatraca() override;

    // Starts the thread; returns once it takes requests. Requests before
    // it (or after Para) are ignored.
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
    // dropped. The view takes the state asked for at once; the link's news
    // confirm or undo it.
    void Conectar(const QString& host, int porta, const TConfigConexaoLink& config);
    void Desconectar();
    void Liberar();

    // The status lines waiting to be shown (the next line wakes the window
    // again).
    QStringList RetiraStatus() { return caixa_.RetiraStatus(); }
    // Lines and characters waiting to be shown.
    std::pair<qsizetype, qsizetype> TamanhoStatusPendente() { return caixa_.TamanhoStatus(); }

    // The link as last told, or as last asked for (window's thread only):
    // connecting or connected, connected, and the controller's host asked
    // for.
    bool Ativo() const { return ativo_; }
    bool Conectado() const { return conectado_; }
    QString Host() const { return host_; }

    // `funcao(mensagem)` on `contexto`'s thread for each socket failure or
    // lost link, in one queued hop from the link thread.
    template <class Funcao>
    void AoErro(const QObject* contexto, Funcao funcao) {
        EntregaEntreThreads::Conecta(canalAvisos_, &sinais_, &TSinaisLink::Erro, contexto, std::move(funcao));
    }
    // `funcao()` on `contexto`'s thread once status lines wait for it, and
    // not again until they have been taken (RetiraStatus).
    template <class Funcao>
    void AoStatusPendente(const QObject* contexto, Funcao funcao) {
        EntregaEntreThreads::Conecta(canalAvisos_, &sinais_, &TSinaisLink::Status, contexto, std::move(funcao));
    }

signals:
    // The view changed (by the link's news): `estavaConectado` tells whether
    // it showed the link connected just before.
    void EstadoAlterado(bool estavaConectado);

protected:
    void run() override;

private:
    friend class TServicoCatraca;
    // On the link thread: news for the window.
    template <class Emite>
    void avisaJanela(Emite&& emite) {
        EntregaEntreThreads::Envia(canalAvisos_, std::forward<Emite>(emite));
    }
    // On the window's thread: a request for the link.
    template <class Emite>
    void pede(Emite&& emite) {
        if (iniciado_) EntregaEntreThreads::Envia(canalPedidos_, std::forward<Emite>(emite));
    }
    void recebeEstado(quint64 geracao, bool ativo, bool conectado);

    const std::chrono::milliseconds prazo_;
    TCaixaLink caixa_;
    TSinalParada parada_;
    TSinaisLink sinais_;
    EntregaEntreThreads::TCanal canalPedidos_;
    EntregaEntreThreads::TCanal canalAvisos_;
    // Set by the thread as the last thing it does: what it wrote is then
    // seen by whoever reads this (the mailbox is destroyed after it).
    std::atomic<bool> terminou_{false};
    // Released by the thread once its requests are connected.
    QSemaphore pronto_;

    // Window thread only: the view, and the latest request.
    quint64 geracao_ = 0;
    bool ativo_ = false;
    bool conectado_ = false;
    QString host_;
    bool iniciado_ = false;
    bool iniciouAlgumaVez_ = false;
};
