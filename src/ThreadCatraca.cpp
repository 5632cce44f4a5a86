#include "ThreadCatraca.h"

#include "catraca/requisicao.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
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

bool MesaLivreNa(TConexao& conexao, const QString& codigo) {
    const std::unique_ptr<TMesa> mesa =
        TclDAO<TMesa>::New(&conexao, true)->AddWhere(QStringLiteral("nome"), codigo, twIgual).Find(0).First();
    return mesa->Codmesa > 0 && mesa->Status == QLatin1String("LIVRE");
}

// ---- mailbox ----------------------------------------------------------------

bool TCaixaLink::Pede(const Pedido& p) {
    std::lock_guard l(m_);
    pedidos_.push_back(p);
    const bool acorda = !pedidosAvisados_;
    pedidosAvisados_ = true;
    return acorda;
}

std::deque<TCaixaLink::Pedido> TCaixaLink::RetiraPedidos() {
    std::lock_guard l(m_);
    pedidosAvisados_ = false;
    return std::exchange(pedidos_, {});
}

bool TCaixaLink::Avisa(const Aviso& a) {
    std::lock_guard l(m_);
    avisos_.push_back(a);
    const bool acorda = !janelaAvisada_;
    janelaAvisada_ = true;
    return acorda;
}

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

std::deque<TCaixaLink::Aviso> TCaixaLink::TomaAvisos(bool& haStatus) {
    std::lock_guard l(m_);
    janelaAvisada_ = false;
    haStatus = !status_.empty();
    return std::exchange(avisos_, {});
}

QStringList TCaixaLink::RetiraStatus() {
    std::deque<QString> linhas;
    {
        std::lock_guard l(m_);
        linhas = std::exchange(status_, {});
        caracteresStatus_ = 0;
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

TServicoCatraca::TServicoCatraca(TCaixaLink& caixa, std::chrono::milliseconds prazo, QObject* threadCatraca,
                                 const TSinalParada& parada)
    : caixa_(caixa), threadCatraca_(threadCatraca), parada_(parada), link_(*this) {
    link_.SetPrazoDecisao(prazo);
    link_.SetParada(&parada);
    connect(&link_, &TClienteGPRS::ErroSocket, this, [this](const QString& m) {
        TCaixaLink::Aviso a;
        a.tipo = TCaixaLink::Aviso::Tipo::Erro;
        a.texto = m;
        avisa(a);
    });
    connect(&link_, &TClienteGPRS::EstadoAlterado, this, &TServicoCatraca::avisaEstado);
}

TServicoCatraca::~TServicoCatraca() {
    // The link closes before the session it decides on.
    link_.disconnect(this);
    link_.Desativar();
    conexao_.reset();
}

void TServicoCatraca::acordaJanela() {
    // Called by name: nothing made on this thread is read on the other.
    QMetaObject::invokeMethod(threadCatraca_, "recebeAvisos", Qt::QueuedConnection);
}

void TServicoCatraca::avisa(const TCaixaLink::Aviso& a) {
    if (caixa_.Avisa(a)) acordaJanela();
}

void TServicoCatraca::avisaEstado() {
    TCaixaLink::Aviso a;
    a.tipo = TCaixaLink::Aviso::Tipo::Estado;
    a.geracao = geracao_;
    a.ativo = link_.Ativo();
    a.conectado = link_.Conectado();
    avisa(a);
}

void TServicoCatraca::AtendePedidos() {
    for (const TCaixaLink::Pedido& p : caixa_.RetiraPedidos()) {
        switch (p.tipo) {
        case TCaixaLink::Pedido::Tipo::Conectar: {
            geracao_ = p.geracao;
            if (!conexao_ || !(p.config == config_)) {
                conexao_.reset();
                config_ = p.config;
            }
            link_.SetHost(p.host);
            link_.SetPort(p.porta);
            link_.Ativar();
            // Told even when nothing changed: a connection refused before
            // any socket state (a port out of range) must undo the window's
            // "connecting" look as well.
            avisaEstado();
            // The session is opened now rather than on the first card (a
            // failure is left for that card to meet and report).
            try {
                std::optional<TPrazoConexao> limite;
                if (link_.PrazoDecisao().count() > 0) limite.emplace(conexao(), link_.PrazoDecisao());
                TConexao& c = conexao();
                if (!c.Connected()) c.Connect();
            } catch (...) {
            }
            break;
        }
        case TCaixaLink::Pedido::Tipo::Desconectar:
            geracao_ = p.geracao;
            link_.Desativar();
            avisaEstado();
            break;
        case TCaixaLink::Pedido::Tipo::Liberar:
            EnviarAcessoLiberado();
            break;
        }
    }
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
        // so the next card is dated from when it really came.
        conexao_->SetVigia({[this] { return link_.DescritorLeitura(); },
                            [this](TConexao::Relogio::time_point antes) { link_.VistoVazio(antes); }});
    }
    return *conexao_;
}

void TServicoCatraca::AdicionaStatus(const QString& linha) {
    if (caixa_.AdicionaStatus(linha)) acordaJanela();
}

void TServicoCatraca::DefineStatusLabel(const QString& texto) {
    TCaixaLink::Aviso a;
    a.tipo = TCaixaLink::Aviso::Tipo::Label;
    a.geracao = geracao_;
    a.texto = texto;
    avisa(a);
}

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
}

