/*
 * Builds and sends e-mail over SMTP with libcurl. MontaMensagemEmail turns a TMensagemEmail into
 * the full message text: it checks the addresses, encodes non-ASCII header values as UTF-8 Base64
 * words folded to the line width, and encodes the body as Base64 or quoted-printable. EnviaEmail
 * validates the server settings, builds the text and streams it to libcurl through the le read
 * callback. On failure, CausaFalhaEmail turns libcurl's result, the server's last reply code and
 * the system error into a cause for the operator, with libcurl's own words kept for the detail.
 * LeConfigEmail reads the "email" configuration section with its defaults.
 */
#include "servicos/email.h"

#include "plataforma/padroes.h"
#include "servicos/transferenciacurl.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <sys/socket.h>

#include <limits>


namespace {

// Most characters in a line of the message, CR LF not counted; the Base64 body, quoted-printable
// soft breaks and folded headers are cut to it.
constexpr int LarguraLinha = 76;

// True only for characters from blank (0x20) to tilde (0x7E); a tab, any control character and
// every non-ASCII character fail.
bool asciiImprimivel(const QString& s) {
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

bool precisaCodificar(const QString& valor) {
    // A typed "=?...?=" would be decoded by the receiver: encode it too, so
    // that it reads as typed.
    return !asciiImprimivel(valor) || valor.contains(QLatin1String("=?"));
}

// The body as Base64 cut into lines of 76 characters, each ended by CR LF; an empty input gives an
// empty result.
QByteArray base64EmLinhas(const QByteArray& dados) {
    const QByteArray b = dados.toBase64();
    QByteArray r;
    for (qsizetype i = 0; i < b.size(); i += LarguraLinha) r += b.mid(i, LarguraLinha) + "\r\n";
    return r;
}

// "Name" <address>, the name encoded when it is not plain ASCII (or looks
// like an encoded word). `usados`: characters before it on the header's line.
QByteArray caixaPostal(const QString& nome, const QString& endereco, int usados = 0) {
    // Cleaned first, so the name can neither break the header line nor carry control characters;
    // an empty or blank name gives the bare address.
    const QString n = LimpaCabecalho(nome).trimmed();
    if (n.isEmpty()) return endereco.toLatin1();
    const QByteArray caixa = '<' + endereco.toLatin1() + '>';
    if (!precisaCodificar(n)) {
        QString citado = n;
        // Backslashes are escaped before quotes, so the backslashes added for quotes are not
        // doubled; the name passed the ASCII check, so toLatin1 loses nothing.
        citado.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return '"' + citado.toLatin1() + "\" " + caixa;
    }
    const QByteArray parteNome = CodificaCabecalho(n, usados);
    // The address goes on a line of its own when the last encoded word
    // leaves no room for it.
    const qsizetype quebra = parteNome.lastIndexOf('\n');
    const qsizetype ultima = quebra < 0 ? usados + parteNome.size() : parteNome.size() - quebra - 1;
    return parteNome + (ultima + 1 + caixa.size() > LarguraLinha ? "\r\n " : " ") + caixa;
}

void confereEnderecos(const QStringList& enderecos) {
    for (const QString& e : enderecos)
        if (!EnderecoEmailValido(e)) throw EEmail(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(LimpaCabecalho(e)));
}

// Day and month names come from the C locale, so they stay in English whatever the system's
// language. The offset is split into hours and minutes of its absolute value, with the sign in
// front: -10800 seconds gives -0300.
QByteArray dataRfc5322(const QDateTime& data) {
    const QLocale c = QLocale::c();
    const int desvio = data.offsetFromUtc();
    const int h = std::abs(desvio) / 3600, m = (std::abs(desvio) % 3600) / 60;
    return (c.toString(data, QStringLiteral("ddd, d MMM yyyy hh:mm:ss ")) +
            QStringLiteral("%1%2%3").arg(desvio < 0 ? '-' : '+').arg(h, 2, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')))
        .toLatin1();
}

struct Leitura {
    const QByteArray* dados;
    qsizetype pos = 0;
};

// libcurl read callback: copies as much of the message as fits libcurl's buffer from pos on;
// returning 0 once all is copied tells libcurl the upload ended.
size_t le(char* destino, size_t tamanho, size_t n, void* origem) {
    auto* l = static_cast<Leitura*>(origem);
    const qsizetype cabe = static_cast<qsizetype>(tamanho * n);
    const qsizetype resta = l->dados->size() - l->pos;
    const qsizetype copia = std::min(cabe, resta);
    if (copia <= 0) return 0;
    memcpy(destino, l->dados->constData() + l->pos, static_cast<size_t>(copia));
    l->pos += copia;
    return static_cast<size_t>(copia);
}

// The cause told by the server's reply code, when it tells more than the
// transfer's result (a refused address, a full mailbox, a busy server).
QString causaDaResposta(long resposta) {
    // Codes 4xx are temporary refusals and 5xx lasting ones. Any other code, including a success
    // such as 250, gives an empty string, so the caller goes on to libcurl's code.
    switch (resposta) {
        case 421: return QStringLiteral("Servidor de e-mail indisponível no momento: tente mais tarde");
        case 450: case 451: case 452: case 454:
            return QStringLiteral("O servidor de e-mail não pôde aceitar a mensagem agora: tente mais tarde");
        case 530: return QStringLiteral("Autenticação exigida: o servidor de e-mail pede a conta e a senha");
        case 534: case 535:
            return QStringLiteral("Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha");
        case 538: return QStringLiteral("Conexão segura (TLS) exigida pelo servidor de e-mail");
        case 550: case 551: case 553:
            return QStringLiteral("Endereço recusado: o servidor de e-mail não aceitou o remetente ou um destinatário");
        case 552: return QStringLiteral("Mensagem grande demais para o servidor de e-mail");
        case 554: return QStringLiteral("Mensagem recusada pelo servidor de e-mail");
        default: return QString();
    }
}

}  // namespace

// Removes what could break or add a header line: each line break becomes one blank and other
// controls vanish. For example "a\r\nb\nc" gives "a b c", and a tab is dropped.
QString LimpaCabecalho(const QString& valor) {
    QString r;
    r.reserve(valor.size());
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // One blank for a CR LF pair or a lone CR or LF.
            if (c == QLatin1Char('\r') && i + 1 < valor.size() && valor[i + 1] == QLatin1Char('\n')) ++i;
            r += QLatin1Char(' ');
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029) ||
                   c == QChar(0x85)) {
            continue;
        } else {
            r += c;
        }
    }
    return r;
}

