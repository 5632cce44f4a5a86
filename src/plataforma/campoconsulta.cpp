/*
 * Implements the dataset's fields and parameters. Each TCampo reads its value from the dataset's
 * current row through its index and writes through the dataset, converting between Qt values,
 * Variant and the typed As... accessors. Conversion failures are raised again naming the field.
 * When a statement opens, carregaCampos (Qt driver) or carregaCamposPg (libpq result) passes each
 * column to carregaCampo. That reuses a field declared earlier with the same name and takes type,
 * size and origin from the driver. aplicaCatalogo then matches fields to the update table's
 * catalog columns to fill defaults, auto-increment, required and the column written; settings the
 * program made, tracked in definidos_, survive every reopen.
 */
#include "plataforma/campoconsulta.h"

#include "plataforma/celulaspg.h"
#include "plataforma/consultainterno.h"
#include "plataforma/formatos.h"
#include "plataforma/textoexibicao.h"
#include "plataforma/textosql.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// TCampo
// ---------------------------------------------------------------------------

QString NomeClasseCampo(TTipoCampo tipo) {
    // Yields the class name for each kind; ftUnknown, and any value outside the enum, falls
    // through to the generic "TField".
    switch (tipo) {
        case TTipoCampo::ftString: return QStringLiteral("TStringField");
        case TTipoCampo::ftSmallint: return QStringLiteral("TSmallintField");
        case TTipoCampo::ftInteger: return QStringLiteral("TIntegerField");
        case TTipoCampo::ftLargeint: return QStringLiteral("TLargeintField");
        case TTipoCampo::ftFloat: return QStringLiteral("TFloatField");
        case TTipoCampo::ftCurrency: return QStringLiteral("TCurrencyField");
        case TTipoCampo::ftBoolean: return QStringLiteral("TBooleanField");
        case TTipoCampo::ftDate: return QStringLiteral("TDateField");
        case TTipoCampo::ftTime: return QStringLiteral("TTimeField");
        case TTipoCampo::ftDateTime: return QStringLiteral("TDateTimeField");
        case TTipoCampo::ftMemo: return QStringLiteral("TMemoField");
        case TTipoCampo::ftBlob: return QStringLiteral("TBlobField");
        case TTipoCampo::ftUnknown: break;
    }
    return QStringLiteral("TField");
}

TCampo::TCampo(TConsulta* dataset, const QString& nome) : dataset_(dataset), nome_(nome) {}

// Each setter records its bit in definidos_, so carregaCampo and aplicaCatalogo leave that setting
// as the program made it on every open. SetDisplayWidth records none, since neither of them
// touches the width.
void TCampo::SetDataType(TTipoCampo t) { tipo_ = t; definidos_ |= dTipo; }
void TCampo::SetSize(int n) { tamanho_ = n; definidos_ |= dTamanho; }
void TCampo::SetFixedChar(bool f) { fixo_ = f; definidos_ |= dFixo; }
void TCampo::SetRequired(bool r) { requerido_ = r; definidos_ |= dRequerido; }
void TCampo::SetReadOnly(bool r) { somenteLeitura_ = r; definidos_ |= dSomenteLeitura; }
void TCampo::SetDisplayLabel(const QString& r) { rotulo_ = r; definidos_ |= dRotulo; }
void TCampo::SetDefaultExpression(const QString& e) { padrao_ = e; definidos_ |= dPadrao; }
void TCampo::SetAutoIncrement(bool a) { autoIncremento_ = a; definidos_ |= dAutoInc; }
void TCampo::SetVisible(bool v) { visivel_ = v; definidos_ |= dVisivel; }
void TCampo::SetDisplayWidth(int w) { larguraExibicao_ = w; }

// An index of -1 means the open statement does not return this field; the read goes to
// erroCampoNaoEncontrado with the field's name instead of indexing the row.
const QVariant& TCampo::valorAtual() const {
    if (indice_ < 0) erroCampoNaoEncontrado(nome_);
    return dataset_->valorCampo(indice_);
}

