#pragma once
// The city module's routines: they create the data module and the forms,
// prepare the edit query for a new or an existing city, delete, save and
// cancel, and bind a city lookup. Each catches its errors and writes them to
// the error log under module "Cidade", table "cidade" and its own name.
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"

namespace cFuncoesModuloCidade {

inline constexpr const char* Modulo = "Cidade";
inline constexpr const char* Tabela = "cidade";
inline constexpr const char* Chave = "codcidade";

// Opens the city list modally (the main window's "Cidade" menu item).
void ChamaLista();
// Creates DMCidade when it does not exist.
void CriarDM();
// A new city: the edit query opens empty and a row is appended (its code
// from the sequence), then the edit form.
void Novo(TFonteDados* lista);
// Edits the city under the list's cursor.
void Alterar(TFonteDados* lista);
// Shows the edit form for the row prepared in TabCidade.
void ChamaCadastro(TFonteDados* lista);
// Deletes the city under the list's cursor after a yes/no question. The
// history row and the deletion are written in one transaction: a deletion
// the server refuses (a city still referenced) leaves no history row, and
// shows "Não Foi Possível Excluir o Registro Selecionado!".
void Excluir(TFonteDados* lista);
// The history browser for the city under the list's cursor.
void ChamaHistorico(TFonteDados* lista);
// The city search form; the list is positioned on the chosen city.
void Pesquisa(TFonteDados* lista);
// The city search form for a lookup control, which takes the chosen city
// (nothing is shown when the control's field is read-only).
void Pesquisa(TDBLookupComboBoxC* controle);
// Binds a lookup control to the city list ("name - UF").
void Lista(TDBLookupComboBoxC* controle);
// Save of the edit form: required fields, duplicates (code and IBGE code in
// the whole table, the name within its state),
// then the framework's save.
bool Gravar(bool fechar);
// Cancel of the edit form; closes it.
void Cancelar();

}  // namespace cFuncoesModuloCidade
