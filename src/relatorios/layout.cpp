#include "relatorios/layout.h"

#include "relatorios/expressao.h"
#include "relatorios/fontelinhas.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double PontosPorUnidade = 72.0 / 96.0;
constexpr double MargemMm = 5.0;
constexpr double AlturaTitulo = 64.2519685;
constexpr double AlturaTextoFiltro = 19;
// Inner gaps of a text box (report units), left/right and top.
constexpr double FolgaX = 2;
constexpr double FolgaY = 1;
const QColor CorZebra(0xE4, 0xE4, 0xE4);

double pt(double unidades) { return unidades * PontosPorUnidade; }
double pixelsParaPontos(double pixels) { return pixels * PontosPorUnidade; }

// The A4 paper in points, as the orientation turns it: width and height.
QSizeF papelPt(bool paisagem) {
    const QSizeF papel = QPageSize(QPageSize::A4).size(QPageSize::Millimeter) * (72.0 / 25.4);
    return paisagem ? papel.transposed() : papel;
}

double margemPt() { return MargemMm * 72.0 / 25.4; }

// Where each column starts, in report units from the band's left edge: the
// first 2 units in, 2 units between columns.
std::vector<double> esquerdasColunas(const TModeloLayout& m) {
    std::vector<double> r;
    r.reserve(m.colunas.size());
    double esquerda = 2;
    for (const TColunaLayout& c : m.colunas) {
        r.push_back(esquerda);
        esquerda += c.largura + 2;
    }
    return r;
}

// Positions of the fixed objects of the two page orientations (report units).
struct Geometria {
    double larguraBanda;
    double esquerdaHora;
    double esquerdaData;
    double esquerdaPagina;
};
constexpr Geometria Retrato{755.906, 706.5201, 644.79561, 657.63822};
constexpr Geometria Paisagem{1084.72511, 1037.86673, 976.14224, 986.45733};

// Font metrics are taken on an image of 1200 dots per inch without hinting,
// so they do not depend on the screen and match the PDF's resolution.
constexpr double DpiMedida = 1200;

struct Medidor {
    QImage dispositivo{1, 1, QImage::Format_RGB32};
    std::vector<std::pair<TFonteTexto, std::unique_ptr<QFontMetricsF>>> cache;

    Medidor() {
        const int pontosPorMetro = static_cast<int>(std::lround(DpiMedida / 0.0254));
        dispositivo.setDotsPerMeterX(pontosPorMetro);
        dispositivo.setDotsPerMeterY(pontosPorMetro);
    }
    const QFontMetricsF& metricas(const TFonteTexto& f) {
        for (auto& [chave, m] : cache)
            if (chave == f) return *m;
        cache.emplace_back(f, std::make_unique<QFontMetricsF>(f.Fonte(), &dispositivo));
        return *cache.back().second;
    }
    double largura(const QString& texto, const TFonteTexto& f) {
        return metricas(f).horizontalAdvance(texto) * 72.0 / DpiMedida;
    }
};

Medidor& medidor() {
    static Medidor m;
    return m;
}

bool numeroDe(const TFonteLinhas& linhas, int campo, double& valor) {
    const QVariant v = linhas.Valor(campo);
    if (!v.isValid() || v.isNull()) return false;
    switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong:
            valor = v.toDouble();
            return true;
        case QMetaType::QString: {
            QString t = v.toString().trimmed();
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            valor = t.toDouble(&ok);
            return ok;
        }
        default:
            return false;
    }
}

// A column ready for the rows: field index and compiled formula.
struct ColunaPronta {
    const TColunaLayout* def = nullptr;
    double esquerda = 0;  // report units from the band's left edge
    int campo = -1;
    TExpressao formula;
    double soma = 0;
    int parcelas = 0;  // rows whose formula had a value
};

