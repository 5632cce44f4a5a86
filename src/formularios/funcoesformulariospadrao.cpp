/*
 * Shared routines of the framework's edit and list forms. They check mandatory and duplicate
 * fields before a save, save with a history row inside one transaction, and bring a failed save
 * back to its edit. They also give back the key of a cancelled insertion, filter grids live, keep
 * per-user form and grid settings, and apply saved sort orders. Several routines reuse queries of
 * the connection module (QExecutaComando, QConfiguracaoFormulario, QListasFormulario), closing and
 * reopening them on each call, so those calls must not overlap. Many routines catch std::exception
 * and write it to the error log instead of letting it reach the caller.
 */
#include "formularios/funcoesformulariospadrao.h"

#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbmemoc.h"
#include "dados/dbDMConexao.h"
#include "formularios/controladorcadastro.h"
#include "formularios/editarlista.h"
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/linhasconsulta.h"
#include "utilitarios/funcoesuteis.h"

#include <QRegularExpression>
#include <QWidget>
#include <memory>

namespace {

// Module texts used in the error-log entries: the first is used by the general helpers, the second
// by the duplicate, sequence and save checks.
const QString kModuloFuncoes = QStringLiteral("UFuncoesFormularioPadrao");
const QString kModuloDuplicado = QStringLiteral("FuncoesFormularioPadrao");

// Table and field names go into statement text: they come from the program
// (module constants, field names), and anything else is refused.
const QString& identificador(const QString& nome) {
    // The pattern allows only a letter or underscore followed by letters, digits or underscores,
    // so a dotted, quoted or spaced name throws before any statement is built.
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!valido.match(nome).hasMatch()) throw Exception(QStringLiteral("Nome inválido no comando: %1").arg(nome));
    return nome;
}

// Runs f and turns any std::exception into an error-log entry with the given module, table and
// routine, so the caller goes on as if the call had finished.
template <class F>
void guardado(const QString& modulo, const QString& tabela, const QString& rotina, F f) {
    try {
        f();
    } catch (const std::exception& e) {
        GravaLogErro(modulo, tabela, rotina, MensagemDe(e), true);
    }
}

// A widget with no parent may take focus; otherwise its parent must be both visible and enabled,
// so focus is not moved into a hidden or disabled panel.
bool podeReceberFoco(QWidget* w) {
    QWidget* pai = w->parentWidget();
    return !pai || (pai->isVisible() && pai->isEnabled());
}

// Every one-off statement shares this single query, so a caller must finish with it before the
// next routine takes it.
TConsulta* comando() {
    TConsulta* q = DMConexao->QExecutaComando;
    q->Close();
    return q;
}

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------

void HabilitaHint(QWidget* form) {
    // Null forms are ignored.
    if (form) form->setProperty("ShowHint", true);
}

// Splits at any one of the delimiter characters and keeps empty parts: a,,b gives a, empty, b, and
// a, gives a and an empty part. An empty text gives an empty list, not one empty part.
QStringList ListaString(const QString& texto, const QString& delimitadores) {
    QStringList r;
    try {
        if (texto.isEmpty()) return r;
        QString parte;
        for (QChar c : texto) {
            if (delimitadores.contains(c)) {
                r << parte;
                parte.clear();
            } else {
                parte += c;
            }
        }
        r << parte;
    } catch (const std::exception& e) {
        GravaLogErro(kModuloFuncoes, QString(), QStringLiteral("ListaString"), MensagemDe(e), true);
    }
    return r;
}

// A data control still holding a typed value writes it to its field before focus is cleared, so a
// save that follows sees the value.
void LimpaControleAtivo(QWidget* form) {
    if (!form) return;
    QWidget* foco = form->focusWidget();
    if (!foco) return;
    if (auto* c = dynamic_cast<IControleDados*>(foco)) c->GravaSePendente();
    foco->clearFocus();
}

// Looks by object name through all descendants of the form and returns null for a null form or
// when no source has that name.
TFonteDados* FonteDoFormulario(QWidget* form, const QString& nome) {
    return form ? form->findChild<TFonteDados*>(nome) : nullptr;
}

// ---------------------------------------------------------------------------
// Checks before saving
// ---------------------------------------------------------------------------

