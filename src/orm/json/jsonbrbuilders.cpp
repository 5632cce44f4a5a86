/*
 * Converts entities and lists of entities to JSON text and reads JSON documents back into them.
 * Both directions use a per-class description that MetaDe builds once under a lock, holding each
 * property, its value type and its ready "name": key. TEscritor appends straight into one output
 * string and recurses into nested objects and lists; the facade mode differs only in how null-like
 * texts and zero dates come out. Reading goes through TPlano: Monta first parses every member into
 * a scratch instance and nested plans, so a failure leaves the target as it was, and only then
 * does Aplica copy values, fill nested objects and replace list contents.
 */
#include "orm/json/jsonbrbuilders.h"

#include "orm/clRTTIHelper.h"
#include "orm/datahoratexto.h"
#include "orm/json/jsonbrutils.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"

#include <mutex>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// ---- what the layer knows about a class, worked out once ----------------------------

struct TPropJson {
    const TPropriedade* p = nullptr;
    TTipoValor tipo = TTipoValor::Variant;
    // For a Nullable property this is the held type; Nulavel and the Nullable branch of
    // escreveValor switch on it.
    TTipoValor base = TTipoValor::Variant;
    QString nome;    // logical name
    QString chave;   // "name": ready to append
    // The reader matches only entries marked this way, so a later property whose name differs only
    // in case is written but never read back.
    bool primeiro = true;  // first property with this logical name (ignoring case)
};

struct TMetaJson {
    std::vector<TPropJson> props;
    QString chaveClasse;  // "ClassName":"TName"
};

// Each description lives behind a unique_ptr, so it keeps its address when the map rehashes, and
// the returned reference stays valid after the lock is released. Descriptions are never removed.
const TMetaJson& MetaDe(const TInfoClasse& classe) {
    // Shared by every thread (the link's and the window's): guarded.
    static std::mutex trava;
    static std::unordered_map<const TInfoClasse*, std::unique_ptr<TMetaJson>> cache;
    std::lock_guard l(trava);
    auto& m = cache[&classe];
    if (!m) {
        m = std::make_unique<TMetaJson>();
        for (const TPropriedade& p : classe.Propriedades()) {
            TPropJson pj;
            pj.p = &p;
            pj.tipo = p.Tipo().Tipo();
            pj.base = p.Tipo().Base();
            pj.nome = GetNomeLogico(p);
            pj.chave = JsonTexto(pj.nome) + QLatin1Char(':');
            // Quadratic in the number of properties, but done only once per class.
            for (const TPropJson& anterior : m->props)
                if (anterior.nome.toLower() == pj.nome.toLower()) pj.primeiro = false;
            m->props.push_back(std::move(pj));
        }
        // The class-name member is prepared in advance, so a top-level object with comClasse needs
        // a single append for it.
        m->chaveClasse = QStringLiteral("\"ClassName\":") + JsonTexto(classe.Nome());
    }
    return *m;
}

// Matches exactly the word null in any letter case; "nullx" or " null" do not match.
bool ehPalavraNull(QStringView t) { return t.size() == 4 && t.compare(u"null", Qt::CaseInsensitive) == 0; }