QByteArray CodificaCabecalho(const QString& valor, int usados) {
    const QString limpo = LimpaCabecalho(valor);
    // Plain ASCII without "=?" goes out as typed, and toLatin1 loses nothing then; an empty value
    // ends here too.
    if (!precisaCodificar(limpo)) return limpo.toLatin1();
    // "=?UTF-8?B?" + Base64 + "?=": 12 characters around 4 for every 3 bytes.
    // The first word fits the rest of the header's first line; the others
    // follow on folded lines of one blank and at most 75 characters.
    const auto bytesCabem = [](int largura) { return std::max(1, (largura - 12) / 4) * 3; };
    // For Subject (usados 9) the first line gets 67, so its word takes (67 - 12) / 4 = 13 groups,
    // 39 bytes. Later words take (75 - 12) / 4 = 15 groups, 45 bytes, 72 characters encoded. The
    // clamp keeps room for at least one group when usados is large.
    const int primeiraLinha = std::clamp(LarguraLinha - usados, 16, 75);
    QList<QByteArray> palavras;
    QByteArray atual;
    int cabem = bytesCabem(primeiraLinha);
    for (qsizetype i = 0; i < limpo.size(); ++i) {
        // Cut between characters, never inside one.
        const qsizetype n = limpo[i].isHighSurrogate() && i + 1 < limpo.size() ? 2 : 1;
        const QByteArray bytes = limpo.mid(i, n).toUtf8();
        // A word is closed only when it already holds something, so a character wider than cabem
        // still gets a word of its own.
        if (!atual.isEmpty() && atual.size() + bytes.size() > cabem) {
            palavras << atual;
            atual.clear();
            cabem = bytesCabem(75);
        }
        atual += bytes;
        i += n - 1;
    }
    if (!atual.isEmpty()) palavras << atual;
    QByteArray r;
    for (qsizetype i = 0; i < palavras.size(); ++i) {
        // Words after the first go on folded lines, each starting with CR LF and a blank.
        if (i > 0) r += "\r\n ";
        r += "=?UTF-8?B?" + palavras[i].toBase64() + "?=";
    }
    return r;
}

