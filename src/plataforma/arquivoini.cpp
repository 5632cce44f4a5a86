#include "plataforma/arquivoini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cctype>
#include <optional>

namespace {

const char* const Windows1252 = "windows-1252";

// The file held as its lines, with what is needed to write it back the same.
struct Conteudo {
    QStringList linhas;
    bool bom = false;
    // Read as Windows-1252 (not valid UTF-8): written back in it while it
    // holds every character.
    bool windows1252 = false;
    // Read as UTF-16 (a byte-order mark FF FE or FE FF): written back in it,
    // mark included, whatever it holds.
    std::optional<QStringConverter::Encoding> utf16;
    QString fimLinha = QStringLiteral("\n");
    bool terminaComFimLinha = true;
    // Why a file that is there cannot be read (TIniFile::ProblemaLeitura);
    // such a file has no lines and is never written.
    QString problema;
};

// A character no text file holds: a control character other than tab, the
// line ends, vertical tab, form feed and the end-of-file mark (26) old
// editors leave.
bool ehControle(char16_t c) { return c < 0x20 && !(c >= 0x09 && c <= 0x0D) && c != 0x1A; }

bool ehTexto(const QByteArray& bytes) {
    for (const char ch : bytes)
        if (ehControle(static_cast<unsigned char>(ch))) return false;
    return true;
}

bool ehTexto(const QString& texto) {
    for (const QChar ch : texto)
        if (ehControle(ch.unicode())) return false;
    return true;
}

// The encoding of a file that opens with a UTF-16 byte-order mark (the
// "Unicode" of a Windows editor), little- or big-endian.
std::optional<QStringConverter::Encoding> utf16PelaMarca(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE")) return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return QStringConverter::Utf16BE;
    return std::nullopt;
}

// The lines of the text, with its line-end style.
void separaLinhas(Conteudo& c, const QString& texto) {
    if (texto.contains(QLatin1String("\r\n"))) c.fimLinha = QStringLiteral("\r\n");
    if (texto.isEmpty()) return;
    c.terminaComFimLinha = texto.endsWith(QLatin1Char('\n'));
    c.linhas = texto.split(QLatin1Char('\n'));
    if (c.terminaComFimLinha) c.linhas.removeLast();
    for (QString& l : c.linhas)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
}

QString naoPodeSerLido(const QString& caminho, const QString& motivo) {
    return QStringLiteral("O arquivo de configuração %1 não pode ser lido: %2")
        .arg(QDir::toNativeSeparators(caminho), motivo);
}

Conteudo carrega(const QString& caminho) {
    Conteudo c;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        if (QFileInfo::exists(caminho))
            c.problema = naoPodeSerLido(caminho, QStringLiteral("não foi possível abri-lo (%1).").arg(f.errorString()));
        return c;
    }
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        c.problema = naoPodeSerLido(caminho, QStringLiteral("não foi possível lê-lo (%1).").arg(f.errorString()));
        return c;
    }
    const QString naoETexto = naoPodeSerLido(caminho, QStringLiteral("o arquivo não é de texto."));
    if (const auto utf16 = utf16PelaMarca(bytes)) {
        // A UTF-16 file is text like any other once decoded: an odd byte, a
        // lone surrogate or a control character makes it not text.
        QStringDecoder decodificador(*utf16, QStringConverter::Flag::Stateless);
        const QString texto = decodificador(bytes.sliced(2));
        if (decodificador.hasError() || bytes.size() % 2 != 0 || !ehTexto(texto)) {
            c.problema = naoETexto;
            return c;
        }
        c.utf16 = utf16;
        separaLinhas(c, texto);
        return c;
    }
    if (!ehTexto(bytes)) {
        c.problema = naoETexto;
        return c;
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c.bom = true;
        bytes.remove(0, 3);
    }
    // Valid UTF-8 is UTF-8; anything else was written by a Windows program
    // in its ANSI code page.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString texto = utf8(bytes);
    if (utf8.hasError()) {
        QStringDecoder ansi(Windows1252, QStringConverter::Flag::Stateless);
        texto = ansi(bytes);
        c.windows1252 = true;
    }
    separaLinhas(c, texto);
    return c;
}