// "yyyy-mm-dd[ hh:nn:ss]" of a date-time that is not 0 (DataHoraParaTexto in
// ISO form). A date that this text cannot hold (outside the years 1 to 9999,
// not a number, infinite) is refused: written, it would read back as
// something else.
QString textoDataIso(double v) {
    // Whole days from 1899-12-30 to 0001-01-01 and to 10000-01-01, with a
    // day to spare: beyond them the day number is not even converted.
    constexpr double antesDoAno1 = -693595.0, depoisDoAno9999 = 2958467.0;
    QDate d;
    QTime t;
    if (std::isfinite(v) && v > antesDoAno1 && v < depoisDoAno9999) ParaDataEHora(v, d, t);
    // A value outside the bounds is never converted, so d stays invalid and it raises like an
    // out-of-range year.
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        throw EConvertError(QStringLiteral("Data fora dos anos 1 a 9999 não tem forma em JSON."));
    // Fixed 19-character buffer: 10 for the date and 9 more for the blank and the time. Year 987
    // is written "0987": b[0] gets 987 / 1000 = 0, b[1] gets 9, and dois writes 87.
    char16_t b[19];
    auto dois = [&](int pos, int n) {
        b[pos] = static_cast<char16_t>(u'0' + n / 10);
        b[pos + 1] = static_cast<char16_t>(u'0' + n % 10);
    };
    const int a = d.year();
    b[0] = static_cast<char16_t>(u'0' + a / 1000);
    b[1] = static_cast<char16_t>(u'0' + a / 100 % 10);
    dois(2, a % 100);
    b[4] = u'-';
    dois(5, d.month());
    b[7] = u'-';
    dois(8, d.day());
    // A whole number has no time part and yields only the date.
    if (v - std::trunc(v) == 0.0) return QString(reinterpret_cast<const QChar*>(b), 10);
    // The time separator comes from FormatSettings(), as in DataHoraParaTexto, so this text
    // matches that function's ISO form.
    const char16_t sep = FormatSettings().TimeSeparator.unicode();
    b[10] = u' ';
    dois(11, t.hour());
    b[13] = sep;
    dois(14, t.minute());
    b[16] = sep;
    dois(17, t.second());
    return QString(reinterpret_cast<const QChar*>(b), 19);
}

// ---- writer -------------------------------------------------------------------------------

class TEscritor {
public:
    // Appends to s, which the caller owns; it must outlive the writer.
    TEscritor(QString& s, bool fachada) : s_(s), fachada_(fachada) {}

    void Entidade(const TclEntidade& e, bool aninhado, bool comClasse) {
        // Lists repeat one class: keep the last description at hand.
        const TInfoClasse& classe = e.ClasseInfo();
        // Each entity costs only a pointer comparison; MetaDe and its lock run only when the class
        // changes.
        if (&classe != ultimaClasse_) {
            ultimaClasse_ = &classe;
            ultimaMeta_ = &MetaDe(classe);
        }
        const TMetaJson& m = *ultimaMeta_;
        // Nested objects use ", " between members and top-level ones ","; the class name goes only
        // on entities for which comClasse is set, and nested calls pass false.
        const QLatin1String separador = aninhado ? QLatin1String(", ") : QLatin1String(",");
        s_.append(QLatin1Char('{'));
        bool primeiro = true;
        if (comClasse) {
            s_.append(m.chaveClasse);
            primeiro = false;
        }
        for (const TPropJson& pj : m.props) {
            if (!primeiro) s_.append(separador);
            primeiro = false;
            s_.append(pj.chave);
            try {
                Propriedade(pj, e);
            } catch (const std::exception& ex) {
                // Any failure is rethrown with the property's name, so the message points to the
                // member that could not be written.
                throw Exception(QStringLiteral("Erro no GetValue() da propriedade [%1]\r\n%2").arg(pj.p->Nome(), MensagemDe(ex)));
            }
        }
        s_.append(QLatin1Char('}'));
    }

    // A list at the top: each entity as an outermost object.
    void ListaTopo(const TListaEntidades& l, bool comClasse) {
        s_.append(QLatin1Char('['));
        for (qsizetype i = 0; i < l.Count(); ++i) {
            if (i) s_.append(QLatin1String(", "));
            // Each item is written as a top-level object, with its class name when comClasse is
            // set.
            Entidade(*l.Item(i), false, comClasse);
        }
        s_.append(QLatin1Char(']'));
    }

    void Texto(QStringView t) {
        // In the facade a string that is the word null, in any case, comes out as a bare JSON
        // null; every other string goes through JsonAcrescentaTexto.
        if (fachada_ && ehPalavraNull(t)) s_.append(QLatin1String("null"));
        else JsonAcrescentaTexto(s_, t);
    }

    // A plain date, time or date-time: 0 is the text "null" (a bare null
    // through the facade).
    void DataSimples(double v) {
        if (v == 0.0) s_.append(fachada_ ? QLatin1String("null") : QLatin1String("\"null\""));
        else Texto(textoDataIso(v));
    }

