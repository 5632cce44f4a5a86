#pragma once
// TclDAO<T>: the generic data-access object of the mapping layer for entity
// class T. It owns a query wrapper that runs the statements, an SQL builder
// that writes them, a mapper that builds conditions and moves values between
// rows and entities, and the list its last Find loaded. Callers hold it
// through iclDAO<T> (see clInterface.h); it is created with New.
//
// The current statement lives in the query wrapper: selection operations
// build it on demand (PreparaSelect), conditions and an order are added to
// it, and most operations clear it once they have run.
#include "orm/clInterface.h"
#include "orm/clQuery.h"
#include "orm/clSQL.h"

#include <memory>

// The part of the data-access object that does not depend on T.
class TDAOBase {
public:
    bool BaseIsPg() const { return !FMysql; }
    TConexao* BaseConn() const { return FQuery->Conn(); }
    TclQuery& Query() const { return *FQuery; }
    const TMapeador& Rtti() const { return *FRtti; }
    TConstrutorSQL& Construtor() const { return *FSQl; }

protected:
    TDAOBase(const TInfoClasse& classe, TConexao* aConnection, bool CriaConMy);
    ~TDAOBase();

    void PreparaSelect();
    void FazAddWhere(const TCamposValor& aCampos);
    void FazAddWhereOr(const TCamposValor& aCampos);
    void adicionaCondicao(const TCamposValor& aCampos, TTipoAddWhere aTipo, bool parenteses);
    // How the connection's session folds letter case, asked of it only when
    // a descriptor of `aCampos` ignores letter case on PostgreSQL.
    TDobraCaixa dobraPara(const TCamposValor& aCampos) const;
    void FazAddEmpresaID(qint32 aValue);
    void FazAddWhereUpdateAt(const QString& aValue);
    // Runs the selection and fills the list (errors become plain Exception).
    void FazFind(int Limit, TListaEntidades& lista);
    int FazCount();
    void FazInsertOrUpdate(TclEntidade& aValue, qint32 Empresa_Id);
    void FazInsert(bool IgnoreAutoInc, TListaEntidades& Lista, qint32 Empresa_Id);
    void FazInsertSemPkERetorno(TclEntidade& Item);
    void FazCampos(const QStringList& aCampos);
    void FazCamposAgrupado(const TCamposAgrupado& aCampos);
    void FazDelete(const QString& aField, qint32 aValue, qint32 Empresa_Id);
    void FazDelete(const TCamposValor& aCampos, qint32 Empresa_Id);
    void FazUpdate(const TclEntidade& aValue);
    void FazUpdate(const QStringList& aCampos, const TclEntidade& aValue);
    void FazUpdate(const TCamposValor& aCampos, const TCamposValor& aChaves);
    void FazOrder(const TCamposOrder& aCampos);
    TCampo* FazFindField(const QString& aField);
    void FazExecuteQuery(const QString& aQuery);
    QString FazUltimoUpdate(qint32 Empresa_Id, const QString* cnpj);
    // Page `pagina` of a synchronisation download into `lista`; with page 1
    // also the figures (counted rows, pages, newest change).
    void FazFindUpdate(TDateTime& DataInicio, TDateTime& MaxDate, qint32 Pagina, qint32 Empresa_id,
                       qint32& QtdPagina, qint32& QtdRegistros, TListaEntidades& lista);

    bool FMysql = false;
    // The mapper and builder outlive the query: its shown text is written
    // by the mapper on demand.
    std::unique_ptr<TMapeador> FRtti;
    std::unique_ptr<TConstrutorSQL> FSQl;
    std::unique_ptr<TclQuery> FQuery;
};

template <class T>
class TclDAO final : public iclDAO<T>, public TDAOBase {
public:
    using iclDAO<T>::AddWhere;

    TclDAO(TConexao* aConnection, bool CriaConMy)
        : TDAOBase(T::Info(), aConnection, CriaConMy), FList(std::make_unique<TObjectList<T>>()) {}

    static std::shared_ptr<iclDAO<T>> New(TConexao* aConnection, bool CriaConMy) {
        return std::make_shared<TclDAO<T>>(aConnection, CriaConMy);
    }

    bool IsPg() const override { return BaseIsPg(); }
    TConexao* Conn() const override { return BaseConn(); }

    std::unique_ptr<T> First() override {
        auto r = std::make_unique<T>();
        if (FList->Count() > 0) TMapeador::CopyObject(*FList->Item(0), *r);
        return r;
    }
    QString FirstJson() override { return dao_json::Json(*First()); }
    QString FirstGzip() override { return dao_json::Gzip(FirstJson()); }
    TObjectList<T>& Itens() override { return *FList; }
    std::unique_ptr<TObjectList<T>> ItensCopia() override {
        auto r = std::make_unique<TObjectList<T>>();
        for (const auto& e : *FList) {
            auto c = std::make_unique<T>();
            TMapeador::CopyObject(*e, *c);
            r->Add(std::move(c));
        }
        return r;
    }
    QString ItensJson() override { return dao_json::Json(static_cast<const TListaEntidades&>(*FList)); }
    QString ItensGzip() override { return dao_json::Gzip(ItensJson()); }

