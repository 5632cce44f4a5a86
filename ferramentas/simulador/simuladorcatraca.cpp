/*
 * Stands in for the controller as a local TCP server: Escuta listens, NovaConexao takes each
 * incoming socket as the one current client, and Le feeds its bytes through the frame decoder.
 * Each decoded text is stored with its arrival time, and bytes outside a frame are only counted.
 * The Aguarda functions block the caller in short nested event loops, so sockets and signals keep
 * working while a test or script waits for a condition. Times come from one clock shared by the
 * process, measured from the instant each simulator was built.
 */
#include "simuladorcatraca.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Started on first use and shared by every simulator; the static initialisation happens exactly
// once.
qint64 RelogioNs() {
    static QElapsedTimer relogio = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return relogio.nsecsElapsed();
}

}  // namespace

// AgoraNs, and so every arrival time, counts from this construction.
SimuladorCatraca::SimuladorCatraca(QObject* parent) : QObject(parent), FInicioRelogio(RelogioNs()) {
    connect(&FServidor, &QTcpServer::newConnection, this, &SimuladorCatraca::NovaConexao);
}

// Connections to this object are cut before the abort, so the disconnection lambda never runs on
// an object being destroyed.
SimuladorCatraca::~SimuladorCatraca() {
    if (FCliente) {
        FCliente->disconnect(this);
        FCliente->abort();
    }
}

bool SimuladorCatraca::Escuta(quint16 porta, const QHostAddress& endereco) {
    return FServidor.listen(endereco, porta);
}

quint16 SimuladorCatraca::Porta() const { return FServidor.serverPort(); }

// FCliente is a QPointer, so it reads null once the socket has been deleted.
bool SimuladorCatraca::Conectado() const {
    return FCliente && FCliente->state() == QAbstractSocket::ConnectedState;
}

void SimuladorCatraca::Desconecta() {
    if (FCliente) FCliente->disconnectFromHost();
}

// Example: code "123" gives "01+REON+00+0]123]01/01/2024 08:00:00]1]0]"; marcaTresZeros only
// changes "+00+" to "+000+". The date and time are fixed.
QString SimuladorCatraca::TextoRequisicao(const QString& codigo, bool marcaTresZeros) {
    return QStringLiteral("01") + (marcaTresZeros ? QStringLiteral("+REON+000+0") : QStringLiteral("+REON+00+0")) +
           QStringLiteral("]") + codigo + QStringLiteral("]01/01/2024 08:00:00]1]0]");
}

void SimuladorCatraca::EnviaBytes(const QByteArray& bytes) {
    // Without a connected client the bytes are dropped silently; flush pushes them out without
    // waiting for the event loop.
    if (!Conectado()) return;
    FCliente->write(bytes);
    FCliente->flush();
}

// Both lists are cleared together, so they stay index-aligned: text i arrived at instant i.
void SimuladorCatraca::LimpaRecebidos() {
    FRecebidos.clear();
    FInstantesNs.clear();
    FDescartados = 0;
}

qint64 SimuladorCatraca::AgoraNs() const { return RelogioNs() - FInicioRelogio; }

void SimuladorCatraca::NovaConexao() {
    // Drains every pending connection; each one replaces the last, so only the newest survives.
    while (QTcpSocket* s = FServidor.nextPendingConnection()) {
        // One controller talks to one program: a new connection replaces the old.
        if (FCliente) {
            FCliente->disconnect(this);
            FCliente->abort();
            FCliente->deleteLater();
        }
        FCliente = s;
        // Reset so that a partial frame left by the old link is not joined to the new link's
        // bytes.
        FDecodificador.Reinicia();
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, &SimuladorCatraca::Le);
        // Only the current client's disconnection is reported.
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            if (FCliente == s) emit Desconexao();
        });
        emit Conexao();
    }
}

void SimuladorCatraca::Le() {
    if (!FCliente) return;
    const QByteArray bytes = FCliente->readAll();
    // Taken once per read, so every text decoded from the same burst of bytes gets the same
    // instant.
    const qint64 agora = AgoraNs();
    for (const ItemRecebido& item : FDecodificador.Alimenta(bytes)) {
        if (item.tipo == ItemRecebido::Tipo::Descarte) {
            // Discard items carry only a byte count, which is added to the total; they are not
            // stored as texts.
            FDescartados += item.total;
            continue;
        }
        FRecebidos << item.texto;
        FInstantesNs.push_back(agora);
        emit TextoRecebido(item.texto);
    }
}

