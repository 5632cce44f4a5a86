#include "catraca/clientegprs.h"

#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Largest read at once: a whole frame of the longest text fits.
constexpr int TamanhoLeitura = 256 * 1024;

// Bytes the kernel holds for the controller through `pedido`: SIOCOUTQ,
// written and not yet acknowledged (unsent ones included); SIOCOUTQNSD,
// not yet sent at all. -1 when unknown.
qint64 FilaEnvio(int fd, unsigned long pedido) {
    int n = 0;
    if (fd < 0 || ::ioctl(fd, pedido, &n) != 0) return -1;
    return n;
}

// Whether the kernel takes an answer of `tamanho` bytes whole now.
bool CabeResposta(int fd, qsizetype tamanho) {
    quint32 memoria[SK_MEMINFO_VARS] = {};
    socklen_t comprimento = sizeof memoria;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memoria, &comprimento) != 0 ||
        comprimento < (SK_MEMINFO_WMEM_QUEUED + 1) * sizeof(quint32))
        return true;  // not told: the write itself will say
    return TClienteGPRS::CabeNoEnvio(memoria[SK_MEMINFO_WMEM_QUEUED], memoria[SK_MEMINFO_SNDBUF],
                                     static_cast<quint32>(std::min<qsizetype>(tamanho, 1 << 30)));
}

