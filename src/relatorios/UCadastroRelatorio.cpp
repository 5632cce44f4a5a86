/*
 * Builds the report registration form and three small dialogs for a report's calculated column,
 * sort column and filter, each laid out over a panel and bound to datasets of DMRelatorio. Each
 * form points its own DSTabela at one DMRelatorio dataset, so the bound controls edit that
 * dataset's current row. The grids and buttons hand the list sources and the current report code
 * to CFuncoesModuloRelatorio, which does the dataset work. Confirming runs the base form's
 * confirm, then the form's checks, and saves with a Gravar call only if every check passes.
 * Cancelling runs the base cancel, then the module's matching Cancelar. The filter dialog also
 * keeps a page of operators and a default value per field kind in step with the chosen field.
 */
#include "relatorios/UCadastroRelatorio.h"

#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/dbmemoc.h"
#include "componentes/dbradiogroup.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "relatorios/cFuncoesModuloRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/definicao.h"
#include "relatorios/filtro.h"
#include "relatorios/layout.h"
#include "utilitarios/entertabc.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

// Global form pointers; they start null and are not set in this file.
TFCadastroRelatorio* FCadastroRelatorio = nullptr;
TFCadastroCampoCalculado* FCadastroCampoCalculado = nullptr;
TFCadastroOrdenacaoRelatorio* FCadastroOrdenacaoRelatorio = nullptr;
TFCadastroFiltro* FCadastroFiltro = nullptr;

namespace {

const QString kModulo = QStringLiteral("Relatório");

// Creates a named push button; with autoDefault off, Qt does not make it the default button that
// Enter presses when it is in a dialog.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// Creates a named label; the name lets the label be found by object name like the designer's
// controls.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

// Names a data-aware control and binds it to a field of the given source; a null campo skips the
// field. It returns its argument, so a control can be created, named and bound in one expression.
template <class C>
C* liga(C* c, const char* nome, TFonteDados* fonte, const char* campo) {
    c->setObjectName(QString::fromLatin1(nome));
    if (campo) c->SetDataField(QString::fromLatin1(campo));
    c->SetDataSource(fonte);
    return c;
}

// A ticked or empty check box as the toggle column's picture.
QLabel* marcador(QWidget* pai, bool marcado) {
    // A 16×16 transparent picture with a 13×13 box drawn from (1,1); the tick is two 2-pixel
    // strokes from (4,8) to (7,11) to (12,4).
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setPen(Qt::black);
    pintor.drawRect(1, 1, 13, 13);
    if (marcado) {
        pintor.setPen(QPen(Qt::black, 2));
        pintor.drawLine(4, 8, 7, 11);
        pintor.drawLine(7, 11, 12, 4);
    }
    // Painting has to finish before the pixmap is given to the label.
    pintor.end();
    auto* l = new QLabel(pai);
    l->setPixmap(p);
    // The label is kept hidden: only its picture is used, not a widget on the tab.
    l->hide();
    return l;
}

// The current report row's code, or 0 when the field is missing or null.
int codigoRelatorio() {
    TCampo* c = DMRelatorio->TabRelatorio->FindField(QStringLiteral("codrelatorio"));
    return c && !c->IsNull() ? c->AsInteger() : 0;
}

// Turns a button's click into a call of f, with contexto as the receiver; see AoClicar.
void clique(QPushButton* b, QObject* contexto, std::function<void()> f) { AoClicar(b, contexto, std::move(f)); }

}  // namespace

// ---- designer ----------------------------------------------------------------

