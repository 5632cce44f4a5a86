/*
 * Builds a cached description of how each property maps to a column (TMetaEntidade), once per
 * entity class and dialect. TMapeador uses it to write the pieces of SQL statements: column lists,
 * WHERE and ORDER BY fragments, SET lists and VALUES tuples. It also uses it to move values
 * between entities and dataset fields. TMetaEntidade::De is the way in. Its constructor reads the
 * attributes of the class and its properties for one dialect and builds the lists that do not
 * depend on values. The TMapeador methods append to a caller's string and return *this, so calls
 * chain. FormataValor turns one property value into a literal, following the null rules in
 * TInfoCampo.
 */
#include "orm/clMapeador.h"

#include "orm/clLiteralSQL.h"
#include "orm/clRTTIHelper.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <mutex>
#include <limits>
#include <map>
#include <memory>

using namespace literal_sql;

namespace {

// Returns the first attribute in the list that dynamic_cast accepts as A, so an attribute of a
// derived type also matches. Returns null when there is none.
template <class A>
const A* Atributo(const TListaAtributos& lista) {
    for (const auto& a : lista)
        if (auto p = dynamic_cast<const A*>(a.get())) return p;
    return nullptr;
}
template <class A>
bool Tem(const TListaAtributos& lista) {
    return Atributo<A>(lista) != nullptr;
}

QString NomeDialeto(bool pg) { return pg ? QStringLiteral("PostgreSQL") : QStringLiteral("MySQL"); }

// Column name of a property that a statement is about to write.
const QString& Coluna(const TMetaPropriedade& p, const TMetaEntidade& m) {
    // Raises when the property has no column name in this dialect, so an empty identifier never
    // reaches a statement.
    if (p.Info.Nome.isEmpty())
        throw Exception(QStringLiteral("A propriedade %1 da entidade %2 não tem nome de coluna no %3.")
                            .arg(p.Prop->Nome(), m.Classe().Nome(), NomeDialeto(m.Pg())));
    return p.Info.Nome;
}
QString NomeCompleto(const TMetaPropriedade& p, const TMetaEntidade& m, bool comAlias) {
    // Called only for its check. The name is then rebuilt, with the alias when asked.
    Coluna(p, m);
    return p.Info.NomeCompleto(comAlias);
}

// Cuts `n` characters off the end of a list and appends one blank.
void Fecha(QString& texto, int n) {
    // The n trailing characters are the last separator. For example, "a, b, " with n = 2 becomes
    // "a, b ". On an empty text nothing is cut and only the blank is added.
    texto.chop(n);
    texto += QLatin1Char(' ');
}

}  // namespace

// ---- TMetaEntidade ----------------------------------------------------------

