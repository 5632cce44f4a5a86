/*
 * Base search dialog over a caller's query: a grid with three tabs and a chooser of saved sort
 * orders. The simple tab filters as you type, the advanced tab filters over all columns on Enter,
 * and the Filtro tab adds SQL conditions column by column. showEvent calls FormShow, which loads
 * the saved form settings, remembers the query's original SQL and opens the query with the
 * caller's parameters. done calls FormClose once per showing, which saves the settings, clears the
 * filter and restores the SQL. Confirming stores the current row's code in codigo; Escape or an
 * empty list leaves it 0. mFiltroAplicado shows the Filtro tab's conditions (filtrosAba_) and the
 * text search in force (pesquisaEmVigor_) together.
 */
#include "formularios/pesquisapadrao.h"

#include "dados/dbDMConexao.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "formularios/entradasformularios.h"
#include "plataforma/previateclado.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The module name under which GuardaErro records this form's errors.
const QString kModulo = QStringLiteral("TFPesquisaPadrao");

// The buttons of the form's bars.
constexpr int kAlturaBotoes = 32;

}  // namespace

// Turns the grid's visible columns into rows of campo, caption and tipo, using one parameterised
// select per column joined with union all. Values are bound as parameters, not written into the
// SQL text. For example, visible columns nome and cidade give two selects using
// :campo1/:caption1/:tipo1 and :campo2/:caption2/:tipo2, with campo1 set to nome and caption1 set
// to that field's display label.
void MontaSQLCampos(TConsulta* query, TDBGridC* grade) {
    // The query is closed before its SQL is replaced.
    query->Close();
    QStringList selects;
    struct Linha {
        QString campo, caption, tipo;
    };
    QList<Linha> linhas;
    TConsulta* ds = grade->DataSet();
    for (const TColunaGrade& c : grade->Columns()->Itens()) {
        if (!c.visivel) continue;
        // The grid may have no data set, and a column's field may be missing. In those cases the
        // caption falls back to the column title without its sort arrow, and tipo is empty.
        TCampo* f = ds ? ds->FindField(c.campo) : nullptr;
        linhas.append({c.campo, f ? f->DisplayLabel() : TColunasGrade::TituloSemSeta(c.titulo),
                       f ? f->ClassName() : QString()});
    }
    // Numbering starts at 1 to match the parameter names bound below from linhas[i - 1].
    for (int i = 1; i <= linhas.size(); ++i)
        selects << QStringLiteral("select cast(:campo%1 as varchar(150)) as campo, cast(:caption%1 as varchar(150)) "
                                  "as caption, cast(:tipo%1 as varchar(150)) as tipo")
                       .arg(i);
    // Without visible columns: a list without rows.
    if (selects.isEmpty())
        selects << QStringLiteral("select cast('' as varchar(150)) as campo, cast('' as varchar(150)) as caption, "
                                  "cast('' as varchar(150)) as tipo where false");
    query->SetSQL(selects.join(QStringLiteral(" union all ")));
    for (int i = 1; i <= linhas.size(); ++i) {
        query->ParamByName(QStringLiteral("campo%1").arg(i)).SetAsString(linhas[i - 1].campo);
        query->ParamByName(QStringLiteral("caption%1").arg(i)).SetAsString(linhas[i - 1].caption);
        query->ParamByName(QStringLiteral("tipo%1").arg(i)).SetAsString(linhas[i - 1].tipo);
    }
    // Left on the first row, so the caller can preselect the first column.
    query->Open();
    query->First();
}

