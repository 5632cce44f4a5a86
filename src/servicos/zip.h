#pragma once
// Unpacking zip archives into a folder, refusing any entry that would land
// outside it.
#include "plataforma/excecao.h"

#include <QStringList>

class EZipError : public Exception {
public:
    using Exception::Exception;
};

// Whether the entry name stays inside the folder it is unpacked into: not
// absolute, no drive letter, no ".." part, not empty.
bool EntradaZipSegura(const QString& nome);

// Most bytes one archive may unpack to, all entries together:
// [arquivos] limitedescompactacaomb megabytes (1024 when missing, not a whole
// number or not above 0).
qint64 LimiteDescompactacao();

// Unpacks every entry of the archive into pastaDestino (created when
// missing) and returns the full paths of the files written. All entries are
// checked before anything is written: an entry that leaves the folder, an
// unreadable archive, entries whose sizes add up to more than limiteTotal
// bytes or a failed write raises EZipError. Unpacking also stops with
// EZipError as soon as the bytes written pass limiteTotal, whatever sizes the
// archive declares (the file being written then is not kept). Entries are
// always written as plain files (links in the archive are not followed or
// made); the owner's execute permission stored in the archive is kept.
QStringList ExtraiZip(const QString& arquivo, const QString& pastaDestino,
                      qint64 limiteTotal = LimiteDescompactacao());
