#include "plataforma/consulta.h"

#include "plataforma/celulaspg.h"
#include "plataforma/excecao.h"
#include "plataforma/formatos.h"
#include "plataforma/textosql.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// Rows and the client-side filter
// ---------------------------------------------------------------------------

struct TConsulta::Linha {
    enum Estado { Inalterada, Modificada, Inserida };
    QVector<QVariant> valores;
    QVector<QVariant> originais;  // as read from the database
    Estado estado = Inalterada;
};

namespace {

[[noreturn]] void erroCampoNaoEncontrado(const QString& nome) {
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(nome));
}

const QVariant& nulo() {
    static const QVariant v;
    return v;
}

bool ehNulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Field names compare without regard to case; names of different lengths
// never match (case folding keeps the length), so they are not compared.
bool mesmoNome(const QString& a, const QString& b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool ehTexto(TTipoCampo t) {
    return t == TTipoCampo::ftString || t == TTipoCampo::ftMemo || t == TTipoCampo::ftUnknown;
}
bool ehNumero(TTipoCampo t) {
    return t == TTipoCampo::ftSmallint || t == TTipoCampo::ftInteger || t == TTipoCampo::ftLargeint ||
           t == TTipoCampo::ftFloat || t == TTipoCampo::ftCurrency;
}

QStringList separaNomes(const QString& s) {
    QStringList r;
    for (QString p : s.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (!p.isEmpty()) r << p;
    }
    return r;
}

// Compares two stored values of one field type: <0, 0, >0 (null first).
int comparaValores(TTipoCampo tipo, const QVariant& a, const QVariant& b, bool ignoraCaixa) {
    const bool na = ehNulo(a), nb = ehNulo(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    if (ehTexto(tipo)) {
        const QString sa = a.toString(), sb = b.toString();
        int c = sa.compare(sb, Qt::CaseInsensitive);
        if (c == 0 && !ignoraCaixa) c = sa.compare(sb, Qt::CaseSensitive);
        return c;
    }
    switch (tipo) {
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint: {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency: {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TTipoCampo::ftBoolean: return int(a.toBool()) - int(b.toBool());
        case TTipoCampo::ftDate: case TTipoCampo::ftTime: case TTipoCampo::ftDateTime: {
            const QPartialOrdering o = QVariant::compare(a, b);
            return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
        }
        case TTipoCampo::ftBlob: {
            const QByteArray x = a.toByteArray(), y = b.toByteArray();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        default: return a.toString().compare(b.toString());
    }
}

}  // namespace

// Filter expression: conditions on fields joined by and/or/not with
// brackets. Conditions: field [not] like 'pattern', field [not] in (values),
// field is [not] null, field op value (=, <>, !=, <, >, <=, >=).
struct TConsulta::Filtro {
    enum class Tipo { Ou, E, Nao, Comparacao, Like, In, EhNulo };
    struct Operando {
        int campo = -1;  // field index, or -1 for a constant
        QVariant constante;
        bool texto = false;  // constant written as quoted text
    };
    struct No {
        Tipo tipo = Tipo::Comparacao;
        std::vector<std::unique_ptr<No>> filhos;
        Operando esq, dir;
        std::vector<Operando> lista;
        QString op;
        bool negado = false;
        QRegularExpression padrao;
    };
    std::unique_ptr<No> raiz;
    bool ignoraCaixa = false;
};

namespace {

struct TokenFiltro {
    enum Tipo { Fim, Ident, Texto, Numero, Simbolo } tipo = Fim;
    QString texto;
};

class ParserFiltro {
public:
    using F = TConsulta::Filtro;
    ParserFiltro(const QString& s, const TConsulta& ds, bool ignoraCaixa)
        : s_(s), ds_(ds), ignoraCaixa_(ignoraCaixa) {
        avanca();
    }

    std::unique_ptr<F::No> analisa() {
        auto r = ou();
        if (tk_.tipo != TokenFiltro::Fim) falha();
        return r;
    }

private:
    [[noreturn]] void falha() const {
        throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1").arg(s_));
    }

    void avanca() {
        const int n = s_.size();
        while (i_ < n && s_.at(i_).isSpace()) ++i_;
        tk_ = TokenFiltro();
        if (i_ >= n) return;
        const QChar c = s_.at(i_);
        if (c == QLatin1Char('\'')) {
            QString t;
            int j = i_ + 1;
            for (;;) {
                if (j >= n) falha();
                if (s_.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && s_.at(j + 1) == QLatin1Char('\'')) {
                        t += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                t += s_.at(j++);
            }
            i_ = j + 1;
            tk_ = {TokenFiltro::Texto, t};
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('"')) {
            if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar fecha = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                const int k = s_.indexOf(fecha, i_ + 1);
                if (k < 0) falha();
                tk_ = {TokenFiltro::Ident, s_.mid(i_ + 1, k - i_ - 1)};
                i_ = k + 1;
                tk_.texto.prepend(QLatin1Char('\x01'));  // quoted: never a keyword
                return;
            }
            int j = i_ + 1;
            while (j < n && (s_.at(j).isLetterOrNumber() || s_.at(j) == QLatin1Char('_') || s_.at(j) == QLatin1Char('.')))
                ++j;
            tk_ = {TokenFiltro::Ident, s_.mid(i_, j - i_)};
            i_ = j;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i_ + 1 < n && s_.at(i_ + 1).isDigit())) {
            int j = i_ + 1;
            while (j < n && (s_.at(j).isDigit() || s_.at(j) == QLatin1Char('.'))) ++j;
            tk_ = {TokenFiltro::Numero, s_.mid(i_, j - i_)};
            i_ = j;
        } else {
            static const char* duplos[] = {"<>", "!=", "<=", ">="};
            for (const char* d : duplos) {
                if (s_.mid(i_, 2) == QLatin1String(d)) {
                    tk_ = {TokenFiltro::Simbolo, QString::fromLatin1(d)};
                    i_ += 2;
                    return;
                }
            }
            if (QStringLiteral("=<>(),").contains(c)) {
                tk_ = {TokenFiltro::Simbolo, QString(c)};
                ++i_;
                return;
            }
            falha();
        }
    }

    bool palavra(const char* p) const {
        return tk_.tipo == TokenFiltro::Ident && tk_.texto.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    }
    bool simbolo(const char* p) const { return tk_.tipo == TokenFiltro::Simbolo && tk_.texto == QLatin1String(p); }
    void espera(const char* p) {
        if (!simbolo(p)) falha();
        avanca();
    }

    std::unique_ptr<F::No> ou() {
        auto esq = e();
        if (!palavra("or")) return esq;
        auto no = std::make_unique<F::No>();
        no->tipo = F::Tipo::Ou;
        no->filhos.push_back(std::move(esq));
        while (palavra("or")) {
            avanca();
            no->filhos.push_back(e());
        }
        return no;
    }

    std::unique_ptr<F::No> e() {
        auto esq = unario();
        if (!palavra("and")) return esq;
        auto no = std::make_unique<F::No>();
        no->tipo = F::Tipo::E;
        no->filhos.push_back(std::move(esq));
        while (palavra("and")) {
            avanca();
            no->filhos.push_back(unario());
        }
        return no;
    }

    std::unique_ptr<F::No> unario() {
        if (palavra("not")) {
            avanca();
            auto no = std::make_unique<F::No>();
            no->tipo = F::Tipo::Nao;
            no->filhos.push_back(unario());
            return no;
        }
        if (simbolo("(")) {
            avanca();
            auto r = ou();
            espera(")");
            return r;
        }
        return comparacao();
    }

    F::Operando operando() {
        F::Operando o;
        switch (tk_.tipo) {
            case TokenFiltro::Texto:
                o.constante = tk_.texto;
                o.texto = true;
                break;
            case TokenFiltro::Numero: {
                bool ok = false;
                const double d = tk_.texto.toDouble(&ok);
                if (!ok) falha();
                o.constante = d;
                break;
            }
            case TokenFiltro::Ident: {
                QString nome = tk_.texto;
                const bool citado = nome.startsWith(QLatin1Char('\x01'));
                if (citado) nome = nome.mid(1);
                if (!citado && nome.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) break;
                if (!citado && nome.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    o.constante = true;
                    break;
                }
                if (!citado && nome.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    o.constante = false;
                    break;
                }
                TCampo* c = ds_.FindField(nome);
                if (!c) erroCampoNaoEncontrado(nome);
                o.campo = c->Index();
                break;
            }
            default: falha();
        }
        avanca();
        return o;
    }

    static QRegularExpression padraoLike(const QString& p, bool ignoraCaixa) {
        QString re = QStringLiteral("\\A");
        for (QChar c : p) {
            if (c == QLatin1Char('%') || c == QLatin1Char('*')) re += QLatin1String(".*");
            else if (c == QLatin1Char('_')) re += QLatin1Char('.');
            else re += QRegularExpression::escape(QString(c));
        }
        re += QLatin1String("\\z");
        QRegularExpression::PatternOptions opcoes = QRegularExpression::DotMatchesEverythingOption;
        if (ignoraCaixa) opcoes |= QRegularExpression::CaseInsensitiveOption;
        return QRegularExpression(re, opcoes);
    }

    std::unique_ptr<F::No> comparacao() {
        auto no = std::make_unique<F::No>();
        no->esq = operando();
        if (palavra("is")) {
            avanca();
            no->tipo = F::Tipo::EhNulo;
            if (palavra("not")) {
                no->negado = true;
                avanca();
            }
            if (!palavra("null")) falha();
            avanca();
            return no;
        }
        if (palavra("not")) {
            no->negado = true;
            avanca();
            if (!palavra("like") && !palavra("in")) falha();
        }
        if (palavra("like")) {
            avanca();
            no->tipo = F::Tipo::Like;
            if (tk_.tipo != TokenFiltro::Texto) falha();
            no->padrao = padraoLike(tk_.texto, ignoraCaixa_);
            avanca();
            return no;
        }
        if (palavra("in")) {
            avanca();
            no->tipo = F::Tipo::In;
            espera("(");
            no->lista.push_back(operando());
            while (simbolo(",")) {
                avanca();
                no->lista.push_back(operando());
            }
            espera(")");
            return no;
        }
        if (tk_.tipo != TokenFiltro::Simbolo || tk_.texto == QLatin1String("(") || tk_.texto == QLatin1String(")") ||
            tk_.texto == QLatin1String(","))
            falha();
        no->tipo = F::Tipo::Comparacao;
        no->op = tk_.texto == QLatin1String("!=") ? QStringLiteral("<>") : tk_.texto;
        avanca();
        no->dir = operando();
        return no;
    }

    QString s_;
    int i_ = 0;
    TokenFiltro tk_;
    const TConsulta& ds_;
    bool ignoraCaixa_;
};

}  // namespace

// ---------------------------------------------------------------------------
// TCampo
// ---------------------------------------------------------------------------

QString NomeClasseCampo(TTipoCampo tipo) {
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

const QVariant& TCampo::valorAtual() const {
    if (indice_ < 0) erroCampoNaoEncontrado(nome_);
    return dataset_->valorCampo(indice_);
}

void TCampo::gravaValor(const QVariant& v) { dataset_->defineValorCampo(*this, v); }

QVariant TCampo::Normaliza(const QVariant& v) const {
    if (ehNulo(v)) return QVariant();
    const int id = v.typeId();
    auto variante = [&]() { return Variant::DeQVariant(v); };
    switch (tipo_) {
        case TTipoCampo::ftString: case TTipoCampo::ftMemo: case TTipoCampo::ftUnknown: {
            if (id == QMetaType::QString) return v;
            if (id == QMetaType::QByteArray) return QString::fromUtf8(v.toByteArray());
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
            if (id == QMetaType::QDate) return v.toDate().startOfDay();
            return ParaQDateTime(variante().ParaDataHora());
        case TTipoCampo::ftBlob:
            if (id == QMetaType::QByteArray) return v;
            return v.toString().toUtf8();
    }
    return v;
}

QString TCampo::TextoDe(TTipoCampo tipo, const QVariant& v) {
    if (ehNulo(v)) return QString();
    const auto& f = FormatSettings();
    switch (v.typeId()) {
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            return QStringLiteral("%1%2%3%4%5")
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(f.DateSeparator)
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(f.DateSeparator)
                .arg(d.year(), 4, 10, QLatin1Char('0'));
        }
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
            return Variant(TDateTime(ParaDataHoraNumero(v.toDateTime()))).ParaTexto();
        case QMetaType::QByteArray:
            return QString::fromUtf8(v.toByteArray());
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        case QMetaType::Double:
            if (tipo == TTipoCampo::ftCurrency) return Variant(Currency::DeDouble(v.toDouble())).ParaTexto();
            return Variant(v.toDouble()).ParaTexto();
        default:
            return v.toString();
    }
}

bool TCampo::IsNull() const { return ehNulo(valorAtual()); }
void TCampo::Clear() { gravaValor(QVariant()); }
QString TCampo::AsString() const { return TextoDe(tipo_, valorAtual()); }
void TCampo::SetAsString(const QString& v) {
    // An empty text clears non-text fields, as the platform does.
    if (v.isEmpty() && !ehTexto(tipo_)) gravaValor(QVariant());
    else gravaValor(v);
}
qint32 TCampo::AsInteger() const { return IsNull() ? 0 : AsVariant().ParaInt32(); }
void TCampo::SetAsInteger(qint32 v) { gravaValor(v); }
qint64 TCampo::AsLargeInt() const { return IsNull() ? 0 : AsVariant().ParaInt64(); }
void TCampo::SetAsLargeInt(qint64 v) { gravaValor(static_cast<qlonglong>(v)); }
double TCampo::AsFloat() const { return IsNull() ? 0.0 : AsVariant().ParaDouble(); }
void TCampo::SetAsFloat(double v) { gravaValor(v); }
bool TCampo::AsBoolean() const { return IsNull() ? false : AsVariant().ParaBooleano(); }
void TCampo::SetAsBoolean(bool v) { gravaValor(v); }
TDateTime TCampo::AsDateTime() const { return IsNull() ? TDateTime(0.0) : AsVariant().ParaDataHora(); }
void TCampo::SetAsDateTime(TDateTime v) { gravaValor(ParaQDateTime(v.valor)); }
Currency TCampo::AsCurrency() const { return IsNull() ? Currency() : AsVariant().ParaMoeda(); }
void TCampo::SetAsCurrency(Currency v) { gravaValor(v.ParaDouble()); }
QByteArray TCampo::AsBytes() const {
    const QVariant& v = valorAtual();
    if (ehNulo(v)) return QByteArray();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return v.toString().toUtf8();
}
void TCampo::SetAsBytes(const QByteArray& v) { gravaValor(v); }
QVariant TCampo::AsQVariant() const { return valorAtual(); }
void TCampo::SetAsQVariant(const QVariant& v) { gravaValor(v); }

Variant TCampo::AsVariant() const {
    const QVariant& v = valorAtual();
    if (ehNulo(v)) return Variant::Null();
    if (tipo_ == TTipoCampo::ftCurrency) return Variant(Currency::DeDouble(v.toDouble()));
    if (tipo_ == TTipoCampo::ftSmallint) return Variant(static_cast<qint16>(v.toInt()));
    if (tipo_ == TTipoCampo::ftBlob || tipo_ == TTipoCampo::ftMemo) return Variant(TextoDe(tipo_, v));
    return Variant::DeQVariant(v);
}

void TCampo::SetAsVariant(const Variant& v) {
    if (v.VazioOuNulo()) gravaValor(QVariant());
    else if (v.tipo() == Variant::Tipo::Data) gravaValor(ParaQDateTime(v.flutuanteBruto()));
    else gravaValor(v.ParaQVariant());
}

Variant TCampo::OldValue() const {
    if (indice_ < 0) erroCampoNaoEncontrado(nome_);
    TConsulta::Linha* l = dataset_->linhaAtual();
    if (!l || dataset_->estado_ == TDataSetState::dsInsert) return Variant::Null();
    const QVariant& v = l->estado == TConsulta::Linha::Inalterada ? l->valores[indice_] : l->originais[indice_];
    return ehNulo(v) ? Variant::Null() : Variant::DeQVariant(v);
}

// ---------------------------------------------------------------------------
// TParametro
// ---------------------------------------------------------------------------

Variant TParametro::Value() const {
    if (IsNull()) return Variant::Null();
    if (valor_.typeId() == QMetaType::QByteArray) return Variant(QString::fromUtf8(valor_.toByteArray()));
    return Variant::DeQVariant(valor_);
}

void TParametro::SetValue(const Variant& v) {
    if (v.VazioOuNulo()) valor_ = QVariant();
    else valor_ = v.ParaQVariant();
}

void TParametro::SetAsDateTime(TDateTime v) { valor_ = ParaQDateTime(v.valor); }
void TParametro::SetAsDate(TDateTime v) { valor_ = ParaQDate(v.valor); }
void TParametro::SetAsTime(TDateTime v) { valor_ = ParaQTime(v.valor); }

// ---------------------------------------------------------------------------
// TConsulta: statement and parameters
// ---------------------------------------------------------------------------

TConsulta::TConsulta(QObject* parent) : QObject(parent) {}

TConsulta::TConsulta(TConexao* conexao, QObject* parent) : QObject(parent) { SetConnection(conexao); }

TConsulta::~TConsulta() {
    descartaPreparo();
}

void TConsulta::SetConnection(TConexao* c) {
    if (c == conexao_) return;
    Close();
    descartaPreparo();
    if (conexao_) disconnect(conexao_, nullptr, this, nullptr);
    conexao_ = c;
    catalogo_ = nullptr;
    if (c) connect(c, &TConexao::AntesDeDesconectar, this, [this] { descartaPreparo(); catalogo_ = nullptr; });
}

void TConsulta::descartaPreparo() {
    preparada_.reset();
    textoPreparado_.clear();
    ordemPreparada_.clear();
}

void TConsulta::SetSQL(const QString& sql) {
    Close();
    sql_ = sql;
    descartaPreparo();
    catalogo_ = nullptr;
    reconstroiParametros();
}

void TConsulta::SQLAdd(const QString& linha) {
    SetSQL(sql_.isEmpty() ? linha : sql_ + QLatin1Char('\n') + linha);
}

void TConsulta::reconstroiParametros() {
    std::vector<std::unique_ptr<TParametro>> novos;
    for (const QString& nome : TextoSQL::NomesParametros(sql_)) {
        std::unique_ptr<TParametro> p;
        for (auto& antigo : params_)
            if (antigo && antigo->Name().compare(nome, Qt::CaseInsensitive) == 0) p = std::move(antigo);
        if (!p) p = std::make_unique<TParametro>(nome);
        novos.push_back(std::move(p));
    }
    params_ = std::move(novos);
}

TParametro* TConsulta::FindParam(const QString& nome) {
    for (auto& p : params_)
        if (p->Name().compare(nome, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParametro& TConsulta::ParamByName(const QString& nome) {
    if (TParametro* p = FindParam(nome)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(nome));
}

void TConsulta::DeleteWhere() { SetSQL(TextoSQL::RemoveWhere(sql_)); }
void TConsulta::AddWhere(const QString& condicao) { SetSQL(TextoSQL::AdicionaWhere(sql_, condicao)); }
void TConsulta::SetOrderBy(const QString& ordem) { SetSQL(TextoSQL::DefineOrderBy(sql_, ordem)); }

void TConsulta::SetUpdatingTable(const QString& t) {
    tabelaAtualizacao_ = t;
    catalogo_ = nullptr;
}

// ---------------------------------------------------------------------------
// Open, close, execute
// ---------------------------------------------------------------------------

void TConsulta::verificaConexao() const {
    if (!conexao_) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    if (!conexao_->Connected()) conexao_->Connect();
}

void TConsulta::verificaAtivo() const {
    if (estado_ == TDataSetState::dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TParametrosSQL TConsulta::valoresParametros() const {
    TParametrosSQL r;
    for (const auto& p : params_) r.append({p->Name(), p->Value()});
    return r;
}

void TConsulta::executaConsulta(QSqlQuery& q) {
    QList<QPair<QString, QVariant>> valores;
    for (const auto& p : params_) valores.append({p->Name(), p->ValorQt()});
    conexao_->ExecutaQt(q, sql_, valores);
}

// Runs the statement and returns the query holding its result; with
// parameters the prepared statement is kept and reused by the next run.
static void bindPreparada(QSqlQuery& q, const QStringList& ordem,
                          const std::vector<std::unique_ptr<TParametro>>& params, bool pg) {
    for (int i = 0; i < ordem.size(); ++i) {
        const TParametro* achado = nullptr;
        for (const auto& p : params)
            if (p->Name().compare(ordem[i], Qt::CaseInsensitive) == 0) achado = p.get();
        const QVariant v = achado ? achado->ValorQt() : QVariant();
        q.bindValue(i, pg ? TConexao::ValorParaPg(v) : v);
    }
}

void TConsulta::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    AntesDeAbrir();
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));

    QSqlQuery* q = nullptr;
    std::unique_ptr<QSqlQuery> avulsa;
    if (!params_.empty()) {
        if (!preparada_ || textoPreparado_ != sql_) {
            descartaPreparo();
            auto nova = std::make_unique<QSqlQuery>(conexao_->Banco());
            nova->setForwardOnly(true);
            QStringList ordem;
            const QString posicional = TextoSQL::ParaPosicional(sql_, &ordem);
            if (!nova->prepare(posicional)) conexao_->LancaErroComando(nova->lastError());
            preparada_ = std::move(nova);
            textoPreparado_ = sql_;
            ordemPreparada_ = ordem;
        }
        q = preparada_.get();
        bindPreparada(*q, ordemPreparada_, params_, conexao_->EhPostgreSQL());
        if (!q->exec()) {
            // The aborted transaction ends before the statement is released.
            const QSqlError e = q->lastError();
            conexao_->EncerraTransacaoAbortada();
            descartaPreparo();
            TConexao::LancaErro(e);
        }
    } else {
        avulsa = std::make_unique<QSqlQuery>(conexao_->Banco());
        // Every row is read at once anyway: on PostgreSQL the driver then
        // takes the whole result in one go instead of one result per row.
        avulsa->setForwardOnly(!conexao_->EhPostgreSQL());
        if (!avulsa->exec(sql_)) conexao_->LancaErroComando(avulsa->lastError());
        q = avulsa.get();
    }

    carregaCampos(*q);
    linhas_.clear();
    excluidas_.clear();
    const int n = static_cast<int>(campos_.size());
    const PGresult* completo = conexao_->EhPostgreSQL() ? TCelulasPg::ResultadoCompleto(*q) : nullptr;
    if (completo && PQnfields(completo) == n) {
        // The whole result is on the client: its cells are read straight
        // from libpq, with the driver's values.
        TCelulasPg celulas(completo, q->numericalPrecisionPolicy());
        linhas_.reserve(static_cast<size_t>(celulas.Linhas()));
        for (int r = 0; r < celulas.Linhas(); ++r) {
            auto l = std::make_shared<Linha>();
            l->valores.resize(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = celulas.Valor(r, i);
                l->valores[i] = ehNulo(v) ? QVariant() : campos_[static_cast<size_t>(i)]->Normaliza(v);
            }
            linhas_.push_back(std::move(l));
        }
    } else {
        while (q->next()) {
            auto l = std::make_shared<Linha>();
            l->valores.resize(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = q->value(i);
                l->valores[i] = ehNulo(v) ? QVariant() : campos_[static_cast<size_t>(i)]->Normaliza(v);
            }
            linhas_.push_back(std::move(l));
        }
    }
    q->finish();
    estado_ = TDataSetState::dsBrowse;
    modificado_ = false;
    buffer_.clear();
    if (precisaCatalogo()) aplicaCatalogo(false);
    try {
        reconstroiVisao();
    } catch (...) {
        Close();
        throw;
    }
    pos_ = visao_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visao_.empty();
    if (!desabilitados_) {
        emit Aberto();
        emit EstadoMudou(estado_);
    }
    emiteDados();
    if (AfterOpen) AfterOpen(*this);
}

void TConsulta::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    estado_ = TDataSetState::dsInactive;
    linhas_.clear();
    excluidas_.clear();
    visao_.clear();
    buffer_.clear();
    pos_ = -1;
    bof_ = eof_ = true;
    modificado_ = false;
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    if (!desabilitados_) {
        emit Fechado();
        emit EstadoMudou(estado_);
    }
    emiteDados();
    if (AfterClose) AfterClose(*this);
}

int TConsulta::ExecSQL() {
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    executaConsulta(q);
    linhasAfetadas_ = q.numRowsAffected();
    return linhasAfetadas_;
}

// ---------------------------------------------------------------------------
// Fields and catalog
// ---------------------------------------------------------------------------

static TTipoCampo tipoDoDriver(const QSqlField& f, bool pg, int* tamanho, bool* fixo) {
    *fixo = false;
    *tamanho = 0;
    if (pg) {
        switch (f.typeID()) {
            case 16: return TTipoCampo::ftBoolean;
            case 20: return TTipoCampo::ftLargeint;
            case 21: return TTipoCampo::ftSmallint;
            case 23: case 26: return TTipoCampo::ftInteger;
            case 700: case 701: case 1700: return TTipoCampo::ftFloat;
            case 790: return TTipoCampo::ftCurrency;
            case 17: return TTipoCampo::ftBlob;
            case 25: return TTipoCampo::ftMemo;
            case 1042:
                *fixo = true;
                *tamanho = f.length() > 0 ? f.length() : 1;
                return TTipoCampo::ftString;
            case 18: *tamanho = 1; return TTipoCampo::ftString;
            case 19: *tamanho = 63; return TTipoCampo::ftString;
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
    switch (f.metaType().id()) {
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
    const int len = f.length();
    if (len <= 0 || len > 8000) return TTipoCampo::ftMemo;
    *tamanho = len;
    return TTipoCampo::ftString;
}

TCampo& TConsulta::DeclaraCampo(const QString& nome) {
    for (auto& c : todosCampos_)
        if (mesmoNome(c->nome_, nome)) return *c;
    todosCampos_.push_back(std::make_unique<TCampo>(this, nome));
    return *todosCampos_.back();
}

TCampo& TConsulta::DeclaraCampo(const QString& nome, TTipoCampo tipo, int tamanho) {
    TCampo& c = DeclaraCampo(nome);
    c.SetDataType(tipo);
    if (tamanho > 0) c.SetSize(tamanho);
    return c;
}

void TConsulta::carregaCampos(const QSqlQuery& q) {
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    const QSqlRecord rec = q.record();
    const bool pg = conexao_->EhPostgreSQL();
    // PostgreSQL tells the table and column each result column comes from.
    const PGresult* res = pg ? TCelulasPg::Resultado(q) : nullptr;
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        TCampo* existente = nullptr;
        const QString nomeCampo = f.name();
        for (auto& c : todosCampos_)
            if (c->indice_ < 0 && mesmoNome(c->nome_, nomeCampo)) existente = c.get();
        if (!existente) {
            todosCampos_.push_back(std::make_unique<TCampo>(this, f.name()));
            existente = todosCampos_.back().get();
        }
        TCampo& c = *existente;
        c.indice_ = i;
        int tamanho = 0;
        bool fixo = false;
        const TTipoCampo t = tipoDoDriver(f, pg, &tamanho, &fixo);
        if (!(c.definidos_ & TCampo::dTipo)) c.tipo_ = t;
        if (!(c.definidos_ & TCampo::dTamanho)) c.tamanho_ = tamanho;
        if (!(c.definidos_ & TCampo::dFixo)) c.fixo_ = fixo;
        c.origemTabela_ = f.tableName();
        c.tabelaOid_ = res ? static_cast<quint32>(PQftable(res, i)) : 0;
        c.colunaNum_ = res ? PQftablecol(res, i) : 0;
        c.coluna_.clear();
        c.colunaAtualizavel_ = false;
        if (!(c.definidos_ & TCampo::dAutoInc)) c.autoIncremento_ = f.isAutoValue();
        campos_.push_back(&c);
    }
    catalogo_ = nullptr;
}

bool TConsulta::precisaCatalogo() const {
    return !somenteLeitura_ && (cachedUpdates_ || defaultValues_ || !tabelaAtualizacao_.isEmpty());
}

QString TConsulta::tabelaAtualizacao() const {
    if (!tabelaAtualizacao_.isEmpty()) return tabelaAtualizacao_;
    return TextoSQL::PrimeiraTabela(sql_).tabela;
}

void TConsulta::aplicaCatalogo(bool forcar) {
    if (catalogo_ && !forcar) return;
    const QString tabela = tabelaAtualizacao();
    tabelaCatalogo_ = tabela;
    if (tabela.isEmpty() || !conexao_) return;
    const TextoSQL::TabelaFrom from = TextoSQL::PrimeiraTabela(sql_);
    QString simples = tabela.section(QLatin1Char('.'), -1);
    auto daTabela = [&](const TCampo& c) {
        if (c.origemTabela_.isEmpty()) return false;
        const QString o = c.origemTabela_.section(QLatin1Char('.'), -1);
        return o.compare(simples, Qt::CaseInsensitive) == 0 ||
               (!from.alias.isEmpty() && from.tabela.compare(tabela, Qt::CaseInsensitive) == 0 &&
                o.compare(from.alias, Qt::CaseInsensitive) == 0);
    };
    std::shared_ptr<const TInfoTabela> info = conexao_->InfoTabelaCompartilhada(tabela, forcar);
    const bool pg = conexao_->EhPostgreSQL();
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
    if (info->existe && !info->oid && pg) recarregar = false;
    if (recarregar && !forcar) info = conexao_->InfoTabelaCompartilhada(tabela, true);
    catalogo_ = info;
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

TCampo* TConsulta::campoChave(const QString& nome) const {
    // The field written to that column of the update table; a joined column
    // of the same name from another table is never the key.
    for (TCampo* c : campos_)
        if (c->colunaAtualizavel_ && c->coluna_.compare(nome, Qt::CaseInsensitive) == 0) return c;
    return FindField(nome);
}

QStringList TConsulta::chaves() const {
    if (!camposChave_.trimmed().isEmpty()) return separaNomes(camposChave_);
    if (catalogo_) return catalogo_->chavePrimaria;
    return {};
}

TCampo* TConsulta::FindField(const QString& nome) const {
    for (TCampo* c : campos_)
        if (mesmoNome(c->nome_, nome)) return c;
    return nullptr;
}

TCampo& TConsulta::FieldByName(const QString& nome) const {
    if (TCampo* c = FindField(nome)) return *c;
    erroCampoNaoEncontrado(nome);
}

QStringList TConsulta::FieldNames() const {
    QStringList r;
    for (TCampo* c : campos_) r << c->nome_;
    return r;
}

// ---------------------------------------------------------------------------
// Current row, view, navigation
// ---------------------------------------------------------------------------

TConsulta::Linha* TConsulta::linhaAtual() const {
    if (pos_ < 0 || pos_ >= static_cast<int>(visao_.size())) return nullptr;
    return visao_[static_cast<size_t>(pos_)];
}

const QVariant& TConsulta::valorCampo(int indice) const {
    if (avaliando_) return avaliando_->valores[indice];
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return buffer_[indice];
    Linha* l = linhaAtual();
    return l ? l->valores[indice] : nulo();
}

void TConsulta::defineValorCampo(TCampo& c, const QVariant& v) {
    if (c.indice_ < 0) erroCampoNaoEncontrado(c.nome_);
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (c.somenteLeitura_) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(c.DisplayLabel()));
    buffer_[c.indice_] = c.Normaliza(v);
    modificado_ = true;
    if (!desabilitados_) emit CampoAlterado(&c);
}

bool TConsulta::passaFiltro(Linha* l) {
    avaliando_ = l;
    struct Restaura {
        TConsulta* d;
        ~Restaura() { d->avaliando_ = nullptr; }
    } restaura{this};
    if (filtroCompilado_ && filtroCompilado_->raiz) {
        using F = Filtro;
        const bool ic = filtroCompilado_->ignoraCaixa;
        auto valor = [&](const F::Operando& o) -> QVariant {
            return o.campo >= 0 ? l->valores[o.campo] : o.constante;
        };
        auto tipoDe = [&](const F::Operando& o) {
            return o.campo >= 0 ? campos_[static_cast<size_t>(o.campo)]->tipo_ : TTipoCampo::ftUnknown;
        };
        auto compara = [&](const F::Operando& a, const F::Operando& b, bool* ok) -> int {
            const QVariant va = valor(a), vb = valor(b);
            *ok = !ehNulo(va) && !ehNulo(vb);
            if (!*ok) return 0;
            TTipoCampo t = a.campo >= 0 ? tipoDe(a) : tipoDe(b);
            if (ehNumero(t) || t == TTipoCampo::ftBoolean) {
                bool oa = false, ob = false;
                const double da = va.typeId() == QMetaType::Bool ? va.toBool() : va.toDouble(&oa);
                const double db = vb.typeId() == QMetaType::Bool ? vb.toBool() : vb.toDouble(&ob);
                if (va.typeId() == QMetaType::Bool) oa = true;
                if (vb.typeId() == QMetaType::Bool) ob = true;
                if (oa && ob) return da < db ? -1 : (da > db ? 1 : 0);
            }
            if (t == TTipoCampo::ftDate || t == TTipoCampo::ftDateTime || t == TTipoCampo::ftTime) {
                try {
                    const TCampo* c = campos_[static_cast<size_t>(a.campo >= 0 ? a.campo : b.campo)];
                    const QVariant na = c->Normaliza(va), nb = c->Normaliza(vb);
                    return comparaValores(t, na, nb, ic);
                } catch (const Exception&) {
                }
            }
            const QString sa = TCampo::TextoDe(tipoDe(a), va), sb = TCampo::TextoDe(tipoDe(b), vb);
            return sa.compare(sb, ic ? Qt::CaseInsensitive : Qt::CaseSensitive);
        };
        std::function<bool(const F::No&)> avalia = [&](const F::No& n) -> bool {
            switch (n.tipo) {
                case F::Tipo::Ou:
                    for (const auto& f : n.filhos)
                        if (avalia(*f)) return true;
                    return false;
                case F::Tipo::E:
                    for (const auto& f : n.filhos)
                        if (!avalia(*f)) return false;
                    return true;
                case F::Tipo::Nao: return !avalia(*n.filhos.front());
                case F::Tipo::EhNulo: return ehNulo(valor(n.esq)) != n.negado;
                case F::Tipo::Like: {
                    const QVariant v = valor(n.esq);
                    if (ehNulo(v)) return false;
                    return n.padrao.match(TCampo::TextoDe(tipoDe(n.esq), v)).hasMatch() != n.negado;
                }
                case F::Tipo::In: {
                    if (ehNulo(valor(n.esq))) return false;
                    for (const auto& item : n.lista) {
                        bool ok = false;
                        if (compara(n.esq, item, &ok) == 0 && ok) return !n.negado;
                    }
                    return n.negado;
                }
                case F::Tipo::Comparacao: {
                    bool ok = false;
                    const int c = compara(n.esq, n.dir, &ok);
                    if (!ok) return false;
                    if (n.op == QLatin1String("=")) return c == 0;
                    if (n.op == QLatin1String("<>")) return c != 0;
                    if (n.op == QLatin1String("<")) return c < 0;
                    if (n.op == QLatin1String(">")) return c > 0;
                    if (n.op == QLatin1String("<=")) return c <= 0;
                    if (n.op == QLatin1String(">=")) return c >= 0;
                    return false;
                }
            }
            return false;
        };
        if (!avalia(*filtroCompilado_->raiz)) return false;
    }
    if (OnFilterRecord && !OnFilterRecord(*this)) return false;
    return true;
}

void TConsulta::reconstroiVisao(const Linha* manter) {
    const Linha* atual = manter ? manter : linhaAtual();
    const int posAntiga = pos_;
    std::vector<Linha*> nova;
    nova.reserve(linhas_.size());
    const bool filtrar = filtrado_ && (!filtro_.trimmed().isEmpty() || OnFilterRecord);
    if (filtrar && !filtro_.trimmed().isEmpty() && !filtroCompilado_) {
        auto f = std::make_shared<Filtro>();
        f->ignoraCaixa = opcoesFiltro_ & foCaseInsensitive;
        ParserFiltro p(filtro_, *this, f->ignoraCaixa);
        f->raiz = p.analisa();
        filtroCompilado_ = f;
    }
    for (auto& l : linhas_)
        if (!filtrar || passaFiltro(l.get())) nova.push_back(l.get());
    if (!indice_.trimmed().isEmpty()) {
        struct Chave {
            int campo;
            TTipoCampo tipo;
            bool desc;
        };
        std::vector<Chave> chs;
        for (const QString& parte : separaNomes(indice_)) {
            QStringList palavras = parte.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            bool desc = false;
            if (palavras.size() > 1) {
                const QString ult = palavras.last();
                if (ult.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) desc = true;
                if (desc || ult.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) palavras.removeLast();
            }
            TCampo& c = FieldByName(palavras.join(QLatin1Char(' ')));
            chs.push_back({c.indice_, c.tipo_, desc});
        }
        std::stable_sort(nova.begin(), nova.end(), [&](const Linha* a, const Linha* b) {
            for (const Chave& k : chs) {
                int c = comparaValores(k.tipo, a->valores[k.campo], b->valores[k.campo], false);
                if (c != 0) return k.desc ? c > 0 : c < 0;
            }
            return false;
        });
    }
    visao_ = std::move(nova);
    auto it = std::find(visao_.begin(), visao_.end(), atual);
    if (atual && it != visao_.end()) pos_ = static_cast<int>(it - visao_.begin());
    else pos_ = visao_.empty() ? -1 : std::clamp(posAntiga, 0, static_cast<int>(visao_.size()) - 1);
    bof_ = eof_ = visao_.empty();
}

void TConsulta::emiteRolagem() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit LinhaAtualMudou();
    if (AfterScroll) AfterScroll(*this);
}

void TConsulta::emiteDados() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit DadosAtualizados();
    emit LinhaAtualMudou();
}

void TConsulta::mudaEstado(TDataSetState e) {
    if (estado_ == e) return;
    estado_ = e;
    if (!desabilitados_) emit EstadoMudou(e);
}

void TConsulta::posicionaEm(int pos, bool emitir) {
    const int antes = pos_;
    pos_ = visao_.empty() ? -1 : std::clamp(pos, 0, static_cast<int>(visao_.size()) - 1);
    if (emitir && pos_ != antes) emiteRolagem();
}

int TConsulta::RecordCount() const { return Active() ? static_cast<int>(visao_.size()) : 0; }
int TConsulta::RecNo() const { return pos_ < 0 ? 0 : pos_ + 1; }

void TConsulta::SetRecNo(int n) {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(n - 1);
    bof_ = eof_ = visao_.empty();
}

void TConsulta::First() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(0);
    bof_ = true;
    eof_ = visao_.empty();
}

void TConsulta::Last() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(static_cast<int>(visao_.size()) - 1);
    eof_ = true;
    bof_ = visao_.empty();
}

void TConsulta::Next() {
    verificaAtivo();
    CheckBrowseMode();
    if (pos_ + 1 < static_cast<int>(visao_.size())) {
        posicionaEm(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void TConsulta::Prior() {
    verificaAtivo();
    CheckBrowseMode();
    if (pos_ > 0) {
        posicionaEm(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

void TConsulta::MoveBy(int n) {
    verificaAtivo();
    CheckBrowseMode();
    const int alvo = pos_ + n;
    posicionaEm(alvo);
    bof_ = alvo < 0 || visao_.empty();
    eof_ = alvo >= static_cast<int>(visao_.size()) || visao_.empty();
}

bool TConsulta::Locate(const QString& campos, const QList<Variant>& valores, int opcoes) {
    verificaAtivo();
    CheckBrowseMode();
    const QStringList nomes = separaNomes(campos);
    if (nomes.size() != valores.size())
        throw EDatabaseError(QStringLiteral("Locate: número de campos e de valores diferente"));
    std::vector<TCampo*> cs;
    std::vector<QVariant> alvos;
    for (int i = 0; i < nomes.size(); ++i) {
        TCampo& c = FieldByName(nomes[i]);
        cs.push_back(&c);
        QVariant v;
        if (!valores[i].VazioOuNulo()) {
            try {
                v = ehTexto(c.tipo_) ? QVariant(valores[i].ParaTexto()) : c.Normaliza(valores[i].ParaQVariant());
            } catch (const Exception&) {
                return false;  // a value that the field cannot hold matches nothing
            }
        }
        alvos.push_back(v);
    }
    const bool ic = opcoes & loCaseInsensitive;
    const bool parcial = opcoes & loPartialKey;
    for (size_t r = 0; r < visao_.size(); ++r) {
        const Linha* l = visao_[r];
        bool ok = true;
        for (size_t k = 0; k < cs.size() && ok; ++k) {
            const QVariant& v = l->valores[cs[k]->indice_];
            if (ehNulo(alvos[k]) || ehNulo(v)) {
                ok = ehNulo(alvos[k]) && ehNulo(v);
            } else if (ehTexto(cs[k]->tipo_)) {
                const QString s = v.toString(), a = alvos[k].toString();
                const auto cs2 = ic ? Qt::CaseInsensitive : Qt::CaseSensitive;
                ok = parcial ? s.startsWith(a, cs2) : s.compare(a, cs2) == 0;
            } else {
                ok = comparaValores(cs[k]->tipo_, v, alvos[k], false) == 0;
            }
        }
        if (ok) {
            posicionaEm(static_cast<int>(r));
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

Variant TConsulta::Lookup(const QString& camposChave, const QList<Variant>& valores, const QString& campoResultado) {
    const int pos = pos_;
    const bool desab = desabilitados_ > 0;
    DisableControls();
    Variant r = Variant::Null();
    try {
        if (Locate(camposChave, valores)) r = FieldByName(campoResultado).AsVariant();
    } catch (...) {
        posicionaEm(pos, false);
        EnableControls();
        throw;
    }
    posicionaEm(pos, false);
    dadosPendentes_ = desab ? dadosPendentes_ : false;
    EnableControls();
    return r;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void TConsulta::CheckBrowseMode() {
    if (estado_ == TDataSetState::dsEdit) {
        Post();
    } else if (estado_ == TDataSetState::dsInsert) {
        if (modificado_) Post();
        else Cancel();
    }
}

void TConsulta::Edit() {
    verificaAtivo();
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return;
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (visao_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    aplicaCatalogo(false);
    buffer_ = linhaAtual()->valores;
    modificado_ = false;
    mudaEstado(TDataSetState::dsEdit);
    if (AfterEdit) AfterEdit(*this);
}

void TConsulta::Append() {
    verificaAtivo();
    CheckBrowseMode();
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert) BeforeInsert(*this);
    aplicaCatalogo(false);
    buffer_ = QVector<QVariant>(static_cast<int>(campos_.size()));
    posInsercao_ = static_cast<int>(visao_.size());
    mudaEstado(TDataSetState::dsInsert);
    if (defaultValues_) preencheDefaults();
    if (OnNewRecord) OnNewRecord(*this);
    modificado_ = false;
    emiteDados();
    if (AfterInsert) AfterInsert(*this);
}

void TConsulta::Insert() {
    verificaAtivo();
    CheckBrowseMode();
    const int pos = pos_ < 0 ? 0 : pos_;
    Append();
    posInsercao_ = pos;
    emiteDados();
}

void TConsulta::preencheDefaults() {
    std::vector<TCampo*> cs;
    QStringList exprs;
    for (TCampo* c : campos_) {
        if (c->padrao_.trimmed().isEmpty()) continue;
        cs.push_back(c);
        exprs << c->padrao_;
    }
    if (cs.empty()) return;
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select ") + exprs.join(QStringLiteral(", "));
    if (q.exec(sql) && q.next()) {
        for (size_t i = 0; i < cs.size(); ++i) {
            const QVariant v = q.value(static_cast<int>(i));
            buffer_[cs[i]->indice_] = ehNulo(v) ? QVariant() : cs[i]->Normaliza(v);
        }
        return;
    }
    if (conexao_->EhPostgreSQL()) conexao_->LancaErroComando(q.lastError());
    // MySQL keeps some defaults as bare literals: use the text itself.
    for (TCampo* c : cs) {
        QString t = c->padrao_;
        if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
            t = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        try {
            buffer_[c->indice_] = c->Normaliza(t);
        } catch (const Exception&) {
        }
    }
}

void TConsulta::Post() {
    verificaAtivo();
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (BeforePost) BeforePost(*this);
    for (TCampo* c : campos_)
        if (c->requerido_ && !c->somenteLeitura_ && ehNulo(buffer_[c->indice_]))
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(c->DisplayLabel()));
    Linha* manter = nullptr;
    if (estado_ == TDataSetState::dsInsert) {
        auto l = std::make_shared<Linha>();
        l->valores = buffer_;
        l->originais = QVector<QVariant>(buffer_.size());
        l->estado = Linha::Inserida;
        if (!cachedUpdates_) {
            gravaInsercao(*l);
            l->estado = Linha::Inalterada;
            l->originais.clear();
        }
        // Stored next to the row it was inserted before (or at the end).
        auto onde = linhas_.end();
        if (posInsercao_ >= 0 && posInsercao_ < static_cast<int>(visao_.size())) {
            const Linha* antesDe = visao_[static_cast<size_t>(posInsercao_)];
            onde = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == antesDe; });
        }
        manter = l.get();
        linhas_.insert(onde, std::move(l));
    } else {
        Linha* l = linhaAtual();
        if (!cachedUpdates_) {
            Linha temp;
            temp.valores = buffer_;
            temp.originais = l->valores;
            temp.estado = Linha::Modificada;
            gravaAlteracao(temp);
            l->valores = temp.valores;
        } else {
            if (l->estado == Linha::Inalterada && buffer_ != l->valores) {
                l->originais = l->valores;
                l->estado = Linha::Modificada;
            }
            l->valores = buffer_;
        }
        manter = l;
    }
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    estado_ = TDataSetState::dsBrowse;
    reconstroiVisao(manter);
    if (!visao_.empty()) bof_ = eof_ = false;
    if (!desabilitados_) emit EstadoMudou(estado_);
    emiteDados();
    if (AfterPost) AfterPost(*this);
}

void TConsulta::Cancel() {
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    mudaEstado(TDataSetState::dsBrowse);
    emiteDados();
    if (AfterCancel) AfterCancel(*this);
}

void TConsulta::Delete() {
    verificaAtivo();
    if (estado_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (estado_ == TDataSetState::dsEdit) Cancel();
    if (visao_.empty()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeDelete) BeforeDelete(*this);
    aplicaCatalogo(false);
    Linha* l = linhaAtual();
    auto it = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == l; });
    if (!cachedUpdates_) {
        if (l->estado != Linha::Inserida) gravaExclusao(*l);
    } else if (l->estado != Linha::Inserida) {
        excluidas_.push_back(*it);
    }
    const int pos = pos_;
    linhas_.erase(it);
    pos_ = pos;
    reconstroiVisao(nullptr);
    posicionaEm(pos, false);
    bof_ = eof_ = visao_.empty();
    emiteDados();
    if (AfterDelete) AfterDelete(*this);
}

// ---------------------------------------------------------------------------
// Writing to the update table
// ---------------------------------------------------------------------------

namespace {
QString citaIdent(const QString& nome, bool mysql) {
    // Catalog names are plain identifiers; keep them as the catalog spells
    // them and quote only when they need it.
    static const QRegularExpression simples(QStringLiteral("^[a-z_][a-z0-9_$]*$"));
    if (simples.match(nome).hasMatch()) return nome;
    const QChar q = mysql ? QLatin1Char('`') : QLatin1Char('"');
    QString n = nome;
    n.replace(q, QString(q) + q);
    return q + n + q;
}

QString citaTabela(const QString& tabela, bool mysql) {
    QStringList partes;
    for (const QString& p : tabela.split(QLatin1Char('.'))) partes << citaIdent(p, mysql);
    return partes.join(QLatin1Char('.'));
}
}  // namespace

void TConsulta::gravaInsercao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    QStringList cols, marcas, retorno;
    QList<QPair<QString, QVariant>> params;
    for (TCampo* c : campos_) {
        if (!c->colunaAtualizavel_) continue;
        const QString col = c->coluna_;
        retorno << citaIdent(col, my);
        if (c->somenteLeitura_ || ehNulo(l.valores[c->indice_])) continue;
        const QString p = QStringLiteral("p%1").arg(params.size());
        cols << citaIdent(col, my);
        marcas << QLatin1Char(':') + p;
        params.append({p, l.valores[c->indice_]});
    }
    QString sql = QStringLiteral("insert into ") + citaTabela(tabelaCatalogo_, my);
    if (cols.isEmpty()) sql += my ? QStringLiteral(" () values ()") : QStringLiteral(" default values");
    else sql += QStringLiteral(" (%1) values (%2)").arg(cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    if (!my && !retorno.isEmpty()) sql += QStringLiteral(" returning ") + retorno.join(QStringLiteral(", "));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!my) {
        if (q.next()) {
            int k = 0;
            for (TCampo* c : campos_) {
                if (!c->colunaAtualizavel_) continue;
                const QVariant v = q.value(k++);
                l.valores[c->indice_] = ehNulo(v) ? QVariant() : c->Normaliza(v);
            }
        }
    } else {
        const QVariant id = q.lastInsertId();
        for (TCampo* c : campos_)
            if (c->colunaAtualizavel_ && c->autoIncremento_ && ehNulo(l.valores[c->indice_]) && id.isValid())
                l.valores[c->indice_] = c->Normaliza(id);
    }
}

void TConsulta::gravaAlteracao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    QStringList sets;
    QList<QPair<QString, QVariant>> params;
    for (TCampo* c : campos_) {
        if (!c->colunaAtualizavel_ || c->somenteLeitura_) continue;
        const QVariant& novo = l.valores[c->indice_];
        const QVariant& velho = l.originais[c->indice_];
        if (ehNulo(novo) && ehNulo(velho)) continue;
        if (!ehNulo(novo) && !ehNulo(velho) && comparaValores(c->tipo_, novo, velho, false) == 0 &&
            novo.typeId() == velho.typeId() && novo == velho)
            continue;
        const QString p = QStringLiteral("p%1").arg(params.size());
        sets << citaIdent(c->coluna_, my) + QStringLiteral(" = :") + p;
        params.append({p, novo});
    }
    if (sets.isEmpty()) return;
    QString sql = QStringLiteral("update %1 set %2").arg(citaTabela(tabelaCatalogo_, my), sets.join(QStringLiteral(", ")));
    QStringList onde;
    const QStringList ks = chaves();
    if (!ks.isEmpty()) {
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) throw EDatabaseError(QStringLiteral("Key field '%1' not found").arg(k));
            const QString p = QStringLiteral("k%1").arg(onde.size());
            onde << citaIdent(catalogo_->Coluna(k) ? catalogo_->Coluna(k)->nome : k, my) + QStringLiteral(" = :") + p;
            params.append({p, l.originais[c->indice_]});
        }
    } else {
        // No key: every original column value identifies the row.
        for (TCampo* c : campos_) {
            if (!c->colunaAtualizavel_ || c->tipo_ == TTipoCampo::ftBlob || c->tipo_ == TTipoCampo::ftMemo) continue;
            const QString col = citaIdent(c->coluna_, my);
            const QVariant& v = l.originais[c->indice_];
            if (ehNulo(v)) {
                onde << col + QStringLiteral(" is null");
            } else {
                const QString p = QStringLiteral("k%1").arg(onde.size());
                onde << col + QStringLiteral(" = :") + p;
                params.append({p, v});
            }
        }
    }
    sql += QStringLiteral(" where ") + onde.join(QStringLiteral(" and "));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!my && q.numRowsAffected() == 0) throw EDatabaseError(QStringLiteral("Update failed. Found 0 records"));
}

void TConsulta::gravaExclusao(Linha& l) {
    aplicaCatalogo(false);
    if (!catalogo_ || !catalogo_->existe)
        throw EDatabaseError(QStringLiteral("Tabela de atualização não encontrada: %1").arg(tabelaAtualizacao()));
    const bool my = conexao_->EhMySQL();
    const QVector<QVariant>& vals = l.estado == Linha::Modificada ? l.originais : l.valores;
    QStringList onde;
    QList<QPair<QString, QVariant>> params;
    const QStringList ks = chaves();
    if (!ks.isEmpty()) {
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) throw EDatabaseError(QStringLiteral("Key field '%1' not found").arg(k));
            const QString p = QStringLiteral("k%1").arg(onde.size());
            onde << citaIdent(catalogo_->Coluna(k) ? catalogo_->Coluna(k)->nome : k, my) + QStringLiteral(" = :") + p;
            params.append({p, vals[c->indice_]});
        }
    } else {
        for (TCampo* c : campos_) {
            if (!c->colunaAtualizavel_ || c->tipo_ == TTipoCampo::ftBlob || c->tipo_ == TTipoCampo::ftMemo) continue;
            const QString col = citaIdent(c->coluna_, my);
            if (ehNulo(vals[c->indice_])) {
                onde << col + QStringLiteral(" is null");
            } else {
                const QString p = QStringLiteral("k%1").arg(onde.size());
                onde << col + QStringLiteral(" = :") + p;
                params.append({p, vals[c->indice_]});
            }
        }
    }
    if (onde.isEmpty()) throw EDatabaseError(QStringLiteral("Sem colunas para identificar o registro"));
    const QString sql = QStringLiteral("delete from %1 where %2").arg(citaTabela(tabelaCatalogo_, my), onde.join(QStringLiteral(" and ")));
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
}

void TConsulta::gravaLinha(Linha& l, bool exclusao) {
    if (exclusao) gravaExclusao(l);
    else if (l.estado == Linha::Inserida) gravaInsercao(l);
    else if (l.estado == Linha::Modificada) gravaAlteracao(l);
}

bool TConsulta::UpdatesPending() const {
    if (!excluidas_.empty()) return true;
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) return true;
    return estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert;
}

void TConsulta::ApplyUpdates() {
    verificaAtivo();
    CheckBrowseMode();
    bool ha = !excluidas_.empty();
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) ha = true;
    if (!ha) return;
    verificaConexao();
    const bool propria = !conexao_->InTransaction();
    if (propria) conexao_->StartTransaction();
    // Work on copies so that a failure leaves the pending changes intact.
    std::vector<std::pair<Linha*, QVector<QVariant>>> resultado;
    try {
        for (auto& l : excluidas_) gravaLinha(*l, true);
        for (auto& l : linhas_) {
            if (l->estado == Linha::Inalterada) continue;
            Linha copia = *l;
            gravaLinha(copia, false);
            resultado.push_back({l.get(), copia.valores});
        }
        if (propria) conexao_->Commit();
    } catch (...) {
        if (propria) {
            try {
                conexao_->Rollback();
            } catch (...) {
            }
        }
        throw;
    }
    for (auto& r : resultado) r.first->valores = r.second;
    CommitUpdates();
    emiteDados();
}

