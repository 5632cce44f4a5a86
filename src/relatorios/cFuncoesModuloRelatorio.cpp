/*
 * Carries out the report module's actions: listing and searching reports, creating, changing and
 * deleting a report through its designer, and the designer's three child editors for calculated
 * columns, sort columns and filters. RelatorioNovo and RelatorioAlterar position
 * DMRelatorio->TabRelatorio, open the report's column, filter and sort lists through
 * AbreTabelasRelatorio and then show the designer; RelatorioGravar and RelatorioCancelar end that
 * edit and close it. Each child editor is started by ControladorCadastro (Novo, Alterar, Excluir)
 * from a TDescricaoCadastro built by filho, shown by editorFilho, saved by gravaFilho and
 * discarded by cancelaFilho. The queries of DMRelatorio and the global form pointers
 * (FCadastroRelatorio and the others) are shared by all these steps, so each entry point that
 * opens a form calls CriarDMRelatorio before it touches DMRelatorio. Moving a column or sort row
 * up or down swaps stored posicao values with its neighbour.
 */
#include "relatorios/cFuncoesModuloRelatorio.h"

#include "componentes/dbmemoc.h"
#include "dados/dbDMConexao.h"
#include "formularios/controladorcadastro.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/transacao.h"
#include "relatorios/UCadastroRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/definicao.h"
#include "relatorios/expressao.h"
#include "relatorios/uListaRelatorio.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/guardaerro.h"

#include <QLineEdit>
#include <QStackedWidget>