TFPesquisaPadrao::TFPesquisaPadrao(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FPesquisaPadrao"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* l2 = new QVBoxLayout(Panel2);
    l2->setContentsMargins(0, 0, 0, 0);
    DSPesquisa = new TFonteDados(this);
    DSPesquisa->setObjectName(QStringLiteral("DSPesquisa"));
    DGLista = new TDBGridC(Panel2);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Sorting by clicking a title is on; each such sort drops the saved order (see
    // DGLista_04DepoisdeOrdenarLista).
    DGLista->_01OrdenaPorTitulo = true;
    DGLista->SetDataSource(DSPesquisa);
    l2->addWidget(DGLista);
    layout->addWidget(Panel2, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* l1 = new QHBoxLayout(Panel1);
    l1->setContentsMargins(0, 0, 0, 0);
    PcTipoPesquisa = new QTabWidget(Panel1);
    PcTipoPesquisa->setObjectName(QStringLiteral("PcTipoPesquisa"));

    TabPesquisaSimples = new QWidget;
    TabPesquisaSimples->setObjectName(QStringLiteral("TabPesquisaSimples"));
    {
        auto* g = new QVBoxLayout(TabPesquisaSimples);
        lbPesquisaSimples = new QLabel(QStringLiteral("Pesquisas Simples"), TabPesquisaSimples);
        lbPesquisaSimples->setObjectName(QStringLiteral("lbPesquisaSimples"));
        g->addWidget(lbPesquisaSimples);
        edtPesquisaSimples = new QLineEdit(TabPesquisaSimples);
        edtPesquisaSimples->setObjectName(QStringLiteral("edtPesquisaSimples"));
        g->addWidget(edtPesquisaSimples);
        g->addWidget(new QLabel(QStringLiteral("* Selecione a coluna a ser pesquisada."), TabPesquisaSimples));
    }
    PcTipoPesquisa->addTab(TabPesquisaSimples, QStringLiteral("Simples"));

    TabPesquisaAvancada = new QWidget;
    TabPesquisaAvancada->setObjectName(QStringLiteral("TabPesquisaAvancada"));
    {
        auto* g = new QGridLayout(TabPesquisaAvancada);
        g->addWidget(new QLabel(QStringLiteral("Pesquisas Avançada"), TabPesquisaAvancada), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Ordenação Personalizada"), TabPesquisaAvancada), 0, 1);
        edtPesquisaAvancada = new QLineEdit(TabPesquisaAvancada);
        edtPesquisaAvancada->setObjectName(QStringLiteral("edtPesquisaAvancada"));
        g->addWidget(edtPesquisaAvancada, 1, 0);
        dblOrdenacao = new TDBLookupComboBoxC(TabPesquisaAvancada);
        dblOrdenacao->setObjectName(QStringLiteral("dblOrdenacao"));
        dblOrdenacao->setMinimumWidth(220);
        g->addWidget(dblOrdenacao, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("* Digite a informação a ser pesquisada em todos os campos e aperte "
                                               "ENTER."),
                                TabPesquisaAvancada),
                     2, 0, 1, 2);
    }
    PcTipoPesquisa->addTab(TabPesquisaAvancada, QStringLiteral("Avançada"));

    TabFiltro = new QWidget;
    TabFiltro->setObjectName(QStringLiteral("TabFiltro"));
    {
        auto* g = new QGridLayout(TabFiltro);
        g->addWidget(new QLabel(QStringLiteral("Colunas"), TabFiltro), 0, 0);
        g->addWidget(new QLabel(QStringLiteral("Filtros Aplicados"), TabFiltro), 0, 3);
        dblColunas = new TDBLookupComboBoxC(TabFiltro);
        dblColunas->setObjectName(QStringLiteral("dblColunas"));
        dblColunas->setMinimumWidth(180);
        g->addWidget(dblColunas, 1, 0);
        btnAdicionarFiltro = new QPushButton(QStringLiteral("Adicionar "), TabFiltro);
        btnAdicionarFiltro->setObjectName(QStringLiteral("btnAdicionarFiltro"));
        btnAdicionarFiltro->setFlat(true);
        btnAdicionarFiltro->setAutoDefault(false);
        g->addWidget(btnAdicionarFiltro, 1, 1);
        btnLimparFiltro = new QPushButton(QStringLiteral("Limpar "), TabFiltro);
        btnLimparFiltro->setObjectName(QStringLiteral("btnLimparFiltro"));
        btnLimparFiltro->setFlat(true);
        btnLimparFiltro->setAutoDefault(false);
        g->addWidget(btnLimparFiltro, 1, 2);
        mFiltroAplicado = new QPlainTextEdit(TabFiltro);
        mFiltroAplicado->setObjectName(QStringLiteral("mFiltroAplicado"));
        mFiltroAplicado->setReadOnly(true);
        mFiltroAplicado->setMaximumHeight(60);
        g->addWidget(mFiltroAplicado, 1, 3, 2, 1);
        g->setColumnStretch(3, 1);
    }
    PcTipoPesquisa->addTab(TabFiltro, QStringLiteral("Filtro"));
    l1->addWidget(PcTipoPesquisa, 1);

    auto* botoes = new QVBoxLayout;
    auto* linha1 = new QHBoxLayout;
    auto* linha2 = new QHBoxLayout;
    BtnPesquisar = CriaBotao(Panel1, linha1, "BtnPesquisar", QStringLiteral("Pesquisar"), "F4", kAlturaBotoes);
    BtnConfirma = CriaBotao(Panel1, linha1, "BtnConfirma", QStringLiteral("Confirmar"), "F9", kAlturaBotoes);
    BtnAlterar = CriaBotao(Panel1, linha1, "BtnAlterar", QStringLiteral("Alterar"), nullptr, kAlturaBotoes);
    BtnNovo = CriaBotao(Panel1, linha2, "BtnNovo", QStringLiteral("Novo"), "F1", kAlturaBotoes);
    BtnImprimir = CriaBotao(Panel1, linha2, "BtnImprimir", QStringLiteral("Imprimir"), nullptr, kAlturaBotoes);
    botoes->addLayout(linha1);
    botoes->addLayout(linha2);
    botoes->addStretch(1);
    l1->addLayout(botoes);
    layout->addWidget(Panel1);

    PopupMenu = CriaMenuGrade(this, DGLista, QStringLiteral("PopupMenu"));
    EditarLista1 = AcaoDoMenu(PopupMenu, QStringLiteral("EditarLista1"), QStringLiteral("Colunas"), this,
                              [this] { EditarLista1Click(); });
    Ordenao1 = AcaoDoMenu(PopupMenu, QStringLiteral("Ordenao1"), QStringLiteral("Ordenação"), this,
                          [this] { Ordenao1Click(); });

    // The chooser is tied to a query of the module's orders; picking one runs
    // dblOrdenacao_OnChange. The grid also keeps the chooser in _09DBLookupOrdenacao.
    QListaOrdenacao = LigaEscolhaOrdenacao(this, dblOrdenacao, DSListaOrdenacao, [this] { dblOrdenacao_OnChange(); });
    DGLista->_09DBLookupOrdenacao = dblOrdenacao;
    // After the user sorts the grid by a title, the saved order is forgotten and the search label
    // is updated to the new sort fields.
    DGLista->_04DepoisdeOrdenarLista = [this](int) { DGLista_04DepoisdeOrdenarLista(); };

    // Uses the Postgres connection when DMConexao exists. The fields are declared up front so
    // dblColunas can bind before MontaSQLCampos gives the query its SQL; rows are sorted by
    // caption.
    QListaColunas = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, this);
    QListaColunas->setObjectName(QStringLiteral("QListaColunas"));
    QListaColunas->SetReadOnly(true);
    QListaColunas->DeclaraCampo(QStringLiteral("campo"), TTipoCampo::ftString, 150);
    QListaColunas->DeclaraCampo(QStringLiteral("caption"), TTipoCampo::ftString, 150);
    QListaColunas->DeclaraCampo(QStringLiteral("tipo"), TTipoCampo::ftString, 150);
    QListaColunas->SetIndexFieldNames(QStringLiteral("caption"));
    DSListaColunas = new TFonteDados(this, QListaColunas);
    DSListaColunas->setObjectName(QStringLiteral("DSListaColunas"));
    dblColunas->SetListSource(DSListaColunas);
    dblColunas->SetKeyField(QStringLiteral("campo"));
    dblColunas->SetListField(QStringLiteral("caption"));

    // Every edit of the simple box filters at once in mode 0.
    connect(edtPesquisaSimples, &QLineEdit::textChanged, this, [this](const QString& t) { filtraLista(t, 0); });
    connect(PcTipoPesquisa, &QTabWidget::currentChanged, this, [this] {
        EntregaComErroPadrao([this] {
            PcTipoPesquisaChange();
            return true;
        });
    });
    // A double click acts like the Alterar button.
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] { BtnAlterar->click(); });
    AoClicar(BtnPesquisar, this, [this] { BtnPesquisarClick(); });
    AoClicar(BtnConfirma, this, [this] { BtnConfirmaClick(); });
    AoClicar(BtnAlterar, this, [this] { BtnAlterarClick(); });
    AoClicar(BtnNovo, this, [this] { BtnNovoClick(); });
    AoClicar(BtnImprimir, this, [this] { BtnImprimirClick(); });
    AoClicar(btnAdicionarFiltro, this, [this] { btnAdicionarFiltroClick(); });
    AoClicar(btnLimparFiltro, this, [this] { btnLimparFiltroClick(); });
    // Key presses go to FormKeyDown first; it returns true for the keys it handles.
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TFPesquisaPadrao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Shows raised by the window system, such as a restore after minimising, do not reset the
    // search; only a show requested by the program does.
    if (e->spontaneous()) return;
    // Cleared so the next done runs FormClose again.
    fechado_ = false;
    FormShow();
    // Centred after FormShow has resized the form, so the centring uses the final size.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
}