// Quoted-printable with soft breaks: emite puts "=" CR LF before a piece that would take the line
// past 75, so no line passes 76 counting the "=". A character at column 74 that needs "=C3" thus
// starts a new line. CR LF pairs pass through as hard breaks and reset the column.
QByteArray CodificaQuotedPrintable(const QByteArray& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray r;
    int coluna = 0;
    const auto emite = [&](const QByteArray& pedaco) {
        if (coluna + pedaco.size() > LarguraLinha - 1) {
            r += "=\r\n";
            coluna = 0;
        }
        r += pedaco;
        coluna += static_cast<int>(pedaco.size());
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') {
            r += "\r\n";
            coluna = 0;
            ++i;
            continue;
        }
        // Blank and tab are literal except at the end of a line or of the text, where a trailing
        // blank becomes =20 so a receiver that strips them keeps it. "=" and bytes outside 33..126
        // are always encoded, a lone CR or LF included.
        const bool fimDeLinha = i + 1 == utf8.size() || utf8[i + 1] == '\r';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !fimDeLinha);
        if (literal) {
            emite(QByteArray(1, static_cast<char>(c)));
        } else {
            const char codigo[3] = {'=', hex[c >> 4], hex[c & 15]};
            emite(QByteArray(codigo, 3));
        }
    }
    return r;
}

// Picks the cause in three steps. First, connection or TLS failures, by libcurl's code alone. Then
// what the server's reply code tells. Then the remaining libcurl codes, giving the number for an
// unknown one. For example, CURLE_SEND_ERROR with reply 552 gives the size message, while a
// timeout with the same reply still reads as a timeout.
QString CausaFalhaEmail(int resultadoCurl, long respostaSmtp, int erroSistema) {
    const auto codigo = static_cast<CURLcode>(resultadoCurl);
    // Failures of the connection itself: a reply code read before is not
    // their cause.
    switch (codigo) {
        case CURLE_OPERATION_TIMEDOUT:
            return QStringLiteral("Tempo esgotado: o servidor de e-mail não respondeu a tempo");
        case CURLE_COULDNT_RESOLVE_HOST:
            return QStringLiteral("Servidor de e-mail não encontrado: verifique o nome do servidor e a conexão com a "
                                  "internet");
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QStringLiteral("Proxy não encontrado: verifique o nome do proxy e a conexão com a internet");
        case CURLE_COULDNT_CONNECT:
            // The system error separates a port that refused the connection from a host that could
            // not be reached.
            if (erroSistema == ECONNREFUSED)
                return QStringLiteral("Conexão recusada: o servidor de e-mail não aceitou a conexão nesta porta");
            return QStringLiteral("Servidor de e-mail inalcançável: verifique a conexão com a internet");
        case CURLE_PEER_FAILED_VERIFICATION: case CURLE_SSL_ISSUER_ERROR: case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return QStringLiteral("Certificado recusado: o certificado do servidor de e-mail não é confiável ou não "
                                  "corresponde ao nome do servidor");
        case CURLE_SSL_CACERT_BADFILE: case CURLE_SSL_CRL_BADFILE:
            return QStringLiteral("Certificado: o arquivo de certificados confiáveis (certificadoca) não pôde ser "
                                  "lido");
        case CURLE_SSL_CERTPROBLEM: case CURLE_SSL_CLIENTCERT:
            return QStringLiteral("Certificado: o servidor de e-mail exige um certificado do cliente");
        case CURLE_SSL_CONNECT_ERROR: case CURLE_SSL_CIPHER: case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED: case CURLE_SSL_ENGINE_INITFAILED: case CURLE_SSL_SHUTDOWN_FAILED:
            return QStringLiteral("Falha na conexão segura (TLS) com o servidor de e-mail");
        case CURLE_USE_SSL_FAILED:
            return QStringLiteral("Conexão segura (TLS) recusada: o servidor de e-mail não aceitou iniciar o TLS");
        default: break;
    }
    const QString daResposta = causaDaResposta(respostaSmtp);
    if (!daResposta.isEmpty()) return daResposta;
    switch (codigo) {
        case CURLE_LOGIN_DENIED: case CURLE_AUTH_ERROR:
            return QStringLiteral("Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha");
        case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("Acesso recusado pelo servidor de e-mail");
        case CURLE_SEND_ERROR: case CURLE_RECV_ERROR: case CURLE_GOT_NOTHING:
            return QStringLiteral("Conexão interrompida: a comunicação com o servidor de e-mail caiu durante o envio");
        case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("O servidor de e-mail deu uma resposta inesperada");
        case CURLE_OUT_OF_MEMORY: return QStringLiteral("Memória insuficiente para enviar o e-mail");
        case CURLE_UNSUPPORTED_PROTOCOL:
            return QStringLiteral("Envio de e-mail indisponível: esta instalação não envia e-mail com segurança");
        default:
            return QStringLiteral("Falha inesperada no envio do e-mail (código %1)").arg(resultadoCurl);
    }
}