TMetaEntidade::TMetaEntidade(const TInfoClasse& classe, bool pg) : classe_(&classe), pg_(pg) {
    const TListaAtributos& ac = classe.Atributos();
    // Only a class with a Tabela attribute has a table. Its name is taken from the current dialect
    // and lower-cased.
    if (const ::Tabela* t = Atributo<::Tabela>(ac)) {
        temTabela_ = true;
        tabela_ = (pg ? t->NamePg() : t->NameMy()).toLower();
        alias_ = t->Alias().toLower();
    }
    // The join text comes only from the relation attribute of the current dialect.
    if (pg) {
        if (auto r = Atributo<RelacionamentoPg>(ac)) joins_ = r->Join().toLower();
    } else {
        if (auto r = Atributo<RelacionamentoMy>(ac)) joins_ = r->Join().toLower();
    }

    props_.reserve(classe.Propriedades().size());
    for (const TPropriedade& prop : classe.Propriedades()) {
        const TListaAtributos& a = prop.Atributos();
        TMetaPropriedade m;
        m.Prop = &prop;
        m.Tipo = prop.Tipo().Tipo();
        m.Base = prop.Tipo().Base();
        m.Nullable = prop.Tipo().EhNullable();
        const Campo* campo = Atributo<Campo>(a);
        m.TemCampo = campo != nullptr;
        // A property without a Campo attribute uses its member name as its column in both
        // dialects. The AliasCampo attribute is read only when there is a Campo attribute.
        const QString nomePg = campo ? campo->NamePg().toLower() : prop.Nome();
        const QString nomeMy = campo ? campo->NameMy().toLower() : prop.Nome();
        const QString aliasTab = campo ? (pg ? campo->AliasPg() : campo->AliasMy()).toLower() : QString();
        const AliasCampo* ac2 = campo ? Atributo<AliasCampo>(a) : nullptr;
        const QString aliasCampo = ac2 ? ac2->Alias().toLower() : QString();
        const QString nome = pg ? nomePg : nomeMy;

        m.NomeMy = nomeMy;
        m.Info.Nome = nome.toLower();
        m.Info.Alias = aliasTab;
        // NomeLogico is the name callers look a property up by: the field alias, or else the
        // PostgreSQL column, in both dialects. So with NamePg "cod_mesa", NameMy "codmesa" and no
        // alias, a MySQL entity is still looked up as "cod_mesa".
        m.NomeLogico = (aliasCampo.isEmpty() ? nomePg : aliasCampo).toLower();
        // NomeField is the name the dataset field carries: the alias, or else the current
        // dialect's column.
        m.NomeField = (aliasCampo.isEmpty() ? nome : aliasCampo).toLower();
        // For example, table alias "m", column "codmesa" and field alias "id" give "m.codmesa as
        // id".
        QString sel = aliasTab.isEmpty() ? nome : aliasTab + QLatin1Char('.') + nome;
        if (!aliasCampo.isEmpty()) sel += QLatin1String(" as ") + aliasCampo;
        m.CampoSelect = sel.toLower();

        const bool ignore = pg ? Tem<IgnorePg>(a) : Tem<IgnoreMy>(a);
        const bool join = pg ? Tem<CampoJoinPg>(a) : Tem<CampoJoinMy>(a);
        const bool pk = pg ? Tem<PKPg>(a) : Tem<PKMy>(a);
        m.AutoInc = pg ? Tem<AutoIncPG>(a) : Tem<AutoIncMy>(a);
        // An ignored property is not mapped at all. A join column is mapped but never inserted or
        // updated. A primary key is inserted but never updated, and it forms the key list and
        // WhereChave.
        m.Mapeado = !ignore;
        m.Insert = !ignore && !join;
        m.Update = !pk && !ignore && !join;
        m.Chave = pk && !ignore && !join;
        // PKPg and AutoIncMy are read whatever the dialect. SetPKPgNaEntidade, EntityToDataSet and
        // the AutoIncMy methods test them directly.
        m.PKPg = Tem<PKPg>(a);
        m.AutoIncMy = Tem<AutoIncMy>(a);
        m.FotoBytea = Tem<FotoBytea>(a);
        m.PfxPg = Tem<PfxPg>(a);
        m.Leitura.Tipo = m.Tipo;
        m.Leitura.Base = m.Base;
        m.Leitura.FotoBytea = m.FotoBytea;
        // The Pfx reading rule applies only on PostgreSQL.
        m.Leitura.Pfx = pg && m.PfxPg;
        m.Info.FK = pg ? Tem<FKPg>(a) : Tem<FKMy>(a);
        m.Info.VazioNull = Tem<VazioNull>(a);
        m.Info.DoubleZeroNull = Tem<DoubleZeroNull>(a);
        m.Info.BooleanFalseNull = Tem<BooleanFalseNull>(a);
        // FormatField counts only on a property that has a Campo attribute.
        if (campo) {
            if (auto ff = Atributo<FormatField>(a)) {
                m.Info.TamanhoMaximo = ff->MaxSize();
                m.Info.Precisao = ff->Precision();
            }
        }
        props_.push_back(std::move(m));
    }
    // Each logical name points to the first property that holds it; a later duplicate is not
    // reachable through Busca.
    for (int i = 0; i < static_cast<int>(props_.size()); ++i)
        if (!porNome_.contains(props_[i].NomeLogico)) porNome_.insert(props_[i].NomeLogico, i);

    // Lists that do not depend on values: built once. A column without a name
    // in this dialect leaves the list empty; the mapper then raises when the
    // list is asked for.
    auto monta = [&](auto aceita, auto elemento, const QString& sep) {
        QString r;
        for (const auto& p : props_)
            if (aceita(p)) {
                if (p.Info.Nome.isEmpty()) return QString();
                r += elemento(p) + sep;
            }
        Fecha(r, sep.size());
        return r;
    };
    const QString virg = QStringLiteral(", ");
    selectTodos_ = monta([](const TMetaPropriedade& p) { return p.Mapeado; },
                         [](const TMetaPropriedade& p) { return p.CampoSelect; }, virg);
    // ig stands for IgnoreAutoInc: 0 is false and 1 is true. InsertCom decides, for each case,
    // which properties go into the insert list.
    for (int ig = 0; ig < 2; ++ig) {
        insert_[ig] = monta([ig](const TMetaPropriedade& p) { return p.InsertCom(ig == 1); },
                            [](const TMetaPropriedade& p) { return p.Info.Nome; }, virg);
        // Only MySQL gets an upsert list, "col = VALUES(col), ...". It is built from NomeMy as the
        // attribute gives it, and it is not checked here for empty names.
        if (!pg) {
            QString u;
            for (const auto& p : props_)
                if (p.InsertCom(ig == 1))
                    u += p.NomeMy + QLatin1String(" = VALUES(") + p.NomeMy + QLatin1String("), ");
            Fecha(u, 2);
            upsert_[ig] = u;
        }
    }
    // The key list carries the table alias, e.g. "m.codmesa, m.empresa_id ".
    chaves_ = monta([](const TMetaPropriedade& p) { return p.Chave; },
                    [](const TMetaPropriedade& p) { return p.Info.NomeCompleto(true); }, virg);
}