namespace CFuncoesModuloRelatorio {

namespace C = ControladorCadastro;

namespace {

// Module name given to every error guard, framework description and history row written here.
const QString kModulo = QStringLiteral("Relatório");
const QString kCancelada = QStringLiteral("Operação Cancelada Com Sucesso!");
const QString kSemAlterar = QStringLiteral("Não Existe Informação A Ser Alterada!");
const QString kSemExcluir = QStringLiteral("Não Existe Informação A Ser Excluída!");
const QString kPergunta = QStringLiteral("Deseja Excluir O Registro Selecionado?");
// Shown instead of editing or deleting when a report's numerorelatorio is above zero.
const QString kVendrel = QStringLiteral(
    "Relatório Elaborado Pela Vendrel, Caso Seja Necessário Altera-lo Entre em Contato Com o Suporte!");

// Runs f under GuardaErro, with the table and routine names (plain C strings) turned into the
// labels of the error record.
template <class F>
void guarda(const char* tabela, const char* rotina, F&& f) {
    GuardaErro(kModulo, QString::fromLatin1(tabela), QString::fromLatin1(rotina), std::forward<F>(f));
}

// A deletion's guard: the failure is logged without being shown, then the
// deletion's own alert.
template <class F>
void guardaExclusao(const char* tabela, const char* rotina, const QString& alerta, F&& f) {
    GuardaErroComAviso(kModulo, QString::fromLatin1(tabela), QString::fromLatin1(rotina), alerta, std::forward<F>(f));
}

// The one connection through which every SQL statement in this file runs.
TConexao* conexao() { return DMConexao->DBPostgres; }

// Parameters are bound as 32-bit integers; move also casts :sentido to integer in its SQL.
Variant inteiro(int v) { return Variant(static_cast<qint32>(v)); }

// Parameters are set between Close and Open, so the query always reopens with the new values; for
// example {"codrelatorio", 12} makes the next Open read report 12 only.
void reabre(TConsulta* q, std::initializer_list<std::pair<const char*, Variant>> parametros) {
    q->Close();
    for (const auto& p : parametros) q->ParamByName(QString::fromLatin1(p.first)).SetValue(p.second);
    q->Open();
}

// A missing list or a list without a dataset counts as empty, so callers can pass null and get the
// "nothing to alter/delete" path.
bool vazia(TFonteDados* lista) { return !lista || !lista->DataSet() || lista->DataSet()->IsEmpty(); }

// A null field reads as 0, which the callers' tests (numerorelatorio > 0, RecNo checks) treat as
// "none".
int valorInteiro(const TConsulta* q, const char* campo) {
    const TCampo& c = q->FieldByName(QString::fromLatin1(campo));
    return c.IsNull() ? 0 : c.AsInteger();
}

// The highest position of the report's rows in `tabela`, plus 1 (0 when it
// has none).
int proximaPosicao(const char* tabela, int codigo) {
    // max(posicao) is null when the report has no rows, so the sum is null too; with positions 0
    // to 4 stored it yields 5.
    const Variant v = conexao()->ExecuteScalar(
        QStringLiteral("select max(posicao)+1 as posicao from %1 where codrelatorio=:codrelatorio")
            .arg(QString::fromLatin1(tabela)),
        {{QStringLiteral("codrelatorio"), inteiro(codigo)}});
    return v.VazioOuNulo() ? 0 : v.ParaInt32();
}

// Moves the current row of a grid ordered by posicao one place up (-1) or
// down (+1): the neighbour at the target position takes the current one's.
void move(TFonteDados* lista, const char* tabela, const char* chave, int sentido) {
    TConsulta* ds = lista ? lista->DataSet() : nullptr;
    // An empty or missing grid does nothing.
    if (!ds || ds->IsEmpty()) return;
    // A row being edited is posted first so that the SQL below and the Refresh after it work on
    // saved values.
    if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) ds->Post();
    // The first row cannot go up nor the last row down; RecNo is 1-based, so these are the grid's
    // ends.
    if (sentido < 0 && ds->RecNo() == 1) return;
    if (sentido > 0 && ds->RecNo() == ds->RecordCount()) return;
    const int codigo = valorInteiro(ds, chave);
    const int relatorio = valorInteiro(ds, "codrelatorio");
    const int posicao = valorInteiro(ds, "posicao");
    const QString t = QString::fromLatin1(tabela);
    const QString k = QString::fromLatin1(chave);
    TConexao* con = conexao();
    // Both updates run in one transaction, so the two positions change together or not at all.
    EmTransacao(*con, [&] {
        // The neighbour is found by stored position, not by grid row: with the current row at
        // posicao 3 and sentido -1, the row at 2 becomes 2 - (-1) = 3, then the current row
        // becomes 3 + (-1) = 2.
        con->Execute(QStringLiteral("update %1 set posicao = posicao - cast(:sentido as integer) "
                                    "where codrelatorio = :codrelatorio and posicao = :alvo")
                         .arg(t),
                     {{QStringLiteral("sentido"), inteiro(sentido)},
                      {QStringLiteral("codrelatorio"), inteiro(relatorio)},
                      {QStringLiteral("alvo"), inteiro(posicao + sentido)}});
        con->Execute(QStringLiteral("update %1 set posicao = posicao + cast(:sentido as integer) where %2 = :codigo")
                         .arg(t, k),
                     {{QStringLiteral("sentido"), inteiro(sentido)}, {QStringLiteral("codigo"), inteiro(codigo)}});
    });
    // Refresh reloads the new order and Locate puts the cursor back on the row that moved, by its
    // key.
    ds->Refresh();
    ds->Locate(k, inteiro(codigo));
}

// The designer's three sub-editors (calculated column, sort column, filter):
// rows of report `codigo` edited through their own edit query.
TDescricaoCadastro filho(const char* tabela, const char* chave, std::function<TConsulta*()> edicao, int codigo) {
    // Fields common to the three child editors: the report code as the edit query's parameter, no
    // new key preset, no history row, and one deletion failure message.
    TDescricaoCadastro d;
    d.Modulo = kModulo;
    d.Tabela = QString::fromLatin1(tabela);
    d.Chave = QString::fromLatin1(chave);
    d.CriaDM = CriarDMRelatorio;
    d.Edicao = std::move(edicao);
    d.ChaveNova = Variant::Null();
    d.ParametrosEdicao = {{QStringLiteral("codrelatorio"), inteiro(codigo)}};
    d.FalhaExclusao = QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!");
    d.GravaHistorico = false;
    return d;
}

TDescricaoCadastro campoCalculado(int codigo) {
    TDescricaoCadastro d =
        filho("relatoriocampo", "codrelatoriocampo", [] { return DMRelatorio->TabCampoCalculado; }, codigo);
    // The only child editor that sets GravaListaAntesDeExcluir; its rows share the relatoriocampo
    // table with the designer's column grid.
    d.GravaListaAntesDeExcluir = true;
    return d;
}

TDescricaoCadastro ordenacaoRelatorio(int codigo) {
    return filho("relatorioordenacao", "codrelatorioordenacao", [] { return DMRelatorio->TabOrdenacaoRelatorio; },
                 codigo);
}

TDescricaoCadastro filtro(int codigo) {
    return filho("relatoriofiltro", "codrelatoriofiltro", [] { return DMRelatorio->TabFiltro; }, codigo);
}

// A sub-editor's dialog: the report's choosable columns (`campos`) are read
// first.
template <class F, class Campos>
void editorFilho(const TDescricaoCadastro& d, const TRotina& r, F*& global, TFonteDados* lista, int codigo,
                 Campos campos) {
    // The choosable-columns query is reopened for report codigo before the dialog is built, so its
    // lookup lists hold that report's columns when it shows.
    ControladorCadastro::Protege(d, r, [&] {
        CriarDMRelatorio();
        reabre(campos(), {{"codrelatorio", inteiro(codigo)}});
        FormularioModal<F> form(global, LiberaMemoria);
        // The editor learns its calling grid and that its rows belong to the parent through
        // codrelatorio = codigo.
        form->ListaChamada = lista;
        form->CodigoPai = codigo;
        form->CampoPai = QStringLiteral("codrelatorio");
        form.Executa();
    });
}

// Saves an editor's row (the framework's exact save, without a history
// row), refreshes its grid on it, tells so and closes the editor; the
// failures are logged under the editor's routine (`tabela`, `rotina`).
void gravaFilho(TConsulta* tab, TFonteDados* lista, const char* chave, QWidget* editor, const char* tabela,
                const char* rotina) {
    TGravacao g;
    g.Dataset = tab;
    g.Chave = QString::fromLatin1(chave);
    g.Modulo = kModulo;
    g.Tabela = QString::fromLatin1(tabela);
    g.Rotina = QString::fromLatin1(rotina);
    g.Historico = false;
    g.Lista = lista;
    g.Form = editor;
    GravaExato(g);
}

void cancelaFilho(TConsulta* tab, const char* tabela, const char* chave, QWidget* editor) {
    // For a row being inserted, the key it took is handed to AtualizaSequencia before Cancel
    // discards the row's values.
    if (tab->State() == TDataSetState::dsInsert)
        AtualizaSequencia(QString::fromLatin1(tabela), QString::fromLatin1(chave),
                          tab->FieldByName(QString::fromLatin1(chave)).AsLargeInt());
    tab->Cancel();
    // Cancel drops the current edit, CancelUpdates drops any cached changes still pending on the
    // query.
    tab->CancelUpdates();
    ExibeAlerta(kCancelada, TAPressioneESC);
    // The editor pointer may be null when the form is not open, in which case only the alert is
    // shown.
    if (editor) editor->close();
}

// Runs a statement whose only parameter is :codrelatorio, outside any transaction.
void executaPorRelatorio(const char* sql, int codigo) {
    conexao()->Execute(QString::fromLatin1(sql), {{QStringLiteral("codrelatorio"), inteiro(codigo)}});
}

}  // namespace