TFCadastroRelatorio::TFCadastroRelatorio(QWidget* parent) : TFCadastroPadrao(parent) {
    // The upper box holds the report's own fields; the tabs below list its columns, filters and
    // sort columns, each tab bound to a DMRelatorio list source.
    setObjectName(QStringLiteral("FCadastroRelatorio"));
    setWindowTitle(QStringLiteral("Cadastro Relatório"));
    // The controls bound to DSTabela edit the current row of TabRelatorio.
    DSTabela->SetDataSet(DMRelatorio->TabRelatorio);
    auto* layout = new QVBoxLayout(PainelSuperior);
    layout->setContentsMargins(8, 6, 8, 4);

    auto* grupo = new QGroupBox(QStringLiteral(" Definições Relatorio "), PainelSuperior);
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(grupo);
    QLabel* lbCodigo = rotulo(grupo, "lbCodigo", QStringLiteral("Código"));
    QLabel* lbNome = rotulo(grupo, "lbNome", QStringLiteral("Nome Relatório"));
    QLabel* lbTamanho = rotulo(grupo, "lbTamanho", QStringLiteral("Tamanho"));
    // The code is shown but cannot be typed or reached with Tab, yet it is still marked mandatory
    // for VerificaCamposObrigatorios.
    DBEditC1 = liga(new TDBEditC(grupo), "DBEditC1", DSTabela, "codrelatorio");
    DBEditC1->setReadOnly(true);
    DBEditC1->setFocusPolicy(Qt::NoFocus);
    DBEditC1->Set_02Titulo(lbCodigo);
    DBEditC1->Set_01Obrigatorio(true);
    DBEditC2 = liga(new TDBEditC(grupo), "DBEditC2", DSTabela, "nomerelatorio");
    DBEditC2->Set_02Titulo(lbNome);
    DBEditC2->Set_01Obrigatorio(true);
    rgOrientacao = liga(new TDBRadioGroup(QStringLiteral(" Orientação "), {QStringLiteral("Retrato"),
                                                                          QStringLiteral("Paisagem")}, 2, grupo),
                        "rgOrientacao", DSTabela, "orientacao");
    DBEditC3 = liga(new TDBEditC(grupo), "DBEditC3", DSTabela, "tamanhofonte");
    DBEditC3->Set_02Titulo(lbTamanho);
    // Set_03SomenteNumeros restricts the font size edit to digits; its range is checked on confirm
    // by TamanhoFonteAceito.
    DBEditC3->Set_03SomenteNumeros(true);
    DBCheckBox1 = liga(new TDBCheckBox(grupo), "DBCheckBox1", DSTabela, "zebrado");
    DBCheckBox1->setText(QStringLiteral("Zebrar Linhas"));
    // Row 0 holds the labels, row 1 the code and the name (spanning three columns); orientation
    // takes rows 2–3 and two columns, with size and striping beside it.
    g->addWidget(lbCodigo, 0, 0);
    g->addWidget(lbNome, 0, 1);
    g->addWidget(DBEditC1, 1, 0);
    g->addWidget(DBEditC2, 1, 1, 1, 3);
    g->addWidget(rgOrientacao, 2, 0, 2, 2);
    g->addWidget(lbTamanho, 2, 2);
    g->addWidget(DBEditC3, 3, 2);
    g->addWidget(DBCheckBox1, 3, 3);
    // Only column 1 stretches, so extra width goes to the name.
    g->setColumnStretch(1, 1);
    layout->addWidget(grupo);

    PageControl1 = new QTabWidget(PainelSuperior);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Stretch 1 gives the tabs all height left over by the upper box.
    layout->addWidget(PageControl1, 1);

    // Campos
    auto* tabCampos = new QWidget(PageControl1);
    tabCampos->setObjectName(QStringLiteral("TabCampos"));
    PageControl1->addTab(tabCampos, QStringLiteral("Campos"));
    auto* lc = new QGridLayout(tabCampos);
    DMRelatorio->TabCampo->FieldByName(QStringLiteral("visivel"));
    DGCampos = new TDBGridC(tabCampos);
    DGCampos->setObjectName(QStringLiteral("DGCampos"));
    // The grid shows the columns of the current report through DSTabCampo; the edits below work on
    // its current row.
    DGCampos->SetDataSource(DMRelatorio->DSTabCampo);
    // Cells are not edited in place; a column changes only through the marker column and the
    // controls under the grid.
    DGCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The "visivel" field drives the grid's marker column, drawn with the two pictures made by
    // marcador.
    DGCampos->_10UsaCampoMarcador = true;
    DGCampos->_11CampoMarcador = QStringLiteral("visivel");
    DGCampos->_12ImgTrue = marcador(tabCampos, true);
    DGCampos->_13ImgFalse = marcador(tabCampos, false);
    // After a tick is toggled, a row left in edit is posted at once, so each tick is written
    // without another action.
    DGCampos->_OnDepoisExecutarMarcador = [] {
        TConsulta* t = DMRelatorio->TabCampo;
        if (t->State() == TDataSetState::dsEdit) t->Post();
    };
    BtnSobeCampo = botao(tabCampos, "BtnSobeCampo", QStringLiteral("▲"));
    BtnDesceCampo = botao(tabCampos, "BtnDesceCampo", QStringLiteral("▼"));
    // The two stretches centre the arrow buttons vertically beside the grid.
    auto* setas = new QVBoxLayout;
    setas->addStretch(1);
    setas->addWidget(BtnSobeCampo);
    setas->addWidget(BtnDesceCampo);
    setas->addStretch(1);
    // The grid spans three columns; column 3 holds the arrows.
    lc->addWidget(DGCampos, 0, 0, 1, 3);
    lc->addLayout(setas, 0, 3);
    QLabel* lbLargura = rotulo(tabCampos, "lbLargura", QStringLiteral("Largura"));
    DBEditLargura = liga(new TDBEditC(tabCampos), "DBEditLargura", DMRelatorio->DSTabCampo, "largura");
    DBEditLargura->Set_02Titulo(lbLargura);
    DBEditLargura->Set_03SomenteNumeros(true);
    DBCheckTotalizar = liga(new TDBCheckBox(tabCampos), "DBCheckTotalizar", DMRelatorio->DSTabCampo, "totalizar");
    DBCheckTotalizar->setText(QStringLiteral("Totalizar"));
    // Three alignments, stacked in one column.
    rgAlinhamento = liga(new TDBRadioGroup(QStringLiteral(" Alinhamento "),
                                           {QStringLiteral("Esquerda"), QStringLiteral("Centralizado"),
                                            QStringLiteral("Direita")},
                                           1, tabCampos),
                         "rgAlinhamento", DMRelatorio->DSTabCampo, "alinhamento");
    // Five number formats; whether the group is enabled follows the current column's type (see
    // HabilitaFormatacao).
    rgFormatacao = liga(new TDBRadioGroup(QStringLiteral(" Formatação "),
                                          {QStringLiteral("Nenhuma"), QStringLiteral("2 Casas Decimais"),
                                           QStringLiteral("4 Casas Decimais"), QStringLiteral("R$ 2 Casas Decimais"),
                                           QStringLiteral("R$ 4 Casas Decimais")},
                                          1, tabCampos),
                        "rgFormatacao", DMRelatorio->DSTabCampo, "formato");
    auto* largura = new QVBoxLayout;
    largura->addWidget(lbLargura);
    largura->addWidget(DBEditLargura);
    largura->addWidget(DBCheckTotalizar);
    largura->addStretch(1);
    lc->addLayout(largura, 1, 0);
    lc->addWidget(rgAlinhamento, 1, 1);
    lc->addWidget(rgFormatacao, 1, 2);
    auto* botoesCampo = new QHBoxLayout;
    BtnNovoCampo = botao(tabCampos, "BtnNovoCampo", QStringLiteral("Novo"));
    BtnAlterarCampo = botao(tabCampos, "BtnAlterarCampo", QStringLiteral("Alterar"));
    BtnExcluirCampo = botao(tabCampos, "BtnExcluirCampo", QStringLiteral("Excluir"));
    botoesCampo->addWidget(BtnNovoCampo);
    botoesCampo->addWidget(BtnAlterarCampo);
    botoesCampo->addWidget(BtnExcluirCampo);
    botoesCampo->addStretch(1);
    lc->addLayout(botoesCampo, 2, 0, 1, 3);
    // Row 0 takes the extra height, so the grid grows with the window.
    lc->setRowStretch(0, 1);

    PopupCampos = new QMenu(this);
    PopupCampos->setObjectName(QStringLiteral("PopupCampos"));
    DesmarcarTodos1 = PopupCampos->addAction(QStringLiteral("Desmarcar Todos"));
    DesmarcarTodos1->setObjectName(QStringLiteral("DesmarcarTodos1"));
    MarcarTodos1 = PopupCampos->addAction(QStringLiteral("Marcar Todos"));
    MarcarTodos1->setObjectName(QStringLiteral("MarcarTodos1"));
    ExcluirNaoMarcados1 = PopupCampos->addAction(QStringLiteral("Excluír Não Marcados"));
    ExcluirNaoMarcados1->setObjectName(QStringLiteral("ExcluirNaoMarcados1"));
    RestaurarCampos1 = PopupCampos->addAction(QStringLiteral("Restaurar Campos"));
    RestaurarCampos1->setObjectName(QStringLiteral("RestaurarCampos1"));
    DGCampos->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the grid, the requested position is in viewport coordinates, so it
    // is mapped from the viewport to place the menu under the mouse.
    connect(DGCampos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupCampos->popup(DGCampos->viewport()->mapToGlobal(p)); });
    // Connects a menu action to f, run inside EntregaComErroPadrao; the inner lambda returns true
    // as that call's result.
    auto acao = [this](QAction* a, std::function<void()> f) {
        connect(a, &QAction::triggered, this, [f] {
            EntregaComErroPadrao([&] {
                f();
                return true;
            });
        });
    };
    // The source pointer is taken once here and captured by value in every handler below.
    TFonteDados* campos = DMRelatorio->DSTabCampo;
    acao(DesmarcarTodos1, [campos] { CFuncoesModuloRelatorio::DesmarcarTodos(campos); });
    acao(MarcarTodos1, [campos] { CFuncoesModuloRelatorio::MarcarTodos(campos); });
    acao(ExcluirNaoMarcados1, [campos] { CFuncoesModuloRelatorio::ExcluirNaoMarcados(campos); });
    // Restoring goes through a member because it first asks the user to confirm.
    acao(RestaurarCampos1, [this] { RestaurarCampos1Click(); });
    clique(BtnSobeCampo, this, [campos] { CFuncoesModuloRelatorio::SobeCampo(campos); });
    clique(BtnDesceCampo, this, [campos] { CFuncoesModuloRelatorio::DesceCampo(campos); });
    // Each of these reads CodigoRelatorio at click time, so it follows the report row current at
    // that moment.
    clique(BtnNovoCampo, this, [this, campos] {
        LimpaControleAtivo(this);
        CFuncoesModuloRelatorio::CampoCalculadoNovo(campos, CodigoRelatorio());
    });
    clique(BtnAlterarCampo, this, [this, campos] {
        LimpaControleAtivo(this);
        CFuncoesModuloRelatorio::CampoCalculadoAlterar(campos, CodigoRelatorio());
    });
    clique(BtnExcluirCampo, this, [this, campos] {
        LimpaControleAtivo(this);
        CFuncoesModuloRelatorio::CampoCalculadoExcluir(campos, CodigoRelatorio());
    });
    // Every DataChange of the column source rechecks which of the controls the current column's
    // type allows.
    connect(campos, &TFonteDados::DataChange, this, [this](TCampo*) { HabilitaFormatacao(); });

    // Filtro
    auto* tabFiltro = new QWidget(PageControl1);
    tabFiltro->setObjectName(QStringLiteral("TabFiltro"));
    PageControl1->addTab(tabFiltro, QStringLiteral("Filtro"));
    auto* lf = new QVBoxLayout(tabFiltro);
    DGFiltro = new TDBGridC(tabFiltro);
    DGFiltro->setObjectName(QStringLiteral("DGFiltro"));
    DGFiltro->SetDataSource(DMRelatorio->DSListaFiltro);
    lf->addWidget(DGFiltro, 1);
    auto* bf = new QHBoxLayout;
    BtnNovoFiltro = botao(tabFiltro, "BtnNovoFiltro", QStringLiteral("Novo"));
    BtnAlterarFiltro = botao(tabFiltro, "BtnAlterarFiltro", QStringLiteral("Alterar"));
    BtnExcluirFiltro = botao(tabFiltro, "BtnExcluirFiltro", QStringLiteral("Excluir"));
    bf->addWidget(BtnNovoFiltro);
    bf->addWidget(BtnAlterarFiltro);
    bf->addWidget(BtnExcluirFiltro);
    bf->addStretch(1);
    lf->addLayout(bf);
    TFonteDados* filtros = DMRelatorio->DSListaFiltro;
    // The filter buttons get the filter list source and the current report code, as the column
    // buttons do.
    clique(BtnNovoFiltro, this, [this, filtros] { CFuncoesModuloRelatorio::FiltroNovo(filtros, CodigoRelatorio()); });
    clique(BtnAlterarFiltro, this,
           [this, filtros] { CFuncoesModuloRelatorio::FiltroAlterar(filtros, CodigoRelatorio()); });
    clique(BtnExcluirFiltro, this,
           [this, filtros] { CFuncoesModuloRelatorio::FiltroExcluir(filtros, CodigoRelatorio()); });

    // Ordenação
    auto* tabOrdenacao = new QWidget(PageControl1);
    tabOrdenacao->setObjectName(QStringLiteral("TabOrdenacao"));
    PageControl1->addTab(tabOrdenacao, QStringLiteral("Ordenação"));
    auto* lo = new QGridLayout(tabOrdenacao);
    DGOrdenacao = new TDBGridC(tabOrdenacao);
    DGOrdenacao->setObjectName(QStringLiteral("DGOrdenacao"));
    DGOrdenacao->SetDataSource(DMRelatorio->DSListaOrdenacao);
    BtnSobeOrdenacao = botao(tabOrdenacao, "BtnSobeOrdenacao", QStringLiteral("▲"));
    BtnDesceOrdenacao = botao(tabOrdenacao, "BtnDesceOrdenacao", QStringLiteral("▼"));
    auto* so = new QVBoxLayout;
    so->addStretch(1);
    so->addWidget(BtnSobeOrdenacao);
    so->addWidget(BtnDesceOrdenacao);
    so->addStretch(1);
    lo->addWidget(DGOrdenacao, 0, 0);
    lo->addLayout(so, 0, 1);
    auto* bo = new QHBoxLayout;
    BtnNovoOrdenacao = botao(tabOrdenacao, "BtnNovoOrdenacao", QStringLiteral("Novo"));
    BtnAlterarOrdenacao = botao(tabOrdenacao, "BtnAlterarOrdenacao", QStringLiteral("Alterar"));
    BtnExcluirOrdenacao = botao(tabOrdenacao, "BtnExcluirOrdenacao", QStringLiteral("Excluir"));
    bo->addWidget(BtnNovoOrdenacao);
    bo->addWidget(BtnAlterarOrdenacao);
    bo->addWidget(BtnExcluirOrdenacao);
    bo->addStretch(1);
    lo->addLayout(bo, 1, 0);
    TFonteDados* ordens = DMRelatorio->DSListaOrdenacao;
    // Moving a sort column up or down needs only the list source, not the report code.
    clique(BtnSobeOrdenacao, this, [ordens] { CFuncoesModuloRelatorio::SobeOrdenacao(ordens); });
    clique(BtnDesceOrdenacao, this, [ordens] { CFuncoesModuloRelatorio::DesceOrdenacao(ordens); });
    clique(BtnNovoOrdenacao, this,
           [this, ordens] { CFuncoesModuloRelatorio::OrdenacaoRelatorioNovo(ordens, CodigoRelatorio()); });
    clique(BtnAlterarOrdenacao, this,
           [this, ordens] { CFuncoesModuloRelatorio::OrdenacaoRelatorioAlterar(ordens, CodigoRelatorio()); });
    clique(BtnExcluirOrdenacao, this,
           [this, ordens] { CFuncoesModuloRelatorio::OrdenacaoRelatorioExcluir(ordens, CodigoRelatorio()); });

    // The code edit takes no focus, so the tab order starts at the name.
    setTabOrder(DBEditC2, rgOrientacao);
    setTabOrder(rgOrientacao, DBEditC3);
    setTabOrder(DBEditC3, DBCheckBox1);
    resize(760, 620);
}

