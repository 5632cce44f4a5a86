#pragma once
// The plain routines that the base forms of the form framework and the
// controllers of every registration module share (unit
// UFuncoesFormulariosPadrao): required-field and duplicate checks, the save
// and cancel steps of an edit form with their history rows and sequence
// repair, reloading an edit form from the calling list, positioning after a
// search, the record-history writer, the live grid filter, the per-user form
// and grid settings with the remembered sort order, and the column editor.
//
// A module plugs in with three plain strings: its module name ("Cidade"),
// table name ("cidade") and key field name ("codcidade"). Guarded routines
// catch every error, write one error-log entry (module, table, routine,
// message), show it, and return a failed result where they have one.
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "plataforma/consulta.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QWidget;

// A value for a named parameter of a list or search query, as text.
struct TParametroC {
    QString Campo;
    QString valor;
};
// Entries 1..20 of the platform's array are [0]..[19] here.
using TParametrosC = std::array<TParametroC, 20>;

// Kinds of history rows.
enum TTipoHistorico { thInsercao = 0, thAlteracao = 1, thExclusao = 2 };

// ---- small helpers ---------------------------------------------------------

// Switches the form's hints (tool tips) on.
// The sort-order chooser of a list or search form: a read-only query of the
// module's saved orders (":modulo") as the combo's list through a data source
// owned by `dono`; `aoMudar` runs (under the default error display) when the
// choice changes. Returns the query; the data source goes to `fonte`.
TConsulta* LigaEscolhaOrdenacao(QObject* dono, TDBLookupComboBoxC* combo, TFonteDados*& fonte,
                                std::function<void()> aoMudar);

void HabilitaHint(QWidget* form);
// Splits at every delimiter character: n delimiters give n + 1 parts, empty
// parts included; an empty text gives no part.
QStringList ListaString(const QString& texto, const QString& delimitadores);
// Clears the form's active control: a bound control first writes what is
// being typed into its field, then the focus leaves it.
void LimpaControleAtivo(QWidget* form);
// The data source of that object name on the form ("DSTabela"), or null.
TFonteDados* FonteDoFormulario(QWidget* form, const QString& nome);

// ---- checks before saving --------------------------------------------------

// Required-field check: false, without a message, when the form's DSTabela
// is neither editing nor inserting; otherwise the first required control
// (in component order) that shows nothing gets the alert "Verifique Os
// Campos Em Negrito!" and the focus, and the result is false.
bool VerificaCamposObrigatorios(QWidget* form);
// Duplicate check of the form's controls flagged _04VerificaDuplicado that
// show a value: each value is looked up in the table (texts without regard
// to letter case) in rows other than the one being edited, that is other
// than the stored row of the record's original key (a new record excludes
// nothing), and, with an extra field, with the same extra value. The first duplicate gets the
// alert "<label> <value> já Informado no <key label> <key>" and the focus;
// the result is false. A query the server refuses counts as a duplicate.
bool VerificaRegistroExistente(const QString& tabela, const QString& chave, const QString& campoExtra, QWidget* form);
// One duplicate query; every value is bound, none is written into the text.
bool TestaCampoDuplicado(const QString& tabela, TCampo* campoExtra, TCampo& campoChave, TCampo& campoTestado);

// ---- save, cancel, sequences ----------------------------------------------

// Gives the key sequence (table + "_" + key + "_seq") back to the largest key
// stored, but only while the sequence still stands at `codigoLiberado`, the
// key that was taken and is not going to be stored: a key that another
// workstation has taken since is never handed out twice. An empty table
// changes nothing.
void AtualizaSequencia(const QString& tabela, const QString& chave, qint64 codigoLiberado);
// Reloads the edit query: each of its parameters takes the value of the
// field of the same name in the calling list's current row.
void PreencheParametro(TFonteDados* edicao, TFonteDados* lista);
// Positions a list on a code (a second try after a refresh); a code of 0 or
// less does nothing.
void PesquisaPadrao(const QString& chave, int codigo, TFonteDados* lista);
// Sets a lookup control (and its bound field) to a code.
void PesquisaPadrao(int codigo, TDBLookupComboBoxC* controle);
// Save step of an edit form. The history row and the change it records are
// written in one transaction: a save that fails leaves no history row.
void Gravar(TFonteDados* lista, const QString& modulo, const QString& tabela, TConsulta* dataset,
            const QString& chave, QWidget* form, bool fechar);
// Cancel step: an insertion gives its key back to the sequence; the alert
// "Operação Cancelada Com Sucesso!".
void Cancelar(const QString& modulo, const QString& tabela, TConsulta* dataset, const QString& chave);

// ---- record history --------------------------------------------------------

// The history text of the dataset's current record (fields of the plain blob
// class left out). For a change, `houveMudanca` tells whether any field
// changed.
QString TextoHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                               int sequencia, int tipo, const QString& nomeFuncionario, const QDateTime& quando,
                               bool* houveMudanca = nullptr);
// Writes one history row for the logged-in employee (a change only when a
// field changed; an unknown kind writes nothing). No guard.
void GravaHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                            int sequencia, int tipo);

// ---- live grid filter -------------------------------------------------------

// The client filter of a search text: simple mode (0) looks in the fields of
// the index-field list, advanced mode (1) needs every term (split at "*",
// blanks; |quoted parts| kept whole) in some visible column. Empty and
// repeated terms are skipped.
QString ExpressaoPesquisaSimples(const QString& texto, const QString& indice);
QString ExpressaoPesquisaAvancada(const QString& texto, const QStringList& camposVisiveis);
QStringList TermosPesquisa(const QString& texto);
// Filters the grid's dataset by the text (empty: filter off).
void PesquisaFiltrarLista(TDBGridC* grade, TFonteDados* fonte, const QString& texto, int modo);

// ---- per-user settings and remembered sort order -----------------------------

void AbreConfiguracaoFormulario(const QString& nomeFormulario);
void AbreConfiguracaoFormularioListas(const QString& nomeGrade);
// Writes, for the logged-in employee, the applied sort order's code and the
// layout (columns, font, order) of every grid of the form.
void SalvaConfiguracaoFormulario(QWidget* form, int codigoOrdenacao);
// Restores them; a stored layout in another format keeps the designed
// columns (and is logged); a sort list naming a field that no longer exists
// drops that name.
void CarregaConfiguracaoFormulario(QWidget* form, int& codigoOrdenacao);
// Reloads the module's sort orders and reapplies the remembered one, only
// when its code is one of this module's orders (else none).
void CarregaOrdenacoes(const QString& modulo, TConsulta* listaOrdenacao, TDBLookupComboBoxC* dblOrdenacao,
                       int& codigoOrdenacao, TDBGridC* grade);
// Applies the sort order chosen in the lookup (key above 0).
void AplicaOrdenacao(bool inicioLista, TDBLookupComboBoxC* dblOrdenacao, TDBGridC* grade, int& codigoOrdenacao);

// ---- column editor ------------------------------------------------------------

// Shows the column editor for the grid and applies its result.
void EditaLayoutGrid(TDBGridC* grade);
