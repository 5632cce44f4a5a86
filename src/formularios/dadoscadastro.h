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
// The SQL of a module's record history: the rows of historicoregistro of one
// period (:d1 <= datahora < :d2), of module :modulo, of every employee or
// the one logged in (:tipofuncionario 'Todos' or 'Logado', :codfuncionario),
// of every record or one (:tiporegistro 'Todos' or 'Selecionado', :codigo),
// in time order; with the employee's name (fhnome) and, last but the kind of
// change, `colunaRegistro`: what the module shows of the record, from its
// table joined by `juncaoRegistro` (a left join on hr.codregistro, since the
// record may be gone).
QString SelectHistorico(const QString& colunaRegistro, const QString& juncaoRegistro);

}  // namespace DadosCadastro
