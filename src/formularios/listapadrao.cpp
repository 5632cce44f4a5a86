#include "formularios/listapadrao.h"

#include "dados/dbDMConexao.h"
#include "formularios/entradasformularios.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/previateclado.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const QString kModulo = QStringLiteral("TFListaPadrao");

QPushButton* botao(QWidget* pai, QBoxLayout* layout, const char* nome, const QString& texto, const char* dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    if (dica) b->setToolTip(QString::fromLatin1(dica));
    layout->addWidget(b);
    return b;
}
}  // namespace

TFListaPadrao::TFListaPadrao(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FListaPadrao"));
    resize(1000, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);

    PainelBotoes = new QWidget(this);
    PainelBotoes->setObjectName(QStringLiteral("PainelBotoes"));
    auto* barra = new QHBoxLayout(PainelBotoes);
    barra->setContentsMargins(0, 0, 0, 0);
    BtnNovo = botao(PainelBotoes, barra, "BtnNovo", QStringLiteral("Novo"), "F1");
    BtnAlterar = botao(PainelBotoes, barra, "BtnAlterar", QStringLiteral("Alterar"), "F2");
    BtnApagar = botao(PainelBotoes, barra, "BtnApagar", QStringLiteral("Excluir"), "F3");
    BtnPesquisa = botao(PainelBotoes, barra, "BtnPesquisa", QStringLiteral("Pesquisar"), "F4");
    BtnHistorico = botao(PainelBotoes, barra, "BtnHistorico", QStringLiteral("Histórico"), "F6");
    BtnRelatorio = botao(PainelBotoes, barra, "BtnRelatorio", QStringLiteral("Relatório"), "F7");
    BtnSuporte = botao(PainelBotoes, barra, "BtnSuporte", QStringLiteral("Suporte"), "F8");
    BtnContato = botao(PainelBotoes, barra, "BtnContato", QStringLiteral("Contato"), nullptr);
    BtnSair = botao(PainelBotoes, barra, "BtnSair", QStringLiteral("Sair"), "F9");
    barra->addStretch(1);
    layout->addWidget(PainelBotoes);

    PainelLista = new QWidget(this);
    PainelLista->setObjectName(QStringLiteral("PainelLista"));
    auto* lista = new QVBoxLayout(PainelLista);
    lista->setContentsMargins(0, 0, 0, 0);
    DGLista = new TDBGridC(PainelLista);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->_01OrdenaPorTitulo = true;
    lista->addWidget(DGLista);
    layout->addWidget(PainelLista, 1);

    PainelRodape = new QWidget(this);
    PainelRodape->setObjectName(QStringLiteral("PainelRodape"));
    auto* rodape = new QHBoxLayout(PainelRodape);
    rodape->setContentsMargins(0, 4, 0, 4);
    BtnPrimeiro = botao(PainelRodape, rodape, "BtnPrimeiro", QStringLiteral("Primeiro"), nullptr);
    BtnAnterior = botao(PainelRodape, rodape, "BtnAnterior", QStringLiteral("Anterior"), nullptr);
    BtnProximo = botao(PainelRodape, rodape, "BtnProximo", QStringLiteral("Próximo"), nullptr);
    BtnUltimo = botao(PainelRodape, rodape, "BtnUltimo", QStringLiteral("Último"), nullptr);
    rodape->addStretch(1);
    GrupoOrdenacao = new QGroupBox(QStringLiteral(" Ordenação Personalizada "), PainelRodape);
    GrupoOrdenacao->setObjectName(QStringLiteral("GrupoOrdenacao"));
    auto* grupo = new QHBoxLayout(GrupoOrdenacao);
    dblOrdenacao = new TDBLookupComboBoxC(GrupoOrdenacao);
    dblOrdenacao->setObjectName(QStringLiteral("dblOrdenacao"));
    dblOrdenacao->setMinimumWidth(260);
    grupo->addWidget(dblOrdenacao);
    rodape->addWidget(GrupoOrdenacao);
    layout->addWidget(PainelRodape);

    StatusBar = new QWidget(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* status = new QHBoxLayout(StatusBar);
    status->setContentsMargins(2, 2, 2, 2);
    const int larguras[4] = {300, 200, 200, 50};
    for (int i = 0; i < 4; ++i) {
        PainelStatus[i] = new QLabel(StatusBar);
        PainelStatus[i]->setObjectName(QStringLiteral("PainelStatus%1").arg(i));
        PainelStatus[i]->setFrameShape(QFrame::StyledPanel);
        PainelStatus[i]->setFixedWidth(larguras[i]);
        status->addWidget(PainelStatus[i]);
    }
    PainelStatus[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addStretch(1);
    layout->addWidget(StatusBar);

    PopupLayout = new QMenu(this);
    PopupLayout->setObjectName(QStringLiteral("PopupLayout"));
    EditarLayoutdaGrida1 = PopupLayout->addAction(QStringLiteral("Coluna"));
    EditarLayoutdaGrida1->setObjectName(QStringLiteral("EditarLayoutdaGrida1"));
    Ordenao1 = PopupLayout->addAction(QStringLiteral("Ordenação"));
    Ordenao1->setObjectName(QStringLiteral("Ordenao1"));
    DGLista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DGLista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupLayout->popup(DGLista->viewport()->mapToGlobal(p)); });
    connect(Ordenao1, &QAction::triggered, this, [this] {
        EntregaComErroPadrao([this] {
            Ordenao1Click();
            return true;
        });
    });
    connect(EditarLayoutdaGrida1, &QAction::triggered, this, [this] {
        EntregaComErroPadrao([this] {
            EditarLayoutdaGrida1Click();
            return true;
        });
    });

    QListaOrdenacao = LigaEscolhaOrdenacao(this, dblOrdenacao, DSListaOrdenacao, [this] { dblOrdenacao_OnChange(); });
    DGLista->_09DBLookupOrdenacao = dblOrdenacao;
    DGLista->_04DepoisdeOrdenarLista = [this](int) { DGLista_04DepoisdeOrdenarLista(); };
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] {
        EntregaComErroPadrao([this] {
            DgListaDblClick();
            return true;
        });
    });

    AoClicar(BtnNovo, this, [this] { BtnNovoClick(); });
    AoClicar(BtnAlterar, this, [this] { BtnAlterarClick(); });
    AoClicar(BtnApagar, this, [this] { BtnApagarClick(); });
    AoClicar(BtnPesquisa, this, [this] { BtnPesquisaClick(); });
    AoClicar(BtnHistorico, this, [this] { BtnHistoricoClick(); });
    AoClicar(BtnRelatorio, this, [this] { BtnRelatorioClick(); });
    AoClicar(BtnSuporte, this, [this] { BtnSuporteClick(); });
    AoClicar(BtnContato, this, [this] { BtnContatoClick(); });
    AoClicar(BtnSair, this, [this] { BtnSairClick(); });
    AoClicar(BtnPrimeiro, this, [this] { BtnPrimeiroClick(); });
    AoClicar(BtnAnterior, this, [this] { BtnAnteriorClick(); });
    AoClicar(BtnProximo, this, [this] { BtnProximoClick(); });
    AoClicar(BtnUltimo, this, [this] { BtnUltimoClick(); });
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TFListaPadrao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    // Features built outside the framework are offered when present.
    const TEntradasFormularios& entradas = EntradasFormularios();
    BtnRelatorio->setEnabled(static_cast<bool>(entradas.ChamaListaRelatorio));
    BtnContato->setEnabled(static_cast<bool>(entradas.ChamaSugestao));
    Ordenao1->setEnabled(static_cast<bool>(entradas.ChamaListaOrdenacao));
    fechado_ = false;
    FormShow();
}

