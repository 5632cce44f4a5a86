#pragma once
// Base class of every entity class, and the owning entity list.
//
// An entity class derives from TclEntidade, declares one public data member
// per column, and describes itself in a static table (orm/rtti.h):
//     static const TInfoClasse& Info();                      // the class's table
//     const TInfoClasse& ClasseInfo() const override { return Info(); }
// Generic code reaches the table of any instance through ClasseInfo().
//
// TObjectList<T> owns its entries; TListaEntidades is its untyped face for
// code that walks a Lista property without knowing T.
//
// Every entity exchanges its state as JSON (the JSON layer, orm/json, names
// each member by the property's logical column name):
//
//   QString json = mesa.ToJSON();          // {"codmesa":12,"nome":"10",...}
//   QString gz = mesa.ToGzip();            // gzip of the UTF-8 JSON, Base64
//   outra.Parse(json);                     // fills the properties named in it
//   QString nome = mesa.SaveToFile("Mesa");    // Mesa_31_12_2024-23_59.json
//   outra.LoadFromFile(PastaPrograma() + nome);
//
// The JSON layer is built after this folder, so it registers its operations
// here when the program (or a test) starts: IniciaCamadaJson() of
// orm/json/jsonbr.h. Until then the JSON operations raise an Exception.
#include "orm/rtti.h"

#include <memory>
#include <vector>

class TclEntidade {
public:
    virtual ~TclEntidade() = default;
    // Description of the instance's own class.
    virtual const TInfoClasse& ClasseInfo() const = 0;

    // Fills this object's properties from JSON text. Malformed text, or a
    // value a property cannot take, raises and leaves the object unchanged.
    void Parse(const QString& psJSON);
    // Parse of a file: UTF-8 or UTF-16 by its byte-order mark, otherwise the
    // ANSI code page (windows-1252); its lines joined, each followed by CR LF.
    void LoadFromFile(const QString& aFileName);
    // The JSON text (null for a zero date, for an absent nested object and for
    // a text whose whole value is "null").
    QString ToJSON() const;
    // ToJSON as UTF-8, gzip at level 9, in Base64 without line breaks.
    QString ToGzip() const;
    // Writes ToJSON to Nome + "_dd_mm_yyyy-hh_nn.json" in the program folder,
    // replacing a file of that name at once (never half-written), in the ANSI
    // code page with CR LF; characters outside it are written as JSON
    // escapes of their UTF-16 units, so the file reads back unchanged. Returns the file name
    // without the folder. A Nome with a path separator or ".." is refused, and
    // so is a text holding half a UTF-16 pair (EConvertError; no file is
    // written), whose escape no JSON reader would take back.
    QString SaveToFile(const QString& Nome) const;

protected:
    TclEntidade() = default;
    TclEntidade(const TclEntidade&) = default;
    TclEntidade& operator=(const TclEntidade&) = default;
};

class TListaEntidades {
public:
    virtual ~TListaEntidades() = default;
    virtual qsizetype Count() const = 0;
    virtual TclEntidade* Item(qsizetype i) const = 0;
    virtual void Clear() = 0;
    // Class of the entries.
    virtual const TInfoClasse& ClasseItem() const = 0;
    // Creates a new entry in its initial state, appends it and returns it.
    virtual TclEntidade* AdicionaNovo() = 0;
    // Appends an entry of the list's class (an entry of another class raises
    // "Invalid class typecast").
    virtual void Adiciona(std::unique_ptr<TclEntidade> item) = 0;
};

template <class T>
class TObjectList final : public TListaEntidades {
    static_assert(std::is_base_of_v<TclEntidade, T>);

public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;

    // Takes ownership; returns the entry.
    T* Add(std::unique_ptr<T> item) {
        itens_.push_back(std::move(item));
        return itens_.back().get();
    }
    T* Add(T* item) { return Add(std::unique_ptr<T>(item)); }
    qsizetype Count() const override { return static_cast<qsizetype>(itens_.size()); }
    T* Item(qsizetype i) const override { return itens_.at(static_cast<size_t>(i)).get(); }
    T& operator[](qsizetype i) const { return *itens_.at(static_cast<size_t>(i)); }
    void Clear() override { itens_.clear(); }
    const TInfoClasse& ClasseItem() const override { return T::Info(); }
    T* AdicionaNovo() override { return Add(std::make_unique<T>()); }
    void Adiciona(std::unique_ptr<TclEntidade> item) override {
        T* t = dynamic_cast<T*>(item.get());
        if (!t) rtti_detalhe::FalhaClasse();
        item.release();
        Add(std::unique_ptr<T>(t));
    }

    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<std::unique_ptr<T>> itens_;
};

// ---- what the JSON layer registers ---------------------------------------------

struct TServicosJson {
    // The entity's JSON text: `fachada` true as the entities write themselves
    // (ToJSON: a zero date, and a text that is the word null, as a bare null),
    // false as the data-access object's writer does (a zero date as the
    // string "null").
    QString (*Escreve)(const TclEntidade& e, bool fachada) = nullptr;
    // "[" + each entity's text joined by ", " + "]".
    QString (*EscreveLista)(const TListaEntidades& l, bool fachada) = nullptr;
    // Fills the entity from JSON text (all or nothing).
    void (*Le)(const QString& json, TclEntidade& e) = nullptr;
};
void DefineServicosJson(const TServicosJson& servicos);
// The registered operations; raises Exception when none were registered.
const TServicosJson& ServicosJson();
