#pragma once
// The sentences the operator reads for the socket failures the link meets:
// Portuguese, whatever language Qt's own texts are in, each ending with a
// full stop. Pure code: no sockets.
#include <QAbstractSocket>
#include <QString>

namespace catraca {

// A failed connection attempt, from Qt's error and its text (the text tells
// apart the network failures Qt reports under one error: unreachable, timed
// out). Anything not named here keeps Qt's text inside a sentence of ours.
QString TextoFalhaConexao(QAbstractSocket::SocketError erro, const QString& textoQt);

// A connection lost while reading or writing, from the system's error number
// (0: the controller ended the connection in order).
QString TextoConexaoPerdida(int erro);

// How the reconnection of the link's own ended: attempts made over
// `duracaoMs`, of which `recusadas` were refused, `semResposta` never
// answered and `outras` failed otherwise (the last of them worded
// `ultimaOutra`). The time named is never shorter than the one tried.
QString TextoFimReconexao(qint64 duracaoMs, int recusadas, int semResposta, int outras, const QString& ultimaOutra);

}  // namespace catraca