namespace {

// The field's kind as the conversion messages name it.
QString descricaoTipoCampo(TTipoCampo tipo) {
    // All three integer kinds are named as the 32-bit integer kind. Date and time get their own
    // words, since Variant's Data kind is used here for date-time.
    switch (tipo) {
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint:
            return Variant::DescricaoTipo(Variant::Tipo::Int32);
        case TTipoCampo::ftFloat: return Variant::DescricaoTipo(Variant::Tipo::Double);
        case TTipoCampo::ftCurrency: return Variant::DescricaoTipo(Variant::Tipo::Moeda);
        case TTipoCampo::ftBoolean: return Variant::DescricaoTipo(Variant::Tipo::Booleano);
        case TTipoCampo::ftDate: return QStringLiteral("data");
        case TTipoCampo::ftTime: return QStringLiteral("hora");
        case TTipoCampo::ftDateTime: return Variant::DescricaoTipo(Variant::Tipo::Data);
        case TTipoCampo::ftString: case TTipoCampo::ftMemo: case TTipoCampo::ftBlob: case TTipoCampo::ftUnknown: break;
    }
    return Variant::DescricaoTipo(Variant::Tipo::Texto);
}

// Runs a conversion of the field's value; a value that does not convert is
// reported naming the field (and, for a value stored, the field's kind). A
// message that already names a field is passed on as it is.
template <class F>
auto convertendo(const TCampo& campo, bool gravando, F&& f) -> decltype(f()) {
    // The label is DisplayLabel, so a caption set by the program shows in the message. The kind is
    // added only when storing: Normaliza passes true, and the As... readers pass false.
    const auto comCampo = [&](TFalhaConversao falha) {
        falha.campo = campo.DisplayLabel();
        if (gravando) falha.tipo = descricaoTipoCampo(campo.DataType());
        return falha;
    };
    try {
        return f();
    } catch (const EValorNaoCabe& e) {
        // A failure that already names a field, such as one from a nested convertendo, is rethrown
        // untouched, so the innermost field name is kept.
        if (!e.Falha().campo.isEmpty()) throw;
        throw EValorNaoCabe(comCampo(e.Falha()));
    } catch (const EValorInvalido& e) {
        if (!e.Falha().campo.isEmpty()) throw;
        throw EValorInvalido(comCampo(e.Falha()));
    }
}

}  // namespace

// Every Set..., Clear and SetAsString call ends here; the dataset, not the field, stores the value
// in the current row or edit buffer.
void TCampo::gravaValor(const QVariant& v) { dataset_->defineValorCampo(*this, v); }

// Runs NormalizaTipo for this field's kind inside convertendo, so a failure names this field and
// its kind.
QVariant TCampo::Normaliza(const QVariant& v) const {
    return convertendo(*this, true, [&] { return NormalizaTipo(tipo_, v); });
}

