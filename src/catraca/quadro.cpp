/*
 * Builds outgoing frames and cuts incoming bytes back into frames. Alimenta appends each feed to
 * FBuffer and scans it from `pos`, handing out texts and merged discard notes, then cuts the
 * buffer once at the end. FXor is a prefix XOR built lazily for one shape of the buffer and
 * cleared whenever the buffer changes. FChegadas holds stream positions counted from FInicio; it
 * maps each frame's first byte to the instant of the feed that brought it, and it is trimmed as
 * positions fall behind.
 */
#include "catraca/quadro.h"

using namespace catraca;

namespace {

// Appends one byte: the frame is a few dozen bytes, so growing one at a time
// is fine.
void AdicionarByte(QByteArray& destino, quint8 valor) { destino.append(static_cast<char>(valor)); }

}  // namespace

QByteArray stringToBytes(const QString& pPackage) {
    // Only the low 16 bits of the length travel: a 300-character text gives the count bytes 0x2C
    // and 0x01.
    const auto n = static_cast<quint32>(pPackage.size());
    const auto baixo = static_cast<quint8>(n & 0xFF);
    const auto alto = static_cast<quint8>((n >> 8) & 0xFF);

    QByteArray quadro;
    AdicionarByte(quadro, static_cast<quint8>(InicioQuadro));
    AdicionarByte(quadro, baixo);
    AdicionarByte(quadro, alto);
    quint8 soma = 0;
    for (const QChar c : pPackage) {
        const auto b = static_cast<quint8>(c.unicode() & 0xFF);
        AdicionarByte(quadro, b);
        soma ^= b;
    }
    // The count bytes are part of the checksum; because XOR is order-free, adding them after the
    // text gives the same value.
    soma ^= baixo;
    soma ^= alto;
    AdicionarByte(quadro, soma);
    AdicionarByte(quadro, static_cast<quint8>(FimQuadro));
    return quadro;
}

QString TextoDosBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// A negative maximum becomes 0, so only frames with an empty text are accepted.
DecodificadorQuadros::DecodificadorQuadros(int maxTexto) : FMaxTexto(maxTexto < 0 ? 0 : maxTexto) {}

void DecodificadorQuadros::Reinicia() {
    // FInicio advances past the dropped bytes, so stream positions never repeat and old arrival
    // entries cannot match new bytes.
    FInicio += FBuffer.size();
    FBuffer.clear();
    FChegadas.clear();
    FXor.clear();
}

int DecodificadorQuadros::ContagemEm(qsizetype pos) const {
    const auto baixo = static_cast<quint8>(FBuffer.at(pos + 1));
    const auto alto = static_cast<quint8>(FBuffer.at(pos + 2));
    // The count is little-endian: low byte first.
    return baixo | (alto << 8);
}

bool DecodificadorQuadros::SomaConfere(qsizetype pos, int n) {
    // The table is rebuilt only when its size no longer matches the buffer; the feed clears it
    // whenever the buffer changes, so a size that matches by chance is never reused.
    if (FXor.size() != static_cast<size_t>(FBuffer.size()) + 1) {
        FXor.resize(static_cast<size_t>(FBuffer.size()) + 1);
        FXor[0] = 0;
        const auto* b = reinterpret_cast<const quint8*>(FBuffer.constData());
        for (qsizetype i = 0; i < FBuffer.size(); ++i) FXor[i + 1] = FXor[i] ^ b[i];
    }
    // The two count bytes and the text: positions pos + 1 to pos + 2 + n.
    const quint8 soma = FXor[pos + 3 + n] ^ FXor[pos + 1];
    return soma == static_cast<quint8>(FBuffer.at(pos + 3 + n));
}

DecodificadorQuadros::Instante DecodificadorQuadros::ChegadaEm(qsizetype pos) {
    const qint64 absoluta = FInicio + pos;
    while (FChegadas.size() > 1 && FChegadas[1].first <= absoluta) FChegadas.pop_front();
    return FChegadas.empty() ? Instante{} : FChegadas.front().second;
}

qsizetype DecodificadorQuadros::ProximoQuadroCompleto(qsizetype de) const {
    for (qsizetype i = FBuffer.indexOf(InicioQuadro, de); i >= 0; i = FBuffer.indexOf(InicioQuadro, i + 1)) {
        // Fewer than three bytes remain from this start, and any later start has fewer still, so
        // none can be complete.
        if (i + 3 > FBuffer.size()) return -1;
        const int n = ContagemEm(i);
        if (n > FMaxTexto) continue;
        // The index of the end byte is i + n + 4.
        const qsizetype fim = i + n + MolduraQuadro - 1;
        if (fim < FBuffer.size() && FBuffer.at(fim) == FimQuadro) return i;
    }
    return -1;
}