const TMetaEntidade& TMetaEntidade::De(const TInfoClasse& classe, bool pg) {
    // Shared by every thread (the link's and the window's): guarded. Entries
    // are never changed once built, so a reference stays valid and readable
    // without the lock.
    static std::mutex trava;
    static std::map<std::pair<const TInfoClasse*, bool>, std::unique_ptr<TMetaEntidade>> cache;
    std::lock_guard l(trava);
    // The key is the address of the class table plus the dialect, so a class has at most two
    // entries. operator[] creates an empty slot on the first request.
    auto& slot = cache[{&classe, pg}];
    // The entry is built while the lock is held, so two threads asking at the same moment get the
    // same instance.
    if (!slot) slot.reset(new TMetaEntidade(classe, pg));
    return *slot;
}

const TMetaPropriedade* TMetaEntidade::Busca(const QString& nomeLogico) const {
    // The name is lower-cased and NomeLogico was stored lower-cased, so the lookup ignores the
    // caller's case.
    auto it = porNome_.constFind(nomeLogico.toLower());
    return it == porNome_.constEnd() ? nullptr : &props_[static_cast<size_t>(*it)];
}

// ---- lists ------------------------------------------------------------------

namespace {
// A cached list that came out empty because a column has no name: find the
// culprit and raise with its name.
void VerificaColunas(const TMetaEntidade& m, bool (*aceita)(const TMetaPropriedade&)) {
    // Raises on the first accepted property that has no column name. If every such property has a
    // name, it returns and the empty list is used as it is.
    for (const auto& p : m.Propriedades())
        if (aceita(p)) Coluna(p, m);
}
}  // namespace

const TMapeador& TMapeador::FieldsSelect(QString& aFields) const {
    // An empty cached list may mean a column with no name. VerificaColunas finds it and raises.
    if (meta_->SelectTodos().isEmpty())
        VerificaColunas(*meta_, [](const TMetaPropriedade& p) { return p.Mapeado; });
    aFields += meta_->SelectTodos();
    return *this;
}

const TMapeador& TMapeador::FieldsSelect(const TCamposAgrupado& aCampos, QString& aFields) const {
    // Each requested column becomes "min(alias.col) as field", "max(...)", "sum(...)" or a plain
    // "alias.col as field". Names that are unknown or not mapped are skipped without an error.
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        if (!p || !p->Mapeado) continue;
        const QString col = NomeCompleto(*p, *meta_, true);
        switch (c.Tipo) {
            case TCATMin: aFields += QLatin1String("min(") + col + QLatin1Char(')'); break;
            case TCATMax: aFields += QLatin1String("max(") + col + QLatin1Char(')'); break;
            case TCATSum: aFields += QLatin1String("sum(") + col + QLatin1Char(')'); break;
            case TCATNenhum: aFields += col; break;
        }
        aFields += QLatin1String(" as ") + p->NomeField + QLatin1String(", ");
    }
    Fecha(aFields, 2);
    return *this;
}

const TMapeador& TMapeador::FieldsSelect(const QStringList& aCampos, QString& aFields) const {
    for (const auto& n : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(n);
        if (!p || !p->Mapeado) continue;
        Coluna(*p, *meta_);
        aFields += p->CampoSelect + QLatin1String(", ");
    }
    Fecha(aFields, 2);
    return *this;
}

// An entity without a Tabela attribute leaves aTableName as it was.
const TMapeador& TMapeador::TableName(QString& aTableName, bool SetAlias) const {
    if (!meta_->TemTabela()) return *this;
    if (meta_->Tabela().isEmpty())
        throw Exception(QStringLiteral("A entidade %1 não tem nome de tabela no %2.")
                            .arg(meta_->Classe().Nome(), NomeDialeto(pg_)));
    aTableName = meta_->Tabela();
    // For example, table "mesas" with alias "m" and SetAlias gives "mesas m".
    if (SetAlias && !meta_->AliasTabela().isEmpty()) aTableName += QLatin1Char(' ') + meta_->AliasTabela();
    return *this;
}

const TMapeador& TMapeador::JoinTables(QString& aJoinTables) const {
    aJoinTables = meta_->Joins();
    return *this;
}

const TMapeador& TMapeador::AddWhere(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aWhare,
                                     const TDobraCaixa& dobra) const {
    return juntaCondicoes(aCampos, aTipo, aWhare, [&](const TCampoValor& c, const TInfoCampo& i) {
        return c.GetWhere(pg_, i, true, dobra);
    });
}

