#pragma once
// The program check of the update entry: the running program against the
// central program list, and its replacement by a newer build (download of the
// archive with progress and "Cancelar", check and unpacking over the program,
// start of the new program). A failed download, unpacking or start sets
// [condicao] naotentaratualizar (estadoatualizacao.h).
#include "atualizacao/dmatualizacao.h"

// The check on the update module of the state; true when the program was
// replaced and the application must end (its end is already asked for).
// Raises when the central database cannot be read.
bool VerificaPrograma();

// Downloads the list row's archive into the program folder (program name +
// ".zip"), the progress window following it; true when the whole archive
// came.
bool BaixaAtualizacao(const TRegistroListaPrograma& registro);
// Checks the downloaded archive (it came from `url`) and unpacks it over the
// program, keeping the running executable aside; true when unpacked.
bool DescompactaAtualizacao(const QString& url);
// Starts the program, not waiting for it.
void ExecutaPrograma();