// Member form of codigoRelatorio, for the handlers that capture this.
int TFCadastroRelatorio::CodigoRelatorio() const { return codigoRelatorio(); }

// The type is taken only when TabCampo is active, has the field and is not empty; otherwise t is
// empty. A decimal class type or "Calculado" enables both Totalizar and Formatação, any other
// value disables both.
void TFCadastroRelatorio::HabilitaFormatacao() {
    TCampo* tipo = DMRelatorio->TabCampo->Active() ? DMRelatorio->TabCampo->FindField(QStringLiteral("tipocampo"))
                                                   : nullptr;
    const QString t = tipo && !DMRelatorio->TabCampo->IsEmpty() ? tipo->AsString() : QString();
    const bool habilita = TCampoDefinicao::ClasseDecimal(t) || t == QLatin1String("Calculado");
    DBCheckTotalizar->setEnabled(habilita);
    rgFormatacao->setEnabled(habilita);
}

// On "no" nothing is reloaded; on "yes" the report's columns are loaded again for the current
// code, with DGListaModulo passed along.
void TFCadastroRelatorio::RestaurarCampos1Click() {
    if (!ExibeAlerta(QStringLiteral("Deseja Carregar Novamente os Campos Para Este Relatório"), TASimNao)) return;
    CFuncoesModuloRelatorio::CarregaCamposRelatorio(CodigoRelatorio(), DGListaModulo);
}

