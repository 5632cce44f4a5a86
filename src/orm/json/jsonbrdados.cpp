/*
 * Turns JSON text into a tree of TJsonValor and TJsonData and writes such trees back as text.
 * TLeitorJson is a recursive-descent reader that moves a pointer over the UTF-16 units of a view.
 * Each object or array it meets becomes a shared TJsonData holding parallel name and value
 * vectors. LeValorJson is the entry point that TJsonData::Init and FromJson use. Writing appends
 * into one QString through the AcrescentaJson methods of values and documents. Every read failure
 * raises EJsonBrException with a 1-based position.
 */
#include "orm/json/jsonbrdados.h"

#include "orm/json/jsonbrutils.h"

// ---- reader -------------------------------------------------------------------------

class TLeitorJson {
public:
    // ini_ stays at the start only to compute error positions, p_ is the cursor and fim_ is one
    // past the end; the viewed text must outlive the reader.
    explicit TLeitorJson(QStringView json)
        : ini_(json.utf16()), p_(json.utf16()), fim_(json.utf16() + json.size()) {}

    // The one complete value of the text.
    TJsonValor LeTudo() {
        TJsonValor v = LeValor(0, nullptr);
        PulaBrancos();
        // Only blanks may follow the value: for "1 2" the reader takes 1, skips the blank and
        // fails at position 3.
        if (p_ != fim_) Falha(QStringLiteral("texto inesperado depois do fim do valor."));
        return v;
    }

private:
    [[noreturn]] void Falha(const QString& motivo) const { FalhaEm(p_, motivo); }
    [[noreturn]] void FalhaEm(const char16_t* onde, const QString& motivo) const {
        // Positions count UTF-16 units from 1, so a failure on the first character reports
        // position 1.
        throw EJsonBrException(QStringLiteral("JSON inválido na posição %1: %2").arg(onde - ini_ + 1).arg(motivo));
    }
    [[noreturn]] void Truncado() const { Falha(QStringLiteral("o texto terminou antes do fim do valor.")); }
    [[noreturn]] void Inesperado() const {
        // Reaching the end where a character was expected is reported as truncation, not as an
        // unexpected character.
        if (p_ == fim_) Truncado();
        Falha(QStringLiteral("caractere inesperado '%1'.").arg(QChar(*p_)));
    }

    // Any code unit up to 32 counts as blank, so control characters other than space, tab, CR and
    // LF are skipped too.
    void PulaBrancos() {
        while (p_ != fim_ && *p_ <= 32) ++p_;
    }

    // `modelo`: member names of the previous object at this place (the
    // previous item of an array), reused when they repeat.
    TJsonValor LeValor(int nivel, const std::vector<QString>* modelo) {
        PulaBrancos();
        if (p_ == fim_) Truncado();
        switch (*p_) {
            case u'{':
            case u'[': {
                // Depth grows by one per container: the outermost container is checked at 0 and
                // its contents at 1, so at most NivelMaximoJson containers nest before the reader
                // raises instead of recursing deeper.
                if (nivel >= NivelMaximoJson)
                    Falha(QStringLiteral("aninhamento passa do limite de %1 níveis.").arg(NivelMaximoJson));
                auto doc = std::make_shared<TJsonData>();
                // Only objects use the model; an array starts without one and builds its own from
                // its items.
                if (*p_ == u'{') LeObjeto(*doc, nivel + 1, modelo);
                else LeArray(*doc, nivel + 1);
                return TJsonValor(std::move(doc));
            }
            case u'"': return TJsonValor(LeTexto());
            case u't': LeLiteral(u"true", 4); return TJsonValor(true);
            case u'f': LeLiteral(u"false", 5); return TJsonValor(false);
            case u'n': LeLiteral(u"null", 4); return TJsonValor();
            default:
                // A value that starts with '-' or a digit is a number; any other character, such
                // as '+' or a single quote, raises.
                if (*p_ == u'-' || (*p_ >= u'0' && *p_ <= u'9')) return LeNumero();
                Inesperado();
        }
    }

