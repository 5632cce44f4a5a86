#pragma once
// Small helpers of the form framework: hints, splitting a text at
// delimiters, the active control, a form's data source by name, the
// buttons of its bars and its grid's popup menu.
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QAction;
class QBoxLayout;
class QMenu;
class QObject;
class QPushButton;
class QWidget;
class TFonteDados;

// Switches the form's hints (tool tips) on.
void HabilitaHint(QWidget* form);
// Splits at every delimiter character: n delimiters give n + 1 parts, empty
// parts included; an empty text gives no part.
QStringList ListaString(const QString& texto, const QString& delimitadores);
// Clears the form's active control: a bound control first writes what is
// being typed into its field (so does any other control of the form still
// holding a value typed), then the focus leaves it. A value its field
// cannot take raises the conversion error with the focus on that control.
void LimpaControleAtivo(QWidget* form);
// Cancelar's clearing of the active control: as LimpaControleAtivo, but a
// value its field cannot take (a number too large for it) is dropped,
// unsaid, instead of stopping the cancel.
void DescartaControleAtivo(QWidget* form);
// From now on the form remembers the last of its fields (data-aware
// controls and plain editors; no buttons, no grids) that had the focus;
// called once, when the form is built.
void AcompanhaCampoEmFoco(QWidget* form);
// After a save that did not go through (refused by a check, by another
// station's change, or failed): the focus goes back to the field the user
// was in (the last one that had the focus, AcompanhaCampoEmFoco), or, when
// that one cannot take it now, to the first field of the form that can, so
// that what the user types next lands in the form. A closed form is left
// alone.
void DevolveFoco(QWidget* form);
// The data source of that object name on the form ("DSTabela"), or null.
TFonteDados* FonteDoFormulario(QWidget* form, const QString& nome);
// A bar button: `texto` under the object name `nome`, the key as its tool
// tip (`dica`, none when null), never the default button, at least
// `alturaMinima` high (0: the style's height); added to `layout`.
QPushButton* CriaBotao(QWidget* pai, QBoxLayout* layout, const char* nome, const QString& texto, const char* dica,
                       int alturaMinima);
// The grid's popup menu, opened by a right click on the grid.
QMenu* CriaMenuGrade(QWidget* form, QAbstractItemView* grade, const QString& nome);
// An action at the end of that menu; a failure of `f` goes to the
// application's default error display.
QAction* AcaoDoMenu(QMenu* menu, const QString& nome, const QString& texto, QObject* contexto,
                    std::function<void()> f);
