#pragma once
// Every sentence of the turnstile link, in one place: the failures it meets
// (each with its kind, which is what the link decides on; the text is only
// what the operator reads), why it resets its own connection, and its other
// status lines. Portuguese, whatever language Qt's own texts are in, each
// failure ending with a full stop. Pure code: no sockets.
#include <QAbstractSocket>
#include <QString>

#include <chrono>

namespace catraca {

// --- Failures ---------------------------------------------------------------

// What kind of failure the link met. The reconnection of the link's own
// counts attempts by kind (catraca/reconexao.h): a refusal and the like fail
// at once, an attempt never answered has waited its time.
enum class TTipoFalha {
    Recusada,            // the controller refused the connection
    SemResposta,         // the controller never answered an attempt
    NaoEncontrada,       // the address could not be resolved
    RedeInacessivel,     // no route to the controller's network
    CatracaInacessivel,  // no route to the controller
    Reiniciada,          // the controller reset the connection
    Encerrada,           // the controller ended the connection in order
    PerdidaPelaRede,     // the kernel gave the path up (keep-alive, an answer unacknowledged)
    Outra,
};

struct TFalha {
    TTipoFalha tipo = TTipoFalha::Outra;
    QString texto;
};

// A failed connection attempt, from Qt's error and its text (the text tells
// apart the network failures Qt reports under one error: unreachable, timed
// out). Anything not named here keeps Qt's text inside a sentence of ours.
TFalha FalhaDaTentativa(QAbstractSocket::SocketError erro, const QString& textoQt);

// An attempt the link gave up after `limite` with no answer.
TFalha TentativaSemRespostaEm(std::chrono::milliseconds limite);

// A connection lost while reading or writing, from the system's error number
// (0: the controller ended the connection in order).
TFalha ConexaoPerdida(int erro);

// How the reconnection of the link's own ended: attempts made over
// `duracao`, of which `recusadas` were refused, `semResposta` never answered
// and `outras` failed otherwise (the last of them worded `ultimaOutra`). The
// time named is never shorter than the one tried.
QString TextoFimReconexao(std::chrono::milliseconds duracao, int recusadas, int semResposta, int outras,
                          const QString& ultimaOutra);

// The reconnection's stop: `conexoes` connections in a row on which the
// controller read no answer.
QString TextoParada(int conexoes);

// A failure during the link's own reconnection, which goes on.
QString TentandoNovamente(const QString& falha);

// --- The link's own resets (each followed by ReconectandoApos) --------------

QString ReinicioEnvioParcial();
QString ReinicioCatracaNaoLe(std::chrono::milliseconds prazo);
QString ReinicioRespostaAtrasaria();
QString ReinicioMedirDeNovo(int cartoes, std::chrono::milliseconds idaEVolta);
QString ReconectandoApos(const QString& motivo);

// --- Other status lines -----------------------------------------------------

// The socket of a connection could not be set up: it is closed unused.
QString OpcaoRecusadaAoConectar(const QString& opcao);
QString LeituraImpossivelAoConectar(const QString& erroSistema);
// A switch made later that the kernel refused: the link goes on as the socket stands.
QString OpcaoRecusada(const QString& opcao, unsigned int valor, const QString& erroSistema);
QString EncerramentoNormalRecusado(const QString& erroSistema);
QString PortaInvalida(int porta);

inline const QString MsgFalhaRecebimento = QStringLiteral("Falha ao receber dados do equipamento.");
inline const QString MsgErroEnvio = QStringLiteral("Erro ao enviar dados.");
inline const QString PrefixoConectado = QStringLiteral("Conectado à ");
inline const QString PrefixoConectando = QStringLiteral("Conectando à ");
// A card read together with a newer one: the controller no longer waits for it.
inline const QString MsgCartaoSuperado =
    QStringLiteral("Cartão sem resposta: a catraca já enviou outro cartão depois dele.");
// The operator's release found the link not connected (reset meanwhile).
inline const QString MsgLiberacaoSemConexao =
    QStringLiteral("Liberação manual não enviada: a catraca não está conectada.");

}  // namespace catraca