    // Compares one unit at a time, so "tru" at the end of the text raises truncation and "trux"
    // raises at the 'x'.
    void LeLiteral(const char16_t* palavra, int n) {
        for (int i = 0; i < n; ++i) {
            if (p_ == fim_) Truncado();
            if (*p_ != palavra[i]) Inesperado();
            ++p_;
        }
    }

    TJsonValor LeNumero() {
        const char16_t* ini = p_;
        // The scan is greedy over every character a number may hold, so a run like 1-2 becomes one
        // token whose shape JsonLeInteiro and JsonLeReal then judge.
        while (p_ != fim_ && ((*p_ >= u'0' && *p_ <= u'9') || *p_ == u'+' || *p_ == u'-' || *p_ == u'.' ||
                              *p_ == u'e' || *p_ == u'E'))
            ++p_;
        const QStringView token(ini, p_ - ini);
        qint64 i = 0;
        // The integer reader is tried first; only a token it does not take goes to JsonLeReal.
        if (JsonLeInteiro(token, i)) return TJsonValor(i);
        double d = 0.0;
        // The error points at the start of the token, not at where the scan stopped.
        if (!JsonLeReal(token, d)) FalhaEm(ini, QStringLiteral("número inválido."));
        // The source token is kept beside the double so Token() can give back the digits as
        // written, such as 1.50.
        return TJsonValor::Real(d, token.toString());
    }

    static int Hexa(char16_t c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }

    char16_t LeUnicode(const char16_t* barra) {
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            if (p_ == fim_) Truncado();
            const int h = Hexa(*p_);
            if (h < 0) FalhaEm(barra, QStringLiteral("sequência de escape inválida."));
            v = v * 16 + h;
            ++p_;
        }
        return static_cast<char16_t>(v);
    }

    // A string, p_ on its opening quote.
    QString LeTexto() {
        // The opening quote is kept so an unterminated string is reported where it began.
        const char16_t* abre = p_;
        ++p_;
        const char16_t* ini = p_;
        while (p_ != fim_ && *p_ != u'"' && *p_ != u'\\') ++p_;
        if (p_ == fim_) FalhaEm(abre, QStringLiteral("texto entre aspas sem as aspas de fechamento."));
        // Fast path: a string without escapes is copied once, straight from the text.
        if (*p_ == u'"') {
            QString r(reinterpret_cast<const QChar*>(ini), p_ - ini);
            ++p_;
            return r;
        }
        // When there are escapes, the run already scanned is copied first and the rest is built
        // piece by piece; the 16 spare units leave room for what follows.
        QString r;
        r.reserve((p_ - ini) + 16);
        r.append(reinterpret_cast<const QChar*>(ini), p_ - ini);
        while (true) {
            if (p_ == fim_) FalhaEm(abre, QStringLiteral("texto entre aspas sem as aspas de fechamento."));
            const char16_t c = *p_;
            if (c == u'"') {
                ++p_;
                return r;
            }
            if (c != u'\\') {
                // Runs between escapes are appended whole; every unit other than quote and
                // backslash, control characters included, is copied as it is.
                const char16_t* trecho = p_;
                while (p_ != fim_ && *p_ != u'"' && *p_ != u'\\') ++p_;
                r.append(reinterpret_cast<const QChar*>(trecho), p_ - trecho);
                continue;
            }
            const char16_t* barra = p_++;
            if (p_ == fim_) FalhaEm(abre, QStringLiteral("texto entre aspas sem as aspas de fechamento."));
            switch (*p_++) {
                case u'"': r.append(QLatin1Char('"')); break;
                case u'\\': r.append(QLatin1Char('\\')); break;
                case u'/': r.append(QLatin1Char('/')); break;
                case u'b': r.append(QLatin1Char('\b')); break;
                case u'f': r.append(QLatin1Char('\f')); break;
                case u'n': r.append(QLatin1Char('\n')); break;
                case u'r': r.append(QLatin1Char('\r')); break;
                case u't': r.append(QLatin1Char('\t')); break;
                case u'u': {
                    const char16_t u = LeUnicode(barra);
                    // A low surrogate may only come second in a pair, so one escaped on its own is
                    // refused.
                    if (QChar::isLowSurrogate(u)) FalhaEm(barra, QStringLiteral("sequência de escape inválida."));
                    if (QChar::isHighSurrogate(u)) {
                        // Must be followed by the escape of its low half.
                        if (fim_ - p_ < 2 || p_[0] != u'\\' || p_[1] != u'u')
                            FalhaEm(barra, QStringLiteral("sequência de escape inválida."));
                        const char16_t* segunda = p_;
                        p_ += 2;
                        const char16_t baixo = LeUnicode(segunda);
                        if (!QChar::isLowSurrogate(baixo)) FalhaEm(segunda, QStringLiteral("sequência de escape inválida."));
                        r.append(QChar(u));
                        r.append(QChar(baixo));
                    } else {
                        r.append(QChar(u));
                    }
                    break;
                }
                default: FalhaEm(barra, QStringLiteral("sequência de escape inválida."));
            }
        }
    }

    // A bare member name starts with a letter, '_' or '$' and continues with letters, digits or
    // '_'.
    static bool InicioNome(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
    }
    static bool ParteNome(char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    }

    // A member name; reuses `igual` when the name is the same text.
    QString LeNome(const QString* igual) {
        if (*p_ == u'"') {
            // Without escapes the name can be compared before it is copied.
            const char16_t* ini = p_ + 1;
            const char16_t* q = ini;
            while (q != fim_ && *q != u'"' && *q != u'\\') ++q;
            // When the name has no escapes and equals the name at the same place in the model, the
            // model's QString is returned, and Qt's implicit sharing spares a new allocation.
            if (q != fim_ && *q == u'"' && igual && QStringView(ini, q - ini) == *igual) {
                p_ = q + 1;
                return *igual;
            }
            return LeTexto();
        }
        // Unquoted names are accepted as well, as in {id: 1}.
        if (!InicioNome(*p_)) Inesperado();
        const char16_t* ini = p_++;
        while (p_ != fim_ && ParteNome(*p_)) ++p_;
        const QStringView nome(ini, p_ - ini);
        if (igual && nome == *igual) return *igual;
        return nome.toString();
    }

    void LeObjeto(TJsonData& d, int nivel, const std::vector<QString>* modelo) {
        // The kind is set before reading so that an empty object still comes out as an object.
        d.kind_ = TJsonTypeKind::jtkObject;
        ++p_;  // {
        PulaBrancos();
        if (p_ == fim_) Truncado();
        if (*p_ == u'}') {
            ++p_;
            return;
        }
        if (modelo) {
            // Reserving the model's size saves regrowth when array items share one layout.
            d.nomes_.reserve(modelo->size());
            d.valores_.reserve(modelo->size());
        }
        for (;;) {
            PulaBrancos();
            if (p_ == fim_) Truncado();
            // Names are appended without a check for repeats, so a member written twice is kept
            // twice.
            const size_t k = d.nomes_.size();
            // The k-th name is compared with the k-th name of the previous item, so items with the
            // same members in the same order reuse its strings.
            d.nomes_.push_back(LeNome(modelo && k < modelo->size() ? &(*modelo)[k] : nullptr));
            PulaBrancos();
            if (p_ == fim_) Truncado();
            // Either ':' or '=' separates a name from its value.
            if (*p_ != u':' && *p_ != u'=') Inesperado();
            ++p_;
            // Member values get no model; only array items pass one on.
            d.valores_.push_back(LeValor(nivel, nullptr));
            PulaBrancos();
            if (p_ == fim_) Truncado();
            // After ',' the next pass requires a name, so a trailing ',' before '}' raises on the
            // '}'.
            if (*p_ == u',') {
                ++p_;
                continue;
            }
            if (*p_ == u'}') {
                ++p_;
                return;
            }
            Inesperado();
        }
    }

    void LeArray(TJsonData& d, int nivel) {
        d.kind_ = TJsonTypeKind::jtkArray;
        ++p_;  // [
        PulaBrancos();
        if (p_ == fim_) Truncado();
        if (*p_ == u']') {
            ++p_;
            return;
        }
        // The first item has no model.
        const std::vector<QString>* modelo = nullptr;
        for (;;) {
            d.valores_.push_back(LeValor(nivel, modelo));
            const TJsonValor& ultimo = d.valores_.back();
            // The next item takes this item's names when this item is an object; an item of any
            // other kind clears the model.
            modelo = ultimo.EhDocumento() && ultimo.Documento().Kind() == TJsonTypeKind::jtkObject
                         ? &ultimo.Documento().Names()
                         : nullptr;
            PulaBrancos();
            if (p_ == fim_) Truncado();
            if (*p_ == u',') {
                ++p_;
                continue;
            }
            if (*p_ == u']') {
                ++p_;
                return;
            }
            Inesperado();
        }
    }

    const char16_t* ini_;
    const char16_t* p_;
    const char16_t* fim_;
};

