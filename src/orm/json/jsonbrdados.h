#pragma once
// The JSON document of the layer: an ordered object (members in the order they
// appear, duplicates kept) or array, with its reader and its writer. Qt Core
// only, so the reader can be fuzzed on its own.
//
//   TJsonData d(u"{\"a\":1, b=[true, \"x\"], \"a\":2.50}");
//   d.Kind();                  // jtkObject
//   d.Names();                 // a, b, a
//   d.Values()[2].Token();     // "2.50" (the number as written)
//   d.ToJson();                // {"a":1, "b":[true, "x"], "a":2.5}
//
// Reading accepts what the family's peers write: blanks (any character up to
// code 32) between tokens, member names as strings or bare names (a letter,
// "_" or "$", then letters, digits or "_"), ":" or "=" after a name. It
// refuses anything malformed (truncated text, text after the value, an
// unterminated string, an unknown escape or a lone surrogate, a bad number,
// nesting deeper than NivelMaximoJson) with EJsonBrException, whose message
// gives the 1-based position of the fault.
#include "plataforma/excecao.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

class EJsonBrException : public Exception {
public:
    using Exception::Exception;
};

constexpr int NivelMaximoJson = 200;

enum class TJsonTypeKind : quint8 { jtkUndefined, jtkObject, jtkArray };

class TJsonData;

// One value: null, Boolean, 64-bit integer, double (with its token), string
// or a nested document.
class TJsonValor {
public:
    enum class Tipo : quint8 { Nulo, Booleano, Inteiro, Real, Texto, Documento };

    TJsonValor() = default;  // null
    explicit TJsonValor(bool b) : tipo_(Tipo::Booleano), b_(b) {}
    explicit TJsonValor(qint64 i) : tipo_(Tipo::Inteiro), i_(i) {}
    explicit TJsonValor(int i) : tipo_(Tipo::Inteiro), i_(i) {}
    explicit TJsonValor(QString texto) : tipo_(Tipo::Texto), texto_(std::move(texto)) {}
    explicit TJsonValor(const char* texto) : tipo_(Tipo::Texto), texto_(QString::fromUtf8(texto)) {}
    explicit TJsonValor(TJsonData documento);
    explicit TJsonValor(std::shared_ptr<TJsonData> documento) : tipo_(Tipo::Documento), doc_(std::move(documento)) {}
    // A double; `token` is the number as written (empty: written by the layer).
    static TJsonValor Real(double d, QString token = QString()) {
        TJsonValor v;
        v.tipo_ = Tipo::Real;
        v.d_ = d;
        v.texto_ = std::move(token);
        return v;
    }

    Tipo tipo() const { return tipo_; }
    bool EhNulo() const { return tipo_ == Tipo::Nulo; }
    bool EhDocumento() const { return tipo_ == Tipo::Documento; }
    bool Booleano() const { return b_; }
    qint64 Inteiro() const { return i_; }
    double Real() const { return tipo_ == Tipo::Inteiro ? static_cast<double>(i_) : d_; }
    const QString& Texto() const { return texto_; }  // Texto only
    // The number as written in the text (integers: their digits).
    QString Token() const;
    const TJsonData& Documento() const { return *doc_; }
    TJsonData& Documento() { return *doc_; }
    std::shared_ptr<TJsonData> PonteiroDocumento() const { return doc_; }

    // "The value's text": a string as it is, a number's digits, "True" or
    // "False", empty for null, a document's JSON text.
    QString TextoDoValor() const;
    // JSON text of the value (documents by TJsonData::ToJson).
    void AcrescentaJson(QString& s) const;
    QString ToJson() const;

private:
    Tipo tipo_ = Tipo::Nulo;
    bool b_ = false;
    qint64 i_ = 0;
    double d_ = 0.0;
    QString texto_;
    std::shared_ptr<TJsonData> doc_;
};

class TJsonData {
public:
    TJsonData() = default;  // kind undefined
    // Parses the text (see Init).
    explicit TJsonData(QStringView json) { Init(json); }

    // Empty, kind undefined.
    void Init();
    // Parses the text: an object or array is kept; the text null gives an
    // empty object; any other complete value (a scalar) gives an empty
    // document of undefined kind. Malformed text raises EJsonBrException and
    // leaves this document as it was.
    void Init(QStringView json);
    // An array over the values.
    void InitFrom(std::vector<TJsonValor> valores);
    void Clear() { Init(); }
    // Init, then true when the text was an object or an array.
    bool FromJson(QStringView json);

    TJsonTypeKind Kind() const { return kind_; }
    int Count() const { return static_cast<int>(valores_.size()); }
    const std::vector<QString>& Names() const { return nomes_; }
    const std::vector<TJsonValor>& Values() const { return valores_; }
    std::vector<TJsonValor>& Values() { return valores_; }

    // Appends an item (an undefined document becomes an array); on an object
    // raises "AddValue() over object".
    void AddValue(TJsonValor valor);
    // Appends a member (an undefined document becomes an object); on an array
    // raises "AddNameValue(name) over array".
    void AddNameValue(QString nome, TJsonValor valor);
    // Position of the first member named exactly `nome`; -1 when none.
    int NameIndex(QStringView nome) const;
    // Value of the first member named `nome`; null when there is none.
    const TJsonValor& GetProperty(QStringView nome) const;
    // An existing member gets the value's text (stored as a string); a new
    // name is added. An empty name raises "Unexpected Value['']".
    void SetProperty(const QString& nome, const TJsonValor& valor);

    // Object: "{" + "name":value joined by ", " + "}"; array: "[" + items
    // joined by ", " + "]"; undefined: null.
    QString ToJson() const;
    void AcrescentaJson(QString& s) const;

private:
    friend class TLeitorJson;
    void Adota(TJsonValor v);
    TJsonTypeKind kind_ = TJsonTypeKind::jtkUndefined;
    std::vector<QString> nomes_;
    std::vector<TJsonValor> valores_;
};

// The value of a JSON text: a document for an object or array, a plain value
// for a scalar. Malformed text raises EJsonBrException.
TJsonValor LeValorJson(QStringView json);
// SetProperty on a value that must hold a document: anything else raises
// "Unexpected Value[] access" (with an empty name "Unexpected Value['']").
void DefinePropriedade(TJsonValor& alvo, const QString& nome, const TJsonValor& valor);
