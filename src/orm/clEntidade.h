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
#include "orm/rtti.h"

#include <memory>
#include <vector>

class TclEntidade {
public:
    virtual ~TclEntidade() = default;
    // Description of the instance's own class.
    virtual const TInfoClasse& ClasseInfo() const = 0;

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

    auto begin() const { return itens_.begin(); }
    auto end() const { return itens_.end(); }

private:
    std::vector<std::unique_ptr<T>> itens_;
};
