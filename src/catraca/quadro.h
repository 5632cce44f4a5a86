#pragma once
// Frame codec of the turnstile controller link. Every message, in both
// directions, is one text wrapped in a binary frame:
//
//   0x02 | N low | N high | N text bytes | checksum | 0x03
//
// N is the character count (16-bit little-endian, higher bits dropped), each
// character travels as the low 8 bits of its code, and the checksum is the XOR
// of the two count bytes and the text bytes. Pure code: no sockets, Qt Core only.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace catraca {

constexpr char InicioQuadro = 0x02;
constexpr char FimQuadro = 0x03;
// Bytes of a frame around its text: start, two count bytes, checksum, end.
constexpr int MolduraQuadro = 5;

// Largest text the receive side accepts in one frame: any count the frame's
// 16 bits can carry. The receive buffer never holds more than one frame of
// this size (see DecodificadorQuadros).
constexpr int MaxTextoRecebido = 0xFFFF;

}  // namespace catraca

// The frame of a text, byte for byte. Each UTF-16 unit counts as one
// character; a character above U+00FF is sent as its low 8 bits.
QByteArray stringToBytes(const QString& pPackage);

// Text of a frame's payload: each byte is the character with that code (0..255).
QString TextoDosBytes(const QByteArray& bytes);

// One item handed out by the frame cutter, in arrival order.
struct ItemRecebido {
    enum class Tipo { Texto, Descarte };
    Tipo tipo = Tipo::Texto;
    QString texto;        // Texto: the frame's text
    QByteArray bytes;     // Descarte: the bytes thrown away (at most MaxBytesNota kept)
    qsizetype total = 0;  // Descarte: how many bytes were thrown away
    // Texto: when the frame's first byte arrived (the instant given with the
    // bytes that brought it; a frame never inherits an earlier frame's).
    std::chrono::steady_clock::time_point chegada{};
};

// Cuts the byte stream of a TCP connection into frames. Bytes are fed as they
// arrive (one read may hold several frames, or part of one); complete frames
// come out as texts, in order, and bytes that cannot belong to a frame come out
// as "discarded" notes for the status log.
//
// Rules, applied from the front of the buffer:
//  1. Bytes before the first 0x02 are discarded.
//  2. A count above the maximum text length (possible only when a smaller
//     maximum is given) means this 0x02 is not a frame start: that one byte
//     is discarded and the search goes on after it.
//  3. Once the whole frame (N + 5 bytes) is buffered, its last byte must be
//     0x03, otherwise only the start byte is discarded and the search goes
//     on, so a good frame inside the bytes that followed is still found.
//  4. A frame whose checksum does not match yields to a frame with a matching
//     checksum (and its end byte in place) that begins inside it: noise with
//     a 0x02 and a lucky 0x03 never swallows the good frame that follows it.
//     With no such frame it is handed out all the same (a controller that
//     gets its checksums wrong is still answered).
//  5. While a frame is incomplete it is kept, unless a complete, well-formed
//     frame (start byte, acceptable count, end byte in place) already sits
//     after it in the buffer: then the incomplete one was noise with a bogus
//     count, and everything before the complete frame is discarded. A bogus
//     count therefore never holds back a good frame that has fully arrived.
// After every feed the buffer holds at most one incomplete frame, so it never
// exceeds the maximum text length + 4 bytes.
//
// Every feed may carry the instant its bytes arrived; each frame handed out
// carries the instant of the feed that brought its first byte.
class DecodificadorQuadros {
public:
    // Bytes of a discarded run kept in its note (the note still counts all).
    static constexpr int MaxBytesNota = 64;

    explicit DecodificadorQuadros(int maxTexto = catraca::MaxTextoRecebido);

    using Instante = std::chrono::steady_clock::time_point;

    // Adds bytes that arrived at `chegada` and returns what became complete,
    // in order.
    std::vector<ItemRecebido> Alimenta(const QByteArray& bytes, Instante chegada = {});

    // Forgets a partial frame (new connection).
    void Reinicia();

    qsizetype Pendentes() const { return FBuffer.size(); }
    int MaxTexto() const { return FMaxTexto; }

private:
    // Start of a complete well-formed frame at or after position de, or -1.
    qsizetype ProximoQuadroCompleto(qsizetype de) const;
    // Start of a complete frame with a matching checksum that begins in
    // [de, ate), or -1.
    qsizetype QuadroConferidoEntre(qsizetype de, qsizetype ate);
    int ContagemEm(qsizetype pos) const;
    // Whether the frame at pos, with n text bytes, carries the checksum of
    // its count and text.
    bool SomaConfere(qsizetype pos, int n);
    // The arrival of the buffered byte at pos.
    Instante ChegadaEm(qsizetype pos);

    QByteArray FBuffer;
    int FMaxTexto;
    // Running XOR of the buffer (FXor[k]: the bytes before position k), built
    // only when a checksum is looked at, for this feed's buffer.
    std::vector<quint8> FXor;
    // Arrival of the buffered bytes: the stream position (counted from the
    // start of the connection) of the first byte of each feed, and its
    // instant. FInicio is the stream position of FBuffer's first byte.
    std::deque<std::pair<qint64, Instante>> FChegadas;
    qint64 FInicio = 0;
};

// Status-log line of a discarded run of bytes.
QString TextoDescarte(const ItemRecebido& item);