void TConsulta::CommitUpdates() {
    excluidas_.clear();
    for (auto& l : linhas_) {
        l->estado = Linha::Inalterada;
        l->originais.clear();
    }
}

void TConsulta::CancelUpdates() {
    if (!Active()) return;
    Cancel();
    const Linha* atual = linhaAtual();
    std::vector<std::shared_ptr<Linha>> novas;
    for (auto& l : linhas_) {
        if (l->estado == Linha::Inserida) continue;
        if (l->estado == Linha::Modificada) {
            l->valores = l->originais;
            l->originais.clear();
            l->estado = Linha::Inalterada;
        }
        novas.push_back(l);
    }
    for (auto& l : excluidas_) novas.push_back(l);
    excluidas_.clear();
    linhas_ = std::move(novas);
    reconstroiVisao(atual);
    emiteDados();
}

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

void TConsulta::Refresh() {
    verificaAtivo();
    CheckBrowseMode();
    // Remember the current row by key: the key fields given, else the update
    // table's primary key (asked of the catalog cache when the dataset has
    // not read it; not inside a transaction, where a failing catalog query
    // would end it). Without a key, by position.
    QStringList ks = chaves();
    if (ks.isEmpty() && linhaAtual() && !somenteLeitura_ && !conexao_->InTransaction()) {
        const QString tabela = tabelaAtualizacao();
        if (!tabela.isEmpty()) {
            try {
                ks = conexao_->InfoTabelaCompartilhada(tabela)->chavePrimaria;
            } catch (const Exception&) {
                ks.clear();
            }
        }
    }
    QStringList camposDaChave;
    QList<Variant> chave;
    bool porChave = false;
    if (linhaAtual() && !ks.isEmpty()) {
        porChave = true;
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) {
                porChave = false;
                break;
            }
            camposDaChave << c->FieldName();
            chave << c->AsVariant();
        }
    }
    const int pos = pos_;
    const bool desab = desabilitados_ > 0;
    ++desabilitados_;
    auto antesAberto = AfterOpen;
    AfterOpen = nullptr;
    try {
        estado_ = TDataSetState::dsInactive;  // reopen without the close events
        for (TCampo* c : campos_) c->indice_ = -1;
        campos_.clear();
        Open();
    } catch (...) {
        AfterOpen = antesAberto;
        --desabilitados_;
        throw;
    }
    AfterOpen = antesAberto;
    if (!(porChave && Locate(camposDaChave.join(QLatin1Char(';')), chave))) posicionaEm(pos, false);
    if (!visao_.empty()) bof_ = eof_ = false;
    --desabilitados_;
    dadosPendentes_ = desab;
    emiteDados();
}

