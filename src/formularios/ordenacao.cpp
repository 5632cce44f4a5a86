/*
 * Module functions for saved sort orders and their columns, built on ControladorCadastro. The
 * order functions pass one shared description (module, table, key, data module, edit dataset) to
 * the controller's Protege, Novo, Alterar, Excluir, Formulario and Historico. The column functions
 * do the same with a description built per call, carrying the parent order's code. The data
 * modules are created on first use and kept. Columns are ranked by posicao, which moving up or
 * down swaps in one transaction. The column picker is filled from the visible columns of the grid
 * the order is for.
 */
#include "formularios/ordenacao.h"

#include "dados/dbDMConexao.h"
#include "formularios/controladorcadastro.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/excecao.h"
#include "utilitarios/funcoesuteis.h"

#include <QLayout>

using namespace NomesOrdenacao;

namespace C = ControladorCadastro;

// ---------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------

namespace cFuncoesModuloOrdenacao {

namespace {
// Built once, on the first call, and shared by every order function; the list is not read again
// after a delete.
const TDescricaoCadastro& ordem() {
    static const TDescricaoCadastro d = [] {
        TDescricaoCadastro r;
        r.Modulo = kModulo;
        r.Tabela = kTabela;
        r.Chave = kChave;
        r.CriaDM = CriarDMOrdenacao;
        // The edit dataset is fetched only when the controller asks for it, so DMOrdenacao is read
        // after CriaDM has created it.
        r.Edicao = [] { return DMOrdenacao->TabOrdenacao; };
        r.AtualizaListaAposExcluir = false;
        return r;
    }();
    return d;
}
}  // namespace

// Creates the data module once, with DMConexao as parent; later calls keep the existing one.
void CriarDMOrdenacao() {
    if (!DMOrdenacao) DMOrdenacao = new TDMOrdenacao(DMConexao);
}

// Both data modules are created before the list opens. The list's first parameter is modulo =
// moduloOrigem, so it shows only the calling list's orders. DGListaOrigem is the grid those orders
// apply to.
void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* grade) {
    C::Protege(ordem(), "ChamaListaOrdenacao", [&] {
        CriarDMOrdenacao();
        cFuncoesModuloCampos_Ordenacao::CriarDMCampos_Ordenacao();
        FormularioModal<TFListaOrdenacao> form(FListaOrdenacao, LiberaMemoria);
        form->Modulo = kModulo;
        form->ModuloOrigem = moduloOrigem;
        form->DGListaOrigem = grade;
        form->Parametros[0] = {QStringLiteral("modulo"), moduloOrigem};
        form.Executa();
    });
}

// The second callback tags the new order's modulo field with the calling module.
void OrdenacaoNovo(TFonteDados* lista, const QString& moduloOrigem, TDBGridC* grade) {
    C::Novo(
        ordem(), "OrdenacaoNovo", [&] { ChamaCadastroOrdenacao(lista, grade); },
        [&](TConsulta* t) { t->FieldByName(QStringLiteral("modulo")).SetAsString(moduloOrigem); });
}

void OrdenacaoAlterar(TFonteDados* lista, TDBGridC* grade) {
    C::Alterar(ordem(), "OrdenacaoAlterar", lista, [&] { ChamaCadastroOrdenacao(lista, grade); });
}

void OrdenacaoExcluir(TFonteDados* lista) { C::Excluir(ordem(), "OrdenacaoExcluir", lista); }

void OrdenacaoGravar(TFonteDados* lista) {
    C::Protege(ordem(), "OrdenacaoGravar", [&] {
        TConsulta* t = DMOrdenacao->TabOrdenacao;
        // pendente is taken before Gravar runs, so saving a record that was only being browsed
        // shows no success message.
        const bool pendente = t->State() == TDataSetState::dsInsert || t->State() == TDataSetState::dsEdit;
        // A refused save leaves the dataset browsing the record as stored
        // now: only a save that went through is a success.
        if (::Gravar(lista, kModulo, kTabela, t, kChave, FCadastroOrdenacao, false) && pendente)
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
    });
}

