/*
 * Turns a laid-out document into drawing calls. PintaPagina walks a page's primitives in order and
 * hands each to Pintor, whose overloads draw texts, lines and rectangles, scaling every coordinate
 * in points by the device's units per point. PintaDocumento gives the paged device its paper,
 * opens one QPainter on it and paints the pages in order. GravaPdf opens the file, paints through
 * a QPdfWriter that is finished before the file is closed, and turns each failure into an
 * Exception.
 */
#include "relatorios/pintor.h"

#include "plataforma/excecao.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

// Position and size are scaled alike: with k = 1200 / 72, a box 100 points wide becomes about
// 1666.7 device units wide.
QRectF escalado(const QRectF& r, double k) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); }

// The cached font pointer and colour are mutable because std::visit calls this visitor through a
// const reference.
struct Pintor {
    QPainter& p;
    double k;
    // The font and colour in use: set again only when a text changes them.
    mutable const TFonteTexto* fonteAtual = nullptr;
    // An invalid colour means the pen no longer holds a text colour, so the next text sets its pen
    // again.
    mutable QColor corAtual;

    void operator()(const TTextoRelatorio& t) const {
        if (t.texto.isEmpty()) return;
        // Fonts are compared by value, so consecutive texts with equal fonts in different items
        // skip setFont.
        if (!fonteAtual || !(*fonteAtual == t.fonte)) {
            p.setFont(t.fonte.Fonte());
            fonteAtual = &t.fonte;
        }
        // The pen is also reset when a line or rectangle left a non-solid or wide pen; width 0 is
        // Qt's cosmetic one-pixel pen.
        if (t.cor != corAtual || p.pen().style() != Qt::SolidLine || p.pen().widthF() != 0) {
            p.setPen(QPen(t.cor, 0));
            corAtual = t.cor;
        }
        // Plain text on one line, never wrapped or read as markup, and never
        // clipped: the layout has made it fit its box (a device whose font
        // metrics differ a little must not cut a number's last digit).
        p.drawText(escalado(t.caixa, k),
                   static_cast<int>(t.alinhamento | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), t.texto);
    }
    void operator()(const TLinhaRelatorio& l) const {
        // Thickness is in points and is scaled like the coordinates.
        p.setPen(QPen(l.cor, l.espessura * k));
        corAtual = QColor();
        p.drawLine(QPointF(l.de.x() * k, l.de.y() * k), QPointF(l.ate.x() * k, l.ate.y() * k));
    }
    void operator()(const TRetanguloRelatorio& r) const {
        const QRectF caixa = escalado(r.caixa, k);
        // An invalid fill colour means no fill; fillRect does not change the painter's pen or
        // brush.
        if (r.preenchimento.isValid()) p.fillRect(caixa, r.preenchimento);
        if (r.contorno) {
            p.setPen(QPen(r.corContorno, r.espessura * k));
            corAtual = QColor();
            // With no brush, drawRect only outlines, so the fill drawn above stays visible.
            p.setBrush(Qt::NoBrush);
            p.drawRect(caixa);
        }
    }
};

}  // namespace

void PintaPagina(QPainter& painter, const TPaginaRelatorio& pagina, double escala) {
    // save and restore leave the caller's pen, font and hints as they were before the page.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A fresh visitor for each page, so the font cache never points into the items of a page
    // already painted.
    const Pintor pintor{painter, escala, nullptr, QColor()};
    for (const TPrimitiva& item : pagina.itens) std::visit(pintor, item);
    painter.restore();
}

bool PintaDocumento(const TDocumentoRelatorio& documento, QPagedPaintDevice& dispositivo) {
    // Full-page mode puts the printer's origin at the paper's corner instead of the printable
    // area; other paged devices are left as they are.
    if (auto* impressora = dynamic_cast<QPrinter*>(&dispositivo)) impressora->setFullPage(true);
    dispositivo.setPageLayout(documento.Layout());
    QPainter painter;
    if (!painter.begin(&dispositivo)) return false;
    // Points are 1/72 inch, so a 1200 dpi PDF gives 1200 / 72 ≈ 16.67 device units per point.
    const double escala = dispositivo.logicalDpiX() / 72.0;
    for (size_t i = 0; i < documento.paginas.size(); ++i) {
        // The device already holds a blank first page, so a new page is started only before the
        // second page and those after it.
        if (i > 0) dispositivo.newPage();
        PintaPagina(painter, documento.paginas[i], escala);
    }
    painter.end();
    return true;
}

void GravaPdf(const TDocumentoRelatorio& documento, const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    {
        // The writer lives in this block, so it finishes writing the PDF before the file is closed
        // and checked.
        QPdfWriter pdf(&arquivo);
        pdf.setResolution(1200);
        pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        pdf.setTitle(documento.titulo);
        pdf.setCreator(QStringLiteral("Pavik"));
        if (!PintaDocumento(documento, pdf))
            throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(caminho));
    }
    // Closing flushes buffered data; a failure there shows only in error().
    arquivo.close();
    if (arquivo.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, arquivo.errorString()));
}
