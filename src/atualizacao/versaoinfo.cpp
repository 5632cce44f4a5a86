/*
 * Reads and writes a version block embedded in a file: UTF-8 key=value lines between a start
 * marker and an end marker. LeBlocoVersaoArquivo maps or reads the file and passes its bytes to
 * LeBlocoVersao. TArquivoInfo reads a file's block on its first GetValue, caches it, and derives
 * the product name and major version from it. TListaArquivos gathers executable files and can drop
 * those whose product name is already present.
 */
#include "atualizacao/versaoinfo.h"

#include "atualizacao/servicoatualizacao.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The markers are kept scrambled in the code so that the reader's own
// executable does not carry them in the clear (only a real block does).
QByteArray desembaralha(const char* s, int n) {
    QByteArray r(s, n);
    // Each byte is XORed with one fixed constant, which turns the stored arrays into the marker
    // bytes at run time.
    for (auto& c : r) c = static_cast<char>(c ^ 0x5A);
    return r;
}

const QByteArray& marcaInicio() {
    // "\x01PAVIK-VERSAO-INICIO\x02"
    static const char m[] = {0x5B, 0x0A, 0x1B, 0x0C, 0x13, 0x11, 0x77, 0x0C, 0x1F, 0x08, 0x09,
                             0x1B, 0x15, 0x77, 0x13, 0x14, 0x13, 0x19, 0x13, 0x15, 0x58};
    static const QByteArray r = desembaralha(m, sizeof m);
    return r;
}

const QByteArray& marcaFim() {
    // "\x02PAVIK-VERSAO-FIM\x01"
    static const char m[] = {0x58, 0x0A, 0x1B, 0x0C, 0x13, 0x11, 0x77, 0x0C, 0x1F,
                             0x08, 0x09, 0x1B, 0x15, 0x77, 0x1C, 0x13, 0x17, 0x5B};
    static const QByteArray r = desembaralha(m, sizeof m);
    return r;
}

constexpr qsizetype kTamanhoMaximoBloco = 8192;

}  // namespace

QByteArray MontaBlocoVersao(const QMap<QString, QString>& valores) {
    QByteArray corpo;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        corpo += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    return marcaInicio() + corpo + marcaFim();
}

QMap<QString, QString> LeBlocoVersao(QByteArrayView dados) {
    QMap<QString, QString> valores;
    const qsizetype ini = dados.indexOf(marcaInicio());
    if (ini < 0) return valores;
    const qsizetype corpo = ini + marcaInicio().size();
    // The end marker is searched for only within 8192 bytes after the start marker; a start marker
    // with no end marker that close gives an empty map.
    const QByteArrayView resto = dados.sliced(corpo, std::min(kTamanhoMaximoBloco, dados.size() - corpo));
    const qsizetype fim = resto.indexOf(marcaFim());
    if (fim < 0) return valores;
    for (const QByteArray& linha : resto.first(fim).toByteArray().split('\n')) {
        const qsizetype igual = linha.indexOf('=');
        // Lines with no "=" or with an empty key are skipped. Only the first "=" splits, so a
        // value may contain "=". A repeated key keeps its last value.
        if (igual <= 0) continue;
        valores.insert(QString::fromUtf8(linha.left(igual)), QString::fromUtf8(linha.mid(igual + 1)));
    }
    return valores;
}

QMap<QString, QString> LeBlocoVersaoArquivo(const QString& arquivo) {
    const QFileInfo info(arquivo);
    // Empty files and files over 512 MiB give an empty map.
    if (!info.isFile() || info.size() <= 0 || info.size() > (qint64(512) << 20)) return {};
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Mapping avoids copying the file; if mapping fails, the whole file is read into memory
    // instead.
    if (uchar* p = f.map(0, f.size())) {
        auto r = LeBlocoVersao(QByteArrayView(reinterpret_cast<const char*>(p), f.size()));
        f.unmap(p);
        return r;
    }
    return LeBlocoVersao(f.readAll());
}

bool EhArquivoExecutavel(const QString& caminho) {
    const QFileInfo info(caminho);
    if (!info.isFile()) return false;
    if (info.suffix().toUpper() == QLatin1String("EXE")) return true;
    // A file without an EXE suffix counts only when its owner execute bit is set.
    return info.permissions().testFlag(QFileDevice::ExeOwner);
}

QString MapeiaNomeProduto(const QString& nome) {
    if (nome == QLatin1String("Pavik Retaguarda")) return QStringLiteral("PavikRetaguarda");
    if (nome == QLatin1String("PavikNFCe") || nome == QLatin1String("PavikNFCE")) return QStringLiteral("PavikPDV");
    return nome;
}

int VersaoPrincipal(const QString& fileVersion) {
    const qsizetype ponto = fileVersion.indexOf(u'.');
    const QString parte = ponto < 0 ? fileVersion : fileVersion.left(ponto);
    bool ok = false;
    const int v = parte.trimmed().toInt(&ok);
    return ok ? v : 0;
}

TArquivoInfo::TArquivoInfo(QString arquivo) : arquivo_(std::move(arquivo)) {}

QString TArquivoInfo::GetValue(const QString& chave) {
    if (!lido_) {
        valores_ = LeBlocoVersaoArquivo(arquivo_);
        lido_ = true;
    }
    return valores_.value(chave);
}

QString TArquivoInfo::GetOriginalProductName() { return GetValue("ProductName"); }
QString TArquivoInfo::GetProductName() { return MapeiaNomeProduto(GetOriginalProductName()); }
int TArquivoInfo::GetVersao() { return VersaoPrincipal(GetFileVersion()); }

// False when there is no service answer; an equal version is not an update.
bool TArquivoInfo::PossuiAtualizacao() { return FPrograma && GetVersao() < FPrograma->Versao; }

void TListaArquivos::AddArquivo(const QString& caminho, bool testaDuplicados) {
    if (caminho.trimmed().isEmpty() || !EhArquivoExecutavel(caminho)) return;
    auto novo = std::make_shared<TArquivoInfo>(caminho);
    if (testaDuplicados) {
        const QString nome = novo->GetProductName();
        for (const auto& a : arquivos_)
            if (a->GetProductName().compare(nome, Qt::CaseInsensitive) == 0) return;
    }
    arquivos_ << novo;
}
