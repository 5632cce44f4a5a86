/*
 * Builds the five forms of the saved sort orders and wires their buttons to the routines of the
 * two cFuncoesModulo namespaces. Each overridden button handler calls its base class handler first
 * and then the routine. The constructors bind to data sources of DMOrdenacao and
 * DMCampos_Ordenacao, so those modules must exist before a form is built. The order form embeds
 * the column list in Panel1 when shown, disables it while a new order is being inserted, and
 * points it at the order's code whenever the data state changes; an accepted close releases the
 * embedded list. Both edit forms check required fields and duplicates before they save.
 */
#include "formularios/ordenacaoformularios.h"

#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "formularios/ordenacao.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Null until each form is created by the routines; they hold the single instance of each form.
TFListaOrdenacao* FListaOrdenacao = nullptr;
TFCadastroOrdenacao* FCadastroOrdenacao = nullptr;
TFListaCampos_Ordenacao* FListaCampos_Ordenacao = nullptr;
TFCadastroCampos_Ordenacao* FCadastroCampos_Ordenacao = nullptr;
TFHistoricoOrdenacao* FHistoricoOrdenacao = nullptr;

using namespace NomesOrdenacao;

TFListaOrdenacao::TFListaOrdenacao(QWidget* parent) : TFListaPadrao(parent) {
    setObjectName(QStringLiteral("FListaOrdenacao"));
    setWindowTitle(QStringLiteral("Lista Ordenação Filtro"));
    // A tool window with only a title bar: CustomizeWindowHint switches off the default buttons
    // and only the title hint is added back.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    DGLista->SetDataSource(DMOrdenacao->DSListaOrdenacao);
    Modulo = kModulo;
    Ordenao1->setVisible(false);
    StatusBar->hide();
    // Orders have no search form of their own.
    BtnPesquisa->hide();
    resize(640, 420);
}

// The new order goes under the caller's module ModuloOrigem, and DGListaOrigem is passed on so its
// columns can later be chosen for the order.
void TFListaOrdenacao::BtnNovoClick() {
    TFListaPadrao::BtnNovoClick();
    cFuncoesModuloOrdenacao::OrdenacaoNovo(FonteLista(), ModuloOrigem, DGListaOrigem);
}
void TFListaOrdenacao::BtnAlterarClick() {
    TFListaPadrao::BtnAlterarClick();
    cFuncoesModuloOrdenacao::OrdenacaoAlterar(FonteLista(), DGListaOrigem);
}
// Deletion works on the row under the list's cursor; the routine asks for confirmation.
void TFListaOrdenacao::BtnApagarClick() {
    TFListaPadrao::BtnApagarClick();
    cFuncoesModuloOrdenacao::OrdenacaoExcluir(FonteLista());
}
void TFListaOrdenacao::BtnHistoricoClick() {
    TFListaPadrao::BtnHistoricoClick();
    cFuncoesModuloOrdenacao::ChamaHistoricoOrdenacao(FonteLista());
}

TFCadastroOrdenacao::TFCadastroOrdenacao(QWidget* parent) : TFCadastroPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroOrdenacao"));
    setWindowTitle(QStringLiteral("Cadastro Ordenação Filtro"));
    // Edits the one-row query TabOrdenacao; the list and this form share no data set, so saved
    // changes reach the list only through the routines.
    DSTabela->SetDataSet(DMOrdenacao->TabOrdenacao);
    auto* g = new QGridLayout(PainelSuperior);
    auto* lbCodigo = new QLabel(QStringLiteral("Código"), PainelSuperior);
    auto* lbNome = new QLabel(QStringLiteral("Nome Ordenação"), PainelSuperior);
    DBEditC1 = new TDBEditC(PainelSuperior);
    DBEditC1->setObjectName(QStringLiteral("DBEditC1"));
    DBEditC2 = new TDBEditC(PainelSuperior);
    DBEditC2->setObjectName(QStringLiteral("DBEditC2"));
    DBCheckBox1 = new TDBCheckBox(PainelSuperior);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Posicionar no Início da Lista"));
    Panel1 = new QWidget(PainelSuperior);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    new QVBoxLayout(Panel1);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);
    g->addWidget(lbCodigo, 0, 0);
    g->addWidget(lbNome, 0, 1);
    g->addWidget(DBEditC1, 1, 0);
    g->addWidget(DBEditC2, 1, 1);
    g->addWidget(DBCheckBox1, 2, 0, 1, 2);
    g->addWidget(Panel1, 3, 0, 1, 2);
    g->setRowStretch(3, 1);
    g->setColumnStretch(1, 1);
    DBEditC1->SetDataField(QStringLiteral("codordenacao"));
    DBEditC2->SetDataField(QStringLiteral("nomeordenacao"));
    DBCheckBox1->SetDataField(QStringLiteral("posicionainiciolista"));
    for (IControleDados* c : std::initializer_list<IControleDados*>{DBEditC1, DBEditC2, DBCheckBox1})
        c->SetDataSource(DSTabela);
    DBEditC1->Set_02Titulo(lbCodigo);
    DBEditC1->Set_01Obrigatorio(true);
    DBEditC1->Set_03SomenteNumeros(true);
    // The code comes from the database sequence, so it is shown but cannot be typed.
    DBEditC1->setEnabled(false);
    DBEditC2->Set_02Titulo(lbNome);
    DBEditC2->Set_01Obrigatorio(true);
    // The name is checked for duplicates; at confirmation the check runs with no parent key, so a
    // name must be new in the whole table.
    DBEditC2->Set_04VerificaDuplicado(true);
    // Every state change of the record runs estadoMudou, which keeps Panel1 and the embedded list
    // in step with the record.
    connect(DSTabela, &TFonteDados::StateChange, this, [this] { estadoMudou(); });
    resize(620, 460);
}

