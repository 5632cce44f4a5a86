/*
 * The history dialog of a module: a tab with a grid of history rows read through
 * dsHistoricoRegistro, a live search box, a period filter and two radio groups that choose the
 * user and the record scope. TRadioGroup wraps a group box of radio buttons and emits Click only
 * when the user moves the check to another item. Showing the dialog sets the period to the current
 * month and both groups to their first item, then reads the rows. Each filter action runs
 * FiltrarHistoricoRegistro again, which checks the period, clears the search box and reopens the
 * query with modulo and CodigoSelecionado as they stand at that moment. A double-click shows the
 * "informacoes" field of the current row in TFVisualizaHistoricoRegistro.
 */
#include "formularios/historicopadrao.h"

#include "dados/dbDMConexao.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/previateclado.h"
#include "utilitarios/adm.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

// ---------------------------------------------------------------------------
// TRadioGroup
// ---------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& titulo, const QStringList& itens, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Caixa = new QGroupBox(titulo, this);
    layout->addWidget(Caixa);
    auto* botoes = new QVBoxLayout(Caixa);
    grupo_ = new QButtonGroup(this);
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens[i], Caixa);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        // Each button's id is its index in `itens`, so ItemIndex, SetItemIndex and Botao all use
        // the same numbering from 0.
        grupo_->addButton(b, i);
        botoes->addWidget(b);
    }
    // A click on the item already checked changes nothing and is no Click.
    connect(grupo_, &QButtonGroup::idClicked, this, [this](int id) {
        // SetItemIndex also updates marcado_, so after a selection set in code, a click on that
        // same item emits nothing.
        if (id == marcado_) return;
        marcado_ = id;
        emit Click();
    });
}

// checkedId gives -1 while no button is checked.
int TRadioGroup::ItemIndex() const { return grupo_->checkedId(); }

void TRadioGroup::SetItemIndex(int i) {
    // An index with no button, such as 5 on a two-item group, is ignored. setChecked raises no
    // idClicked, so a selection set in code never emits Click.
    if (QAbstractButton* b = grupo_->button(i)) {
        b->setChecked(true);
        marcado_ = i;
    }
}

QString TRadioGroup::Texto() const {
    QAbstractButton* b = grupo_->checkedButton();
    // Empty text while no item is checked.
    return b ? b->text() : QString();
}

// Null for an index with no button.
QRadioButton* TRadioGroup::Botao(int i) const { return qobject_cast<QRadioButton*>(grupo_->button(i)); }

// ---------------------------------------------------------------------------
// TFHistoricoPadrao
// ---------------------------------------------------------------------------

TFHistoricoPadrao::TFHistoricoPadrao(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FHistoricoPadrao"));
    resize(900, 560);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);
    auto* aba = new QWidget(PageControl1);
    PageControl1->addTab(aba, QStringLiteral("Registros"));
    auto* abaLayout = new QVBoxLayout(aba);

    dsHistoricoRegistro = new TFonteDados(this);
    dsHistoricoRegistro->setObjectName(QStringLiteral("dsHistoricoRegistro"));
    dsHistoricoRegistro->SetAutoEdit(false);  // the history is read, never edited
    DGLista = new TDBGridC(aba);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->_01OrdenaPorTitulo = true;
    DGLista->SetDataSource(dsHistoricoRegistro);
    abaLayout->addWidget(DGLista, 1);

    auto* filtros = new QHBoxLayout();
    auto* pesquisa = new QGroupBox(QStringLiteral(" Pesquisa "), aba);
    auto* pl = new QVBoxLayout(pesquisa);
    edtFiltro = new QLineEdit(pesquisa);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    pl->addWidget(edtFiltro);
    filtros->addWidget(pesquisa, 1);

    auto* periodo = new QGroupBox(QStringLiteral(" Filtro Período "), aba);
    auto* per = new QHBoxLayout(periodo);
    per->addWidget(new QLabel(QStringLiteral("De:"), periodo));
    // Masked date boxes: a date-time editor would turn 31/02 into 28/02
    // without a word and drop digits typed at its start.
    dtInicial = new TCaixaData(periodo);
    dtInicial->setObjectName(QStringLiteral("dtInicial"));
    per->addWidget(dtInicial);
    per->addWidget(new QLabel(QStringLiteral("Até:"), periodo));
    dtFinal = new TCaixaData(periodo);
    dtFinal->setObjectName(QStringLiteral("dtFinal"));
    per->addWidget(dtFinal);
    btnFiltroData = new QPushButton(QStringLiteral("Filtrar"), periodo);
    btnFiltroData->setObjectName(QStringLiteral("btnFiltroData"));
    btnFiltroData->setAutoDefault(false);
    per->addWidget(btnFiltroData);
    filtros->addWidget(periodo);

    rgUsuario = new TRadioGroup(QStringLiteral(" Filtro Usuário "), {QStringLiteral("Logado"), QStringLiteral("Todos")}, aba);
    rgUsuario->setObjectName(QStringLiteral("rgUsuario"));
    filtros->addWidget(rgUsuario);
    rgFiltroRegistro = new TRadioGroup(QStringLiteral("Filtro Registro "),
                                       {QStringLiteral("Selecionado"), QStringLiteral("Todos")}, aba);
    rgFiltroRegistro->setObjectName(QStringLiteral("rgFiltroRegistro"));
    filtros->addWidget(rgFiltroRegistro);
    abaLayout->addLayout(filtros);

    // Every filter control ends in FiltrarHistoricoRegistro, except the search box, which only
    // narrows the rows already read.
    AoClicar(btnFiltroData, this, [this] { btnFiltroDataClick(); });
    connect(rgUsuario, &TRadioGroup::Click, this, [this] { rgUsuarioClick(); });
    connect(rgFiltroRegistro, &TRadioGroup::Click, this, [this] { rgFiltroRegistroClick(); });
    connect(edtFiltro, &QLineEdit::textChanged, this, [this] { edtFiltroChange(); });
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] {
        EntregaComErroPadrao([this] {
            DGListaDblClick();
            return true;
        });
    });
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TFHistoricoPadrao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Only a show requested by the program runs FormShow. A spontaneous show from the window
    // system, such as a restore after minimizing, keeps the filters the user chose.
    if (!e->spontaneous()) FormShow();
}

