#pragma once
// Reloading an edit form from the calling list and positioning a list or a
// lookup on a code after a search.
#include <QString>

class TDBLookupComboBoxC;
class TFonteDados;

// Reloads the edit query: each of its parameters takes the value of the
// field of the same name in the calling list's current row.
void PreencheParametro(TFonteDados* edicao, TFonteDados* lista);
// Positions a list on a code (a second try after a refresh); a code of 0 or
// less does nothing.
void PesquisaPadrao(const QString& chave, int codigo, TFonteDados* lista);
// Sets a lookup control (and its bound field) to a code.
void PesquisaPadrao(int codigo, TDBLookupComboBoxC* controle);