void OrdenacaoCancelar() {
    C::Protege(ordem(), "OrdenacaoCancelar", [] {
        ::Cancelar(kModulo, kTabela, DMOrdenacao->TabOrdenacao, kChave);
        DMOrdenacao->TabOrdenacao->Cancel();
        if (FCadastroOrdenacao) FCadastroOrdenacao->close();
    });
}

// Gives the edit form the list to update and the grid the order applies to.
void ChamaCadastroOrdenacao(TFonteDados* lista, TDBGridC* grade) {
    C::Formulario(ordem(), "ChamaCadastroOrdenacao", FCadastroOrdenacao, [&](TFCadastroOrdenacao* f) {
        f->ListaChamada = lista;
        f->DGListaOrigem = grade;
    });
}

void ChamaHistoricoOrdenacao(TFonteDados* lista) {
    C::Historico(ordem(), "ChamaHistoricoOrdenacao", FHistoricoOrdenacao, lista);
}

}  // namespace cFuncoesModuloOrdenacao

// ---------------------------------------------------------------------------
// Columns of an order
// ---------------------------------------------------------------------------

namespace cFuncoesModuloCampos_Ordenacao {

namespace {

// The columns of order `codigo`.
TDescricaoCadastro colunas(int codigo = 0) {
    // Built on each call, unlike ordem(): the order code goes in as the kChave edit parameter.
    // Calls that pass no code use 0.
    TDescricaoCadastro r;
    r.Modulo = kModuloCampos;
    r.Tabela = kTabelaCampos;
    r.Chave = kChaveCampos;
    r.CriaDM = CriarDMCampos_Ordenacao;
    r.Edicao = [] { return DMCampos_Ordenacao->TabCampos_Ordenacao; };
    r.ParametrosEdicao = {{kChave, Variant(qint32(codigo))}};
    r.FalhaExclusao = QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!");
    r.AtualizaListaAposExcluir = false;
    return r;
}

// Runs two position statements in one transaction (the open one, or one of
// its own), then reads the list again on the moved column.
void move(TFonteDados* lista, const QString& vizinho, const QString& selecionado) {
    // Key, parent order and position are read before the statements change them. Moving up the
    // column at posicao 3: the neighbour at 2 becomes 3, then the selected column becomes 2. Run
    // the other way round, two rows would briefly share posicao 2 and the neighbour statement
    // would move both.
    TConsulta* ds = lista->DataSet();
    const int chave = ds->FieldByName(kChaveCampos).AsInteger();
    const int ordem = ds->FieldByName(kChave).AsInteger();
    const int posicao = ds->FieldByName(QStringLiteral("posicao")).AsInteger();
    // q uses the list's own connection, so both statements run in the transaction EmTransacao uses
    // on it.
    TConsulta q(ds->Connection());
    C::EmTransacao(ds->Connection(), [&] {
        q.SetSQL(vizinho);
        q.ParamByName(QStringLiteral("codordenacao")).SetAsInteger(ordem);
        q.ParamByName(QStringLiteral("posicao")).SetAsInteger(posicao);
        q.ExecSQL();
        q.SetSQL(selecionado);
        q.ParamByName(QStringLiteral("codordenacaocampo")).SetAsInteger(chave);
        q.ExecSQL();
    });
    // After the refresh, Locate puts the cursor back on the moved column, whatever its new row.
    ds->Refresh();
    ds->Locate(kChaveCampos, Variant(qint32(chave)));
}

}  // namespace

void CriarDMCampos_Ordenacao() {
    if (!DMCampos_Ordenacao) DMCampos_Ordenacao = new TDMCampos_Ordenacao(DMConexao);
}

// The column list is created once, in the given panel's layout, and kept. Each call points it at
// order codigo and parent pai before showing it.
void ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, TFonteDados* pai, TDBGridC* grade) {
    C::Protege(colunas(), "ChamaListaCampos_Ordenacao", [&] {
        CriarDMCampos_Ordenacao();
        if (!FListaCampos_Ordenacao) {
            FListaCampos_Ordenacao = new TFListaCampos_Ordenacao(painel);
            painel->layout()->addWidget(FListaCampos_Ordenacao);
        }
        FListaCampos_Ordenacao->CodigoPai = codigo;
        FListaCampos_Ordenacao->CampoPai = kChave;
        FListaCampos_Ordenacao->DSPai = pai;
        FListaCampos_Ordenacao->DGListaOrigem = grade;
        FListaCampos_Ordenacao->show();
    });
}

