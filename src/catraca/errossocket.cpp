/*
 * Turns the link's socket failures and resets into the Portuguese sentences of its status log. A
 * failed connection attempt (Qt's error code, and for a generic network error Qt's own text) or a
 * lost connection (an errno) is sorted into a TTipoFalha with that kind's one fixed sentence. A
 * case that matches no kind becomes Outra, with the system's or Qt's text inside a generic
 * sentence. The remaining functions build sentences from their arguments: the summary of a
 * reconnection's attempts, the stop after connections on which nothing was read, each reset
 * reason, and refused socket options.
 */
#include "catraca/errossocket.h"

#include <QCoreApplication>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace catraca {

namespace {

// Qt's own text for a network failure, translated or not.
bool TextoQtE(const QString& texto, const char* original) {
    // Qt may hand over its message untranslated or through the QNativeSocketEngine translation
    // context, so both forms are compared and the classification does not depend on the
    // application's language.
    return texto == QLatin1String(original) ||
           texto == QCoreApplication::translate("QNativeSocketEngine", original);
}

QString ComPonto(QString texto) {
    // Trimming comes first, so "abc " becomes "abc." and not "abc .". A text that already ends in
    // a period is left as it is.
    texto = texto.trimmed();
    if (!texto.endsWith(QLatin1Char('.'))) texto += QLatin1Char('.');
    return texto;
}

// Seconds, rounded up: never shorter than what was tried.
qint64 SegundosAoMenos(std::chrono::milliseconds d) { return d.count() <= 0 ? 0 : (d.count() + 999) / 1000; }

// The one text of each kind that has one.
TFalha Falha(TTipoFalha tipo) {
    // Outra has no fixed sentence. It, and any value outside the listed cases, reaches the final
    // return with an empty text, which callers must replace.
    switch (tipo) {
    case TTipoFalha::Recusada:
        return {tipo, QStringLiteral("A catraca recusou a conexão.")};
    case TTipoFalha::SemResposta:
        return {tipo, QStringLiteral("A catraca não respondeu à conexão.")};
    case TTipoFalha::NaoEncontrada:
        return {tipo, QStringLiteral("O endereço da catraca não foi encontrado.")};
    case TTipoFalha::RedeInacessivel:
        return {tipo, QStringLiteral("A rede até a catraca está inacessível.")};
    case TTipoFalha::CatracaInacessivel:
        return {tipo, QStringLiteral("A catraca está inacessível pela rede.")};
    case TTipoFalha::Reiniciada:
        return {tipo, QStringLiteral("A catraca reiniciou a conexão.")};
    case TTipoFalha::Encerrada:
        return {tipo, QStringLiteral("A catraca encerrou a conexão.")};
    case TTipoFalha::PerdidaPelaRede:
        return {tipo, QStringLiteral("A catraca deixou de responder pela rede; a conexão foi dada como perdida.")};
    case TTipoFalha::Outra:
        break;
    }
    return {TTipoFalha::Outra, QString()};
}

QString ErroDoSistema(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }

}  // namespace

TFalha FalhaDaTentativa(QAbstractSocket::SocketError erro, const QString& textoQt) {
    switch (erro) {
    case QAbstractSocket::ConnectionRefusedError:
        return Falha(TTipoFalha::Recusada);
    case QAbstractSocket::HostNotFoundError:
        return Falha(TTipoFalha::NaoEncontrada);
    case QAbstractSocket::SocketTimeoutError:
        return Falha(TTipoFalha::SemResposta);
    case QAbstractSocket::RemoteHostClosedError:
        return Falha(TTipoFalha::Encerrada);
    case QAbstractSocket::NetworkError:
        // Only a NetworkError is told apart by Qt's text. An unmatched text breaks out to the
        // generic sentence, which quotes Qt's text as given.
        if (TextoQtE(textoQt, "Network unreachable")) return Falha(TTipoFalha::RedeInacessivel);
        if (TextoQtE(textoQt, "Host unreachable")) return Falha(TTipoFalha::CatracaInacessivel);
        if (TextoQtE(textoQt, "Connection timed out")) return Falha(TTipoFalha::SemResposta);
        if (TextoQtE(textoQt, "Connection reset by peer")) return Falha(TTipoFalha::Reiniciada);
        break;
    default:
        break;
    }
    return {TTipoFalha::Outra, ComPonto(QStringLiteral("Falha na conexão com a catraca: %1").arg(textoQt))};
}

TFalha TentativaSemRespostaEm(std::chrono::milliseconds limite) {
    return {TTipoFalha::SemResposta,
            QStringLiteral("A catraca não respondeu à conexão em %1 s.").arg((limite.count() + 500) / 1000)};
}

TFalha ConexaoPerdida(int erro) {
    switch (erro) {
    // errno 0 and EPIPE are both reported as the controller having closed the connection.
    case 0:
    case EPIPE:
        return Falha(TTipoFalha::Encerrada);
    case ECONNRESET:
        return Falha(TTipoFalha::Reiniciada);
    case ECONNREFUSED:
        return Falha(TTipoFalha::Recusada);
    case ETIMEDOUT:
        return Falha(TTipoFalha::PerdidaPelaRede);
    case ENETUNREACH:
        return Falha(TTipoFalha::RedeInacessivel);
    case EHOSTUNREACH:
        return Falha(TTipoFalha::CatracaInacessivel);
    default:
        // Any errno not listed is quoted through strerror, decoded from the local 8-bit encoding.
        return {TTipoFalha::Outra,
                ComPonto(QStringLiteral("A conexão com a catraca foi perdida: %1").arg(ErroDoSistema(erro)))};
    }
}