// ---- report list and designer ----------------------------------------------

void ChamaListaRelatorio(const QString& modulo, TDBGridC* grade) {
    guarda("relatorio", "ChamaListaRelatorio", [&] {
        CriarDMRelatorio();
        FormularioModal<TFListaRelatorio> form(FListaRelatorio, LiberaMemoria);
        // The list query's first parameter restricts it to the calling module's reports.
        form->Parametros[0] = TParametroC{QStringLiteral("modulo"), modulo};
        form->ModuloRelatorio = modulo;
        form->DGListaModulo = grade;
        form->Modulo = kModulo;
        form.Executa();
    });
}

void PesquisaRelatorio(TFonteDados* lista, const QString& modulo, TDBGridC* grade) {
    guarda("relatorio", "PesquisaRelatorio", [&] {
        CriarDMRelatorio();
        int codigo = 0;
        {
            // The FormularioModal lives only in this block; the chosen code is copied out before
            // it ends, then used to reposition the caller's list.
            FormularioModal<TFPesquisaRelatorio> form(FPesquisaRelatorio, LiberaMemoria);
            form->ListaChamada = lista;
            form->CampoCodigo = QStringLiteral("codrelatorio");
            form->Modulo = kModulo;
            form->ModuloRelatorio = modulo;
            form->DGListaModulo = grade;
            form->Parametros[0] = TParametroC{QStringLiteral("modulo"), modulo};
            form.Executa();
            codigo = form->codigo;
        }
        // codigo stays 0 when the search form sets no other value.
        PesquisaPadrao(QStringLiteral("codrelatorio"), codigo, lista);
    });
}

void ChamaCadastroRelatorio(TFonteDados* lista, TDBGridC* grade) {
    guarda("relatorio", "ChamaCadastroRelatorio", [&] {
        CriarDMRelatorio();
        FormularioModal<TFCadastroRelatorio> form(FCadastroRelatorio, LiberaMemoria);
        form->ListaChamada = lista;
        form->DGListaModulo = grade;
        form.Executa();
    });
}