void LiberaListaCampos_Ordenacao() {
    // Clearing the pointer makes the next ChamaListaCampos_Ordenacao build a new list.
    delete FListaCampos_Ordenacao;
    FListaCampos_Ordenacao = nullptr;
}

// A new column belongs to order codigo and goes last: with columns at positions 1 to 3, it gets 4.
void Campos_OrdenacaoNovo(TFonteDados* lista, int codigo, TDBGridC* grade) {
    C::Novo(
        colunas(codigo), "Campos_OrdenacaoNovo", [&] { ChamaCadastroCampos_Ordenacao(lista, codigo, grade); },
        [&](TConsulta* t) {
            t->FieldByName(kChave).SetAsInteger(codigo);
            t->FieldByName(QStringLiteral("posicao")).SetAsInteger(ProximaPosicaoCampos_Ordenacao(codigo));
        });
}

void Campos_OrdenacaoAlterar(TFonteDados* lista, int codigo, TDBGridC* grade) {
    C::Alterar(colunas(codigo), "Campos_OrdenacaoAlterar", lista,
               [&] { ChamaCadastroCampos_Ordenacao(lista, codigo, grade); });
}

void Campos_OrdenacaoExcluir(TFonteDados* lista, int codigo) {
    C::Excluir(colunas(codigo), "Campos_OrdenacaoExcluir", lista);
}

void Campos_OrdenacaoGravar(TFonteDados* lista) {
    C::Protege(colunas(), "Campos_OrdenacaoGravar", [&] {
        TConsulta* t = DMCampos_Ordenacao->TabCampos_Ordenacao;
        TConsulta* campos = DMCampos_Ordenacao->QCamposGrid;
        // Before saving, caption is copied from the picker row whose campo matches the chosen
        // field; with no match an empty caption is stored.
        if (t->State() == TDataSetState::dsInsert || t->State() == TDataSetState::dsEdit) {
            const Variant caption = campos->Lookup(QStringLiteral("campo"), {t->FieldByName(QStringLiteral("campo")).AsVariant()},
                                                   QStringLiteral("caption"));
            t->FieldByName(QStringLiteral("caption")).SetAsString(caption.VazioOuNulo() ? QString() : caption.ParaTexto());
        }
        ::Gravar(lista, kModuloCampos, kTabelaCampos, t, kChaveCampos, FCadastroCampos_Ordenacao, true);
    });
}

void Campos_OrdenacaoCancelar() {
    C::Protege(colunas(), "Campos_OrdenacaoCancelar", [] {
        ::Cancelar(kModuloCampos, kTabelaCampos, DMCampos_Ordenacao->TabCampos_Ordenacao, kChaveCampos);
        DMCampos_Ordenacao->TabCampos_Ordenacao->Cancel();
        if (FCadastroCampos_Ordenacao) FCadastroCampos_Ordenacao->close();
    });
}

// The picker is rebuilt from the grid every time the column form opens, so it follows the grid's
// current columns.
void ChamaCadastroCampos_Ordenacao(TFonteDados* lista, int codigo, TDBGridC* grade) {
    C::Formulario(colunas(codigo), "ChamaCadastroCampos_Ordenacao", FCadastroCampos_Ordenacao,
                  [&](TFCadastroCampos_Ordenacao* f) {
                      f->ListaChamada = lista;
                      f->CodigoPai = codigo;
                      f->CampoPai = kChave;
                      CarregaCamposGrid(grade);
                  });
}

