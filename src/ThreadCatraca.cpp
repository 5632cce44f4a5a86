#include "ThreadCatraca.h"

#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "plataforma/conexao.h"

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
    std::lock_guard l(m_);
    status_.append(linha);
    // Lines the log would drop anyway are not held either.
    if (status_.size() > linhasStatus_) status_.removeFirst();
    const bool acorda = !janelaAvisada_;
    janelaAvisada_ = true;
    return acorda;
}

std::deque<TCaixaLink::Aviso> TCaixaLink::TomaAvisos(bool& haStatus) {
    std::lock_guard l(m_);
    janelaAvisada_ = false;
    haStatus = !status_.isEmpty();
    return std::exchange(avisos_, {});
}

QStringList TCaixaLink::RetiraStatus() {
    std::lock_guard l(m_);
    return std::exchange(status_, {});
}

// ---- the link thread's side ---------------------------------------------------

TServicoCatraca::TServicoCatraca(TCaixaLink& caixa, std::chrono::milliseconds prazo, QObject* janela)
    : caixa_(caixa), janela_(janela), link_(*this) {
    link_.SetPrazoDecisao(prazo);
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
    QMetaObject::invokeMethod(janela_, "recebeAvisos", Qt::QueuedConnection);
}

void TServicoCatraca::acordaJanelaDepois() {
    if (acordarDepois_) return;
    acordarDepois_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            acordarDepois_ = false;
            acordaJanela();
        },
        Qt::QueuedConnection);
}

void TServicoCatraca::avisa(const TCaixaLink::Aviso& a) {
    if (caixa_.Avisa(a)) acordaJanela();
}

void TServicoCatraca::avisaEstado() {
    const bool ativo = link_.Ativo(), conectado = link_.Conectado();
    if (ativo == ativo_ && conectado == conectado_) return;
    ativo_ = ativo;
    conectado_ = conectado;
    TCaixaLink::Aviso a;
    a.tipo = TCaixaLink::Aviso::Tipo::Estado;
    a.geracao = geracao_;
    a.ativo = ativo;
    a.conectado = conectado;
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
    }
    return *conexao_;
}

void TServicoCatraca::AdicionaStatus(const QString& linha) {
    if (caixa_.AdicionaStatus(linha)) acordaJanelaDepois();
}

void TServicoCatraca::DefineStatusLabel(const QString& texto) {
    TCaixaLink::Aviso a;
    a.tipo = TCaixaLink::Aviso::Tipo::Label;
    a.geracao = geracao_;
    a.texto = texto;
    avisa(a);
}

void TServicoCatraca::SetConectado(bool conectado) {
    TCaixaLink::Aviso a;
    a.tipo = TCaixaLink::Aviso::Tipo::Conectado;
    a.geracao = geracao_;
    a.conectado = conectado;
    avisa(a);
}

bool TServicoCatraca::MesaLivre(const QString& codigo) {
    TConexao& c = conexao();
    if (!c.Connected()) c.Connect();
    return MesaLivreNa(c, codigo);
}

bool TServicoCatraca::MesaLivreAte(const QString& codigo, std::chrono::steady_clock::time_point prazo) {
    // Connecting again after a lost session counts against the card too.
    TPrazoConexao limite(conexao(), prazo);
    return MesaLivre(codigo);
}

void TServicoCatraca::EnviarAcessoLiberado() { link_.EnviarAcessoLiberado(); }

void TServicoCatraca::EnviarAcessoNegado() { link_.EnviarAcessoNegado(); }

// ---- the window's side --------------------------------------------------------

TThreadCatraca::TThreadCatraca(std::chrono::milliseconds prazo, int linhasStatus, QObject* parent)
    : QThread(parent), prazo_(prazo), caixa_(linhasStatus) {
    setObjectName(QStringLiteral("catraca"));
}

TThreadCatraca::~TThreadCatraca() { Para(); }

void TThreadCatraca::Inicia() {
    if (iniciado_) return;
    iniciado_ = true;
    start();
}

void TThreadCatraca::Para() {
    if (!iniciado_) return;
    iniciado_ = false;
    quit();
    wait();
}

void TThreadCatraca::run() {
    TServicoCatraca servico(caixa_, prazo_, this);
    // Wake-ups only: what they are about travels in the mailbox.
    connect(this, &TThreadCatraca::PedidoPendente, &servico, &TServicoCatraca::AtendePedidos);
    // Requests made before the connection above (their wake-up was lost;
    // the mailbox still holds them).
    servico.AtendePedidos();
    exec();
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
    for (const TCaixaLink::Aviso& a : caixa_.TomaAvisos(haStatus)) {
        // Errors are always shown; state news only when they are about the
        // latest request.
        if (a.tipo == TCaixaLink::Aviso::Tipo::Erro) {
            emit ErroSocket(a.texto);
            continue;
        }
        if (a.geracao != geracao_) continue;
        switch (a.tipo) {
        case TCaixaLink::Aviso::Tipo::Label:
            emit LabelDefinido(a.texto);
            break;
        case TCaixaLink::Aviso::Tipo::Conectado:
            emit ConectadoDefinido(a.conectado);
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
}
