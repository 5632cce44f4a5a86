#pragma once
// SQL builder: writes the text of every statement the data-access object runs
// for an entity class, from the pieces of its mapper. It adds only keywords,
// blanks, optional parts and the paging clause. Conditions added with
// descriptors are not part of these texts (the data-access object adds them
// to the query's WHERE clause).
//
// Every operation returns the builder, so calls chain; the statement comes
// back in the text argument.
#include "orm/clMapeador.h"

#include <functional>

class TConstrutorSQL {
public:
    static constexpr int RegistrosPorPagina = 300;

    TConstrutorSQL(const TInfoClasse& classe, bool Pg) : FRtti(classe, Pg), FPg(Pg) {}

    const TMapeador& Rtti() const { return FRtti; }
    bool Pg() const { return FPg; }

    TConstrutorSQL& Select(QString& aSQL);
    TConstrutorSQL& SelectItem(const TclEntidade& aValue, QString& aSQL);
    TConstrutorSQL& Select(const QStringList& aCampos, QString& aSQL);
    TConstrutorSQL& SelectAgrupado(const TCamposAgrupado& aCampos, QString& aSQL);
    TConstrutorSQL& SelectPaginado(int Pagina, QString& aSQL);
    TConstrutorSQL& Count(QString& aSQL);
    TConstrutorSQL& MaxUpdate(QString& aSQL);
    TConstrutorSQL& UltimoUpdate(QString& aSQL);
    TConstrutorSQL& MontaTable(const TclEntidade& aValue, QString& aSQL);
    TConstrutorSQL& MontaVerificaExiste(const TclEntidade& aValue, QString& aSQL);
    TConstrutorSQL& InsertItem(bool IgnoreAutoInc, const TclEntidade& Item, QString& aSQL);
    TConstrutorSQL& InsertList(bool IgnoreAutoInc, const TListaEntidades& Lista, QString& aSQL);
    TConstrutorSQL& Update(const TclEntidade& aValue, QString& aSQL);
    TConstrutorSQL& Update(const TclEntidade& aValue, const QStringList& aCampos, QString& aSQL);
    // With `valores`, the descriptors' values are bound (":name" parameters
    // appended there) instead of written in. `dobra`: how the session folds
    // letter case (see TCampoValor::GetWhere).
    TConstrutorSQL& Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL,
                           TValoresVinculados* valores = nullptr, const TDobraCaixa& dobra = {});
    TConstrutorSQL& Order(const TCamposOrder& aCampos, QString& aOrder);
    // Raises when aField is the logical name of no property.
    TConstrutorSQL& Delete(const QString& aField, qint32 aValue, qint32 Empresa_Id, QString& aSQL);
    TConstrutorSQL& Delete(const TCamposValor& aCampos, qint32 Empresa_Id, QString& aSQL,
                           TValoresVinculados* valores = nullptr, const TDobraCaixa& dobra = {});

private:
    QString Tabela(bool comAlias) const;
    // INSERT with the VALUES text `valores` writes, and the upsert tail when
    // the dialect has one.
    void MontaInsert(bool IgnoreAutoInc, const std::function<void(QString&)>& valores, QString& aSQL);
    QString Joins() const;

    TMapeador FRtti;
    bool FPg;
};

template <class T>
class TclSQL : public TConstrutorSQL {
public:
    explicit TclSQL(bool Pg) : TConstrutorSQL(T::Info(), Pg) {}
    static std::unique_ptr<TclSQL> New(bool Pg) { return std::make_unique<TclSQL>(Pg); }
};