void TConsulta::RefreshRecord() {
    verificaAtivo();
    CheckBrowseMode();
    Linha* l = linhaAtual();
    if (!l) return;
    aplicaCatalogo(false);
    const QStringList ks = chaves();
    if (ks.isEmpty()) throw EDatabaseError(QStringLiteral("Sem campos-chave para reler o registro"));
    const TextoSQL::TabelaFrom from = TextoSQL::PrimeiraTabela(sql_);
    const QString qual = from.alias.isEmpty() ? tabelaCatalogo_ : from.alias;
    QString sql = sql_;
    QList<QPair<QString, QVariant>> params;
    for (const auto& p : params_) params.append({p->Name(), p->ValorQt()});
    for (int i = 0; i < ks.size(); ++i) {
        const QString nome = QStringLiteral("pavik_chave_%1").arg(i);
        sql = TextoSQL::AdicionaWhere(sql, QStringLiteral("%1.%2 = :%3").arg(qual, ks[i], nome));
        TCampo* c = campoChave(ks[i]);
        if (!c) erroCampoNaoEncontrado(ks[i]);
        params.append({nome, c->AsQVariant()});
    }
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!q.next()) return;
    for (TCampo* c : campos_) {
        const QVariant v = q.value(c->indice_);
        l->valores[c->indice_] = ehNulo(v) ? QVariant() : c->Normaliza(v);
    }
    emiteDados();
}