QString TextoFimReconexao(std::chrono::milliseconds duracao, int recusadas, int semResposta, int outras,
                          const QString& ultimaOutra) {
    // Rounding up, so the report never claims a shorter time than was tried: 27 500 ms gives
    // (27500+999)/1000 = 28 s, and zero or a negative duration gives 0.
    const qint64 s = SegundosAoMenos(duracao);
    const int tentativas = recusadas + semResposta + outras;
    const QString vezes = tentativas == 1 ? QStringLiteral("1 tentativa") : QStringLiteral("%1 tentativas").arg(tentativas);
    // A reconnection whose attempts all failed the same way gets the short form, for example "A
    // catraca recusou a conexão durante 28 s (27 tentativas)." The `tentativas > 0` guard keeps
    // zero attempts out of both short forms.
    if (tentativas > 0 && recusadas == tentativas)
        return QStringLiteral("A catraca recusou a conexão durante %1 s (%2).").arg(s).arg(vezes);
    if (tentativas > 0 && semResposta == tentativas)
        return QStringLiteral("A catraca não respondeu à conexão durante %1 s (%2).").arg(s).arg(vezes);
    QStringList partes;
    // Mixed outcomes are listed instead. With 20 refused and 7 unanswered the sentence ends "(27
    // tentativas: 20 recusadas, 7 sem resposta)". Only the refused count takes a plural "s". With
    // no attempts at all it reads "0 tentativas: nenhuma tentativa concluída".
    if (recusadas > 0) partes << QStringLiteral("%1 recusada%2").arg(recusadas).arg(recusadas > 1 ? "s" : "");
    if (semResposta > 0) partes << QStringLiteral("%1 sem resposta").arg(semResposta);
    if (outras > 0) partes << QStringLiteral("%1 com a falha \"%2\"").arg(outras).arg(ultimaOutra);
    if (partes.isEmpty()) partes << QStringLiteral("nenhuma tentativa concluída");
    return QStringLiteral("A conexão com a catraca não foi restabelecida durante %1 s (%2: %3).")
        .arg(s)
        .arg(vezes, partes.join(QStringLiteral(", ")));
}

QString TextoParada(int conexoes) {
    return QStringLiteral("A catraca não leu nenhuma resposta em %1 conexões seguidas; o sistema deixou de "
                          "reconectar. Verifique a catraca e conecte novamente.")
        .arg(conexoes);
}

// The follow-up sentence is appended after a single space, so `falha` is expected to end with its
// own period, as every sentence above does.
QString TentandoNovamente(const QString& falha) { return falha + QStringLiteral(" Tentando novamente."); }

QString ReinicioEnvioParcial() {
    return QStringLiteral("A catraca não recebeu uma resposta inteira; a conexão foi reiniciada.");
}

QString ReinicioCatracaNaoLe(std::chrono::milliseconds prazo) {
    // The deadline is printed as its raw millisecond count.
    return QStringLiteral("A catraca parou de receber as respostas por mais de %1 ms; a conexão foi reiniciada e as "
                          "respostas não entregues, descartadas.")
        .arg(prazo.count());
}

QString ReinicioRespostaAtrasaria() {
    return QStringLiteral("Uma resposta sem confirmação da catraca já não chegaria a tempo; a conexão foi reiniciada "
                          "para que não fosse entregue atrasada.");
}

QString ReinicioMedirDeNovo(int cartoes, std::chrono::milliseconds idaEVolta) {
    return QStringLiteral("%1 cartões seguidos ficaram sem resposta porque a ida e volta estimada da rede (%2 ms) não "
                          "deixava tempo; a conexão foi reiniciada para medi-la de novo.")
        .arg(cartoes)
        .arg(idaEVolta.count());
}

QString ReconectandoApos(const QString& motivo) { return motivo + QStringLiteral(" Conectando novamente."); }

QString OpcaoRecusadaAoConectar(const QString& opcao) {
    return QStringLiteral("A conexão com a catraca foi encerrada: o sistema recusou a opção %1 do socket.").arg(opcao);
}

QString LeituraImpossivelAoConectar(const QString& erroSistema) {
    return QStringLiteral("A conexão com a catraca foi encerrada: não foi possível lê-la (%1).").arg(erroSistema);
}

QString OpcaoRecusada(const QString& opcao, unsigned int valor, const QString& erroSistema) {
    // The option's value is printed as a decimal number, followed by the system's own error text
    // in parentheses.
    return QStringLiteral("O sistema recusou a opção %1 %2 do socket da catraca (%3).").arg(opcao).arg(valor).arg(erroSistema);
}

QString EncerramentoNormalRecusado(const QString& erroSistema) {
    return QStringLiteral("O sistema recusou o encerramento normal da conexão com a catraca (%1); ela foi reiniciada.")
        .arg(erroSistema);
}

QString PortaInvalida(int porta) { return QStringLiteral("Porta inválida: %1").arg(porta); }

}  // namespace catraca