    // Empty and Null variants both give null; unsigned integers are written by QString::number
    // from the unsigned value.
    void Variante(const Variant& v) {
        switch (v.tipo()) {
            case Variant::Tipo::Empty:
            case Variant::Tipo::Null: s_.append(QLatin1String("null")); break;
            case Variant::Tipo::Texto: Texto(v.textoBruto()); break;
            case Variant::Tipo::Booleano: s_.append(v.booleanoBruto() ? QLatin1String("true") : QLatin1String("false")); break;
            case Variant::Tipo::Int8:
            case Variant::Tipo::Int16:
            case Variant::Tipo::Int32:
            case Variant::Tipo::Int64: JsonAcrescentaInteiro(s_, v.inteiroBruto()); break;
            case Variant::Tipo::UInt8:
            case Variant::Tipo::UInt16:
            case Variant::Tipo::UInt32:
            case Variant::Tipo::UInt64: s_.append(QString::number(v.semSinalBruto())); break;
            case Variant::Tipo::Single:
            case Variant::Tipo::Double: JsonAcrescentaReal(s_, v.flutuanteBruto()); break;
            case Variant::Tipo::Moeda: JsonAcrescentaMoeda(s_, v.inteiroBruto()); break;
            case Variant::Tipo::Data: {
                const double d = v.flutuanteBruto();
                // A zero Data variant is a bare null in both modes, unlike a plain date property,
                // which DataSimples writes as the text "null" outside the facade.
                if (d == 0.0) s_.append(QLatin1String("null"));
                else Texto(textoDataIso(d));
                break;
            }
        }
    }

private:
    // Views the property's storage as a Nullable<B>; this holds only when B is the property's base
    // type, which Nulavel picks from pj.base.
    template <class B>
    static const Nullable<B>& N(const void* end) { return *static_cast<const Nullable<B>*>(end); }

    void Propriedade(const TPropJson& pj, const TclEntidade& e) {
        // Raw address of the member; each case casts it to the C++ type that pj.tipo names, so the
        // description and the class layout must agree.
        const void* end = pj.p->Endereco(e);
        switch (pj.tipo) {
            case TTipoValor::String: Texto(*static_cast<const QString*>(end)); return;
            case TTipoValor::Boolean:
                s_.append(*static_cast<const bool*>(end) ? QLatin1String("true") : QLatin1String("false"));
                return;
            case TTipoValor::Integer: JsonAcrescentaInteiro(s_, *static_cast<const qint32*>(end)); return;
            case TTipoValor::Int64: JsonAcrescentaInteiro(s_, *static_cast<const qint64*>(end)); return;
            case TTipoValor::Double: JsonAcrescentaReal(s_, *static_cast<const double*>(end)); return;
            case TTipoValor::Currency: JsonAcrescentaMoeda(s_, static_cast<const Currency*>(end)->dezMilesimos); return;
            case TTipoValor::TDate: DataSimples(static_cast<const TDate*>(end)->valor); return;
            case TTipoValor::TTime: DataSimples(static_cast<const TTime*>(end)->valor); return;
            case TTipoValor::TDateTime: DataSimples(static_cast<const TDateTime*>(end)->valor); return;
            case TTipoValor::Variant: Variante(*static_cast<const Variant*>(end)); return;
            case TTipoValor::Nullable: Nulavel(pj.base, end); return;
            case TTipoValor::Bytes: {
                // Bytes become a JSON array of numbers 0 to 255, one per byte, the form bytesDe
                // reads back.
                const QByteArray& b = *static_cast<const QByteArray*>(end);
                s_.append(QLatin1Char('['));
                for (qsizetype i = 0; i < b.size(); ++i) {
                    if (i) s_.append(QLatin1String(", "));
                    JsonAcrescentaInteiro(s_, static_cast<unsigned char>(b[i]));
                }
                s_.append(QLatin1Char(']'));
                return;
            }
            case TTipoValor::Blob:
                // Always a string, also when the Base64 text is the word null
                // (bytes 9E E9 65): the reader takes no null for a blob.
                JsonAcrescentaTexto(s_, static_cast<const TBlob*>(end)->ToBytesString());
                return;
            case TTipoValor::Objeto: {
                // A null nested object is null; otherwise it is written inline, without its class
                // name.
                const auto o = pj.p->Objeto(e);
                if (!o) s_.append(QLatin1String("null"));
                else Entidade(*o, true, false);
                return;
            }
            case TTipoValor::Lista: {
                // A missing list is null, while an empty one is [].
                const TListaEntidades* l = pj.p->Lista(e);
                if (!l) {
                    s_.append(QLatin1String("null"));
                    return;
                }
                s_.append(QLatin1Char('['));
                for (qsizetype i = 0; i < l->Count(); ++i) {
                    if (i) s_.append(QLatin1String(", "));
                    Entidade(*l->Item(i), true, false);
                }
                s_.append(QLatin1Char(']'));
                return;
            }
        }
    }