// ---------------------------------------------------------------------------
// Filter, index, controls
// ---------------------------------------------------------------------------

void TConsulta::SetFilter(const QString& f) {
    if (f == filtro_) return;
    const QString antigo = filtro_;
    filtro_ = f;
    filtroCompilado_.reset();
    if (Active() && filtrado_) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            filtro_ = antigo;
            filtroCompilado_.reset();
            reconstroiVisao();
            throw;
        }
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetFiltered(bool f) {
    if (f == filtrado_) return;
    filtrado_ = f;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            filtrado_ = !f;
            reconstroiVisao();
            throw;
        }
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetFilterOptions(int o) {
    if (o == opcoesFiltro_) return;
    opcoesFiltro_ = o;
    filtroCompilado_.reset();
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetOnFilterRecord(std::function<bool(TConsulta&)> f) {
    OnFilterRecord = std::move(f);
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

void TConsulta::SetIndexFieldNames(const QString& i) {
    const QString antigo = indice_;
    indice_ = i;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            indice_ = antigo;
            reconstroiVisao();
            throw;
        }
        emiteDados();
    }
}

void TConsulta::DisableControls() { ++desabilitados_; }

void TConsulta::EnableControls() {
    if (desabilitados_ > 0) --desabilitados_;
    if (desabilitados_ == 0 && dadosPendentes_) {
        dadosPendentes_ = false;
        emit EstadoMudou(estado_);
        emiteDados();
    }
}