class Dispositor {
public:
    Dispositor(const TModeloLayout& m, TFonteLinhas& l) : m_(m), linhas_(l), g_(m.paisagem ? Paisagem : Retrato) {
        const QSizeF papel = papelPt(m.paisagem);
        doc_.orientacao = m.paisagem ? QPageLayout::Landscape : QPageLayout::Portrait;
        doc_.larguraPt = papel.width();
        doc_.alturaPt = papel.height();
        doc_.titulo = m.titulo;
        margem_ = margemPt();
        topoRodapePagina_ = doc_.alturaPt - margem_ - pt(m.alturaRodapePagina);
    }

    TDocumentoRelatorio dispoe() {
        preparaColunas();
        novaPagina();
        int n = 0;
        for (bool ha = linhas_.Primeiro(); ha; ha = linhas_.Proximo(), ++n) {
            if (y_ + pt(m_.alturaDados) > topoRodapePagina_ + 1e-6) novaPagina();
            linhaDados(n);
            y_ += pt(m_.alturaDados);
        }
        linhasDados_ = n;
        const double alturaRodape = m_.alturaRodape;
        if (y_ + pt(alturaRodape) > topoRodapePagina_ + 1e-6) novaPagina();
        rodape(alturaRodape);
        rodapesDePagina();
        return std::move(doc_);
    }

private:
    void preparaColunas() {
        std::vector<int> indicesFormula;
        for (const auto& [legenda, campo] : m_.camposFormula) {
            legendas_.push_back(legenda);
            indicesFormula.push_back(linhas_.IndiceCampo(campo));
        }
        indicesFormula_ = std::move(indicesFormula);
        valoresFormula_.assign(indicesFormula_.size(), 0.0);
        const auto resolve = [this](const QString& legenda) {
            for (size_t i = 0; i < legendas_.size(); ++i)
                if (legendas_[i].compare(legenda, Qt::CaseInsensitive) == 0 && indicesFormula_[i] >= 0)
                    return static_cast<int>(i);
            return -1;
        };
        const std::vector<double> esquerdas = esquerdasColunas(m_);
        for (size_t i = 0; i < m_.colunas.size(); ++i) {
            const TColunaLayout& c = m_.colunas[i];
            ColunaPronta p;
            p.def = &c;
            p.esquerda = esquerdas[i];
            if (c.calculado) p.formula = TExpressao::Compila(c.formula, resolve);
            else p.campo = linhas_.IndiceCampo(c.campo);
            if (c.calculado) temFormula_ = true;
            colunas_.push_back(std::move(p));
        }
    }

    TPaginaRelatorio& pagina() { return doc_.paginas.back(); }
    double xBanda(double unidades) const { return margem_ + pt(unidades); }

    // A text in its box, cut to what fits the box's width. `inteiro` texts
    // (numbers, dates, times and totals, the date and time of the title) are
    // never shown in part: a smaller font, or the overflow mark, when the
    // box is too narrow (TextoInteiroQueCabe).
    void texto(const QRectF& caixaPt, const QString& t, const TFonteTexto& fonte, Qt::Alignment alinhamento,
               TBanda banda, int linha = -1, bool inteiro = false) {
        const QRectF interna = caixaPt.adjusted(pt(FolgaX), pt(FolgaY), -pt(FolgaX), 0);
        TTextoRelatorio r;
        r.caixa = interna;
        if (inteiro) {
            TTextoInteiro ti = TextoInteiroQueCabe(t, fonte, interna.width());
            r.texto = std::move(ti.texto);
            r.fonte = ti.fonte;
            r.caixa.setTop(r.caixa.top() + ti.descida);
        } else {
            r.texto = TextoQueCabe(t, fonte, interna.width());
            r.fonte = fonte;
        }
        r.alinhamento = alinhamento;
        r.banda = banda;
        r.linha = linha;
        pagina().itens.emplace_back(std::move(r));
    }

    void retangulo(const QRectF& caixa, const QColor& preenchimento, bool contorno, TBanda banda, int linha = -1) {
        TRetanguloRelatorio r;
        r.caixa = caixa;
        r.preenchimento = preenchimento;
        r.contorno = contorno;
        r.banda = banda;
        r.linha = linha;
        pagina().itens.emplace_back(r);
    }

