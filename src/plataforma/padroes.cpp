/*
 * Resolves the program folder, either the override from DefinePastaPrograma or the executable's
 * folder, and reads settings from the two INI files in it, arquivo.ini first and then padroes.ini.
 * The integer and size helpers parse that merged value and fall back to the caller's default.
 * Every read builds a fresh TIniFile.
 */
#include "plataforma/padroes.h"

#include "plataforma/arquivoini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <limits>

namespace {
QString& pastaDefinida() {
    static QString p;
    return p;
}
}  // namespace

QString CaminhoExecutavel() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    // Without a QCoreApplication, the path comes from the Linux /proc link of the running process.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString PastaPrograma() {
    QString pasta = pastaDefinida();
    if (pasta.isEmpty()) pasta = QFileInfo(CaminhoExecutavel()).absolutePath();
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    return pasta;
}

QString CaminhoArquivoIni() { return PastaPrograma() + QStringLiteral("arquivo.ini"); }

QString CaminhoArquivoPadroes() { return PastaPrograma() + QStringLiteral("padroes.ini"); }

QString ValorPadrao(const QString& secao, const QString& chave, const QString& seAusente) {
    return TIniFile(CaminhoArquivoPadroes()).ReadString(secao, chave, seAusente);
}

QString ValorConfiguracao(const QString& secao, const QString& chave, const QString& seAusente) {
    const TIniFile ini(CaminhoArquivoIni());
    // ValueExists decides, not emptiness, so a key present but empty in arquivo.ini still hides
    // padroes.ini.
    if (ini.ValueExists(secao, chave)) return ini.ReadString(secao, chave, QString());
    return ValorPadrao(secao, chave, seAusente);
}

std::optional<qint64> InteiroDeTexto(const QString& texto, qint64 minimo, qint64 maximo) {
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok || v < minimo || v > maximo) return std::nullopt;
    return v;
}

std::optional<qint64> InteiroConfiguracao(const QString& secao, const QString& chave, qint64 minimo, qint64 maximo) {
    return InteiroDeTexto(ValorConfiguracao(secao, chave), minimo, maximo);
}

qint64 LimiteConfiguracaoMiB(const QString& secao, const QString& chave, qint64 padraoMiB) {
    constexpr qint64 Mega = 1024 * 1024;
    // The upper bound keeps the multiplication by Mega from overflowing. For example, "64" gives
    // 67108864 bytes, while "0" or "abc" yields padraoMiB times Mega.
    return InteiroConfiguracao(secao, chave, 1, std::numeric_limits<qint64>::max() / Mega - 1).value_or(padraoMiB) *
           Mega;
}

void DefinePastaPrograma(const QString& pasta) {
    // The path is stored absolute, so later working-directory changes do not move it.
    pastaDefinida() = pasta.isEmpty() ? QString() : QDir(pasta).absolutePath();
}
