// The report engine without a database: number texts, the formula
// evaluator, the layout's page document and the PDF it paints.
#include "relatorios/expressao.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/formatonumero.h"
#include "relatorios/layout.h"
#include "relatorios/pintor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

namespace {

std::string s(const QString& t) { return t.toStdString(); }

TEST(FormatoNumero, TextosEmPortugues) {
    const struct {
        TFormatoColuna formato;
        double valor;
        const char* texto;
    } casos[] = {
        {TFormatoColuna::Nenhuma, 1234.5, "1234,5"},
        {TFormatoColuna::Nenhuma, 0.1 + 0.2, "0,3"},
        {TFormatoColuna::Nenhuma, -2, "-2"},
        {TFormatoColuna::Nenhuma, 1e20, "1E20"},
        {TFormatoColuna::Casas2, 1234.5, "1234,50"},
        {TFormatoColuna::Casas2, -0.5, "-0,50"},
        {TFormatoColuna::Casas2, -0.001, "0,00"},
        {TFormatoColuna::Casas4, 2.5, "2,5000"},
        {TFormatoColuna::Moeda2, 1234567.891, "R$ 1.234.567,89"},
        {TFormatoColuna::Moeda2, 999.999, "R$ 1.000,00"},
        {TFormatoColuna::Moeda2, -1234.5, "-R$ 1.234,50"},
        {TFormatoColuna::Moeda2, 0, "R$ 0,00"},
        {TFormatoColuna::Moeda2, -0.001, "R$ 0,00"},  // the sign only for what is below zero once rounded
        {TFormatoColuna::Moeda4, 12.5, "R$ 12,5000"},
    };
    for (const auto& c : casos) EXPECT_EQ(s(TextoFormatado(c.formato, c.valor)), c.texto) << c.valor;
    EXPECT_EQ(FormatoColunaDe("R$ 2 Casas Decimais"), TFormatoColuna::Moeda2);
    EXPECT_EQ(FormatoColunaDe("r$ 2 casas decimais"), TFormatoColuna::Nenhuma);
    EXPECT_EQ(AlinhamentoColunaDe("Direita"), Qt::AlignRight);
    EXPECT_EQ(AlinhamentoColunaDe("Centralizado"), Qt::AlignHCenter);
    EXPECT_EQ(AlinhamentoColunaDe(""), Qt::AlignLeft);
}

TEST(Expressao, TabelaDeFormulas) {
    // Captions the formulas may name, with their value in the row.
    const QStringList legendas{"Preço", "Qtde", "Zero", "Nulo"};
    const double valores[] = {2.5, 4, 0, NAN};
    const auto resolve = [&](const QString& l) {
        for (int i = 0; i < legendas.size(); ++i)
            if (legendas[i].compare(l, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    const struct {
        const char* formula;
        std::optional<double> valor;
    } casos[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"10 - 4 - 3", 3},
        {"24 / 4 / 2", 3},
        {"-2 * -3", 6},
        {"- (1 + 2)", -3},
        {"--4", 4},
        {"+4", 4},
        {"1,5 * 2", 3},
        {".5 + 1", 1.5},
        {" \"Preço\" * \"Qtde\" ", 10},
        {"\"preço\" * \"QTDE\"", 10},
        {"\"Qtde\" / \"Zero\"", std::nullopt},  // division by zero
        {"1 / (2 - 2)", std::nullopt},
        {"\"Nulo\" + 1", 1},                     // null counts as 0
        {"\"Desconto\" * 2", std::nullopt},      // unknown caption
        {"sum(1)", std::nullopt},                // function calls are refused
        {"\"Preço\" * 2 ; drop table x", std::nullopt},
        {"abs(-1)", std::nullopt},
        {"1 +", std::nullopt},
        {"(1 + 2", std::nullopt},
        {"1 2", std::nullopt},
        {"\"Preço", std::nullopt},
        {"", std::nullopt},
        {"1e5", std::nullopt},
        {"[Preço]", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& c : casos) {
        const TExpressao e = TExpressao::Compila(c.formula, resolve);
        const std::optional<double> v = e.Avalia(valores);
        ASSERT_EQ(v.has_value(), c.valor.has_value()) << c.formula << " " << s(e.Erro());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.valor) << c.formula;
        }
    }
    // Deep nesting is refused, not a crash.
    const QString fundo = QString(5000, '(') + "1" + QString(5000, ')');
    EXPECT_FALSE(TExpressao::Compila(fundo, resolve).Valida());
    EXPECT_TRUE(TExpressao::Compila(QString(50, '(') + "1" + QString(50, ')'), resolve).Valida());
}

// Rows of cities: code, name, state, population, area.
TLinhasMemoria cidades(int quantidade) {
    std::vector<std::vector<QVariant>> linhas;
    for (int i = 1; i <= quantidade; ++i)
        linhas.push_back({i, QString("Cidade %1").arg(i, 3, 10, QChar('0')), QString("GO"), i * 1000.0,
                          i % 5 == 0 ? QVariant() : QVariant(i * 0.5)});
    return TLinhasMemoria({"codcidade", "nomecidade", "uf", "populacao", "area"}, std::move(linhas));
}

TColunaLayout coluna(const QString& titulo, const QString& campo, double largura = 100) {
    TColunaLayout c;
    c.titulo = titulo;
    c.campo = campo;
    c.largura = largura;
    return c;
}

TModeloLayout modeloCidades() {
    TModeloLayout m;
    m.titulo = "Cidades [por código] <b>todas</b>";
    m.empresa = "ACME LTDA";
    m.data = "01/02/2024";
    m.hora = "10:20:30";
    m.colunas = {coluna("Código", "codcidade", 50), coluna("Cidade", "nomecidade", 150), coluna("UF", "uf", 30)};
    return m;
}

TEST(Layout, PaginasLinhasPorPaginaERodapeDePagina) {
    TLinhasMemoria linhas = cidades(120);
    const TDocumentoRelatorio doc = DispoeRelatorio(modeloCidades(), linhas);
    ASSERT_EQ(doc.paginas.size(), 3u);
    EXPECT_EQ(doc.orientacao, QPageLayout::Portrait);
    EXPECT_NEAR(doc.larguraPt, 595.28, 0.01);
    EXPECT_NEAR(doc.alturaPt, 841.89, 0.01);
    // 57 rows under the title, 61 on a full page, the rest on the last.
    const std::vector<int> p1 = doc.LinhasDados(0), p2 = doc.LinhasDados(1), p3 = doc.LinhasDados(2);
    ASSERT_EQ(p1.size(), 57u);
    ASSERT_EQ(p2.size(), 61u);
    ASSERT_EQ(p3.size(), 2u);
    EXPECT_EQ(p1.front(), 0);
    EXPECT_EQ(p2.front(), 57);
    EXPECT_EQ(p3.back(), 119);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(doc.Textos(p, TBanda::CabecalhoPagina), (QStringList{"Código", "Cidade", "UF"})) << p;
        EXPECT_EQ(doc.Textos(p, TBanda::RodapePagina), QStringList{QString("%1 de 3").arg(p + 1)});
    }
    // The title band on the first page only, its texts drawn as typed.
    EXPECT_EQ(doc.Textos(0, TBanda::Titulo),
              (QStringList{"Cidades [por código] <b>todas</b>", "ACME LTDA", "01/02/2024", "10:20:30"}));
    EXPECT_TRUE(doc.Textos(1, TBanda::Titulo).isEmpty());
    EXPECT_EQ(doc.Textos(2, TBanda::Dados), (QStringList{"119", "Cidade 119", "GO", "120", "Cidade 120", "GO"}));

    // Landscape pages hold fewer rows.
    TModeloLayout paisagem = modeloCidades();
    paisagem.paisagem = true;
    TLinhasMemoria outras = cidades(120);
    const TDocumentoRelatorio docP = DispoeRelatorio(paisagem, outras);
    EXPECT_EQ(docP.orientacao, QPageLayout::Landscape);
    EXPECT_NEAR(docP.larguraPt, 841.89, 0.01);
    ASSERT_EQ(docP.paginas.size(), 3u);
    EXPECT_EQ(docP.LinhasDados(0).size(), 38u);
    EXPECT_EQ(docP.LinhasDados(1).size(), 42u);
    EXPECT_EQ(docP.Textos(2, TBanda::RodapePagina), QStringList{"3 de 3"});
}

TEST(Layout, RodapeQueNaoCabeVaiParaNovaPagina) {
    TModeloLayout m = modeloCidades();
    m.colunas[0].total = TTotalColuna::Soma;
    TLinhasMemoria cheia = cidades(57);  // fills the first page exactly
    const TDocumentoRelatorio doc = DispoeRelatorio(m, cheia);
    ASSERT_EQ(doc.paginas.size(), 2u);
    EXPECT_TRUE(doc.LinhasDados(1).empty());
    EXPECT_EQ(doc.Textos(1, TBanda::Rodape), QStringList{"1653"});
    EXPECT_EQ(doc.Textos(1, TBanda::CabecalhoPagina).size(), 3);
    // The page the totals spilled onto is counted on both pages.
    EXPECT_EQ(doc.Textos(0, TBanda::RodapePagina), QStringList{"1 de 2"});
    EXPECT_EQ(doc.Textos(1, TBanda::RodapePagina), QStringList{"2 de 2"});
    // No rows at all: one page with the header and an empty footer.
    TLinhasMemoria vazia = cidades(0);
    const TDocumentoRelatorio nada = DispoeRelatorio(m, vazia);
    ASSERT_EQ(nada.paginas.size(), 1u);
    EXPECT_EQ(nada.Textos(0, TBanda::Rodape), QStringList{"0"});
    EXPECT_EQ(nada.Textos(0, TBanda::RodapePagina), QStringList{"1 de 1"});
}

TEST(Layout, ZebraNasLinhasImpares) {
    for (bool zebrado : {true, false}) {
        TModeloLayout m = modeloCidades();
        m.zebrado = zebrado;
        TLinhasMemoria linhas = cidades(5);
        const TDocumentoRelatorio doc = DispoeRelatorio(m, linhas);
        std::vector<int> sombreadas;
        for (const TPrimitiva& p : doc.paginas[0].itens)
            if (const auto* r = std::get_if<TRetanguloRelatorio>(&p); r && r->preenchimento.isValid()) {
                EXPECT_EQ(r->preenchimento, QColor(228, 228, 228));
                sombreadas.push_back(r->linha);
            }
        EXPECT_EQ(sombreadas, zebrado ? std::vector<int>({0, 2, 4}) : std::vector<int>()) << zebrado;
    }
}

TEST(Layout, FormatosCalculadosETotais) {
    TModeloLayout m = modeloCidades();
    TColunaLayout pop = coluna("População", "populacao", 90);
    pop.formato = TFormatoColuna::Moeda2;
    pop.alinhamento = Qt::AlignRight;
    pop.total = TTotalColuna::Soma;
    TColunaLayout area = coluna("Área", "area", 60);
    area.total = TTotalColuna::Soma;
    TColunaLayout densidade;
    densidade.titulo = "Densidade";
    densidade.calculado = true;
    densidade.formula = " \"População\" / \"área\" ";
    densidade.formato = TFormatoColuna::Casas2;
    densidade.total = TTotalColuna::SomaCalculada;
    densidade.largura = 70;
    TColunaLayout errada = densidade;
    errada.titulo = "Errada";
    errada.formula = "\"Código\" * 2";  // not a caption formulas may name
    m.colunas = {coluna("Código", "codcidade", 40), pop, area, densidade, errada};
    m.camposFormula = {{"População", "populacao"}, {"Área", "area"}};
    TLinhasMemoria linhas = cidades(5);
    const TDocumentoRelatorio doc = DispoeRelatorio(m, linhas);
    ASSERT_EQ(doc.paginas.size(), 1u);
    // Row 5 has a null area: the cell is empty and the division by zero
    // leaves the calculated cell empty too.
    EXPECT_EQ(doc.Textos(0, TBanda::Dados),
              (QStringList{"1", "R$ 1.000,00", "0,5", "2000,00", "2", "R$ 2.000,00", "1", "2000,00", "3",
                           "R$ 3.000,00", "1,5", "2000,00", "4", "R$ 4.000,00", "2", "2000,00", "5", "R$ 5.000,00"}));
    EXPECT_EQ(doc.Textos(0, TBanda::Rodape), (QStringList{"R$ 15.000,00", "5", "8000,00"}));
}

TEST(Layout, TextoCortadoNaLarguraEFiltroAplicado) {
    TModeloLayout m = modeloCidades();
    m.colunas = {coluna("Nome", "nomecidade", 60)};
    m.textoFiltro = "Filtro Aplicado: ana nome ilike '%x%'";
    TLinhasMemoria linhas({"nomecidade"}, {{QString("Palavra comprida aqui")}, {QString("Supercalifragilistico")},
                                           {QString("linha 1\nlinha 2")}});
    const TDocumentoRelatorio doc = DispoeRelatorio(m, linhas);
    const QStringList dados = doc.Textos(0, TBanda::Dados);
    ASSERT_EQ(dados.size(), 3);
    EXPECT_EQ(dados[0], "Palavra");
    EXPECT_TRUE(QString("Supercalifragilistico").startsWith(dados[1]));
    EXPECT_LT(dados[1].size(), 21);
    EXPECT_GT(dados[1].size(), 2);
    EXPECT_EQ(dados[2], "linha 1");
    EXPECT_EQ(doc.Textos(0, TBanda::Rodape), QStringList{"Filtro Aplicado: ana nome ilike '%x%'"});
    EXPECT_LE(LarguraTexto(dados[1], TFonteTexto{}), 60 * 0.75);
}

QString executa(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << s(programa) << " " << s(QString::fromUtf8(p.readAllStandardError()));
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The PDF the painter writes, read back with poppler's tools.
TEST(Pdf, TextosPaginasTamanhoEZebra) {
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("cidades.pdf");
    TLinhasMemoria linhas = cidades(120);
    TModeloLayout m = modeloCidades();
    m.colunas[0].total = TTotalColuna::Soma;
    GravaPdf(DispoeRelatorio(m, linhas), pdf);

    const QString info = executa("pdfinfo", {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << s(info);
    EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << s(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+Cidades \\[por código\\] <b>todas</b>"))) << s(info);

    const QString texto = executa("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(texto.contains("Cidades [por código] <b>todas</b>")) << s(texto);
    EXPECT_TRUE(texto.contains("ACME LTDA"));
    EXPECT_TRUE(texto.contains("1 de 3"));
    EXPECT_TRUE(texto.contains("3 de 3"));
    EXPECT_TRUE(texto.contains("Cidade 120"));
    EXPECT_TRUE(texto.contains("7260"));  // the sum of the codes
    EXPECT_EQ(texto.count("Código"), 3);  // the header on every page

    // The first row is shaded grey 228, the second is not.
    executa("pdftoppm", {"-png", "-r", "72", "-f", "1", "-l", "1", pdf, pasta.filePath("p")});
    QImage img(pasta.filePath("p-1.png"));
    ASSERT_FALSE(img.isNull());
    // Band starts at 14.17 pt; title 48.19 pt and header 15.76 pt high; rows 12.76 pt.
    const int x = 500;  // right of the columns, inside the band
    const int yLinha1 = static_cast<int>(14.17 + 48.19 + 15.76 + 6);
    EXPECT_EQ(QColor(img.pixel(x, yLinha1)), QColor(228, 228, 228));
    EXPECT_EQ(QColor(img.pixel(x, yLinha1 + 13)), QColor(Qt::white));
}

// Rows whose values do not fit narrow columns: money, a date, a whole
// number, a money field and a yes/no field with their display formats.
TLinhasMemoria largas() {
    return TLinhasMemoria({"saldo", "data", "numero", "moeda", "exterior"},
                          {{-375700.0, QDate(2026, 1, 2), -1000003, -375700.0, true},
                           {-974300.0, QDate(2026, 1, 3), 7, -974300.0, false}},
                          {TFormatoExibicao{TTipoCampo::ftFloat}, TFormatoExibicao{TTipoCampo::ftDate},
                           TFormatoExibicao{TTipoCampo::ftInteger}, TFormatoExibicao{TTipoCampo::ftCurrency},
                           TFormatoExibicao{TTipoCampo::ftBoolean, "Sim;Não"}});
}

struct CasoLargo {
    const char* nome;
    TColunaLayout coluna;
    QString dado;   // first row's cell
    QString total;  // footer cell (empty: none)
};

std::vector<CasoLargo> casosLargos() {
    auto col = [](const char* campo, double largura, TFormatoColuna formato, TTotalColuna total) {
        TColunaLayout c = coluna(campo, campo, largura);
        c.formato = formato;
        c.total = total;
        c.alinhamento = Qt::AlignRight;
        return c;
    };
    TColunaLayout calculada = col("", 64, TFormatoColuna::Moeda2, TTotalColuna::SomaCalculada);
    calculada.calculado = true;
    calculada.formula = "\"Saldo\"";
    return {
        // The width a new calculated column gets.
        {"moeda formatada", col("saldo", 64, TFormatoColuna::Moeda2, TTotalColuna::Soma), "-R$ 375.700,00",
         "-R$ 1.350.000,00"},
        {"calculada", calculada, "-R$ 375.700,00", "-R$ 1.350.000,00"},
        {"campo moeda", col("moeda", 64, TFormatoColuna::Nenhuma, TTotalColuna::Soma), "-R$ 375.700,00",
         "-R$ 1.350.000,00"},
        {"data", col("data", 70, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum), "02/01/2026", ""},
        // Too narrow even for a smaller font: the overflow mark.
        {"numero", col("numero", 30, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum), "###", ""},
        {"sim ou nao", col("exterior", 60, TFormatoColuna::Nenhuma, TTotalColuna::Nenhum), "Sim", ""},
    };
}

const TTextoRelatorio* textoDe(const TDocumentoRelatorio& doc, TBanda banda, int linha) {
    for (const TPrimitiva& p : doc.paginas[0].itens)
        if (const auto* t = std::get_if<TTextoRelatorio>(&p); t && t->banda == banda && t->linha == linha) return t;
    return nullptr;
}

TModeloLayout modeloLargo(const TColunaLayout& c) {
    TModeloLayout m = modeloCidades();
    m.zebrado = false;
    m.colunas = {c};
    m.camposFormula = {{"Saldo", "saldo"}};
    return m;
}

// A number, a date or a total is drawn whole in a smaller font, or as
// "###", never as a part of itself; yes/no fields read "Sim"/"Não".
TEST(Layout, NumerosDatasETotaisNuncaEmParte) {
    for (const CasoLargo& c : casosLargos()) {
        TLinhasMemoria linhas = largas();
        const TDocumentoRelatorio doc = DispoeRelatorio(modeloLargo(c.coluna), linhas);
        const TTextoRelatorio* dado = textoDe(doc, TBanda::Dados, 0);
        ASSERT_TRUE(dado) << c.nome;
        EXPECT_EQ(s(dado->texto), s(c.dado)) << c.nome;
        EXPECT_LE(LarguraTexto(dado->texto, dado->fonte), dado->caixa.width() + 1e-6) << c.nome;
        EXPECT_GE(dado->fonte.pontos, 5) << c.nome;
        const TTextoRelatorio* total = textoDe(doc, TBanda::Rodape, -1);
        if (c.total.isEmpty()) {
            EXPECT_FALSE(total) << c.nome;
            continue;
        }
        ASSERT_TRUE(total) << c.nome;
        EXPECT_EQ(s(total->texto), s(c.total)) << c.nome;
        EXPECT_LE(LarguraTexto(total->texto, total->fonte), total->caixa.width() + 1e-6) << c.nome;
    }
    EXPECT_EQ(s(TextoInteiroQueCabe("-1000003", TFonteTexto{}, 1000).texto), "-1000003");
}

// A calculated column over no rows totals its format's zero; a formula
// that does not compile totals nothing. The page footer is as high as a
// row of the report's font.
TEST(Layout, TotalSemLinhasERodapeDePagina) {
    TColunaLayout calculada = casosLargos()[1].coluna;
    TColunaLayout errada = calculada;
    errada.formula = "\"Preço\" * 2";
    TModeloLayout m = modeloLargo(calculada);
    m.colunas.push_back(errada);
    TLinhasMemoria vazia({"saldo"}, {});
    const TDocumentoRelatorio doc = DispoeRelatorio(m, vazia);
    EXPECT_EQ(doc.Textos(0, TBanda::Rodape), QStringList{"R$ 0,00"});

    for (double h : {AlturaLinha(10), AlturaLinha(16)}) {
        m.alturaRodapePagina = h;
        const TDocumentoRelatorio d = DispoeRelatorio(m, vazia);
        const TTextoRelatorio* rodape = textoDe(d, TBanda::RodapePagina, -1);
        ASSERT_TRUE(rodape);
        const double margem = 5 * 72 / 25.4;
        EXPECT_NEAR(rodape->caixa.bottom(), d.alturaPt - margem, 1e-6);
        EXPECT_NEAR(rodape->caixa.height(), h * 0.75 - 0.75, 1e-6);  // inside its 1-unit top gap
    }
}

// Horizontal extent (pixels) of the dark ink between two rows of an image.
std::pair<int, int> tinta(const QImage& img, int y0, int y1) {
    int esq = img.width(), dir = -1;
    for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 140) {
                esq = std::min(esq, x);
                dir = std::max(dir, x);
            }
    return {esq, dir};
}

// The same cells on the page the PDF renders to: the ink of each cell is
// as wide as its whole text drawn alone in that font, and stays in its box.
TEST(Pdf, NumerosInteirosNaPaginaRenderizada) {
    const int dpi = 150;
    const double k = dpi / 72.0;
    QTemporaryDir pasta;
    int n = 0;
    for (const CasoLargo& c : casosLargos()) {
        TLinhasMemoria linhas = largas();
        const TDocumentoRelatorio doc = DispoeRelatorio(modeloLargo(c.coluna), linhas);
        const TTextoRelatorio* dado = textoDe(doc, TBanda::Dados, 0);
        ASSERT_TRUE(dado) << c.nome;
        const QString pdf = pasta.filePath(QString("c%1.pdf").arg(n));
        const QString png = pasta.filePath(QString("c%1").arg(n++));
        GravaPdf(doc, pdf);
        executa("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile", pdf, png});
        const QImage pagina(png + ".png");
        ASSERT_FALSE(pagina.isNull()) << c.nome;
        // The row's stripe: the cell's box, above the next row's text.
        const auto [esq, dir] =
            tinta(pagina, static_cast<int>(dado->caixa.top() * k) + 1, static_cast<int>(dado->caixa.bottom() * k));
        ASSERT_GE(dir, esq) << c.nome;

        // The whole text drawn alone, unclipped, in the cell's font.
        QImage ref(1200, 200, QImage::Format_RGB32);
        ref.fill(Qt::white);
        {
            QPainter p(&ref);
            QFont f(dado->fonte.familia);
            f.setPointSizeF(dado->fonte.pontos * k * 72.0 / ref.logicalDpiY());
            f.setHintingPreference(QFont::PreferNoHinting);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QPointF(20, 100), dado->texto);
        }
        const auto [rEsq, rDir] = tinta(ref, 0, ref.height());
        EXPECT_NEAR(dir - esq, rDir - rEsq, 3) << c.nome << ": " << s(dado->texto);
        EXPECT_GE(esq, static_cast<int>(dado->caixa.left() * k) - 2) << c.nome;
        EXPECT_LE(dir, static_cast<int>(dado->caixa.right() * k) + 2) << c.nome;
    }
}

}  // namespace