bool EnderecoEmailValido(const QString& endereco) {
    // Requires a local part of the listed characters, an @, and a domain that starts and ends with
    // a letter or digit. A domain without a dot, such as a@b, passes; 254 characters is the
    // longest address taken.
    static const QRegularExpression padrao(QStringLiteral("^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    return endereco.size() <= 254 && padrao.match(endereco).hasMatch();
}

QByteArray MontaMensagemEmail(const TMensagemEmail& m, const QDateTime& data, TCodificacaoCorpo codificacao) {
    // The sender and every address are checked before the recipient count, so a bad address is
    // reported ahead of a missing recipient.
    confereEnderecos(QStringList{m.remetente} + m.para + m.copias);
    if (m.para.isEmpty()) throw EEmail(QStringLiteral("A mensagem não tem destinatário."));
    QStringList para, copias;
    // An empty name makes caixaPostal give the bare address.
    for (const QString& e : m.para) para << QString::fromLatin1(caixaPostal(QString(), e));
    for (const QString& e : m.copias) copias << QString::fromLatin1(caixaPostal(QString(), e));
    // The Message-ID is built from 64 random bits and the time in milliseconds, both in hex, at
    // the sender's domain.
    const QByteArray dominio = m.remetente.section(QLatin1Char('@'), 1).toLatin1();
    const QByteArray id = QByteArray::number(QRandomGenerator::global()->generate64(), 16) + '.' +
                          QByteArray::number(data.toMSecsSinceEpoch(), 16) + '@' + dominio;
    QString corpo = m.corpo;
    // Every line break becomes CR LF: CR LF and a lone CR become LF first, then each LF becomes CR
    // LF. In the other order, CR LF would turn into CR CR LF.
    corpo.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    corpo.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    QByteArray r;
    r += "Date: " + dataRfc5322(data) + "\r\n";
    // 6 and 9 are the widths of "From: " and "Subject: ", which start the line the encoded value
    // continues.
    r += "From: " + caixaPostal(m.nomeRemetente, m.remetente, 6) + "\r\n";
    r += "To: " + para.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    if (!copias.isEmpty()) r += "Cc: " + copias.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    r += "Subject: " + CodificaCabecalho(m.assunto, 9) + "\r\n";
    r += "Message-ID: <" + id + ">\r\n";
    r += "MIME-Version: 1.0\r\n";
    r += "Content-Type: text/plain; charset=UTF-8\r\n";
    if (codificacao == TCodificacaoCorpo::Base64) {
        r += "Content-Transfer-Encoding: base64\r\n\r\n";
        r += base64EmLinhas(corpo.toUtf8());
    } else {
        r += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
        // Quoted-printable leaves the last line without a line end, so CR LF is added;
        // base64EmLinhas already ends each of its lines.
        r += CodificaQuotedPrintable(corpo.toUtf8()) + "\r\n";
    }
    return r;
}

void EnviaEmail(const TConfigSmtp& config, const TMensagemEmail& mensagem) {
    // Letters, digits, dot, hyphen, colon and brackets cover host names and IP addresses,
    // bracketed IPv6 included. Anything else, such as a blank or a slash, is refused before a URL
    // is built from it.
    static const QRegularExpression hostValido(QStringLiteral("^[A-Za-z0-9.:\\[\\]-]+$"));
    const QString host = config.servidor.trimmed();
    if (host.isEmpty() || !hostValido.match(host).hasMatch())
        throw EEmail(QStringLiteral("Servidor de e-mail inválido: \"%1\".").arg(LimpaCabecalho(host)));
    if (config.porta <= 0 || config.porta > 65535)
        throw EEmail(QStringLiteral("Porta do servidor de e-mail inválida: %1.").arg(config.porta));
    const QByteArray texto = MontaMensagemEmail(mensagem, QDateTime::currentDateTime());

    TTransferenciaCurl t;
    if (!t.Valida()) throw EEmail(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    const QByteArray url = QStringLiteral("%1://%2:%3")
                               .arg(config.tlsImplicito ? QStringLiteral("smtps") : QStringLiteral("smtp"), host)
                               .arg(config.porta)
                               .toUtf8();
    const QByteArray usuario = config.usuario.toUtf8();
    const QByteArray senha = config.senha.toUtf8();
    // Envelope addresses go in angle brackets: the sender for MAIL FROM, and every To and Cc
    // address as a recipient, since the Cc header alone delivers nothing.
    const QByteArray de = '<' + mensagem.remetente.toLatin1() + '>';
    QList<QByteArray> caixas;
    for (const QString& e : mensagem.para + mensagem.copias) caixas << '<' + e.toLatin1() + '>';
    const TListaCurl destinatarios = ListaCurl(caixas);
    Leitura leitura{&texto};

    CURL* c = t.Handle();
    t.Prepara(url, "smtp,smtps", config.arquivoCA, std::max(1, config.tempoConexao));
    // Without implicit TLS, STARTTLS is required; a server that does not offer it fails with
    // CURLE_USE_SSL_FAILED instead of getting the message in clear.
    if (!config.tlsImplicito) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    // No account means no login; the password is sent only with a user.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // The total limit bounds the transfer; the wait for each answer of the
    // server is bounded by it too, the closing QUIT included, which libcurl
    // otherwise waits for up to two minutes.
    const long tempoTotal = std::max(1, config.tempoTotal);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, tempoTotal);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, tempoTotal);

    const CURLcode res = curl_easy_perform(c);
    if (res != CURLE_OK) {
        long resposta = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta);
        // A server that stopped answering is not waited for once more at
        // QUIT: the connection is shut down here, so libcurl's QUIT fails at
        // once and the send ends within the total limit.
        curl_socket_t soquete = CURL_SOCKET_BAD;
        if (res == CURLE_OPERATION_TIMEDOUT &&
            curl_easy_getinfo(c, CURLINFO_ACTIVESOCKET, &soquete) == CURLE_OK && soquete != CURL_SOCKET_BAD)
            ::shutdown(soquete, SHUT_RDWR);
        long erroSistema = 0;
        curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &erroSistema);
        // libcurl's words go to the log only; the operator reads the cause.
        QString motivo = t.Motivo(res).trimmed();
        // libcurl's text may echo the password, so it is masked before it reaches the detail.
        if (!senha.isEmpty()) motivo.replace(QString::fromUtf8(senha), QStringLiteral("***"));
        QString detalhe = QStringLiteral("Falha ao enviar o e-mail por %1:%2: %3 (libcurl %4")
                              .arg(host, QString::number(config.porta), motivo, QString::number(static_cast<int>(res)));
        QString onde = QStringLiteral("servidor %1:%2").arg(host).arg(config.porta);
        if (resposta > 0) detalhe += QStringLiteral(", resposta %1 do servidor").arg(resposta);
        // A refusal of the server is worth its code to whoever helps the
        // operator; the reply to a step that went well is not.
        if (resposta >= 400) onde += QStringLiteral(", código %1").arg(resposta);
        detalhe += QLatin1Char(')');
        // The operator's message is the cause and where it happened, e.g. "Tempo esgotado: ...
        // (servidor host:587, código 451)."; the second argument carries the detail with libcurl's
        // words and codes.
        throw EEmail(QStringLiteral("%1 (%2).")
                         .arg(CausaFalhaEmail(static_cast<int>(res), resposta, static_cast<int>(erroSistema)), onde),
                     detalhe);
    }
}