bool VerificaCamposObrigatorios(QWidget* form) {
    // A form whose DSTabela source is not being edited fails the check without any alert. A form
    // with no DSTabela goes straight to the field checks.
    try {
        if (TFonteDados* ds = FonteDoFormulario(form, QStringLiteral("DSTabela")); ds && !ds->Editando()) return false;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            bool vazio = false;
            // Only the four data-control types are tested, and each of them only when its
            // mandatory flag is set. The first empty one stops the search.
            if (auto* e = qobject_cast<TDBEditC*>(w)) vazio = e->_01Obrigatorio() && e->text().isEmpty();
            else if (auto* m = qobject_cast<TDBMemoC*>(w)) vazio = m->_01Obrigatorio() && m->toPlainText().isEmpty();
            else if (auto* c = qobject_cast<TDBComboBoxC*>(w)) vazio = c->_01Obrigatorio() && c->TextoExibido().isEmpty();
            else if (auto* l = qobject_cast<TDBLookupComboBoxC*>(w)) vazio = l->_01Obrigatorio() && l->TextoExibido().isEmpty();
            if (!vazio) continue;
            ExibeAlerta(QStringLiteral("Verifique Os Campos Em Negrito!"), TAPressioneESC);
            // The alert is shown even when the empty control cannot take focus.
            if (podeReceberFoco(w)) w->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        GravaLogErro(kModuloFuncoes, QString(), QStringLiteral("VerificaCamposObrigatorios"), MensagemDe(e), true);
        return false;
    }
}

// Returns true when no other stored row of the table has the tested value. On a hit it shows an
// alert and returns false, and any error is logged and also gives false, so a failed check blocks
// the save.
bool TestaCampoDuplicado(const QString& tabela, TCampo* campoExtra, TCampo& campoChave, TCampo& campoTestado) {
    try {
        TConsulta* q = comando();
        const QString nomeTestado = identificador(campoTestado.FieldName());
        const QString nomeChave = identificador(campoChave.FieldName());
        QString sql = QStringLiteral("select ") + nomeChave + QStringLiteral(" from ") + identificador(tabela) +
                      QStringLiteral(" where ");
        // String and memo fields are compared without regard to case, by putting UPPER on both
        // sides; other field types are compared for plain equality.
        const QString classe = campoTestado.ClassName();
        if (classe == QLatin1String("TStringField") || classe == QLatin1String("TMemoField"))
            sql += QStringLiteral("UPPER(") + nomeTestado + QStringLiteral(") = UPPER(cast(:valor as text))");
        else
            sql += nomeTestado + QStringLiteral(" = :valor");
        // The record being edited is the stored row of its original key; a
        // new record has no stored row yet. (The key typed now may itself be
        // the value tested, and must not hide a duplicate of it.)
        const bool inserindo = campoChave.DataSet()->State() == TDataSetState::dsInsert;
        // When editing, a stored old key of 5 adds "and key <> 5", so the row being edited does
        // not count as its own duplicate. An insertion adds no key condition.
        const QVariant chaveOriginal = inserindo ? QVariant() : campoChave.OldValueQt();
        const bool comChave = chaveOriginal.isValid() && !chaveOriginal.isNull();
        if (comChave) sql += QStringLiteral(" and ") + nomeChave + QStringLiteral(" <> :chave");
        // A null extra field is matched with is null and binds no parameter, because an equality
        // test with null would match nothing.
        if (campoExtra) {
            sql += QStringLiteral(" and ") + identificador(campoExtra->FieldName()) +
                   (campoExtra->IsNull() ? QStringLiteral(" is null") : QStringLiteral(" = :extra"));
        }
        q->SetSQL(sql);
        if (classe == QLatin1String("TStringField") || classe == QLatin1String("TMemoField"))
            q->ParamByName(QStringLiteral("valor")).SetAsString(campoTestado.AsString());
        else
            q->ParamByName(QStringLiteral("valor")).SetValorQt(campoTestado.AsQVariant());
        if (comChave) q->ParamByName(QStringLiteral("chave")).SetValorQt(chaveOriginal);
        if (campoExtra && !campoExtra->IsNull())
            q->ParamByName(QStringLiteral("extra")).SetValorQt(campoExtra->AsQVariant());
        q->Open();
        // The alert names the tested label and value, then the key label and the key of the first
        // row found, for example Nome ANA já Informado no Código 12.
        if (q->IsEmpty()) return true;
        ExibeAlerta(campoTestado.DisplayLabel() + QLatin1Char(' ') + campoTestado.AsString() +
                        QStringLiteral(" já Informado no ") + campoChave.DisplayLabel() + QLatin1Char(' ') +
                        q->Field(0).AsString(),
                    TAPressioneESC);
        return false;
    } catch (const std::exception& e) {
        GravaLogErro(kModuloDuplicado, tabela, QStringLiteral("TestaCampoDuplicado"), MensagemDe(e), true);
        return false;
    }
}

