#include "orm/clEntidade.h"

#include "orm/datahoratexto.h"
#include "plataforma/datahora.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/textos.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Shared by the whole process and empty until DefineServicosJson copies hooks in.
TServicosJson servicos;

// Characters of windows-1252 between 0x80 and 0x9F.
bool ehAnsi(char16_t c) {
    // Below 0x80 and from 0xA0 to 0xFF a character maps to the same byte; any other character is
    // accepted only when it is listed below.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return true;
    switch (c) {
        case 0x20AC: case 0x201A: case 0x0192: case 0x201E: case 0x2026: case 0x2020: case 0x2021:
        case 0x02C6: case 0x2030: case 0x0160: case 0x2039: case 0x0152: case 0x017D: case 0x2018:
        case 0x2019: case 0x201C: case 0x201D: case 0x2022: case 0x2013: case 0x2014: case 0x02DC:
        case 0x2122: case 0x0161: case 0x203A: case 0x0153: case 0x017E: case 0x0178:
            return true;
        default:
            return false;
    }
}

// The text's lines (split at CR LF, CR or LF), each followed by CR LF.
QString linhasCrLf(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 2);
    qsizetype i = 0;
    const qsizetype n = texto.size();
    // For example "a\nb\r\nc" becomes "a\r\nb\r\nc\r\n"; a trailing break adds no empty line, and
    // empty text stays empty.
    while (i < n) {
        qsizetype j = i;
        while (j < n && texto[j] != QLatin1Char('\r') && texto[j] != QLatin1Char('\n')) ++j;
        r.append(QStringView(texto).sliced(i, j - i));
        r.append(QLatin1String("\r\n"));
        // A CR followed by LF counts as a single break.
        if (j < n && texto[j] == QLatin1Char('\r') && j + 1 < n && texto[j + 1] == QLatin1Char('\n')) ++j;
        i = j + 1;
    }
    return r;
}

QByteArray paraAnsi(const QString& texto) {
    QString escapado;
    escapado.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A surrogate half without its other half is no character: its escape
        // would make JSON that the reader (and any strict peer) refuses.
        const bool parAlto = c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate();
        const bool parBaixo = c.isLowSurrogate() && i > 0 && texto[i - 1].isHighSurrogate();
        if (c.isSurrogate() && !parAlto && !parBaixo)
            throw EConvertError(QStringLiteral("O texto tem um caractere inválido (U+%1, metade de um par UTF-16) e "
                                               "não pode ser gravado.")
                                    .arg(QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()));
        if (ehAnsi(c.unicode())) {
            escapado.append(c);
        } else {
            static const char hexa[] = "0123456789ABCDEF";
            const char16_t u = c.unicode();
            const char escape[6] = {'\\', 'u', hexa[(u >> 12) & 0xF], hexa[(u >> 8) & 0xF], hexa[(u >> 4) & 0xF],
                                    hexa[u & 0xF]};
            escapado.append(QLatin1String(escape, 6));
        }
    }
    // After escaping, each character should fit the page; an encoder error still throws rather
    // than writing lossy bytes.
    QStringEncoder enc("windows-1252", QStringConverter::Flag::Stateless);
    QByteArray r = enc.encode(escapado);
    if (!enc.isValid() || enc.hasError())
        throw EConvertError(QStringLiteral("Não foi possível escrever o texto na página de código windows-1252."));
    return r;
}

QString deArquivo(const QByteArray& bytes) {
    const auto bom = QStringConverter::encodingForData(bytes);
    // Only a detected UTF-8 or UTF-16 encoding is used; any other result, or none, decodes as
    // windows-1252.
    QStringDecoder dec = bom && (*bom == QStringConverter::Utf8 || *bom == QStringConverter::Utf16LE ||
                                 *bom == QStringConverter::Utf16BE)
                             ? QStringDecoder(*bom, QStringConverter::Flag::Stateless)
                             : QStringDecoder("windows-1252", QStringConverter::Flag::Stateless);
    QString r = dec.decode(bytes);
    if (!dec.isValid() || dec.hasError())
        throw EConvertError(QStringLiteral("O arquivo não é texto válido na sua codificação."));
    return r;
}

}  // namespace

void DefineServicosJson(const TServicosJson& s) { servicos = s; }

const TServicosJson& ServicosJson() {
    // All three hooks must be set before any conversion runs.
    if (!servicos.Escreve || !servicos.EscreveLista || !servicos.Le)
        throw Exception(QStringLiteral("A camada JSON não foi iniciada (IniciaCamadaJson)."));
    return servicos;
}

void TclEntidade::Parse(const QString& psJSON) { ServicosJson().Le(psJSON, *this); }

QString TclEntidade::ToJSON() const { return ServicosJson().Escreve(*this, true); }

QString TclEntidade::ToGzip() const { return CompactaTextoGzip(ToJSON()); }

QString TclEntidade::SaveToFile(const QString& Nome) const {
    // Names with a path separator, "..", or a NUL character are refused, so the file is written
    // only inside the program folder.
    if (Nome.contains(QLatin1Char('/')) || Nome.contains(QLatin1Char('\\')) || Nome.contains(QLatin1String("..")) ||
        Nome.contains(QChar(0)))
        throw Exception(QStringLiteral("Nome de arquivo inválido: \"%1\".").arg(Nome));
    const QByteArray conteudo = paraAnsi(linhasCrLf(ToJSON()));
    // The name gets a date-time suffix and ".json"; two saves in the same minute produce the same
    // name, and the later one replaces the earlier.
    const QString nome = Nome + QLatin1Char('_') + FormataDataHora(QStringLiteral("dd_mm_yyyy-hh_nn"), Agora().valor) +
                         QStringLiteral(".json");
    const QString caminho = PastaPrograma() + nome;
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // any existing file untouched.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    // Only the file name is returned, not the folder.
    return nome;
}

void TclEntidade::LoadFromFile(const QString& aFileName) {
    QFile f(aFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(aFileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    // A read error is checked separately, because readAll can return partial data.
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(aFileName, f.errorString()));
    // Line ends are normalised the same way as when saving before the text is parsed.
    Parse(linhasCrLf(deArquivo(bytes)));
}