const TMapeador& TMapeador::AddWhereVinculado(const TCamposValor& aCampos, TTipoAddWhere aTipo,
                                              QString& aVinculado, TValoresVinculados& valores,
                                              const TDobraCaixa& dobra) const {
    return juntaCondicoes(aCampos, aTipo, aVinculado, [&](const TCampoValor& c, const TInfoCampo& i) {
        return c.GetWhereVinculado(pg_, i, true, valores, dobra);
    });
}

// Joins the condition of each known, mapped descriptor with " and " or " or ". It then wraps the
// whole of aTexto in parentheses, including anything it held before. Two descriptors under tAddAnd
// give "(c1 and c2)".
const TMapeador& TMapeador::juntaCondicoes(const TCamposValor& aCampos, TTipoAddWhere aTipo, QString& aTexto,
                                           const std::function<QString(const TCampoValor&, const TInfoCampo&)>& condicao) const {
    const QString sep = aTipo == tAddAnd ? QStringLiteral(" and ") : QStringLiteral(" or ");
    bool algum = false;
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        if (!p || !p->Mapeado) continue;
        Coluna(*p, *meta_);
        // The separator goes only between conditions, so there is nothing trailing to cut.
        if (algum) aTexto += sep;
        aTexto += condicao(c, p->Info);
        algum = true;
    }
    aTexto = QLatin1Char('(') + aTexto + QLatin1Char(')');
    return *this;
}

const TMapeador& TMapeador::FieldsOrder(const TCamposOrder& aCampos, QString& aOrder) const {
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        if (!p || !p->Mapeado) continue;
        // Each descriptor chooses for itself whether its column carries the table alias.
        aOrder += NomeCompleto(*p, *meta_, c.AdicionaAlias) +
                  (c.Tipo == tcoCrescente ? QLatin1String(" asc") : QLatin1String(" desc")) + QLatin1String(", ");
    }
    Fecha(aOrder, 2);
    return *this;
}

const TMapeador& TMapeador::GroupFields(const TCamposAgrupado& aCampos, QString& aGroup) const {
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        // Only plain columns (TCATNenhum) go into GROUP BY. Aggregated columns are left out, to
        // match the select list built from the same descriptors.
        if (!p || !p->Mapeado || c.Tipo != TCATNenhum) continue;
        aGroup += NomeCompleto(*p, *meta_, true) + QLatin1String(", ");
    }
    Fecha(aGroup, 2);
    return *this;
}

const TMapeador& TMapeador::FieldsInsert(bool IgnoreAutoInc, QString& aFields) const {
    const QString& l = meta_->InsertCampos(IgnoreAutoInc);
    // An empty cached list makes Coluna raise for the inserted property that has no name. If no
    // property is inserted at all, nothing raises and the empty list is appended.
    if (l.isEmpty()) {
        for (const auto& p : meta_->Propriedades())
            if (p.InsertCom(IgnoreAutoInc)) Coluna(p, *meta_);
    }
    aFields += l;
    return *this;
}

const TMapeador& TMapeador::FieldsChave(QString& aFields) const {
    if (meta_->ChavesComAlias().isEmpty())
        VerificaColunas(*meta_, [](const TMetaPropriedade& p) { return p.Chave; });
    aFields += meta_->ChavesComAlias();
    return *this;
}

const TMapeador& TMapeador::OrderByPKs(QString& aOrder) const {
    // The text is replaced, not appended to: the key ORDER BY is exactly the key list with
    // aliases.
    aOrder.clear();
    return FieldsChave(aOrder);
}

const TMapeador& TMapeador::FieldsUpsert(bool IgnoreAutoInc, QString& aUpsert) const {
    // PostgreSQL has no upsert list here, so the output is cleared.
    if (pg_) {
        aUpsert.clear();
        return *this;
    }
    // Every inserted column is checked before the cached list is used. A missing name raises
    // instead of producing "= VALUES()".
    for (const auto& p : meta_->Propriedades())
        if (p.InsertCom(IgnoreAutoInc)) Coluna(p, *meta_);
    aUpsert += meta_->Upsert(IgnoreAutoInc);
    return *this;
}

const TMapeador& TMapeador::FieldsUpdate(const TclEntidade& aValue, QString& aFieldsUpdate) const {
    for (const auto& p : meta_->Propriedades()) {
        // Each updatable property, in declaration order, is written as "col = literal" without the
        // alias. Keys, ignored properties and join columns are left out.
        if (!p.Update) continue;
        aFieldsUpdate += NomeCompleto(p, *meta_, false) + QLatin1String(" = ") + FormataValor(p, aValue, false) +
                         QLatin1String(", ");
    }
    Fecha(aFieldsUpdate, 2);
    return *this;
}

const TMapeador& TMapeador::FieldsUpdate(const TclEntidade& aValue, const QStringList& aCampos,
                                         QString& aFieldsUpdate) const {
    for (const auto& n : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(n);
        // Names that are unknown, or that belong to properties that cannot be updated, are
        // skipped.
        if (!p || !p->Update) continue;
        aFieldsUpdate += NomeCompleto(*p, *meta_, false) + QLatin1String(" = ") + FormataValor(*p, aValue, false) +
                         QLatin1String(", ");
    }
    Fecha(aFieldsUpdate, 2);
    return *this;
}

