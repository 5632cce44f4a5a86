/*
 * Turns one text from the controller into a TratamentoTexto in a fixed order. The text, cut by
 * TextoParaStatus, and an empty line always go to the log. Processing stops unless
 * EhRequisicaoAcesso matches. The code after the first "]" then loses its leading zeros, a blank
 * code is dropped, and a code with a control character is marked as denied. Every helper is a pure
 * function on QString.
 */
#include "catraca/requisicao.h"

#include <QStringView>

namespace {

// The size test comes first so that mid never reads past the end; a text shorter than position
// plus mark is simply no match.
bool ComecaEm(QStringView texto, qsizetype posicao, QStringView marca) {
    return texto.size() >= posicao + marca.size() && texto.mid(posicao, marca.size()) == marca;
}

}  // namespace

bool EhRequisicaoAcesso(const QString& texto) {
    return ComecaEm(texto, 2, u"+REON+00+0") || ComecaEm(texto, 2, u"+REON+000+0");
}

QString ObterCodigoAcesso(const QString& texto) {
    const qsizetype primeiro = texto.indexOf(QLatin1Char(']'));
    if (primeiro < 0) return {};
    const qsizetype inicio = primeiro + 1;
    const qsizetype segundo = texto.indexOf(QLatin1Char(']'), inicio);
    // With no second "]" the rest of the text is the code: "01+REON+00+0]123" gives "123".
    return segundo < 0 ? texto.mid(inicio) : texto.mid(inicio, segundo - inicio);
}

QString RemoveZerosEsquerda(const QString& texto) {
    qsizetype i = 0;
    while (i + 1 < texto.size() && texto.at(i) == QLatin1Char('0')) ++i;
    return texto.mid(i);
}

bool SoBrancos(const QString& texto) {
    for (const QChar c : texto)
        if (c.unicode() > 32) return false;
    return true;
}

bool TemCaractereControle(const QString& texto) {
    for (const QChar c : texto)
        if (c.unicode() < 32 || (c.unicode() >= 127 && c.unicode() < 160)) return true;
    return false;
}

QString TextoParaStatus(const QString& texto) {
    if (texto.size() <= MaxTextoStatus) return texto;
    return texto.left(MaxTextoStatus) + QStringLiteral("…(%1 caracteres)").arg(texto.size());
}

TratamentoTexto TrataTextoRecebido(const QString& texto) {
    TratamentoTexto t;
    t.linhasLog << TextoParaStatus(texto) << QString();
    if (!EhRequisicaoAcesso(texto)) return t;
    const QString codigo = RemoveZerosEsquerda(ObterCodigoAcesso(texto));
    if (SoBrancos(codigo)) return t;
    t.codigo = codigo;
    // A NUL or another control character would be lost or changed on the way
    // to the database, and the code looked up would not be the one read.
    t.negado = TemCaractereControle(codigo);
    return t;
}
