/*
 * Gathers the program's shared helpers. The error log appends framed entries to a file named after
 * the executable, writing under one mutex with a clock that tests can replace. Its date-time text
 * follows the platform's format notation and separators. The rest trims the heap, ends processes
 * by name or path, and fetches, unpacks and starts the support tool. The tool's archive is
 * downloaded with a progress window and kept only when it passes the checksum or HTTPS check.
 */
#include "utilitarios/funcoesuteis.h"

#include "servicos/baixahttp.h"
#include "plataforma/excecao.h"
#include "plataforma/formatos.h"
#include "plataforma/padroes.h"
#include "servicos/processos.h"
#include "servicos/zip.h"
#include "utilitarios/baixacomprogresso.h"
#include "utilitarios/guardaerro.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>

#include <mutex>
#include <malloc.h>

// ---- error log ----------------------------------------------------------

namespace {

// The error log may be written from any thread: one entry at a time, and
// the clock read under the same lock.
std::mutex& travaLog() {
    static std::mutex m;
    return m;
}

// An empty function means the system clock; DefineRelogioLogErro swaps it under the log's lock.
std::function<QDateTime()>& relogio() {
    static std::function<QDateTime()> r;
    return r;
}

QDateTime agora() { return relogio() ? relogio()() : QDateTime::currentDateTime(); }

QString doisDigitos(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Date-time text of a format in the platform's notation (d, m, yy, h, n, s,
// z, "/" and ":" as the system separators, quoted literals).
QString formata(const QString& formato, const QDateTime& quando) {
    const TFormatSettings& fs = FormatSettings();
    const QDate d = quando.date();
    const QTime t = quando.time();
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    QString r;
    bool depoisDeHora = false;
    qsizetype i = 0;
    while (i < formato.size()) {
        const QChar c = formato[i].toLower();
        qsizetype n = 1;
        while (i + n < formato.size() && formato[i + n].toLower() == c) ++n;
        if (c == QLatin1Char('d')) {
            if (n == 1) r += QString::number(d.day());
            else if (n == 2) r += doisDigitos(d.day());
            else if (n == 3) r += brasil.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else r += brasil.dayName(d.dayOfWeek(), QLocale::LongFormat);
            depoisDeHora = false;
        } else if (c == QLatin1Char('m')) {
            if (depoisDeHora && n <= 2) r += n == 1 ? QString::number(t.minute()) : doisDigitos(t.minute());
            else if (n == 1) r += QString::number(d.month());
            else if (n == 2) r += doisDigitos(d.month());
            else if (n == 3) r += brasil.monthName(d.month(), QLocale::ShortFormat);
            else r += brasil.monthName(d.month(), QLocale::LongFormat);
            depoisDeHora = false;
        } else if (c == QLatin1Char('y')) {
            // One or two y's give the last two digits of the year; three or more give four digits,
            // zero-padded.
            r += n <= 2 ? doisDigitos(d.year() % 100) : QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            depoisDeHora = false;
        } else if (c == QLatin1Char('h')) {
            r += n == 1 ? QString::number(t.hour()) : doisDigitos(t.hour());
            depoisDeHora = true;
        } else if (c == QLatin1Char('n')) {
            r += n == 1 ? QString::number(t.minute()) : doisDigitos(t.minute());
            depoisDeHora = false;
        } else if (c == QLatin1Char('s')) {
            r += n == 1 ? QString::number(t.second()) : doisDigitos(t.second());
            depoisDeHora = false;
        } else if (c == QLatin1Char('z')) {
            r += n >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Text up to the matching quote is copied literally. A quote with no match takes the
            // rest of the format.
            const qsizetype fim = formato.indexOf(formato[i], i + 1);
            const qsizetype ate = fim < 0 ? formato.size() : fim;
            r += formato.mid(i + 1, ate - i - 1);
            i = fim < 0 ? formato.size() : fim + 1;
            continue;
        } else {
            // Any other character is copied one at a time, so repeated separators are each
            // translated.
            n = 1;
            if (c == QLatin1Char('/')) r += fs.DateSeparator;
            else if (c == QLatin1Char(':')) r += fs.TimeSeparator;
            else r += formato[i];
        }
        i += n;
    }
    return r;
}

// Seventy dashes open and close every log entry.
const QString Tracos(70, QLatin1Char('-'));

}  // namespace

QString TextoDataHoraSistema(const QDateTime& quando) {
    return formata(FormatSettings().ShortDateFormat, quando) + QLatin1Char(' ') +
           formata(FormatSettings().LongTimeFormat, quando);
}

// Only "/", " " and ":" are replaced. Example: "09:05:03" becomes "09-05-03", for use in file
// names.
QString CarimboArquivo(const QDateTime& quando) {
    QString s = TextoDataHoraSistema(quando);
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    s.replace(QLatin1Char(':'), QLatin1Char('-'));
    return s;
}

QString CaminhoLogErro() {
    // completeBaseName drops only the last suffix of the executable, so a name ending in ".exe"
    // yields "<name>.log" in the program folder.
    return PastaPrograma() + QFileInfo(CaminhoExecutavel()).completeBaseName() + QStringLiteral(".log");
}

QString EntradaLogErro(const QDateTime& quando, const QString& pastaPrograma, const QString& modulo,
                       const QString& tabela, const QString& rotina, const QString& mensagem) {
    QString pasta = pastaPrograma;
    // A missing trailing slash is added so that the "Foto" path joins correctly. Lines end in
    // CRLF.
    if (!pasta.endsWith(QLatin1Char('/'))) pasta += QLatin1Char('/');
    const QString fim = QStringLiteral("\r\n");
    return Tracos + fim +
           QStringLiteral("Data / Hora : ") + TextoDataHoraSistema(quando) + fim +
           QStringLiteral("Modulo      : ") + modulo + fim +
           QStringLiteral("Tabela      : ") + tabela + fim +
           QStringLiteral("Função      : ") + rotina + fim +
           QStringLiteral("Foto        : ") + pasta + QStringLiteral("LOG/") + modulo + QLatin1Char('_') +
               CarimboArquivo(quando) + QStringLiteral(".bmp") + fim +
           QStringLiteral("Erro        : ") + mensagem + fim +
           Tracos + fim;
}

void DefineRelogioLogErro(std::function<QDateTime()> r) {
    std::lock_guard trava(travaLog());
    relogio() = std::move(r);
}

void GravaLogErro(const QString& modulo, const QString& tabela, const QString& rotina, const QString& mensagem,
                  bool mostra) {
    const QString caminho = CaminhoLogErro();
    const QString pasta = PastaPrograma();
    const QString pastaLog = pasta + QStringLiteral("LOG");
    QString falha;
    // The lock covers the folder check, the clock read and the append, so entries from different
    // threads never interleave.
    std::unique_lock trava(travaLog());
    // The folder comes first: when it cannot be made, nothing is written.
    if (!QDir().mkpath(pastaLog)) {
        falha = QStringLiteral("Não foi possível criar a pasta %1").arg(pastaLog);
    } else {
        const QByteArray entrada = EntradaLogErro(agora(), pasta, modulo, tabela, rotina, mensagem).toUtf8();
        QFile log(caminho);
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
            falha = log.errorString();
        else if (log.write(entrada) != entrada.size() || !log.flush())
            falha = log.errorString();
        log.close();
    }
    // The lock is released before the alert, so a modal alert never blocks another thread's entry.
    // The alert shows even when writing failed, and only after it is closed is EInOutError raised.
    trava.unlock();
    if (mostra) ExibeAlerta(mensagem, TAPressioneESC);
    if (!falha.isEmpty())
        throw EInOutError(QStringLiteral("Não foi possível gravar o log de erros %1: %2").arg(caminho, falha));
}

// ---- memory ------------------------------------------------------------

void LiberaMemoria() {
    // malloc_trim(0) hands freed heap memory back to the system; the events are then processed so
    // the windows stay responsive.
    GuardaErro(QStringLiteral("Funcoes"), QString(), QStringLiteral("LiberaMemoria"), [] { malloc_trim(0); });
    QCoreApplication::processEvents();
}

// ---- processes and the remote-support tool -----------------------------

bool FinalizaProcesso(const QString& nome) {
    bool resultado = false;
    // Every process whose name or full path matches, ignoring case, is ended. The value returned
    // reflects only the last match and is false when none matches.
    for (const TProcesso& p : ListaProcessos()) {
        if (p.nome.compare(nome, Qt::CaseInsensitive) == 0 || p.caminho.compare(nome, Qt::CaseInsensitive) == 0)
            resultado = TerminaProcesso(p.pid);
    }
    return resultado;
}

qint64 LimiteDownloadSuporte() {
    // Read from [suporte] limitedownloadmb, with 256 given as the default.
    return LimiteConfiguracaoMiB(QStringLiteral("suporte"), QStringLiteral("limitedownloadmb"), 256);
}

QString NomeExecutavelSuporte() { return QStringLiteral("PavikSuporte"); }
QString NomeArquivoSuporte() { return QStringLiteral("PavikSuporte.zip"); }

namespace {

// Fetches the tool's archive; true when a trusted archive was saved.
bool baixaArquivoSuporte(const QString& destino) {
    const QString url = ValorConfiguracao(QStringLiteral("suporte"), QStringLiteral("url"));
    const QString esperado = ValorConfiguracao(QStringLiteral("suporte"), QStringLiteral("sha256")).trimmed();
    // No URL configured means no download is attempted.
    if (url.isEmpty()) return false;
    try {
        // Off the window's thread, with progress and "Cancelar": the archive
        // is large and the windows must stay painted meanwhile.
        const TResultadoBaixa r = BaixaHttpComProgresso(
            url, QStringLiteral("Baixando a ferramenta de suporte (%1)...").arg(NomeArquivoSuporte()), 120,
            LimiteDownloadSuporte());
        // A configured checksum must match; without one only verified HTTPS
        // is trusted.
        if (!esperado.isEmpty()) {
            const QByteArray hash = QCryptographicHash::hash(r.dados, QCryptographicHash::Sha256).toHex();
            // The hex digests are compared ignoring case, so a checksum configured in upper case
            // still matches.
            if (hash.compare(esperado.toLatin1(), Qt::CaseInsensitive) != 0) return false;
        } else if (!r.tlsVerificado) {
            return false;
        }
        QSaveFile f(destino);
        // QSaveFile writes to a temporary file and replaces the destination only on commit, so a
        // failed write leaves no partial archive.
        if (!f.open(QIODevice::WriteOnly) || f.write(r.dados) != r.dados.size()) return false;
        return f.commit();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void ExecutaSuporte() {
    // A click while the archive is still coming (its window shows only after
    // a moment) does not start a second download.
    static bool emAndamento = false;
    if (emAndamento) return;
    emAndamento = true;
    // The destructor clears the flag on every exit, including an exception.
    struct Fim {
        ~Fim() { emAndamento = false; }
    } fim;

    const QString pasta = PastaPrograma();
    const QString arquivo = pasta + NomeArquivoSuporte();

    // Ending the process closes its windows too: there is no window to look
    // for by caption.
    FinalizaProcesso(NomeExecutavelSuporte() + QStringLiteral(".exe"));
    FinalizaProcesso(NomeExecutavelSuporte());

    // The download and unpacking happen only when the archive is absent. An archive already
    // present is not unpacked again, and the existing program is started.
    if (!QFile::exists(arquivo) && baixaArquivoSuporte(arquivo)) {
        try {
            ExtraiZip(arquivo, pasta);
        } catch (const std::exception&) {
            // A refused or broken archive is not kept, so the next call
            // fetches it again.
            QFile::remove(arquivo);
        }
    }

    // The program may be on disk with or without ".exe". Owner execute permission is added when
    // missing, so an unpacked file can be started.
    QString programa = pasta + NomeExecutavelSuporte();
    if (!QFile::exists(programa) && QFile::exists(programa + QStringLiteral(".exe")))
        programa += QStringLiteral(".exe");
    if (QFile::exists(programa) && !(QFile::permissions(programa) & QFileDevice::ExeOwner))
        QFile::setPermissions(programa, QFile::permissions(programa) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    // A failure to start is not reported.
    QProcess::startDetached(programa, QStringList(), pasta);
}