    void novaPagina() {
        doc_.paginas.emplace_back();
        y_ = margem_;
        if (doc_.paginas.size() == 1) titulo();
        cabecalho();
    }

    void titulo() {
        const double largura = pt(g_.larguraBanda);
        retangulo(QRectF(margem_, y_, largura, pt(AlturaTitulo)), QColor(), true, TBanda::Titulo);
        TFonteTexto grande{QStringLiteral("Arial"), pixelsParaPontos(19)};
        TFonteTexto pequena{QStringLiteral("Arial"), pixelsParaPontos(11)};
        texto(QRectF(margem_, y_ + pt(3.77952756), largura, pt(22.67716535)), m_.titulo, grande, Qt::AlignHCenter,
              TBanda::Titulo);
        // The company's name is centred on the whole band, so that a long
        // legal name is not cut.
        texto(QRectF(margem_, y_ + pt(26.45669291), largura, pt(22.67716535)), m_.empresa, grande, Qt::AlignHCenter,
              TBanda::Titulo);
        texto(QRectF(xBanda(g_.esquerdaData), y_ + pt(49.13385827), pt(60.47248), pt(13.22834646)), m_.data, pequena,
              Qt::AlignLeft, TBanda::Titulo, -1, true);
        texto(QRectF(xBanda(g_.esquerdaHora), y_ + pt(49.13385827), pt(45.35436), pt(13.22834646)), m_.hora, pequena,
              Qt::AlignRight, TBanda::Titulo, -1, true);
        y_ += pt(AlturaTitulo);
    }

    void cabecalho() {
        retangulo(QRectF(margem_, y_, pt(g_.larguraBanda), pt(m_.alturaCabecalho - 1)), QColor(), true,
                  TBanda::CabecalhoPagina);
        for (const ColunaPronta& c : colunas_)
            texto(QRectF(xBanda(c.esquerda), y_, pt(c.def->largura), pt(m_.alturaCabecalho)), c.def->titulo,
                  c.def->fonteTitulo, Qt::AlignLeft, TBanda::CabecalhoPagina);
        y_ += pt(m_.alturaCabecalho);
    }

    void linhaDados(int n) {
        if (m_.zebrado && n % 2 == 0)
            retangulo(QRectF(margem_, y_, pt(g_.larguraBanda), pt(m_.alturaDados)), CorZebra, false, TBanda::Dados, n);
        if (temFormula_)
            for (size_t i = 0; i < indicesFormula_.size(); ++i) {
                double v = 0;
                valoresFormula_[i] = indicesFormula_[i] >= 0 && numeroDe(linhas_, indicesFormula_[i], v) ? v : 0;
            }
        for (ColunaPronta& c : colunas_) {
            QString t;
            bool inteiro = false;  // a number or a date: never cut
            if (c.def->calculado) {
                const std::optional<double> v = c.formula.Avalia(valoresFormula_);
                if (v) {
                    t = TextoFormatado(c.def->formato, *v);
                    inteiro = true;
                    c.soma += *v;
                    ++c.parcelas;
                }
            } else if (c.campo >= 0) {
                double v = 0;
                const bool numerico = numeroDe(linhas_, c.campo, v);
                if (numerico) c.soma += v;
                const bool formatado = numerico && c.def->formato != TFormatoColuna::Nenhuma;
                // Unformatted, the value reads as the grid shows it.
                t = formatado ? TextoFormatado(c.def->formato, v) : linhas_.Texto(c.campo);
                inteiro = formatado || ValorSemCorte(linhas_.Valor(c.campo)) ||
                          ValorSemCorte(linhas_.Formato(c.campo).tipo);
            }
            if (t.isEmpty()) continue;
            texto(QRectF(xBanda(c.esquerda), y_, pt(c.def->largura), pt(m_.alturaDados)), t, c.def->fonte,
                  c.def->alinhamento, TBanda::Dados, n, inteiro);
        }
    }