const TMapeador& TMapeador::FieldsUpdate(const TCamposValor& aCampos, QString& aFieldsUpdate,
                                         TValoresVinculados* valores) const {
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        // Unlike the WHERE writers, this skips only unknown names. It does not skip properties
        // that are not mapped.
        if (!p) continue;
        Coluna(*p, *meta_);
        aFieldsUpdate += (valores ? c.GetSetValuesVinculado(pg_, p->Info, false, *valores)
                                  : c.GetSetValues(pg_, p->Info, false)) +
                         QLatin1String(", ");
    }
    Fecha(aFieldsUpdate, 2);
    return *this;
}

const TMapeador& TMapeador::ValuesInsert(bool IgnoreAutoInc, const TclEntidade& Item, QString& aValues) const {
    // Builds one tuple "(v1, v2, ...)" from the same properties, in the same order, as the insert
    // column list, so values line up with columns.
    QString r;
    for (const auto& p : meta_->Propriedades()) {
        if (!p.InsertCom(IgnoreAutoInc)) continue;
        r += FormataValor(p, Item, false) + QLatin1String(", ");
    }
    r.chop(2);
    aValues += QLatin1Char('(') + r + QLatin1Char(')');
    return *this;
}

const TMapeador& TMapeador::ValuesInsert(bool IgnoreAutoInc, const TListaEntidades& Lista, QString& aValues) const {
    // Each entity gives one tuple, and tuples are joined by ", " for a multi-row INSERT, e.g. "(1,
    // 'a'), (2, 'b') ".
    for (qsizetype i = 0; i < Lista.Count(); ++i) {
        QString linha;
        ValuesInsert(IgnoreAutoInc, *Lista.Item(i), linha);
        aValues += linha + QLatin1String(", ");
    }
    Fecha(aValues, 2);
    return *this;
}

const TMapeador& TMapeador::WhereChave(const TclEntidade& aEntity, bool AliasTable, QString& aWhereChave) const {
    for (const auto& p : meta_->Propriedades()) {
        // Each key becomes "col = literal", and the parts are joined by " and ". Fecha with 5 cuts
        // the last " and ".
        if (!p.Chave) continue;
        aWhereChave += NomeCompleto(p, *meta_, AliasTable) + QLatin1String(" = ") + FormataValor(p, aEntity, false) +
                       QLatin1String(" and ");
    }
    Fecha(aWhereChave, 5);
    return *this;
}

const TMapeador& TMapeador::WhereUpdate(const TCamposValor& aCampos, QString& aWhareUpdate,
                                        TValoresVinculados* valores, const TDobraCaixa& dobra) const {
    for (const auto& c : aCampos) {
        const TMetaPropriedade* p = meta_->Busca(c.Nome);
        if (!p || !p->Mapeado) continue;
        Coluna(*p, *meta_);
        aWhareUpdate += (valores ? c.GetWhereVinculado(pg_, p->Info, false, *valores, dobra)
                                 : c.GetWhere(pg_, p->Info, false, dobra)) +
                        QLatin1String(" and ");
    }
    Fecha(aWhareUpdate, 5);
    return *this;
}

// ---- single values ----------------------------------------------------------

const TMapeador& TMapeador::SetEmpresaID(qint32 EmpresaID, TclEntidade& aEntity) const {
    // Does nothing when the entity has no property whose logical name is "empresa_id".
    if (const TMetaPropriedade* p = meta_->Busca(QStringLiteral("empresa_id")))
        p->Prop->SetValor(aEntity, Variant(EmpresaID));
    return *this;
}

qint32 TMapeador::GetAutoIncMy(const TclEntidade& aEntity) const {
    // Reads the first AutoIncMy property, or gives 0 when there is none.
    for (const auto& p : meta_->Propriedades())
        if (p.AutoIncMy) return p.Prop->GetValor(aEntity).ParaInt32();
    return 0;
}

const TMapeador& TMapeador::SetAutoIncMY(qint32 idItem, TclEntidade& aEntity) const {
    // Sets every AutoIncMy property to the same id.
    for (const auto& p : meta_->Propriedades())
        if (p.AutoIncMy) p.Prop->SetValor(aEntity, Variant(idItem));
    return *this;
}

QString TMapeador::GetNomeCampo(const QString& aCampo) const {
    const TMetaPropriedade* p = meta_->Busca(aCampo);
    if (!p)
        throw Exception(QStringLiteral("A entidade %1 não tem o campo %2.").arg(meta_->Classe().Nome(), aCampo));
    return NomeCompleto(*p, *meta_, false);
}

