/*
 * Implements the two row sources and the number and null reading they share. Each source keeps a
 * cursor (atual_ or linha_) that Primeiro sets to 0 and Proximo advances, stopping one past the
 * last row. TLinhasMemoria answers from its own vectors; TLinhasConsulta forwards to the TConsulta
 * by its displayed-row index. Numero and Nulo belong to the base class and go through the virtual
 * Valor, so they read the current row of whichever source they are called on.
 */
#include "relatorios/fontelinhas.h"

#include "plataforma/consulta.h"

namespace {
// An invalid QVariant and a null one both count as null, so a field a row lacks and an SQL NULL
// read the same.
bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }
}  // namespace

double TFonteLinhas::Numero(int campo) const {
    const QVariant v = Valor(campo);
    // Null reads as 0, and so does any type outside the numeric ones and text.
    if (nulo(v)) return 0;
    switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong:
            return v.toDouble();
        // Text reads with either decimal separator: " 3,5" trims to "3,5", becomes "3.5" and gives
        // 3.5. Text with thousands dots, such as "1.234,50", becomes "1.234.50", fails to parse
        // and gives 0.
        case QMetaType::QString: {
            QString t = v.toString().trimmed();
            t.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double d = t.toDouble(&ok);
            return ok ? d : 0;
        }
        default:
            return 0;
    }
}

bool TFonteLinhas::Nulo(int campo) const { return nulo(Valor(campo)); }

TLinhasMemoria::TLinhasMemoria(QStringList campos, std::vector<std::vector<QVariant>> linhas,
                               std::vector<TFormatoExibicao> formatos)
    : campos_(std::move(campos)), linhas_(std::move(linhas)), formatos_(std::move(formatos)) {}

int TLinhasMemoria::IndiceCampo(const QString& nome) const {
    // Linear search; with duplicate names the first match wins.
    for (int i = 0; i < campos_.size(); ++i)
        if (campos_[i].compare(nome, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TLinhasMemoria::Primeiro() {
    atual_ = 0;
    return !linhas_.empty();
}

bool TLinhasMemoria::Proximo() {
    // The cursor stops at size() and goes no further, so calls past the end keep returning false.
    if (atual_ < linhas_.size()) ++atual_;
    return atual_ < linhas_.size();
}

QVariant TLinhasMemoria::Valor(int campo) const {
    // A row past the end, a negative field, or a field beyond this row's own width (rows may
    // differ in length) all give a null QVariant.
    if (atual_ >= linhas_.size() || campo < 0) return QVariant();
    const auto& l = linhas_[atual_];
    return static_cast<size_t>(campo) < l.size() ? l[static_cast<size_t>(campo)] : QVariant();
}

TFormatoExibicao TLinhasMemoria::Formato(int campo) const {
    if (campo >= 0 && static_cast<size_t>(campo) < formatos_.size()) return formatos_[static_cast<size_t>(campo)];
    return TFormatoExibicao{};
}

int TLinhasConsulta::IndiceCampo(const QString& nome) const {
    const TCampo* c = q_.FindField(nome);
    return c ? c->Index() : -1;
}

int TLinhasConsulta::Quantidade() const { return q_.LinhasExibidas(); }

bool TLinhasConsulta::Primeiro() {
    linha_ = 0;
    // Quantidade is asked of the dataset on each call, so a count of 0 makes Primeiro return
    // false.
    return linha_ < Quantidade();
}

bool TLinhasConsulta::Proximo() {
    if (linha_ < Quantidade()) ++linha_;
    return linha_ < Quantidade();
}

// linha_ indexes the rows as displayed and is passed straight to ValorExibido.
QVariant TLinhasConsulta::Valor(int campo) const { return q_.ValorExibido(linha_, campo); }

TFormatoExibicao TLinhasConsulta::Formato(int campo) const {
    if (campo < 0 || campo >= q_.FieldCount()) return TFormatoExibicao{};
    return q_.Field(campo).FormatoExibicao();
}
