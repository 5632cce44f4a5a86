/*
 * Gives what printing and page checks read from a built report document. It provides a font for a
 * text style, an A4 page layout with zero margins in points, and per-page lists of texts or
 * data-row numbers. A page index out of range yields an empty list.
 */
#include "relatorios/documento.h"

#include <QPageSize>
#include <algorithm>

QFont TFonteTexto::Fonte() const {
    QFont q(familia);
    q.setPointSizeF(pontos);
    q.setBold(negrito);
    q.setItalic(italico);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(true);
    return q;
}

QPageLayout TDocumentoRelatorio::Layout() const {
    return QPageLayout(QPageSize(QPageSize::A4), orientacao, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

QStringList TDocumentoRelatorio::Textos(int pagina) const {
    QStringList r;
    if (pagina < 0 || pagina >= static_cast<int>(paginas.size())) return r;
    for (const TPrimitiva& p : paginas[static_cast<size_t>(pagina)].itens)
        if (const auto* t = std::get_if<TTextoRelatorio>(&p)) r << t->texto;
    return r;
}

// Keeps only the texts placed in `banda`.
QStringList TDocumentoRelatorio::Textos(int pagina, TBanda banda) const {
    QStringList r;
    if (pagina < 0 || pagina >= static_cast<int>(paginas.size())) return r;
    for (const TPrimitiva& p : paginas[static_cast<size_t>(pagina)].itens)
        if (const auto* t = std::get_if<TTextoRelatorio>(&p); t && t->banda == banda) r << t->texto;
    return r;
}

std::vector<int> TDocumentoRelatorio::LinhasDados(int pagina) const {
    std::vector<int> r;
    if (pagina < 0 || pagina >= static_cast<int>(paginas.size())) return r;
    for (const TPrimitiva& p : paginas[static_cast<size_t>(pagina)].itens) {
        int linha = -1;
        if (const auto* t = std::get_if<TTextoRelatorio>(&p)) linha = t->linha;
        else if (const auto* q = std::get_if<TRetanguloRelatorio>(&p)) linha = q->linha;
        // Items with linha below 0 are not data rows and are skipped. Consecutive items of one row
        // add it once, so linhas 3, 3, -1, 4 give 3, 4.
        if (linha >= 0 && (r.empty() || r.back() != linha)) r.push_back(linha);
    }
    r.erase(std::unique(r.begin(), r.end()), r.end());
    return r;
}
