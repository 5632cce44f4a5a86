#pragma once
// The tax-regime module's routines: data module, new and edited regime, the
// edit form's save and cancel, and the binding of a tax-regime lookup. The
// module is reached from the issuing-company form only. Each routine but
// Gravar and Cancelar catches its errors and writes them to the error log
// under module "Regime_Tributário", table "regimetributario" and its own
// name.
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"

namespace cFuncoesModuloRegime_Tributario {

inline constexpr const char* Modulo = "Regime_Tributário";
inline constexpr const char* Tabela = "regimetributario";
inline constexpr const char* Chave = "codregime";

// Creates DMRegime_Tributario when it does not exist.
void CriarDM();
// A new regime: the edit query opens empty and a row is appended (its code
// from the sequence), then the edit form.
void Novo(TFonteDados* lista);
// Edits the regime under the list's cursor.
void Alterar(TFonteDados* lista);
// Shows the edit form for the row prepared in TabRegime_Tributario.
void ChamaCadastro(TFonteDados* lista);
// The search form; the chosen regime fills the lookup control (nothing is
// shown while the control's bound field is read-only).
void Pesquisa(TDBLookupComboBoxC* controle);
// Binds a lookup control to the regimes, in name order; the control is
// enabled only while its bound field is writable.
void Lista(TDBLookupComboBoxC* controle);
// Save of the edit form: required fields, duplicates (code, name without
// regard to letter case), then the framework's save.
bool Gravar(bool fechar);
// Cancel of the edit form; closes it.
void Cancelar();

}  // namespace cFuncoesModuloRegime_Tributario
