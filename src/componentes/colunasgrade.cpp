/*
 * Keeps a grid's column list and signals changes to it, with one flag telling whether the list
 * still mirrors the dataset's fields. RebuildColumns and Clear set that flag. Each setter, Add,
 * Move, Define and a successful Carrega clear it, and the setters do so even when the value does
 * not change. Salva writes the marker line and compact JSON without sort arrows, and Carrega
 * validates all of it before replacing anything. CompletaLarguras later fills width-0 columns from
 * the dataset without emitting signals.
 */
#include "componentes/colunasgrade.h"

#include "plataforma/consulta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

// The version sits in this line, and Carrega demands it exactly, followed by a newline.
const char* const TColunasGrade::Marcador = "PAVIK-GRADE 1";
const QString TColunasGrade::SetaAscendente = QStringLiteral(" \u2193");
const QString TColunasGrade::SetaDescendente = QStringLiteral(" \u2191");

namespace {
// Character width times the field's display width plus 4, raised to the title's measured width
// plus 4 when a measurer is given. For example, 10 characters at 7 pixels with a 90-pixel title
// give max(74, 94) = 94.
int larguraPadrao(const TCampo& f, const QString& titulo, int larguraCaractere,
                  const std::function<int(const QString&)>& larguraTitulo) {
    int largura = f.DisplayWidth() * larguraCaractere + 4;
    if (larguraTitulo) largura = std::max(largura, larguraTitulo(titulo) + 4);
    return largura;
}
}  // namespace

// Removes every occurrence of both arrows, wherever they sit.
QString TColunasGrade::TituloSemSeta(const QString& titulo) {
    QString t = titulo;
    t.replace(SetaAscendente, QString());
    t.replace(SetaDescendente, QString());
    return t;
}

TColunasGrade::TColunasGrade(QObject* parent) : QObject(parent) {}