void TFListaPadrao::done(int r) {
    if (!fechado_) {
        fechado_ = true;
        FormClose();
    }
    QDialog::done(r);
}

void TFListaPadrao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFListaPadrao::FormShow() {
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    HabilitaHint(this);
    IniciaLista();
}

void TFListaPadrao::FormClose() { SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao); }

bool TFListaPadrao::FormKeyDown(QKeyEvent* e) {
    bool usada = false;
    Guarda(kModulo, QStringLiteral("FormKeyDown"), [&] {
        if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return;
        if (e->key() == Qt::Key_F5) {
            IniciaLista();
            usada = true;
            return;
        }
        QPushButton* b = nullptr;
        switch (e->key()) {
            case Qt::Key_F1: b = BtnNovo; break;
            case Qt::Key_F2: b = BtnAlterar; break;
            case Qt::Key_F3: b = BtnApagar; break;
            case Qt::Key_F4: b = BtnPesquisa; break;
            case Qt::Key_F6: b = BtnHistorico; break;
            case Qt::Key_F7: b = BtnRelatorio; break;
            case Qt::Key_F8: b = BtnSuporte; break;
            case Qt::Key_F9: b = BtnSair; break;
            default: return;
        }
        usada = true;
        if (BotaoVisivel(b)) b->click();
    });
    return usada;
}

void TFListaPadrao::BtnNovoClick() { LimpaControleAtivo(this); }
void TFListaPadrao::BtnAlterarClick() { LimpaControleAtivo(this); }
void TFListaPadrao::BtnApagarClick() { LimpaControleAtivo(this); }
void TFListaPadrao::BtnPesquisaClick() { LimpaControleAtivo(this); }
void TFListaPadrao::BtnHistoricoClick() { LimpaControleAtivo(this); }

