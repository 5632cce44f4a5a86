#include "catraca/errossocket.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace catraca {

namespace {

const QString Recusada = QStringLiteral("A catraca recusou a conexão.");
const QString SemResposta = QStringLiteral("A catraca não respondeu à conexão.");
const QString NaoEncontrada = QStringLiteral("O endereço da catraca não foi encontrado.");
const QString RedeInacessivel = QStringLiteral("A rede até a catraca está inacessível.");
const QString CatracaInacessivel = QStringLiteral("A catraca está inacessível pela rede.");
const QString Reiniciada = QStringLiteral("A catraca reiniciou a conexão.");
const QString Encerrada = QStringLiteral("A catraca encerrou a conexão.");

// Qt's own text for a network failure, translated or not.
bool TextoQtE(const QString& texto, const char* original) {
    return texto == QLatin1String(original) ||
           texto == QCoreApplication::translate("QNativeSocketEngine", original);
}

QString ComPonto(QString texto) {
    texto = texto.trimmed();
    if (!texto.endsWith(QLatin1Char('.'))) texto += QLatin1Char('.');
    return texto;
}

// Seconds, rounded up: never shorter than what was tried.
qint64 SegundosAoMenos(qint64 ms) { return ms <= 0 ? 0 : (ms + 999) / 1000; }

}  // namespace

QString TextoFalhaConexao(QAbstractSocket::SocketError erro, const QString& textoQt) {
    switch (erro) {
    case QAbstractSocket::ConnectionRefusedError:
        return Recusada;
    case QAbstractSocket::HostNotFoundError:
        return NaoEncontrada;
    case QAbstractSocket::SocketTimeoutError:
        return SemResposta;
    case QAbstractSocket::RemoteHostClosedError:
        return Encerrada;
    case QAbstractSocket::NetworkError:
        if (TextoQtE(textoQt, "Network unreachable")) return RedeInacessivel;
        if (TextoQtE(textoQt, "Host unreachable")) return CatracaInacessivel;
        if (TextoQtE(textoQt, "Connection timed out")) return SemResposta;
        if (TextoQtE(textoQt, "Connection reset by peer")) return Reiniciada;
        break;
    default:
        break;
    }
    return ComPonto(QStringLiteral("Falha na conexão com a catraca: %1").arg(textoQt));
}

QString TextoConexaoPerdida(int erro) {
    switch (erro) {
    case 0:
    case EPIPE:
        return Encerrada;
    case ECONNRESET:
        return Reiniciada;
    case ECONNREFUSED:
        return Recusada;
    case ETIMEDOUT:
        return QStringLiteral("A catraca deixou de responder pela rede; a conexão foi dada como perdida.");
    case ENETUNREACH:
        return RedeInacessivel;
    case EHOSTUNREACH:
        return CatracaInacessivel;
    default:
        return ComPonto(QStringLiteral("A conexão com a catraca foi perdida: %1")
                            .arg(QString::fromLocal8Bit(std::strerror(erro))));
    }
}

QString TextoFimReconexao(qint64 duracaoMs, int recusadas, int semResposta, int outras, const QString& ultimaOutra) {
    const qint64 s = SegundosAoMenos(duracaoMs);
    const int tentativas = recusadas + semResposta + outras;
    const QString vezes = tentativas == 1 ? QStringLiteral("1 tentativa") : QStringLiteral("%1 tentativas").arg(tentativas);
    if (tentativas > 0 && recusadas == tentativas)
        return QStringLiteral("A catraca recusou a conexão durante %1 s (%2).").arg(s).arg(vezes);
    if (tentativas > 0 && semResposta == tentativas)
        return QStringLiteral("A catraca não respondeu à conexão durante %1 s (%2).").arg(s).arg(vezes);
    QStringList partes;
    if (recusadas > 0) partes << QStringLiteral("%1 recusada%2").arg(recusadas).arg(recusadas > 1 ? "s" : "");
    if (semResposta > 0) partes << QStringLiteral("%1 sem resposta").arg(semResposta);
    if (outras > 0) partes << QStringLiteral("%1 com a falha \"%2\"").arg(outras).arg(ultimaOutra);
    if (partes.isEmpty()) partes << QStringLiteral("nenhuma tentativa concluída");
    return QStringLiteral("A conexão com a catraca não foi restabelecida durante %1 s (%2: %3).")
        .arg(s)
        .arg(vezes, partes.join(QStringLiteral(", ")));
}

}  // namespace catraca
