/*
 * Carries out the generic registration routines declared in the header. Each routine takes the
 * module's description, creates its data module and, through AbreEdicao, reopens the edit query on
 * one key before handing control to the module's own form callback. Novo, Alterar, Lista and
 * CriarDM run inside Protege, so an error goes to the error log and is shown. Excluir catches its
 * own errors, logs them without showing them, then alerts d.FalhaExclusao. Gravar lets errors
 * reach its caller, and Cancelar delegates to the framework's cancel before closing the form.
 */
#include "formularios/controladorcadastro.h"

#include "plataforma/excecao.h"
#include "utilitarios/alerta.h"

#include <QWidget>

namespace ControladorCadastro {

void RegistraErro(const TDescricaoCadastro& d, const TRotina& r, const std::exception& e, bool mostra) {
    // An empty routine table falls back to the description's table: TRotina("Novo") logs under
    // d.Tabela, while TRotina("X", "cidade") logs under "cidade".
    GravaLogErro(d.Modulo, r.Tabela.isEmpty() ? d.Tabela : r.Tabela, r.Nome, MensagemDe(e), mostra);
}

// The string literal becomes a TRotina through its implicit constructor, so errors are logged
// under the routine name "CriarDM".
void CriarDM(const TDescricaoCadastro& d) { Protege(d, "CriarDM", [&] { d.CriaDM(); }); }

void AbreEdicao(const TDescricaoCadastro& d, const Variant& codigo) {
    TConsulta* t = d.Edicao();
    // The query is closed first so the new parameter values take effect when it reopens; the key
    // parameter has the same name as the key field.
    t->Close();
    t->ParamByName(d.Chave).SetValue(codigo);
    for (const auto& [nome, valor] : d.ParametrosEdicao) t->ParamByName(nome).SetValue(valor);
    t->Open();
}

void Novo(const TDescricaoCadastro& d, const TRotina& r, const std::function<void()>& chamaCadastro,
          const std::function<void(TConsulta*)>& preenche) {
    Protege(d, r, [&] {
        d.CriaDM();
        // d.ChaveNova (0 by default) opens the edit query with no row, so Append starts from an
        // empty set.
        AbreEdicao(d, d.ChaveNova);
        TConsulta* t = d.Edicao();
        t->Append();
        // Runs after Append, so whatever it sets lands in the new row; an empty std::function is
        // skipped.
        if (preenche) preenche(t);
        chamaCadastro();
    });
}

void Alterar(const TDescricaoCadastro& d, const TRotina& r, TFonteDados* lista,
             const std::function<void()>& chamaCadastro, const std::function<bool()>& permite) {
    Protege(d, r, [&] {
        d.CriaDM();
        // Asked after the data module exists and before the emptiness check; a false answer ends
        // the routine silently, because the callback tells the user why itself.
        if (permite && !permite()) return;
        if (!lista || !lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Alterada!"), TAPressioneESC);
            return;
        }
        // The key of the list's current row reopens the edit query on that one record, and Edit
        // puts it in edit state before the form opens.
        AbreEdicao(d, lista->DataSet()->FieldByName(d.Chave).AsVariant());
        d.Edicao()->Edit();
        chamaCadastro();
    });
}

void Excluir(const TDescricaoCadastro& d, const TRotina& r, TFonteDados* lista) {
    // This routine does not use Protege: its catch logs with mostra false, so the user sees only
    // the FalhaExclusao alert.
    try {
        d.CriaDM();
        TConsulta* ds = lista ? lista->DataSet() : nullptr;
        if (!ds || ds->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Excluída!"), TAPressioneESC);
            return;
        }
        // Answering no returns with nothing changed.
        if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao)) return;
        if (d.GravaListaAntesDeExcluir &&
            (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert))
            ds->Post();
        // The key is kept before the list's cursor moves; it is used both to reopen the edit query
        // and to return the key to the sequence.
        const Variant codigo = ds->FieldByName(d.Chave).AsVariant();
        AbreEdicao(d, codigo);
        TConsulta* t = d.Edicao();
        if (d.GravaHistorico) {
            // If the history write, the delete or the apply throws, CancelUpdates drops the cached
            // delete and the rethrow lets the transaction helper see the failure.
            EmTransacao(t->Connection(), [&] {
                try {
                    GravaHistoricoRegistro(*t, d.Modulo, d.Tabela, t->FieldByName(d.Chave).AsInteger(), 0,
                                           thExclusao);
                    t->Delete();
                    t->ApplyUpdates();
                } catch (...) {
                    t->CancelUpdates();
                    throw;
                }
            });
        } else if (!t->IsEmpty()) {
            // Without history, the delete runs only when the reopened edit query actually found
            // the row.
            t->Delete();
            t->ApplyUpdates();
        }
        if (!d.AtualizaListaAposExcluir) return;
        AtualizaSequencia(d.Tabela, d.Chave, codigo.ParaInt64());
        // With 0 or 1 rows there is no earlier row to return to, so the list is only read again.
        if (ds->RecordCount() <= 1) {
            ds->Refresh();
            return;
        }
        // Example: with keys 3, 7 and 9 and the cursor on 7, Prior lands on 3, the list is read
        // again, and Locate puts the cursor back on 3.
        ds->Prior();
        const Variant anterior = ds->FieldByName(d.Chave).AsVariant();
        ds->Refresh();
        ds->Locate(d.Chave, anterior);
    } catch (const std::exception& e) {
        RegistraErro(d, r, e, false);
        ExibeAlerta(d.FalhaExclusao, TAPressioneESC);
    }
}