void RelatorioNovo(TFonteDados* lista, const QString& modulo, TDBGridC* grade) {
    guarda("relatorio", "RelatorioNovo", [&] {
        CriarDMRelatorio();
        TConsulta* t = DMRelatorio->TabRelatorio;
        // Opening with a null code positions the table on no existing report before the new row is
        // appended.
        reabre(t, {{"codrelatorio", Variant::Null()}});
        t->Append();
        t->FieldByName(QStringLiteral("modulo")).SetAsString(modulo);
        // The new report's code, as the appended row holds it, keys the child lists and the
        // columns copied from the grid.
        const int codigo = valorInteiro(t, "codrelatorio");
        AbreTabelasRelatorio(codigo);
        // The columns are copied from the calling grid before the designer opens, so its "Campos"
        // tab starts filled.
        CarregaCamposRelatorio(codigo, grade);
        ChamaCadastroRelatorio(lista, grade);
    });
}

void RelatorioAlterar(TFonteDados* lista, TDBGridC* grade) {
    guarda("relatorio", "RelatorioAlterar", [&] {
        CriarDMRelatorio();
        if (vazia(lista)) {
            ExibeAlerta(kSemAlterar, TAPressioneESC);
            return;
        }
        TConsulta* t = DMRelatorio->TabRelatorio;
        // The code comes from the list's current row; the table is reopened on that one report.
        reabre(t, {{"codrelatorio", lista->DataSet()->FieldByName(QStringLiteral("codrelatorio")).AsVariant()}});
        const int codigo = valorInteiro(t, "codrelatorio");
        // The child lists are opened even for a report that the next test refuses, and the
        // designer is not shown in that case.
        AbreTabelasRelatorio(codigo);
        if (valorInteiro(t, "numerorelatorio") > 0) {
            ExibeAlerta(kVendrel, TAPressioneESC);
            return;
        }
        // Edit comes only after the refusal test, so a refused report is never left in edit state.
        t->Edit();
        ChamaCadastroRelatorio(lista, grade);
    });
}

void RelatorioExcluir(TFonteDados* lista) {
    guardaExclusao("relatorio", "RelatorioExcluir", QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!"),
                   [&] {
        CriarDMRelatorio();
        if (vazia(lista)) {
            ExibeAlerta(kSemExcluir, TAPressioneESC);
            return;
        }
        TConsulta* ds = lista->DataSet();
        // The refusal is tested on the list's row, before the confirmation question.
        if (valorInteiro(ds, "numerorelatorio") > 0) {
            ExibeAlerta(kVendrel, TAPressioneESC);
            return;
        }
        if (!ExibeAlerta(kPergunta, TASimNao)) return;
        const Variant codigo = ds->FieldByName(QStringLiteral("codrelatorio")).AsVariant();
        TConsulta* t = DMRelatorio->TabRelatorio;
        reabre(t, {{"codrelatorio", codigo}});
        TConexao* con = conexao();
        // The history row and the deletion of the report's definition are written in one
        // transaction.
        EmTransacao(*con, [&] {
            GravaHistoricoRegistro(*t, kModulo, QStringLiteral("relatorio"), codigo.ParaInt32(), 0, thExclusao);
            ExcluiDefinicaoRelatorio(*con, codigo.ParaInt32());
        });
        t->Close();
        // The sequence is adjusted only after the transaction and the table's Close.
        AtualizaSequencia(QStringLiteral("relatorio"), QStringLiteral("codrelatorio"), codigo.ParaInt64());
        // With more rows left, the cursor steps back one row and its code is relocated after the
        // Refresh; with one row, a plain Refresh leaves the grid empty.
        if (ds->RecordCount() > 1) {
            ds->Prior();
            const Variant anterior = ds->FieldByName(QStringLiteral("codrelatorio")).AsVariant();
            ds->Refresh();
            ds->Locate(QStringLiteral("codrelatorio"), anterior);
        } else {
            ds->Refresh();
        }
    });
}

void RelatorioGravar(TFonteDados* lista) {
    guarda("relatorio", "RelatorioGravar", [&] {
        TConsulta* campos = DMRelatorio->TabCampo;
        TGravacao g;
        g.Dataset = DMRelatorio->TabRelatorio;
        g.Chave = QStringLiteral("codrelatorio");
        g.Modulo = kModulo;
        g.Tabela = QStringLiteral("relatorio");
        g.Rotina = QStringLiteral("RelatorioGravar");
        g.Lista = lista;
        g.Form = FCadastroRelatorio;
        // The column table is passed along with the report so that GravaExato looks at both; what
        // it checks there is decided by GravaExato.
        g.VerificaTambem = {campos};
        // The column being edited in the grid is written once the report is.
        g.Depois = [campos] {
            if (campos->State() == TDataSetState::dsEdit || campos->State() == TDataSetState::dsInsert)
                campos->Post();
        };
        GravaExato(g);
    });
}