// While inserting, Panel1 is disabled: a new order has no saved code for its columns to refer to.
// Once the state leaves dsInsert, the embedded list is pointed at the saved code. For example, if
// the list was opened under code 0 and the saved order now holds 12, CodigoPai becomes 12 and
// IniciaLista reloads the columns of order 12.
void TFCadastroOrdenacao::estadoMudou() {
    const bool inserindo = DSTabela->State() == TDataSetState::dsInsert;
    Panel1->setEnabled(!inserindo);
    // After the first save the column list follows the saved order.
    if (!inserindo && FListaCampos_Ordenacao && DSTabela->DataSet()->Active()) {
        const int codigo = DSTabela->DataSet()->FieldByName(kChave).AsInteger();
        // Comparing first means the list reloads only when the code really changed, not on every
        // move between edit and browse states.
        if (FListaCampos_Ordenacao->CodigoPai != codigo) {
            FListaCampos_Ordenacao->CodigoPai = codigo;
            FListaCampos_Ordenacao->IniciaLista();
        }
    }
}

void TFCadastroOrdenacao::FormShow() {
    TFCadastroPadrao::FormShow();
    // The navigation buttons are turned off, so the form stays on the one order its column list
    // belongs to.
    HabilitaBotoesNavegacao(false);
    // Embeds the column list under the code the record holds when the form is shown, passing the
    // caller's grid for the column choice.
    cFuncoesModuloCampos_Ordenacao::ChamaListaCampos_Ordenacao(
        Panel1, DSTabela->DataSet()->FieldByName(kChave).AsInteger(), DSTabela, DGListaOrigem);
    // Runs once by hand so Panel1 matches the current state before any state-change signal
    // arrives.
    estadoMudou();
}

void TFCadastroOrdenacao::closeEvent(QCloseEvent* e) {
    TFCadastroPadrao::closeEvent(e);
    // The embedded list is released only when the base class accepted the close; a refused close
    // leaves it in Panel1.
    if (e->isAccepted()) cFuncoesModuloCampos_Ordenacao::LiberaListaCampos_Ordenacao();
}

// The checks run in order: required fields first, then the duplicate name. Either failure returns
// without saving and leaves the form open.
void TFCadastroOrdenacao::BtnConfirmarClick() {
    TFCadastroPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(kTabela, kChave, QString(), this)) return;
    cFuncoesModuloOrdenacao::OrdenacaoGravar(ListaChamada);
}

void TFCadastroOrdenacao::BtnCancelarClick() {
    TFCadastroPadrao::BtnCancelarClick();
    cFuncoesModuloOrdenacao::OrdenacaoCancelar();
}