    void Nulavel(TTipoValor base, const void* end) {
        // An empty Nullable is null; a Nullable date holding 0 is the empty
        // text (its ISO text).
        switch (base) {
            case TTipoValor::String: {
                const auto& n = N<QString>(end);
                if (!n.FHasValue) break;
                Texto(n.FValue);
                return;
            }
            case TTipoValor::Boolean: {
                const auto& n = N<bool>(end);
                if (!n.FHasValue) break;
                s_.append(n.FValue ? QLatin1String("true") : QLatin1String("false"));
                return;
            }
            case TTipoValor::Integer: {
                const auto& n = N<qint32>(end);
                if (!n.FHasValue) break;
                JsonAcrescentaInteiro(s_, n.FValue);
                return;
            }
            case TTipoValor::Int64: {
                const auto& n = N<qint64>(end);
                if (!n.FHasValue) break;
                JsonAcrescentaInteiro(s_, n.FValue);
                return;
            }
            case TTipoValor::Double: {
                const auto& n = N<double>(end);
                if (!n.FHasValue) break;
                JsonAcrescentaReal(s_, n.FValue);
                return;
            }
            case TTipoValor::Currency: {
                const auto& n = N<Currency>(end);
                if (!n.FHasValue) break;
                JsonAcrescentaMoeda(s_, n.FValue.dezMilesimos);
                return;
            }
            case TTipoValor::TDate:
            case TTipoValor::TTime:
            case TTipoValor::TDateTime: {
                double v = 0.0;
                bool tem = false;
                if (base == TTipoValor::TDate) {
                    tem = N<TDate>(end).FHasValue;
                    v = N<TDate>(end).FValue.valor;
                } else if (base == TTipoValor::TTime) {
                    tem = N<TTime>(end).FHasValue;
                    v = N<TTime>(end).FValue.valor;
                } else {
                    tem = N<TDateTime>(end).FHasValue;
                    v = N<TDateTime>(end).FValue.valor;
                }
                if (!tem) break;
                Texto(v == 0.0 ? QString() : textoDataIso(v));
                return;
            }
            // A Nullable with any other base, such as Variant, is written as null.
            default: break;
        }
        s_.append(QLatin1String("null"));
    }

    QString& s_;
    bool fachada_;
    const TInfoClasse* ultimaClasse_ = nullptr;
    const TMetaJson* ultimaMeta_ = nullptr;
};

QString escreve(const TclEntidade* e, bool comClasse, bool fachada) {
    // A null entity is the JSON null; the reserve sizes only limit reallocations and do not bound
    // the output.
    if (!e) return QStringLiteral("null");
    QString s;
    s.reserve(512);
    TEscritor(s, fachada).Entidade(*e, false, comClasse);
    return s;
}

QString escreveLista(const TListaEntidades& l, bool comClasse, bool fachada) {
    QString s;
    s.reserve(64 + l.Count() * 384);
    TEscritor(s, fachada).ListaTopo(l, comClasse);
    return s;
}

// ---- reader ------------------------------------------------------------------------------

// Variant type code of a value, as the platform's messages give it.
int codigoVariant(const TJsonValor& v) {
    switch (v.tipo()) {
        case TJsonValor::Tipo::Nulo: return 1;
        case TJsonValor::Tipo::Real: return 5;
        case TJsonValor::Tipo::Booleano: return 11;
        case TJsonValor::Tipo::Inteiro: return 20;
        case TJsonValor::Tipo::Texto: return 258;
        case TJsonValor::Tipo::Documento: return 0x010F;
    }
    return 0;
}