// Whether a decision ended with a failure of the database rather than with
// its deadline (a lookup given up at the card's deadline ends so too).
bool FalhaDoBanco(const std::exception_ptr& falha) {
    try {
        std::rethrow_exception(falha);
    } catch (const EPrazoEsgotado&) {
        return false;
    } catch (const EDatabaseError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool TClienteGPRS::DefineOpcao(int fd, int nivel, int nome, const void* valor, socklen_t tamanho) {
    return ::setsockopt(fd, nivel, nome, valor, tamanho) == 0;
}

bool TClienteGPRS::ConfiguraSocket(int fd, QString& falha) {
    // What the socket is given once connected, before anything is read or
    // written (Qt makes the descriptor only as it connects): every answer a
    // small segment of its own, sent at once; a small send buffer (what the
    // kernel may hold for a controller that stopped reading stays small); a
    // reset instead of a graceful close whenever it is closed, by us or by
    // the end of the process however it ends (answers still in the kernel are
    // thrown away, never delivered late; a graceful "Desconectar" undoes it
    // just before closing); keep-alive probes on a silent link, counted by
    // the kernel; no limit on unacknowledged data while nothing is in flight
    // (see DefineTempoLimiteUsuario).
    const int sim = 1;
    const int tamanho = BufferEnvio;
    const linger l{1, 0};
    const int ocioso = static_cast<int>(catraca::KeepAliveOcioso.count());
    const int intervalo = static_cast<int>(catraca::KeepAliveIntervalo.count());
    const int sondas = catraca::KeepAliveSondas;
    const unsigned int desligado = 0;
    const struct {
        const char* nome;
        int nivel, opcao;
        const void* valor;
        socklen_t tamanho;
    } opcoes[] = {
        {"TCP_NODELAY", IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim},
        {"SO_SNDBUF", SOL_SOCKET, SO_SNDBUF, &tamanho, sizeof tamanho},
        {"SO_LINGER", SOL_SOCKET, SO_LINGER, &l, sizeof l},
        {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, &sim, sizeof sim},
        {"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, &ocioso, sizeof ocioso},
        {"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, &intervalo, sizeof intervalo},
        {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, &sondas, sizeof sondas},
        {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, &desligado, sizeof desligado},
    };
    for (const auto& o : opcoes) {
        if (!DefineOpcao(fd, o.nivel, o.opcao, o.valor, o.tamanho)) {
            falha = QStringLiteral("%1 (%2)").arg(QLatin1String(o.nome), QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

bool TClienteGPRS::FechamentoGracioso(int fd, bool gracioso) {
    if (fd < 0) return true;
    const linger l{gracioso ? 0 : 1, 0};
    return DefineOpcao(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

bool TClienteGPRS::CabeNoEnvio(quint32 ocupado, quint32 capacidade, quint32 tamanho) {
    return static_cast<quint64>(ocupado) + tamanho + MargemEnvio <= capacidade;
}

TClienteGPRS::TClienteGPRS(IDonoLink& dono, QObject* parent) : QObject(parent), FDono(dono) {
    connect(&FSocket, &QTcpSocket::connected, this, &TClienteGPRS::doOnConnect);
    connect(&FSocket, &QTcpSocket::errorOccurred, this, &TClienteGPRS::AoErro);
    connect(&FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState || s == QAbstractSocket::ConnectedState) FTempoConexao.stop();
        if (s == QAbstractSocket::UnconnectedState) FechaLeitura();
        // A connection established is told by doOnConnect once it is ready;
        // one closing is told once it has closed; the steps of the program's
        // own reset and its new attempts are told once, at their end.
        if (!FReconexao.Ativa() && s != QAbstractSocket::ConnectedState && s != QAbstractSocket::ClosingState)
            AvisaEstado();
    });
    FVerificaFila.setSingleShot(true);
    connect(&FVerificaFila, &QTimer::timeout, this, &TClienteGPRS::VerificaFilaEnvio);
    FVerificaVoo.setSingleShot(true);
    FVerificaVoo.setTimerType(Qt::PreciseTimer);
    connect(&FVerificaVoo, &QTimer::timeout, this, [this] { VerificaEmVoo(); });
    FTempoConexao.setSingleShot(true);
    FTempoConexao.setTimerType(Qt::PreciseTimer);
    connect(&FTempoConexao, &QTimer::timeout, this, &TClienteGPRS::AoTempoDeConexao);
    FNovaTentativa.setSingleShot(true);
    connect(&FNovaTentativa, &QTimer::timeout, this, [this] {
        if (FSocket.state() != QAbstractSocket::UnconnectedState) FSocket.abort();
        Ativar();
    });
    FEspia.setInterval(catraca::IntervaloEspia);
    FEspia.setTimerType(Qt::PreciseTimer);
    connect(&FEspia, &QTimer::timeout, this, &TClienteGPRS::Espia);
}

TClienteGPRS::~TClienteGPRS() {
    FSocket.disconnect(this);
    FechaLeitura();
    FSocket.abort();
}

void TClienteGPRS::EsqueceARede() {
    FMenorIdaEVolta = {};
    FIdaEVoltaHerdada = {};
}

void TClienteGPRS::Ativar() {
    if (FSocket.state() != QAbstractSocket::UnconnectedState) return;
    FNovaTentativa.stop();
    // Not one of the link's own reconnection: the operator's.
    if (!FReconexao.Ativa()) FReconexao.PeloOperador();
    FDecodificador.Reinicia();
    // Nothing the controller sends can have arrived before this (and once
    // connected, nothing before the connection was established).
    FInicioTentativa = Relogio::now();
    FVistoVazio = FInicioTentativa;
    if (FPort < 0 || FPort > std::numeric_limits<quint16>::max()) {
        FReconexao.Termina();
        emit ErroSocket(catraca::PortaInvalida(FPort));
        return;
    }
    FLimiteTentativa = FReconexao.LimiteDaTentativa(FInicioTentativa);
    FTempoConexao.start(FLimiteTentativa);
    // Unbuffered: Qt never reads the socket, the link does (see doOnRead).
    FSocket.connectToHost(FHost, static_cast<quint16>(FPort), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TClienteGPRS::AoTempoDeConexao() {
    if (FSocket.state() != QAbstractSocket::HostLookupState && FSocket.state() != QAbstractSocket::ConnectingState)
        return;
    FSocket.abort();
    FalhaNaConexao(catraca::TentativaSemRespostaEm(FLimiteTentativa));
}

void TClienteGPRS::AoErro(QAbstractSocket::SocketError erro) {
    // Only a connection attempt fails here (the link reads and writes the
    // connected socket itself).
    FalhaNaConexao(catraca::FalhaDaTentativa(erro, FSocket.errorString()));
}

void TClienteGPRS::FalhaNaConexao(const catraca::TFalha& falha) {
    FTempoConexao.stop();
    if (FReconexao.Ativa()) {
        const catraca::TReconexao::TDepoisDaFalha d = FReconexao.Falhou(falha, Relogio::now());
        if (d.desiste) {
            DesisteDaReconexao(d.linha);
            return;
        }
        FDono.AdicionaStatus(d.linha);
        // Once the failed socket has settled.
        FNovaTentativa.start(d.pausa);
        return;
    }
    AvisaEstado();
    emit ErroSocket(falha.texto);
}

void TClienteGPRS::DesisteDaReconexao(const QString& relato) {
    FReconexao.Termina();
    FNovaTentativa.stop();
    FDono.AdicionaStatus(relato);
    AvisaEstado();
    emit ErroSocket(relato);
}

void TClienteGPRS::Desativar() {
    FReconexao.Termina();
    FNovaTentativa.stop();
    Fecha(false);
    AvisaEstado();
}

void TClienteGPRS::AvisaEstado() {
    // Qt's own read of an ended connection leaves its state unconnected
    // without telling: every step that may change it asks here, and only a
    // change is told.
    const std::pair<bool, bool> agora{Ativo(), Conectado()};
    if (agora == FEstadoAvisado) return;
    FEstadoAvisado = agora;
    emit EstadoAlterado();
}

std::chrono::microseconds TClienteGPRS::IdaEVoltaCom(const catraca::TIdaEVolta& kernel) const {
    return catraca::IdaEVoltaEstimada(kernel, FUltimaMedida, FIdaEVoltaHerdada);
}

std::chrono::microseconds TClienteGPRS::IdaEVoltaAtual() const {
    if (FDescritor < 0) return FIdaEVoltaHerdada;
    return IdaEVoltaCom(catraca::IdaEVoltaDe(FDescritor));
}

void TClienteGPRS::Fecha(bool descarta) {
    const int fd = FDescritor >= 0 ? FDescritor : static_cast<int>(FSocket.socketDescriptor());
    // What this connection measured is what the next one starts from.
    if (FDescritor >= 0 && FUltimaMedida.count() > 0) FIdaEVoltaHerdada = IdaEVoltaCom(catraca::IdaEVoltaDe(FDescritor));
    FUltimaMedida = {};
    // Answers still in the kernel would reach the controller late: thrown
    // away with the reset set when it connected. With none, the controller
    // is told goodbye (if the kernel refuses that, the reset stands).
    if (!descarta && fd >= 0 && FSocket.state() == QAbstractSocket::ConnectedState && FilaEnvio(fd, SIOCOUTQ) == 0 &&
        !FechamentoGracioso(fd, true))
        FDono.AdicionaStatus(catraca::EncerramentoNormalRecusado(QString::fromLocal8Bit(std::strerror(errno))));
    FechaLeitura();
    FSocket.abort();
    FDecodificador.Reinicia();
    FVerificaFila.stop();
    FEmVoo.clear();
    FVerificaVoo.stop();
    FLimiteUsuarioLigado = false;
    FTempoConexao.stop();
    FCartoesSemTempo = 0;
    FConfirmouNestaConexao = false;
}

void TClienteGPRS::NotaJanela(const catraca::TIdaEVolta& kernel) {
    if (kernel.bordaDaJanela < 0) return;
    FBordaMaxima = std::max(FBordaMaxima, kernel.bordaDaJanela);
}

catraca::TConexaoVista TClienteGPRS::VistaDaConexao(Relogio::time_point agora) {
    const int fd = FDescritor >= 0 ? FDescritor : static_cast<int>(FSocket.socketDescriptor());
    const catraca::TIdaEVolta kernel = catraca::IdaEVoltaDe(fd);
    NotaJanela(kernel);
    catraca::TConexaoVista vista;
    vista.catracaLeu = catraca::CatracaLeu(FBordaInicial, FBordaMaxima, FConfirmouNestaConexao);
    if (kernel.semReceber.count() >= 0) vista.ouvidaEm = agora - kernel.semReceber;
    return vista;
}

void TClienteGPRS::Reinicia(catraca::TMotivoReinicio motivo, const QString& mensagem, bool medeDeNovo) {
    if (FSocket.state() == QAbstractSocket::UnconnectedState) return;
    const Relogio::time_point agora = Relogio::now();
    // Decided before the connection is closed, so that a reconnection is
    // seen as one from the start (the window sees the link connecting).
    const bool reconecta = FReconexao.Reinicia(motivo, VistaDaConexao(agora), agora);
    Fecha(true);
    if (medeDeNovo) FIdaEVoltaHerdada = {};
    if (!reconecta) {
        FDono.AdicionaStatus(mensagem);
        DesisteDaReconexao(catraca::TextoParada(FReconexao.ConexoesSemLeitura()));
        return;
    }
    FDono.AdicionaStatus(catraca::ReconectandoApos(mensagem));
    Ativar();
    AvisaEstado();
}

bool TClienteGPRS::Ativo() const {
    return FSocket.state() != QAbstractSocket::UnconnectedState || FReconexao.Ativa();
}

bool TClienteGPRS::Conectado() const { return FSocket.state() == QAbstractSocket::ConnectedState; }

void TClienteGPRS::doOnConnect() {
    FReconexao.Conectou();
    FNovaTentativa.stop();
    const qintptr fd = FSocket.socketDescriptor();
    // Before anything else is done on it: when the kernel established the
    // connection (nothing it holds can have come before).
    const Relogio::time_point agora = Relogio::now();
    const catraca::TIdaEVolta kernel = catraca::IdaEVoltaDe(static_cast<int>(fd));
    FVistoVazio = std::max(FVistoVazio, catraca::EstabelecidaEm(FInicioTentativa, agora, kernel.semEnviar));
    // Where the controller's window stood before any answer.
    FBordaInicial = FBordaMaxima = kernel.bordaDaJanela;
    FConfirmouNestaConexao = false;
    QString falha;
    if (fd < 0 || !ConfiguraSocket(static_cast<int>(fd), falha)) {
        const QString mensagem = catraca::OpcaoRecusadaAoConectar(falha);
        FDono.AdicionaStatus(mensagem);
        Fecha(true);
        AvisaEstado();
        emit ErroSocket(mensagem);
        return;
    }
    ++FConexao;
    FCartoesSemTempo = 0;
    AbreLeitura();
    if (FDescritor < 0) {
        const QString mensagem = catraca::LeituraImpossivelAoConectar(QString::fromLocal8Bit(std::strerror(errno)));
        FDono.AdicionaStatus(mensagem);
        Fecha(true);
        AvisaEstado();
        emit ErroSocket(mensagem);
        return;
    }
    AvisaEstado();
}

void TClienteGPRS::AbreLeitura() {
    FechaLeitura();
    const qintptr fd = FSocket.socketDescriptor();
    if (fd < 0) return;
    // A descriptor of our own for the same socket: its notifier is not Qt's.
    FDescritor = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
    if (FDescritor < 0) return;
    FLeitura = new QSocketNotifier(FDescritor, QSocketNotifier::Read, this);
    connect(FLeitura, &QSocketNotifier::activated, this, &TClienteGPRS::doOnRead);
    FEspia.start();
    Espia();
}

void TClienteGPRS::FechaLeitura() {
    FEspia.stop();
    if (FLeitura) {
        FLeitura->setEnabled(false);
        delete FLeitura;
        FLeitura = nullptr;
    }
    if (FDescritor >= 0) {
        ::close(FDescritor);
        FDescritor = -1;
    }
}

void TClienteGPRS::VistoVazio(Relogio::time_point antes) {
    if (antes > FVistoVazio) FVistoVazio = antes;
}

void TClienteGPRS::AcompanhaEmVoo() {
    // Looked at every IntervaloEspia: by the link's own look while the
    // thread is free, by the database wait while a lookup holds it (the
    // reset may not wait for the lookup's end, nor for the socket to be
    // empty: a next card may already wait there).
    if (!FEmVoo.empty()) VerificaEmVoo(catraca::IntervaloEspia + catraca::AtrasoDaOlhada);
}

void TClienteGPRS::Espia() {
    if (FDescritor < 0) return;
    const Relogio::time_point antes = Relogio::now();
    pollfd p{FDescritor, POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) VistoVazio(antes);
    AcompanhaEmVoo();
}

qint64 TClienteGPRS::Le(QByteArray& bytes, int& erro) {
    if (FBufferLeitura.size() < TamanhoLeitura) FBufferLeitura.resize(TamanhoLeitura);
    const Relogio::time_point antes = Relogio::now();
    ssize_t n = 0;
    do {
        n = ::recv(FDescritor, FBufferLeitura.data(), static_cast<size_t>(FBufferLeitura.size()), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        bytes = QByteArray(FBufferLeitura.constData(), static_cast<qsizetype>(n));
        return n;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        VistoVazio(antes);
        return 0;
    }
    erro = n < 0 ? errno : 0;
    return -1;
}

void TClienteGPRS::doOnRead() {
    while (FDescritor >= 0 && !Parando()) {
        // All that waits now is taken before any of it is answered: the
        // controller sends a card only once the one before was answered or
        // given up, so of the cards read together only the newest is still
        // awaited.
        const quint64 conexao = FConexao;
        std::vector<ItemRecebido> itens;
        bool leu = false;
        // The connection ended in this turn (with this error): what was read
        // before its end is still logged.
        std::optional<int> fim;
        for (int leituras = 0; leituras < MaxLeiturasJuntas && FDescritor >= 0; ++leituras) {
            QByteArray bytes;
            int erro = 0;
            // Every byte of this read came after the socket was last seen empty.
            const Relogio::time_point chegada = FVistoVazio;
            const qint64 n = Le(bytes, erro);
            if (n == 0) break;
            if (n < 0) {
                fim = erro;
                break;
            }
            leu = true;
            // Each frame carries the arrival of its own first byte: a frame
            // begun in an earlier read counts from then, one begun in this
            // read from the last moment the socket was seen empty before it.
            try {
                std::vector<ItemRecebido> novos = FDecodificador.Alimenta(bytes, chegada);
                itens.insert(itens.end(), std::make_move_iterator(novos.begin()), std::make_move_iterator(novos.end()));
            } catch (...) {
                FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            }
        }
        const bool seguiu = !leu || AtendeLidos(itens, fim.has_value());
        // What the controller sent carries its window as it stands after
        // reading what it has read: looked at once the answer is out.
        if (leu && conexao == FConexao && FDescritor >= 0) NotaJanela(catraca::IdaEVoltaDe(FDescritor));
        if (fim) {
            if (conexao == FConexao) Encerra(*fim);
            return;
        }
        if (!leu || !seguiu) return;
    }
}

bool TClienteGPRS::AtendeLidos(const std::vector<ItemRecebido>& itens, bool semResposta) {
    // What each text asks for, and which is the newest card.
    std::vector<std::optional<TratamentoTexto>> tratamentos(itens.size());
    std::optional<size_t> ultimoCartao;
    for (size_t i = 0; i < itens.size(); ++i) {
        if (itens[i].tipo != ItemRecebido::Tipo::Texto) continue;
        try {
            tratamentos[i] = TrataTextoRecebido(itens[i].texto);
            if (tratamentos[i]->codigo) ultimoCartao = i;
        } catch (...) {
        }
    }
    const quint64 conexao = FConexao;
    for (size_t i = 0; i < itens.size(); ++i) {
        // Asked to stop, or the connection reset: the frames still in hand
        // get no answer.
        if (Parando() || FDescritor < 0 || conexao != FConexao) return false;
        if (itens[i].tipo == ItemRecebido::Tipo::Descarte) {
            FDono.AdicionaStatus(TextoDescarte(itens[i]));
            continue;
        }
        if (!tratamentos[i]) {
            FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            continue;
        }
        for (const QString& linha : tratamentos[i]->linhasLog) FDono.AdicionaStatus(linha);
        if (!tratamentos[i]->codigo) continue;
        if (i != *ultimoCartao) {
            FDono.AdicionaStatus(catraca::MsgCartaoSuperado);
            continue;
        }
        if (semResposta) {
            // Its connection is over: no answer can reach the controller.
            FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            continue;
        }
        TrataCartao(*tratamentos[i], itens[i].chegada);
    }
    return true;
}

void TClienteGPRS::Encerra(int erro) {
    FReconexao.Termina();
    FNovaTentativa.stop();
    if (FSocket.state() == QAbstractSocket::UnconnectedState) {
        FechaLeitura();
        AvisaEstado();
        return;
    }
    FechaLeitura();
    // ETIMEDOUT: the kernel gave the path up (keep-alive probes or an
    // answer went unacknowledged).
    const QString mensagem = catraca::ConexaoPerdida(erro).texto;
    Fecha(false);
    AvisaEstado();
    emit ErroSocket(mensagem);
}

void TClienteGPRS::TrataCartao(const TratamentoTexto& t, Relogio::time_point chegada) {
    const quint64 conexao = FConexao;
    std::chrono::microseconds idaEVolta{0};
    try {
        // The round trip is taken off the card's time: its answer still has
        // the way back to go.
        idaEVolta = IdaEVoltaAtual();
        const TPrazoCartao prazo = catraca::PrazoDoCartao(chegada, FPrazoDecisao, idaEVolta);
        struct Esquece {
            std::optional<Relogio::time_point>& chegada;
            ~Esquece() { chegada.reset(); }
        } esquece{FChegadaDoCartao};
        FChegadaDoCartao = chegada;
        bool livre = false;
        if (!t.negado) {
            if (prazo.Passou()) throw ESocketError(catraca::MsgFalhaRecebimento);
            livre = FDono.MesaLivre(*t.codigo, prazo);
            // An answer the controller no longer waits for is not sent.
            if (prazo.Passou()) throw ESocketError(catraca::MsgFalhaRecebimento);
        }
        // Nor one whose connection is gone (reset while it was decided): on
        // the next one it would answer another card.
        if (conexao != FConexao || FDescritor < 0) throw ESocketError(catraca::MsgFalhaRecebimento);
        FCartoesSemTempo = 0;
        if (livre)
            EnviarAcessoLiberado();
        else
            EnviarAcessoNegado();
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
        if (conexao != FConexao || FDescritor < 0) return;
        // Left without an answer only because of the round trip the link
        // estimated: a few such cards in a row, and the estimate is measured
        // again on a new connection, so that it never silences the link. A
        // card the database failed is not one of them, whenever it failed.
        if (FalhaDoBanco(std::current_exception()) ||
            !catraca::SemRespostaPelaRede(chegada, FPrazoDecisao, idaEVolta, Relogio::now()) ||
            Relogio::now() < catraca::UltimaSaida(chegada, idaEVolta)) {
            FCartoesSemTempo = 0;
            return;
        }
        if (++FCartoesSemTempo >= CartoesSemTempoParaMedir)
            Reinicia(catraca::TMotivoReinicio::MedirDeNovo,
                     catraca::ReinicioMedirDeNovo(FCartoesSemTempo,
                                                  std::chrono::duration_cast<std::chrono::milliseconds>(idaEVolta)),
                     true);
    }
}

void TClienteGPRS::EnviarPacote(const QString& aPacote) {
    try {
        const QByteArray quadro = stringToBytes(aPacote);
        if (FSocket.state() != QAbstractSocket::ConnectedState || FDescritor < 0) return;
        // Straight to the kernel, never through a buffer of ours: the answer
        // leaves now, while the controller waits for it, or not at all.
        const auto escreve = [&]() -> ssize_t {
            if (!CabeResposta(FDescritor, quadro.size())) {
                errno = EAGAIN;
                return -1;
            }
            ssize_t n = 0;
            do {
                n = EnviaAoKernel(FDescritor, quadro.constData(), static_cast<size_t>(quadro.size()));
            } while (n < 0 && errno == EINTR);
            return n;
        };
        // The kernel may give up on what goes unacknowledged only while
        // this answer is in flight.
        DefineTempoLimiteUsuario(true);
        const ssize_t escritos = escreve();
        if (escritos == quadro.size()) {
            FTotalEnviado += static_cast<quint64>(escritos);
            const Relogio::time_point agora = Relogio::now();
            FEmVoo.push_back({FTotalEnviado, agora, FChegadaDoCartao.value_or(agora), std::nullopt});
            VerificaFilaEnvio();
            VerificaEmVoo();
            return;
        }
        VerificaEmVoo();
        if (escritos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel holds all it may: the controller is not reading.
            // This answer is dropped; the link is reset once the oldest
            // answer waiting unsent has outlived the deadline.
            VerificaFilaEnvio();
            throw std::runtime_error("envio recusado");
        }
        if (escritos >= 0) {
            // Part of the frame left: the rest can never follow in time, and
            // the controller would read the next answer as its tail.
            Reinicia(catraca::TMotivoReinicio::EnvioParcial, catraca::ReinicioEnvioParcial());
            throw std::runtime_error("envio parcial");
        }
        Encerra(errno);
        throw std::runtime_error("escrita recusada");
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgErroEnvio);
    }
}

void TClienteGPRS::VerificaFilaEnvio() {
    FVerificaFila.stop();
    if (FEmVoo.empty() || FDescritor < 0 || FPrazoDecisao.count() <= 0) return;
    // Only what the kernel has not sent yet: an answer on the wire is the
    // network's, and a slow round trip is not a controller that stopped
    // reading.
    const qint64 pendentes = FilaEnvio(FDescritor, SIOCOUTQNSD);
    if (pendentes < 0) return;  // the kernel does not say: nothing to follow
    const quint64 enviados = FTotalEnviado - std::min<quint64>(FTotalEnviado, static_cast<quint64>(pendentes));
    const auto naoEnviada =
        std::find_if(FEmVoo.begin(), FEmVoo.end(), [&](const TEmVoo& r) { return r.fim > enviados; });
    if (naoEnviada == FEmVoo.end()) return;
    const Relogio::time_point limite = naoEnviada->enviada + FPrazoDecisao;
    const Relogio::time_point agora = Relogio::now();
    if (agora >= limite) {
        Reinicia(catraca::TMotivoReinicio::CatracaNaoLe, catraca::ReinicioCatracaNaoLe(FPrazoDecisao));
        return;
    }
    // Looked at again when the oldest unsent answer would outlive the
    // deadline (sooner if a new answer is written meanwhile).
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(limite - agora) + std::chrono::milliseconds(1);
    FVerificaFila.start(static_cast<int>(std::min<qint64>(espera.count(), 1 << 30)));
}

void TClienteGPRS::DefineTempoLimiteUsuario(bool ligado) {
    if (FDescritor < 0 || ligado == FLimiteUsuarioLigado) return;
    const unsigned int ms = ligado ? static_cast<unsigned int>(catraca::LimiteSemConfirmacao.count()) : 0;
    if (DefineOpcao(FDescritor, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, sizeof ms)) {
        FLimiteUsuarioLigado = ligado;
        return;
    }
    // Not held: the link goes on as the option stands (tried again with the
    // next answer), and says so.
    FDono.AdicionaStatus(catraca::OpcaoRecusada(QStringLiteral("TCP_USER_TIMEOUT"), ms,
                                                QString::fromLocal8Bit(std::strerror(errno))));
}

int TClienteGPRS::TempoLimiteUsuarioAtual() const {
    if (FDescritor < 0) return -1;
    unsigned int ms = 0;
    socklen_t n = sizeof ms;
    if (::getsockopt(FDescritor, IPPROTO_TCP, TCP_USER_TIMEOUT, &ms, &n) != 0) return -1;
    return static_cast<int>(ms);
}

void TClienteGPRS::VerificaEmVoo(std::chrono::milliseconds folga) {
    if (FDescritor < 0) return;
    const Relogio::time_point agora = Relogio::now();
    // SIOCOUTQ: written and not yet acknowledged (unsent included).
    const qint64 fila = FilaEnvio(FDescritor, SIOCOUTQ);
    if (fila >= 0) {
        const quint64 confirmados = FTotalEnviado - std::min<quint64>(FTotalEnviado, static_cast<quint64>(fila));
        while (!FEmVoo.empty() && FEmVoo.front().fim <= confirmados) {
            // The path as it is now: what this answer took from leaving to
            // being acknowledged (at most a look late). One never seen to
            // leave before its acknowledgement counts from its write.
            const Relogio::time_point saiu = FEmVoo.front().saiu.value_or(FEmVoo.front().enviada);
            FUltimaMedida = std::max(std::chrono::duration_cast<std::chrono::microseconds>(agora - saiu),
                                     std::chrono::microseconds(1));
            FEmVoo.pop_front();
            FConfirmouNestaConexao = true;
        }
        // Those the kernel has now sent whole.
        const qint64 naoEnviados = FilaEnvio(FDescritor, SIOCOUTQNSD);
        if (naoEnviados >= 0) {
            const quint64 enviados =
                FTotalEnviado - std::min<quint64>(FTotalEnviado, static_cast<quint64>(naoEnviados));
            for (TEmVoo& r : FEmVoo) {
                if (r.fim > enviados) break;
                // It left after the look before this one saw it unsent.
                if (!r.saiu) r.saiu = std::max(r.enviada, FOlhadaEmVoo);
            }
        }
    } else {
        FEmVoo.clear();  // the kernel does not say: nothing to follow
    }
    FOlhadaEmVoo = agora;
    catraca::TIdaEVolta rede = catraca::IdaEVoltaDe(FDescritor);
    NotaJanela(rede);
    if (rede.minima.count() > 0 && (FMenorIdaEVolta.count() == 0 || rede.minima < FMenorIdaEVolta))
        FMenorIdaEVolta = rede.minima;
    if (FEmVoo.empty()) {
        FVerificaVoo.stop();
        DefineTempoLimiteUsuario(false);
        return;
    }
    // When a copy leaves is the kernel's choice, from its own figures; when
    // it would arrive, the path's as the link knows it now.
    const std::chrono::microseconds idaEVolta = IdaEVoltaCom(rede);
    rede.minima = FMenorIdaEVolta;
    // A lone answer's latest copy: when the connection last sent data, if
    // that was clearly after the answer itself.
    std::optional<Relogio::time_point> ultimaCopia;
    if (FEmVoo.size() == 1 && rede.semEnviar.count() >= 0 &&
        agora - rede.semEnviar > FEmVoo.front().enviada + catraca::GraoDoRelogioDoKernel)
        ultimaCopia = agora - rede.semEnviar;
    Relogio::time_point momento = Relogio::time_point::max();
    for (auto r = FEmVoo.begin(); r != FEmVoo.end(); ++r) {
        const auto seguinte = std::next(r);
        momento = std::min(momento, catraca::MomentoDoReinicio(r->enviada, catraca::UltimaSaida(r->chegada, idaEVolta),
                                                               rede,
                                                               seguinte == FEmVoo.end()
                                                                   ? std::nullopt
                                                                   : std::optional(seguinte->enviada),
                                                               FEmVoo.size() == 1, ultimaCopia));
    }
    if (agora + folga >= momento) {
        Reinicia(catraca::TMotivoReinicio::RespostaAtrasaria, catraca::ReinicioRespostaAtrasaria());
        return;
    }
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(momento - agora - folga);
    FVerificaVoo.start(static_cast<int>(std::clamp<qint64>(espera.count(), 0, 1 << 30)));
}

ssize_t TClienteGPRS::EnviaAoKernel(int fd, const char* dados, size_t tamanho) {
    return ::send(fd, dados, tamanho, MSG_DONTWAIT | MSG_NOSIGNAL);
}

void TClienteGPRS::EnviarAcessoLiberado() { EnviarPacote(catraca::TextoAcessoLiberado); }

void TClienteGPRS::EnviarAcessoNegado() { EnviarPacote(catraca::TextoAcessoNegado); }
