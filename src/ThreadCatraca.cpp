#include "ThreadCatraca.h"

#include "DecisaoAcesso.h"

#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "plataforma/conexao.h"
#include "utilitarios/funcoesuteis.h"

#include <QDeadlineTimer>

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
        [this](const QString& m) { thread_.avisaJanela([&] { emit thread_.sinais_.Erro(m); }); },
        Qt::QueuedConnection);
    connect(&link_, &TClienteGPRS::EstadoAlterado, this, &TServicoCatraca::avisaEstado);
}

TServicoCatraca::~TServicoCatraca() {
    // The link closes before the session it decides on.
    link_.disconnect(this);
    link_.Desativar();
    conexao_.reset();
}

void TServicoCatraca::avisaEstado() {
    ++avisos_;
    const bool ativo = link_.Ativo();
    const bool conectado = link_.Conectado();
    thread_.avisaJanela([&] { emit thread_.sinais_.Estado(geracao_, ativo, conectado); });
}

void TServicoCatraca::Conecta(quint64 geracao, const QString& host, int porta, const TConfigConexaoLink& config) {
    geracao_ = geracao;
    if (!conexao_ || !(config == config_)) {
        conexao_.reset();
        config_ = config;
    }
    const quint64 avisos = avisos_;
    link_.SetHost(host);
    link_.SetPort(porta);
    link_.Ativar();
    // A connection refused before any socket state (a port out of range)
    // changed nothing, and must still undo the window's "connecting" look.
    if (avisos_ == avisos) avisaEstado();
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
    const quint64 avisos = avisos_;
    link_.Desativar();
    if (avisos_ == avisos) avisaEstado();
}

void TServicoCatraca::Libera() {
    // The window asked while it showed the link connected; the link may have
    // reset since. Said in the log rather than dropped unseen.
    if (!link_.Conectado() || link_.DescritorLeitura() < 0) {
        AdicionaStatus(catraca::MsgLiberacaoSemConexao);
        return;
    }
    link_.EnviarAcessoLiberado();
}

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
        // so the next card is dated from when it really came, and the
        // answers in flight are still followed.
        conexao_->SetVigia({[this] { return link_.DescritorLeitura(); },
                            [this](TConexao::Relogio::time_point antes) { link_.VistoVazio(antes); },
                            [this] { link_.AcompanhaEmVoo(); }, static_cast<int>(catraca::IntervaloEspia.count())});
    }
    return *conexao_;
}

void TServicoCatraca::AdicionaStatus(const QString& linha) {
    if (caixa_.AdicionaStatus(linha)) thread_.avisaJanela([&] { emit thread_.sinais_.Status(); });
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

// ---- the window's side --------------------------------------------------------

namespace {
std::atomic<int> abandonadas{0};
}

TThreadCatraca::TThreadCatraca(std::chrono::milliseconds prazo, int linhasStatus, QObject* parent)
    : QThread(parent), prazo_(prazo), caixa_(linhasStatus) {
    setObjectName(QStringLiteral("catraca"));
    EntregaEntreThreads::Conecta(canalAvisos_, &sinais_, &TSinaisLink::Estado, this,
                                 [this](quint64 geracao, bool ativo, bool conectado) {
                                     recebeEstado(geracao, ativo, conectado);
                                 });
}

TThreadCatraca::~TThreadCatraca() { Para(); }

int TThreadCatraca::Abandonadas() { return abandonadas.load(); }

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
    // Seen between frames and by a database wait in progress; quit() ends
    // the thread's event loop once it is back in it.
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
        using EntregaEntreThreads::Conecta;
        Conecta(canalPedidos_, &sinais_, &TSinaisLink::PedeConexao, &servico,
                [&servico](quint64 geracao, const QString& host, int porta, const TConfigConexaoLink& config) {
                    servico.Conecta(geracao, host, porta, config);
                });
        Conecta(canalPedidos_, &sinais_, &TSinaisLink::PedeDesconexao, &servico,
                [&servico](quint64 geracao) { servico.Desconecta(geracao); });
        Conecta(canalPedidos_, &sinais_, &TSinaisLink::PedeLiberacao, &servico, [&servico] { servico.Libera(); });
        pronto_.release();
        exec();
    }
    terminou_.store(true, std::memory_order_release);
}

void TThreadCatraca::Conectar(const QString& host, int porta, const TConfigConexaoLink& config) {
    if (!iniciado_) return;
    ativo_ = true;
    conectado_ = false;
    host_ = host;
    const quint64 geracao = ++geracao_;
    pede([&] { emit sinais_.PedeConexao(geracao, host, porta, config); });
}

void TThreadCatraca::Desconectar() {
    if (!iniciado_) return;
    ativo_ = false;
    conectado_ = false;
    const quint64 geracao = ++geracao_;
    pede([&] { emit sinais_.PedeDesconexao(geracao); });
}

void TThreadCatraca::Liberar() {
    pede([&] { emit sinais_.PedeLiberacao(); });
}

void TThreadCatraca::recebeEstado(quint64 geracao, bool ativo, bool conectado) {
    // Only news of the latest request count.
    if (geracao != geracao_) return;
    if (ativo == ativo_ && conectado == conectado_) return;
    const bool estavaConectado = std::exchange(conectado_, conectado);
    ativo_ = ativo;
    emit EstadoAlterado(estavaConectado);
}
