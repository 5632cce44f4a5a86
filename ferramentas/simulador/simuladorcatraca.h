#pragma once
// A stand-in for the turnstile controller: a small TCP server speaking the
// frame format. The program connects to it as a client; the simulator sends
// card requests and records every answer frame. Used by the tests, the
// benchmark and the demo.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

#include "catraca/quadro.h"

class SimuladorCatraca : public QObject {
    Q_OBJECT
public:
    explicit SimuladorCatraca(QObject* parent = nullptr);
    ~SimuladorCatraca() override;

    // Listens on the address and port (0 = any free port).
    bool Escuta(quint16 porta = 0, const QHostAddress& endereco = QHostAddress::LocalHost);
    quint16 Porta() const;
    QString ErroEscuta() const { return FServidor.errorString(); }

    bool Conectado() const;
    // Closes the program's connection (the server keeps listening).
    void Desconecta();

    // A request as the controller sends it for a card code.
    static QString TextoRequisicao(const QString& codigo, bool marcaTresZeros = false);

    void EnviaRequisicao(const QString& codigo) { EnviaTexto(TextoRequisicao(codigo)); }
    void EnviaTexto(const QString& texto) { EnviaBytes(stringToBytes(texto)); }
    // Raw bytes, for split frames and noise.
    void EnviaBytes(const QByteArray& bytes);

    // Every text received so far, in order, and when each arrived.
    const QStringList& Recebidos() const { return FRecebidos; }
    const std::vector<qint64>& InstantesNs() const { return FInstantesNs; }
    // Bytes received that were not part of a frame.
    qsizetype BytesDescartados() const { return FDescartados; }
    void LimpaRecebidos();

    // Nanoseconds on the simulator's own clock (for timing answers).
    qint64 AgoraNs() const;

    // Run the event loop until the condition holds or the time is up.
    bool AguardaConexao(int ms);
    bool AguardaRecebidos(qsizetype quantos, int ms);
    bool Aguarda(const std::function<bool()>& condicao, int ms);

signals:
    void Conexao();
    void Desconexao();
    void TextoRecebido(const QString& texto);

private:
    void NovaConexao();
    void Le();

    QTcpServer FServidor;
    QPointer<QTcpSocket> FCliente;
    DecodificadorQuadros FDecodificador;
    QStringList FRecebidos;
    std::vector<qint64> FInstantesNs;
    qsizetype FDescartados = 0;
    qint64 FInicioRelogio = 0;
};

// One step of a simulator script. Script lines:
//   cartao CODE     send a request for CODE and wait for one answer
//   texto TEXT      send TEXT framed as it stands (no wait)
//   hex 02 03 ...   send raw bytes (no wait)
//   pausa MS        wait MS milliseconds (answers keep being recorded)
//   resposta        wait for one more answer
// Blank lines and lines beginning with "#" are skipped; a line with no known
// word is taken as a card code.
struct PassoRoteiro {
    enum class Tipo { Cartao, Texto, Hex, Pausa, Resposta };
    Tipo tipo = Tipo::Cartao;
    QString texto;    // Cartao: code; Texto: text
    QByteArray bytes; // Hex
    int ms = 0;       // Pausa
};

// Reads a script; on a bad line returns nothing and sets erro.
std::optional<std::vector<PassoRoteiro>> LeRoteiro(const QStringList& linhas, QString* erro = nullptr);