// Smallint and Integer share Int, and Float and Currency share Double; a value outside the enum
// gives UnknownType.
int TCampo::TipoQt(TTipoCampo tipo) {
    switch (tipo) {
        case TTipoCampo::ftString: case TTipoCampo::ftMemo: case TTipoCampo::ftUnknown: return QMetaType::QString;
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: return QMetaType::Int;
        case TTipoCampo::ftLargeint: return QMetaType::LongLong;
        case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency: return QMetaType::Double;
        case TTipoCampo::ftBoolean: return QMetaType::Bool;
        case TTipoCampo::ftDate: return QMetaType::QDate;
        case TTipoCampo::ftTime: return QMetaType::QTime;
        case TTipoCampo::ftDateTime: return QMetaType::QDateTime;
        case TTipoCampo::ftBlob: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

// Null stays null, and a value already in the kind's Qt type is returned unchanged. Other values
// try direct Qt conversions first and fall back to Variant, whose Para... calls may raise.
// Example: a QDateTime stored in an ftDate field keeps only its date part.
QVariant TCampo::NormalizaTipo(TTipoCampo tipo, const QVariant& v) {
    if (ehNulo(v)) return QVariant();
    const int id = v.typeId();
    auto variante = [&]() { return Variant::DeQVariant(v); };
    switch (tipo) {
        case TTipoCampo::ftString: case TTipoCampo::ftMemo: case TTipoCampo::ftUnknown: {
            if (id == QMetaType::QString) return v;
            // Byte arrays are read as UTF-8 text.
            if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
            // Dates and times are written by TextoDe, which dispatches on the value's Qt type, so
            // the ftDateTime argument does not change their text.
            if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime)
                return TextoDe(TTipoCampo::ftDateTime, v);
            return variante().ParaTexto();
        }
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger:
            if (id == QMetaType::Int) return v;
            return QVariant(variante().ParaInt32());
        case TTipoCampo::ftLargeint:
            if (id == QMetaType::LongLong) return v;
            if (id == QMetaType::ULongLong) return QVariant(static_cast<qlonglong>(v.toULongLong()));
            return QVariant(static_cast<qlonglong>(variante().ParaInt64()));
        case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency:
            if (id == QMetaType::Double) return v;
            if (id == QMetaType::QString) {  // numeric text from the driver
                bool ok = false;
                const double d = v.toString().toDouble(&ok);
                if (ok) return d;
            }
            return QVariant(variante().ParaDouble());
        case TTipoCampo::ftBoolean:
            if (id == QMetaType::Bool) return v;
            return QVariant(variante().ParaBooleano());
        case TTipoCampo::ftDate:
            if (id == QMetaType::QDate) return v;
            if (id == QMetaType::QDateTime) return v.toDateTime().date();
            return ParaQDate(variante().ParaDataHora());
        case TTipoCampo::ftTime:
            if (id == QMetaType::QTime) return v;
            if (id == QMetaType::QDateTime) return v.toDateTime().time();
            return ParaQTime(variante().ParaDataHora());
        case TTipoCampo::ftDateTime:
            if (id == QMetaType::QDateTime) return v;
            // A plain date becomes a date-time at the start of that day.
            if (id == QMetaType::QDate) return v.toDate().startOfDay();
            return ParaQDateTime(variante().ParaDataHora());
        case TTipoCampo::ftBlob:
            if (id == QMetaType::QByteArray) return v;
            // Any other value becomes its text encoded as UTF-8.
            return v.toString().toUtf8();
    }
    // Reached only for a tipo outside the enum, and returns the value untouched.
    return v;
}

// Dispatches on the value's Qt type; tipo only matters for a Double, which is written as money
// when the field is ftCurrency.
QString TCampo::TextoDe(TTipoCampo tipo, const QVariant& v) {
    // Text is the common case: taken as it is, without the conversion
    // machinery of QVariant.
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    if (ehNulo(v)) return QString();
    const auto& f = FormatSettings();
    switch (v.typeId()) {
        // Day, month and year are joined by FormatSettings' DateSeparator and zero-padded. Day 5
        // and month 3 become "05" and "03", and the year is padded to four digits.
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            return QStringLiteral("%1%2%3%4%5")
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(f.DateSeparator)
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(f.DateSeparator)
                .arg(d.year(), 4, 10, QLatin1Char('0'));
        }
        // Hours, minutes and seconds are joined by TimeSeparator; milliseconds are dropped.
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            return QStringLiteral("%1%2%3%4%5")
                .arg(t.hour(), 2, 10, QLatin1Char('0'))
                .arg(f.TimeSeparator)
                .arg(t.minute(), 2, 10, QLatin1Char('0'))
                .arg(f.TimeSeparator)
                .arg(t.second(), 2, 10, QLatin1Char('0'));
        }
        case QMetaType::QDateTime:
            // Converted to the numeric date-time so the text matches that of a Variant date.
            return Variant(TDateTime(ParaDataHoraNumero(v.toDateTime()))).ParaTexto();
        case QMetaType::QByteArray:
            return QString::fromUtf8(v.toByteArray());
        case QMetaType::Bool:
            // Fixed English words; DisplayValues applies only to TextoExibicao, not to AsString.
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
            // Going through Currency::DeDouble gives the currency formatting of Variant's money
            // kind.
            if (tipo == TTipoCampo::ftCurrency) return Variant(Currency::DeDouble(v.toDouble())).ParaTexto();
            return Variant(v.toDouble()).ParaTexto();
        default:
            return v.toString();
    }
}