// close() also reaches done through QDialog's reject, so the flag makes FormClose run only once
// per showing.
void TFPesquisaPadrao::done(int r) {
    if (!fechado_) {
        fechado_ = true;
        FormClose();
    }
    QDialog::done(r);
}

void TFPesquisaPadrao::FormShow() {
    GuardaErro(kModulo, QString(), QStringLiteral("FormShow"), [&] {
        CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
        HabilitaHint(this);
        codigo = 0;
        {
            // Signals are blocked while the tab and the box are reset, so neither
            // PcTipoPesquisaChange nor a filter runs before IniciaLista opens the list.
            const QSignalBlocker b(PcTipoPesquisa);
            PcTipoPesquisa->setCurrentWidget(TabPesquisaSimples);
        }
        {
            const QSignalBlocker b(edtPesquisaSimples);
            edtPesquisaSimples->clear();
        }
        edtPesquisaAvancada->clear();
        // Captured before anything changes the SQL, so FormClose and the Filtro tab can restore
        // it. It is empty when there is no data set.
        SqlOriginal = DataSetPesquisa() ? DataSetPesquisa()->SQL() : QString();
        filtrosAba_.clear();
        pesquisaEmVigor_.clear();
        mFiltroAplicado->clear();
        parametro.Limpa();
        IniciaLista();
        resize(917, 482);
        MudaLabelPesquisar();
        edtPesquisaSimples->setFocus();
    });
}

