#pragma once
// Small helpers of the form framework: hints, splitting a text at
// delimiters, the active control and a form's data source by name.
#include <QString>
#include <QStringList>

class QWidget;
class TFonteDados;

// Switches the form's hints (tool tips) on.
void HabilitaHint(QWidget* form);
// Splits at every delimiter character: n delimiters give n + 1 parts, empty
// parts included; an empty text gives no part.
QStringList ListaString(const QString& texto, const QString& delimitadores);
// Clears the form's active control: a bound control first writes what is
// being typed into its field, then the focus leaves it.
void LimpaControleAtivo(QWidget* form);
// The data source of that object name on the form ("DSTabela"), or null.
TFonteDados* FonteDoFormulario(QWidget* form, const QString& nome);