// Builds the picker query with one select per visible grid column, joined by union all, with the
// values passed as parameters. Two visible columns give :campo1/:caption1 union all
// :campo2/:caption2. The caption is the field's display label, or the column title without its
// arrow when the field is not found.
void CarregaCamposGrid(TDBGridC* grade) {
    TConsulta* q = DMCampos_Ordenacao->QCamposGrid;
    q->Close();
    QList<QPair<QString, QString>> colunas;
    TConsulta* ds = grade ? grade->DataSet() : nullptr;
    if (grade) {
        for (const TColunaGrade& c : grade->Columns()->Itens()) {
            if (!c.visivel) continue;
            TCampo* f = ds ? ds->FindField(c.campo) : nullptr;
            colunas.append({c.campo, f ? f->DisplayLabel() : TColunasGrade::TituloSemSeta(c.titulo)});
        }
    }
    QStringList selects;
    for (int i = 1; i <= colunas.size(); ++i)
        selects << QStringLiteral("select cast(:campo%1 as varchar(150)) as campo, cast(:caption%1 as varchar(150)) as caption")
                       .arg(i);
    // With no grid or no visible column, a select that yields no rows keeps the query valid with
    // the same two columns.
    if (selects.isEmpty())
        selects << QStringLiteral("select cast('' as varchar(150)) as campo, cast('' as varchar(150)) as caption where false");
    q->SetSQL(selects.join(QStringLiteral(" union all ")));
    for (int i = 1; i <= colunas.size(); ++i) {
        q->ParamByName(QStringLiteral("campo%1").arg(i)).SetAsString(colunas[i - 1].first);
        q->ParamByName(QStringLiteral("caption%1").arg(i)).SetAsString(colunas[i - 1].second);
    }
    q->Open();
}

void SobeCampos_Ordenacao(TFonteDados* lista) {
    TConsulta* ds = lista->DataSet();
    // The first row cannot move up; the move also relies on the neighbour holding posicao one
    // less.
    if (!ds || ds->IsEmpty() || ds->RecNo() <= 1) return;
    move(lista,
         QStringLiteral("update ordenacaocampo set posicao = posicao + 1 where codordenacao = :codordenacao and "
                        "posicao = :posicao - 1"),
         QStringLiteral("update ordenacaocampo set posicao = posicao - 1 where codordenacaocampo = :codordenacaocampo"));
}

void DesceCampos_Ordenacao(TFonteDados* lista) {
    TConsulta* ds = lista->DataSet();
    // The last row (RecNo equal to RecordCount) cannot move down.
    if (!ds || ds->IsEmpty() || ds->RecNo() >= ds->RecordCount()) return;
    move(lista,
         QStringLiteral("update ordenacaocampo set posicao = posicao - 1 where codordenacao = :codordenacao and "
                        "posicao = :posicao + 1"),
         QStringLiteral("update ordenacaocampo set posicao = posicao + 1 where codordenacaocampo = :codordenacaocampo"));
}

// Next free position is max + 1. An order with no columns (null max), or only positions of 0 or
// less, starts at 1.
int ProximaPosicaoCampos_Ordenacao(int codigo) {
    TConsulta q(DMConexao->DBPostgres);
    q.SetSQL(QStringLiteral("Select max(opc.posicao) as posicao from ordenacaocampo opc where opc.codordenacao = :codordenacao"));
    q.ParamByName(QStringLiteral("codordenacao")).SetAsInteger(codigo);
    q.Open();
    const TCampo& p = q.Field(0);
    if (p.IsNull() || p.AsInteger() <= 0) return 1;
    return p.AsInteger() + 1;
}

}  // namespace cFuncoesModuloCampos_Ordenacao