bool TCampo::IsNull() const { return ehNulo(valorAtual()); }

QString TCampo::TextoExibicao(const QVariant& v) const { return ::TextoExibicao(FormatoExibicao(), v); }

TFormatoExibicao TCampo::FormatoExibicao() const { return TFormatoExibicao{tipo_, valoresExibicao_}; }

QString TCampo::DisplayText() const { return TextoExibicao(valorAtual()); }
void TCampo::Clear() { gravaValor(QVariant()); }
QString TCampo::AsString() const { return TextoDe(tipo_, valorAtual()); }
// A text field stores the empty string itself rather than null.
void TCampo::SetAsString(const QString& v) {
    // An empty text clears non-text fields, as the platform does.
    if (v.isEmpty() && !ehTexto(tipo_)) gravaValor(QVariant());
    else gravaValor(v);
}
// The As... readers give a zero-like default for NULL instead of converting. A value that does not
// convert raises an error naming the field, without its kind.
qint32 TCampo::AsInteger() const {
    return IsNull() ? 0 : convertendo(*this, false, [&] { return AsVariant().ParaInt32(); });
}
void TCampo::SetAsInteger(qint32 v) { gravaValor(v); }
qint64 TCampo::AsLargeInt() const {
    return IsNull() ? 0 : convertendo(*this, false, [&] { return AsVariant().ParaInt64(); });
}
void TCampo::SetAsLargeInt(qint64 v) { gravaValor(static_cast<qlonglong>(v)); }
double TCampo::AsFloat() const {
    return IsNull() ? 0.0 : convertendo(*this, false, [&] { return AsVariant().ParaDouble(); });
}
void TCampo::SetAsFloat(double v) { gravaValor(v); }
bool TCampo::AsBoolean() const {
    return IsNull() ? false : convertendo(*this, false, [&] { return AsVariant().ParaBooleano(); });
}
void TCampo::SetAsBoolean(bool v) { gravaValor(v); }
TDateTime TCampo::AsDateTime() const {
    return IsNull() ? TDateTime(0.0) : convertendo(*this, false, [&] { return AsVariant().ParaDataHora(); });
}
// Stored as a QDateTime built from the TDateTime's numeric value, the Qt type TipoQt gives
// ftDateTime.
void TCampo::SetAsDateTime(TDateTime v) { gravaValor(ParaQDateTime(v.valor)); }
Currency TCampo::AsCurrency() const {
    return IsNull() ? Currency() : convertendo(*this, false, [&] { return AsVariant().ParaMoeda(); });
}
// Money is stored as a double, matching TipoQt for ftCurrency.
void TCampo::SetAsCurrency(Currency v) { gravaValor(v.ParaDouble()); }
// Has no conversion error path: bytes are returned as stored, and any other value gives its text
// in UTF-8.
QByteArray TCampo::AsBytes() const {
    const QVariant& v = valorAtual();
    if (ehNulo(v)) return QByteArray();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}
void TCampo::SetAsBytes(const QByteArray& v) { gravaValor(v); }
QVariant TCampo::AsQVariant() const { return valorAtual(); }
void TCampo::SetAsQVariant(const QVariant& v) { gravaValor(v); }

// Picks the Variant kind from the field's type rather than the stored Qt type. Currency is rebuilt
// from the stored double, Smallint becomes a 16-bit Variant, and Blob and Memo become text through
// TextoDe (bytes decoded as UTF-8).
Variant TCampo::AsVariant() const {
    const QVariant& v = valorAtual();
    if (ehNulo(v)) return Variant::Null();
    if (tipo_ == TTipoCampo::ftCurrency) return Variant(Currency::DeDouble(v.toDouble()));
    if (tipo_ == TTipoCampo::ftSmallint) return Variant(static_cast<qint16>(v.toInt()));
    if (tipo_ == TTipoCampo::ftBlob || tipo_ == TTipoCampo::ftMemo) return Variant(TextoDe(tipo_, v));
    return Variant::DeQVariant(v);
}

