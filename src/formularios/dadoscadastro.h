#pragma once
// Builders of the queries a registration module's data module holds, so each
// data module only states its SQL and its fields. Every query runs on the
// application's connection (none while the connection module does not exist).
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QString>

namespace DadosCadastro {

// A query named `nome`, owned by `dono`.
TConsulta* Consulta(QObject* dono, const char* nome, const QString& sql);
// The edited row's query: cached updates applied by `chave`, server default
// values on append.
TConsulta* Edicao(QObject* dono, const char* nome, const QString& sql, const QString& chave);
// A search form's query: read-only, filtered on the client without regard to
// letter case.
TConsulta* Pesquisa(QObject* dono, const char* nome, const QString& sql);
// The data source named `nome` over `q`.
TFonteDados* Fonte(QObject* dono, TConsulta* q, const char* nome);
// Declares field `nome` with its caption and display width (0: none).
TCampo& Campo(TConsulta* q, const char* nome, TTipoCampo tipo, int tamanho, const char* rotulo, int largura);
// The key field: an integer from the sequence `sequencia`, shown 10 wide as "Código".
TCampo& CampoChave(TConsulta* q, const char* nome, const char* sequencia);
// The date and time of a history query, which selects the stored time twice:
// as the text "DD/MM/YYYY HH24:MI:SS" in `datahora` (shown as "Data / Hora",
// wide enough for the whole text, and what the live search reads) and as
// the timestamp in `datahoraordem` (hidden), by whose values a sort of
// "Data / Hora" orders the rows: by time, not by the text's digits.
void DataHoraHistorico(TConsulta* q);

}  // namespace DadosCadastro
