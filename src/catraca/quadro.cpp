#include "catraca/quadro.h"

using namespace catraca;

namespace {

// Appends one byte: the frame is a few dozen bytes, so growing one at a time
// is fine.
void AdicionarByte(QByteArray& destino, quint8 valor) { destino.append(static_cast<char>(valor)); }

}  // namespace

QByteArray stringToBytes(const QString& pPackage) {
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
    soma ^= baixo;
    soma ^= alto;
    AdicionarByte(quadro, soma);
    AdicionarByte(quadro, static_cast<quint8>(FimQuadro));
    return quadro;
}

QString TextoDosBytes(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

DecodificadorQuadros::DecodificadorQuadros(int maxTexto) : FMaxTexto(maxTexto < 0 ? 0 : maxTexto) {}

int DecodificadorQuadros::ContagemEm(qsizetype pos) const {
    const auto baixo = static_cast<quint8>(FBuffer.at(pos + 1));
    const auto alto = static_cast<quint8>(FBuffer.at(pos + 2));
    return baixo | (alto << 8);
}

qsizetype DecodificadorQuadros::ProximoQuadroCompleto(qsizetype de) const {
    for (qsizetype i = FBuffer.indexOf(InicioQuadro, de); i >= 0; i = FBuffer.indexOf(InicioQuadro, i + 1)) {
        if (i + 3 > FBuffer.size()) return -1;
        const int n = ContagemEm(i);
        if (n > FMaxTexto) continue;
        const qsizetype fim = i + n + MolduraQuadro - 1;
        if (fim < FBuffer.size() && FBuffer.at(fim) == FimQuadro) return i;
    }
    return -1;
}

std::vector<ItemRecebido> DecodificadorQuadros::Alimenta(const QByteArray& bytes) {
    FBuffer.append(bytes);
    std::vector<ItemRecebido> saida;

    auto descarta = [&](qsizetype quantos) {
        if (quantos <= 0) return;
        if (saida.empty() || saida.back().tipo != ItemRecebido::Tipo::Descarte) {
            ItemRecebido nota;
            nota.tipo = ItemRecebido::Tipo::Descarte;
            saida.push_back(std::move(nota));
        }
        ItemRecebido& nota = saida.back();
        const qsizetype cabe = MaxBytesNota - nota.bytes.size();
        if (cabe > 0) nota.bytes.append(FBuffer.constData(), std::min(cabe, quantos));
        nota.total += quantos;
        FBuffer.remove(0, quantos);
    };

    while (!FBuffer.isEmpty()) {
        const qsizetype inicio = FBuffer.indexOf(InicioQuadro);
        if (inicio < 0) {
            descarta(FBuffer.size());
            break;
        }
        descarta(inicio);
        if (FBuffer.size() < 3) break;  // count not here yet

        const int n = ContagemEm(0);
        if (n > FMaxTexto) {
            descarta(1);
            continue;
        }
        const qsizetype tamanho = n + MolduraQuadro;
        if (FBuffer.size() >= tamanho) {
            if (FBuffer.at(tamanho - 1) != FimQuadro) {
                descarta(1);
                continue;
            }
            ItemRecebido item;
            item.texto = TextoDosBytes(FBuffer.mid(3, n));
            saida.push_back(std::move(item));
            FBuffer.remove(0, tamanho);
            continue;
        }
        // Incomplete: wait for the rest, unless a whole frame already follows.
        const qsizetype proximo = ProximoQuadroCompleto(1);
        if (proximo < 0) break;
        descarta(proximo);
    }
    return saida;
}

QString TextoDescarte(const ItemRecebido& item) {
    QString hex = QString::fromLatin1(item.bytes.toHex(' ')).toUpper();
    if (item.total > item.bytes.size()) hex += QStringLiteral(" ...");
    return QStringLiteral("Bytes descartados (%1): %2").arg(item.total).arg(hex);
}