QString TMapeador::GetValueFromName(const TclEntidade& aEntity, const QString& aNome) const {
    const TMetaPropriedade* p = meta_->Busca(aNome);
    if (!p) return QString();
    // Gives the readable form, not an SQL literal.
    return FormataValor(*p, aEntity, true);
}

// ---- the value formatter ----------------------------------------------------

namespace {

// A property value taken out of its member, a Nullable unwrapped.
struct TValor {
    // The kind after a Nullable is unwrapped: its base type, otherwise the member's own type.
    TTipoValor tipo = TTipoValor::Variant;  // kind to format by
    bool nulo = false;                      // empty Nullable
    QString texto;
    qint64 inteiro = 0;
    double real = 0;
    Currency moeda;
    bool booleano = false;
    Variant variante;
};

// Reads the Nullable<B> at the member's address and returns whether it holds a value. The stored
// value is copied either way.
template <class B>
bool LeNullable(const void* end, B& v) {
    const auto* n = static_cast<const Nullable<B>*>(end);
    v = n->FValue;
    return n->FHasValue;
}

TValor LeValor(const TMetaPropriedade& p, const TclEntidade& e) {
    TValor r;
    // The member is read straight from its address and cast by the kind the class table declares.
    // This relies on that kind matching the member's type.
    const void* end = p.Prop->Endereco(e);
    r.tipo = p.Nullable ? p.Base : p.Tipo;
    if (p.Nullable) {
        bool tem = false;
        switch (p.Base) {
            // For a Nullable, an empty text and a zero number, amount or date count as null, not
            // only an absent value. For example, a Nullable<qint32> holding 0 is written as null.
            case TTipoValor::String: tem = LeNullable<QString>(end, r.texto); r.nulo = !tem || r.texto.isEmpty(); break;
            case TTipoValor::Boolean: tem = LeNullable<bool>(end, r.booleano); r.nulo = !tem; break;
            case TTipoValor::Integer: { qint32 v = 0; tem = LeNullable<qint32>(end, v); r.inteiro = v; r.nulo = !tem || v == 0; break; }
            case TTipoValor::Int64: tem = LeNullable<qint64>(end, r.inteiro); r.nulo = !tem || r.inteiro == 0; break;
            case TTipoValor::Double: tem = LeNullable<double>(end, r.real); r.nulo = !tem || r.real == 0.0; break;
            case TTipoValor::Currency: tem = LeNullable<Currency>(end, r.moeda); r.nulo = !tem || r.moeda.dezMilesimos == 0; break;
            case TTipoValor::TDate: { TDate v; tem = LeNullable<TDate>(end, v); r.real = v.valor; r.nulo = !tem || r.real == 0.0; break; }
            case TTipoValor::TTime: { TTime v; tem = LeNullable<TTime>(end, v); r.real = v.valor; r.nulo = !tem || r.real == 0.0; break; }
            case TTipoValor::TDateTime: { TDateTime v; tem = LeNullable<TDateTime>(end, v); r.real = v.valor; r.nulo = !tem || r.real == 0.0; break; }
            default: r.variante = p.Prop->GetValor(e); r.nulo = r.variante.VazioOuNulo(); break;
        }
        return r;
    }
    switch (p.Tipo) {
        case TTipoValor::String: r.texto = *static_cast<const QString*>(end); break;
        case TTipoValor::Boolean: r.booleano = *static_cast<const bool*>(end); break;
        case TTipoValor::Integer: r.inteiro = *static_cast<const qint32*>(end); break;
        case TTipoValor::Int64: r.inteiro = *static_cast<const qint64*>(end); break;
        case TTipoValor::Double: r.real = *static_cast<const double*>(end); break;
        case TTipoValor::Currency: r.moeda = *static_cast<const Currency*>(end); break;
        case TTipoValor::TDate: r.real = static_cast<const TDate*>(end)->valor; break;
        case TTipoValor::TTime: r.real = static_cast<const TTime*>(end)->valor; break;
        case TTipoValor::TDateTime: r.real = static_cast<const TDateTime*>(end)->valor; break;
        case TTipoValor::Variant: r.variante = *static_cast<const Variant*>(end); break;
        default: r.variante = p.Prop->GetValor(e); break;  // objects, lists, bytes: raises
    }
    return r;
}

QString Aspado(const QString& t) { return QLatin1Char('\'') + t + QLatin1Char('\''); }

}  // namespace