void TFPesquisaPadrao::FormClose() {
    SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    // The rest needs the search query; without it only the settings are saved.
    TConsulta* ds = DataSetPesquisa();
    if (!ds) return;
    ds->SetFilter(QString());
    // The filter is cleared first so RecordCount counts every row. If the counts differ, for
    // example 11 rows here against 10 in the calling list after a Novo, the caller's data set is
    // refreshed.
    if (ListaChamada && ListaChamada->DataSet() && ListaChamada->DataSet()->Active() &&
        ds->RecordCount() != ListaChamada->DataSet()->RecordCount())
        ListaChamada->DataSet()->Refresh();
    // The conditions of the Filtro tab are undone.
    ds->Close();
    ds->SetSQL(SqlOriginal);
    parametro.Limpa();
}

bool TFPesquisaPadrao::FormKeyDown(QKeyEvent* e) {
    // Alt and Ctrl combinations are left to other handlers.
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    QWidget* foco = focusWidget();
    switch (e->key()) {
        case Qt::Key_Escape:
            // Zeroed before closing so Escape never returns a selection.
            codigo = 0;
            close();
            return true;
        case Qt::Key_F4: BtnPesquisar->click(); return true;
        case Qt::Key_F9: BtnConfirma->click(); return true;
        case Qt::Key_F1: BtnNovo->click(); return true;
        // Enter confirms from the grid and moves from the simple box to the grid, since that box
        // already filtered as it was typed. From the advanced box it runs the search first, then
        // moves to the grid. Elsewhere the key is not handled here.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (foco == DGLista) {
                BtnConfirma->click();
                return true;
            }
            if (foco == edtPesquisaSimples) {
                DGLista->setFocus();
                return true;
            }
            if (foco == edtPesquisaAvancada) {
                filtraLista(edtPesquisaAvancada->text(), 1);
                DGLista->setFocus();
                return true;
            }
            return false;
        default: return false;
    }
}

void TFPesquisaPadrao::BtnPesquisarClick() {
    LimpaControleAtivo(this);
    // Runs the search of the current tab again; on the Filtro tab only the focus moves.
    if (PcTipoPesquisa->currentWidget() == TabPesquisaSimples)
        filtraLista(edtPesquisaSimples->text(), 0);
    else if (PcTipoPesquisa->currentWidget() == TabPesquisaAvancada)
        filtraLista(edtPesquisaAvancada->text(), 1);
    DGLista->setFocus();
}

