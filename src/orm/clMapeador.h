#pragma once
// Entity mapper: turns an entity class's mapping attributes into the pieces
// of SQL statements for one dialect (column lists, table and joins, key
// conditions, value literals) and moves values between dataset rows and
// entities.
//
// The attribute questions are answered once per class and dialect and kept
// in a TMetaEntidade (built on first use, never changed afterwards), so a
// statement costs only the text it writes.
//
// TclRTTI<T> is the typed face used by the SQL builder and the data-access
// object; the work is done by TMapeador on the class description.
#include "orm/clCampoAgrupado.h"
#include "orm/clCampoOrder.h"
#include "orm/clCampoValor.h"
#include "orm/clEntidade.h"
#include "orm/clInfoCampo.h"
#include "orm/clRTTIHelper.h"

#include <QHash>
#include <functional>
#include <QString>
#include <QStringList>
#include <vector>

class TConsulta;
class TCampo;

enum TTipoAddWhere : quint8 { tAddAnd, tAddOr };

// What the mapper knows about one property in one dialect.
struct TMetaPropriedade {
    const TPropriedade* Prop = nullptr;
    TInfoCampo Info;          // column, alias and literal rules of the dialect
    QString NomeLogico;       // output alias, else PostgreSQL column; lower case
    QString CampoSelect;      // SELECT expression ("v.nome as garcom")
    QString NomeField;        // dataset field name
    QString NomeMy;           // MySQL column name (upsert list)
    TTipoValor Tipo = TTipoValor::Variant;  // declared type
    TTipoValor Base = TTipoValor::Variant;  // type inside a Nullable
    bool Nullable = false;
    bool TemCampo = false;
    bool Mapeado = false;      // no Ignore of the dialect
    bool Insert = false;       // no Ignore, no CampoJoin of the dialect
    bool AutoInc = false;      // AutoInc of the dialect
    bool Update = false;
    bool Chave = false;
    bool PKPg = false;
    bool AutoIncMy = false;
    bool FotoBytea = false;
    bool PfxPg = false;
    TRegraLeitura Leitura;     // how a dataset field is read into it
    bool InsertCom(bool ignoreAutoInc) const { return Insert && !(ignoreAutoInc && AutoInc); }
};

class TMetaEntidade {
public:
    // The description of a class in a dialect (built once, then shared).
    static const TMetaEntidade& De(const TInfoClasse& classe, bool pg);

    const TInfoClasse& Classe() const { return *classe_; }
    bool Pg() const { return pg_; }
    bool TemTabela() const { return temTabela_; }
    const QString& Tabela() const { return tabela_; }   // lower case, may be empty
    const QString& AliasTabela() const { return alias_; }
    const QString& Joins() const { return joins_; }
    const std::vector<TMetaPropriedade>& Propriedades() const { return props_; }
    // Property by logical name (letter case ignored); nullptr when none.
    const TMetaPropriedade* Busca(const QString& nomeLogico) const;

    // Cached lists (see TMapeador for their form).
    const QString& SelectTodos() const { return selectTodos_; }
    const QString& InsertCampos(bool ignoreAutoInc) const { return insert_[ignoreAutoInc ? 1 : 0]; }
    const QString& Upsert(bool ignoreAutoInc) const { return upsert_[ignoreAutoInc ? 1 : 0]; }
    const QString& ChavesComAlias() const { return chaves_; }

private:
    TMetaEntidade(const TInfoClasse& classe, bool pg);

    const TInfoClasse* classe_;
    bool pg_;
    bool temTabela_ = false;
    QString tabela_, alias_, joins_;
    std::vector<TMetaPropriedade> props_;
    QHash<QString, int> porNome_;
    QString selectTodos_, insert_[2], upsert_[2], chaves_;
};

// The mapper proper, on a class description and a dialect.
class TMapeador {
public:
    TMapeador(const TInfoClasse& classe, bool pg) : meta_(&TMetaEntidade::De(classe, pg)), pg_(pg) {}

    bool Pg() const { return pg_; }
    const TMetaEntidade& Meta() const { return *meta_; }

    bool TemEmpresaID() const { return meta_->Busca(QStringLiteral("empresa_id")) != nullptr; }