bool VerificaRegistroExistente(const QString& tabela, const QString& chave, const QString& campoExtra, QWidget* form) {
    try {
        // Walks all child widgets and checks only edits and lookup combos flagged for duplicate
        // checking whose text is not empty. The first duplicate stops the walk and gets focus.
        for (QWidget* w : form->findChildren<QWidget*>()) {
            TCampo* testado = nullptr;
            if (auto* e = qobject_cast<TDBEditC*>(w); e && e->_04VerificaDuplicado() && !e->text().isEmpty())
                testado = e->Field();
            else if (auto* l = qobject_cast<TDBLookupComboBoxC*>(w);
                     l && l->_04VerificaDuplicado() && !l->TextoExibido().isEmpty())
                testado = l->Field();
            if (!testado) continue;
            TConsulta* ds = testado->DataSet();
            // The key and extra fields are looked up in the dataset of the tested field, so each
            // checked control must be bound to the dataset that holds them.
            TCampo& campoChave = ds->FieldByName(chave);
            TCampo* extra = campoExtra.isEmpty() ? nullptr : &ds->FieldByName(campoExtra);
            if (!TestaCampoDuplicado(tabela, extra, campoChave, *testado)) {
                if (podeReceberFoco(w)) w->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GravaLogErro(kModuloDuplicado, tabela, QStringLiteral("VerificaRegistroExistente"), MensagemDe(e), true);
        return false;
    }
}

// ---------------------------------------------------------------------------
// Save, cancel, sequences
// ---------------------------------------------------------------------------

void AtualizaSequencia(const QString& tabela, const QString& chave, qint64 codigoLiberado) {
    // Gives a cancelled insertion's key back to the table's sequence. Errors are logged, never
    // thrown.
    guardado(kModuloDuplicado, tabela, QStringLiteral("AtualizaSequencia"), [&] {
        // For table cliente and key codcliente, the sequence name is cliente_codcliente_seq. Both
        // names pass identificador here, before they are put into the statement text below.
        const QString sequencia = identificador(tabela) + QLatin1Char('_') + identificador(chave) + QStringLiteral("_seq");
        // One statement: the sequence is set back only while it still stands
        // at the key given back (is_called: that key was handed out), and
        // never below a stored key or below the keys handed out before it.
        TConsulta* q = comando();
        // Example: key 10 is given back while the sequence has handed out exactly 10 and the
        // highest stored key is 7, so the sequence is set to greatest(9, 7) = 9 and the next value
        // is 10 again. Key 1 resets it to 1 with is_called false. If another session has already
        // taken 11, the where clause matches no row and nothing changes.
        q->SetSQL(QStringLiteral(
                      "select case when cast(:codigo as bigint) > 1 then "
                      "setval(cast(:sequencia as regclass), greatest(cast(:codigo as bigint) - 1, "
                      "coalesce((select max(%1) from %2), 0))) "
                      "else setval(cast(:sequencia as regclass), 1, false) end "
                      "from %3 s where s.is_called and s.last_value = cast(:codigo as bigint)")
                      .arg(chave, tabela, sequencia));
        q->ParamByName(QStringLiteral("codigo")).SetAsLargeInt(codigoLiberado);
        q->ParamByName(QStringLiteral("sequencia")).SetAsString(sequencia);
        // The statement is a select, so it is run with Open and closed at once, leaving the shared
        // query free.
        q->Open();
        q->Close();
    });
}

// Reopens the edit query with each parameter set from the list's current row field of the same
// name. An error before the reopen is logged and leaves the edit query closed.
void PreencheParametro(TFonteDados* edicao, TFonteDados* lista) {
    guardado(kModuloFuncoes, QString(), QStringLiteral("PreencheParametro"), [&] {
        TConsulta* q = edicao->DataSet();
        TConsulta* l = lista->DataSet();
        q->Close();
        for (int i = 0; i < q->ParamCount(); ++i) {
            TParametro& p = q->Param(i);
            p.SetValue(l->FieldByName(p.Name()).AsVariant());
        }
        q->Open();
    });
}

void PesquisaPadrao(const QString& chave, int codigo, TFonteDados* lista) {
    guardado(kModuloFuncoes, QString(), QStringLiteral("PesquisaPadrao"), [&] {
        // Codes of zero or less are ignored.
        if (codigo <= 0) return;
        TConsulta* ds = lista->DataSet();
        // When the code is not in the cached list, for example a row just added elsewhere, one
        // refresh and a second locate are tried. A miss after that is left silent.
        if (ds->Locate(chave, Variant(qint32(codigo)))) return;
        ds->Refresh();
        ds->Locate(chave, Variant(qint32(codigo)));
    });
}

void PesquisaPadrao(int codigo, TDBLookupComboBoxC* controle) {
    guardado(kModuloFuncoes, QString(), QStringLiteral("PesquisaPadrao"), [&] {
        if (codigo <= 0) return;
        // The list source is refreshed first so that a code just created can be found as a key.
        if (controle->ListSource() && controle->ListSource()->DataSet()) controle->ListSource()->DataSet()->Refresh();
        if (TFonteDados* fonte = controle->DataSource(); fonte && !controle->DataField().isEmpty()) {
            // A bound dataset that is only browsing is put into edit before the field is written;
            // one already in edit or insert is written as it is.
            if (fonte->State() == TDataSetState::dsBrowse) fonte->DataSet()->Edit();
            fonte->DataSet()->FieldByName(controle->DataField()).SetAsInteger(codigo);
        }
        controle->SetKeyValue(Variant(qint32(codigo)));
    });
}

namespace {

// The values being edited, to bring a failed save back to its edit.
struct RegistroPendente {
    // Whether the record was being inserted, so the restore appends instead of editing.
    bool insercao = false;
    // Each field of the dataset paired with the value it had just before the save.
    QList<QPair<TCampo*, QVariant>> valores;
};

RegistroPendente guardaPendente(TConsulta* ds) {
    RegistroPendente r;
    r.insercao = ds->State() == TDataSetState::dsInsert;
    for (int i = 0; i < ds->FieldCount(); ++i) r.valores.append({&ds->Field(i), ds->Field(i).AsQVariant()});
    return r;
}

// After a failed save: the cached change is dropped and the record is put
// back into the state it was in, with the values the user had typed (an
// insertion keeps its key: no new sequence value is taken).
void restauraPendente(TConsulta* ds, const RegistroPendente& r) {
    // A closed dataset has nothing to restore.
    if (!ds->Active()) return;
    ds->CancelUpdates();
    if (r.insercao) {
        // Default values are turned off just for the append, so the new record does not take fresh
        // defaults. The previous setting is restored right after.
        const bool padroes = ds->DefaultValues();
        ds->SetDefaultValues(false);
        ds->Append();
        ds->SetDefaultValues(padroes);
    } else {
        ds->Edit();
    }
    // Read-only and inactive fields are skipped; every other field gets back the value held before
    // the save.
    for (const auto& [campo, valor] : r.valores)
        if (!campo->ReadOnly() && campo->Ativo()) campo->SetAsQVariant(valor);
}

}  // namespace

// Saves the form's record and then refreshes and relocates the list. Any failure is logged through
// guardado with the given module and table, so Gravar itself does not throw.
void Gravar(TFonteDados* lista, const QString& modulo, const QString& tabela, TConsulta* dataset,
            const QString& chave, QWidget* form, bool fechar) {
    guardado(modulo, tabela, QStringLiteral("Gravar"), [&] {
        // Values still in the controls are pushed into the record first, so the state test and the
        // history see them.
        dataset->UpdateRecord();
        const bool inserindo = dataset->State() == TDataSetState::dsInsert;
        const bool editando = dataset->State() == TDataSetState::dsEdit;
        if (inserindo || editando) {
            TConexao* con = dataset->Connection();
            // The snapshot is taken before Post, since Post leaves edit or insert state and the
            // typed values would no longer be marked as pending.
            const RegistroPendente pendente = guardaPendente(dataset);
            try {
                // The history row first, then the change, in one transaction.
                ControladorCadastro::EmTransacao(con, [&] {
                    // History runs while the record is still in insert or edit, because for an
                    // alteration it compares each field with its old value. The key field's
                    // integer is the record code and the history sequence is 0.
                    GravaHistoricoRegistro(*dataset, modulo, tabela, dataset->FieldByName(chave).AsInteger(), 0,
                                           inserindo ? thInsercao : thAlteracao);
                    dataset->Post();
                    dataset->ApplyUpdates();
                });
            } catch (...) {
                // A failure while restoring is swallowed so that the save's own error is the one
                // rethrown and logged by guardado.
                try {
                    restauraPendente(dataset, pendente);
                } catch (...) {
                }
                throw;
            }
        }
        // The key is read before the form closes, so the list can find the saved row afterwards.
        const Variant codigo = dataset->FieldByName(chave).AsVariant();
        if (fechar) {
            form->close();
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        }
        // Runs whether or not the record was in insert or edit, so even a form with nothing to
        // save refreshes its list and goes to the current key.
        if (lista && lista->DataSet()) {
            lista->DataSet()->Refresh();
            lista->DataSet()->Locate(chave, codigo);
        }
    });
}

// Only an insertion gives its key back to the sequence; an edit only shows the message. The
// dataset's own Cancel is not called here.
void Cancelar(const QString& modulo, const QString& tabela, TConsulta* dataset, const QString& chave) {
    guardado(modulo, tabela, QStringLiteral("Cancelar"), [&] {
        if (dataset->State() == TDataSetState::dsInsert)
            AtualizaSequencia(tabela, chave, dataset->FieldByName(chave).AsLargeInt());
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    });
}

// ---------------------------------------------------------------------------
// Record history
// ---------------------------------------------------------------------------

QString TextoHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                               int sequencia, int tipo, const QString& nomeFuncionario, const QDateTime& quando,
                               bool* houveMudanca) {
    // Lines end in CR LF. The header gives the employee, time, module, table, code and sequence,
    // followed by a blank line.
    const QString fim = QStringLiteral("\r\n");
    const QString tracos = QString(29, QLatin1Char('-'));
    QString t;
    t += QStringLiteral("Nome Funcionario.......: ") + nomeFuncionario + fim;
    t += QStringLiteral("Data / Hora Alteração..: ") + TextoDataHoraSistema(quando) + fim;
    t += QStringLiteral("Modulo.................: ") + modulo + fim;
    t += QStringLiteral("Tabela Banco...........: ") + tabela + fim;
    t += QStringLiteral("Codigo.................: ") + QString::number(codigo) + fim;
    t += QStringLiteral("sequência..............: ") + QString::number(sequencia) + fim;
    t += fim;
    bool mudou = false;
    // Insertion and deletion list every field, while alteration lists only changed fields with
    // their old and new text. Other type values add nothing after the header. Blob fields are left
    // out in all cases.
    if (tipo == thInsercao || tipo == thExclusao) {
        t += (tipo == thInsercao ? QStringLiteral("********** Registro Inserido **********")
                                 : QStringLiteral("********** REGISTRO EXCLUÍDO **********")) +
             fim;
        for (int i = 0; i < dataset.FieldCount(); ++i) {
            const TCampo& c = dataset.Field(i);
            if (c.DataType() == TTipoCampo::ftBlob) continue;
            t += QStringLiteral("Campo..: ") + c.DisplayLabel() + fim;
            t += QStringLiteral(".......: ") + c.DisplayText() + fim;
            t += tracos + fim;
        }
    } else if (tipo == thAlteracao) {
        t += QStringLiteral("---------- Informações Alteradas ----------") + fim;
        t += fim;
        for (int i = 0; i < dataset.FieldCount(); ++i) {
            const TCampo& c = dataset.Field(i);
            if (c.DataType() == TTipoCampo::ftBlob) continue;
            const QVariant novo = c.AsQVariant();
            const QVariant velho = c.OldValueQt();
            // A zero from ComparaValoresCampo skips the field as unchanged; any other field marks
            // the text as having a change.
            if (ComparaValoresCampo(c.DataType(), novo, velho, false) == 0) continue;
            mudou = true;
            t += QStringLiteral("Campo......: ") + c.DisplayLabel() + fim;
            t += QStringLiteral("-Anterior..: ") + c.TextoExibicao(velho) + fim;
            t += QStringLiteral("-Novo......: ") + c.TextoExibicao(novo) + fim;
            t += tracos + fim;
        }
    }
    // The change flag is written only when the caller passes a place for it, and it stays false
    // for insertions and deletions.
    if (houveMudanca) *houveMudanca = mudou;
    return t;
}

void GravaHistoricoRegistro(const TConsulta& dataset, const QString& modulo, const QString& tabela, int codigo,
                            int sequencia, int tipo) {
    // Other type values write nothing.
    if (tipo != thInsercao && tipo != thAlteracao && tipo != thExclusao) return;
    TConsulta* func = DMConexao->QFuncionarioLogado;
    const QDateTime agora = QDateTime::currentDateTime();
    bool mudou = false;
    const QString texto = TextoHistoricoRegistro(dataset, modulo, tabela, codigo, sequencia, tipo,
                                                 func->FieldByName(QStringLiteral("nomefuncionario")).AsString(),
                                                 agora, &mudou);
    // An alteration in which no field changed writes no history row.
    if (tipo == thAlteracao && !mudou) return;
    // The label is picked by indexing this table with the type value itself, so the three type
    // constants must be 0, 1 and 2 in this order.
    static const char* const tipos[] = {"Inserção", "Alteração", "Exclusão"};
    TConsulta* q = DMConexao->QInsereHistoricoRegistro;
    q->Close();
    q->ParamByName(QStringLiteral("codfuncionario"))
        .SetAsInteger(func->FieldByName(QStringLiteral("codfuncionario")).AsInteger());
    q->ParamByName(QStringLiteral("datahora")).SetValorQt(agora);
    q->ParamByName(QStringLiteral("modulo")).SetAsString(modulo);
    q->ParamByName(QStringLiteral("tabelabanco")).SetAsString(tabela);
    q->ParamByName(QStringLiteral("codregistro")).SetAsInteger(codigo);
    q->ParamByName(QStringLiteral("sequenciaregistro")).SetAsInteger(sequencia);
    q->ParamByName(QStringLiteral("informacoes")).SetAsString(texto);
    q->ParamByName(QStringLiteral("tipoalteracao")).SetAsString(QString::fromUtf8(tipos[tipo]));
    // The logged-in employee's code and name come from QFuncionarioLogado, which must be open on
    // that employee.
    q->ExecSQL();
}

// ---------------------------------------------------------------------------
// Live grid filter
// ---------------------------------------------------------------------------

namespace {
// For field nome and text O'Brien this gives nome like'%O''Brien%'.
QString condicaoLike(const QString& campo, const QString& texto) {
    QString padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    padrao.replace(QLatin1Char('\''), QStringLiteral("''"));
    return campo + QStringLiteral(" like'") + padrao + QLatin1Char('\'');
}
}  // namespace

// Order words and blanks are stripped before the split: nome DESC, codigo becomes nome,codigo,
// which gives nome like'%x%' or codigo like'%x%'.
QString ExpressaoPesquisaSimples(const QString& texto, const QString& indice) {
    QString nomes = indice;
    nomes.replace(QStringLiteral(" DESC"), QString(), Qt::CaseInsensitive);
    nomes.replace(QStringLiteral(" ASC"), QString(), Qt::CaseInsensitive);
    nomes.remove(QLatin1Char(' '));
    QString r;
    for (const QString& campo : ListaString(nomes, QStringLiteral(","))) {
        if (campo.isEmpty()) continue;
        if (!r.isEmpty()) r += QStringLiteral(" or ");
        r += condicaoLike(campo, texto);
    }
    return r;
}

// A star always adds a term, even an empty one. Text between two bars is kept whole, blanks
// included.
QStringList TermosPesquisa(const QString& texto) {
    QStringList termos;
    QString atual;
    bool citado = false, temTermo = false;
    for (QChar c : texto) {
        if (c == QLatin1Char('|')) {
            citado = !citado;
            temTermo = true;
            continue;
        }
        if (!citado && (c == QLatin1Char('*') || c.isSpace() || c.unicode() < 32)) {
            if (temTermo || c == QLatin1Char('*')) termos << atual;
            atual.clear();
            temTermo = false;
            continue;
        }
        atual += c;
        temTermo = true;
    }
    if (temTermo) termos << atual;
    return termos;
}

// Groups are joined by and, and the fields inside each group by or. Only a term equal to the term
// just before it is dropped.
QString ExpressaoPesquisaAvancada(const QString& texto, const QStringList& camposVisiveis) {
    QString r, anterior;
    bool primeiro = true;
    for (const QString& termo : TermosPesquisa(texto)) {
        // Empty terms and a term equal to the one before add nothing.
        if (termo.isEmpty() || (!primeiro && termo == anterior) || camposVisiveis.isEmpty()) continue;
        r += primeiro ? QStringLiteral("(") : QStringLiteral(" and (");
        for (int i = 0; i < camposVisiveis.size(); ++i) {
            if (i > 0) r += QStringLiteral(" or ");
            r += condicaoLike(camposVisiveis[i], termo);
        }
        r += QLatin1Char(')');
        primeiro = false;
        anterior = termo;
    }
    return r;
}

void PesquisaFiltrarLista(TDBGridC* grade, TFonteDados* fonte, const QString& texto, int modo) {
    guardado(kModuloFuncoes, QString(), QStringLiteral("PesquisaFiltrarLista"), [&] {
        TConsulta* ds = fonte->DataSet();
        if (texto.isEmpty()) {
            ds->SetFilter(QString());
            ds->SetFiltered(false);
            return;
        }
        QString expressao;
        // Mode 0 searches the sort fields; any other value searches the visible columns that exist
        // in the dataset.
        if (modo == 0) {
            if (ds->IndexFieldNames().isEmpty())
                ExibeAlerta(QStringLiteral("Selecione uma Coluna a ser Pesquisada!"), TAPressioneESC);
            else
                expressao = ExpressaoPesquisaSimples(texto, ds->IndexFieldNames());
        } else {
            QStringList campos;
            for (const TColunaGrade& c : grade->Columns()->Itens())
                if (c.visivel && ds->FindField(c.campo)) campos << c.campo;
            expressao = ExpressaoPesquisaAvancada(texto, campos);
        }
        ds->SetFilterOptions(foCaseInsensitive);
        ds->SetFilter(expressao);
        ds->SetFiltered(true);
    });
}

// ---------------------------------------------------------------------------
// Per-user settings and the remembered sort order
// ---------------------------------------------------------------------------

namespace {
// The code of the employee in QFuncionarioLogado's current row.
int funcionarioLogado() {
    return DMConexao->QFuncionarioLogado->FieldByName(QStringLiteral("codfuncionario")).AsInteger();
}

QList<TDBGridC*> gradesDo(QWidget* form) {
    QList<TDBGridC*> r;
    for (TDBGridC* g : form->findChildren<TDBGridC*>()) r << g;
    return r;
}
}  // namespace

// Opens the logged-in employee's settings row for the named form, leaving it empty when none is
// saved yet.
void AbreConfiguracaoFormulario(const QString& nomeFormulario) {
    TConsulta* q = DMConexao->QConfiguracaoFormulario;
    q->Close();
    q->ParamByName(QStringLiteral("codfuncionario")).SetAsInteger(funcionarioLogado());
    q->ParamByName(QStringLiteral("formulario")).SetAsString(nomeFormulario);
    q->Open();
}

// Reads the settings key from QConfiguracaoFormulario's current row, so AbreConfiguracaoFormulario
// must run first on the same form.
void AbreConfiguracaoFormularioListas(const QString& nomeGrade) {
    TConsulta* q = DMConexao->QListasFormulario;
    q->Close();
    q->ParamByName(QStringLiteral("codconfiguracaoformulario"))
        .SetAsInteger(DMConexao->QConfiguracaoFormulario->FieldByName(QStringLiteral("codconfiguracaoformulario")).AsInteger());
    q->ParamByName(QStringLiteral("nomelista")).SetAsString(nomeGrade);
    q->Open();
}

void SalvaConfiguracaoFormulario(QWidget* form, int codigoOrdenacao) {
    guardado(QStringLiteral("funcoes"), QString(), QStringLiteral("SalvaConfiguracaoFormulario"), [&] {
        TConsulta* conf = DMConexao->QConfiguracaoFormulario;
        AbreConfiguracaoFormulario(form->objectName());
        // A first save creates the settings row, applies it and reopens it, so the key the
        // database gave it can be read for the grid rows.
        if (conf->IsEmpty()) {
            conf->Append();
            conf->FieldByName(QStringLiteral("codfuncionario")).SetAsInteger(funcionarioLogado());
            conf->FieldByName(QStringLiteral("formulario")).SetAsString(form->objectName());
            conf->ApplyUpdates();
            conf->Close();
            conf->Open();
        }
        conf->Edit();
        conf->FieldByName(QStringLiteral("codigoultimaordenacao")).SetAsInteger(codigoOrdenacao);
        TConsulta* listas = DMConexao->QListasFormulario;
        for (TDBGridC* g : gradesDo(form)) {
            // Grids without a dataset are skipped, since their sort order cannot be read.
            if (!g->DataSet()) continue;
            AbreConfiguracaoFormularioListas(g->objectName());
            if (listas->IsEmpty()) {
                listas->Append();
                listas->FieldByName(QStringLiteral("codconfiguracaoformulario"))
                    .SetAsInteger(conf->FieldByName(QStringLiteral("codconfiguracaoformulario")).AsInteger());
                listas->FieldByName(QStringLiteral("nomelista")).SetAsString(g->objectName());
            } else {
                listas->Edit();
            }
            // One row per grid holds its column layout as UTF-8 text, its font size, its bold flag
            // and its current index-field list.
            listas->FieldByName(QStringLiteral("lista")).SetAsBytes(g->Columns()->Salva().toUtf8());
            listas->FieldByName(QStringLiteral("tamanhofonte")).SetAsInteger(g->TamanhoFonte());
            listas->FieldByName(QStringLiteral("negrito")).SetAsBoolean(g->FonteNegrito());
            listas->FieldByName(QStringLiteral("ordenacao")).SetAsString(g->DataSet()->IndexFieldNames());
            listas->ApplyUpdates();
        }
        // The form row, carrying the last sort-order code, is applied after all grid rows.
        conf->ApplyUpdates();
    });
}

void CarregaConfiguracaoFormulario(QWidget* form, int& codigoOrdenacao) {
    guardado(kModuloFuncoes, QString(), QStringLiteral("CarregaConfiguracaoFormulario"), [&] {
        TConsulta* conf = DMConexao->QConfiguracaoFormulario;
        AbreConfiguracaoFormulario(form->objectName());
        // With no saved settings, codigoOrdenacao keeps the value it came in with.
        if (conf->IsEmpty()) return;
        TConsulta* listas = DMConexao->QListasFormulario;
        for (TDBGridC* g : gradesDo(form)) {
            AbreConfiguracaoFormularioListas(g->objectName());
            if (listas->IsEmpty()) continue;
            const QByteArray lista = listas->FieldByName(QStringLiteral("lista")).AsBytes();
            QString erro;
            if (!lista.isEmpty() && !g->Columns()->Carrega(QString::fromUtf8(lista), &erro)) {
                // Another format (or a damaged text): the designed columns
                // stay, and the form opens all the same.
                GravaLogErro(kModuloFuncoes, QStringLiteral("configuracaoformulariolistas"),
                             QStringLiteral("CarregaConfiguracaoFormulario"),
                             QStringLiteral("%1 / %2: %3").arg(form->objectName(), g->objectName(), erro), false);
            }
            const int tamanho = listas->FieldByName(QStringLiteral("tamanhofonte")).AsInteger();
            // A stored size of zero or less keeps the designed font size.
            if (tamanho > 0) g->SetTamanhoFonte(tamanho);
            g->SetFonteNegrito(listas->FieldByName(QStringLiteral("negrito")).AsBoolean());
            const QString ordenacao = listas->FieldByName(QStringLiteral("ordenacao")).AsString();
            // An empty saved order leaves the grid's order as designed.
            if (!ordenacao.isEmpty() && g->DataSet()) g->DataSet()->SetIndexFieldNamesTolerante(ordenacao);
        }
        // Any saved form row sets codigoOrdenacao, which the caller then passes to
        // CarregaOrdenacoes.
        codigoOrdenacao = conf->FieldByName(QStringLiteral("codigoultimaordenacao")).AsInteger();
    });
}

void CarregaOrdenacoes(const QString& modulo, TConsulta* listaOrdenacao, TDBLookupComboBoxC* dblOrdenacao,
                       int& codigoOrdenacao, TDBGridC* grade) {
    // listaOrdenacao must have a :modulo parameter and the codordenacao and posicionainiciolista
    // fields, which the query built by LigaEscolhaOrdenacao has.
    listaOrdenacao->Close();
    listaOrdenacao->ParamByName(QStringLiteral("modulo")).SetAsString(modulo);
    listaOrdenacao->Open();
    // A remembered order that is not one of this module's orders (deleted,
    // or of another module) is not applied.
    if (codigoOrdenacao <= 0 || !listaOrdenacao->Locate(QStringLiteral("codordenacao"), Variant(qint32(codigoOrdenacao)))) {
        codigoOrdenacao = 0;
        dblOrdenacao->Limpar();
        return;
    }
    // A valid remembered order is selected in the combo and applied at once, opening the list at
    // its start or end as that order says.
    dblOrdenacao->SetKeyValue(Variant(qint32(codigoOrdenacao)));
    AplicaOrdenacao(listaOrdenacao->FieldByName(QStringLiteral("posicionainiciolista")).AsBoolean(), dblOrdenacao,
                    grade, codigoOrdenacao);
}

// Example: field rows nome (descending) and codigo give the text " nome DESC , codigo". A comma
// follows each row except the last. An empty combo key or a code of zero or less changes nothing.
void AplicaOrdenacao(bool inicioLista, TDBLookupComboBoxC* dblOrdenacao, TDBGridC* grade, int& codigoOrdenacao) {
    const Variant chave = dblOrdenacao->KeyValue();
    const int codigo = chave.VazioOuNulo() ? 0 : chave.ParaInt32();
    if (codigo <= 0) return;
    grade->LimparTitulos();
    TConsulta* campos = DMConexao->QCamposOrdenacao;
    campos->Close();
    campos->ParamByName(QStringLiteral("codordenacao")).SetAsInteger(codigo);
    campos->Open();
    // An order with no field rows returns after the grid titles are cleared, and codigoOrdenacao
    // is left unchanged.
    if (campos->IsEmpty()) return;
    QString texto;
    for (campos->First(); !campos->Eof(); campos->Next()) {
        texto += QLatin1Char(' ') + campos->FieldByName(QStringLiteral("campo")).AsString();
        if (campos->FieldByName(QStringLiteral("decrescente")).AsBoolean()) texto += QStringLiteral(" DESC");
        if (campos->RecNo() < campos->RecordCount()) texto += QStringLiteral(" ,");
    }
    codigoOrdenacao = codigo;
    TConsulta* ds = grade->DataSet();
    ds->SetIndexFieldNamesTolerante(texto);
    // On a closed dataset the order is only stored for when it opens; an open one moves to its
    // first or last row.
    if (!ds->Active()) return;
    if (inicioLista) ds->First();
    else ds->Last();
}

// ---------------------------------------------------------------------------
// Column editor
// ---------------------------------------------------------------------------

void EditaLayoutGrid(TDBGridC* grade) {
    // The form fills from the grid, runs modal, and then Aplica is called. The result of Executa
    // is not looked at here.
    FormularioModal<TFEditarLista> form(FEditarLista, LiberaMemoria);
    form->Preenche(grade);
    form.Executa();
    form->Aplica(grade);
}

TConsulta* LigaEscolhaOrdenacao(QObject* dono, TDBLookupComboBoxC* combo, TFonteDados*& fonte,
                                std::function<void()> aoMudar) {
    // The query and the data source are children of dono, so they are freed with it. A missing
    // connection module gives the query a null connection.
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QStringLiteral("QListaOrdenacao"));
    q->SetSQL(QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista "
                             "from ordenacao where modulo = :modulo and tipo = 'ordenacao'"));
    q->SetReadOnly(true);
    fonte = new TFonteDados(dono, q);
    fonte->setObjectName(QStringLiteral("DSListaOrdenacao"));
    // The combo shows each order's name and keeps its code as the key.
    combo->SetListSource(fonte);
    combo->SetKeyField(QStringLiteral("codordenacao"));
    combo->SetListField(QStringLiteral("nomeordenacao"));
    // A failure in the caller's handler goes to the application's default error display instead of
    // escaping the change event.
    combo->_OnChange = [aoMudar = std::move(aoMudar)](QObject*) {
        EntregaComErroPadrao([&] {
            aoMudar();
            return true;
        });
    };
    return q;
}