// ---- values ---------------------------------------------------------------------------

TJsonValor::TJsonValor(TJsonData documento)
    : tipo_(Tipo::Documento), doc_(std::make_shared<TJsonData>(std::move(documento))) {}

QString TJsonValor::Token() const {
    switch (tipo_) {
        case Tipo::Inteiro: return QString::number(i_);
        case Tipo::Real: {
            // A double read from text returns its source token; one built in code is formatted by
            // JsonAcrescentaReal.
            if (!texto_.isEmpty()) return texto_;
            QString s;
            JsonAcrescentaReal(s, d_);
            return s;
        }
        default: return QString();
    }
}

QString TJsonValor::TextoDoValor() const {
    switch (tipo_) {
        case Tipo::Nulo: return QString();
        // The text form writes Booleans as True/False, while the JSON form writes true/false; null
        // gives an empty string and a document gives its full JSON.
        case Tipo::Booleano: return b_ ? QStringLiteral("True") : QStringLiteral("False");
        case Tipo::Inteiro:
        case Tipo::Real: return Token();
        case Tipo::Texto: return texto_;
        case Tipo::Documento: return doc_->ToJson();
    }
    return QString();
}

void TJsonValor::AcrescentaJson(QString& s) const {
    switch (tipo_) {
        case Tipo::Nulo: s.append(QLatin1String("null")); break;
        case Tipo::Booleano: s.append(b_ ? QLatin1String("true") : QLatin1String("false")); break;
        case Tipo::Inteiro: JsonAcrescentaInteiro(s, i_); break;
        // A double is always formatted anew from d_ here, never taken from the source token.
        case Tipo::Real: JsonAcrescentaReal(s, d_); break;
        case Tipo::Texto: JsonAcrescentaTexto(s, texto_); break;
        case Tipo::Documento: doc_->AcrescentaJson(s); break;
    }
}

QString TJsonValor::ToJson() const {
    QString s;
    AcrescentaJson(s);
    return s;
}

// ---- documents ------------------------------------------------------------------------

void TJsonData::Init() {
    // The undefined kind is the one that writes as null.
    kind_ = TJsonTypeKind::jtkUndefined;
    nomes_.clear();
    valores_.clear();
}

void TJsonData::Init(QStringView json) { Adota(LeValorJson(json)); }

void TJsonData::Adota(TJsonValor v) {
    // A document replaces this one's content. A null value gives an empty object, and any other
    // scalar leaves the document undefined, so the text 5 writes back as null.
    if (v.EhDocumento()) {
        *this = std::move(v.Documento());
    } else {
        Init();
        if (v.EhNulo()) kind_ = TJsonTypeKind::jtkObject;
    }
}

void TJsonData::InitFrom(std::vector<TJsonValor> valores) {
    Init();
    kind_ = TJsonTypeKind::jtkArray;
    valores_ = std::move(valores);
}

