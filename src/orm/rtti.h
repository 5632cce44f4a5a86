#pragma once
// Run-time description of the entity classes (C++ has no reflection).
//
// Each entity class describes itself once, in a static table built from member
// pointers in declaration order, with its mapping attributes (orm/clAtributo.h)
// as values:
//
//   class TMesa : public TclEntidade {
//   public:
//       qint32 Codmesa = 0;
//       QString Nome;
//       std::shared_ptr<TPedido> Pedido;
//       static const TInfoClasse& Info();
//       const TInfoClasse& ClasseInfo() const override { return Info(); }
//   };
//
//   const TInfoClasse& TMesa::Info() {
//       static const TInfoClasse info = TDescreve<TMesa>("TMesa")
//           .Atributos(Tabela("mesa", "", "m"))
//           .Prop("Codmesa", &TMesa::Codmesa, Campo("codmesa", "", "m"), PKPg())
//           .Prop("Nome", &TMesa::Nome, Campo("nome", "", "m"), FormatField(10, 0))
//           .Prop("Pedido", &TMesa::Pedido, Campo("pedido", ""), IgnorePg(), IgnoreMy());
//       return info;
//   }
//
// Reading the table (what the mapper, descriptors, SQL builder and JSON layer do):
//
//   const TInfoClasse& c = TMesa::Info();          // or entidade.ClasseInfo()
//   c.Nome();                                       // "TMesa"
//   c.Atributos();                                  // class attributes, attachment order
//   for (const TPropriedade& p : c.Propriedades()) { // declaration order
//       p.Nome();                                   // "Codmesa"
//       p.Tipo().Tipo();                            // TTipoValor::Integer
//       p.Tipo().Base();                            // kind inside a Nullable (else = Tipo())
//       p.Tipo().Grupo();                           // TGrupoTipo::Inteiro (Nullable: Registro)
//       p.Tipo().Nome();                            // "Integer", "Nullable<System.TDateTime>", "TPedido"
//       p.Gravavel();                               // writable (always true for data members)
//       p.Atributos();                              // attachment order
//       Variant v = p.GetValor(mesa);               // Nullable: ToVariant (Null when empty)
//       p.SetValor(mesa, Variant(7));               // Variant conversion to the member's type
//       qint32* cod = p.Ponteiro<qint32>(mesa);     // typed; nullptr when the type differs
//   }
//   std::unique_ptr<TclEntidade> nova = c.Cria();   // factory
//   const TPropriedade* p = c.Propriedade("Nome");  // by declared name (exact)
//
// Value kinds of a member type:
//   QString String | bool Boolean | qint32 Integer | qint64 Int64 | double Double
//   Currency Currency | TDate | TTime | TDateTime | Variant | Nullable<one of
//   these but Variant> Nullable | QByteArray Bytes | TBlob Blob |
//   std::shared_ptr<E> Objeto (E an entity) | std::shared_ptr<TObjectList<E>> Lista.
// GetValor/SetValor refuse Objeto, Lista, Bytes and Blob (EVariantTypeCastError
// "Invalid variant type conversion"); reach them through Objeto()/Lista()/
// Ponteiro<>(). Nested objects and lists are shared pointers: copying a
// property (CopiaValor) shares the nested object, it does not duplicate it.
#include "orm/clAtributo.h"
#include "orm/clBlob.h"
#include "orm/clNullable.h"
#include "plataforma/datahora.h"
#include "plataforma/moeda.h"
#include "plataforma/variante.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <type_traits>
#include <vector>

class TclEntidade;
class TInfoClasse;
class TListaEntidades;
template <class T> class TObjectList;

// Exact value type of a property.
enum class TTipoValor : quint8 {
    String, Boolean, Integer, Int64, Double, Currency, TDate, TTime, TDateTime, Variant,
    Nullable,  // Nullable<Base>
    Bytes,     // dynamic byte array
    Blob,      // TBlob (a record: bytes with their Base64 text)
    Objeto,    // nested entity (shared pointer)
    Lista,     // owning list of entities (shared pointer)
};