// The base show runs first; then navigation is turned off, the Campos tab is shown, the formatting
// controls are matched to the current column and the name gets focus, since the code is read-only.
void TFCadastroRelatorio::FormShow() {
    TFCadastroPadrao::FormShow();
    HabilitaBotoesNavegacao(false);
    PageControl1->setCurrentIndex(0);
    HabilitaFormatacao();
    setToolTipDuration(0);
    DBEditC2->setFocus();
}

// Returns false, after warning and resetting the size, only for a size that was typed (not the
// stored one) and that the printing rule would change for the chosen orientation; missing,
// inactive or null sizes are accepted.
bool TFCadastroRelatorio::TamanhoFonteAceito() {
    TConsulta* t = DMRelatorio->TabRelatorio;
    TCampo* tamanho = t->Active() ? t->FindField(QStringLiteral("tamanhofonte")) : nullptr;
    if (!tamanho || tamanho->IsNull()) return true;
    // On a new row the old value is invalid or null, so any size given there counts as typed.
    const QVariant antes = tamanho->OldValueQt();
    const bool antesGuardado = antes.isValid() && !antes.isNull();
    // The size as it is stored (another program's 40, say) is none the user
    // typed: it is kept, and printing changes it only if it cannot print.
    if (antesGuardado && antes.toInt() == tamanho->AsInteger()) return true;
    // A typed size is refused only where printing would change it: the
    // printing's own rule, for the orientation chosen.
    TDefinicaoRelatorio d;
    // Only the orientation is copied into the definition; it decides which side of Paisagem the
    // printing rule uses.
    if (TCampo* orientacao = t->FindField(QStringLiteral("orientacao"))) d.orientacao = orientacao->AsString();
    const int digitado = tamanho->AsInteger();
    if (TamanhoFonteQueImprime(digitado, d.Paisagem()) == digitado) return true;
    // Pushing 0 and the largest int through the same rule yields the two sizes it gives back at
    // each end, which the message shows as the bounds.
    ExibeAlerta(TDBGridC::MensagemTamanhoFonte(TamanhoFonteQueImprime(0, d.Paisagem()),
                                               TamanhoFonteQueImprime(std::numeric_limits<int>::max(), d.Paisagem())),
                TAPressioneESC);
    // As in the grids' column editor, the size the report had comes back.
    tamanho->SetAsInteger(antesGuardado ? antes.toInt() : TDefinicaoRelatorio::FontePadrao);
    // Focus returns to the size with its text selected, so the next keys replace it.
    DBEditC3->setFocus(Qt::OtherFocusReason);
    DBEditC3->selectAll();
    return false;
}

