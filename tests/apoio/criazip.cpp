#include "criazip.h"

#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>
#include <cstring>

bool CriaZipTeste(const QString& caminho, const QList<EntradaTeste>& entradas) {
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) return false;
    for (const EntradaTeste& e : entradas) {
        void* copia = malloc(static_cast<size_t>(e.conteudo.size()) + 1);
        memcpy(copia, e.conteudo.constData(), static_cast<size_t>(e.conteudo.size()));
        zip_source_t* fonte = zip_source_buffer(z, copia, static_cast<zip_uint64_t>(e.conteudo.size()), 1);
        const zip_int64_t i = zip_file_add(z, e.nome.constData(), fonte, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (i < 0) {
            zip_source_free(fonte);
            zip_discard(z);
            return false;
        }
        if (e.modo != 0)
            zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(e.modo) << 16);
    }
    return zip_close(z) == 0;
}

QByteArray MontaZipTeste(const QList<EntradaTeste>& entradas) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath("a.zip");
    if (!CriaZipTeste(caminho, entradas)) return {};
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
