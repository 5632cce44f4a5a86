#pragma once
// The laid-out report: pages of positioned primitives, in points (1/72 inch)
// from the paper's top-left corner. The layout step writes it; every output
// (preview, printer, PDF) only paints it, so they cannot differ. Texts are
// plain: whatever a user typed is drawn as it is, never read as markup.
#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <variant>
#include <vector>

// The band a primitive belongs to (for the tests and for nothing else).
enum class TBanda { Titulo, CabecalhoPagina, Dados, Rodape, RodapePagina };

struct TFonteTexto {
    QString familia = QStringLiteral("Arial");
    double pontos = 10;
    bool negrito = false;
    bool italico = false;
    bool operator==(const TFonteTexto&) const = default;
    // The font measured by the layout and painted by every output: without
    // hinting, so the measure does not depend on the device.
    QFont Fonte() const;
};

// One line of text in its box: the layout has already cut it to what fits
// the box's width, so painting never wraps.
struct TTextoRelatorio {
    QRectF caixa;
    QString texto;
    TFonteTexto fonte;
    Qt::Alignment alinhamento = Qt::AlignLeft;
    QColor cor = Qt::black;
    TBanda banda = TBanda::Dados;
    int linha = -1;  // data row (0-based) of a Dados text, else -1
};

struct TLinhaRelatorio {
    QPointF de;
    QPointF ate;
    double espessura = 0.75;
    QColor cor = Qt::black;
    TBanda banda = TBanda::Dados;
};

// A rectangle: filled (preenchimento valid) and/or framed (contorno).
struct TRetanguloRelatorio {
    QRectF caixa;
    QColor preenchimento;  // invalid: not filled
    bool contorno = false;
    double espessura = 0.75;
    QColor corContorno = Qt::black;
    TBanda banda = TBanda::Dados;
    int linha = -1;
};

using TPrimitiva = std::variant<TTextoRelatorio, TLinhaRelatorio, TRetanguloRelatorio>;

struct TPaginaRelatorio {
    std::vector<TPrimitiva> itens;
};

struct TDocumentoRelatorio {
    QString titulo;  // document title (PDF metadata)
    QPageLayout::Orientation orientacao = QPageLayout::Portrait;
    double larguraPt = 0;  // paper size in points
    double alturaPt = 0;
    std::vector<TPaginaRelatorio> paginas;

    // The page layout of the paper: A4 in the orientation, no margins (the
    // primitives carry the margins themselves).
    QPageLayout Layout() const;

    // Texts of a page (in drawing order), optionally of one band only.
    QStringList Textos(int pagina) const;
    QStringList Textos(int pagina, TBanda banda) const;
    // Data rows (0-based) that have texts or a shade on the page.
    std::vector<int> LinhasDados(int pagina) const;
};