// Kind group of a value type, as the mapping routines tell them apart.
enum class TGrupoTipo : quint8 {
    Texto,          // String
    Variante,       // Variant
    Inteiro,        // Integer
    Inteiro64,      // Int64
    Flutuante,      // Double, Currency, TDate, TTime, TDateTime
    Enumeracao,     // Boolean
    Registro,       // Nullable<...>, TBlob
    ArrayDinamico,  // Bytes
    Outro,          // Objeto, Lista
};

// Type description of a property.
class TInfoTipo {
public:
    constexpr TInfoTipo() = default;
    constexpr TInfoTipo(TTipoValor tipo, TTipoValor base, const TInfoClasse& (*classe)() = nullptr)
        : tipo_(tipo), base_(base), classe_(classe) {}

    TTipoValor Tipo() const { return tipo_; }
    // For Nullable the type inside; otherwise the same as Tipo().
    TTipoValor Base() const { return base_; }
    bool EhNullable() const { return tipo_ == TTipoValor::Nullable; }
    TGrupoTipo Grupo() const { return GrupoDe(tipo_); }
    // Full type name: "Integer", "string", "Nullable<System.TDateTime>",
    // "TPedido", "TObjectList<TProdutoPedido>", "TBytes", "TBlob".
    QString Nome() const;
    // Entity class of an Objeto, or of the items of a Lista; nullptr otherwise.
    const TInfoClasse* Classe() const { return classe_ ? &classe_() : nullptr; }

    static TGrupoTipo GrupoDe(TTipoValor t);
    static QString NomeDe(TTipoValor t);  // name of a plain (non-Nullable) kind

private:
    TTipoValor tipo_ = TTipoValor::Variant;
    TTipoValor base_ = TTipoValor::Variant;
    const TInfoClasse& (*classe_)() = nullptr;
};

// ---- member type traits -----------------------------------------------------
template <class M> struct TracoTipo;  // no specialisation: not a property type
#define PAVIK_TRACO(Tipo_, Valor_) \
    template <> struct TracoTipo<Tipo_> { static constexpr TInfoTipo info() { return {TTipoValor::Valor_, TTipoValor::Valor_}; } };
PAVIK_TRACO(QString, String)
PAVIK_TRACO(bool, Boolean)
PAVIK_TRACO(qint32, Integer)
PAVIK_TRACO(qint64, Int64)
PAVIK_TRACO(double, Double)
PAVIK_TRACO(Currency, Currency)
PAVIK_TRACO(TDate, TDate)
PAVIK_TRACO(TTime, TTime)
PAVIK_TRACO(TDateTime, TDateTime)
PAVIK_TRACO(Variant, Variant)
PAVIK_TRACO(QByteArray, Bytes)
PAVIK_TRACO(TBlob, Blob)
#undef PAVIK_TRACO
template <class B> struct TracoTipo<Nullable<B>> {
    static constexpr TInfoTipo info() { return {TTipoValor::Nullable, TracoTipo<B>::info().Tipo()}; }
};
template <class E> struct TracoTipo<std::shared_ptr<E>> {
    static_assert(std::is_base_of_v<TclEntidade, E>, "nested objects must be entities");
    static TInfoTipo info() { return {TTipoValor::Objeto, TTipoValor::Objeto, &E::Info}; }
};
template <class E> struct TracoTipo<std::shared_ptr<TObjectList<E>>> {
    static TInfoTipo info() { return {TTipoValor::Lista, TTipoValor::Lista, &E::Info}; }
};