void TFListaPadrao::moveLista(void (TConsulta::*mover)()) {
    LimpaControleAtivo(this);
    if (TConsulta* ds = DataSetLista()) (ds->*mover)();
}

void TFListaPadrao::BtnPrimeiroClick() { moveLista(&TConsulta::First); }
void TFListaPadrao::BtnAnteriorClick() { moveLista(&TConsulta::Prior); }
void TFListaPadrao::BtnProximoClick() { moveLista(&TConsulta::Next); }
void TFListaPadrao::BtnUltimoClick() { moveLista(&TConsulta::Last); }

void TFListaPadrao::BtnRelatorioClick() {
    if (const auto& f = EntradasFormularios().ChamaListaRelatorio) f(Modulo, DGLista);
}

void TFListaPadrao::BtnSuporteClick() {
    LimpaControleAtivo(this);
    ExecutaSuporte();
}

void TFListaPadrao::BtnContatoClick() {
    if (const auto& f = EntradasFormularios().ChamaSugestao) f();
}

void TFListaPadrao::BtnSairClick() {
    LimpaControleAtivo(this);
    close();
}

void TFListaPadrao::DgListaDblClick() { BtnAlterar->click(); }

void TFListaPadrao::DGLista_04DepoisdeOrdenarLista() {
    CodigoUltimaOrdenacao = 0;
    PreencheStatusBar();
}

void TFListaPadrao::dblOrdenacao_OnChange() {
    const Variant chave = dblOrdenacao->KeyValue();
    if (chave.VazioOuNulo() || chave.ParaInt32() <= 0 || !QListaOrdenacao->Active()) return;
    const Variant inicio =
        QListaOrdenacao->Lookup(QStringLiteral("codordenacao"), {chave}, QStringLiteral("posicionainiciolista"));
    AplicaOrdenacao(!inicio.VazioOuNulo() && inicio.ParaBooleano(), dblOrdenacao, DGLista, CodigoUltimaOrdenacao);
}

void TFListaPadrao::EditarLayoutdaGrida1Click() { EditaLayoutGrid(DGLista); }

void TFListaPadrao::Ordenao1Click() {
    if (const auto& f = EntradasFormularios().ChamaListaOrdenacao) f(Modulo, DGLista);
    CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
}

void TFListaPadrao::IniciaLista() {
    Guarda(kModulo, QStringLiteral("IniciaLista"), [&] {
        TConsulta* ds = DataSetLista();
        if (!ds) return;
        for (const TParametroC& p : Parametros) {
            if (p.Campo.isEmpty() || p.valor.isEmpty()) continue;
            if (TParametro* param = ds->FindParam(p.Campo)) param->SetAsString(p.valor);
        }
        if (ds->Active()) ds->Refresh();
        else ds->Open();
        acompanhaContagem(ds);
        CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
        PreencheStatusBar();
    });
}

void TFListaPadrao::PreencheStatusBar() {
    Guarda(kModulo, QStringLiteral("PreencheStatusBar"), [&] {
        TConsulta* ds = DataSetLista();
        PainelStatus[0]->setText(windowTitle());
        mostraContagem();
        if (CodigoUltimaOrdenacao > 0 || !ds) return;
        QString campo = ds->IndexFieldNames();
        campo.replace(QStringLiteral(" DESC"), QString(), Qt::CaseInsensitive);
        campo.replace(QStringLiteral(" ASC"), QString(), Qt::CaseInsensitive);
        // A saved order's text (" campo ,...") may stay behind after that order
        // was deleted: its blanks are no part of the name, and an order of
        // several fields names no one column.
        campo = campo.trimmed();
        if (campo.isEmpty() || campo.contains(QLatin1Char(','))) return;
        PainelStatus[2]->setText(QStringLiteral("Ordenação :  ") + ds->FieldByName(campo).DisplayLabel());
    });
}

void TFListaPadrao::mostraContagem() {
    TConsulta* ds = DataSetLista();
    PainelStatus[1]->setText(QStringLiteral("Registros : ") + QString::number(ds ? ds->RecordCount() : 0));
}

void TFListaPadrao::acompanhaContagem(TConsulta* ds) {
    if (ds == contado_) return;
    for (const QMetaObject::Connection& c : ligacoesContagem_) disconnect(c);
    ligacoesContagem_.clear();
    contado_ = ds;
    if (!ds) return;
    auto mostra = [this] { mostraContagem(); };
    ligacoesContagem_ << connect(ds, &TConsulta::DadosAtualizados, this, mostra)
                      << connect(ds, &TConsulta::LinhaExibidaInserida, this, mostra)
                      << connect(ds, &TConsulta::LinhaExibidaRemovida, this, mostra)
                      << connect(ds, &TConsulta::Fechado, this, mostra);
}