// False when the control has no bound field, no data source or no dataset; true only when the
// field exists and is read-only.
bool ControleSomenteLeitura(TDBLookupComboBoxC* controle) {
    if (controle->DataField().isEmpty() || !controle->DataSource() || !controle->DataSource()->DataSet()) return false;
    TCampo* campo = controle->DataSource()->DataSet()->FindField(controle->DataField());
    return campo && campo->ReadOnly();
}

void Lista(const TDescricaoCadastro& d, const TRotina& r, TDBLookupComboBoxC* controle,
           const std::function<TConsulta*()>& consulta, const std::function<TFonteDados*()>& fonte,
           const QString& campoLista, bool ordena) {
    Protege(d, r, [&] {
        d.CriaDM();
        TConsulta* q = consulta();
        // The index is applied before the query opens or refreshes, so the list arrives sorted by
        // the shown field.
        if (ordena) q->SetIndexFieldNames(campoLista);
        if (q->Active()) q->Refresh();
        else q->Open();
        controle->SetListSource(fonte());
        controle->SetListField(campoLista);
        controle->SetKeyField(d.Chave);
        TCampo* campo = controle->Field();
        // A control with no bound field stays enabled.
        controle->setEnabled(!campo || !campo->ReadOnly());
    });
}

bool Gravar(const TDescricaoCadastro& d, QWidget* form, TFonteDados* lista, bool fechar,
            const std::function<bool()>& verifica) {
    // Nothing being edited: nothing to save, so nothing stops the caller.
    if (TConsulta* t = d.Edicao(); t && t->State() != TDataSetState::dsEdit && t->State() != TDataSetState::dsInsert)
        return true;
    // The checks run in order, and the first one that fails stops the save.
    if (!VerificaCamposObrigatorios(form)) return false;
    if (!VerificaRegistroExistente(d.Tabela, d.Chave, QString(), form)) return false;
    if (verifica && !verifica()) return false;
    // The global qualifier selects the framework's save rather than this namespace's Gravar of the
    // same name.
    return ::Gravar(lista, d.Modulo, d.Tabela, d.Edicao(), d.Chave, form, fechar);
}

void Cancelar(const TDescricaoCadastro& d, QWidget* form) {
    ::Cancelar(d.Modulo, d.Tabela, d.Edicao(), d.Chave);
    // The form closes even after the framework's cancel.
    form->close();
}

}  // namespace ControladorCadastro
