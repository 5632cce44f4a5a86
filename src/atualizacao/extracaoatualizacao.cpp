#include "atualizacao/extracaoatualizacao.h"

#include "atualizacao/versaoinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <zip.h>

namespace {

bool nomeSeguro(const QString& nome) {
    if (nome.isEmpty() || nome.startsWith(u'/') || nome.startsWith(u'\\') || nome.contains(u':')) return false;
    for (const QString& parte : QString(nome).replace(u'\\', u'/').split(u'/'))
        if (parte == QLatin1String("..")) return false;
    return true;
}

struct Zip {
    zip_t* z = nullptr;
    ~Zip() {
        if (z) zip_discard(z);
    }
};

}  // namespace

bool ExtraiArquivoAtualizacao(const QString& arquivoZip, const QString& pasta) {
    int erro = 0;
    Zip zip;
    zip.z = zip_open(QFile::encodeName(arquivoZip).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!zip.z) return false;
    const zip_int64_t n = zip_get_num_entries(zip.z, 0);
    if (n <= 0) return false;
    QStringList nomes;
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* nome = zip_get_name(zip.z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!nome) return false;
        const QString q = QString::fromUtf8(nome);
        if (!nomeSeguro(q)) return false;
        nomes << q;
    }
    const QDir destino(pasta);
    const QString raiz = QDir::cleanPath(destino.absolutePath()) + u'/';
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString& nome = nomes[static_cast<qsizetype>(i)];
        const QString alvo = QDir::cleanPath(destino.absoluteFilePath(nome));
        if (!(alvo + u'/').startsWith(raiz)) return false;
        if (nome.endsWith(u'/')) {
            QDir().mkpath(alvo);
            continue;
        }
        QDir().mkpath(QFileInfo(alvo).absolutePath());
        zip_file_t* f = zip_fopen_index(zip.z, static_cast<zip_uint64_t>(i), 0);
        if (!f) return false;
        QFile saida(alvo);
        bool ok = saida.open(QIODevice::WriteOnly | QIODevice::Truncate);
        char buf[65536];
        zip_int64_t lidos = 0;
        while (ok && (lidos = zip_fread(f, buf, sizeof buf)) > 0)
            ok = saida.write(buf, lidos) == lidos;
        if (lidos < 0) ok = false;
        zip_fclose(f);
        saida.close();
        if (!ok) return false;
        if (!LeBlocoVersaoArquivo(alvo).value(QStringLiteral("ProductName")).isEmpty())
            QFile::setPermissions(alvo, QFile::permissions(alvo) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    return true;
}
