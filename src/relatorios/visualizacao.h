#pragma once
// TFVisualizaRelatorio: the print preview of a laid-out report, with
// printing, PDF export, zoom and page navigation. The pages are painted from
// the document by the same painter as the printer and the PDF.
#include "relatorios/documento.h"

#include <QDialog>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

class TFVisualizaRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TFVisualizaRelatorio(TDocumentoRelatorio documento, QWidget* parent = nullptr);
    ~TFVisualizaRelatorio() override;

    const TDocumentoRelatorio& Documento() const { return documento_; }
    QPrintPreviewWidget* Previa;
    QLabel* lbPagina;  // "Página N de M"
    QAction* acImprimir;
    QAction* acExportarPdf;
    QAction* acPrimeira;
    QAction* acAnterior;
    QAction* acProxima;
    QAction* acUltima;
    QAction* acAumentar;
    QAction* acDiminuir;
    QAction* acLargura;
    QAction* acPaginaInteira;

    int PaginaAtual() const;  // 1-based
    int TotalPaginas() const;

    // Writes the PDF; false (after an alert with the reason) on failure.
    bool ExportaPdf(const QString& caminho);

public slots:
    void Imprimir();
    void PerguntaExportarPdf();

private:
    void atualizaPagina();

    TDocumentoRelatorio documento_;
    std::unique_ptr<QPrinter> impressora_;
};

// The file name the PDF export proposes for a report title: the title with
// its letters (accented ones included), "_" for each character a file name
// may not hold, without trailing dots or blanks, and ".pdf"; "relatorio.pdf"
// for an empty title.
QString NomeArquivoPdf(const QString& titulo);

// Shows the preview modally.
void MostraRelatorio(const TDocumentoRelatorio& documento);
