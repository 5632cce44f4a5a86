#include "catraca/clientegprs.h"

#include "catraca/requisicao.h"
#include "plataforma/excecao.h"

#include <limits>
#include <stdexcept>

#include <sys/ioctl.h>

TClienteGPRS::TClienteGPRS(IDonoLink& dono, QObject* parent) : QObject(parent), FDono(dono) {
    connect(&FSocket, &QTcpSocket::connected, this, &TClienteGPRS::doOnConnect);
    connect(&FSocket, &QTcpSocket::readyRead, this, &TClienteGPRS::doOnRead);
    connect(&FSocket, &QTcpSocket::errorOccurred, this, &TClienteGPRS::AoErro);
}

TClienteGPRS::~TClienteGPRS() {
    FSocket.disconnect(this);
    FSocket.abort();
}

void TClienteGPRS::Ativar() {
    if (FSocket.state() != QAbstractSocket::UnconnectedState) return;
    FDecodificador.Reinicia();
    if (FPort < 0 || FPort > std::numeric_limits<quint16>::max()) {
        emit ErroSocket(QStringLiteral("Porta inválida: %1").arg(FPort));
        return;
    }
    FSocket.connectToHost(FHost, static_cast<quint16>(FPort));
}

void TClienteGPRS::Desativar() {
    FSocket.abort();
    FDecodificador.Reinicia();
}

bool TClienteGPRS::Ativo() const { return FSocket.state() != QAbstractSocket::UnconnectedState; }

bool TClienteGPRS::Conectado() const { return FSocket.state() == QAbstractSocket::ConnectedState; }

void TClienteGPRS::doOnConnect() {
    // Every answer is a small segment of its own that the controller is
    // waiting for: no holding it back to merge it with the next one.
    FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    FDono.DefineStatusLabel(catraca::PrefixoConectado + FHost);
    FDono.SetConectado(true);
}

void TClienteGPRS::doOnRead() {
    // The decision may run a nested event loop; bytes that arrive meanwhile
    // are picked up by the loop below, never by a second, nested read.
    if (FLendo) return;
    FLendo = true;
    struct Libera {
        bool& f;
        ~Libera() { f = false; }
    } libera{FLendo};

    // Each read is stamped with a moment its bytes cannot predate: the
    // first with now (the loop was idle, so they have just come), the later
    // ones with the previous read, after which they came while the
    // decisions ran.
    Relogio::time_point chegada = Relogio::now();
    while (FSocket.bytesAvailable() > 0) {
        std::vector<ItemRecebido> itens;
        const Relogio::time_point lidoEm = Relogio::now();
        try {
            itens = FDecodificador.Alimenta(FSocket.read(FSocket.bytesAvailable()));
        } catch (...) {
            FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            continue;
        }
        for (const ItemRecebido& item : itens) {
            if (item.tipo == ItemRecebido::Tipo::Descarte)
                FDono.AdicionaStatus(TextoDescarte(item));
            else
                TrataTexto(item.texto, chegada);
        }
        chegada = lidoEm;
        // What came while deciding is taken now, under that stamp, instead
        // of by a later read event that would take it for new.
        if (FSocket.state() == QAbstractSocket::ConnectedState && FSocket.bytesAvailable() == 0 &&
            BytesNoSistema() > 0)
            FSocket.waitForReadyRead(0);
    }
}

qint64 TClienteGPRS::BytesNoSistema() const {
    int n = 0;
    const qintptr fd = FSocket.socketDescriptor();
    if (fd < 0 || ::ioctl(static_cast<int>(fd), FIONREAD, &n) != 0) return 0;
    return n;
}

void TClienteGPRS::TrataTexto(const QString& texto, Relogio::time_point chegada) {
    try {
        const TratamentoTexto t = TrataTextoRecebido(texto);
        for (const QString& linha : t.linhasLog) FDono.AdicionaStatus(linha);
        if (!t.codigo) return;
        bool livre = false;
        if (t.negado) {
            livre = false;
        } else if (FPrazoDecisao.count() > 0) {
            const Relogio::time_point prazo = chegada + FPrazoDecisao;
            if (Relogio::now() >= prazo) throw ESocketError(catraca::MsgFalhaRecebimento);
            livre = FDono.MesaLivreAte(*t.codigo, prazo);
            // An answer the controller no longer waits for is not sent.
            if (Relogio::now() >= prazo) throw ESocketError(catraca::MsgFalhaRecebimento);
        } else {
            livre = FDono.MesaLivre(*t.codigo);
        }
        if (livre)
            FDono.EnviarAcessoLiberado();
        else
            FDono.EnviarAcessoNegado();
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
    }
}

void TClienteGPRS::EnviarPacote(const QString& aPacote) {
    try {
        const QByteArray quadro = stringToBytes(aPacote);
        if (FSocket.state() != QAbstractSocket::ConnectedState) return;
        // The answer leaves at once, not when control is back in the event
        // loop: the controller is waiting for it while later requests of
        // the same read are still being decided.
        const bool aceito = FSocket.write(quadro) == quadro.size();
        FSocket.flush();
        // A failed send closes the socket (and reports the socket error).
        if (!aceito || FSocket.state() != QAbstractSocket::ConnectedState)
            throw std::runtime_error("escrita recusada");
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgErroEnvio);
    }
}

void TClienteGPRS::EnviarAcessoLiberado() { EnviarPacote(catraca::TextoAcessoLiberado); }

void TClienteGPRS::EnviarAcessoNegado() { EnviarPacote(catraca::TextoAcessoNegado); }

void TClienteGPRS::AoErro(QAbstractSocket::SocketError) { emit ErroSocket(FSocket.errorString()); }