// ---- property ---------------------------------------------------------------
namespace rtti_detalhe {
template <class M> struct EhObjeto : std::false_type {};
template <class E> struct EhObjeto<std::shared_ptr<E>> : std::true_type { using Tipo = E; };
template <class E> struct EhObjeto<std::shared_ptr<TObjectList<E>>> : std::false_type {};
template <class M> struct EhLista : std::false_type {};
template <class E> struct EhLista<std::shared_ptr<TObjectList<E>>> : std::true_type {};

[[noreturn]] void FalhaClasse();

// Reaches one member of an entity instance.
class TAcessor {
public:
    virtual ~TAcessor() = default;
    virtual void* Endereco(TclEntidade& e) const = 0;
    virtual const void* Endereco(const TclEntidade& e) const = 0;
    virtual void Copia(const TclEntidade& origem, TclEntidade& destino) const = 0;
    virtual std::shared_ptr<TclEntidade> Objeto(const TclEntidade&) const { return nullptr; }
    virtual void DefineObjeto(TclEntidade&, std::shared_ptr<TclEntidade>) const { FalhaClasse(); }
    virtual TListaEntidades* Lista(const TclEntidade&) const { return nullptr; }
};

template <class C, class M>
class TAcessorMembro final : public TAcessor {
public:
    explicit TAcessorMembro(M C::*membro) : membro_(membro) {}
    void* Endereco(TclEntidade& e) const override { return &(static_cast<C&>(e).*membro_); }
    const void* Endereco(const TclEntidade& e) const override { return &(static_cast<const C&>(e).*membro_); }
    void Copia(const TclEntidade& o, TclEntidade& d) const override {
        static_cast<C&>(d).*membro_ = static_cast<const C&>(o).*membro_;
    }
    std::shared_ptr<TclEntidade> Objeto(const TclEntidade& e) const override {
        if constexpr (EhObjeto<M>::value) return static_cast<const C&>(e).*membro_;
        else return nullptr;
    }
    void DefineObjeto(TclEntidade& e, std::shared_ptr<TclEntidade> objeto) const override {
        if constexpr (EhObjeto<M>::value) {
            auto tipado = std::dynamic_pointer_cast<typename EhObjeto<M>::Tipo>(objeto);
            if (objeto && !tipado) FalhaClasse();
            static_cast<C&>(e).*membro_ = std::move(tipado);
        } else {
            FalhaClasse();
        }
    }
    TListaEntidades* Lista(const TclEntidade& e) const override {
        if constexpr (EhLista<M>::value) return (static_cast<const C&>(e).*membro_).get();
        else return nullptr;
    }

private:
    M C::*membro_;
};
}  // namespace rtti_detalhe

class TPropriedade {
public:
    TPropriedade(QString nome, TInfoTipo tipo, TListaAtributos atributos,
                 std::shared_ptr<const rtti_detalhe::TAcessor> acessor)
        : nome_(std::move(nome)), tipo_(tipo), atributos_(std::move(atributos)), acessor_(std::move(acessor)) {}

    const QString& Nome() const { return nome_; }
    const TInfoTipo& Tipo() const { return tipo_; }
    bool Gravavel() const { return true; }
    const TListaAtributos& Atributos() const { return atributos_; }

    // The value as a Variant: plain kinds as their Variant (dates as date
    // Variants), Nullable through ToVariant. Objeto, Lista, Bytes, Blob raise.
    Variant GetValor(const TclEntidade& e) const;
    // Writes a Variant: plain kinds through the Variant's conversions
    // (ParaInt32, ParaTexto, ...), Nullable through Nullable<T>(Variant)
    // (strict). On error the property is unchanged. Objeto, Lista, Bytes and
    // Blob raise.
    void SetValor(TclEntidade& e, const Variant& v) const;

    // Typed access: the member when its type is exactly V, else nullptr.
    template <class V> V* Ponteiro(TclEntidade& e) const {
        return Confere<V>() ? static_cast<V*>(acessor_->Endereco(e)) : nullptr;
    }
    template <class V> const V* Ponteiro(const TclEntidade& e) const {
        return Confere<V>() ? static_cast<const V*>(acessor_->Endereco(e)) : nullptr;
    }
    // Raw address of the member (type given by Tipo()).
    void* Endereco(TclEntidade& e) const { return acessor_->Endereco(e); }
    const void* Endereco(const TclEntidade& e) const { return acessor_->Endereco(e); }