void RelatorioCancelar() {
    guarda("relatorio", "RelatorioCancelar", [&] {
        TConsulta* t = DMRelatorio->TabRelatorio;
        TConsulta* campos = DMRelatorio->TabCampo;
        // A column still in edit is cancelled first, before the report row is cancelled.
        if (campos->State() == TDataSetState::dsEdit || campos->State() == TDataSetState::dsInsert) campos->Cancel();
        // A new report may already have column, filter and sort rows written under its code
        // (CarregaCamposRelatorio posts one per grid column), so these are deleted by SQL and the
        // code is returned to the sequence.
        if (t->State() == TDataSetState::dsInsert) {
            const int codigo = valorInteiro(t, "codrelatorio");
            ExcluirCampos(codigo);
            ExcluirFiltros(codigo);
            ExcluirOrdenacoes(codigo);
            AtualizaSequencia(QStringLiteral("relatorio"), QStringLiteral("codrelatorio"), codigo);
        }
        // Cancel and CancelUpdates run for both new and existing reports; the alert and the close
        // follow in every case.
        t->Cancel();
        t->CancelUpdates();
        ExibeAlerta(kCancelada, TAPressioneESC);
        if (FCadastroRelatorio) FCadastroRelatorio->close();
    });
}

// Opens the designer's three lists for one report; DMRelatorio must already exist.
void AbreTabelasRelatorio(int codigo) {
    reabre(DMRelatorio->TabCampo, {{"codrelatorio", inteiro(codigo)}});
    reabre(DMRelatorio->QListaFiltro, {{"codrelatorio", inteiro(codigo)}});
    reabre(DMRelatorio->QListaOrdenacao, {{"codrelatorio", inteiro(codigo)}});
}

void CarregaCamposRelatorio(int codigo, TDBGridC* grade) {
    TConsulta* t = DMRelatorio->TabCampo;
    // A pending column edit is cancelled before the delete, so it is not posted over rows being
    // removed.
    if (t->State() == TDataSetState::dsEdit || t->State() == TDataSetState::dsInsert) t->Cancel();
    // Every stored column of the report is deleted, calculated ones included, and the list is
    // rebuilt from the grid.
    ExcluirCampos(codigo);
    reabre(t, {{"codrelatorio", inteiro(codigo)}});
    TConsulta* dados = grade ? grade->DataSet() : nullptr;
    // Without a grid or its columns the report is left with no columns.
    if (!grade || !grade->Columns()) {
        t->First();
        return;
    }
    const std::vector<TColunaGrade>& colunas = grade->Columns()->Itens();
    // One row per grid column, in grid order, with posicao from 0: a grid of three columns gives
    // 0, 1 and 2, and proximaPosicao then gives 3 for the next calculated column.
    for (size_t i = 0; i < colunas.size(); ++i) {
        const TColunaGrade& c = colunas[i];
        // The grid's dataset field, when found, supplies caption and kind; otherwise the caption
        // is the field name and the kind is empty.
        TCampo* campo = dados ? dados->FindField(c.campo) : nullptr;
        t->Append();
        t->FieldByName(QStringLiteral("codrelatorio")).SetAsInteger(codigo);
        t->FieldByName(QStringLiteral("campo")).SetAsString(c.campo);
        t->FieldByName(QStringLiteral("caption")).SetAsString(campo ? campo->DisplayLabel() : c.campo);
        t->FieldByName(QStringLiteral("posicao")).SetAsInteger(static_cast<qint32>(i));
        t->FieldByName(QStringLiteral("visivel")).SetAsBoolean(c.visivel);
        t->FieldByName(QStringLiteral("largura")).SetAsFloat(c.largura);
        t->FieldByName(QStringLiteral("tipocampo")).SetAsString(campo ? campo->ClassName() : QString());
        // Currency fields start with the two-decimal currency format; other kinds start with none.
        if (campo && campo->DataType() == TTipoCampo::ftCurrency)
            t->FieldByName(QStringLiteral("formato")).SetAsString(QStringLiteral("R$ 2 Casas Decimais"));
        t->Post();
    }
    // The cursor is left on the first column, for the designer's grid.
    t->First();
}

void ExcluirCampos(int codigo) {
    guarda("relatorio", "ExcluirCampos",
           [&] { executaPorRelatorio("delete from relatoriocampo where codrelatorio =:codrelatorio", codigo); });
}

void ExcluirFiltros(int codigo) {
    guarda("relatorio", "ExcluirFiltros",
           [&] { executaPorRelatorio("delete from relatoriofiltro where codrelatorio =:codrelatorio", codigo); });
}

