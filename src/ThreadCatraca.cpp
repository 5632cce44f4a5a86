#include "ThreadCatraca.h"

#include "catraca/requisicao.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "orm/clLiteralSQL.h"
#include "plataforma/conexao.h"
#include "utilitarios/funcoesuteis.h"

#include <QDeadlineTimer>
#include <QEvent>

#include <optional>
#include <utility>


// ---- settings ---------------------------------------------------------------

TConfigConexaoLink TConfigConexaoLink::De(const TConexao& c) {
    TConfigConexaoLink r;
    r.provedor = c.ProviderName();
    r.servidor = c.Server();
    r.porta = c.Port();
    r.usuario = c.Username();
    r.senha = c.Password();
    r.banco = c.Database();
    r.nomeAplicacao = c.ApplicationName();
    r.tempoLimite = c.ConnectTimeout();
    return r;
}

void TConfigConexaoLink::Aplica(TConexao& c) const {
    c.SetProviderName(provedor);
    c.SetServer(servidor);
    c.SetPort(porta);
    c.SetUsername(usuario);
    c.SetPassword(senha);
    c.SetDatabase(banco);
    c.SetApplicationName(nomeAplicacao);
    c.SetConnectTimeout(tempoLimite);
}

bool MesaLivreNa(TConexao& conexao, const QString& codigo) {
    // No tab of the database is named with a character it cannot hold: the
    // card is no free tab, and nothing the server would refuse is sent. (The
    // lookup sends the code as the mapper writes a tab's name: without NUL,
    // cut to the column's 10 characters.)
    if (!conexao.ForaDoBanco(literal_sql::Corta(literal_sql::SemNul(codigo), 10)).isEmpty()) return false;
    const std::unique_ptr<TMesa> mesa =
        TclDAO<TMesa>::New(&conexao, true)->AddWhere(QStringLiteral("nome"), codigo, twIgual).Find(0).First();
    return mesa->Codmesa > 0 && mesa->Status == QLatin1String("LIVRE");
}

// ---- mailbox ----------------------------------------------------------------

bool TCaixaLink::AdicionaStatus(const QString& linha) {
    // Whatever the line, it is held cut to the status log's width (a frame's
    // text comes already cut, with its length: not cut again).
    QString guardada = linha.size() > MaxTextoStatus + 32 ? TextoParaStatus(linha) : linha;
    std::lock_guard l(m_);
    caracteresStatus_ += guardada.size();
    status_.push_back(std::move(guardada));
    // Lines the log would drop anyway are not held either, nor more
    // characters than the cap.
    while (!status_.empty() && (static_cast<qsizetype>(status_.size()) > linhasStatus_ ||
                                (caracteresStatus_ > maxCaracteres_ && status_.size() > 1))) {
        caracteresStatus_ -= status_.front().size();
        status_.pop_front();
    }
    const bool acorda = !janelaAvisada_;
    janelaAvisada_ = true;
    return acorda;
}

QStringList TCaixaLink::RetiraStatus() {
    std::deque<QString> linhas;
    {
        std::lock_guard l(m_);
        linhas = std::exchange(status_, {});
        caracteresStatus_ = 0;
        janelaAvisada_ = false;
    }
    QStringList r;
    r.reserve(static_cast<qsizetype>(linhas.size()));
    for (QString& linha : linhas) r.append(std::move(linha));
    return r;
}

std::pair<qsizetype, qsizetype> TCaixaLink::TamanhoStatus() {
    std::lock_guard l(m_);
    return {static_cast<qsizetype>(status_.size()), caracteresStatus_};
}

// ---- the link thread's side ---------------------------------------------------

TServicoCatraca::TServicoCatraca(TThreadCatraca& thread, TCaixaLink& caixa, std::chrono::milliseconds prazo,
                                 const TSinalParada& parada)
    : thread_(thread), caixa_(caixa), parada_(parada), link_(*this) {
    link_.SetPrazoDecisao(prazo);
    link_.SetParada(&parada);
    // An error goes to the window once the link's handling of it is over,
    // so the state it led to reaches the window first (showing the error
    // may wait for the operator).
    connect(
        &link_, &TClienteGPRS::ErroSocket, this,
        [this](const QString& m) { thread_.avisaJanela([&] { emit thread_.ErroDoLink(m); }); },
        Qt::QueuedConnection);
    connect(&link_, &TClienteGPRS::EstadoAlterado, this, [this] { avisaEstado(); });
}