// The checks run in order (mandatory fields, duplicate code in "relatorio", font size); any
// failure returns before RelatorioGravar.
void TFCadastroRelatorio::BtnConfirmarClick() {
    TFCadastroPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(QStringLiteral("relatorio"), QStringLiteral("codrelatorio"), QString(), this)) return;
    if (!TamanhoFonteAceito()) return;
    CFuncoesModuloRelatorio::RelatorioGravar(ListaChamada);
}

// The module's cancel runs only after the base form's cancel.
void TFCadastroRelatorio::BtnCancelarClick() {
    TFCadastroPadrao::BtnCancelarClick();
    CFuncoesModuloRelatorio::RelatorioCancelar();
}

// ---- calculated column ---------------------------------------------------------

TFCadastroCampoCalculado::TFCadastroCampoCalculado(QWidget* parent) : TFCadastroBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroCampoCalculado"));
    setWindowTitle(QStringLiteral("Cadastro Campo"));
    // The controls bound to DSTabela edit the current row of TabCampoCalculado.
    DSTabela->SetDataSet(DMRelatorio->TabCampoCalculado);
    auto* g = new QGridLayout(PainelSuperior);
    QLabel* lbCampo = rotulo(PainelSuperior, "lbCampo", QStringLiteral("Campo"));
    QLabel* lbLista = rotulo(PainelSuperior, "lbLista", QStringLiteral("Lista de Campos"));
    QLabel* lbFormula = rotulo(PainelSuperior, "lbFormula", QStringLiteral("Fórmula"));
    DBEditC1 = liga(new TDBEditC(PainelSuperior), "DBEditC1", DSTabela, "caption");
    DBEditC1->Set_02Titulo(lbCampo);
    DBEditC1->Set_01Obrigatorio(true);
    // The caption is both mandatory and checked for duplicates.
    DBEditC1->Set_04VerificaDuplicado(true);
    // The lookup is not bound to a field: it only picks a column from DSListaCampoCalcular (keyed
    // by codrelatoriocampo, showing its caption) whose caption BtnAdicionar inserts into the
    // formula.
    DBLCampos = new TDBLookupComboBoxC(PainelSuperior);
    DBLCampos->setObjectName(QStringLiteral("DBLCampos"));
    DBLCampos->SetListSource(DMRelatorio->DSListaCampoCalcular);
    DBLCampos->SetKeyField(QStringLiteral("codrelatoriocampo"));
    DBLCampos->SetListField(QStringLiteral("caption"));
    DBLCampos->Set_02Titulo(lbLista);
    BtnAdicionar = botao(PainelSuperior, "BtnAdicionar", QStringLiteral("+"));
    BtnAdicionar->setFixedWidth(28);
    DBMemoC1 = liga(new TDBMemoC(PainelSuperior), "DBMemoC1", DSTabela, "formula");
    DBMemoC1->Set_02Titulo(lbFormula);
    g->addWidget(lbCampo, 0, 0, 1, 2);
    g->addWidget(DBEditC1, 1, 0, 1, 2);
    g->addWidget(lbLista, 2, 0, 1, 2);
    g->addWidget(DBLCampos, 3, 0);
    g->addWidget(BtnAdicionar, 3, 1);
    g->addWidget(lbFormula, 4, 0, 1, 2);
    g->addWidget(DBMemoC1, 5, 0, 1, 2);
    // The formula memo takes all extra height.
    g->setRowStretch(5, 1);
    // Enter does not move the focus here (the formula takes new lines).
    EnterTab->SetEnterAsTab(false);
    clique(BtnAdicionar, this, [this] { BtnAdicionarClick(); });
    resize(420, 320);
}