// Empty or null clears the field. A Variant date is stored from its raw floating value as a
// QDateTime, and everything else goes through ParaQVariant.
void TCampo::SetAsVariant(const Variant& v) {
    if (v.VazioOuNulo()) gravaValor(QVariant());
    else if (v.tipo() == Variant::Tipo::Data) gravaValor(ParaQDateTime(v.flutuanteBruto()));
    else gravaValor(v.ParaQVariant());
}

// Without a current row, or while inserting, there is no old value, so the result is null. An
// unchanged row's current values are its originals; any other row reads its saved originais.
Variant TCampo::OldValue() const {
    if (indice_ < 0) erroCampoNaoEncontrado(nome_);
    TConsulta::Linha* l = dataset_->linhaAtual();
    if (!l || dataset_->estado_ == TDataSetState::dsInsert) return Variant::Null();
    const QVariant& v = l->estado == TConsulta::Linha::Inalterada ? l->valores[indice_] : l->originais[indice_];
    return ehNulo(v) ? Variant::Null() : Variant::DeQVariant(v);
}

QVariant TCampo::OldValueQt() const {
    if (indice_ < 0) erroCampoNaoEncontrado(nome_);
    TConsulta::Linha* l = dataset_->linhaAtual();
    if (!l || dataset_->estado_ == TDataSetState::dsInsert) return QVariant();
    return l->estado == TConsulta::Linha::Inalterada ? l->valores[indice_] : l->originais[indice_];
}

// ---------------------------------------------------------------------------
// TParametro
// ---------------------------------------------------------------------------

Variant TParametro::Value() const {
    if (IsNull()) return Variant::Null();
    // A byte-array parameter reads back as UTF-8 text.
    if (valor_.typeId() == QMetaType::QByteArray) return Variant(QString::fromUtf8(valor_.toByteArray()));
    return Variant::DeQVariant(valor_);
}

// An empty or null Variant leaves an invalid QVariant, which IsNull reports as null.
void TParametro::SetValue(const Variant& v) {
    if (v.VazioOuNulo()) valor_ = QVariant();
    else valor_ = v.ParaQVariant();
}

// The date and time setters keep only the date or time part, so the bound Qt value is a QDate or
// QTime.
void TParametro::SetAsDateTime(TDateTime v) { valor_ = ParaQDateTime(v.valor); }
void TParametro::SetAsDate(TDateTime v) { valor_ = ParaQDate(v.valor); }
void TParametro::SetAsTime(TDateTime v) { valor_ = ParaQTime(v.valor); }


// ---------------------------------------------------------------------------
// Fields and catalog
// ---------------------------------------------------------------------------

