// The message builder and the SMTPS sender, against a real SMTP server with
// TLS on loopback (Debian's aiosmtpd) and a throwaway certificate.
#include "apoio/servidorsmtp.h"
#include "servicos/email.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cerrno>
#include <curl/curl.h>
#include <memory>

namespace {

std::string s(const QString& t) { return t.toStdString(); }

// Decodes the RFC 2047 words of a header value (the test's own reader).
QString decodificaCabecalho(const QByteArray& valor) {
    QString r;
    const QList<QByteArray> partes = valor.split(' ');
    for (QByteArray p : partes) {
        p = p.trimmed();
        if (p.startsWith("=?UTF-8?B?") && p.endsWith("?=")) r += QString::fromUtf8(QByteArray::fromBase64(p.mid(10, p.size() - 12)));
        else if (!p.isEmpty()) r += (r.isEmpty() ? "" : " ") + QString::fromLatin1(p);
    }
    return r;
}

QList<QByteArray> cabecalhos(const QByteArray& mensagem) {
    const QByteArray topo = mensagem.left(mensagem.indexOf("\r\n\r\n"));
    QList<QByteArray> r;
    for (const QByteArray& l : topo.split('\n')) {
        if (l.startsWith(' ') && !r.isEmpty()) r.last() += l.trimmed();  // folded
        else r << l.trimmed();
    }
    return r;
}

TMensagemEmail mensagemBase() {
    TMensagemEmail m;
    m.remetente = "conta@fabricante.test";
    m.nomeRemetente = "conta@fabricante.test";
    m.para = {"suporte@fabricante.test"};
    m.copias = {"a@fabricante.test", "b@fabricante.test", "c@fabricante.test"};
    m.assunto = "MSG: Sugestão ACME CNPJ: 11.222.333/0001-81 NOME: Ana Lúcia de Conceição Magalhães e Souza";
    m.corpo = "Linha com acentuação ção\nlinha = dois \n" + QString(100, 'x') + "\n.\nfim";
    return m;
}

TEST(Email, CabecalhoCodificadoEDobrado) {
    const QByteArray c = CodificaCabecalho("Sugestão é ótima — " + QString(40, QChar(0x00E9)) + " 😀");
    for (const QByteArray& linha : c.split('\n')) EXPECT_LE(linha.trimmed().size(), 75) << linha.constData();
    EXPECT_EQ(s(decodificaCabecalho(QByteArray(c).replace("\r\n", ""))), s("Sugestão é ótima — " + QString(40, QChar(0x00E9)) + " 😀"));
    EXPECT_EQ(CodificaCabecalho("plain ascii"), "plain ascii");
    EXPECT_EQ(CodificaCabecalho("a\r\nBcc: x@y.z"), "a Bcc: x@y.z");
    EXPECT_EQ(s(LimpaCabecalho("Ana\rBcc:\nx\x01y")), "Ana Bcc: xy");
}

// Texts typed into the subject and the sender's name, as the receiver must
// show them: long accented texts, text that looks like an encoded word, and
// characters outside the basic plane.
struct CasoCabecalho {
    QString assunto, nome;
};
const CasoCabecalho casosCabecalho[] = {
    {"=?UTF-8?B?QWRtaW4=?=", "=?UTF-8?B?QWRtaW4=?="},
    {"Oi =?ISO-8859-1?Q?caf=E9?= fim", "Ana =?utf-8?q?x?="},
    {"MSG: Reclamação EMPRESA DE COMÉRCIO E SERVIÇOS LTDA CNPJ: 11.222.333/0001-81 NOME: Ana Lúcia",
     "Conceição Magalhães de Araújo e Souza Ferreira da Silva Pereira"},
    {QString("Só ") + QString(60, QChar(0x00E7)) + " e " + QString::fromUtf8("😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"),
     QString::fromUtf8("😀") + QString(70, 'a')},
};

// Every header line of the built message (folded lines each on their own)
// stays within 76 characters, and the encoded words read back as typed.
TEST(Email, CabecalhosCodificadosCabemEm76Colunas) {
    for (const CasoCabecalho& c : casosCabecalho) {
        TMensagemEmail m = mensagemBase();
        m.assunto = c.assunto;
        m.nomeRemetente = c.nome;
        const QByteArray texto = MontaMensagemEmail(m, QDateTime::currentDateTime());
        const QByteArray topo = texto.left(texto.indexOf("\r\n\r\n"));
        for (const QByteArray& linha : topo.split('\n'))
            EXPECT_LE(QByteArray(linha).replace("\r", "").size(), 76) << linha.constData();
        QByteArray assunto;
        for (const QByteArray& h : cabecalhos(texto))
            if (h.startsWith("Subject: ")) assunto = h.mid(9);
        EXPECT_TRUE(assunto.startsWith("=?UTF-8?B?")) << assunto.constData();
        // Folded words join without the folding blank.
        EXPECT_EQ(s(decodificaCabecalho(QByteArray(assunto).replace("?==?", "?= =?"))), s(c.assunto));
    }
    // Room left on the first line: the first word is shorter.
    for (int usados : {0, 9, 30, 60, 70}) {
        const QByteArray v = CodificaCabecalho(QString(200, QChar(0x00E9)), usados);
        const QList<QByteArray> linhas = v.split('\n');
        EXPECT_LE(usados + linhas[0].trimmed().size(), std::max(76, usados + 16)) << usados;
        for (qsizetype i = 1; i < linhas.size(); ++i) EXPECT_LE(linhas[i].size(), 76) << usados;
    }
}

TEST(Email, QuotedPrintable) {
    const struct {
        QByteArray entrada, saida;
    } casos[] = {
        {"abc", "abc"},
        {"a=b", "a=3Db"},
        {"ação", "a=C3=A7=C3=A3o"},
        {"fim \r\nproxima", "fim=20\r\nproxima"},
        {"tab\t", "tab=09"},
        {QByteArray(80, 'x'), QByteArray(75, 'x') + "=\r\n" + QByteArray(5, 'x')},
    };
    for (const auto& c : casos) EXPECT_EQ(CodificaQuotedPrintable(c.entrada), c.saida) << c.entrada.constData();
}

TEST(Email, EnderecosECabecalhos) {
    for (const char* bom : {"a@b.c", "nome.sobrenome+x@dominio.com.br"}) EXPECT_TRUE(EnderecoEmailValido(bom)) << bom;
    for (const char* ruim : {"", "a", "a@", "@b", "a b@c.d", "a@b.c\r\nBcc: x@y.z", "<a@b.c>", "a@b.c,d@e.f", "\"a\"@b.c"})
        EXPECT_FALSE(EnderecoEmailValido(ruim)) << ruim;

    TMensagemEmail m = mensagemBase();
    m.nomeRemetente = "Fulano\r\nBcc: intruso@fora.test";
    m.assunto = "Oi\r\nBcc: intruso@fora.test";
    const QByteArray texto = MontaMensagemEmail(m, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    const QList<QByteArray> hs = cabecalhos(texto);
    for (const QByteArray& h : hs) EXPECT_FALSE(h.startsWith("Bcc")) << h.constData();
    EXPECT_TRUE(hs.contains("Date: Tue, 2 Jan 2024 03:04:05 +0000"));
    EXPECT_TRUE(hs.contains("Subject: Oi Bcc: intruso@fora.test"));
    EXPECT_TRUE(hs.contains("From: \"Fulano Bcc: intruso@fora.test\" <conta@fabricante.test>"));
    EXPECT_TRUE(hs.contains("To: suporte@fabricante.test"));
    EXPECT_TRUE(hs.contains("Cc: a@fabricante.test, b@fabricante.test, c@fabricante.test"));
    // Every line of the message ends in CR LF and none is longer than 998.
    for (const QByteArray& l : texto.split('\n')) {
        if (l.isEmpty()) continue;
        EXPECT_TRUE(l.endsWith('\r'));
        EXPECT_LE(l.size(), 999);
    }
    m.copias = {"x@y.z\r\nBcc: w@v.u"};
    EXPECT_THROW(MontaMensagemEmail(m, QDateTime::currentDateTime()), EEmail);
    // Base64 body.
    m = mensagemBase();
    const QByteArray b = MontaMensagemEmail(m, QDateTime::currentDateTime(), TCodificacaoCorpo::Base64);
    EXPECT_TRUE(b.contains("Content-Transfer-Encoding: base64\r\n\r\n"));
    const QByteArray corpo = b.mid(b.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(s(QString::fromUtf8(QByteArray::fromBase64(QByteArray(corpo).replace("\r\n", "")))),
              s(QString(m.corpo).replace("\n", "\r\n")));
}

TEST(EmailSmtp, EnvelopeAssuntoECorpoDecodificados) {
    ServidorSmtp servidor;
    TMensagemEmail m = mensagemBase();
    EnviaEmail(servidor.config(), m);
    const QList<QJsonObject> r = servidor.recebidas();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(s(r[0]["de"].toString()), "conta@fabricante.test");
    QStringList para;
    for (const QJsonValue& v : r[0]["para"].toArray()) para << v.toString();
    EXPECT_EQ(para, (QStringList{"suporte@fabricante.test", "a@fabricante.test", "b@fabricante.test", "c@fabricante.test"}));
    EXPECT_EQ(s(r[0]["assunto"].toString()), s(m.assunto));
    EXPECT_EQ(s(r[0]["to"].toString()), "suporte@fabricante.test");
    EXPECT_EQ(s(r[0]["cc"].toString()), "a@fabricante.test, b@fabricante.test, c@fabricante.test");
    // The body comes back exactly (line breaks as the parser gives them),
    // the lone "." line included.
    EXPECT_EQ(s(r[0]["corpo"].toString().replace("\r\n", "\n")), s(m.corpo + "\n"));

    // A name holding CR LF adds no header.
    m.nomeRemetente = "Ana\r\nBcc: intruso@fora.test";
    m.assunto = "x\r\nX-Injetado: 1";
    EnviaEmail(servidor.config(), m);
    const QList<QJsonObject> r2 = servidor.recebidas();
    ASSERT_EQ(r2.size(), 2);
    QStringList nomes;
    for (const QJsonValue& v : r2[1]["cabecalhos"].toArray()) nomes << v.toString();
    EXPECT_FALSE(nomes.contains("Bcc", Qt::CaseInsensitive));
    EXPECT_FALSE(nomes.contains("X-Injetado", Qt::CaseInsensitive));
    EXPECT_EQ(r2[1]["para"].toArray().size(), 4);
}

// The cause of a failed send as the operator reads it, from libcurl's result
// code, the server's reply code and the system's error of the connection.
TEST(Email, CausasDasFalhas) {
    const struct {
        int curl;
        long resposta;
        int erroSistema;
        const char* causa;
    } casos[] = {
        {CURLE_OPERATION_TIMEDOUT, 0, 0, "Tempo esgotado: o servidor de e-mail não respondeu a tempo"},
        // A reply read before the time ran out is not the cause.
        {CURLE_OPERATION_TIMEDOUT, 354, 0, "Tempo esgotado: o servidor de e-mail não respondeu a tempo"},
        {CURLE_COULDNT_CONNECT, 0, ECONNREFUSED,
         "Conexão recusada: o servidor de e-mail não aceitou a conexão nesta porta"},
        {CURLE_COULDNT_CONNECT, 0, ENETUNREACH, "Servidor de e-mail inalcançável: verifique a conexão com a internet"},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 0,
         "Servidor de e-mail não encontrado: verifique o nome do servidor e a conexão com a internet"},
        {CURLE_PEER_FAILED_VERIFICATION, 0, 0,
         "Certificado recusado: o certificado do servidor de e-mail não é confiável ou não corresponde ao nome do "
         "servidor"},
        {CURLE_SSL_CACERT_BADFILE, 0, 0,
         "Certificado: o arquivo de certificados confiáveis (certificadoca) não pôde ser lido"},
        {CURLE_SSL_CONNECT_ERROR, 0, 0, "Falha na conexão segura (TLS) com o servidor de e-mail"},
        {CURLE_USE_SSL_FAILED, 0, 0, "Conexão segura (TLS) recusada: o servidor de e-mail não aceitou iniciar o TLS"},
        {CURLE_LOGIN_DENIED, 535, 0, "Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha"},
        {CURLE_LOGIN_DENIED, 0, 0, "Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha"},
        {CURLE_AUTH_ERROR, 0, 0, "Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha"},
        // The server's refusal of a step tells more than libcurl's code.
        {CURLE_SEND_ERROR, 530, 0, "Autenticação exigida: o servidor de e-mail pede a conta e a senha"},
        {CURLE_SEND_ERROR, 550, 0,
         "Endereço recusado: o servidor de e-mail não aceitou o remetente ou um destinatário"},
        {CURLE_WEIRD_SERVER_REPLY, 552, 0, "Mensagem grande demais para o servidor de e-mail"},
        {CURLE_WEIRD_SERVER_REPLY, 554, 0, "Mensagem recusada pelo servidor de e-mail"},
        {CURLE_WEIRD_SERVER_REPLY, 421, 0, "Servidor de e-mail indisponível no momento: tente mais tarde"},
        {CURLE_SEND_ERROR, 451, 0, "O servidor de e-mail não pôde aceitar a mensagem agora: tente mais tarde"},
        {CURLE_SEND_ERROR, 0, 0, "Conexão interrompida: a comunicação com o servidor de e-mail caiu durante o envio"},
        {CURLE_RECV_ERROR, 250, 0, "Conexão interrompida: a comunicação com o servidor de e-mail caiu durante o envio"},
        {CURLE_WEIRD_SERVER_REPLY, 0, 0, "O servidor de e-mail deu uma resposta inesperada"},
        {CURLE_REMOTE_ACCESS_DENIED, 0, 0, "Acesso recusado pelo servidor de e-mail"},
        {CURLE_BAD_FUNCTION_ARGUMENT, 0, 0, "Falha inesperada no envio do e-mail (código 43)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(s(CausaFalhaEmail(c.curl, c.resposta, c.erroSistema)), c.causa) << c.curl << " " << c.resposta;
}

// Each failure of a real send names its cause in Portuguese with the server,
// its port and a refusing reply's code; libcurl's own words go apart
// (Detalhe, for the error log); neither holds the password.
TEST(EmailSmtp, FalhasDizemOMotivoSemASenha) {
    ServidorSmtp servidor;
    ServidorSmtp outroNome(QStringLiteral("outro.nome.test"));
    ServidorSmtp parado;
    parado.para();

    TConfigSmtp senhaErrada = servidor.config();
    senhaErrada.senha = "errada-123";
    TConfigSmtp semCA = servidor.config();
    semCA.arquivoCA.clear();  // the system does not trust the throwaway certificate
    TConfigSmtp nomeErrado = outroNome.config();
    nomeErrado.arquivoCA = outroNome.certificado();  // trusted, but made for another name
    TConfigSmtp caIlegivel = servidor.config();
    caIlegivel.arquivoCA = servidor.caixa() + "/nao-existe.pem";
    const auto onde = [](const TConfigSmtp& c) { return QStringLiteral("servidor localhost:%1").arg(c.porta); };
    const struct {
        const char* nome;
        TConfigSmtp config;
        QString mensagem;
        int curl;
    } casos[] = {
        {"senha errada", senhaErrada,
         "Autenticação recusada: o servidor de e-mail não aceitou a conta ou a senha (" + onde(senhaErrada) +
             ", código 535).",
         CURLE_LOGIN_DENIED},
        {"servidor parado", parado.config(),
         "Conexão recusada: o servidor de e-mail não aceitou a conexão nesta porta (" + onde(parado.config()) + ").",
         CURLE_COULDNT_CONNECT},
        {"certificado sem autoridade", semCA,
         "Certificado recusado: o certificado do servidor de e-mail não é confiável ou não corresponde ao nome do "
         "servidor (" + onde(semCA) + ").",
         CURLE_PEER_FAILED_VERIFICATION},
        {"certificado de outro nome", nomeErrado,
         "Certificado recusado: o certificado do servidor de e-mail não é confiável ou não corresponde ao nome do "
         "servidor (" + onde(nomeErrado) + ").",
         CURLE_PEER_FAILED_VERIFICATION},
        {"arquivo de certificados ilegível", caIlegivel,
         "Certificado: o arquivo de certificados confiáveis (certificadoca) não pôde ser lido (" + onde(caIlegivel) + ").",
         CURLE_SSL_CACERT_BADFILE},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            EnviaEmail(c.config, mensagemBase());
            ADD_FAILURE() << "sent";
        } catch (const EEmail& e) {
            EXPECT_EQ(s(e.Message()), s(c.mensagem));
            EXPECT_TRUE(e.Detalhe().contains(QStringLiteral("(libcurl %1").arg(c.curl))) << s(e.Detalhe());
            // libcurl's own words are in the detail, not in the message.
            const QString palavras = e.Detalhe().section(QStringLiteral(": "), 1).section(QStringLiteral(" (libcurl"), 0, 0);
            EXPECT_FALSE(palavras.trimmed().isEmpty()) << s(e.Detalhe());
            EXPECT_FALSE(e.Message().contains(palavras)) << s(palavras);
            for (const QString& t : {e.Message(), e.Detalhe()}) {
                EXPECT_FALSE(t.contains("errada-123")) << s(t);
                EXPECT_FALSE(t.contains(ServidorSmtp::Senha)) << s(t);
            }
        }
    }
    EXPECT_TRUE(servidor.recebidas().isEmpty());
    EXPECT_TRUE(outroNome.recebidas().isEmpty());
}

TEST(EmailSmtp, ServidorMudoTerminaNoTempoLimite) {
    QTcpServer mudo;  // accepts connections (the kernel does) and never answers
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    TConfigSmtp c;
    c.servidor = "127.0.0.1";
    c.porta = mudo.serverPort();
    c.tempoConexao = 2;
    c.tempoTotal = 2;
    QString motivo;
    QElapsedTimer relogio;
    relogio.start();
    try {
        EnviaEmail(c, mensagemBase());
    } catch (const EEmail& e) {
        motivo = e.Message();
    }
    EXPECT_EQ(s(motivo), s(QStringLiteral("Tempo esgotado: o servidor de e-mail não respondeu a tempo (servidor "
                                          "127.0.0.1:%1).").arg(c.porta)));
    EXPECT_GE(relogio.elapsed(), 1500);
    EXPECT_LT(relogio.elapsed(), 15000);
}

// A server that takes the message and then stays silent (no answer to the
// end of DATA, none to QUIT): the send fails with the reason after about
// tempototal seconds, not after the client library's own two-minute wait.
TEST(EmailSmtp, ServidorMudoDepoisDoDataTerminaNoTempoTotal) {
    ServidorSmtp servidor(ServidorSmtp::Modo::MudoAposData);
    TConfigSmtp c = servidor.config();
    c.tempoTotal = 3;
    QString motivo;
    QElapsedTimer relogio;
    relogio.start();
    try {
        EnviaEmail(c, mensagemBase());
    } catch (const EEmail& e) {
        motivo = e.Message();
    }
    const qint64 ms = relogio.elapsed();
    EXPECT_EQ(servidor.recebidas().size(), 1);  // the wait came after DATA
    EXPECT_TRUE(motivo.startsWith("Tempo esgotado: o servidor de e-mail não respondeu a tempo (servidor localhost:"))
        << s(motivo);
    EXPECT_GE(ms, 2500);
    EXPECT_LT(ms, 12000);
}

// A failure of the connection itself names that failure, even when the
// server had answered before with a refusal that has a cause of its own: a
// server that refuses EHLO (554; the HELO that follows is never answered)
// and one that refuses STARTTLS (454).
TEST(EmailSmtp, FalhaDaConexaoVemAntesDaRespostaAnterior) {
    const struct {
        const char* nome;
        ServidorSmtp::Modo modo;
        const char* causa;
        int curl;
        long resposta;           // the server's earlier reply
        const char* causaDaResposta;  // what that reply alone would say
    } casos[] = {
        {"ehlo recusado, depois mudo", ServidorSmtp::Modo::EhloRecusadoDepoisMudo,
         "Tempo esgotado: o servidor de e-mail não respondeu a tempo", CURLE_OPERATION_TIMEDOUT, 554,
         "Mensagem recusada pelo servidor de e-mail"},
        {"starttls recusado", ServidorSmtp::Modo::StartTlsRecusado,
         "Conexão segura (TLS) recusada: o servidor de e-mail não aceitou iniciar o TLS", CURLE_USE_SSL_FAILED, 454,
         "O servidor de e-mail não pôde aceitar a mensagem agora"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ServidorSmtp servidor(c.modo);
        TConfigSmtp config = servidor.config();
        config.tempoTotal = 2;
        try {
            EnviaEmail(config, mensagemBase());
            ADD_FAILURE() << "sent";
        } catch (const EEmail& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.causa) + " (servidor localhost:")) << s(e.Message());
            EXPECT_FALSE(e.Message().contains(QString::fromUtf8(c.causaDaResposta))) << s(e.Message());
            // The server had answered with that reply before the failure.
            EXPECT_TRUE(e.Detalhe().endsWith(QStringLiteral("(libcurl %1, resposta %2 do servidor)").arg(c.curl).arg(c.resposta)))
                << s(e.Detalhe());
        }
        EXPECT_TRUE(servidor.recebidas().isEmpty());
    }
}

// The receiver (Python's e-mail parser in the test server) shows what was
// typed, and the header lines arrive within 76 characters.
TEST(EmailSmtp, CabecalhosChegamComoDigitados) {
    ServidorSmtp servidor;
    int n = 0;
    for (const CasoCabecalho& c : casosCabecalho) {
        TMensagemEmail m = mensagemBase();
        m.assunto = c.assunto;
        m.nomeRemetente = c.nome;
        EnviaEmail(servidor.config(), m);
        const QList<QJsonObject> r = servidor.recebidas();
        ASSERT_EQ(r.size(), ++n);
        EXPECT_EQ(s(r.last()["assunto"].toString()), s(c.assunto));
        EXPECT_EQ(s(r.last()["nome_from"].toString()), s(c.nome));
        const QJsonArray linhas = r.last()["linhas"].toArray();
        EXPECT_GT(linhas.size(), 8);
        for (const QJsonValue& l : linhas) EXPECT_LE(l.toString().size(), 76) << s(l.toString());
    }
}

}  // namespace