void TFPesquisaPadrao::BtnConfirmaClick() {
    GuardaErro(kModulo, QString(), QStringLiteral("BtnConfirmaClick"), [&] {
        LimpaControleAtivo(this);
        TConsulta* ds = DataSetPesquisa();
        // With no data set, a closed one or no rows, codigo is 0. Otherwise it takes CampoCodigo
        // of the current row, and ValorCampo is filled only when Campo names a field. The form
        // closes in both cases.
        if (!ds || !ds->Active() || ds->IsEmpty()) {
            codigo = 0;
        } else {
            codigo = ds->FieldByName(CampoCodigo).AsInteger();
            if (!Campo.isEmpty()) ValorCampo = ds->FieldByName(Campo).AsString();
        }
        close();
    });
}

void TFPesquisaPadrao::BtnNovoClick() { LimpaControleAtivo(this); }
void TFPesquisaPadrao::BtnAlterarClick() { LimpaControleAtivo(this); }
void TFPesquisaPadrao::BtnImprimirClick() { LimpaControleAtivo(this); }

void TFPesquisaPadrao::btnAdicionarFiltroClick() {
    LimpaControleAtivo(this);
    // Does nothing unless the column list is loaded, a column is chosen and that column is found
    // in the list; Locate also moves the list onto it for the reads below.
    if (!QListaColunas->Active() || QListaColunas->IsEmpty()) return;
    const Variant chave = dblColunas->KeyValue();
    if (chave.VazioOuNulo()) return;
    if (!QListaColunas->Locate(QStringLiteral("campo"), chave)) return;
    // The dialogs add their line to the Filtro tab's own conditions.
    mFiltroAplicado->setPlainText(filtrosAba_);
    // The scope guard runs on every way out, including an exception from AdicionaFiltro. It stores
    // the memo back as the tab's conditions and shows the combined text again.
    const auto mostra = qScopeGuard([this] {
        filtrosAba_ = mFiltroAplicado->toPlainText();
        mostraFiltrosAplicados();
    });
    AdicionaFiltro(QListaColunas->FieldByName(QStringLiteral("campo")).AsString(),
                   QListaColunas->FieldByName(QStringLiteral("caption")).AsString(),
                   QListaColunas->FieldByName(QStringLiteral("tipo")).AsString(), parametro, mFiltroAplicado,
                   SqlOriginal, DataSetPesquisa());
}

void TFPesquisaPadrao::btnLimparFiltroClick() {
    LimpaControleAtivo(this);
    // Whatever the memo holds after LimpaFiltro becomes the tab's conditions, then the combined
    // text is shown again.
    const auto mostra = qScopeGuard([this] {
        filtrosAba_ = mFiltroAplicado->toPlainText();
        mostraFiltrosAplicados();
    });
    LimpaFiltro(DataSetPesquisa(), SqlOriginal, mFiltroAplicado, parametro);
}

// modo 0 is the simple search and modo 1 the advanced one. The text is recorded as in force only
// when the data set ends up filtered with a non-blank filter; for example, an advanced search for
// maria records "Pesquisa Avançada: maria".
void TFPesquisaPadrao::filtraLista(const QString& texto, int modo) {
    PesquisaFiltrarLista(DGLista, DSPesquisa, texto, modo);
    const TConsulta* ds = DataSetPesquisa();
    const bool filtra = ds && ds->Filtered() && !ds->Filter().trimmed().isEmpty();
    pesquisaEmVigor_ = !filtra ? QString()
                               : (modo == 0 ? QStringLiteral("Pesquisa Simples: ") : QStringLiteral("Pesquisa Avançada: ")) +
                                     texto;
    mostraFiltrosAplicados();
}

// Empty parts are dropped, so the memo shows "conditions | Pesquisa Simples: jo", only one of
// them, or nothing.
void TFPesquisaPadrao::mostraFiltrosAplicados() {
    QStringList partes;
    if (!filtrosAba_.isEmpty()) partes << filtrosAba_;
    if (!pesquisaEmVigor_.isEmpty()) partes << pesquisaEmVigor_;
    mFiltroAplicado->setPlainText(partes.join(QStringLiteral(" | ")));
}