// Field type of a result column from what the driver tells of it: the
// PostgreSQL type oid (pg), the Qt type and the length.
static TTipoCampo tipoDoDriver(int tipoId, int metaTipo, int comprimento, bool pg, int* tamanho, bool* fixo) {
    *fixo = false;
    *tamanho = 0;
    struct {
        int valor;
        int length() const { return valor; }
    } f{comprimento};
    // On PostgreSQL the type oid decides first; an oid this switch does not list falls through to
    // the Qt type below.
    if (pg) {
        switch (tipoId) {
            case 16: return TTipoCampo::ftBoolean;
            case 20: return TTipoCampo::ftLargeint;
            case 21: return TTipoCampo::ftSmallint;
            case 23: case 26: return TTipoCampo::ftInteger;
            case 700: case 701: case 1700: return TTipoCampo::ftFloat;
            case 790: return TTipoCampo::ftCurrency;
            case 17: return TTipoCampo::ftBlob;
            case 25: return TTipoCampo::ftMemo;
            // A fixed-width column: fixo is set and the size is the length, with a minimum of 1
            // when the driver gives none.
            case 1042:
                *fixo = true;
                *tamanho = f.length() > 0 ? f.length() : 1;
                return TTipoCampo::ftString;
            case 18: *tamanho = 1; return TTipoCampo::ftString;
            case 19: *tamanho = 63; return TTipoCampo::ftString;
            // With a positive length the column is a string of that size; without one it becomes a
            // memo.
            case 1043:
                if (f.length() <= 0) return TTipoCampo::ftMemo;
                *tamanho = f.length();
                return TTipoCampo::ftString;
            case 1082: return TTipoCampo::ftDate;
            case 1083: case 1266: return TTipoCampo::ftTime;
            case 1114: case 1184: return TTipoCampo::ftDateTime;
            default: break;
        }
    }
    switch (metaTipo) {
        case QMetaType::Bool: return TTipoCampo::ftBoolean;
        case QMetaType::Short: case QMetaType::UShort: return TTipoCampo::ftSmallint;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Char: case QMetaType::UChar:
            return TTipoCampo::ftInteger;
        case QMetaType::LongLong: case QMetaType::ULongLong: return TTipoCampo::ftLargeint;
        case QMetaType::Double: case QMetaType::Float: return TTipoCampo::ftFloat;
        case QMetaType::QDate: return TTipoCampo::ftDate;
        case QMetaType::QTime: return TTipoCampo::ftTime;
        case QMetaType::QDateTime: return TTipoCampo::ftDateTime;
        case QMetaType::QByteArray: return TTipoCampo::ftBlob;
        default: break;
    }
    // Fallback for any other column: a length from 1 to 8000 becomes a string of that size, and
    // anything else a memo. A length of 40 gives a string of size 40; a length of 0 gives a memo.
    const int len = f.length();
    if (len <= 0 || len > 8000) return TTipoCampo::ftMemo;
    *tamanho = len;
    return TTipoCampo::ftString;
}

// Searches every field ever declared, bound or not, by mesmoNome, and creates one if none matches.
// The unique_ptr keeps the returned reference valid as the list grows.
TCampo& TConsulta::DeclaraCampo(const QString& nome) {
    for (auto& c : todosCampos_)
        if (mesmoNome(c->nome_, nome)) return *c;
    todosCampos_.push_back(std::make_unique<TCampo>(this, nome));
    return *todosCampos_.back();
}

// A size of 0 or less is not recorded, so the driver's size still applies on open.
TCampo& TConsulta::DeclaraCampo(const QString& nome, TTipoCampo tipo, int tamanho) {
    TCampo& c = DeclaraCampo(nome);
    c.SetDataType(tipo);
    if (tamanho > 0) c.SetSize(tamanho);
    return c;
}

// Only a field not yet bound in this load (indice_ < 0) is reused. If a statement returns two
// columns with the same name, the first binds the existing field and the second finds none free,
// so it gets a new TCampo.
void TConsulta::carregaCampo(int i, const QString& nome, int tipoId, int metaTipo, int comprimento,
                             const QString& tabela, quint32 tabelaOid, int colunaNum, bool autoValor) {
    const bool pg = conexao_->EhPostgreSQL();
    TCampo* existente = nullptr;
    for (auto& c : todosCampos_)
        if (c->indice_ < 0 && mesmoNome(c->nome_, nome)) existente = c.get();
    if (!existente) {
        todosCampos_.push_back(std::make_unique<TCampo>(this, nome));
        existente = todosCampos_.back().get();
    }
    TCampo& c = *existente;
    c.indice_ = i;
    int tamanho = 0;
    bool fixo = false;
    const TTipoCampo t = tipoDoDriver(tipoId, metaTipo, comprimento, pg, &tamanho, &fixo);
    // Driver values fill only what the program did not set.
    if (!(c.definidos_ & TCampo::dTipo)) c.tipo_ = t;
    if (!(c.definidos_ & TCampo::dTamanho)) c.tamanho_ = tamanho;
    if (!(c.definidos_ & TCampo::dFixo)) c.fixo_ = fixo;
    c.origemTabela_ = tabela;
    c.tabelaOid_ = tabelaOid;
    c.colunaNum_ = colunaNum;
    // The written column is cleared until aplicaCatalogo matches the field to the update table
    // again.
    c.coluna_.clear();
    c.colunaAtualizavel_ = false;
    if (!(c.definidos_ & TCampo::dAutoInc)) c.autoIncremento_ = autoValor;
    // Fields are appended in result order, so indice_ equals the field's position in campos_.
    campos_.push_back(&c);
}