    iclDAO<T>& AddEmpresaID(qint32 aValue) override { FazAddEmpresaID(aValue); return *this; }
    iclDAO<T>& AddWhere(TCampoValor aCampos) override { FazAddWhere(TCamposValor{std::move(aCampos)}); return *this; }
    iclDAO<T>& AddWhere(TCamposValor aCampos) override { FazAddWhere(aCampos); return *this; }
    iclDAO<T>& AddWhere(const QString& aCampo, const QString& aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhere(const QString& aCampo, qint32 aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhere(const QString& aCampo, double aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhere(const QString& aCampo, TDate aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhere(const QString& aCampo, TDateTime aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhere(const QString& aCampo, bool aValue, TCVWhere aTipoWhere) override {
        return AddWhere(NovoCampoValor(aCampo, aValue, aTipoWhere));
    }
    iclDAO<T>& AddWhereIn(const QString& aCampo, const QStringList& aValues) override {
        return AddWhere(NovoCampoValor(aCampo, aValues, twIn));
    }
    iclDAO<T>& AddWhereIn(const QString& aCampo, const QList<qint32>& aValues) override {
        return AddWhere(NovoCampoValor(aCampo, aValues, twIn));
    }
    iclDAO<T>& AddWhereNotIn(const QString& aCampo, const QStringList& aValues) override {
        return AddWhere(NovoCampoValor(aCampo, aValues, twNotIn));
    }
    iclDAO<T>& AddWhereNotIn(const QString& aCampo, const QList<qint32>& aValues) override {
        return AddWhere(NovoCampoValor(aCampo, aValues, twNotIn));
    }
    iclDAO<T>& AddWhereOr(TCamposValor aCampos) override { FazAddWhereOr(aCampos); return *this; }
    iclDAO<T>& AddWhereIsNull(const QString& aCampo) override { return AddWhere(NovoCampoValorNulo(aCampo)); }
    iclDAO<T>& AddWhereIsNotNull(const QString& aCampo) override { return AddWhere(NovoCampoValorNaoNulo(aCampo)); }
    iclDAO<T>& Find(int Limit) override { FazFind(Limit, *FList); return *this; }
    int Count() override { return FazCount(); }
    void InsertOrUpdate(T& aValue, qint32 Empresa_Id) override { FazInsertOrUpdate(aValue, Empresa_Id); }
    iclDAO<T>& AddWhereUpdateAt(const QString& aValue) override { FazAddWhereUpdateAt(aValue); return *this; }
    QString UltimoUpdate(qint32 Empresa_Id) override { return FazUltimoUpdate(Empresa_Id, nullptr); }
    QString UltimoUpdateCl(const QString& CnpjEmitente) override { return FazUltimoUpdate(0, &CnpjEmitente); }
    iclDAO<T>& Insert(bool IgnoreAutoInc, TObjectList<T>& Lista, qint32 Empresa_Id) override {
        FazInsert(IgnoreAutoInc, Lista, Empresa_Id);
        return *this;
    }
    iclDAO<T>& InsertSemPkERetorno(T& Item) override { FazInsertSemPkERetorno(Item); return *this; }
    iclDAO<T>& Campos(const QStringList& aCampos) override { FazCampos(aCampos); return *this; }
    iclDAO<T>& CamposAgrupado(TCamposAgrupado aCampos) override { FazCamposAgrupado(aCampos); return *this; }
    iclDAO<T>& Delete(const QString& aField, qint32 aValue, qint32 Empresa_Id) override {
        FazDelete(aField, aValue, Empresa_Id);
        return *this;
    }
    iclDAO<T>& Delete(TCamposValor aCampos, qint32 Empresa_Id) override { FazDelete(aCampos, Empresa_Id); return *this; }
    iclDAO<T>& FindUpdate(TAtualizacaoApp<T>& att) override {
        auto nova = std::make_unique<TObjectList<T>>();
        FazFindUpdate(att.DataInicio, att.MaxDate, att.Pagina, att.Empresa_id, att.QtdPagina, att.QtdRegistros, *nova);
        att.Dados = std::move(nova);
        return *this;
    }
    iclDAO<T>& Update(const T& aValue) override { FazUpdate(aValue); return *this; }
    iclDAO<T>& Update(const QStringList& aCampos, const T& aValue) override { FazUpdate(aCampos, aValue); return *this; }
    iclDAO<T>& Update(TCamposValor aCampos, TCamposValor aChaves) override { FazUpdate(aCampos, aChaves); return *this; }
    iclDAO<T>& Order(TCamposOrder aCampos) override { FazOrder(aCampos); return *this; }
    iclDAO<T>& Order(TCampoOrder aCampos) override { FazOrder(TCamposOrder{std::move(aCampos)}); return *this; }
    iclDAO<T>& Order(const QString& aCampo) override { return Order(NovoCampoOrder(aCampo, tcoCrescente, true)); }
    TCampo* FindField(const QString& aField) override { return FazFindField(aField); }
    void ExecuteQuery(const QString& aQuery) override { FazExecuteQuery(aQuery); }

private:
    std::unique_ptr<TObjectList<T>> FList;
};
