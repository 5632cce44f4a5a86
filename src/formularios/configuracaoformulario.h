#pragma once
// Per-user form and grid settings and the remembered sort order: what a
// form saves when it closes and restores when it opens, and the sort-order
// chooser of the list and search forms.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;
class TConsulta;
class TDBGridC;
class TDBLookupComboBoxC;
class TFonteDados;

void AbreConfiguracaoFormulario(const QString& nomeFormulario);
void AbreConfiguracaoFormularioListas(const QString& nomeGrade);
// Writes, for the logged-in employee, the applied sort order's code and the
// layout (columns, font, order) of every grid of the form.
void SalvaConfiguracaoFormulario(QWidget* form, int codigoOrdenacao);
// Restores them; a stored layout in another format keeps the designed
// columns (and is logged); a sort list naming a field that no longer exists
// drops that name; a font size or a column width out of the grid's bounds
// reads as the designed one.
void CarregaConfiguracaoFormulario(QWidget* form, int& codigoOrdenacao);
// Reloads the module's sort orders and reapplies the remembered one, only
// when its code is one of this module's orders (else none).
void CarregaOrdenacoes(const QString& modulo, TConsulta* listaOrdenacao, TDBLookupComboBoxC* dblOrdenacao,
                       int& codigoOrdenacao, TDBGridC* grade);
// Applies the sort order chosen in the lookup (key above 0).
void AplicaOrdenacao(bool inicioLista, TDBLookupComboBoxC* dblOrdenacao, TDBGridC* grade, int& codigoOrdenacao);

// The sort-order chooser of a list or search form: a read-only query of the
// module's saved orders (":modulo") as the combo's list through a data source
// owned by `dono`; `aoMudar` runs (under the default error display) when the
// choice changes. Returns the query; the data source goes to `fonte`.
TConsulta* LigaEscolhaOrdenacao(QObject* dono, TDBLookupComboBoxC* combo, TFonteDados*& fonte,
                                std::function<void()> aoMudar);