void ExcluirOrdenacoes(int codigo) {
    guarda("relatorio", "ExcluirOrdenacoes",
           [&] { executaPorRelatorio("delete from relatorioordenacao where codrelatorio =:codrelatorio", codigo); });
}

namespace {
// The report code comes from the list's current row, and a row in edit is posted before the
// statement so the Refresh does not meet a pending edit.
void porColunaAtual(TFonteDados* lista, const char* sql) {
    if (vazia(lista)) return;
    TConsulta* ds = lista->DataSet();
    if (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert) ds->Post();
    executaPorRelatorio(sql, valorInteiro(ds, "codrelatorio"));
    ds->Refresh();
}
}  // namespace

// Every column of the report, calculated ones included, becomes visible; an empty list does
// nothing.
void MarcarTodos(TFonteDados* lista) {
    porColunaAtual(lista, "update relatoriocampo set visivel = true where codrelatorio =:codrelatorio");
}

void DesmarcarTodos(TFonteDados* lista) {
    guarda("relatorio", "DesmarcarTodos", [&] {
        porColunaAtual(lista, "update relatoriocampo set visivel = false where codrelatorio =:codrelatorio");
    });
}

// Only hidden columns are deleted; with every column ticked nothing changes.
void ExcluirNaoMarcados(TFonteDados* lista) {
    guarda("relatorio", "ExcluirNaoMarcados", [&] {
        porColunaAtual(lista, "delete from relatoriocampo where codrelatorio =:codrelatorio and visivel = false");
    });
}

void SobeCampo(TFonteDados* lista) { move(lista, "relatoriocampo", "codrelatoriocampo", -1); }

void DesceCampo(TFonteDados* lista) {
    guarda("relatorio", "DesceCampo", [&] { move(lista, "relatoriocampo", "codrelatoriocampo", +1); });
}

// ---- calculated columns -------------------------------------------------------

void CampoCalculadoNovo(TFonteDados* lista, int codigo) {
    // New calculated columns start as kind "Calculado", width 64 and the next free position, so
    // they print after the columns already stored.
    C::Novo(
        campoCalculado(codigo), {"CampoCalculadoNovo", "RelatorioCampo"},
        [&] { ChamaCadastroCampoCalculado(lista, codigo); },
        [&](TConsulta* t) {
            const int posicao = proximaPosicao("relatoriocampo", codigo);
            t->FieldByName(QStringLiteral("codrelatorio")).SetAsInteger(codigo);
            t->FieldByName(QStringLiteral("tipocampo")).SetAsString(QStringLiteral("Calculado"));
            t->FieldByName(QStringLiteral("largura")).SetAsFloat(64);
            t->FieldByName(QStringLiteral("posicao")).SetAsInteger(posicao);
        });
}

void CampoCalculadoAlterar(TFonteDados* lista, int codigo) {
    C::Alterar(
        campoCalculado(codigo), {"CampoCalculadoAlterar", "RelatorioCampo"}, lista,
        [&] { ChamaCadastroCampoCalculado(lista, codigo); },
        [&] {
            // Columns copied from the grid are refused here; only rows of kind "Calculado" open
            // the editor.
            if (!vazia(lista) &&
                lista->DataSet()->FieldByName(QStringLiteral("tipocampo")).AsString() == QLatin1String("Calculado"))
                return true;
            ExibeAlerta(QStringLiteral("Apenas Campo Calculado Pode Ser Alterado!"), TAPressioneESC);
            return false;
        });
}

void CampoCalculadoExcluir(TFonteDados* lista, int codigo) {
    C::Excluir(campoCalculado(codigo), {"CampoCalculadoExcluir", "RelatorioCampo"}, lista);
}

void ChamaCadastroCampoCalculado(TFonteDados* lista, int codigo) {
    editorFilho(campoCalculado(codigo), {"ChamaCadastroCampoCalculado", "relatorio"}, FCadastroCampoCalculado, lista,
                codigo, [] { return DMRelatorio->QListaCampoCalcular; });
}

namespace {
// The captions a formula may name: every numeric column of the report being
// designed, shown or hidden now, as the designer holds them.
QStringList legendasNumericas() {
    QStringList r;
    TConsulta* campos = DMRelatorio->TabCampo;
    // A closed or missing column table gives an empty list, so every caption named in a formula
    // would be refused.
    if (!campos || !campos->Active()) return r;
    const int tipo = campos->FieldByName(QStringLiteral("tipocampo")).Index();
    const int caption = campos->FieldByName(QStringLiteral("caption")).Index();
    // Rows are read by display index without moving the table's cursor, hidden rows included;
    // TCampoDefinicao::Numerico decides from the kind alone.
    for (int i = 0; i < campos->LinhasExibidas(); ++i) {
        TCampoDefinicao c;
        c.tipocampo = campos->ValorExibido(i, tipo).toString();
        if (c.Numerico()) r << campos->ValorExibido(i, caption).toString();
    }
    return r;
}
}  // namespace

