#pragma once
// Unpacks an update archive into a folder. The archive must be a valid zip
// whose every entry stays inside the folder (no absolute path, no ".."
// step); otherwise nothing is written. Extracted files that carry a version
// block are made executable.
#include <QString>

// True when the archive was unpacked; false when it is not a valid zip or has
// an entry that leaves the folder (nothing written then) or writing failed.
bool ExtraiArquivoAtualizacao(const QString& arquivoZip, const QString& pasta);
