#pragma once
// The registration-module controller: new, edit, delete, the edit form, the
// history browser, the search forms, the lookup list, save and cancel are
// written here once, driven by a description of the module (its data
// module, edit query, key field and the texts written to the error log and
// the history). Each module keeps its own thin routines (CidadeNovo or
// Novo, ChamaCadastro..., CriarDM...) that only name their description, their
// forms and their own routine name for the error log.
//
// Every routine below that takes a TRotina catches any error of its work
// and writes it to the error log under the description's module, the
// routine's table (the description's table unless the routine names its
// own) and the routine's name.
#include "plataforma/transacao.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/formulariomodal.h"
#include "utilitarios/funcoesuteis.h"

#include <QList>
#include <QPair>
#include <QString>
#include <exception>
#include <functional>

class QWidget;

struct TDescricaoCadastro {
    QString Modulo;  // module name of the error log and the history rows
    QString Tabela;  // table of the error log, the history and the duplicate checks
    QString Chave;   // key field (also the edit query's key parameter)
    // Creates the module's data module when it does not exist.
    void (*CriaDM)() = nullptr;
    // The query of the edited row.
    std::function<TConsulta*()> Edicao;
    // Value of the key parameter that opens the edit query empty for a new row.
    Variant ChaveNova = Variant(qint32(0));
    // Further parameters of the edit query (a child row's parent code).
    QList<QPair<QString, Variant>> ParametrosEdicao;
    // A deletion that fails: the alert shown after the log row.
    QString FalhaExclusao = QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!");
    // A deletion writes its history row (in one transaction with the DELETE).
    bool GravaHistorico = true;
    // A row being edited in the list itself is posted before a deletion.
    bool GravaListaAntesDeExcluir = false;
    // After a deletion, the key goes back to the sequence (of d.Tabela) and
    // the list is read again on the row before the deleted one.
    bool AtualizaListaAposExcluir = true;
};

// A routine's name in the error log, and its table when it is not the
// description's one.
struct TRotina {
    QString Nome;
    QString Tabela;
    TRotina(const char* nome) : Nome(QString::fromLatin1(nome)) {}  // NOLINT(google-explicit-constructor)
    TRotina(const char* nome, const char* tabela) : Nome(QString::fromLatin1(nome)), Tabela(QString::fromLatin1(tabela)) {}
};

namespace ControladorCadastro {

// Writes `e` to the error log under the routine (shown unless `mostra` is false).
void RegistraErro(const TDescricaoCadastro& d, const TRotina& r, const std::exception& e, bool mostra = true);

// Runs `f`, logging any error under the routine.
template <class F>
void Protege(const TDescricaoCadastro& d, const TRotina& r, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        RegistraErro(d, r, e);
    }
}

// Runs `f` in the connection's open transaction, or in one of its own (the
// platform's one helper, plataforma/transacao.h).
template <class F>
void EmTransacao(TConexao* con, F&& f) {
    ::EmTransacao(*con, std::forward<F>(f));
}

// Creates the data module (routine "CriarDM").
void CriarDM(const TDescricaoCadastro& d);

// Opens the edit query on `codigo` (with the description's further parameters).
void AbreEdicao(const TDescricaoCadastro& d, const Variant& codigo);

// A new row: the edit query opens empty, a row is appended (its key from the
// sequence), `preenche` sets what the module fills in, then `chamaCadastro`.
void Novo(const TDescricaoCadastro& d, const TRotina& r, const std::function<void()>& chamaCadastro,
          const std::function<void(TConsulta*)>& preenche = {});
// Edits the row under the list's cursor ("Não Existe Informação A Ser
// Alterada!" on an empty list). `permite`, when given, is asked first and
// tells the user itself why a row may not be edited.
void Alterar(const TDescricaoCadastro& d, const TRotina& r, TFonteDados* lista,
             const std::function<void()>& chamaCadastro, const std::function<bool()>& permite = {});