    void rodape(double altura) {
        TLinhaRelatorio l;
        l.de = QPointF(margem_, y_);
        l.ate = QPointF(margem_ + pt(g_.larguraBanda), y_);
        l.banda = TBanda::Rodape;
        pagina().itens.emplace_back(l);
        for (const ColunaPronta& c : colunas_) {
            QString t;
            switch (c.def->total) {
                case TTotalColuna::Nenhum: break;
                case TTotalColuna::Soma:
                    // Unformatted money totals read as the field's values do.
                    if (c.def->formato == TFormatoColuna::Nenhuma && c.campo >= 0 &&
                        linhas_.Formato(c.campo).tipo == TTipoCampo::ftCurrency)
                        t = TextoExibicao(linhas_.Formato(c.campo), c.soma);
                    else
                        t = TextoFormatado(c.def->formato, c.soma);
                    break;
                case TTotalColuna::SomaCalculada:
                    // Over no rows the sum is the format's zero; empty when
                    // the formula does not compile, or when no row had a
                    // value (a division by zero in every row).
                    if (c.parcelas > 0 || (linhasDados_ == 0 && c.formula.Valida()))
                        t = TextoFormatado(c.def->formato, c.soma);
                    break;
            }
            if (t.isEmpty()) continue;
            texto(QRectF(xBanda(c.esquerda), y_, pt(c.def->largura), pt(altura)), t, c.def->fonte,
                  c.def->alinhamento, TBanda::Rodape, -1, true);
        }
        if (!m_.textoFiltro.isEmpty()) {
            const QRectF caixa(margem_, y_, pt(g_.larguraBanda), pt(AlturaTextoFiltro));
            retangulo(caixa, QColor(), true, TBanda::Rodape);
            texto(caixa, m_.textoFiltro, m_.fonteFiltro, Qt::AlignLeft, TBanda::Rodape);
        }
        y_ += pt(altura);
    }

    void rodapesDePagina() {
        const int total = static_cast<int>(doc_.paginas.size());
        const TFonteTexto fonte{QStringLiteral("Arial"), pixelsParaPontos(13)};
        for (int i = 0; i < total; ++i) {
            doc_.paginas[static_cast<size_t>(i)].itens.emplace_back([&] {
                const QRectF caixa(xBanda(g_.esquerdaPagina), topoRodapePagina_, pt(94.48825),
                                   pt(m_.alturaRodapePagina));
                TTextoRelatorio r;
                r.caixa = caixa.adjusted(pt(FolgaX), pt(FolgaY), -pt(FolgaX), 0);
                r.texto = QStringLiteral("%1 de %2").arg(i + 1).arg(total);
                r.fonte = fonte;
                r.alinhamento = Qt::AlignRight;
                r.banda = TBanda::RodapePagina;
                return TPrimitiva(r);
            }());
        }
    }

    const TModeloLayout& m_;
    TFonteLinhas& linhas_;
    const Geometria g_;
    TDocumentoRelatorio doc_;
    double margem_ = 0;
    double topoRodapePagina_ = 0;
    double y_ = 0;
    std::vector<ColunaPronta> colunas_;
    std::vector<QString> legendas_;
    std::vector<int> indicesFormula_;
    std::vector<double> valoresFormula_;
    bool temFormula_ = false;
    int linhasDados_ = 0;
};

}  // namespace

double AlturaLinha(double tamanhoFonte) { return tamanhoFonte * 17.00787402 / 10; }

namespace {
// Whether a page holds the page header, one row and the page footer of the
// size (the heights ModeloRelatorio gives its bands).
bool linhaCabeNaPagina(int pontos, bool paisagem) {
    const double h = AlturaLinha(pontos);
    return pt((h + 4) + h + h) <= papelPt(paisagem).height() - 2 * margemPt() + 1e-6;
}
}  // namespace

int TamanhoFonteQueImprime(int pontos, bool paisagem) {
    if (pontos < 1) return 1;
    if (linhaCabeNaPagina(pontos, paisagem)) return pontos;
    // The largest that fits, from the heights' proportion; the check decides.
    const double util = (papelPt(paisagem).height() - 2 * margemPt()) / PontosPorUnidade;
    int maior = static_cast<int>(std::floor((util - 4) / 3 / AlturaLinha(1)));
    while (maior > 1 && !linhaCabeNaPagina(maior, paisagem)) --maior;
    while (maior < pontos && linhaCabeNaPagina(maior + 1, paisagem)) ++maior;
    return maior;
}