// Raised when a member meant for an object or a list, or a list element, is not a JSON document.
[[noreturn]] void falhaNaoDocumento(const TJsonValor& v) {
    throw EJsonBrException(QStringLiteral("JSONBrVariantData.Data(%1<>JSONVariant)").arg(codigoVariant(v)));
}

Variant paraVariant(const TJsonValor& v) {
    switch (v.tipo()) {
        case TJsonValor::Tipo::Nulo: return Variant::Null();
        case TJsonValor::Tipo::Booleano: return Variant(v.Booleano());
        case TJsonValor::Tipo::Inteiro: return Variant(v.Inteiro());
        case TJsonValor::Tipo::Real: return Variant(v.Real());
        case TJsonValor::Tipo::Texto: return Variant(v.Texto());
        // A nested document becomes its JSON text, so a Variant property can hold an object or an
        // array as a string.
        case TJsonValor::Tipo::Documento: return Variant(v.TextoDoValor());
    }
    return Variant();
}

[[noreturn]] void moedaNaoCabe(const TJsonValor& v) {
    throw EValorNaoCabe(TFalhaConversao{v.Token(), false, Variant::DescricaoTipo(Variant::Tipo::Moeda), QString()});
}

// Exact currency value of a number (integers and the number as written).
Currency moedaDe(const TJsonValor& v) {
    // An integer becomes ten-thousandths by multiplying by 10000, so it is checked against the
    // qint64 limits divided by 10000 first: 3 gives 30000, and anything above 922337203685477
    // raises.
    if (v.tipo() == TJsonValor::Tipo::Inteiro) {
        const qint64 i = v.Inteiro();
        if (i > std::numeric_limits<qint64>::max() / 10000 || i < std::numeric_limits<qint64>::min() / 10000)
            moedaNaoCabe(v);
        return Currency::DeDezMilesimos(i * 10000);
    }
    if (v.tipo() == TJsonValor::Tipo::Real) {
        qint64 m = 0;
        // A real is parsed from its token as written rather than from the double, so its decimals
        // are kept exactly; a token that does not fit raises.
        if (!JsonLeMoeda(v.Token(), m)) moedaNaoCabe(v);
        return Currency::DeDezMilesimos(m);
    }
    // Any other kind goes through the Variant conversion.
    return paraVariant(v).ParaMoeda();
}

QByteArray bytesDe(const TJsonValor& v) {
    QString t = v.TextoDoValor();
    // Brackets and quotes are stripped from the value's text and the rest is split on commas: "[1,
    // 255]" gives the bytes 01 FF, an empty array gives no bytes, and 256 or -1 raises.
    t.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    QByteArray r;
    if (t.trimmed().isEmpty()) return r;
    for (const QString& parte : t.split(QLatin1Char(','))) {
        const qint32 n = Variant(parte.trimmed()).ParaInt32();
        if (n < 0 || n > 255)
            throw EValorNaoCabe(
                TFalhaConversao{QString::number(n), false, QStringLiteral("byte (0 a 255)"), QString()});
        r.append(static_cast<char>(n));
    }
    return r;
}