void grava(const QString& caminho, const Conteudo& c) {
    // What could not be read is not replaced by what was made of it.
    if (!c.problema.isEmpty()) throw EIniFileException(QStringLiteral("Unable to write to %1").arg(caminho));
    QString texto;
    for (int i = 0; i < c.linhas.size(); ++i) {
        texto += c.linhas[i];
        if (i + 1 < c.linhas.size() || c.terminaComFimLinha) texto += c.fimLinha;
    }
    QByteArray bytes;
    bool escrito = false;
    if (c.utf16) {
        bytes = *c.utf16 == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        bytes += QStringEncoder(*c.utf16, QStringConverter::Flag::Stateless)(texto);
        escrito = true;
    } else if (c.windows1252) {
        QStringEncoder ansi(Windows1252, QStringConverter::Flag::Stateless);
        bytes = ansi(texto);
        // A character the code page has not: the whole file becomes UTF-8.
        escrito = !ansi.hasError();
    }
    if (!escrito) {
        bytes.clear();
        if (c.bom) bytes += "\xEF\xBB\xBF";
        bytes += texto.toUtf8();
    }
    QSaveFile f(caminho);
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(caminho));
}

bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Name of the section when the line opens one.
std::optional<QString> secaoDaLinha(const QString& linha) {
    const QString t = linha.trimmed();
    if (!t.startsWith(QLatin1Char('['))) return std::nullopt;
    const qsizetype fim = t.indexOf(QLatin1Char(']'));
    return (fim < 0 ? t.mid(1) : t.mid(1, fim - 1)).trimmed();
}

struct Par {
    QString chave;
    QString valor;
};

std::optional<Par> parDaLinha(const QString& linha) {
    const QString t = linha.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return std::nullopt;
    const qsizetype igualdade = t.indexOf(QLatin1Char('='));
    if (igualdade <= 0) return std::nullopt;
    Par p{t.left(igualdade).trimmed(), t.mid(igualdade + 1).trimmed()};
    if (p.chave.isEmpty()) return std::nullopt;
    if (p.valor.size() >= 2 && p.valor.startsWith(QLatin1Char('"')) && p.valor.endsWith(QLatin1Char('"')))
        p.valor = p.valor.mid(1, p.valor.size() - 2);
    return p;
}

// Lines [inicio, fim) of the body of the first section with the name; inicio
// is -1 when the section does not exist.
struct Faixa {
    int cabecalho = -1;
    int inicio = -1;
    int fim = -1;
};

Faixa localizaSecao(const QStringList& linhas, const QString& secao) {
    Faixa f;
    for (int i = 0; i < linhas.size(); ++i) {
        const auto nome = secaoDaLinha(linhas[i]);
        if (!nome) continue;
        if (f.inicio >= 0) {
            f.fim = i;
            return f;
        }
        if (igual(*nome, secao.trimmed())) {
            f.cabecalho = i;
            f.inicio = i + 1;
        }
    }
    if (f.inicio >= 0) f.fim = static_cast<int>(linhas.size());
    return f;
}

int localizaChave(const QStringList& linhas, const Faixa& faixa, const QString& chave) {
    if (faixa.inicio < 0) return -1;
    for (int i = faixa.inicio; i < faixa.fim; ++i) {
        const auto par = parDaLinha(linhas[i]);
        if (par && igual(par->chave, chave.trimmed())) return i;
    }
    return -1;
}

std::optional<QString> le(const QString& caminho, const QString& secao, const QString& chave) {
    const Conteudo c = carrega(caminho);
    const int i = localizaChave(c.linhas, localizaSecao(c.linhas, secao), chave);
    if (i < 0) return std::nullopt;
    return parDaLinha(c.linhas[i])->valor;
}

std::optional<qint64> inteiro(QString t) {
    t = t.trimmed();
    bool negativo = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negativo = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty()) return std::nullopt;
    for (QChar ch : t) {
        const bool ok = base == 10 ? ch.isDigit() && ch.unicode() < 128 : isxdigit(ch.unicode()) && ch.unicode() < 128;
        if (!ok) return std::nullopt;
    }
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, base);
    if (!ok) return std::nullopt;
    const qint64 r = negativo ? -v : v;
    if (r < INT32_MIN || r > INT32_MAX) return std::nullopt;
    return r;
}

}  // namespace

