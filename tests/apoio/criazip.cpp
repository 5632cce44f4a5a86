/*
 * Builds zip archives for tests with libzip and, when asked, makes entries lie about their
 * unpacked size. CriaZipTeste adds each entry from a private copy of its bytes and sets its unix
 * mode. It then closes the archive and, only if some entry declares a size, reads the finished
 * file back and patches the size fields in place through declaraTamanhos. MontaZipTeste runs the
 * same steps in a temporary folder and returns the file's bytes.
 */
#include "criazip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads `bytes` bytes at pos as a little-endian number, as zip headers store them: bytes 0x34 0x12
// give 0x1234.
quint32 le(const QByteArray& b, qsizetype pos, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<quint8>(b[pos + i]);
    return v;
}

// Writes v as four little-endian bytes over pos to pos+3; the array must already reach that far,
// since the bytes are overwritten, not appended.
void poe32(QByteArray& b, qsizetype pos, quint32 v) {
    for (int i = 0; i < 4; ++i) b[pos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rewrites the unpacked size of the entries that declare one of their own,
// in the central directory and in the local header. False when the archive
// is not laid out as expected.
bool declaraTamanhos(QByteArray& zip, const QList<EntradaTeste>& entradas) {
    // The end-of-central-directory record is searched from the back and must hold its 22 fixed
    // bytes; it gives the entry count at offset 10 and the start of the central directory at
    // offset 16.
    const qsizetype fim = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (fim < 0 || fim + 22 > zip.size()) return false;
    const quint32 registros = le(zip, fim + 10, 2);
    qsizetype pos = le(zip, fim + 16, 4);
    for (quint32 r = 0; r < registros; ++r) {
        // Each central header has 46 fixed bytes before its name, extra field and comment; its
        // uncompressed size sits at 24 and its local header's offset at 42, and the local header
        // keeps its own size field at 22.
        if (pos + 46 > zip.size() || zip.mid(pos, 4) != QByteArray("PK\x01\x02", 4)) return false;
        const qsizetype tamNome = le(zip, pos + 28, 2), tamExtra = le(zip, pos + 30, 2);
        const qsizetype tamComentario = le(zip, pos + 32, 2);
        const QByteArray nome = zip.mid(pos + 46, tamNome);
        const qsizetype local = le(zip, pos + 42, 4);
        for (const EntradaTeste& e : entradas) {
            // Entries match by exact name; an entry left at -1 keeps the size libzip wrote.
            if (e.nome != nome || e.tamanhoDeclarado < 0) continue;
            if (zip.mid(local, 4) != QByteArray("PK\x03\x04", 4)) return false;
            poe32(zip, pos + 24, static_cast<quint32>(e.tamanhoDeclarado));
            poe32(zip, local + 22, static_cast<quint32>(e.tamanhoDeclarado));
        }
        pos += 46 + tamNome + tamExtra + tamComentario;
    }
    return true;
}

}  // namespace

bool CriaZipTeste(const QString& caminho, const QList<EntradaTeste>& entradas) {
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return false;
    for (const EntradaTeste& e : entradas) {
        // The extra byte keeps the allocation non-zero for empty content; passing 1 as the last
        // argument of zip_source_buffer makes libzip free the copy itself.
        void* copia = malloc(static_cast<size_t>(e.conteudo.size()) + 1);
        memcpy(copia, e.conteudo.constData(), static_cast<size_t>(e.conteudo.size()));
        zip_source_t* fonte = zip_source_buffer(z, copia, static_cast<zip_uint64_t>(e.conteudo.size()), 1);
        // ZIP_FL_OVERWRITE makes a later entry with the same name replace the earlier one instead
        // of failing.
        const zip_int64_t i = zip_file_add(z, e.nome.constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(fonte);
            zip_discard(z);
            return false;
        }
        // The unix mode goes in the high 16 bits of the external attributes: 0100644 is 0x81A4 and
        // is stored as 0x81A40000.
        if (e.modo != 0)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(e.modo) << 16);
    }
    if (zip_close(z) != 0) return false;
    // Patching needs the bytes zip_close wrote, so an archive whose sizes are all true is finished
    // here.
    if (std::none_of(entradas.begin(), entradas.end(), [](const EntradaTeste& e) { return e.tamanhoDeclarado >= 0; }))
        return true;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    if (!declaraTamanhos(bytes, entradas)) return false;
    // Sizes are overwritten in place, so the length is unchanged and writing from the start covers
    // the whole file.
    f.seek(0);
    return f.write(bytes) == bytes.size();
}

QByteArray MontaZipTeste(const QList<EntradaTeste>& entradas) {
    // The folder and the archive in it are removed when dir goes out of scope, which happens only
    // after the bytes are read.
    QTemporaryDir dir;
    const QString caminho = dir.filePath("a.zip");
    if (!CriaZipTeste(caminho, entradas)) return {};
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