// Together with FimPeriodo this makes a half-open range. Days 1 to 30 give day 1 at 00:00 up to
// day 31 at 00:00, so a row written at 23:59 on day 30 still falls inside the period.
QDateTime TFHistoricoPadrao::InicioPeriodo(const QDate& primeiro) { return QDateTime(primeiro, QTime(0, 0)); }
QDateTime TFHistoricoPadrao::FimPeriodo(const QDate& ultimo) { return QDateTime(ultimo.addDays(1), QTime(0, 0)); }

void TFHistoricoPadrao::FormShow() {
    GuardaErro(QStringLiteral("TFHistoricoPadrao"), QString(), QStringLiteral("FormShow"), [&] {
        const QDate hoje = QDate::currentDate();
        // The period starts on day 1 of the current month and ends on its last day, taken from
        // daysInMonth, e.g. 28 or 29 in February.
        dtInicial->setDate(QDate(hoje.year(), hoje.month(), 1));
        dtFinal->setDate(QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
        // SetItemIndex emits no Click, so these two lines do not reload the rows; the query runs
        // once, in the next line.
        rgUsuario->SetItemIndex(0);
        rgFiltroRegistro->SetItemIndex(0);
        FiltrarHistoricoRegistro();
    });
}

void TFHistoricoPadrao::btnFiltroDataClick() { FiltrarHistoricoRegistro(); }

void TFHistoricoPadrao::rgUsuarioClick() {
    GuardaErro(QStringLiteral("TFHistoricoPadrao"), QString(), QStringLiteral("rgUsuarioClick"), [&] {
        if (rgUsuario->ItemIndex() == 1 && !LiberacaoADM(0, QString(), QString())) rgUsuario->SetItemIndex(0);
        FiltrarHistoricoRegistro();
    });
}

void TFHistoricoPadrao::rgFiltroRegistroClick() {
    GuardaErro(QStringLiteral("TFHistoricoPadrao"), QString(), QStringLiteral("rgFiltroRegistroClick"), [&] {
        // Index 0 is Selecionado; the alert names the scope before the rows are read.
        if (rgFiltroRegistro->ItemIndex() == 0)
            ExibeAlerta(QStringLiteral("Será Exibido o Histórico do Item Selecionado na Lista Principal!"), TAPressioneESC);
        else
            ExibeAlerta(QStringLiteral("Será Exibido o Histórico de todos os Itens deste Módulo!"), TAPressioneESC);
        FiltrarHistoricoRegistro();
    });
}

void TFHistoricoPadrao::edtFiltroChange() {
    // This filters the rows already loaded. FiltrarHistoricoRegistro empties this box before every
    // read, so a reread never starts out filtered.
    PesquisaFiltrarLista(DGLista, dsHistoricoRegistro, edtFiltro->text(), 1);
}

void TFHistoricoPadrao::DGListaDblClick() { VisualizaHistorico(); }

bool TFHistoricoPadrao::FormKeyDown(QKeyEvent* e) {
    switch (e->key()) {
        // Escape closes the dialog from any child widget.
        case Qt::Key_Escape: close(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Filtrar is not the dialog's default button (Enter in the search
            // box must not reload the list), so Enter presses it only when it
            // has the focus.
            if (focusWidget() != btnFiltroData) return false;
            btnFiltroData->click();
            return true;
        default: return false;
    }
}

// A date that does not exist, such as 31/02, leaves date() invalid, and the message quotes the
// text as typed. The start date is checked first, and the focus goes to the box at fault.
bool TFHistoricoPadrao::PeriodoValido() {
    auto recusa = [](TCaixaData* data, const QString& texto) {
        ExibeAlerta(texto, TAPressioneESC);
        data->setFocus(Qt::OtherFocusReason);
        return false;
    };
    const QDate de = dtInicial->date();
    const QDate ate = dtFinal->date();
    if (!de.isValid()) return recusa(dtInicial, QStringLiteral("Data inicial inválida: %1").arg(dtInicial->text()));
    if (!ate.isValid()) return recusa(dtFinal, QStringLiteral("Data final inválida: %1").arg(dtFinal->text()));
    if (de > ate)
        return recusa(dtInicial, QStringLiteral("Período inválido: a data inicial %1 é posterior à data final %2.")
                                     .arg(dtInicial->text(), dtFinal->text()));
    return true;
}

void TFHistoricoPadrao::FiltrarHistoricoRegistro() {
    GuardaErro(QStringLiteral("FHistoricoPadrao"), QString(), QStringLiteral("FiltrarHistoricoRegistro"), [&] {
        // An invalid period leaves the loaded rows and the search text as they are.
        if (!PeriodoValido()) return;
        // Emptying the box removes the live filter.
        edtFiltro->clear();
        TConsulta* q = dsHistoricoRegistro->DataSet();
        // The parameters are set with the query closed, and Open reads the rows with all of them
        // in place.
        q->Close();
        q->ParamByName(QStringLiteral("d1")).SetValorQt(InicioPeriodo(dtInicial->date()));
        q->ParamByName(QStringLiteral("d2")).SetValorQt(FimPeriodo(dtFinal->date()));
        q->ParamByName(QStringLiteral("modulo")).SetAsString(modulo);
        q->ParamByName(QStringLiteral("codigo")).SetAsInteger(CodigoSelecionado);
        if (rgUsuario->ItemIndex() == 1) {
            q->ParamByName(QStringLiteral("tipofuncionario")).SetAsString(QStringLiteral("Todos"));
            q->ParamByName(QStringLiteral("codfuncionario")).SetAsInteger(0);
        } else {
            q->ParamByName(QStringLiteral("tipofuncionario")).SetAsString(QStringLiteral("Logado"));
            q->ParamByName(QStringLiteral("codfuncionario"))
                .SetAsInteger(DMConexao->QFuncionarioLogado->FieldByName(QStringLiteral("codfuncionario")).AsInteger());
        }
        q->ParamByName(QStringLiteral("tiporegistro"))
            .SetAsString(rgFiltroRegistro->ItemIndex() == 1 ? QStringLiteral("Todos") : QStringLiteral("Selecionado"));
        q->Open();
    });
}

void TFHistoricoPadrao::VisualizaHistorico() {
    // The viewer is deleted when this method returns, after its modal run has ended.
    auto viewer = std::make_unique<TFVisualizaHistoricoRegistro>(this);
    // Because it shares dsHistoricoRegistro, the memo shows the row that is current in the grid
    // when the viewer opens.
    viewer->dbmHistorico->SetDataSource(dsHistoricoRegistro);
    viewer->dbmHistorico->SetDataField(QStringLiteral("informacoes"));
    ExecutaModal(viewer.get());
}

// ---------------------------------------------------------------------------
// TFVisualizaHistoricoRegistro
// ---------------------------------------------------------------------------

TFVisualizaHistoricoRegistro::TFVisualizaHistoricoRegistro(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FVisualizaHistoricoRegistro"));
    setWindowTitle(QStringLiteral("Visualizar"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    dbmHistorico = new TDBMemoC(this);
    dbmHistorico->setObjectName(QStringLiteral("dbmHistorico"));
    // Read-only with no wrapping and both scroll bars always shown, so the stored text keeps its
    // own line layout.
    dbmHistorico->setReadOnly(true);
    dbmHistorico->setLineWrapMode(QPlainTextEdit::NoWrap);
    dbmHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbmHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(dbmHistorico, 1);
    lbSair = new QLabel(QStringLiteral("Pressione ESC para Sair"), this);
    lbSair->setAlignment(Qt::AlignCenter);
    layout->addWidget(lbSair);
    // Only Escape is handled here; every other key goes on to the memo.
    new TPreviaTeclado(this, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Escape) return false;
        close();
        return true;
    });
}