void CampoCalculadoGravar(TFonteDados* lista) {
    guarda("RelatorioCampo", "CampoCalculadoGravar", [&] {
        // A formula that cannot be computed (a syntax error, or a caption
        // that is no numeric column of the report) is said, naming the
        // column, and not saved: the editor stays open to correct it. A
        // numeric column hidden now counts: it may be ticked later.
        TConsulta* t = DMRelatorio->TabCampoCalculado;
        const QString aviso = TExpressao::VerificaColuna(t->FieldByName(QStringLiteral("caption")).AsString(),
                                                         t->FieldByName(QStringLiteral("formula")).AsString(),
                                                         legendasNumericas(), TExpressao::TodasNumericas);
        if (!aviso.isEmpty()) {
            ExibeAlerta(aviso, TAPressioneESC);
            // The formula memo gets the focus so the named column can be corrected in place.
            if (FCadastroCampoCalculado) FCadastroCampoCalculado->DBMemoC1->setFocus(Qt::OtherFocusReason);
            return;
        }
        gravaFilho(t, lista, "codrelatoriocampo", FCadastroCampoCalculado, "RelatorioCampo", "CampoCalculadoGravar");
    });
}

void CampoCalculadoCancelar() {
    guarda("relatoriocampo", "CampoCalculadoCancelar", [&] {
        cancelaFilho(DMRelatorio->TabCampoCalculado, "relatoriocampo", "codrelatoriocampo", FCadastroCampoCalculado);
    });
}

// ---- sort columns ---------------------------------------------------------------

void OrdenacaoRelatorioNovo(TFonteDados* lista, int codigo) {
    C::Novo(
        ordenacaoRelatorio(codigo), {"OrdenacaoRelatorioNovo", "relatorioordenacao"},
        [&] { ChamaCadastroOrdenacaoRelatorio(lista, codigo); },
        [&](TConsulta* t) {
            const int posicao = proximaPosicao("relatorioordenacao", codigo);
            t->FieldByName(QStringLiteral("codrelatorio")).SetAsInteger(codigo);
            t->FieldByName(QStringLiteral("posicao")).SetAsInteger(posicao);
        });
}

void OrdenacaoRelatorioAlterar(TFonteDados* lista, int codigo) {
    C::Alterar(ordenacaoRelatorio(codigo), {"OrdenacaoRelatorioAlterar", "relatorioordenacao"}, lista,
               [&] { ChamaCadastroOrdenacaoRelatorio(lista, codigo); });
}

void OrdenacaoRelatorioExcluir(TFonteDados* lista, int codigo) {
    C::Excluir(ordenacaoRelatorio(codigo), {"OrdenacaoRelatorioExcluir", "relatorioordenacao"}, lista);
}

void ChamaCadastroOrdenacaoRelatorio(TFonteDados* lista, int codigo) {
    editorFilho(ordenacaoRelatorio(codigo), {"ChamaCadastroOrdenacaoRelatorio", "relatorioordenacao"},
                FCadastroOrdenacaoRelatorio, lista, codigo, [] { return DMRelatorio->QListaCamposOrdenacao; });
}

void OrdenacaoRelatorioGravar(TFonteDados* lista) {
    guarda("relatorioordenacao", "OrdenacaoRelatorioGravar", [&] {
        TConsulta* t = DMRelatorio->TabOrdenacaoRelatorio;
        // The sort row's caption is taken from the choosable columns by its campo; a column not
        // found stores an empty caption.
        const Variant caption = DMRelatorio->QListaCamposOrdenacao->Lookup(
            QStringLiteral("campo"), {t->FieldByName(QStringLiteral("campo")).AsVariant()}, QStringLiteral("caption"));
        // The table is put in edit when it is not already, so the caption can be written before
        // the save.
        if (t->State() != TDataSetState::dsEdit && t->State() != TDataSetState::dsInsert) t->Edit();
        t->FieldByName(QStringLiteral("caption")).SetAsString(caption.VazioOuNulo() ? QString() : caption.ParaTexto());
        gravaFilho(t, lista, "codrelatorioordenacao", FCadastroOrdenacaoRelatorio, "relatorioordenacao",
                   "OrdenacaoRelatorioGravar");
    });
}