// Writes one value into a property of the scratch copy. False when the
// property takes nothing from it (an integer from an empty text).
bool escreveValor(const TPropriedade& p, TclEntidade& r, const TJsonValor& v) {
    // Writes into the scratch instance only, never into the target.
    void* end = p.Endereco(r);
    const bool nulo = v.EhNulo();
    switch (p.Tipo().Tipo()) {
        case TTipoValor::Integer:
            // An empty text leaves an integer unset and returns false, so no copy is planned and
            // the target keeps its value.
            if (v.tipo() == TJsonValor::Tipo::Texto && v.Texto().isEmpty()) return false;
            *static_cast<qint32*>(end) = paraVariant(v).ParaInt32();
            return true;
        case TTipoValor::Int64:
            if (v.tipo() == TJsonValor::Tipo::Texto && v.Texto().isEmpty()) return false;
            *static_cast<qint64*>(end) = paraVariant(v).ParaInt64();
            return true;
        case TTipoValor::String:
            *static_cast<QString*>(end) = nulo ? QString() : paraVariant(v).ParaTexto();
            return true;
        case TTipoValor::Boolean: *static_cast<bool*>(end) = paraVariant(v).ParaBooleano(); return true;
        case TTipoValor::TDateTime:
            *static_cast<TDateTime*>(end) = TDateTime(nulo ? 0.0 : TextoParaDataHora(v.TextoDoValor()));
            return true;
        case TTipoValor::TDate:
            *static_cast<TDate*>(end) = TDate(nulo ? 0.0 : TextoParaDataHora(v.TextoDoValor()));
            return true;
        case TTipoValor::TTime:
            *static_cast<TTime*>(end) = TTime(nulo ? 0.0 : TextoParaDataHora(v.TextoDoValor()));
            return true;
        case TTipoValor::Double: *static_cast<double*>(end) = nulo ? 0.0 : paraVariant(v).ParaDouble(); return true;
        case TTipoValor::Currency: *static_cast<Currency*>(end) = nulo ? Currency() : moedaDe(v); return true;
        case TTipoValor::Variant: *static_cast<Variant*>(end) = paraVariant(v); return true;
        case TTipoValor::Bytes: *static_cast<QByteArray*>(end) = bytesDe(v); return true;
        case TTipoValor::Blob:
            // A null blob raises instead of clearing the property, matching the writer, which
            // never writes a blob as null.
            if (nulo)
                throw EValorInvalido(
                    TFalhaConversao{QString(), true, Variant::DescricaoTipo(Variant::Tipo::Texto), QString()});
            static_cast<TBlob*>(end)->ToStringBytes(v.TextoDoValor());
            return true;
        case TTipoValor::Nullable: {
            Variant valor;
            if (!nulo) {
                const bool numero = v.tipo() == TJsonValor::Tipo::Inteiro || v.tipo() == TJsonValor::Tipo::Real;
                // A Nullable currency read from a number takes the exact path of moedaDe rather
                // than passing through a double.
                if (p.Tipo().Base() == TTipoValor::Currency && numero) valor = Variant(moedaDe(v));
                else valor = paraVariant(v);
            } else {
                valor = Variant::Null();
            }
            SetNullableVariant(p, &r, p.Tipo(), valor);
            return true;
        }
        // Objects and lists are handled by TPlano::Membro and return false here.
        case TTipoValor::Objeto:
        case TTipoValor::Lista: break;
    }
    return false;
}

// What reading a document into an object will change, worked out before
// anything changes.
class TPlano {
public:
    explicit TPlano(TclEntidade& alvo) : alvo_(alvo) {}

    // False when the document is not an object (nothing to do).
    bool Monta(const TJsonData& doc) {
        // Arrays and other kinds return false with nothing planned.
        if (doc.Kind() != TJsonTypeKind::jtkObject) return false;
        const TMetaJson& m = MetaDe(alvo_.ClasseInfo());
        // dica is the index after the last match, so members written in property order are each
        // found on the first try.
        size_t dica = 0;
        const auto& nomes = doc.Names();
        const auto& valores = doc.Values();
        for (size_t i = 0; i < nomes.size(); ++i) {
            const TPropJson* pj = Busca(m, nomes[i], dica);
            // Members with no matching property are ignored.
            if (!pj) continue;
            try {
                Membro(*pj, valores[i]);
            } catch (const std::exception& ex) {
                throw Exception(QStringLiteral("Erro no SetValue() da propriedade [%1]\r\n%2").arg(pj->p->Nome(), MensagemDe(ex)));
            }
        }
        return true;
    }