// With aLegivel the form is for people: comma decimals, Sim/Não, dd/mm/yyyy dates and unquoted
// text. Otherwise it is an SQL literal, with point decimals and quoted text and dates.
QString TMapeador::FormataValor(const TMetaPropriedade& p, const TclEntidade& e, bool aLegivel) const {
    const QString nulo = QStringLiteral("null");
    const TValor v = LeValor(p, e);
    if (p.Nullable && v.nulo) return nulo;
    const QChar sep = aLegivel ? QLatin1Char(',') : QLatin1Char('.');
    switch (v.tipo) {
        case TTipoValor::Integer:
        case TTipoValor::Int64:
            // A foreign key of 0 means no reference, so for example an FK codmesa = 0 is written
            // as null.
            if (p.Info.FK && v.inteiro == 0) return nulo;
            return QString::number(v.inteiro);
        case TTipoValor::Boolean:
            if (aLegivel) return v.booleano ? QStringLiteral("Sim") : QStringLiteral("Não");
            // PostgreSQL gets quoted 'true'/'false' and MySQL gets 1/0. Under BooleanFalseNull,
            // false becomes null.
            if (v.booleano) return pg_ ? QStringLiteral("'true'") : QStringLiteral("1");
            if (p.Info.BooleanFalseNull) return nulo;
            return pg_ ? QStringLiteral("'false'") : QStringLiteral("0");
        case TTipoValor::TDateTime:
            // A date-time of 0 is written as null, in the readable form as well.
            if (v.real == 0.0) return nulo;
            return aLegivel ? FormataData(v.real, TPadraoData::DataHoraBr)
                            : Aspado(FormataData(v.real, TPadraoData::DataHoraIso));
        case TTipoValor::TDate:
            return aLegivel ? FormataData(v.real, TPadraoData::DataBr) : Aspado(FormataData(v.real, TPadraoData::DataIso));
        case TTipoValor::TTime:
            return aLegivel ? FormataData(v.real, TPadraoData::Hora) : Aspado(FormataData(v.real, TPadraoData::Hora));
        case TTipoValor::Double:
        case TTipoValor::Currency: {
            // A Double is turned into Currency, so both kinds print the same way. With Precisao >
            // 0 the fixed notation is used: 2.5 with Precisao 2 and aLegivel gives "2,50".
            const Currency c = v.tipo == TTipoValor::Currency ? v.moeda : Currency::DeDouble(v.real);
            if (c.dezMilesimos == 0 && p.Info.DoubleZeroNull) return nulo;
            if (p.Info.Precisao > 0) return FormataFixo(c.ParaDouble(), p.Info.Precisao, sep);
            QString t = c.ParaTextoPonto();
            if (sep != QLatin1Char('.')) t.replace(QLatin1Char('.'), sep);
            return t;
        }
        default: {
            // Any kind not handled above, including Variant, is printed through its text form. It
            // then goes through TextoMapeador: NUL dropped, cut to TamanhoMaximo, quotes blanked.
            const QString bruto = v.tipo == TTipoValor::String ? v.texto : v.variante.ParaTexto();
            const QString t = TextoMapeador(bruto, p.Info.TamanhoMaximo, pg_);
            if (aLegivel) return t;
            // VazioNull applies only to the SQL form; the readable form returns the empty text.
            if (p.Info.VazioNull && t.isEmpty()) return nulo;
            return Aspado(t);
        }
    }
}

// ---- datasets ---------------------------------------------------------------

void TMapeador::SetValorPropriedade(const TMetaPropriedade& p, const TCampo& f, TclEntidade& e) const {
    LeCampo(p.Leitura, *p.Prop, f, e);
}

namespace {
struct TLigacao {
    const TMetaPropriedade* p;
    const TCampo* f;
};
// Pairs each property with the dataset field named by its NomeField, once per dataset, so rows do
// not search for fields again. Properties without a field are left out.
std::vector<TLigacao> Liga(const TMetaEntidade& m, TConsulta& ds) {
    std::vector<TLigacao> r;
    r.reserve(m.Propriedades().size());
    for (const auto& p : m.Propriedades())
        if (const TCampo* f = ds.FindField(p.NomeField)) r.push_back({&p, f});
    return r;
}
}  // namespace

const TMapeador& TMapeador::DataSetToEntity(TConsulta& aDataSet, TclEntidade& aEntity) const {
    for (const auto& l : Liga(*meta_, aDataSet)) SetValorPropriedade(*l.p, *l.f, aEntity);
    return *this;
}

const TMapeador& TMapeador::DataSetToEntityList(TConsulta& aDataSet, TListaEntidades& aList) const {
    // The list is emptied first. One new entry is added per row, from the first row to Eof, and
    // every mapped field is read into it.
    aList.Clear();
    const auto ligacoes = Liga(*meta_, aDataSet);
    aDataSet.First();
    while (!aDataSet.Eof()) {
        TclEntidade* e = aList.AdicionaNovo();
        for (const auto& l : ligacoes) SetValorPropriedade(*l.p, *l.f, *e);
        aDataSet.Next();
    }
    return *this;
}

