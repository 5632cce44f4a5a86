/*
 * Stores and restores each logged-in employee's settings per form, keyed by the form's object
 * name. One QConfiguracaoFormulario row holds the last sort order's code, and one
 * QListasFormulario row per grid holds its columns, font size, bold flag and sort fields. It also
 * loads a module's named sort orders into a lookup combo and applies the chosen one to a grid's
 * dataset. All of this reuses DMConexao's shared queries, and each Abre function closes and
 * reopens them with new parameters, replacing what was open before.
 * AbreConfiguracaoFormularioListas reads its key from the current row of QConfiguracaoFormulario,
 * so AbreConfiguracaoFormulario must run first.
 */
#include "formularios/configuracaoformulario.h"

#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "formularios/funcoesformulariosinterno.h"
#include "plataforma/erropadrao.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/guardaerro.h"

#include <QWidget>

using namespace FuncoesFormularios;

namespace {
int funcionarioLogado() {
    // Reads the current row of QFuncionarioLogado, so that query must already be open on the
    // logged-in employee.
    return DMConexao->QFuncionarioLogado->FieldByName(QStringLiteral("codfuncionario")).AsInteger();
}

QList<TDBGridC*> gradesDo(QWidget* form) {
    QList<TDBGridC*> r;
    // findChildren searches recursively, so grids in nested panels, including an embedded child
    // list's grid, are included.
    for (TDBGridC* g : form->findChildren<TDBGridC*>()) r << g;
    return r;
}
}  // namespace

void AbreConfiguracaoFormulario(const QString& nomeFormulario) {
    TConsulta* q = DMConexao->QConfiguracaoFormulario;
    // Closing first makes Open run again with the new parameters instead of keeping the previous
    // result.
    q->Close();
    q->ParamByName(QStringLiteral("codfuncionario")).SetAsInteger(funcionarioLogado());
    q->ParamByName(QStringLiteral("formulario")).SetAsString(nomeFormulario);
    q->Open();
}

void AbreConfiguracaoFormularioListas(const QString& nomeGrade) {
    TConsulta* q = DMConexao->QListasFormulario;
    q->Close();
    q->ParamByName(QStringLiteral("codconfiguracaoformulario"))
        .SetAsInteger(DMConexao->QConfiguracaoFormulario->FieldByName(QStringLiteral("codconfiguracaoformulario")).AsInteger());
    q->ParamByName(QStringLiteral("nomelista")).SetAsString(nomeGrade);
    q->Open();
}

void SalvaConfiguracaoFormulario(QWidget* form, int codigoOrdenacao) {
    GuardaErro(QStringLiteral("funcoes"), QString(), QStringLiteral("SalvaConfiguracaoFormulario"), [&] {
        TConsulta* conf = DMConexao->QConfiguracaoFormulario;
        AbreConfiguracaoFormulario(form->objectName());
        // On the first save, the new row is applied and the query reopened. This reads the stored
        // row back, with its codconfiguracaoformulario, before the grids' rows are linked to it.
        if (conf->IsEmpty()) {
            conf->Append();
            conf->FieldByName(QStringLiteral("codfuncionario")).SetAsInteger(funcionarioLogado());
            conf->FieldByName(QStringLiteral("formulario")).SetAsString(form->objectName());
            conf->ApplyUpdates();
            conf->Close();
            conf->Open();
        }
        // The order code is applied only by the final ApplyUpdates, after every grid's row has
        // been written.
        conf->Edit();
        conf->FieldByName(QStringLiteral("codigoultimaordenacao")).SetAsInteger(codigoOrdenacao);
        TConsulta* listas = DMConexao->QListasFormulario;
        for (TDBGridC* g : gradesDo(form)) {
            // Grids without a dataset are skipped on save. Loading does not skip them, and only
            // their sort order needs a dataset.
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
            // The column layout is saved as text encoded in UTF-8, and loading decodes it the same
            // way.
            listas->FieldByName(QStringLiteral("lista")).SetAsBytes(g->Columns()->Salva().toUtf8());
            listas->FieldByName(QStringLiteral("tamanhofonte")).SetAsInteger(g->TamanhoFonte());
            listas->FieldByName(QStringLiteral("negrito")).SetAsBoolean(g->FonteNegrito());
            // Stores the dataset's current sort fields, so a sort chosen by clicking a title is
            // what is remembered.
            listas->FieldByName(QStringLiteral("ordenacao")).SetAsString(g->DataSet()->IndexFieldNames());
            listas->ApplyUpdates();
        }
        conf->ApplyUpdates();
    });
}

