/*
 * Unpacks a zip archive with libzip in two passes. The first pass reads every entry's declared
 * size and name. It rejects the archive before anything is written if the sizes add up past the
 * limit or a name could leave the destination. The second pass writes each file through QSaveFile
 * and counts the bytes actually read, so an archive that understates its sizes still stops at the
 * limit. FechaZip and FechaArquivo release libzip's handles when an exception leaves early.
 * zip_discard closes the read-only archive without writing anything back.
 */
#include "servicos/zip.h"

#include "plataforma/padroes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <sys/stat.h>

namespace {
struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaArquivo {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// True when `caminho` is `pasta` itself or lies below it.
bool dentro(const QString& pasta, const QString& caminho) {
    // Adding the slash before comparing keeps "/x/ab" from passing as lying inside "/x/a".
    return caminho == pasta || caminho.startsWith(pasta + QLatin1Char('/'));
}
}  // namespace

qint64 LimiteDescompactacao() {
    return LimiteConfiguracaoMiB(QStringLiteral("arquivos"), QStringLiteral("limitedescompactacaomb"), 1024);
}

bool EntradaZipSegura(const QString& nome) {
    if (nome.isEmpty() || nome.contains(QChar(0))) return false;
    if (nome.startsWith(QLatin1Char('/')) || nome.startsWith(QLatin1Char('\\'))) return false;
    if (nome.size() >= 2 && nome[1] == QLatin1Char(':')) return false;  // C:...
    // Backslashes count as separators too, so "a\..\x" is refused just like "a/../x".
    const QStringList partes = QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    for (const QString& p : partes)
        if (p == QLatin1String("..")) return false;
    return true;
}

QStringList ExtraiZip(const QString& arquivo, const QString& pastaDestino, qint64 limiteTotal) {
    int erro = 0;
    std::unique_ptr<zip_t, FechaZip> z(zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, erro);
        const QString motivo = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw EZipError(QStringLiteral("Não foi possível abrir o arquivo compactado %1: %2").arg(arquivo, motivo));
    }
    if (!QDir().mkpath(pastaDestino))
        throw EZipError(QStringLiteral("Não foi possível criar a pasta %1").arg(pastaDestino));
    // The canonical path resolves any links in pastaDestino itself, so every later check compares
    // real locations.
    const QString raiz = QFileInfo(pastaDestino).canonicalFilePath();

    struct Entrada {
        zip_uint64_t indice;
        QString nome;
        bool pasta;
        bool executavel;
    };
    const auto excedeu = [&] {
        return EZipError(QStringLiteral("O arquivo compactado %1 passa do limite de %2 bytes descompactados")
                             .arg(arquivo)
                             .arg(limiteTotal));
    };
    QList<Entrada> entradas;
    qint64 declarado = 0;
    const zip_int64_t total = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < total; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
            // The cap keeps a declared size beyond qint64's range from turning negative in the
            // cast and shrinking the sum.
            declarado += static_cast<qint64>(std::min<zip_uint64_t>(st.size, std::numeric_limits<qint64>::max() / 2));
            if (declarado > limiteTotal) throw excedeu();
        }
        const char* bruto = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        const QString nome = bruto ? QString::fromUtf8(bruto) : QString();
        // The name is checked twice: once by its text, and once by cleaning the joined path and
        // testing that it still lies under raiz.
        if (!EntradaZipSegura(nome) || !dentro(raiz, QDir::cleanPath(raiz + QLatin1Char('/') + nome)))
            throw EZipError(QStringLiteral("Entrada inválida no arquivo compactado %1: %2").arg(arquivo, nome));
        zip_uint8_t sistema = 0;
        zip_uint32_t atributos = 0;
        zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &sistema, &atributos);
        // In archives made on Unix, the upper 16 bits of the external attributes hold the file
        // mode. Entries from other systems get 0 and so are never made executable.
        const mode_t modo = sistema == ZIP_OPSYS_UNIX ? static_cast<mode_t>(atributos >> 16) : 0;
        const QString normal = QString(nome).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A name ending in '/' marks a folder entry; the second pass only creates its folder.
        entradas.append({static_cast<zip_uint64_t>(i), normal, normal.endsWith(QLatin1Char('/')),
                         (modo & S_IXUSR) != 0});
    }

    QStringList gravados;
    qint64 escritos = 0;
    for (const Entrada& e : entradas) {
        const QString destino = QDir::cleanPath(raiz + QLatin1Char('/') + e.nome);
        const QString pasta = e.pasta ? destino : QFileInfo(destino).absolutePath();
        if (!QDir().mkpath(pasta))
            throw EZipError(QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
        // A link already inside the folder must not carry the files elsewhere.
        if (!dentro(raiz, QFileInfo(pasta).canonicalFilePath()))
            throw EZipError(QStringLiteral("Entrada inválida no arquivo compactado %1: %2").arg(arquivo, e.nome));
        if (e.pasta) continue;
        // A link already sitting at the destination is removed, so the file written there is a
        // plain one rather than the link's target.
        if (QFileInfo(destino).isSymLink()) QFile::remove(destino);

        std::unique_ptr<zip_file_t, FechaArquivo> f(zip_fopen_index(z.get(), e.indice, 0));
        if (!f)
            throw EZipError(QStringLiteral("Não foi possível ler %1 de %2").arg(e.nome, arquivo));
        // QSaveFile writes to a temporary file and replaces destino only on commit. An exception
        // thrown before commit leaves any earlier file at destino as it was.
        QSaveFile saida(destino);
        if (!saida.open(QIODevice::WriteOnly))
            throw EZipError(QStringLiteral("Não foi possível gravar %1: %2").arg(destino, saida.errorString()));
        char bloco[65536];
        zip_int64_t lidos = 0;
        while ((lidos = zip_fread(f.get(), bloco, sizeof bloco)) > 0) {
            escritos += lidos;
            // escritos runs across all entries, so the limit applies to the archive as a whole,
            // not to each file.
            if (escritos > limiteTotal) throw excedeu();  // the unfinished file is discarded
            if (saida.write(bloco, lidos) != lidos) break;
        }
        if (lidos < 0)
            throw EZipError(QStringLiteral("Não foi possível ler %1 de %2").arg(e.nome, arquivo));
        if (!saida.commit())
            throw EZipError(QStringLiteral("Não foi possível gravar %1: %2").arg(destino, saida.errorString()));
        if (e.executavel) {
            // Only the owner's execute bit is added; the other permissions stay as QSaveFile
            // created them.
            QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        }
        gravados.append(destino);
    }
    return gravados;
}
