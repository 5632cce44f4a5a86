#pragma once
// Ini files (section / key = value), read and written the way the Windows
// profile API does it: section and key names ignore case, blanks around names
// and values are dropped, a value wrapped in double quotes loses the quotes.
// The file is plain text: UTF-16 when it opens with a UTF-16 byte-order mark
// (little- or big-endian, the "Unicode" of a Windows editor), otherwise
// UTF-8 when it is valid UTF-8 (with or without its mark) and Windows-1252
// when not (a file written by a Windows program). It is read again on every
// call, so two objects over the same file always agree. A missing file reads
// as empty (every read returns its default, nothing is raised). So does a
// file that is there but cannot be read, or is not text (a control character
// other than tab, the line ends, vertical tab, form feed and the end-of-file
// mark 26: a binary file, NUL bytes without a UTF-16 mark; or a UTF-16 one
// that does not decode); it is never written (EIniFileException), and
// ProblemaLeitura says what is wrong with it, for the one who reads a
// setting that matters. Writing keeps every other line of the file as it was
// (comments, unknown sections, blank lines, the line-end style, the
// encoding: a UTF-16 file stays in it with its mark; a file read as
// Windows-1252 stays in it unless a value written holds a character it has
// not, and then the whole file becomes UTF-8) and replaces the file in one
// step.
#include "plataforma/excecao.h"

#include <QString>
#include <QStringList>

// Raised when the ini file cannot be written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

class TIniFile {
public:
    explicit TIniFile(QString caminho);

    const QString& FileName() const { return caminho_; }

    QString ReadString(const QString& secao, const QString& chave, const QString& padrao) const;
    // The value as a whole number (decimal, or hexadecimal with "$" or "0x");
    // anything else, including an empty value, gives the default.
    int ReadInteger(const QString& secao, const QString& chave, int padrao) const;
    // The value read as an integer: 0 is false, any other number true; a value
    // that is not a number gives the default.
    bool ReadBool(const QString& secao, const QString& chave, bool padrao) const;

    void WriteString(const QString& secao, const QString& chave, const QString& valor);
    void WriteInteger(const QString& secao, const QString& chave, int valor);
    // Written as "1" or "0".
    void WriteBool(const QString& secao, const QString& chave, bool valor);

    // Empty when the file can be read or does not exist; otherwise, for a
    // person, that it cannot be read, where it is and why: "O arquivo de
    // configuração <path> não pode ser lido: o arquivo não é de texto."
    QString ProblemaLeitura() const;

    bool SectionExists(const QString& secao) const;
    bool ValueExists(const QString& secao, const QString& chave) const;
    // Removes the key's line; nothing happens when the key does not exist.
    void DeleteKey(const QString& secao, const QString& chave);
    // Removes the section with all its lines.
    void EraseSection(const QString& secao);

    // Names of the sections, and of the keys of one section, in file order.
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& secao) const;

private:
    QString caminho_;
};