    // Runs the planned actions in document order. Call it once, after Monta returned true, because
    // list items are moved out. A member that appears twice in the document is copied twice from
    // the same scratch value, which holds the last one read.
    void Aplica() {
        for (Acao& a : acoes_) {
            switch (a.tipo) {
                case Acao::Copia: a.p->CopiaValor(*rascunho_, alvo_); break;
                case Acao::Aninhado: a.aninhado->Aplica(); break;
                case Acao::Lista:
                    // List contents are replaced as a whole: cleared, then filled with the items
                    // built during Monta.
                    a.lista->Clear();
                    for (auto& item : a.itens) a.lista->Adiciona(std::move(item));
                    break;
            }
        }
    }

private:
    // One planned change: Copia uses p, Aninhado uses aninhado, and Lista uses lista and itens.
    struct Acao {
        enum Tipo { Copia, Aninhado, Lista } tipo;
        explicit Acao(Tipo t) : tipo(t) {}
        const TPropriedade* p = nullptr;
        std::unique_ptr<TPlano> aninhado;
        TListaEntidades* lista = nullptr;
        std::vector<std::unique_ptr<TclEntidade>> itens;
    };

    // Only entries marked primeiro match, ignoring case; when the hint misses, the whole list is
    // searched and the hint moves past the match.
    static const TPropJson* Busca(const TMetaJson& m, const QString& nome, size_t& dica) {
        // Peers write the members in property order: try the next one first.
        if (dica < m.props.size()) {
            const TPropJson& pj = m.props[dica];
            if (pj.primeiro && pj.nome.compare(nome, Qt::CaseInsensitive) == 0) {
                ++dica;
                return &pj;
            }
        }
        for (size_t i = 0; i < m.props.size(); ++i) {
            const TPropJson& pj = m.props[i];
            if (pj.primeiro && pj.nome.compare(nome, Qt::CaseInsensitive) == 0) {
                dica = i + 1;
                return &pj;
            }
        }
        return nullptr;
    }

    void Membro(const TPropJson& pj, const TJsonValor& v) {
        const TPropriedade& p = *pj.p;
        if (pj.tipo == TTipoValor::Objeto) {
            const std::shared_ptr<TclEntidade> objeto = p.Objeto(alvo_);
            if (!objeto) return;  // the reader never creates nested objects
            // A member that is not a document raises; an array given for an object is skipped,
            // since Monta returns false for it.
            if (!v.EhDocumento()) falhaNaoDocumento(v);
            auto plano = std::make_unique<TPlano>(*objeto);
            if (!plano->Monta(v.Documento())) return;
            Acao a(Acao::Aninhado);
            a.aninhado = std::move(plano);
            acoes_.push_back(std::move(a));
            return;
        }
        if (pj.tipo == TTipoValor::Lista) {
            TListaEntidades* lista = p.Lista(alvo_);
            // A missing list ignores the member, and a document that is not an array is skipped
            // without change.
            if (!lista) return;
            if (!v.EhDocumento()) falhaNaoDocumento(v);
            if (v.Documento().Kind() != TJsonTypeKind::jtkArray) return;
            Acao a(Acao::Lista);
            a.lista = lista;
            // Items are built and filled now, before anything in the target changes.
            a.itens = Itens(v.Documento(), lista->ClasseItem());
            acoes_.push_back(std::move(a));
            return;
        }
        // The scratch instance is created on the first scalar member. Properties absent from the
        // document are never copied, so the target keeps their values.
        if (!rascunho_) rascunho_ = alvo_.ClasseInfo().Cria();
        if (escreveValor(p, *rascunho_, v)) {
            Acao a(Acao::Copia);
            a.p = &p;
            acoes_.push_back(std::move(a));
        }
    }

public:
    // New entries for a list, one per element; an element of another kind of
    // document ends the list there.
    static std::vector<std::unique_ptr<TclEntidade>> Itens(const TJsonData& array, const TInfoClasse& classe) {
        std::vector<std::unique_ptr<TclEntidade>> itens;
        for (const TJsonValor& elemento : array.Values()) {
            // A non-document element raises; an element document that is not an object ends the
            // list, keeping the items read before it.
            if (!elemento.EhDocumento()) falhaNaoDocumento(elemento);
            std::unique_ptr<TclEntidade> item = classe.Cria();
            TPlano plano(*item);
            if (!plano.Monta(elemento.Documento())) break;
            // A new item is not part of the target, so its plan is applied at once.
            plano.Aplica();
            itens.push_back(std::move(item));
        }
        return itens;
    }

private:
    TclEntidade& alvo_;
    std::unique_ptr<TclEntidade> rascunho_;  // a fresh instance that takes the new values first
    // Actions in the order their members appear in the document.
    std::vector<Acao> acoes_;
};

}  // namespace