// Linear scan; with duplicate fields, the lowest index wins.
int TColunasGrade::IndiceDoCampo(const QString& campo) const {
    for (size_t i = 0; i < colunas_.size(); ++i)
        if (colunas_[i].campo.compare(campo, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

// Throws std::out_of_range for a bad index. The collection stops being default even when the title
// is unchanged.
void TColunasGrade::SetTitulo(int i, const QString& titulo) {
    TColunaGrade& c = colunas_.at(static_cast<size_t>(i));
    padrao_ = false;
    if (c.titulo == titulo) return;
    c.titulo = titulo;
    emit TituloMudou(i);
}

void TColunasGrade::SetTituloNegrito(int i, bool negrito) {
    TColunaGrade& c = colunas_.at(static_cast<size_t>(i));
    padrao_ = false;
    if (c.tituloNegrito == negrito) return;
    c.tituloNegrito = negrito;
    emit TituloMudou(i);
}

void TColunasGrade::SetLargura(int i, int largura) {
    TColunaGrade& c = colunas_.at(static_cast<size_t>(i));
    padrao_ = false;
    if (c.largura == largura) return;
    c.largura = largura;
    emit LarguraMudou(i);
}

void TColunasGrade::SetVisivel(int i, bool visivel) {
    TColunaGrade& c = colunas_.at(static_cast<size_t>(i));
    padrao_ = false;
    if (c.visivel == visivel) return;
    c.visivel = visivel;
    emit Mudou();
}

// Out-of-range or equal indexes do nothing. The insert happens after the removal, so para is the
// final index: Move(0, 2) on A, B, C gives B, C, A.
void TColunasGrade::Move(int de, int para) {
    if (de == para || de < 0 || para < 0 || de >= Count() || para >= Count()) return;
    padrao_ = false;
    TColunaGrade c = colunas_[static_cast<size_t>(de)];
    colunas_.erase(colunas_.begin() + de);
    colunas_.insert(colunas_.begin() + para, c);
    emit Mudou();
}

void TColunasGrade::Add(const TColunaGrade& c) {
    padrao_ = false;
    colunas_.push_back(c);
    emit Mudou();
}

// An empty list counts as default again, ready for RebuildColumns.
void TColunasGrade::Clear() {
    padrao_ = true;
    colunas_.clear();
    emit Mudou();
}

void TColunasGrade::Define(const std::vector<TColunaGrade>& colunas) {
    padrao_ = false;
    colunas_ = colunas;
    emit Mudou();
}

// The whole list is built first and swapped in, so Mudou fires once with every column present.
void TColunasGrade::RebuildColumns(const TConsulta& dataset, int larguraCaractere,
                                   const std::function<int(const QString&)>& larguraTitulo) {
    std::vector<TColunaGrade> novas;
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        const TCampo& f = dataset.Field(i);
        TColunaGrade c;
        c.campo = f.FieldName();
        c.titulo = f.DisplayLabel();
        c.visivel = f.Visible();
        c.largura = larguraPadrao(f, c.titulo, larguraCaractere, larguraTitulo);
        novas.push_back(c);
    }
    colunas_ = std::move(novas);
    padrao_ = true;
    emit Mudou();
}

// Emits no signals. Arrows are stripped from the title so the sort mark does not widen the column.
void TColunasGrade::CompletaLarguras(const TConsulta& dataset, int larguraCaractere,
                                     const std::function<int(const QString&)>& larguraTitulo) {
    for (TColunaGrade& c : colunas_)
        if (c.largura <= 0)
            if (const TCampo* f = dataset.FindField(c.campo))
                c.largura = larguraPadrao(*f, TituloSemSeta(c.titulo), larguraCaractere, larguraTitulo);
}

QString TColunasGrade::Salva() const {
    QJsonArray lista;
    for (const TColunaGrade& c : colunas_) {
        // The sorted column's arrow and bold title are marks of the rows'
        // order, which is saved by itself.
        const QString titulo = TituloSemSeta(c.titulo);
        QJsonObject o;
        o.insert(QStringLiteral("campo"), c.campo);
        o.insert(QStringLiteral("titulo"), titulo);
        o.insert(QStringLiteral("largura"), c.largura);
        o.insert(QStringLiteral("visivel"), c.visivel);
        // Bold is saved only for a title with no arrow, since on the sorted column bold marks the
        // sort.
        o.insert(QStringLiteral("negrito"), c.tituloNegrito && titulo == c.titulo);
        lista.append(o);
    }
    QJsonObject raiz;
    raiz.insert(QStringLiteral("colunas"), lista);
    return QString::fromLatin1(Marcador) + QLatin1Char('\n') +
           QString::fromUtf8(QJsonDocument(raiz).toJson(QJsonDocument::Compact));
}

bool TColunasGrade::Carrega(const QString& texto, QString* erro) {
    auto falha = [&](const QString& motivo) {
        if (erro) *erro = motivo;
        return false;
    };
    const QString marcador = QString::fromLatin1(Marcador) + QLatin1Char('\n');
    // Any other marker or version fails before the JSON is parsed.
    if (!texto.startsWith(marcador)) return falha(QStringLiteral("formato de grade desconhecido"));
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.mid(marcador.size()).toUtf8(), &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(QStringLiteral("colunas")).isArray())
        return falha(QStringLiteral("grade ilegível: %1").arg(e.errorString()));
    // Columns collect here and replace the list only at the end, so a failure on any entry leaves
    // the current columns untouched.
    std::vector<TColunaGrade> novas;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("colunas")).toArray()) {
        const QJsonObject o = v.toObject();
        TColunaGrade c;
        c.campo = o.value(QStringLiteral("campo")).toString();
        // A non-object entry reads as an empty object and fails here too.
        if (!v.isObject() || c.campo.isEmpty()) return falha(QStringLiteral("coluna sem campo na grade"));
        // A missing title falls back to the field name.
        const QString titulo = o.value(QStringLiteral("titulo")).toString(c.campo);
        c.titulo = TituloSemSeta(titulo);
        // A width no screen shows (a layout saved before widths were
        // bounded) reads as the field's default width.
        c.largura = o.value(QStringLiteral("largura")).toInt(0);
        if (!LarguraValida(c.largura)) c.largura = 0;
        c.visivel = o.value(QStringLiteral("visivel")).toBool(true);
        // A stored title that carried an arrow loses its bold, as it does in Salva.
        c.tituloNegrito = o.value(QStringLiteral("negrito")).toBool(false) && c.titulo == titulo;
        novas.push_back(c);
    }
    // Define marks the collection as the grid's own and emits Mudou.
    Define(novas);
    return true;
}
