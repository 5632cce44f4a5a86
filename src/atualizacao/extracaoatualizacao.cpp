#include "atualizacao/extracaoatualizacao.h"

#include "atualizacao/versaoinfo.h"
#include "servicos/zip.h"

#include <QFile>

bool ExtraiArquivoAtualizacao(const QString& arquivoZip, const QString& pasta) {
    QStringList escritos;
    try {
        escritos = ExtraiZip(arquivoZip, pasta);
    } catch (const std::exception&) {
        return false;
    }
    if (escritos.isEmpty()) return false;
    // Programs of the family keep the right to run even when the archive did
    // not record it.
    for (const QString& arquivo : escritos)
        if (!LeBlocoVersaoArquivo(arquivo).value(QStringLiteral("ProductName")).isEmpty())
            QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}