qsizetype DecodificadorQuadros::QuadroConferidoEntre(qsizetype de, qsizetype ate) {
    // Only starts inside the failed frame count, and the checksum must match as well as the end
    // byte.
    for (qsizetype i = FBuffer.indexOf(InicioQuadro, de); i >= 0 && i < ate; i = FBuffer.indexOf(InicioQuadro, i + 1)) {
        if (i + 3 > FBuffer.size()) return -1;
        const int n = ContagemEm(i);
        if (n > FMaxTexto) continue;
        const qsizetype fim = i + n + MolduraQuadro - 1;
        if (fim < FBuffer.size() && FBuffer.at(fim) == FimQuadro && SomaConfere(i, n)) return i;
    }
    return -1;
}

std::vector<ItemRecebido> DecodificadorQuadros::Alimenta(const QByteArray& bytes, Instante chegada) {
    if (!bytes.isEmpty()) {
        const qint64 posicao = FInicio + FBuffer.size();
        // Feeds that share the same instant share one entry.
        if (FChegadas.empty() || FChegadas.back().second != chegada) FChegadas.emplace_back(posicao, chegada);
        FBuffer.append(bytes);
    }
    // The buffer may have changed, so the prefix table is stale.
    FXor.clear();
    std::vector<ItemRecebido> saida;
    // Everything before pos has been handed out or discarded; the buffer is
    // cut once, at the end.
    qsizetype pos = 0;

    // Consecutive discards merge into one note that keeps at most MaxBytesNota bytes but counts
    // them all. The bytes are copied from `pos`, which this lambda then advances.
    auto descarta = [&](qsizetype quantos) {
        if (quantos <= 0) return;
        if (saida.empty() || saida.back().tipo != ItemRecebido::Tipo::Descarte) {
            ItemRecebido nota;
            nota.tipo = ItemRecebido::Tipo::Descarte;
            saida.push_back(std::move(nota));
        }
        ItemRecebido& nota = saida.back();
        const qsizetype cabe = MaxBytesNota - nota.bytes.size();
        if (cabe > 0) nota.bytes.append(FBuffer.constData() + pos, std::min(cabe, quantos));
        nota.total += quantos;
        pos += quantos;
    };

    const qsizetype tamanhoBuffer = FBuffer.size();
    while (pos < tamanhoBuffer) {
        const qsizetype inicio = FBuffer.indexOf(InicioQuadro, pos);
        if (inicio < 0) {
            descarta(tamanhoBuffer - pos);
            break;
        }
        descarta(inicio - pos);
        // After the discard `pos` sits on the start byte.
        if (tamanhoBuffer - pos < 3) break;  // count not here yet

        const int n = ContagemEm(pos);
        // A count this large can occur only when a maximum below 0xFFFF was given.
        if (n > FMaxTexto) {
            descarta(1);
            continue;
        }
        const qsizetype tamanho = n + MolduraQuadro;
        if (tamanhoBuffer - pos >= tamanho) {
            // Only the start byte goes, so a frame that starts inside these bytes is still found.
            if (FBuffer.at(pos + tamanho - 1) != FimQuadro) {
                descarta(1);
                continue;
            }
            if (!SomaConfere(pos, n)) {
                // A checked frame found here starts after `pos`, so the result is positive, and
                // everything before it is discarded.
                const qsizetype conferido = QuadroConferidoEntre(pos + 1, pos + tamanho);
                if (conferido > 0) {
                    descarta(conferido - pos);
                    continue;
                }
            }
            // This is reached with a good checksum, or with a bad one when no checked frame starts
            // inside.
            ItemRecebido item;
            item.texto = TextoDosBytes(FBuffer.mid(pos + 3, n));
            item.chegada = ChegadaEm(pos);
            saida.push_back(std::move(item));
            pos += tamanho;
            continue;
        }
        // Incomplete: wait for the rest, unless a whole frame already follows.
        const qsizetype proximo = ProximoQuadroCompleto(pos + 1);
        if (proximo < 0) break;
        descarta(proximo - pos);
    }
    if (pos > 0) {
        FBuffer.remove(0, pos);
        FInicio += pos;
        FXor.clear();
    }
    if (FBuffer.isEmpty()) {
        FChegadas.clear();
    } else {
        // Trims FChegadas to the entries still needed from the new first byte on.
        ChegadaEm(0);  // drops the instants of bytes already gone
    }
    return saida;
}

QString TextoDescarte(const ItemRecebido& item) {
    // Each kept byte is shown in uppercase hex, separated by spaces; " ..." marks a note whose
    // total exceeds the bytes it kept.
    QString hex = QString::fromLatin1(item.bytes.toHex(' ')).toUpper();
    if (item.total > item.bytes.size()) hex += QStringLiteral(" ...");
    return QStringLiteral("Bytes descartados (%1): %2").arg(item.total).arg(hex);
}