TThreadCatraca::~TThreadCatraca() { Para(); }

int TThreadCatraca::Abandonadas() { return abandonadas.load(); }

void TThreadCatraca::Inicia() {
    if (iniciado_) return;
    iniciado_ = true;
    iniciouAlgumaVez_ = true;
    start();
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
        TServicoCatraca servico(caixa_, prazo_, this, parada_);
        // Wake-ups only: what they are about travels in the mailbox.
        connect(this, &TThreadCatraca::PedidoPendente, &servico, &TServicoCatraca::AtendePedidos);
        // Requests made before the connection above (their wake-up was lost;
        // the mailbox still holds them).
        servico.AtendePedidos();
        exec();
    }
    terminou_.store(true, std::memory_order_release);
}

void TThreadCatraca::pede(const TCaixaLink::Pedido& p) {
    if (caixa_.Pede(p)) emit PedidoPendente();
}

void TThreadCatraca::Conectar(const QString& host, int porta, const TConfigConexaoLink& config) {
    TCaixaLink::Pedido p;
    p.tipo = TCaixaLink::Pedido::Tipo::Conectar;
    p.geracao = ++geracao_;
    p.host = host;
    p.porta = porta;
    p.config = config;
    // Shown at once; the link's news confirm or undo it.
    ativo_ = true;
    conectado_ = false;
    pede(p);
}

void TThreadCatraca::Desconectar() {
    TCaixaLink::Pedido p;
    p.tipo = TCaixaLink::Pedido::Tipo::Desconectar;
    p.geracao = ++geracao_;
    ativo_ = false;
    conectado_ = false;
    pede(p);
}

void TThreadCatraca::Liberar() {
    TCaixaLink::Pedido p;
    p.tipo = TCaixaLink::Pedido::Tipo::Liberar;
    p.geracao = geracao_;
    pede(p);
}

void TThreadCatraca::recebeAvisos() {
    bool haStatus = false;
    QStringList erros;
    for (const TCaixaLink::Aviso& a : caixa_.TomaAvisos(haStatus)) {
        // Errors are always shown (after the state they led to: showing one
        // may wait for the operator); state news only when they are about
        // the latest request.
        if (a.tipo == TCaixaLink::Aviso::Tipo::Erro) {
            erros << a.texto;
            continue;
        }
        if (a.geracao != geracao_) continue;
        switch (a.tipo) {
        case TCaixaLink::Aviso::Tipo::Label:
            emit LabelDefinido(a.texto);
            break;
        case TCaixaLink::Aviso::Tipo::Estado:
            ativo_ = a.ativo;
            conectado_ = a.conectado;
            emit EstadoAlterado();
            break;
        case TCaixaLink::Aviso::Tipo::Erro:
            break;
        }
    }
    if (haStatus) emit StatusPendente();
    for (const QString& erro : erros) emit ErroSocket(erro);
}