// Deletes the row under the list's cursor after a yes/no question: the
// history row and the deletion in one transaction (the open one, or one of
// its own), so a deletion the server refuses leaves no history row. A
// failure is logged without being shown, then d.FalhaExclusao. With
// d.AtualizaListaAposExcluir the list, read again, stands on the row before
// the deleted one (a list of one row is just read again).
void Excluir(const TDescricaoCadastro& d, const TRotina& r, TFonteDados* lista);

// Shows form F (held in `global`) modally after `prepara(form)`; the form is
// freed afterwards and memory trimmed.
template <class F, class Prepara>
void Formulario(const TDescricaoCadastro& d, const TRotina& r, F*& global, Prepara&& prepara) {
    Protege(d, r, [&] {
        if (d.CriaDM) d.CriaDM();
        FormularioModal<F> form(global, LiberaMemoria);
        prepara(form.Form());
        form.Executa();
    });
}

// The edit form for the row prepared in the edit query.
template <class F>
void Cadastro(const TDescricaoCadastro& d, const TRotina& r, F*& global, TFonteDados* lista) {
    Formulario(d, r, global, [&](F* f) { f->ListaChamada = lista; });
}

// The history browser for the row under the list's cursor.
template <class F>
void Historico(const TDescricaoCadastro& d, const TRotina& r, F*& global, TFonteDados* lista) {
    Protege(d, r, [&] {
        FormularioModal<F> form(global);
        form->modulo = d.Modulo;
        TConsulta* ds = lista ? lista->DataSet() : nullptr;
        form->CodigoSelecionado = ds && !ds->IsEmpty() ? ds->FieldByName(d.Chave).AsInteger() : 0;
        form.Executa();
    });
}

// The search form; the list is positioned on the chosen row.
template <class F>
void Pesquisa(const TDescricaoCadastro& d, const TRotina& r, F*& global, TFonteDados* lista) {
    Protege(d, r, [&] {
        if (d.CriaDM) d.CriaDM();
        FormularioModal<F> form(global, LiberaMemoria);
        form->ListaChamada = lista;
        form->CampoCodigo = d.Chave;
        form->Modulo = d.Modulo;
        form.Executa();
        PesquisaPadrao(d.Chave, form->codigo, lista);
    });
}

// True when the lookup control's bound field is read-only (no search then).
bool ControleSomenteLeitura(TDBLookupComboBoxC* controle);

// The search form for a lookup control, which takes the chosen row.
template <class F>
void Pesquisa(const TDescricaoCadastro& d, const TRotina& r, F*& global, TDBLookupComboBoxC* controle) {
    Protege(d, r, [&] {
        if (d.CriaDM) d.CriaDM();
        if (ControleSomenteLeitura(controle)) {
            LiberaMemoria();
            return;
        }
        FormularioModal<F> form(global, LiberaMemoria);
        form->CampoCodigo = d.Chave;
        form->Modulo = d.Modulo;
        form.Executa();
        PesquisaPadrao(form->codigo, controle);
    });
}

// Binds a lookup control to `consulta` (opened, or read again), showing
// `campoLista`; `ordena` sorts it by that field on the client. The control
// is enabled only while its bound field is writable.
void Lista(const TDescricaoCadastro& d, const TRotina& r, TDBLookupComboBoxC* controle,
           const std::function<TConsulta*()>& consulta, const std::function<TFonteDados*()>& fonte,
           const QString& campoLista, bool ordena);

// Save of an edit form: required fields, the key new in the whole table,
// then `verifica` (further checks; false stops), then the framework's save.
// Errors reach the caller. True when the record was saved (or nothing was
// pending); false when a check stopped it or nothing was saved.
bool Gravar(const TDescricaoCadastro& d, QWidget* form, TFonteDados* lista, bool fechar,
            const std::function<bool()>& verifica = {});
// Cancel of an edit form; closes it.
void Cancelar(const TDescricaoCadastro& d, QWidget* form);

}  // namespace ControladorCadastro