int TConsulta::LinhasExibidas() const {
    if (!Active()) return 0;
    return static_cast<int>(visao_.size()) + (estado_ == TDataSetState::dsInsert ? 1 : 0);
}

int TConsulta::LinhaExibidaAtual() const {
    if (!Active()) return -1;
    if (estado_ == TDataSetState::dsInsert) return posInsercao_;
    return pos_;
}

QVariant TConsulta::ValorExibido(int linha, int campo) const {
    if (!Active() || campo < 0 || campo >= static_cast<int>(campos_.size())) return QVariant();
    int l = linha;
    if (estado_ == TDataSetState::dsInsert) {
        if (linha == posInsercao_) return buffer_[campo];
        if (linha > posInsercao_) --l;
    } else if (estado_ == TDataSetState::dsEdit && linha == pos_) {
        return buffer_[campo];
    }
    if (l < 0 || l >= static_cast<int>(visao_.size())) return QVariant();
    return visao_[static_cast<size_t>(l)]->valores[campo];
}

// ---------------------------------------------------------------------------
// TMetaDadosBancos
// ---------------------------------------------------------------------------

TMetaDadosBancos::TMetaDadosBancos(TConexao* conexao, QObject* parent) : TConsulta(conexao, parent) {
    SetReadOnly(true);
}

void TMetaDadosBancos::AntesDeAbrir() {
    if (tipo_.compare(QLatin1String("Databases"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Tipo de metadados não suportado: %1").arg(tipo_));
    if (!Connection()) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    SetSQL(Connection()->EhMySQL()
               ? QStringLiteral("select schema_name as database_name from information_schema.schemata order by schema_name")
               : QStringLiteral("select datname::varchar(63) as database_name from pg_database order by datname"));
}
