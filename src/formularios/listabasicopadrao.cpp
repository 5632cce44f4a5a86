#include "formularios/listabasicopadrao.h"

#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/previateclado.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TFListaBasicoPadrao::TFListaBasicoPadrao(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FListaBasicoPadrao"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PainelBotoes = new QWidget(this);
    PainelBotoes->setObjectName(QStringLiteral("PainelBotoes"));
    auto* barra = new QHBoxLayout(PainelBotoes);
    barra->setContentsMargins(0, 0, 0, 0);
    auto botao = [&](const char* nome, const QString& texto, const char* dica) {
        auto* b = new QPushButton(texto, PainelBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromLatin1(dica));
        b->setAutoDefault(false);
        barra->addWidget(b);
        return b;
    };
    BtnNovo = botao("BtnNovo", QStringLiteral("Novo"), "F1");
    BtnAlterar = botao("BtnAlterar", QStringLiteral("Alterar"), "F2");
    BtnApagar = botao("BtnApagar", QStringLiteral("Excluir"), "F3");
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
    AoClicar(BtnNovo, this, [this] { BtnNovoClick(); });
    AoClicar(BtnAlterar, this, [this] { BtnAlterarClick(); });
    AoClicar(BtnApagar, this, [this] { BtnApagarClick(); });
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] {
        EntregaComErroPadrao([this] {
            DGListaDblClick();
            return true;
        });
    });
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

void TFListaBasicoPadrao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFListaBasicoPadrao::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TFListaBasicoPadrao::FormShow() {
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    HabilitaHint(this);
    IniciaLista();
}

void TFListaBasicoPadrao::FormClose() { SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao); }

bool TFListaBasicoPadrao::FormKeyDown(QKeyEvent* e) {
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    switch (e->key()) {
        case Qt::Key_F5: IniciaLista(); return true;
        case Qt::Key_F1: BtnNovo->click(); return true;
        case Qt::Key_F2: BtnAlterar->click(); return true;
        case Qt::Key_F3: BtnApagar->click(); return true;
        default: return false;
    }
}

void TFListaBasicoPadrao::BtnNovoClick() { LimpaControleAtivo(this); }
void TFListaBasicoPadrao::BtnAlterarClick() { LimpaControleAtivo(this); }
void TFListaBasicoPadrao::BtnApagarClick() { LimpaControleAtivo(this); }
void TFListaBasicoPadrao::DGListaDblClick() { BtnAlterar->click(); }

void TFListaBasicoPadrao::IniciaLista() {
    GuardaErro(QStringLiteral("TFListaBasicoPadrao"), QString(), QStringLiteral("IniciaLista"), [&] {
        TConsulta* q = DGLista->DataSet();
        if (!q) return;
        q->Close();
        q->ParamByName(CampoPai).SetAsInteger(CodigoPai);
        q->Open();
    });
}