TConfigEmail LeConfigEmail() {
    // Each value is trimmed; the password below is read without this helper, so blanks in it are
    // kept.
    const auto valor = [](const char* chave, const QString& padrao = QString()) {
        return ValorConfiguracao(QStringLiteral("email"), QLatin1String(chave), padrao).trimmed();
    };
    // Numbers are taken between 1 and the int maximum; when InteiroConfiguracao gives no value,
    // the default is used.
    const auto inteiro = [](const char* chave, int padrao) {
        return static_cast<int>(InteiroConfiguracao(QStringLiteral("email"), QLatin1String(chave), 1,
                                                    std::numeric_limits<int>::max())
                                    .value_or(padrao));
    };
    TConfigEmail c;
    c.smtp.servidor = valor("servidor");
    c.smtp.porta = inteiro("porta", 465);
    // Only "starttls", in any case, selects STARTTLS; a missing or any other value means implicit
    // TLS, matching the default port 465.
    c.smtp.tlsImplicito = valor("tls", QStringLiteral("implicito")).compare(QLatin1String("starttls"), Qt::CaseInsensitive) != 0;
    c.conta = valor("conta");
    c.smtp.usuario = c.conta;
    c.smtp.senha = ValorConfiguracao(QStringLiteral("email"), QStringLiteral("senha"));
    c.smtp.arquivoCA = valor("certificadoca");
    c.smtp.tempoConexao = inteiro("tempoconexao", 15);
    c.smtp.tempoTotal = inteiro("tempototal", 60);
    c.para = valor("para");
    // copias is a comma-separated list with each entry trimmed and empty ones dropped, so "a@x,
    // ,b@y" gives two addresses; para stays one trimmed string.
    for (const QString& e : valor("copias").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!e.trimmed().isEmpty()) c.copias << e.trimmed();
    return c;
}