// The previous fields are unbound first so carregaCampo can reuse them by name. catalogo_ is reset
// so the next aplicaCatalogo reads the catalog again.
void TConsulta::carregaCampos(const QSqlQuery& q) {
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    const QSqlRecord rec = q.record();
    const bool pg = conexao_->EhPostgreSQL();
    // PostgreSQL tells the table and column each result column comes from.
    const PGresult* res = pg ? TCelulasPg::Resultado(q) : nullptr;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        carregaCampo(i, f.name(), f.typeID(), f.metaType().id(), f.length(), f.tableName(),
                     res ? static_cast<quint32>(PQftable(res, i)) : 0, res ? PQftablecol(res, i) : 0,
                     f.isAutoValue());
    }
    catalogo_ = nullptr;
}

namespace {
// The Qt type and length the Qt PostgreSQL driver gives a result column.
int metaTipoPg(Oid tipo) {
    // Gives the Qt type for each oid so the libpq path feeds carregaCampo the same kind of input
    // as the Qt driver path. Oids not listed count as text.
    switch (tipo) {
        case 16: return QMetaType::Bool;
        case 20: return QMetaType::LongLong;
        case 21: case 23: case 26: case 24: case 28: case 29: return QMetaType::Int;
        case 1700: case 700: case 701: return QMetaType::Double;
        case 1082: return QMetaType::QDate;
        case 1083: case 1266: return QMetaType::QTime;
        case 1114: case 1184: return QMetaType::QDateTime;
        case 17: return QMetaType::QByteArray;
        default: return QMetaType::QString;
    }
}
}  // namespace

// Columns come from the connection's description of the libpq result, and autoValor is always
// false on this path.
void TConsulta::carregaCamposPg(const QByteArray& texto, const PGresult* r) {
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    const auto& colunas = conexao_->ColunasPg(texto, r);
    for (size_t i = 0; i < colunas.size(); ++i) {
        const auto& c = colunas[i];
        carregaCampo(static_cast<int>(i), c.nome, c.tipo, metaTipoPg(static_cast<Oid>(c.tipo)), c.comprimento,
                     c.tabela, c.tabelaOid, c.coluna, false);
    }
    catalogo_ = nullptr;
}

// The catalog is needed only for a writable dataset that caches updates, fills default values or
// names an update table.
bool TConsulta::precisaCatalogo() const {
    return !somenteLeitura_ && (cachedUpdates_ || defaultValues_ || !tabelaAtualizacao_.isEmpty());
}

// An explicit update table wins; otherwise the first table in the FROM clause of sql_ is used.
QString TConsulta::tabelaAtualizacao() const {
    if (!tabelaAtualizacao_.isEmpty()) return tabelaAtualizacao_;
    return TextoSQL::PrimeiraTabela(sql_).tabela;
}

