#pragma once
// Outgoing e-mail: a message builder of our own (UTF-8 text, RFC 2047
// encoded subject and names, quoted-printable or base64 body, CRLF lines)
// and a sender over libcurl's SMTP: TLS from the start of the connection
// (SMTPS) or STARTTLS required, certificate and host name always verified,
// connect and total time limits. Header values never carry CR or LF, so a
// typed name or subject cannot add a header. The account's password goes
// only to the server: no message, log line or exception holds it. A failed
// send names its cause in the operator's words; the transfer library's own
// words travel apart, for the error log.
#include "plataforma/excecao.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class EEmail : public Exception {
public:
    using Exception::Exception;
    EEmail(QString mensagem, QString detalhe) : Exception(std::move(mensagem)), detalhe_(std::move(detalhe)) {}
    // What the transfer itself reported (libcurl's message, its result code
    // and the server's last reply code), for the error log only; empty when
    // the message says it all.
    const QString& Detalhe() const { return detalhe_; }

private:
    QString detalhe_;
};

struct TMensagemEmail {
    QString remetente;      // sender address
    QString nomeRemetente;  // sender name shown by mail programs
    QStringList para;       // addressees
    QStringList copias;     // copies (Cc)
    QString assunto;
    QString corpo;          // plain text
};

enum class TCodificacaoCorpo { QuotedPrintable, Base64 };

// A header value with CR, LF and the other control characters removed
// (each line break becomes one blank).
QString LimpaCabecalho(const QString& valor);
// A header value as RFC 2047 encoded words ("=?UTF-8?B?...?=") when it
// holds anything but printable ASCII, or text a receiver would take for an
// encoded word ("=?"); as it is otherwise. Control characters are removed
// first. `usados` is how many characters come before the value on the
// header's first line ("Subject: " = 9): every line, the first included,
// then stays within 76 characters, each further word on a folded line of
// its own.
QByteArray CodificaCabecalho(const QString& valor, int usados = 0);
// Quoted-printable text of UTF-8 bytes (lines of at most 76 characters,
// CRLF line breaks kept as hard breaks).
QByteArray CodificaQuotedPrintable(const QByteArray& utf8);
// Whether the text is a plain mailbox address (local@domain, no blanks,
// brackets, quotes, commas or control characters).
bool EnderecoEmailValido(const QString& endereco);

// The whole message (headers and body, CRLF lines). Raises EEmail for an
// invalid address.
QByteArray MontaMensagemEmail(const TMensagemEmail& mensagem, const QDateTime& data,
                              TCodificacaoCorpo codificacao = TCodificacaoCorpo::QuotedPrintable);

struct TConfigSmtp {
    QString servidor;
    int porta = 465;
    bool tlsImplicito = true;  // SMTPS; false: STARTTLS, required
    QString usuario;
    QString senha;
    QString arquivoCA;         // CA bundle to trust instead of the system's (empty: the system's)
    int tempoConexao = 15;     // seconds
    int tempoTotal = 60;       // seconds: the whole send, every wait for the server included
};

// The cause of a failed send as the operator reads it ("Tempo esgotado: ...",
// "Conexão recusada: ...", "Autenticação recusada: ...", ...; without a final
// full stop), from libcurl's result code, the SMTP server's last reply code
// (0: none) and the system's error number of the connection (0: none). A
// reply code of the server that tells more than the result code comes first;
// an unknown pair gives a general cause with the result code.
QString CausaFalhaEmail(int resultadoCurl, long respostaSmtp = 0, int erroSistema = 0);

// Sends the message. Raises EEmail when it did not go out: the message is
// the cause (CausaFalhaEmail) with the server, its port and the server's reply
// code; Detalhe() holds libcurl's own words.
void EnviaEmail(const TConfigSmtp& config, const TMensagemEmail& mensagem);

// The e-mail settings of the program: section [email] of arquivo.ini over
// padroes.ini. The account is the user name for the server, the sender
// address and the sender name.
struct TConfigEmail {
    TConfigSmtp smtp;
    QString conta;
    QString para;           // addressee
    QStringList copias;     // up to three copies
    bool Configurado() const { return !smtp.servidor.trimmed().isEmpty(); }
};
TConfigEmail LeConfigEmail();
