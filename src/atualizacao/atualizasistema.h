#pragma once
// The single entry of the update machinery: prepares the update module,
// optionally checks the running program against the central program list and
// replaces it by a newer build, optionally keeps a copy of the executable in
// the company database, and finally brings the company database to the
// newest schema version. Each step has a file of its own, included here for
// the entry's callers.
#include "atualizacao/baixaprograma.h"
#include "atualizacao/dmatualizacao.h"
#include "atualizacao/estadoatualizacao.h"
#include "atualizacao/sincronizaexecutavel.h"

// The entry. The login calls it with (conexao, 0, true, false, false):
// migrations only.
void AtualizaSistema(const TDadosConexaoBanco& conexao, int versao, bool pulaVerificacaoPrograma,
                     bool pulaAtualizacaoBanco, bool armazenaExecutavel);

// Sets the module-level state (EstadoAtualizacao) for the program running
// now and creates its update module and progress window; the previous ones
// go.
void IniciaAtualizacao(const TDadosConexaoBanco& conexao, int versao);
