/*
 * Shows a laid-out document in a modal preview dialog that owns the document and a high-resolution
 * QPrinter set to its paper. The QPrintPreviewWidget asks for pages through paintRequested,
 * answered by PintaDocumento on the preview's printer. A toolbar drives page navigation, zoom,
 * printing through a print dialog and PDF export. atualizaPagina keeps the "Página N de M" label
 * up to date after each preview change and each jump. NomeArquivoPdf turns the title into the
 * suggested file name, and ExportaPdf shows a failed write as an alert instead of raising it.
 */
#include "relatorios/visualizacao.h"

#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "relatorios/pintor.h"
#include "utilitarios/alerta.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <QVBoxLayout>

TFVisualizaRelatorio::TFVisualizaRelatorio(TDocumentoRelatorio documento, QWidget* parent)
    : QDialog(parent), documento_(std::move(documento)), impressora_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("FVisualizaRelatorio"));
    setWindowTitle(documento_.titulo.isEmpty() ? QStringLiteral("Visualização do Relatório") : documento_.titulo);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Same full-page mode and paper that PintaDocumento applies, given here so the print dialog
    // and the preview start with the document's page.
    impressora_->setFullPage(true);
    impressora_->setPageLayout(documento_.Layout());
    impressora_->setDocName(documento_.titulo);

    auto* barra = new QToolBar(this);
    // An empty key sequence leaves the action without a shortcut; barra is captured by reference
    // and the lambda is used only inside this constructor.
    auto acao = [&](const QString& texto, const QString& nome, const QKeySequence& tecla) {
        QAction* a = barra->addAction(texto);
        a->setObjectName(nome);
        if (!tecla.isEmpty()) a->setShortcut(tecla);
        return a;
    };
    acImprimir = acao(QStringLiteral("Imprimir"), QStringLiteral("acImprimir"), QKeySequence(Qt::CTRL | Qt::Key_P));
    acExportarPdf = acao(QStringLiteral("Exportar PDF"), QStringLiteral("acExportarPdf"), QKeySequence());
    barra->addSeparator();
    acPrimeira = acao(QStringLiteral("Primeira"), QStringLiteral("acPrimeira"), QKeySequence(Qt::Key_Home));
    acAnterior = acao(QStringLiteral("Anterior"), QStringLiteral("acAnterior"), QKeySequence(Qt::Key_PageUp));
    // Actions and widgets appear on the toolbar in the order they are added, so the label sits
    // between Anterior and Próxima.
    lbPagina = new QLabel(this);
    lbPagina->setObjectName(QStringLiteral("lbPagina"));
    barra->addWidget(lbPagina);
    acProxima = acao(QStringLiteral("Próxima"), QStringLiteral("acProxima"), QKeySequence(Qt::Key_PageDown));
    acUltima = acao(QStringLiteral("Última"), QStringLiteral("acUltima"), QKeySequence(Qt::Key_End));
    barra->addSeparator();
    acDiminuir = acao(QStringLiteral("Diminuir"), QStringLiteral("acDiminuir"), QKeySequence(Qt::Key_Minus));
    acAumentar = acao(QStringLiteral("Aumentar"), QStringLiteral("acAumentar"), QKeySequence(Qt::Key_Plus));
    acLargura = acao(QStringLiteral("Largura da Página"), QStringLiteral("acLargura"), QKeySequence());
    acPaginaInteira = acao(QStringLiteral("Página Inteira"), QStringLiteral("acPaginaInteira"), QKeySequence());

    Previa = new QPrintPreviewWidget(impressora_.get(), this);
    Previa->setObjectName(QStringLiteral("Previa"));
    connect(Previa, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* p) { PintaDocumento(documento_, *p); });
    connect(Previa, &QPrintPreviewWidget::previewChanged, this, &TFVisualizaRelatorio::atualizaPagina);

    connect(acImprimir, &QAction::triggered, this, &TFVisualizaRelatorio::Imprimir);
    connect(acExportarPdf, &QAction::triggered, this, &TFVisualizaRelatorio::PerguntaExportarPdf);
    // Each jump refreshes the label itself; otherwise the label follows only previewChanged.
    connect(acPrimeira, &QAction::triggered, this, [this] { Previa->setCurrentPage(1); atualizaPagina(); });
    connect(acAnterior, &QAction::triggered, this, [this] { Previa->setCurrentPage(PaginaAtual() - 1); atualizaPagina(); });
    connect(acProxima, &QAction::triggered, this, [this] { Previa->setCurrentPage(PaginaAtual() + 1); atualizaPagina(); });
    connect(acUltima, &QAction::triggered, this, [this] { Previa->setCurrentPage(TotalPaginas()); atualizaPagina(); });
    // Each step multiplies or divides the zoom by 1.25.
    connect(acAumentar, &QAction::triggered, Previa, [this] { Previa->zoomIn(1.25); });
    connect(acDiminuir, &QAction::triggered, Previa, [this] { Previa->zoomOut(1.25); });
    connect(acLargura, &QAction::triggered, Previa, &QPrintPreviewWidget::fitToWidth);
    connect(acPaginaInteira, &QAction::triggered, Previa, &QPrintPreviewWidget::fitInView);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barra);
    layout->addWidget(Previa);
    resize(900, 700);
    // Starts at 100% custom zoom; updatePreview asks for the pages before the label is first set.
    Previa->setZoomMode(QPrintPreviewWidget::CustomZoom);
    Previa->setZoomFactor(1.0);
    Previa->updatePreview();
    atualizaPagina();
}