void TFPesquisaPadrao::PcTipoPesquisaChange() {
    QWidget* aba = PcTipoPesquisa->currentWidget();
    if (aba == TabPesquisaSimples) {
        // Back on the simple search every row shows again: emptying the box
        // removes its own filter, and an advanced search left behind (the
        // box already empty, so no change) is removed here.
        if (edtPesquisaSimples->text().isEmpty()) filtraLista(QString(), 0);
        else edtPesquisaSimples->clear();
        edtPesquisaSimples->setFocus();
    } else if (aba == TabPesquisaAvancada) {
        edtPesquisaAvancada->clear();
        edtPesquisaAvancada->setFocus();
    } else if (aba == TabFiltro) {
        // The column list is rebuilt each time the tab opens, so it follows the grid's current
        // visible columns. The first row is preselected, or nothing when there are no visible
        // columns.
        MontaSQLCampos(QListaColunas, DGLista);
        dblColunas->SetKeyValue(QListaColunas->IsEmpty() ? Variant::Null()
                                                          : QListaColunas->FieldByName(QStringLiteral("campo")).AsVariant());
    }
}

void TFPesquisaPadrao::dblOrdenacao_OnChange() {
    const Variant chave = dblOrdenacao->KeyValue();
    // Ignores a null, empty or non-positive key and an order list that is not open.
    if (chave.VazioOuNulo() || chave.ParaInt32() <= 0 || !QListaOrdenacao->Active()) return;
    // The chosen order's posicionainiciolista is looked up in the order list; a null value counts
    // as false.
    const Variant inicio =
        QListaOrdenacao->Lookup(QStringLiteral("codordenacao"), {chave}, QStringLiteral("posicionainiciolista"));
    AplicaOrdenacao(!inicio.VazioOuNulo() && inicio.ParaBooleano(), dblOrdenacao, DGLista, CodigoUltimaOrdenacao);
}

void TFPesquisaPadrao::DGLista_04DepoisdeOrdenarLista() {
    // A sort by column title replaces the saved order, so the remembered order code is reset to 0.
    CodigoUltimaOrdenacao = 0;
    MudaLabelPesquisar();
}

void TFPesquisaPadrao::EditarLista1Click() { EditaLayoutGrid(DGLista); }

void TFPesquisaPadrao::Ordenao1Click() {
    // Opens this module's order list through the registered entry, if one is set. The orders are
    // then reloaded either way, so new or changed orders appear in the chooser.
    if (const auto& f = EntradasFormularios().ChamaListaOrdenacao) f(Modulo, DGLista);
    CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
}

void TFPesquisaPadrao::IniciaLista() {
    GuardaErro(kModulo, QString(), QStringLiteral("IniciaLista"), [&] {
        TConsulta* ds = DataSetPesquisa();
        if (!ds) return;
        ds->Close();
        // The filter text is emptied but filtering stays on, so later filter text takes effect
        // without switching filtering back on.
        ds->SetFilter(QString());
        ds->SetFiltered(true);
        for (const TParametroC& p : Parametros) {
            // Parameters with an empty name or value are skipped, and the query keeps its own
            // values for them.
            if (p.Campo.isEmpty() || p.valor.isEmpty()) continue;
            ds->ParamByName(p.Campo).SetAsString(p.valor);
        }
        ds->Open();
        // Loaded after Open, with the grid and the remembered order code passed in.
        CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
    });
}

// On the simple tab the label names the fields the list is indexed by, for example "Nome, Cidade".
// It is left unchanged on the other tabs, without a data set or with no index fields; index fields
// not found in the data set are skipped.
void TFPesquisaPadrao::MudaLabelPesquisar() {
    GuardaErro(kModulo, QString(), QStringLiteral("MudaLabelPesquisar"), [&] {
        TConsulta* ds = DataSetPesquisa();
        if (PcTipoPesquisa->currentWidget() != TabPesquisaSimples || !ds) return;
        const QList<TCampoOrdem> campos = ds->CamposIndice();
        if (campos.isEmpty()) return;
        QStringList rotulos;
        for (const TCampoOrdem& c : campos)
            if (TCampo* f = ds->FindField(c.nome)) rotulos << f->DisplayLabel();
        lbPesquisaSimples->setText(rotulos.join(QStringLiteral(", ")));
    });
}
