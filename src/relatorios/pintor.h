#pragma once
// Paints a laid-out report. One function draws every primitive, for the
// preview, the printer and the PDF alike; it only reads the document.
#include "relatorios/documento.h"

#include <QString>

class QPainter;
class QPagedPaintDevice;

// Paints one page. `escala` is device units per point (the device's
// resolution / 72); (0, 0) is the paper's top-left corner.
void PintaPagina(QPainter& painter, const TPaginaRelatorio& pagina, double escala);

// Paints every page on the device (a printer, the preview's printer or a
// PDF writer), one device page per document page, after giving the device
// the document's paper (A4, orientation, no margins; a printer is put in
// full-page mode so that its origin is the paper's corner). Returns false
// when the device refuses to start painting.
bool PintaDocumento(const TDocumentoRelatorio& documento, QPagedPaintDevice& dispositivo);

// Writes the document to a PDF file (1200 dots per inch, fonts embedded).
// Raises Exception with the reason when the file cannot be written.
void GravaPdf(const TDocumentoRelatorio& documento, const QString& caminho);