    // Objeto: the nested entity (nullptr when absent or not an Objeto).
    std::shared_ptr<TclEntidade> Objeto(const TclEntidade& e) const { return acessor_->Objeto(e); }
    // Objeto: sets (or with nullptr clears) the nested entity; an object of
    // another class, or a property that is no Objeto, raises "Invalid class
    // typecast".
    void DefineObjeto(TclEntidade& e, std::shared_ptr<TclEntidade> objeto) const {
        acessor_->DefineObjeto(e, std::move(objeto));
    }
    // Lista: the list (nullptr when absent or not a Lista).
    TListaEntidades* Lista(const TclEntidade& e) const { return acessor_->Lista(e); }

    // Copies this member from one instance to another of the same class
    // (nested objects and lists are shared, not duplicated).
    void CopiaValor(const TclEntidade& origem, TclEntidade& destino) const { acessor_->Copia(origem, destino); }

private:
    template <class V> bool Confere() const {
        const TInfoTipo t = TracoTipo<V>::info();
        return t.Tipo() == tipo_.Tipo() && t.Base() == tipo_.Base() &&
               (tipo_.Classe() == nullptr || t.Classe() == tipo_.Classe());
    }

    QString nome_;
    TInfoTipo tipo_;
    TListaAtributos atributos_;
    std::shared_ptr<const rtti_detalhe::TAcessor> acessor_;
};

// ---- class ------------------------------------------------------------------
class TInfoClasse {
public:
    using Fabrica = std::unique_ptr<TclEntidade> (*)();

    TInfoClasse(QString nome, TListaAtributos atributos, std::vector<TPropriedade> propriedades, Fabrica fabrica)
        : nome_(std::move(nome)), atributos_(std::move(atributos)), propriedades_(std::move(propriedades)),
          fabrica_(fabrica) {}

    const QString& Nome() const { return nome_; }
    const TListaAtributos& Atributos() const { return atributos_; }
    // Declaration order.
    const std::vector<TPropriedade>& Propriedades() const { return propriedades_; }
    // By declared name, exactly; nullptr when there is none.
    const TPropriedade* Propriedade(const QString& nome) const;
    // A new instance in its initial state.
    std::unique_ptr<TclEntidade> Cria() const { return fabrica_(); }

private:
    QString nome_;
    TListaAtributos atributos_;
    std::vector<TPropriedade> propriedades_;
    Fabrica fabrica_;
};

// Builder of a class description (see the example at the top).
template <class C>
class TDescreve {
public:
    explicit TDescreve(QString nome) : nome_(std::move(nome)) {}

    template <class... A> TDescreve& Atributos(A&&... atributos) {
        (atributos_.push_back(std::make_shared<const std::decay_t<A>>(std::forward<A>(atributos))), ...);
        return *this;
    }

    template <class M, class... A> TDescreve& Prop(QString nome, M C::*membro, A&&... atributos) {
        TListaAtributos lista;
        (lista.push_back(std::make_shared<const std::decay_t<A>>(std::forward<A>(atributos))), ...);
        propriedades_.emplace_back(std::move(nome), TracoTipo<M>::info(), std::move(lista),
                                   std::make_shared<const rtti_detalhe::TAcessorMembro<C, M>>(membro));
        return *this;
    }

    operator TInfoClasse() const {
        return TInfoClasse(nome_, atributos_, propriedades_,
                           []() -> std::unique_ptr<TclEntidade> { return std::make_unique<C>(); });
    }

private:
    QString nome_;
    TListaAtributos atributos_;
    std::vector<TPropriedade> propriedades_;
};