TFVisualizaRelatorio::~TFVisualizaRelatorio() = default;

// Page numbers from the widget start at 1.
int TFVisualizaRelatorio::PaginaAtual() const { return Previa->currentPage(); }
int TFVisualizaRelatorio::TotalPaginas() const { return Previa->pageCount(); }

void TFVisualizaRelatorio::atualizaPagina() {
    lbPagina->setText(QStringLiteral(" Página %1 de %2 ").arg(PaginaAtual()).arg(TotalPaginas()));
}

void TFVisualizaRelatorio::Imprimir() {
    QPrintDialog dialogo(impressora_.get(), this);
    // Cancelling prints nothing; accepting leaves the dialog's choices on impressora_, the printer
    // the preview prints with.
    if (ExecutaModal(&dialogo) != QDialog::Accepted) return;
    Previa->print();
}

// Replaces each forbidden character with "_" and adds ".pdf": "Caixa: A/B." becomes "Caixa_
// A_B.pdf", the trailing dot dropped.
QString NomeArquivoPdf(const QString& titulo) {
    QString nome;
    for (const QChar c : titulo.trimmed()) {
        // Letters of any language are fine in a file name; separators of
        // folders, the characters other systems refuse and control
        // characters are not.
        const bool proibido = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                              QStringView(u"/\\:*?\"<>|").contains(c);
        nome += proibido ? QChar(u'_') : c;
    }
    // Nor may a name end in a dot or a blank (nor be only dots).
    while (nome.endsWith(QLatin1Char('.')) || nome.endsWith(QLatin1Char(' '))) nome.chop(1);
    // An empty or all-blank title also lands here, since trimmed leaves nothing.
    if (nome.isEmpty()) nome = QStringLiteral("relatorio");
    return nome + QStringLiteral(".pdf");
}

void TFVisualizaRelatorio::PerguntaExportarPdf() {
    QFileDialog dialogo(this, QStringLiteral("Exportar PDF"), QDir::homePath(), QStringLiteral("PDF (*.pdf)"));
    dialogo.setObjectName(QStringLiteral("FExportarPdf"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("pdf"));
    dialogo.selectFile(NomeArquivoPdf(documento_.titulo));
    // A dialog accepted with no file chosen also does nothing.
    if (ExecutaModal(&dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return;
    // The result of ExportaPdf is not used here; on failure the alert it shows is the only report.
    ExportaPdf(dialogo.selectedFiles().constFirst());
}

bool TFVisualizaRelatorio::ExportaPdf(const QString& caminho) {
    try {
        // GravaPdf raises Exception when the file cannot be opened, painted or closed.
        GravaPdf(documento_, caminho);
        return true;
    } catch (const Exception& e) {
        ExibeAlerta(e.Message(), TAPressioneESC);
        return false;
    }
}

void MostraRelatorio(const TDocumentoRelatorio& documento) {
    // The document is copied into the dialog, which moves the copy into its member, so the
    // caller's document is left untouched.
    TFVisualizaRelatorio form(documento);
    ExecutaModal(&form);
}