TFListaCampos_Ordenacao::TFListaCampos_Ordenacao(QWidget* parent) : TFListaBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FListaCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    // Sorting by clicking a title is turned off: the rows must stay in posicao order, or moving a
    // column up or down would no longer act on its true neighbours.
    DGLista->_01OrdenaPorTitulo = false;
    DGLista->SetDataSource(DMCampos_Ordenacao->DSListaCampos_Ordenacao);
    // The parent key field, codordenacao, links each column to its order.
    CampoPai = kChave;
    auto* faixa = new QWidget(PainelLista);
    faixa->setObjectName(QStringLiteral("PainelSubirDescer"));
    auto* l = new QVBoxLayout(faixa);
    l->setContentsMargins(0, 0, 0, 0);
    BtnSubir = new QPushButton(QStringLiteral("▲"), faixa);
    BtnSubir->setObjectName(QStringLiteral("BtnSubir"));
    BtnSubir->setToolTip(QStringLiteral("Subir"));
    BtnDescer = new QPushButton(QStringLiteral("▼"), faixa);
    BtnDescer->setObjectName(QStringLiteral("BtnDescer"));
    BtnDescer->setToolTip(QStringLiteral("Descer"));
    l->addWidget(BtnSubir);
    l->addStretch(1);
    l->addWidget(BtnDescer);
    // The grid and the strip side by side.
    auto* antigo = PainelLista->layout();
    delete antigo;
    auto* h = new QHBoxLayout(PainelLista);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(DGLista, 1);
    h->addWidget(faixa);
    // Each arrow acts on the grid's current row through the grid's data source.
    AoClicar(BtnSubir, this, [this] { cFuncoesModuloCampos_Ordenacao::SobeCampos_Ordenacao(DGLista->DataSource()); });
    AoClicar(BtnDescer, this, [this] { cFuncoesModuloCampos_Ordenacao::DesceCampos_Ordenacao(DGLista->DataSource()); });
}

// CodigoPai makes the new column belong to the order being edited; DGListaOrigem supplies the
// columns to choose from.
void TFListaCampos_Ordenacao::BtnNovoClick() {
    TFListaBasicoPadrao::BtnNovoClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoNovo(DGLista->DataSource(), CodigoPai, DGListaOrigem);
}
void TFListaCampos_Ordenacao::BtnAlterarClick() {
    TFListaBasicoPadrao::BtnAlterarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoAlterar(DGLista->DataSource(), CodigoPai, DGListaOrigem);
}
void TFListaCampos_Ordenacao::BtnApagarClick() {
    TFListaBasicoPadrao::BtnApagarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoExcluir(DGLista->DataSource(), CodigoPai);
}

TFCadastroCampos_Ordenacao::TFCadastroCampos_Ordenacao(QWidget* parent) : TFCadastroBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    // Edits the one-row query keyed by both the column code and the order code.
    DSTabela->SetDataSet(DMCampos_Ordenacao->TabCampos_Ordenacao);
    auto* g = new QGridLayout(PainelSuperior);
    auto* lbColuna = new QLabel(QStringLiteral("Coluna"), PainelSuperior);
    dblCampo = new TDBLookupComboBoxC(PainelSuperior);
    dblCampo->setObjectName(QStringLiteral("dblCampo"));
    DBCheckBox1 = new TDBCheckBox(PainelSuperior);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Decrescente"));
    g->addWidget(lbColuna, 0, 0);
    g->addWidget(dblCampo, 1, 0);
    g->addWidget(DBCheckBox1, 2, 0);
    // The lookup lists DSCamposGrid, shows each caption and writes the matching campo into the
    // record's campo field.
    dblCampo->SetListSource(DMCampos_Ordenacao->DSCamposGrid);
    dblCampo->SetKeyField(QStringLiteral("campo"));
    dblCampo->SetListField(QStringLiteral("caption"));
    dblCampo->SetDataField(QStringLiteral("campo"));
    dblCampo->SetDataSource(DSTabela);
    dblCampo->Set_02Titulo(lbColuna);
    // A column must be chosen: an order of an empty column sorts nothing.
    dblCampo->Set_01Obrigatorio(true);
    // The duplicate check is scoped by kChave at confirmation, so a field may stand only once in
    // the same order but may appear in other orders.
    dblCampo->Set_04VerificaDuplicado(true);
    DBCheckBox1->SetDataField(QStringLiteral("decrescente"));
    DBCheckBox1->SetDataSource(DSTabela);
    resize(360, 140);
}

// Required first, then the duplicate check within the order; either failure keeps the dialog open
// without saving.
void TFCadastroCampos_Ordenacao::BtnConfirmarClick() {
    TFCadastroBasicoPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(kTabelaCampos, kChaveCampos, kChave, this)) return;
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoGravar(ListaChamada);
}

void TFCadastroCampos_Ordenacao::BtnCancelarClick() {
    TFCadastroBasicoPadrao::BtnCancelarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoCancelar();
}

TFHistoricoOrdenacao::TFHistoricoOrdenacao(QWidget* parent) : TFHistoricoPadrao(parent) {
    setObjectName(QStringLiteral("FHistoricoOrdenacao"));
    setWindowTitle(QStringLiteral("Histórico Ordenação Filtro"));
    // The history grid shows the order history query of DMOrdenacao.
    dsHistoricoRegistro->SetDataSet(DMOrdenacao->QHistoricoRegistroOrdenacao);
    DGLista->SetDataSource(dsHistoricoRegistro);
    modulo = kModulo;
}