namespace {
// Text stored through a dataset field: without NUL characters (the server's
// text types cannot hold them), cut to the property's maximum size and to
// the field's size, as a string field of the data-access platform keeps
// only as many characters as it holds.
QString TextoCampo(const QString& texto, int tamanhoMaximo, int tamanhoCampo) {
    // The text is cut twice, and the smaller limit wins. For example, tamanhoMaximo 10 and a field
    // size of 5 keep 5 characters.
    QString r = Corta(SemNul(texto), tamanhoMaximo);
    return Corta(r, tamanhoCampo);
}
}  // namespace

const TMapeador& TMapeador::EntityToDataSet(TConsulta& aDataSet, const TclEntidade& aEntity, bool IgnorePKPg) const {
    for (const auto& p : meta_->Propriedades()) {
        TCampo* f = aDataSet.FindField(p.NomeField);
        // Skipped: properties without a field, read-only fields, and PostgreSQL keys when
        // IgnorePKPg is set.
        if (!f || f->ReadOnly() || (IgnorePKPg && p.PKPg)) continue;
        // A Blob member is stored as its bytes, not through a Variant.
        if (p.Tipo == TTipoValor::Blob) {
            f->SetAsBytes(static_cast<const TBlob*>(p.Prop->Endereco(aEntity))->ToBytes());
            continue;
        }
        Variant valor = p.Prop->GetValor(aEntity);
        // Only text going into a string or memo field is cut. Other field types get the value as
        // it is.
        if (valor.tipo() == Variant::Tipo::Texto &&
            (f->DataType() == TTipoCampo::ftString || f->DataType() == TTipoCampo::ftMemo))
            valor = Variant(TextoCampo(valor.ParaTexto(), p.Info.TamanhoMaximo, f->Size()));
        f->SetAsVariant(valor);
        // The null rules are checked after the value is set, on the field's converted value. Empty
        // text under VazioNull, "0" under DoubleZeroNull, an integer 0 in an FK and a zero
        // date-time each clear the field.
        if (p.Info.VazioNull && f->AsString().isEmpty()) f->Clear();
        if (p.Info.DoubleZeroNull && f->AsString() == QLatin1String("0")) f->Clear();
        if (p.Info.FK && !f->IsNull() &&
            (p.Tipo == TTipoValor::Integer || p.Tipo == TTipoValor::Int64 ||
             (p.Nullable && (p.Base == TTipoValor::Integer || p.Base == TTipoValor::Int64))) &&
            f->AsLargeInt() == 0)
            f->Clear();
        if (f->DataType() == TTipoCampo::ftDateTime && !f->IsNull() && f->AsDateTime().valor == 0.0) f->Clear();
        // A Boolean is set again from the member itself, so that false can become NULL under
        // BooleanFalseNull.
        if (p.Tipo == TTipoValor::Boolean) {
            const bool b = *static_cast<const bool*>(p.Prop->Endereco(aEntity));
            if (b) f->SetAsBoolean(true);
            else if (p.Info.BooleanFalseNull) f->Clear();
            else f->SetAsBoolean(false);
        }
        if ((f->DataType() == TTipoCampo::ftDate || f->DataType() == TTipoCampo::ftTime) && !f->IsNull() &&
            f->AsDateTime().valor == 0.0)
            f->Clear();
    }
    return *this;
}

const TMapeador& TMapeador::SetPKPgNaEntidade(TConsulta& aDataSet, TclEntidade& aEntity) const {
    if (!pg_) return *this;
    for (const auto& p : meta_->Propriedades()) {
        // Only PostgreSQL reads keys back from the dataset. empresa_id is skipped, so a value set
        // through SetEmpresaID stays.
        if (!p.PKPg || p.Info.Nome == QLatin1String("empresa_id")) continue;
        if (const TCampo* f = aDataSet.FindField(p.NomeField)) SetValorPropriedade(p, *f, aEntity);
    }
    return *this;
}

void TMapeador::CopyObject(const TclEntidade& Source, TclEntidade& Dest) {
    const TInfoClasse& ci = Source.ClasseInfo();
    // Objects of the same class copy every property through CopiaValor.
    if (&ci == &Dest.ClasseInfo()) {
        for (const auto& p : ci.Propriedades()) p.CopiaValor(Source, Dest);
        return;
    }
    // Different classes: members of the same name and type.
    const TInfoClasse& cd = Dest.ClasseInfo();
    for (const auto& p : ci.Propriedades()) {
        const TPropriedade* d = cd.Propriedade(p.Nome());
        // A property is copied only when the other class has one of the same name, type and base.
        // Objects, lists, bytes and blobs are skipped.
        if (!d || d->Tipo().Tipo() != p.Tipo().Tipo() || d->Tipo().Base() != p.Tipo().Base()) continue;
        if (p.Tipo().Tipo() == TTipoValor::Objeto || p.Tipo().Tipo() == TTipoValor::Lista ||
            p.Tipo().Tipo() == TTipoValor::Bytes || p.Tipo().Tipo() == TTipoValor::Blob)
            continue;
        d->SetValor(Dest, p.GetValor(Source));
    }
}
