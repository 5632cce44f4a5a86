// The sentences the operator reads for socket failures.
#include "catraca/errossocket.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ErrosSocket, EachFailureTheLinkMeetsIsAPortugueseSentence) {
    using E = QAbstractSocket::SocketError;
    // Each case pairs the Qt error code with Qt's own message text, because NetworkError alone is
    // not enough: "Network unreachable" and "Host unreachable" give different sentences, while
    // "Connection timed out" gives the same sentence as SocketTimeoutError.
    struct Caso {
        E erro;
        const char* textoQt;
        const char* esperado;
    } casos[] = {
        {E::ConnectionRefusedError, "Connection refused", "A catraca recusou a conexão."},
        {E::HostNotFoundError, "Host not found", "O endereço da catraca não foi encontrado."},
        {E::SocketTimeoutError, "Socket operation timed out", "A catraca não respondeu à conexão."},
        {E::NetworkError, "Network unreachable", "A rede até a catraca está inacessível."},
        {E::NetworkError, "Host unreachable", "A catraca está inacessível pela rede."},
        {E::NetworkError, "Connection timed out", "A catraca não respondeu à conexão."},
        {E::RemoteHostClosedError, "The remote host closed the connection", "A catraca encerrou a conexão."},
        {E::SocketAccessError, "Permission denied", "Falha na conexão com a catraca: Permission denied."},
    };
    // Streaming the Qt text names which case failed, since several cases share one error code.
    for (const Caso& c : casos)
        EXPECT_EQ(catraca::FalhaDaTentativa(c.erro, QString::fromLatin1(c.textoQt)).texto, QString::fromUtf8(c.esperado))
            << c.textoQt;

    // Losses of an established connection are keyed by errno alone; errno 0 reads like Qt's
    // RemoteHostClosedError sentence.
    struct CasoErrno {
        int erro;
        const char* esperado;
    } perdas[] = {
        {0, "A catraca encerrou a conexão."},
        {ECONNRESET, "A catraca reiniciou a conexão."},
        {ETIMEDOUT, "A catraca deixou de responder pela rede; a conexão foi dada como perdida."},
        {ENETUNREACH, "A rede até a catraca está inacessível."},
        {EHOSTUNREACH, "A catraca está inacessível pela rede."},
    };
    for (const CasoErrno& c : perdas) EXPECT_EQ(catraca::ConexaoPerdida(c.erro).texto, QString::fromUtf8(c.esperado));
}

// The report at the end of a reconnection names what the attempts met and a
// time never shorter than the one tried.
TEST(ErrosSocket, TheReconnectionReportSaysWhatHappenedOverTheWholeWindow) {
    // The milliseconds round up to whole seconds (20001 gives 21 s, 19999 gives 20 s). The attempt
    // count is recusadas + semResposta + outras (5+1+2 = 8). One kind alone names that kind, and a
    // count of 1 is singular. A mix or zero attempts gives the generic sentence.
    struct Caso {
        qint64 ms;
        int recusadas, semResposta, outras;
        const char* esperado;
    } casos[] = {
        {20000, 19, 0, 0, "A catraca recusou a conexão durante 20 s (19 tentativas)."},
        {20001, 0, 3, 0, "A catraca não respondeu à conexão durante 21 s (3 tentativas)."},
        {19999, 0, 1, 0, "A catraca não respondeu à conexão durante 20 s (1 tentativa)."},
        {20000, 5, 1, 2,
         "A conexão com a catraca não foi restabelecida durante 20 s (8 tentativas: 5 recusadas, 1 sem resposta, "
         "2 com a falha \"A rede até a catraca está inacessível.\")."},
        {20000, 0, 0, 0, "A conexão com a catraca não foi restabelecida durante 20 s (0 tentativas: nenhuma tentativa "
                         "concluída)."},
    };
    // The text passed last is quoted only for the outras attempts: it appears in the mixed case
    // and not when outras is 0.
    for (const Caso& c : casos)
        EXPECT_EQ(catraca::TextoFimReconexao(std::chrono::milliseconds(c.ms), c.recusadas, c.semResposta, c.outras,
                                             QStringLiteral("A rede até a catraca está inacessível.")),
                  QString::fromUtf8(c.esperado));
}