// Appends the chosen column's caption, quoted and set off by spaces, to the end of the formula.
// Example: formula A and caption Total "x" give nome Total x and formula A "Total x" . With
// nothing chosen the shown text is empty and "" is appended.
void TFCadastroCampoCalculado::BtnAdicionarClick() {
    LimpaControleAtivo(this);
    TConsulta* t = DMRelatorio->TabCampoCalculado;
    const QString caption = DBLCampos->TextoExibido();
    // The row is put in edit only when it is not already being edited or inserted, so an insert in
    // progress stays an insert.
    if (t->State() != TDataSetState::dsEdit && t->State() != TDataSetState::dsInsert) t->Edit();
    TCampo& formula = t->FieldByName(QStringLiteral("formula"));
    // The caption goes in as written; a double quote inside it could not be
    // named by a formula and is left out.
    QString nome = caption;
    nome.remove(QLatin1Char('"'));
    formula.SetAsString(formula.AsString() + QStringLiteral(" \"") + nome + QStringLiteral("\" "));
}

// Same confirm pattern as the report form; the duplicate check is on "relatoriocampo" by
// codrelatoriocampo, with codrelatorio as the third argument.
void TFCadastroCampoCalculado::BtnConfirmarClick() {
    TFCadastroBasicoPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(QStringLiteral("relatoriocampo"), QStringLiteral("codrelatoriocampo"),
                                   QStringLiteral("codrelatorio"), this))
        return;
    CFuncoesModuloRelatorio::CampoCalculadoGravar(ListaChamada);
}

void TFCadastroCampoCalculado::BtnCancelarClick() {
    TFCadastroBasicoPadrao::BtnCancelarClick();
    CFuncoesModuloRelatorio::CampoCalculadoCancelar();
}

// ---- sort column ------------------------------------------------------------------

TFCadastroOrdenacaoRelatorio::TFCadastroOrdenacaoRelatorio(QWidget* parent) : TFCadastroBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroOrdenacaoRelatorio"));
    setWindowTitle(QStringLiteral("Ordenação"));
    // The controls bound to DSTabela edit the current row of TabOrdenacaoRelatorio.
    DSTabela->SetDataSet(DMRelatorio->TabOrdenacaoRelatorio);
    auto* g = new QVBoxLayout(PainelSuperior);
    QLabel* lbCampo = rotulo(PainelSuperior, "lbCampo", QStringLiteral("Campo"));
    // The field stores the key "campo" picked from DSListaCamposOrdenacao while the caption is
    // shown; it is mandatory.
    DBLCampo = liga(new TDBLookupComboBoxC(PainelSuperior), "DBLCampo", DSTabela, "campo");
    DBLCampo->SetListSource(DMRelatorio->DSListaCamposOrdenacao);
    DBLCampo->SetKeyField(QStringLiteral("campo"));
    DBLCampo->SetListField(QStringLiteral("caption"));
    DBLCampo->Set_02Titulo(lbCampo);
    DBLCampo->Set_01Obrigatorio(true);
    DBCheckBox1 = liga(new TDBCheckBox(PainelSuperior), "DBCheckBox1", DSTabela, "decrescente");
    DBCheckBox1->setText(QStringLiteral("Decrescente"));
    g->addWidget(lbCampo);
    g->addWidget(DBLCampo);
    g->addWidget(DBCheckBox1);
    g->addStretch(1);
    resize(360, 160);
}

// Same confirm pattern; duplicates are checked on "relatorioordenacao" by codrelatorioordenacao,
// with codrelatorio as the third argument.
void TFCadastroOrdenacaoRelatorio::BtnConfirmarClick() {
    TFCadastroBasicoPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(QStringLiteral("relatorioordenacao"), QStringLiteral("codrelatorioordenacao"),
                                   QStringLiteral("codrelatorio"), this))
        return;
    CFuncoesModuloRelatorio::OrdenacaoRelatorioGravar(ListaChamada);
}

void TFCadastroOrdenacaoRelatorio::BtnCancelarClick() {
    TFCadastroBasicoPadrao::BtnCancelarClick();
    CFuncoesModuloRelatorio::OrdenacaoRelatorioCancelar();
}

// ---- filter -----------------------------------------------------------------------