QString TJsonBrObject::ObjectToJson(const TclEntidade* AObject, bool AStoreClassName) {
    return escreve(AObject, AStoreClassName, false);
}
QString TJsonBrObject::ObjectToJson(const TListaEntidades& AObjectList, bool AStoreClassName) {
    return escreveLista(AObjectList, AStoreClassName, false);
}
QString TJsonBrObject::ObjectToJsonFachada(const TclEntidade* AObject, bool AStoreClassName) {
    return escreve(AObject, AStoreClassName, true);
}
QString TJsonBrObject::ObjectToJsonFachada(const TListaEntidades& AObjectList, bool AStoreClassName) {
    return escreveLista(AObjectList, AStoreClassName, true);
}

// Plans first and applies after, so if Monta throws, AObject is unchanged; false when the document
// is not an object.
bool TJsonBrObject::ToObject(const TJsonData& ADoc, TclEntidade& AObject) {
    TPlano plano(AObject);
    if (!plano.Monta(ADoc)) return false;
    plano.Aplica();
    return true;
}

bool TJsonBrObject::JsonToObject(TclEntidade* AObject, QStringView AJson) {
    // A null object returns false before any parsing.
    if (!AObject) return false;
    const TJsonData doc(AJson);
    return ToObject(doc, *AObject);
}

// All items are built before the list is cleared, so a failure leaves the list as it was; a
// document that is not an array returns false without change.
bool TJsonBrObject::JsonToObject(TListaEntidades& AList, QStringView AJson) {
    const TJsonData doc(AJson);
    if (doc.Kind() != TJsonTypeKind::jtkArray) return false;
    auto itens = TPlano::Itens(doc, AList.ClasseItem());
    AList.Clear();
    for (auto& item : itens) AList.Adiciona(std::move(item));
    return true;
}

// Appends to the existing list without clearing it. Items are added one by one, so a non-object
// element returns false, and a failure raises, with the earlier items already added.
bool TJsonBrObject::JsonToObjectListEm(TListaEntidades& lista, QStringView json) {
    const TJsonData doc(json);
    if (doc.Kind() != TJsonTypeKind::jtkArray) return false;
    for (const TJsonValor& elemento : doc.Values()) {
        if (!elemento.EhDocumento()) falhaNaoDocumento(elemento);
        std::unique_ptr<TclEntidade> item = lista.ClasseItem().Cria();
        if (!ToObject(elemento.Documento(), *item)) return false;
        lista.Adiciona(std::move(item));
    }
    return true;
}

QString TJsonBrObject::ValueToJson(const Variant& AValue) {
    QString s;
    // Uses the non-facade writer, so a text that is the word null stays a string.
    TEscritor(s, false).Variante(AValue);
    return s;
}

// Every element is written as a string; the facade null rule does not apply.
QString TJsonBrObject::DynArrayStringToJson(const QStringList& AValue) {
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        if (i) s.append(QLatin1String(", "));
        JsonAcrescentaTexto(s, AValue[i]);
    }
    return s + QLatin1Char(']');
}

QString TJsonBrObject::DynArrayIntegerToJson(const QList<qint32>& AValue) {
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        if (i) s.append(QLatin1String(", "));
        JsonAcrescentaInteiro(s, AValue[i]);
    }
    return s + QLatin1Char(']');
}

QString TJsonBrObject::DynArrayDoubleToJson(const QList<double>& AValue) {
    QString s = QStringLiteral("[");
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        if (i) s.append(QLatin1String(", "));
        JsonAcrescentaReal(s, AValue[i]);
    }
    return s + QLatin1Char(']');
}

// Builds a document from the values, which are moved in, and wraps it as a single value.
TJsonValor TJsonBrObject::JsonVariant(std::vector<TJsonValor> AValues) {
    TJsonData d;
    d.InitFrom(std::move(AValues));
    return TJsonValor(std::move(d));
}