void CarregaConfiguracaoFormulario(QWidget* form, int& codigoOrdenacao) {
    GuardaErro(kModuloFuncoes, QString(), QStringLiteral("CarregaConfiguracaoFormulario"), [&] {
        TConsulta* conf = DMConexao->QConfiguracaoFormulario;
        AbreConfiguracaoFormulario(form->objectName());
        // With no stored row, nothing changes and codigoOrdenacao keeps the value the caller gave.
        if (conf->IsEmpty()) return;
        TConsulta* listas = DMConexao->QListasFormulario;
        for (TDBGridC* g : gradesDo(form)) {
            AbreConfiguracaoFormularioListas(g->objectName());
            if (listas->IsEmpty()) continue;
            const QByteArray lista = listas->FieldByName(QStringLiteral("lista")).AsBytes();
            QString erro;
            // An empty stored layout skips Carrega and leaves the designed columns as they are.
            if (!lista.isEmpty() && !g->Columns()->Carrega(QString::fromUtf8(lista), &erro)) {
                // Another format (or a damaged text): the designed columns
                // stay, and the form opens all the same.
                GravaLogErro(kModuloFuncoes, QStringLiteral("configuracaoformulariolistas"),
                             QStringLiteral("CarregaConfiguracaoFormulario"),
                             QStringLiteral("%1 / %2: %3").arg(form->objectName(), g->objectName(), erro), false);
            }
            // A size no screen shows whole (stored before sizes were
            // bounded, or 0) keeps the designed size.
            const int tamanho = listas->FieldByName(QStringLiteral("tamanhofonte")).AsInteger();
            if (TDBGridC::TamanhoFonteValido(tamanho)) g->SetTamanhoFonte(tamanho);
            g->SetFonteNegrito(listas->FieldByName(QStringLiteral("negrito")).AsBoolean());
            const QString ordenacao = listas->FieldByName(QStringLiteral("ordenacao")).AsString();
            // The sort fields are applied only when both the stored text and the grid's dataset
            // exist, and the grid then marks the title it is ordered by.
            if (!ordenacao.isEmpty() && g->DataSet()) {
                g->DataSet()->SetIndexFieldNamesTolerante(ordenacao);
                g->MarcaTituloOrdenado();
            }
        }
        // Set last, so codigoOrdenacao is only written after every grid has loaded.
        codigoOrdenacao = conf->FieldByName(QStringLiteral("codigoultimaordenacao")).AsInteger();
    });
}

void CarregaOrdenacoes(const QString& modulo, TConsulta* listaOrdenacao, TDBLookupComboBoxC* dblOrdenacao,
                       int& codigoOrdenacao, TDBGridC* grade) {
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
    // AplicaOrdenacao reads the key back from the combo, so it is set first. Locate has already
    // placed the list on that order's row, which posicionainiciolista is read from.
    dblOrdenacao->SetKeyValue(Variant(qint32(codigoOrdenacao)));
    AplicaOrdenacao(listaOrdenacao->FieldByName(QStringLiteral("posicionainiciolista")).AsBoolean(), dblOrdenacao,
                    grade, codigoOrdenacao);
}

void AplicaOrdenacao(bool inicioLista, TDBLookupComboBoxC* dblOrdenacao, TDBGridC* grade, int& codigoOrdenacao) {
    const Variant chave = dblOrdenacao->KeyValue();
    // An empty or null key becomes 0, and the grid is left untouched.
    const int codigo = chave.VazioOuNulo() ? 0 : chave.ParaInt32();
    if (codigo <= 0) return;
    // The titles are cleared before the fields are read. An order with no fields then returns with
    // the titles cleared but the dataset's order and codigoOrdenacao unchanged.
    grade->LimparTitulos();
    TConsulta* campos = DMConexao->QCamposOrdenacao;
    campos->Close();
    campos->ParamByName(QStringLiteral("codordenacao")).SetAsInteger(codigo);
    campos->Open();
    if (campos->IsEmpty()) return;
    QString texto;
    // For fields nome (ascending) and data (descending), the first row gives " nome". Because
    // RecNo 1 < 2, " ," follows. The second row adds " data DESC" and no comma, giving " nome ,
    // data DESC".
    for (campos->First(); !campos->Eof(); campos->Next()) {
        texto += QLatin1Char(' ') + campos->FieldByName(QStringLiteral("campo")).AsString();
        if (campos->FieldByName(QStringLiteral("decrescente")).AsBoolean()) texto += QStringLiteral(" DESC");
        if (campos->RecNo() < campos->RecordCount()) texto += QStringLiteral(" ,");
    }
    codigoOrdenacao = codigo;
    TConsulta* ds = grade->DataSet();
    ds->SetIndexFieldNamesTolerante(texto);
    // On an inactive dataset the order is only recorded and the cursor is not moved.
    if (!ds->Active()) return;
    // posicionainiciolista chooses the first row when true and the last row otherwise.
    if (inicioLista) ds->First();
    else ds->Last();
}

TConsulta* LigaEscolhaOrdenacao(QObject* dono, TDBLookupComboBoxC* combo, TFonteDados*& fonte,
                                std::function<void()> aoMudar) {
    // The query and its data source get dono as their parent. Without DMConexao, no database is
    // given. The query opens only when CarregaOrdenacoes sets :modulo.
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QStringLiteral("QListaOrdenacao"));
    q->SetSQL(QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista "
                             "from ordenacao where modulo = :modulo and tipo = 'ordenacao'"));
    q->SetReadOnly(true);
    fonte = new TFonteDados(dono, q);
    fonte->setObjectName(QStringLiteral("DSListaOrdenacao"));
    combo->SetListSource(fonte);
    combo->SetKeyField(QStringLiteral("codordenacao"));
    combo->SetListField(QStringLiteral("nomeordenacao"));
    // aoMudar is moved into the handler. The inner [&] capture refers to the handler's own copy,
    // which lives as long as the combo keeps the handler.
    combo->_OnChange = [aoMudar = std::move(aoMudar)](QObject*) {
        EntregaComErroPadrao([&] {
            aoMudar();
            return true;
        });
    };
    return q;
}