TFCadastroFiltro::TFCadastroFiltro(QWidget* parent) : TFCadastroBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroFiltro"));
    setWindowTitle(QStringLiteral("Cadastro Filtro"));
    // The controls bound to DSTabela edit the current row of TabFiltro.
    DSTabela->SetDataSet(DMRelatorio->TabFiltro);
    auto* g = new QVBoxLayout(PainelSuperior);
    QLabel* lbCampo = rotulo(PainelSuperior, "lbCampo", QStringLiteral("Campo"));
    DBLCampo = liga(new TDBLookupComboBoxC(PainelSuperior), "DBLCampo", DSTabela, "campo");
    DBLCampo->SetListSource(DMRelatorio->DSListaCamposFiltro);
    DBLCampo->SetKeyField(QStringLiteral("campo"));
    DBLCampo->SetListField(QStringLiteral("caption"));
    DBLCampo->Set_02Titulo(lbCampo);
    DBLCampo->Set_01Obrigatorio(true);
    g->addWidget(lbCampo);
    g->addWidget(DBLCampo);

    // One page per kind of field (number, text, date), each with its own operator combo and
    // default value edit.
    PaginasFiltro = new QStackedWidget(PainelSuperior);
    PaginasFiltro->setObjectName(QStringLiteral("PaginasFiltro"));
    // Builds a page: an operator combo filled from OperadoresFiltro(tipo) and bound to "filtro"
    // (all three combos share that field), and a plain unbound line edit for the default value.
    auto pagina = [&](const char* nome, const char* nomeCombo, const QString& tipo, QWidget*& p, TDBComboBoxC*& combo,
                      QLineEdit*& valor, const char* nomeValor) {
        p = new QWidget(PaginasFiltro);
        p->setObjectName(QString::fromLatin1(nome));
        auto* l = new QGridLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        // The operators first: binding shows the stored one among them (the
        // filter being changed is already open).
        combo = new TDBComboBoxC(p);
        combo->addItems(OperadoresFiltro(tipo));
        // Nothing is selected until the binding shows the stored operator.
        combo->setCurrentIndex(-1);
        liga(combo, nomeCombo, DSTabela, "filtro");
        valor = new QLineEdit(p);
        valor->setObjectName(QString::fromLatin1(nomeValor));
        l->addWidget(rotulo(p, "lbFiltro", QStringLiteral("Filtro")), 0, 0);
        l->addWidget(combo, 1, 0);
        l->addWidget(rotulo(p, "lbValorPadrao", QStringLiteral("Valor Padrão")), 0, 1);
        l->addWidget(valor, 1, 1);
        l->setRowStretch(2, 1);
        PaginasFiltro->addWidget(p);
    };
    // The number page starts with the integer operators; MostraPagina lists them again for the
    // kind actually chosen.
    pagina("TabNumero", "DBComboNumero", QStringLiteral("TIntegerField"), TabNumero, DBComboNumero, EdtNumero,
           "EdtNumero");
    pagina("TabTexto", "DBComboTexto", QStringLiteral("TStringField"), TabTexto, DBComboTexto, EdtTexto, "EdtTexto");
    pagina("TabData", "DBComboData", QStringLiteral("TDateField"), TabData, DBComboData, EdtData, "EdtData");
    EdtData->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    // Ten characters fit the dd/mm/aaaa form exactly.
    EdtData->setMaxLength(10);
    // Keys typed in the number edit pass through eventFilter first.
    EdtNumero->installEventFilter(this);
    // The text page shows until a field is chosen.
    PaginasFiltro->setCurrentWidget(TabTexto);
    g->addWidget(PaginasFiltro);
    g->addStretch(1);

    // A change of field runs through EntregaComErroPadrao; the lambda's true is that call's
    // result.
    DBLCampo->_OnChange = [this](QObject*) {
        EntregaComErroPadrao([this] {
            DBLCampoChange();
            return true;
        });
    };
    resize(420, 200);
}

// The kind of the chosen field, looked up by its key in QListaCamposFiltro; empty when the query
// is closed, nothing is chosen or the lookup finds nothing.
QString TFCadastroFiltro::tipoEscolhido() const {
    TConsulta* q = DMRelatorio->QListaCamposFiltro;
    const Variant chave = DBLCampo->KeyValue();
    if (!q->Active() || chave.VazioOuNulo()) return QString();
    const Variant tipo = q->Lookup(QStringLiteral("campo"), {chave}, QStringLiteral("tipocampo"));
    return tipo.VazioOuNulo() ? QString() : tipo.ParaTexto();
}

// TStringField picks the text page, integer or float kinds the number page, date kinds the date
// page; any other kind leaves the page as it was.
void TFCadastroFiltro::MostraPagina(const QString& tipocampo) {
    const TTipoValor tipo = TipoValorDe(tipocampo);
    if (tipocampo == QLatin1String("TStringField")) PaginasFiltro->setCurrentWidget(TabTexto);
    else if (tipo == TTipoValor::TInteiro || tipo == TTipoValor::TFloat) PaginasFiltro->setCurrentWidget(TabNumero);
    else if (tipo == TTipoValor::TData) PaginasFiltro->setCurrentWidget(TabData);
    // The number page lists the numeric operators of that kind.
    if (PaginasFiltro->currentWidget() == TabNumero) {
        const QString atual = DBComboNumero->currentText();
        // Signals are blocked so clearing and refilling the list does not report index changes to
        // whatever listens to the combo; the earlier blocking state is put back afterwards.
        const bool antes = DBComboNumero->blockSignals(true);
        DBComboNumero->clear();
        DBComboNumero->addItems(OperadoresFiltro(tipocampo));
        // The operator shown before is kept when the new list has it; otherwise findText gives -1
        // and nothing is selected.
        DBComboNumero->setCurrentIndex(DBComboNumero->findText(atual));
        DBComboNumero->blockSignals(antes);
    }
}