    const TMapeador& FieldsSelect(QString& aFields) const;
    const TMapeador& FieldsSelect(const TCamposAgrupado& aCampos, QString& aFields) const;
    const TMapeador& FieldsSelect(const QStringList& aCampos, QString& aFields) const;
    // Raises when the dialect has no table name for the class.
    const TMapeador& TableName(QString& aTableName, bool SetAlias) const;
    const TMapeador& JoinTables(QString& aJoinTables) const;
    // The condition with its values bound (aVinculado, the values appended
    // to `valores`); AddWhere gives its literal text. `dobra` is how the
    // session folds letter case (see TCampoValor::GetWhere).
    const TMapeador& AddWhereVinculado(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aVinculado,
                                       TValoresVinculados& valores, const TDobraCaixa& dobra = {}) const;
    const TMapeador& AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhare,
                              const TDobraCaixa& dobra = {}) const;
    const TMapeador& FieldsOrder(const TCamposOrder& aCampos, QString& aOrder) const;
    const TMapeador& GroupFields(const TCamposAgrupado& aCampos, QString& aGroup) const;
    const TMapeador& FieldsInsert(bool IgnoreAutoInc, QString& aFields) const;
    const TMapeador& FieldsChave(QString& aFields) const;
    const TMapeador& FieldsUpsert(bool IgnoreAutoInc, QString& aUpsert) const;
    const TMapeador& FieldsUpdate(const TclEntidade& aValue, QString& aFieldsUpdate) const;
    const TMapeador& FieldsUpdate(const TclEntidade& aValue, const QStringList& aCampos, QString& aFieldsUpdate) const;
    // With `valores`, the values are bound (":name" parameters appended there).
    const TMapeador& FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate,
                                  TValoresVinculados* valores = nullptr) const;
    const TMapeador& ValuesInsert(bool IgnoreAutoInc, const TclEntidade& Item, QString& aValues) const;
    const TMapeador& ValuesInsert(bool IgnoreAutoInc, const TListaEntidades& Lista, QString& aValues) const;
    const TMapeador& OrderByPKs(QString& aOrder) const;
    const TMapeador& WhereChave(const TclEntidade& aEntity, bool AliasTable, QString& aWhereChave) const;
    const TMapeador& WhereUpdate(const TCamposValor& aCampos, QString& aWhareUpdate,
                                 TValoresVinculados* valores = nullptr, const TDobraCaixa& dobra = {}) const;

    const TMapeador& SetEmpresaID(qint32 EmpresaID, TclEntidade& aEntity) const;
    qint32 GetAutoIncMy(const TclEntidade& aEntity) const;
    const TMapeador& SetAutoIncMY(qint32 idItem, TclEntidade& aEntity) const;
    // Column of a logical name (no alias); raises when no property has it.
    QString GetNomeCampo(const QString& aCampo) const;
    QString GetValueFromName(const TclEntidade& aEntity, const QString& aNome) const;

    // Literal (SQL mode) or display text of one property value.
    QString FormataValor(const TMetaPropriedade& p, const TclEntidade& e, bool aLegivel) const;

    // Dataset rows <-> entities.
    const TMapeador& DataSetToEntity(TConsulta& aDataSet, TclEntidade& aEntity) const;
    const TMapeador& DataSetToEntityList(TConsulta& aDataSet, TListaEntidades& aList) const;
    const TMapeador& EntityToDataSet(TConsulta& aDataSet, const TclEntidade& aEntity, bool IgnorePKPg) const;
    const TMapeador& SetPKPgNaEntidade(TConsulta& aDataSet, TclEntidade& aEntity) const;
    static void CopyObject(const TclEntidade& Source, TclEntidade& Dest);

    // Writes one field into a property with the reading rules.
    void SetValorPropriedade(const TMetaPropriedade& p, const TCampo& f, TclEntidade& e) const;

private:
    // The conditions of the mapped descriptors joined by and/or, in parentheses.
    const TMapeador& juntaCondicoes(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aTexto,
                                    const std::function<QString(const TCampoValor&, const TInfoCampo&)>& condicao) const;
    const TMetaEntidade* meta_;
    bool pg_;
};

// Typed face of the mapper for entity class T.
template <class T>
class TclRTTI : public TMapeador {
public:
    explicit TclRTTI(bool Pg) : TMapeador(T::Info(), Pg) {}
    static std::unique_ptr<TclRTTI> New(bool Pg) { return std::make_unique<TclRTTI>(Pg); }
};