// Does nothing when a catalog is already applied, unless forcar. tabelaCatalogo_ records the
// chosen name even when it is empty.
void TConsulta::aplicaCatalogo(bool forcar) {
    if (catalogo_ && !forcar) return;
    const QString tabela = tabelaAtualizacao();
    tabelaCatalogo_ = tabela;
    if (tabela.isEmpty() || !conexao_) return;
    const TextoSQL::TabelaFrom from = TextoSQL::PrimeiraTabela(sql_);
    // The name after the last dot: "sch.t" gives "t", and a name with no dot is kept whole, since
    // lastIndexOf returns -1.
    const QString simples = tabela.mid(tabela.lastIndexOf(QLatin1Char('.')) + 1);
    // Without PostgreSQL, a field belongs to the table when the last part of its origin matches
    // the table name. It also matches when the update table is the FROM table and the origin is
    // that table's alias.
    auto daTabela = [&](const TCampo& c) {
        if (c.origemTabela_.isEmpty()) return false;
        const QString o = c.origemTabela_.section(QLatin1Char('.'), -1);
        return o.compare(simples, Qt::CaseInsensitive) == 0 ||
               (!from.alias.isEmpty() && from.tabela.compare(tabela, Qt::CaseInsensitive) == 0 &&
                o.compare(from.alias, Qt::CaseInsensitive) == 0);
    };
    std::shared_ptr<const TInfoTabela> info = conexao_->InfoTabelaCompartilhada(tabela, forcar);
    const bool pg = conexao_->EhPostgreSQL();
    // PostgreSQL matches by table oid and column number, so a result column renamed in the
    // statement still finds its catalog column. Other drivers match by field name.
    auto coluna = [&](const TCampo& c) -> const TInfoColuna* {
        if (pg) {
            if (c.tabelaOid_ == 0 || c.tabelaOid_ != info->oid) return nullptr;
            for (const TInfoColuna& col : info->colunas)
                if (col.numero == c.colunaNum_) return &col;
            return nullptr;
        }
        return daTabela(c) ? info->Coluna(c.nome_) : nullptr;
    };
    // A column the cache does not know (added since it was read): read again.
    bool recarregar = false;
    for (TCampo* c : campos_) {
        if (pg ? (c->tabelaOid_ != 0 && c->tabelaOid_ == info->oid && !coluna(*c)) : (daTabela(*c) && !coluna(*c)))
            recarregar = true;
    }
    // When the cache holds an existing table with no oid, no reload is asked for.
    if (info->existe && !info->oid && pg) recarregar = false;
    // Reloads once, forced; when forcar was already set, info is fresh.
    if (recarregar && !forcar) info = conexao_->InfoTabelaCompartilhada(tabela, true);
    catalogo_ = info;
    // A field with no catalog column is not written. For the rest, settings the program made are
    // kept. A not-null column that has a default, such as a sequence call, or is auto-increment is
    // not required.
    for (TCampo* c : campos_) {
        const TInfoColuna* col = coluna(*c);
        c->colunaAtualizavel_ = col != nullptr;
        c->coluna_ = col ? col->nome : QString();
        if (!col) continue;
        if (pg) c->origemTabela_ = tabela;
        if (!(c->definidos_ & TCampo::dPadrao)) c->padrao_ = col->padrao;
        if (!(c->definidos_ & TCampo::dAutoInc)) c->autoIncremento_ = col->autoIncremento;
        if (!(c->definidos_ & TCampo::dRequerido))
            c->requerido_ = col->naoNulo && col->padrao.isEmpty() && !col->autoIncremento;
    }
}

// When no updatable field writes that column, falls back to a field of that name.
TCampo* TConsulta::campoChave(const QString& nome) const {
    // The field written to that column of the update table; a joined column
    // of the same name from another table is never the key.
    for (TCampo* c : campos_)
        if (c->colunaAtualizavel_ && c->coluna_.compare(nome, Qt::CaseInsensitive) == 0) return c;
    return FindField(nome);
}

// A key list set by the program wins, split by separaNomes; otherwise the catalog's primary key is
// used, and nothing is returned before a catalog is applied.
QStringList TConsulta::chaves() const {
    if (!camposChave_.trimmed().isEmpty()) return separaNomes(camposChave_);
    if (catalogo_) return catalogo_->chavePrimaria;
    return {};
}

// Searches only the fields bound by the open statement, so a declared field the statement does not
// return is not found.
TCampo* TConsulta::FindField(const QString& nome) const {
    for (TCampo* c : campos_)
        if (mesmoNome(c->nome_, nome)) return c;
    return nullptr;
}

// A name not found goes to erroCampoNaoEncontrado instead of returning a reference.
TCampo& TConsulta::FieldByName(const QString& nome) const {
    if (TCampo* c = FindField(nome)) return *c;
    erroCampoNaoEncontrado(nome);
}

// Names come in result-column order, the same order as Index.
QStringList TConsulta::FieldNames() const {
    QStringList r;
    for (TCampo* c : campos_) r << c->nome_;
    return r;
}