// The default value is the text of the edit on the page for that kind; any other kind gives an
// empty string.
QString TFCadastroFiltro::ValorPadrao(const QString& tipocampo) const {
    if (tipocampo == QLatin1String("TStringField")) return EdtTexto->text();
    const TTipoValor tipo = TipoValorDe(tipocampo);
    if (tipo == TTipoValor::TInteiro || tipo == TTipoValor::TFloat) return EdtNumero->text();
    if (tipo == TTipoValor::TData) return EdtData->text();
    return QString();
}

// While FormShow is loading a stored filter, field changes are ignored, so its stored default
// value is not cleared.
void TFCadastroFiltro::DBLCampoChange() {
    if (iniciando_) return;
    const QString tipo = tipoEscolhido();
    MostraPagina(tipo);
    // The page's edit is cleared, so a default typed for the previous field is not kept for the
    // new one.
    if (tipo == QLatin1String("TStringField")) EdtTexto->clear();
    else if (PaginasFiltro->currentWidget() == TabNumero) EdtNumero->clear();
    else if (PaginasFiltro->currentWidget() == TabData) EdtData->clear();
}

void TFCadastroFiltro::FormShow() {
    // iniciando_ is set around the base show, so field changes raised while the record is loaded
    // do not clear the edits.
    iniciando_ = true;
    TFCadastroBasicoPadrao::FormShow();
    iniciando_ = false;
    TConsulta* t = DMRelatorio->TabFiltro;
    // A new filter starts on the text page with nothing more to load.
    if (t->State() == TDataSetState::dsInsert) {
        PaginasFiltro->setCurrentWidget(TabTexto);
        return;
    }
    if (t->State() != TDataSetState::dsEdit) return;
    // The default value edits are not bound, so in edit mode the stored type and value are read
    // from the row and placed in the page's edit by hand.
    const QString tipo = t->FieldByName(QStringLiteral("tipocampo")).AsString();
    const QString valor = t->FieldByName(QStringLiteral("valorpadrao")).AsString();
    MostraPagina(tipo);
    if (tipo == QLatin1String("TStringField")) EdtTexto->setText(valor);
    else if (PaginasFiltro->currentWidget() == TabNumero && TipoValorDe(tipo) != TTipoValor::TNenhum)
        EdtNumero->setText(valor);
    else if (TipoValorDe(tipo) == TTipoValor::TData) EdtData->setText(valor);
    // The operator list of the page was rebuilt: show the stored one again.
    DBComboNumero->setCurrentIndex(DBComboNumero->findText(t->FieldByName(QStringLiteral("filtro")).AsString()));
}

// In the number edit, Backspace, keys with no text and non-printing keys pass; a printing key
// passes only if it is a digit, or a comma when the chosen field is a float. Returning true drops
// the key. Example: "7" passes, "." is dropped, "," passes only for TFloat.
bool TFCadastroFiltro::eventFilter(QObject* o, QEvent* e) {
    if (o == EdtNumero && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QString texto = k->text();
        if (k->key() == Qt::Key_Backspace || texto.isEmpty() || !texto[0].isPrint()) return false;
        const QChar c = texto[0];
        const bool decimal = TipoValorDe(tipoEscolhido()) == TTipoValor::TFloat;
        const bool aceita = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (decimal && c == QLatin1Char(','));
        return !aceita;
    }
    return TFCadastroBasicoPadrao::eventFilter(o, e);
}

void TFCadastroFiltro::BtnConfirmarClick() {
    TFCadastroBasicoPadrao::BtnConfirmarClick();
    QWidget* pagina = PaginasFiltro->currentWidget();
    // The operator is read from the combo of the page on show: number, date, or otherwise text.
    TDBComboBoxC* combo = pagina == TabNumero ? DBComboNumero : pagina == TabData ? DBComboData : DBComboTexto;
    // A missing operator is reported before the mandatory-field check runs.
    if (combo->currentText().isEmpty()) {
        ExibeAlerta(QStringLiteral("Selecione o Filtro Para Continuar!"), TAPressioneESC);
        return;
    }
    if (!VerificaCamposObrigatorios(this)) return;
    // A default answer that could never be printed is refused here, naming
    // the filter, instead of at every print.
    const QString tipo = tipoEscolhido();
    // The definition holds only what VerificaResposta needs: operator, caption and type, checked
    // against the default value of the shown page.
    TFiltroDefinicao f;
    f.filtro = combo->currentText();
    f.caption = DBLCampo->TextoExibido();
    f.tipocampo = tipo;
    try {
        VerificaResposta(f, ValorPadrao(tipo));
    } catch (const EFiltroRelatorio& e) {
        ExibeAlerta(e.Message(), TAPressioneESC);
        return;
    }
    CFuncoesModuloRelatorio::FiltroGravar(ListaChamada);
}

// The module's cancel runs only after the base form's cancel.
void TFCadastroFiltro::BtnCancelarClick() {
    TFCadastroBasicoPadrao::BtnCancelarClick();
    CFuncoesModuloRelatorio::FiltroCancelar();
}
