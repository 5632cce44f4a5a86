#pragma once
// iclDAO<T>: the data-access interface callers hold (through the shared
// pointer TclDAO<T>::New returns). Most operations return the object itself,
// so a caller writes one chain:
//
//   std::unique_ptr<TMesa> mesa =
//       TclDAO<TMesa>::New(conexao, true)->AddWhere("nome", codigo, twIgual).Find(0).First();
//
// Descriptors handed to an operation belong to it and are gone when it ends.
// Entities returned by First and lists returned by ItensCopia belong to the
// caller; Itens is the object's own list.
#include "orm/AtualizacaoApp.h"
#include "orm/clCampoAgrupado.h"
#include "orm/clCampoOrder.h"
#include "orm/clCampoValor.h"
#include "orm/clEntidade.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TConexao;
class TCampo;

template <class T>
class iclDAO {
public:
    static constexpr const char* IID = "{19261B52-6122-4C41-9DDE-D3A1247CC461}";
    virtual ~iclDAO() = default;

    virtual bool IsPg() const = 0;
    virtual TConexao* Conn() const = 0;
    virtual std::unique_ptr<T> First() = 0;
    virtual QString FirstGzip() = 0;
    virtual QString FirstJson() = 0;
    virtual TObjectList<T>& Itens() = 0;
    virtual std::unique_ptr<TObjectList<T>> ItensCopia() = 0;
    virtual QString ItensGzip() = 0;
    virtual QString ItensJson() = 0;
    virtual iclDAO& AddEmpresaID(qint32 aValue) = 0;
    virtual iclDAO& AddWhere(TCampoValor aCampos) = 0;
    virtual iclDAO& AddWhere(TCamposValor aCampos) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, const QString& aValue, TCVWhere aTipoWhere) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, qint32 aValue, TCVWhere aTipoWhere) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, double aValue, TCVWhere aTipoWhere) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, TDate aValue, TCVWhere aTipoWhere) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, TDateTime aValue, TCVWhere aTipoWhere) = 0;
    virtual iclDAO& AddWhere(const QString& aCampo, bool aValue, TCVWhere aTipoWhere) = 0;
    // A text literal is a text (not a Boolean).
    iclDAO& AddWhere(const QString& aCampo, const char* aValue, TCVWhere aTipoWhere) {
        return AddWhere(aCampo, QString::fromUtf8(aValue), aTipoWhere);
    }
    virtual iclDAO& AddWhereIn(const QString& aCampo, const QStringList& aValues) = 0;
    virtual iclDAO& AddWhereIn(const QString& aCampo, const QList<qint32>& aValues) = 0;
    virtual iclDAO& AddWhereNotIn(const QString& aCampo, const QStringList& aValues) = 0;
    virtual iclDAO& AddWhereNotIn(const QString& aCampo, const QList<qint32>& aValues) = 0;
    virtual iclDAO& AddWhereOr(TCamposValor aCampos) = 0;
    virtual iclDAO& AddWhereIsNull(const QString& aCampo) = 0;
    virtual iclDAO& AddWhereIsNotNull(const QString& aCampo) = 0;
    virtual iclDAO& Find(int Limit) = 0;
    virtual int Count() = 0;
    virtual void InsertOrUpdate(T& aValue, qint32 Empresa_Id) = 0;
    virtual iclDAO& AddWhereUpdateAt(const QString& aValue) = 0;
    virtual QString UltimoUpdate(qint32 Empresa_Id) = 0;
    virtual QString UltimoUpdateCl(const QString& CnpjEmitente) = 0;
    virtual iclDAO& Insert(bool IgnoreAutoInc, TObjectList<T>& Lista, qint32 Empresa_Id) = 0;
    virtual iclDAO& InsertSemPkERetorno(T& Item) = 0;
    virtual iclDAO& Campos(const QStringList& aCampos) = 0;
    virtual iclDAO& CamposAgrupado(TCamposAgrupado aCampos) = 0;
    virtual iclDAO& Delete(const QString& aField, qint32 aValue, qint32 Empresa_Id) = 0;
    virtual iclDAO& Delete(TCamposValor aCampos, qint32 Empresa_Id) = 0;
    virtual iclDAO& FindUpdate(TAtualizacaoApp<T>& att) = 0;
    virtual iclDAO& Update(const T& aValue) = 0;
    virtual iclDAO& Update(const QStringList& aCampos, const T& aValue) = 0;
    virtual iclDAO& Update(TCamposValor aCampos, TCamposValor aChaves) = 0;
    virtual iclDAO& Order(TCamposOrder aCampos) = 0;
    virtual iclDAO& Order(TCampoOrder aCampos) = 0;
    virtual iclDAO& Order(const QString& aCampo) = 0;
    virtual TCampo* FindField(const QString& aField) = 0;
    virtual void ExecuteQuery(const QString& aQuery) = 0;
};

// The JSON and compressed-text forms of the data-access object: the JSON
// layer's object writer (registered at start-up, see clEntidade.h) and the
// gzip text compressor.
namespace dao_json {
QString Json(const TclEntidade& e);
QString Json(const TListaEntidades& l);
QString Gzip(const QString& texto);
}  // namespace dao_json