TServicoCatraca::~TServicoCatraca() {
    // The link closes before the session it decides on.
    link_.disconnect(this);
    link_.Desativar();
    conexao_.reset();
}

bool TServicoCatraca::event(QEvent* e) {
    // A request's arguments, written on the window's thread.
    if (e->type() == QEvent::MetaCall) EntregaEntreThreads::Recebe(thread_.canalPedidos_);
    return QObject::event(e);
}

void TServicoCatraca::avisaEstado(const QString& label) {
    const bool ativo = link_.Ativo();
    const bool conectado = link_.Conectado();
    thread_.avisaJanela([&] { emit thread_.EstadoDoLink(geracao_, ativo, conectado, label); });
}

void TServicoCatraca::Conecta(quint64 geracao, const QString& host, int porta, const TConfigConexaoLink& config) {
    geracao_ = geracao;
    if (!conexao_ || !(config == config_)) {
        conexao_.reset();
        config_ = config;
    }
    link_.SetHost(host);
    link_.SetPort(porta);
    link_.Ativar();
    // Told even when nothing changed: a connection refused before any socket
    // state (a port out of range) must undo the window's "connecting" look.
    avisaEstado();
    // The session is opened now rather than on the first card (a failure is
    // left for that card to meet and report).
    try {
        std::optional<TPrazoConexao> limite;
        if (link_.PrazoDecisao().count() > 0) limite.emplace(conexao(), link_.PrazoDecisao());
        TConexao& c = conexao();
        if (!c.Connected()) c.Connect();
    } catch (...) {
    }
}

void TServicoCatraca::Desconecta(quint64 geracao) {
    geracao_ = geracao;
    link_.Desativar();
    avisaEstado();
}

void TServicoCatraca::Libera() { EnviarAcessoLiberado(); }

TConexao& TServicoCatraca::conexao() {
    if (!conexao_) {
        conexao_ = std::make_unique<TConexao>();
        config_.Aplica(*conexao_);
        conexao_->SetDescritorDesistencia(parada_.Descritor());
        // A lookup given up at its deadline (a locked mesa, say) is ended by
        // the server at the same limit, and the session is kept: no session
        // is left behind for each card.
        conexao_->SetLimiteComandoMs(static_cast<int>(link_.PrazoDecisao().count()));
        // While a lookup waits, the controller's socket is still looked at,
        // so the next card is dated from when it really came.
        conexao_->SetVigia({[this] { return link_.DescritorLeitura(); },
                            [this](TConexao::Relogio::time_point antes) { link_.VistoVazio(antes); }});
    }
    return *conexao_;
}

void TServicoCatraca::AdicionaStatus(const QString& linha) {
    if (caixa_.AdicionaStatus(linha)) thread_.avisaJanela([&] { emit thread_.StatusDoLink(); });
}

void TServicoCatraca::DefineStatusLabel(const QString& texto) { avisaEstado(texto); }

void TServicoCatraca::SetConectado(bool) {
    // Told by the socket's own state (avisaEstado).
}

bool TServicoCatraca::MesaLivre(const QString& codigo, const TPrazoCartao& prazo) {
    TConexao& c = conexao();
    // Connecting again after a lost session counts against the card too.
    std::optional<TPrazoConexao> limite;
    if (prazo.Limitado()) limite.emplace(c, prazo.Limite());
    if (!c.Connected()) c.Connect();
    try {
        return MesaLivreNa(c, codigo);
    } catch (const EPrazoEsgotado&) {
        throw;
    } catch (...) {
        // A session the server ended (restarted, or the session killed)
        // fails the first statement after it: the card is looked up once
        // more on a new session, within the same deadline. A failure on a
        // live session is the answer.
        if (c.Connected() || parada_.Pedida()) throw;
    }
    c.Connect();
    return MesaLivreNa(c, codigo);
}