bool TJsonData::FromJson(QStringView json) {
    TJsonValor v = LeValorJson(json);
    // The result tells whether the text was an object or an array, but the document is replaced
    // either way: the text null returns false and leaves an empty object.
    const bool documento = v.EhDocumento();
    Adota(std::move(v));
    return documento;
}

void TJsonData::AddValue(TJsonValor valor) {
    // A document's first addition fixes its kind: an undefined document becomes an array here, and
    // adding an item to an object raises.
    if (kind_ == TJsonTypeKind::jtkObject) throw EJsonBrException(QStringLiteral("AddValue() over object"));
    kind_ = TJsonTypeKind::jtkArray;
    valores_.push_back(std::move(valor));
}

void TJsonData::AddNameValue(QString nome, TJsonValor valor) {
    // An undefined document becomes an object and an array raises; names are not checked for
    // repeats.
    if (kind_ == TJsonTypeKind::jtkArray)
        throw EJsonBrException(QStringLiteral("AddNameValue(%1) over array").arg(nome));
    kind_ = TJsonTypeKind::jtkObject;
    nomes_.push_back(std::move(nome));
    valores_.push_back(std::move(valor));
}

int TJsonData::NameIndex(QStringView nome) const {
    // The comparison is exact and case-sensitive; with repeated names the first one wins.
    for (size_t i = 0; i < nomes_.size(); ++i)
        if (nomes_[i] == nome) return static_cast<int>(i);
    return -1;
}

const TJsonValor& TJsonData::GetProperty(QStringView nome) const {
    // A missing name returns a shared static null value, so the returned reference stays valid
    // after the call.
    static const TJsonValor nulo;
    const int i = NameIndex(nome);
    return i < 0 ? nulo : valores_[static_cast<size_t>(i)];
}

void TJsonData::SetProperty(const QString& nome, const TJsonValor& valor) {
    // An empty name is refused before anything changes.
    if (nome.isEmpty()) throw EJsonBrException(QStringLiteral("Unexpected Value['']"));
    const int i = NameIndex(nome);
    // Only the first member with that name is replaced; a new name is added through AddNameValue,
    // which raises on an array.
    if (i >= 0) valores_[static_cast<size_t>(i)] = TJsonValor(valor.TextoDoValor());
    else AddNameValue(nome, valor);
}

void TJsonData::AcrescentaJson(QString& s) const {
    switch (kind_) {
        // An undefined document writes null; in objects and arrays the entries are separated by ",
        // ", and names are escaped by JsonAcrescentaTexto.
        case TJsonTypeKind::jtkUndefined: s.append(QLatin1String("null")); return;
        case TJsonTypeKind::jtkObject:
            s.append(QLatin1Char('{'));
            for (size_t i = 0; i < valores_.size(); ++i) {
                if (i) s.append(QLatin1String(", "));
                JsonAcrescentaTexto(s, nomes_[i]);
                s.append(QLatin1Char(':'));
                valores_[i].AcrescentaJson(s);
            }
            s.append(QLatin1Char('}'));
            return;
        case TJsonTypeKind::jtkArray:
            s.append(QLatin1Char('['));
            for (size_t i = 0; i < valores_.size(); ++i) {
                if (i) s.append(QLatin1String(", "));
                valores_[i].AcrescentaJson(s);
            }
            s.append(QLatin1Char(']'));
            return;
    }
}

QString TJsonData::ToJson() const {
    QString s;
    AcrescentaJson(s);
    return s;
}

// Returns one complete value of the text or raises EJsonBrException; the reader is temporary, so
// the view only needs to live for the call.
TJsonValor LeValorJson(QStringView json) { return TLeitorJson(json).LeTudo(); }

void DefinePropriedade(TJsonValor& alvo, const QString& nome, const TJsonValor& valor) {
    // Only a document can take a member, and the message differs for an empty name; a new name on
    // an array document then raises in AddNameValue.
    if (!alvo.EhDocumento())
        throw EJsonBrException(nome.isEmpty() ? QStringLiteral("Unexpected Value['']")
                                              : QStringLiteral("Unexpected Value[] access"));
    alvo.Documento().SetProperty(nome, valor);
}
