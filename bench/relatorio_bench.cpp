// Report of 10,000 rows to PDF: the report engine (layout of the page
// document, then the painter on a PDF writer) against the floor, raw
// QPainter drawing of the same texts on the same page size into the same
// kind of PDF writer. Prints the medians and the ratio (goal: at most 2x).
#include "relatorios/fontelinhas.h"
#include "relatorios/layout.h"
#include "relatorios/pintor.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Linhas = 10000;
constexpr int Repeticoes = 5;

std::vector<std::vector<QVariant>> linhas() {
    std::vector<std::vector<QVariant>> r;
    r.reserve(Linhas);
    for (int i = 1; i <= Linhas; ++i)
        r.push_back({i, QStringLiteral("Cidade de demonstração %1").arg(i), QStringLiteral("PR"), 4100000 + i, i * 1.25});
    return r;
}

TModeloLayout modelo() {
    TModeloLayout m;
    m.titulo = QStringLiteral("Cidades");
    m.empresa = QStringLiteral("EMPRESA DE DEMONSTRAÇÃO LTDA");
    m.data = QStringLiteral("01/01/2024");
    m.hora = QStringLiteral("12:00:00");
    const auto coluna = [](const QString& titulo, const QString& campo, double largura, TFormatoColuna f,
                           TTotalColuna t) {
        TColunaLayout c;
        c.titulo = titulo;
        c.campo = campo;
        c.largura = largura;
        c.formato = f;
        c.total = t;
        return c;
    };
    m.colunas = {coluna("Código", "codcidade", 60, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum),
                 coluna("Cidade", "nomecidade", 260, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum),
                 coluna("UF", "uf", 40, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum),
                 coluna("Código IBGE", "codigomunicipio", 110, TFormatoColuna::Nenhuma, TTotalColuna::Soma),
                 coluna("Área", "area", 110, TFormatoColuna::Moeda2, TTotalColuna::Soma)};
    return m;
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The program: layout, then painting into a PDF file.
double programa(const QString& caminho, const std::vector<std::vector<QVariant>>& dados, int* paginas) {
    QElapsedTimer t;
    t.start();
    TLinhasMemoria fonte({"codcidade", "nomecidade", "uf", "codigomunicipio", "area"}, dados);
    const TDocumentoRelatorio doc = DispoeRelatorio(modelo(), fonte);
    if (qEnvironmentVariableIsSet("BENCH_DETALHE")) std::printf("    layout %.1f ms\n", t.nsecsElapsed() / 1e6);
    GravaPdf(doc, caminho);
    *paginas = static_cast<int>(doc.paginas.size());
    return t.nsecsElapsed() / 1e6;
}

// The floor: the same texts drawn straight with QPainter, same paper, same
// fonts, one line of cells per row and a new page when the page is full.
double piso(const QString& caminho, const std::vector<std::vector<QVariant>>& dados, int paginasEsperadas) {
    QElapsedTimer t;
    t.start();
    QPdfWriter pdf(caminho);
    pdf.setResolution(1200);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&pdf);
    const double k = 1200.0 / 72.0;
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSizeF(10);
    p.setFont(fonte);
    const int porPagina = (Linhas + paginasEsperadas - 1) / paginasEsperadas;
    const double xs[] = {14, 62, 260, 292, 376};
    double y = 14;
    int naPagina = 0;
    for (const auto& l : dados) {
        if (naPagina == porPagina) {
            pdf.newPage();
            y = 14;
            naPagina = 0;
        }
        const QString textos[] = {l[0].toString(), l[1].toString(), l[2].toString(), l[3].toString(),
                                  QStringLiteral("R$ %1").arg(l[4].toDouble(), 0, 'f', 2)};
        for (int c = 0; c < 5; ++c) p.drawText(QPointF(xs[c] * k, (y + 10) * k), textos[c]);
        y += 12.76;
        ++naPagina;
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir pasta;
    const auto dados = linhas();
    int paginas = 0;
    programa(pasta.filePath("aquece.pdf"), dados, &paginas);  // fonts loaded once
    std::vector<double> tp, tr;
    for (int i = 0; i < Repeticoes; ++i) {
        tp.push_back(programa(pasta.filePath("programa.pdf"), dados, &paginas));
        tr.push_back(piso(pasta.filePath("piso.pdf"), dados, paginas));
    }
    const double mp = mediana(tp), mr = mediana(tr);
    std::printf("relatório de %d linhas em PDF (%d páginas), mediana de %d execuções\n", Linhas, paginas, Repeticoes);
    std::printf("  programa (layout + pintura): %8.1f ms\n", mp);
    std::printf("  QPainter direto (piso):      %8.1f ms\n", mr);
    std::printf("  razão programa/piso: %.2fx (meta: no máximo 2x)\n", mp / mr);
    return 0;
}