void TServicoCatraca::EnviarAcessoLiberado() { link_.EnviarAcessoLiberado(); }

void TServicoCatraca::EnviarAcessoNegado() { link_.EnviarAcessoNegado(); }

// ---- the window's side --------------------------------------------------------

namespace {
std::atomic<int> abandonadas{0};
}

TThreadCatraca::TThreadCatraca(std::chrono::milliseconds prazo, int linhasStatus, QObject* parent)
    : QThread(parent), prazo_(prazo), caixa_(linhasStatus) {
    setObjectName(QStringLiteral("catraca"));
    // The link's news, emitted on its thread, are taken here on the
    // window's thread (queued even if both were ever the same thread).
    connect(this, &TThreadCatraca::EstadoDoLink, this, &TThreadCatraca::recebeEstado, Qt::QueuedConnection);
    connect(this, &TThreadCatraca::ErroDoLink, this, &TThreadCatraca::ErroSocket, Qt::QueuedConnection);
    connect(this, &TThreadCatraca::StatusDoLink, this, &TThreadCatraca::StatusPendente, Qt::QueuedConnection);
}

TThreadCatraca::~TThreadCatraca() { Para(); }

int TThreadCatraca::Abandonadas() { return abandonadas.load(); }

bool TThreadCatraca::event(QEvent* e) {
    // The news' arguments, written on the link thread.
    if (e->type() == QEvent::MetaCall) EntregaEntreThreads::Recebe(canalAvisos_);
    return QThread::event(e);
}

void TThreadCatraca::Inicia() {
    if (iniciado_ || parada_.Pedida()) return;
    iniciado_ = true;
    iniciouAlgumaVez_ = true;
    start();
    // A moment: the thread builds its side and connects the requests.
    pronto_.acquire();
}

bool TThreadCatraca::Para(std::chrono::milliseconds limite) {
    if (!iniciado_) return !isRunning();
    iniciado_ = false;
    // Seen between frames and by a database wait in progress.
    parada_.Pede();
    quit();
    if (wait(QDeadlineTimer(limite.count())) && terminou_.load(std::memory_order_acquire)) return true;
    abandonadas.fetch_add(1);
    GravaLogErro(QStringLiteral("Catraca"), QString(), QStringLiteral("Para"),
                 QStringLiteral("A conexão com a catraca não terminou em %1 ms; o programa sai sem esperá-la.")
                     .arg(limite.count()),
                 false);
    return false;
}

void TThreadCatraca::run() {
    {
        TServicoCatraca servico(*this, caixa_, prazo_, parada_);
        connect(this, &TThreadCatraca::PedeConexao, &servico, &TServicoCatraca::Conecta);
        connect(this, &TThreadCatraca::PedeDesconexao, &servico, &TServicoCatraca::Desconecta);
        connect(this, &TThreadCatraca::PedeLiberacao, &servico, &TServicoCatraca::Libera);
        pronto_.release();
        exec();
    }
    terminou_.store(true, std::memory_order_release);
}

void TThreadCatraca::Conectar(const QString& host, int porta, const TConfigConexaoLink& config) {
    if (!iniciado_) return;
    // Shown at once; the link's news confirm or undo it.
    ativo_ = true;
    conectado_ = false;
    const quint64 geracao = ++geracao_;
    pede([&] { emit PedeConexao(geracao, host, porta, config); });
}

void TThreadCatraca::Desconectar() {
    if (!iniciado_) return;
    ativo_ = false;
    conectado_ = false;
    const quint64 geracao = ++geracao_;
    pede([&] { emit PedeDesconexao(geracao); });
}

void TThreadCatraca::Liberar() {
    pede([&] { emit PedeLiberacao(); });
}

void TThreadCatraca::recebeEstado(quint64 geracao, bool ativo, bool conectado, const QString& label) {
    // Only news of the latest request count.
    if (geracao != geracao_) return;
    if (!label.isEmpty()) emit LabelDefinido(label);
    if (!label.isEmpty() && ativo == ativo_ && conectado == conectado_) return;
    ativo_ = ativo;
    conectado_ = conectado;
    emit EstadoAlterado();
}