void OrdenacaoRelatorioCancelar() {
    guarda("relatorioordenacao", "OrdenacaoRelatorioCancelar", [&] {
        cancelaFilho(DMRelatorio->TabOrdenacaoRelatorio, "relatorioordenacao", "codrelatorioordenacao",
                     FCadastroOrdenacaoRelatorio);
    });
}

void SobeOrdenacao(TFonteDados* lista) {
    guarda("relatorioordenacao", "SobeOrdenacao",
           [&] { move(lista, "relatorioordenacao", "codrelatorioordenacao", -1); });
}

void DesceOrdenacao(TFonteDados* lista) {
    guarda("relatorioordenacao", "DesceOrdenacao",
           [&] { move(lista, "relatorioordenacao", "codrelatorioordenacao", +1); });
}

// ---- filters ------------------------------------------------------------------------

void FiltroNovo(TFonteDados* lista, int codigo) {
    // Filters get only the report code; unlike columns and sort rows they take no position.
    C::Novo(
        filtro(codigo), {"FiltroNovo", "RelatorioFiltro"}, [&] { ChamaCadastroFiltro(lista, codigo); },
        [&](TConsulta* t) { t->FieldByName(QStringLiteral("codrelatorio")).SetAsInteger(codigo); });
}

void FiltroAlterar(TFonteDados* lista, int codigo) {
    C::Alterar(filtro(codigo), {"FiltroAlterar", "RelatorioFiltro"}, lista, [&] { ChamaCadastroFiltro(lista, codigo); });
}

void FiltroExcluir(TFonteDados* lista, int codigo) {
    C::Excluir(filtro(codigo), {"FiltroExcluir", "relatoriofiltro"}, lista);
}

void ChamaCadastroFiltro(TFonteDados* lista, int codigo) {
    editorFilho(filtro(codigo), {"ChamaCadastroFiltro", "relatoriofiltro"}, FCadastroFiltro, lista, codigo, [] {
        // A stored yes/no filter (no kind the editor offers for a new one)
        // lists its own column, so that it opens and saves as stored.
        TConsulta* t = DMRelatorio->TabFiltro;
        // Only a filter being changed passes its own column; a new filter passes null.
        const bool editando = t->Active() && t->State() == TDataSetState::dsEdit;
        DMRelatorio->QListaCamposFiltro->ParamByName(QStringLiteral("campofiltro"))
            .SetValue(editando ? t->FieldByName(QStringLiteral("campo")).AsVariant() : Variant::Null());
        // campofiltro is set before editorFilho reopens the query with codrelatorio, so both
        // parameters hold when it opens.
        return DMRelatorio->QListaCamposFiltro;
    });
}

void FiltroGravar(TFonteDados* lista) {
    guarda("relatorio", "FiltroGravar", [&] {
        TConsulta* t = DMRelatorio->TabFiltro;
        TConsulta* campos = DMRelatorio->QListaCamposFiltro;
        // The table is put in edit when it is not already, so caption, kind and default answer can
        // be written.
        if (t->State() != TDataSetState::dsEdit && t->State() != TDataSetState::dsInsert) t->Edit();
        const Variant campo = t->FieldByName(QStringLiteral("campo")).AsVariant();
        // With no column chosen the list is not moved, and caption and kind come from whatever row
        // it is on.
        if (!campo.VazioOuNulo()) campos->Locate(QStringLiteral("campo"), campo);
        const QString tipo = campos->FieldByName(QStringLiteral("tipocampo")).AsString();
        t->FieldByName(QStringLiteral("caption")).SetAsString(campos->FieldByName(QStringLiteral("caption")).AsString());
        t->FieldByName(QStringLiteral("tipocampo")).SetAsString(tipo);
        if (FCadastroFiltro) {
            // Number, text and date kinds replace the stored default answer with the one typed on
            // their page; other kinds keep the stored value, since ValorPadrao gives a null text
            // for them.
            const QString valor = FCadastroFiltro->ValorPadrao(tipo);
            if (!valor.isNull()) t->FieldByName(QStringLiteral("valorpadrao")).SetAsString(valor);
        }
        // Failures are logged under the table label "relatorio", as the guard above is.
        gravaFilho(t, lista, "codrelatoriofiltro", FCadastroFiltro, "relatorio", "FiltroGravar");
    });
}

void FiltroCancelar() {
    guarda("relatoriofiltro", "FiltroCancelar",
           [&] { cancelaFilho(DMRelatorio->TabFiltro, "relatoriofiltro", "codrelatoriofiltro", FCadastroFiltro); });
}

}  // namespace CFuncoesModuloRelatorio