// The condition is tested before each slice, so it returns true at once if it already holds, even
// with ms 0; it returns false only when it still fails after ms. Each slice runs a fresh nested
// loop for at most 50 ms, ended early by any of the simulator's signals so the condition is tested
// again promptly.
bool SimuladorCatraca::Aguarda(const std::function<bool()>& condicao, int ms) {
    QElapsedTimer decorrido;
    decorrido.start();
    while (!condicao()) {
        const qint64 resta = ms - decorrido.elapsed();
        if (resta <= 0) return false;
        QEventLoop laco;
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
        connect(this, &SimuladorCatraca::TextoRecebido, &laco, &QEventLoop::quit);
        connect(this, &SimuladorCatraca::Conexao, &laco, &QEventLoop::quit);
        connect(this, &SimuladorCatraca::Desconexao, &laco, &QEventLoop::quit);
        limite.start(static_cast<int>(std::min<qint64>(resta, 50)));
        laco.exec();
    }
    return true;
}

bool SimuladorCatraca::AguardaConexao(int ms) {
    return Aguarda([this] { return Conectado(); }, ms);
}

bool SimuladorCatraca::AguardaRecebidos(qsizetype quantos, int ms) {
    return Aguarda([this, quantos] { return FRecebidos.size() >= quantos; }, ms);
}

std::optional<std::vector<PassoRoteiro>> LeRoteiro(const QStringList& linhas, QString* erro) {
    std::vector<PassoRoteiro> passos;
    // Counts every line, blank and comment lines included, so error numbers match the file.
    int numero = 0;
    for (const QString& bruta : linhas) {
        ++numero;
        const QString linha = bruta.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        // The word is looked for in the line as written, not in the trimmed
        // copy: the text after it (one blank past the word) is taken as it
        // stands, since a card code may be or hold blanks ("cartao    " sends
        // a code of three blanks).
        qsizetype inicio = 0;
        while (inicio < bruta.size() && bruta.at(inicio).isSpace()) ++inicio;
        const qsizetype espaco = bruta.indexOf(QLatin1Char(' '), inicio);
        const QString palavra = espaco < 0 ? bruta.mid(inicio).trimmed() : bruta.mid(inicio, espaco - inicio);
        // The rest is everything after the first space, untrimmed: "cartao 42" gives the word
        // "cartao" and the code "42".
        const QString resto = espaco < 0 ? QString() : bruta.mid(espaco + 1);
        auto falha = [&](const QString& motivo) {
            if (erro) *erro = QStringLiteral("linha %1: %2").arg(numero).arg(motivo);
            return std::nullopt;
        };
        PassoRoteiro p;
        if (palavra == QLatin1String("cartao")) {
            p.tipo = PassoRoteiro::Tipo::Cartao;
            p.texto = resto;
        } else if (palavra == QLatin1String("texto")) {
            p.tipo = PassoRoteiro::Tipo::Texto;
            p.texto = resto;
        } else if (palavra == QLatin1String("hex")) {
            p.tipo = PassoRoteiro::Tipo::Hex;
            QString digitos = resto;
            // Blanks between digits are removed first, so "hex 02 03" becomes "0203" and then two
            // bytes; an odd digit count or any non-hex character fails the script.
            digitos.remove(QRegularExpression(QStringLiteral("\\s")));
            if (digitos.size() % 2 != 0 || digitos.contains(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]"))))
                return falha(QStringLiteral("bytes hexadecimais inválidos"));
            p.bytes = QByteArray::fromHex(digitos.toLatin1());
        } else if (palavra == QLatin1String("pausa")) {
            p.tipo = PassoRoteiro::Tipo::Pausa;
            bool ok = false;
            p.ms = resto.trimmed().toInt(&ok);
            // The milliseconds are trimmed before parsing; text or a negative value fails.
            if (!ok || p.ms < 0) return falha(QStringLiteral("pausa sem milissegundos"));
        } else if (palavra == QLatin1String("resposta")) {
            p.tipo = PassoRoteiro::Tipo::Resposta;
        } else {
            // A line with no known word is a card step with the whole trimmed line as its code, so
            // a bare "12345" requests card 12345.
            p.tipo = PassoRoteiro::Tipo::Cartao;
            p.texto = linha;
        }
        passos.push_back(std::move(p));
    }
    return passos;
}
