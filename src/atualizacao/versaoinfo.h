#pragma once
// Version information of the family's executables. Our executables carry a
// small marker-delimited block of "Key=Value" lines (ProductName,
// FileVersion, InternalName, ...) that the build embeds (see
// cmake/VersaoInfo.cmake); it is read here from the file, without running it.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <memory>

struct TPrograma;

// The block as the build writes it, for the given values (tests craft files
// with it).
QByteArray MontaBlocoVersao(const QMap<QString, QString>& valores);
// Values of the first block found in the bytes (empty when none).
QMap<QString, QString> LeBlocoVersao(QByteArrayView dados);
// The same for a file (regular files up to 512 MB; anything else: empty).
QMap<QString, QString> LeBlocoVersaoArquivo(const QString& arquivo);

// A regular file that counts as an executable of the family: a ".exe" name,
// or owner-executable permission.
bool EhArquivoExecutavel(const QString& caminho);

class TArquivoInfo {
public:
    explicit TArquivoInfo(QString arquivo);

    QString GetValue(const QString& chave);
    QString GetProductName();          // mapped (see below)
    QString GetOriginalProductName();  // as stored
    int GetVersao();                   // major version of FileVersion, 0 when not a number
    bool PossuiAtualizacao();
    const QString& GetFilename() const { return arquivo_; }
    void SetAtualizado(bool v) { fAtualizado_ = v; }

    QString GetComments() { return GetValue("Comments"); }
    QString GetCompanyName() { return GetValue("CompanyName"); }
    QString GetDescription() { return GetValue("FileDescription"); }
    QString GetInternalName() { return GetValue("InternalName"); }
    QString GetLegalCopyright() { return GetValue("LegalCopyright"); }
    QString GetLegalTrademarks() { return GetValue("LegalTrademarks"); }
    QString GetOriginalFilename() { return GetValue("OriginalFilename"); }
    QString GetProductVersion() { return GetValue("ProductVersion"); }
    QString GetFileVersion() { return GetValue("FileVersion"); }

    std::shared_ptr<TPrograma> FPrograma;  // service answer for this file, if any

private:
    QString arquivo_;
    bool lido_ = false;
    QMap<QString, QString> valores_;
    bool fAtualizado_ = false;
};

// Stored product names that other builds of the family use for the same product.
QString MapeiaNomeProduto(const QString& nome);
// Major version of a FileVersion text ("10.0.0.0" gives 10; 0 when not a number).
int VersaoPrincipal(const QString& fileVersion);

class TListaArquivos {
public:
    // Adds an executable (ignored when the path is blank, the file is missing
    // or not an executable; with testaDuplicados, also when a listed file has
    // the same mapped product name, ignoring case).
    void AddArquivo(const QString& caminho, bool testaDuplicados);
    QList<std::shared_ptr<TArquivoInfo>>& GetArquivos() { return arquivos_; }

private:
    QList<std::shared_ptr<TArquivoInfo>> arquivos_;
};