double LarguraTexto(const QString& texto, const TFonteTexto& fonte) { return medidor().largura(texto, fonte); }

TTextoInteiro TextoInteiroQueCabe(const QString& texto, const TFonteTexto& fonte, double larguraPt) {
    Medidor& m = medidor();
    const double largura = m.largura(texto, fonte);
    if (texto.isEmpty() || largura <= larguraPt) return {texto, fonte, 0};
    // A smaller font for this cell alone: the size that fits, in tenths of a
    // point, measured again because widths do not scale exactly.
    const double minimo = std::max(4.0, fonte.pontos / 2);
    TFonteTexto menor = fonte;
    menor.pontos = std::floor(fonte.pontos * larguraPt / largura * 10) / 10;
    while (menor.pontos >= minimo) {
        if (m.largura(texto, menor) <= larguraPt)
            return {texto, menor, (m.metricas(fonte).ascent() - m.metricas(menor).ascent()) * 72.0 / DpiMedida};
        menor.pontos -= 0.1;
    }
    // Not even that: the overflow mark, never a part of the value.
    QString marca = QStringLiteral("#");
    while (marca.size() < 3 && m.largura(marca + QLatin1Char('#'), fonte) <= larguraPt) marca += QLatin1Char('#');
    return {marca, fonte, 0};
}

QString TextoQueCabe(const QString& texto, const TFonteTexto& fonte, double larguraPt) {
    QString t = texto;
    // One line only: a line break ends what is shown, as in a one-line box.
    for (qsizetype i = 0; i < t.size(); ++i)
        if (t[i] == QLatin1Char('\r') || t[i] == QLatin1Char('\n')) {
            t.truncate(i);
            break;
        }
    Medidor& m = medidor();
    if (t.isEmpty() || m.largura(t, fonte) <= larguraPt) return t;
    // Whole words while they fit.
    qsizetype fimBom = -1;
    for (qsizetype i = 1; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != QLatin1Char(' ')) continue;
        if (m.largura(t.left(i), fonte) <= larguraPt) fimBom = i;
        else break;
    }
    if (fimBom > 0) {
        QString r = t.left(fimBom);
        while (r.endsWith(QLatin1Char(' '))) r.chop(1);
        if (!r.isEmpty()) return r;
    }
    // A first word wider than the box: the characters that fit.
    qsizetype n = 0;
    while (n < t.size() && m.largura(t.left(n + 1), fonte) <= larguraPt) ++n;
    return t.left(n);
}

TDocumentoRelatorio DispoeRelatorio(const TModeloLayout& modelo, TFonteLinhas& linhas) {
    return Dispositor(modelo, linhas).dispoe();
}

QStringList ColunasForaDaPagina(const TModeloLayout& modelo) {
    // Placed as the layout places them: the band starts at the left margin.
    const double larguraPapel = papelPt(modelo.paisagem).width();
    const std::vector<double> esquerdas = esquerdasColunas(modelo);
    QStringList fora;
    for (size_t i = 0; i < modelo.colunas.size(); ++i)
        if (margemPt() + pt(esquerdas[i]) >= larguraPapel) fora << modelo.colunas[i].titulo;
    return fora;
}

QString MensagemColunasForaDaPagina(const QStringList& titulos) {
    if (titulos.isEmpty()) return QString();
    QStringList citados;
    for (const QString& t : titulos) citados << QLatin1Char('"') + t + QLatin1Char('"');
    if (citados.size() == 1)
        return QStringLiteral("A coluna %1 começa fora da página e não será impressa.").arg(citados.first());
    const QString ultimo = citados.takeLast();
    return QStringLiteral("As colunas %1 e %2 começam fora da página e não serão impressas.")
        .arg(citados.join(QStringLiteral(", ")), ultimo);
}