TIniFile::TIniFile(QString caminho) : caminho_(std::move(caminho)) {}

QString TIniFile::ReadString(const QString& secao, const QString& chave, const QString& padrao) const {
    return le(caminho_, secao, chave).value_or(padrao);
}

int TIniFile::ReadInteger(const QString& secao, const QString& chave, int padrao) const {
    const auto texto = le(caminho_, secao, chave);
    if (!texto) return padrao;
    const auto v = inteiro(*texto);
    return v ? static_cast<int>(*v) : padrao;
}

bool TIniFile::ReadBool(const QString& secao, const QString& chave, bool padrao) const {
    return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& secao, const QString& chave, const QString& valor) {
    Conteudo c = carrega(caminho_);
    const Faixa faixa = localizaSecao(c.linhas, secao);
    const int i = localizaChave(c.linhas, faixa, chave);
    if (i >= 0) {
        // Keep the key as it is spelled in the file.
        c.linhas[i] = parDaLinha(c.linhas[i])->chave + QLatin1Char('=') + valor;
    } else if (faixa.inicio >= 0) {
        // After the last non-blank line of the section.
        int pos = faixa.fim;
        while (pos > faixa.inicio && c.linhas[pos - 1].trimmed().isEmpty()) --pos;
        c.linhas.insert(pos, chave.trimmed() + QLatin1Char('=') + valor);
    } else {
        if (!c.linhas.isEmpty() && !c.linhas.last().trimmed().isEmpty()) c.linhas.append(QString());
        c.linhas.append(QLatin1Char('[') + secao.trimmed() + QLatin1Char(']'));
        c.linhas.append(chave.trimmed() + QLatin1Char('=') + valor);
        c.terminaComFimLinha = true;
    }
    grava(caminho_, c);
}

void TIniFile::WriteInteger(const QString& secao, const QString& chave, int valor) {
    WriteString(secao, chave, QString::number(valor));
}

void TIniFile::WriteBool(const QString& secao, const QString& chave, bool valor) {
    WriteString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& secao) const {
    const Conteudo c = carrega(caminho_);
    return localizaSecao(c.linhas, secao).inicio >= 0;
}

bool TIniFile::ValueExists(const QString& secao, const QString& chave) const {
    return le(caminho_, secao, chave).has_value();
}

void TIniFile::DeleteKey(const QString& secao, const QString& chave) {
    Conteudo c = carrega(caminho_);
    const int i = localizaChave(c.linhas, localizaSecao(c.linhas, secao), chave);
    if (i < 0) return;
    c.linhas.removeAt(i);
    grava(caminho_, c);
}

void TIniFile::EraseSection(const QString& secao) {
    Conteudo c = carrega(caminho_);
    const Faixa faixa = localizaSecao(c.linhas, secao);
    if (faixa.inicio < 0) return;
    c.linhas.remove(faixa.cabecalho, faixa.fim - faixa.cabecalho);
    grava(caminho_, c);
}

QString TIniFile::ProblemaLeitura() const { return carrega(caminho_).problema; }

QStringList TIniFile::ReadSections() const {
    QStringList r;
    for (const QString& l : carrega(caminho_).linhas)
        if (const auto nome = secaoDaLinha(l)) {
            bool repetida = false;
            for (const QString& s : r) repetida = repetida || igual(s, *nome);
            if (!repetida) r.append(*nome);
        }
    return r;
}

QStringList TIniFile::ReadSection(const QString& secao) const {
    QStringList r;
    const Conteudo c = carrega(caminho_);
    const Faixa faixa = localizaSecao(c.linhas, secao);
    if (faixa.inicio < 0) return r;
    for (int i = faixa.inicio; i < faixa.fim; ++i)
        if (const auto par = parDaLinha(c.linhas[i])) r.append(par->chave);
    return r;
}
