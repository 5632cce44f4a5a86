/*
 * Implements the half of the data-access object that does not depend on the entity type: each
 * operation gets its statement text from the SQL builder, its conditions from the mapper, and runs
 * it on the query wrapper. Selections are built only when the query holds no text, so conditions
 * and an order added before Find or Count land on one statement. Most operations end with
 * ClearSQL, so the next one starts from an empty query. On PostgreSQL writes go through the
 * dataset and the row is read back; on MySQL an existence query picks between insert and update.
 */
#include "orm/clDAO.h"

#include "orm/clLiteralSQL.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"
#include "utilitarios/textos.h"

#include <cmath>

// ---- JSON and gzip text ---------------------------------------------------------

namespace dao_json {
QString Json(const TclEntidade& e) { return ServicosJson().Escreve(e, false); }
QString Json(const TListaEntidades& l) { return ServicosJson().EscreveLista(l, false); }
QString Gzip(const QString& texto) { return CompactaTextoGzip(texto); }
}  // namespace dao_json

// ---- construction -----------------------------------------------------------------

TDAOBase::TDAOBase(const TInfoClasse& classe, TConexao* aConnection, bool CriaConMy)
    : FQuery(std::make_unique<TclQuery>(aConnection, CriaConMy)) {
    // FMysql must be known before the builder and mapper are made, because both receive its
    // negation as their PostgreSQL flag.
    FMysql = FQuery->IsMySQL();
    FSQl = std::make_unique<TConstrutorSQL>(classe, !FMysql);
    FRtti = std::make_unique<TMapeador>(classe, !FMysql);
}

TDAOBase::~TDAOBase() = default;

// ---- selection ----------------------------------------------------------------------

void TDAOBase::PreparaSelect() {
    // A statement already set by Campos, CamposAgrupado, UltimoUpdate, FindUpdate or an earlier
    // call is kept, so conditions pile onto it; only an empty query gets the builder's default
    // selection.
    if (!FQuery->SQLVazio()) return;
    QString s;
    FSQl->Select(s);
    // The builder's selection has no WHERE clause of its own, so there is
    // nothing to take out of it.
    FQuery->SetSQL(s);
}

void TDAOBase::FazAddWhere(const TCamposValor& aCampos) { adicionaCondicao(aCampos, tAddAnd, false); }

void TDAOBase::FazAddWhereOr(const TCamposValor& aCampos) { adicionaCondicao(aCampos, tAddOr, true); }

TDobraCaixa TDAOBase::dobraPara(const TCamposValor& aCampos) const {
    TConexao* conexao = FQuery->Conn();
    // With MySQL or no connection the fold stays empty, and case-insensitive kinds fall back to
    // upper() alone; the session is asked only when at least one descriptor ignores case.
    if (FMysql || !conexao) return TDobraCaixa();
    for (const auto& c : aCampos)
        if (c.IgnoraCaixa()) return conexao->DobraCaixa();
    return TDobraCaixa();
}

void TDAOBase::adicionaCondicao(const TCamposValor& aCampos, TTipoAddWhere aTipo, bool parenteses) {
    PreparaSelect();
    QString v;
    // The values already bound are copied in so the mapper names the new parameters after them;
    // only the tail appended from index `antes` is handed back to the query.
    TValoresVinculados valores = FQuery->Valores();
    const qsizetype antes = valores.size();
    const TDobraCaixa dobra = dobraPara(aCampos);
    FRtti->AddWhereVinculado(aCampos, aTipo, v, valores, dobra);
    // When the mapper writes only "()", no condition text came out, so neither text nor values are
    // added.
    if (v.trimmed() == QLatin1String("()")) return;
    // The text with the values written in, for whoever asks to see the
    // statement; the mapper outlives the query that keeps this.
    auto texto = [campos = aCampos, rtti = FRtti.get(), aTipo, parenteses, dobra] {
        QString w;
        // The same descriptors and fold, but through AddWhere, so the shown text carries literals
        // where the bound text has parameters.
        rtti->AddWhere(campos, aTipo, w, dobra);
        return parenteses ? QLatin1Char('(') + w + QLatin1Char(')') : w;
    };
    // An OR group is enclosed so its alternatives stay together beside the statement's other
    // conditions.
    if (parenteses) v = QLatin1Char('(') + v + QLatin1Char(')');
    FQuery->AddWhere(std::move(texto), v, valores.mid(antes));
}

void TDAOBase::FazAddEmpresaID(qint32 aValue) {
    // The company filter applies only on MySQL, and only when the mapped class has an empresa_id
    // property; the number is compared as text.
    if (!FMysql) return;
    PreparaSelect();
    if (FRtti->TemEmpresaID())
        FazAddWhere(TCamposValor{NovoCampoValor(QStringLiteral("empresa_id"), QString::number(aValue), twIgual)});
}

void TDAOBase::FazAddWhereUpdateAt(const QString& aValue) {
    if (aValue == QLatin1String("todos") || aValue.trimmed().isEmpty()) return;
    FazAddWhere(TCamposValor{NovoCampoValor(QStringLiteral("updated_at"), aValue, twMaior)});
}

namespace {
// The statement text as a list of lines, each ended by a line break.
QString TextoLinhas(const QString& sql) {
    // Empty text stays empty; otherwise, for example, "select * from t" becomes "select * from
    // t\n", so a clause appended after it starts on a new line.
    if (sql.isEmpty() || sql.endsWith(QLatin1Char('\n'))) return sql;
    return sql + QLatin1Char('\n');
}

// Bound controls stay quiet while rows are loaded.
class TControlesSuspensos {
public:
    // Controls are re-enabled when the object leaves scope, including when Open or the row mapping
    // throws.
    explicit TControlesSuspensos(TConsulta& ds) : ds_(ds) { ds_.DisableControls(); }
    ~TControlesSuspensos() { ds_.EnableControls(); }

private:
    TConsulta& ds_;
};
}  // namespace

void TDAOBase::FazFind(int Limit, TListaEntidades& lista) {
    try {
        PreparaSelect();
        TControlesSuspensos suspensos(FQuery->DataSet());
        // A Limit of zero or less adds nothing; Limit 50 turns the text into "...\n limit 50 ".
        if (Limit > 0)
            FQuery->AlteraSQL([Limit](const QString& sql) {
                return TextoLinhas(sql) + QLatin1String(" limit ") + QString::number(Limit) + QLatin1Char(' ');
            });
        FQuery->Open();
        FRtti->DataSetToEntityList(FQuery->DataSet(), lista);
    } catch (const std::exception& e) {
        // Any std::exception is rethrown as Exception carrying its message; Close and ClearSQL
        // below run only on success.
        throw Exception(MensagemDe(e));
    }
    FQuery->Close();
    FQuery->ClearSQL();
}

int TDAOBase::FazCount() {
    int r = 0;
    try {
        PreparaSelect();
        TControlesSuspensos suspensos(FQuery->DataSet());
        FQuery->AlteraSQL([](const QString& sql) {
            // The whole selection, conditions and order included, becomes a subquery: "select
            // count(*) as qtd from (select ...\n) as qcount".
            return QLatin1String("select count(*) as qtd from (") + TextoLinhas(sql) + QLatin1String(") as qcount");
        });
        FQuery->Open();
        TCampo* f = FQuery->FieldByName(QStringLiteral("qtd"));
        // Without a qtd column the count is 0.
        r = f ? f->AsInteger() : 0;
    } catch (const std::exception& e) {
        throw Exception(MensagemDe(e));
    }
    FQuery->Close();
    FQuery->ClearSQL();
    return r;
}

// ---- writing -------------------------------------------------------------------------

void TDAOBase::FazInsertOrUpdate(TclEntidade& aValue, qint32 Empresa_Id) {
    QString s;
    if (!FMysql) {
        // PostgreSQL path: open the table, take an insert or edit row, put the key on the entity,
        // copy the entity in and apply; the item is then selected again so values set by the
        // database reach aValue.
        FSQl->MontaTable(aValue, s);
        FQuery->Open(s);
        FQuery->InsertOrEdit();
        FRtti->SetPKPgNaEntidade(FQuery->DataSet(), aValue);
        FRtti->EntityToDataSet(FQuery->DataSet(), aValue, false);
        FQuery->ApplyUpdates();
        s.clear();
        FSQl->SelectItem(aValue, s);
        FQuery->Open(s);
        FRtti->DataSetToEntity(FQuery->DataSet(), aValue);
        FQuery->ClearSQL();
        return;
    }
    // The company id is stamped on the entity before the existence check and the write are built
    // from it.
    if (Empresa_Id > 0) FRtti->SetEmpresaID(Empresa_Id, aValue);
    FSQl->MontaVerificaExiste(aValue, s);
    FQuery->Open(s);
    const bool existe = FQuery->DataSet().RecordCount() > 0;
    s.clear();
    // The first argument is true when no row was found, so a new row is inserted; otherwise the
    // existing one is updated.
    FSQl->InsertItem(!existe, aValue, s);
    FQuery->ExecSQL(s);
    // An update keeps the entity's own auto-increment key; an insert takes the id the server has
    // just generated.
    const qint32 id = existe ? FRtti->GetAutoIncMy(aValue) : FQuery->UltimoId();
    FRtti->SetAutoIncMY(id, aValue);
    s.clear();
    FSQl->SelectItem(aValue, s);
    FQuery->Open(s);
    FRtti->DataSetToEntity(FQuery->DataSet(), aValue);
    FQuery->ClearSQL();
}

void TDAOBase::FazInsert(bool IgnoreAutoInc, TListaEntidades& Lista, qint32 Empresa_Id) {
    // An empty list sends no statement.
    if (Lista.Count() == 0) return;
    if (Empresa_Id > 0)
        for (qsizetype i = 0; i < Lista.Count(); ++i) FRtti->SetEmpresaID(Empresa_Id, *Lista.Item(i));
    QString s;
    // All items go into a single statement, after each one has been stamped with the company id.
    FSQl->InsertList(IgnoreAutoInc, Lista, s);
    FQuery->ExecSQL(s);
    FQuery->ClearSQL();
}

void TDAOBase::FazInsertSemPkERetorno(TclEntidade& Item) {
    // MySQL is refused before the query is touched.
    if (FMysql) throw Exception(QStringLiteral("Função não suportada para Mysql"));
    QString s;
    FSQl->MontaTable(Item, s);
    FQuery->Open(s);
    FQuery->InsertOrEdit();
    // Unlike the PostgreSQL path of FazInsertOrUpdate, no key is set on the item and the row is
    // not read back, so Item keeps the values it had.
    FRtti->EntityToDataSet(FQuery->DataSet(), Item, true);
    FQuery->ApplyUpdates();
    FQuery->ClearSQL();
}

void TDAOBase::FazUpdate(const TclEntidade& aValue) {
    QString s;
    FSQl->Update(aValue, s);
    FQuery->ExecSQL(s);
    FQuery->ClearSQL();
}

void TDAOBase::FazUpdate(const QStringList& aCampos, const TclEntidade& aValue) {
    QString s;
    FSQl->Update(aValue, aCampos, s);
    FQuery->ExecSQL(s);
    FQuery->ClearSQL();
}

void TDAOBase::FazUpdate(const TCamposValor& aCampos, const TCamposValor& aChaves) {
    QString s;
    TValoresVinculados valores;
    // Both the assignments and the keys are bound; the fold is looked up from the keys alone,
    // since only they form conditions.
    FSQl->Update(aCampos, aChaves, s, &valores, dobraPara(aChaves));
    FQuery->ExecSQL(s, valores);
    FQuery->ClearSQL();
}

void TDAOBase::FazDelete(const QString& aField, qint32 aValue, qint32 Empresa_Id) {
    QString s;
    FSQl->Delete(aField, aValue, Empresa_Id, s);
    FQuery->ExecSQL(s);
    FQuery->ClearSQL();
}

void TDAOBase::FazDelete(const TCamposValor& aCampos, qint32 Empresa_Id) {
    QString s;
    TValoresVinculados valores;
    FSQl->Delete(aCampos, Empresa_Id, s, &valores, dobraPara(aCampos));
    FQuery->ExecSQL(s, valores);
    FQuery->ClearSQL();
}

// ---- other selections -------------------------------------------------------------

void TDAOBase::FazCampos(const QStringList& aCampos) {
    // Whatever statement and conditions were pending are dropped; PreparaSelect will keep this
    // text, so conditions are added after this call.
    FQuery->ClearSQL();
    QString s;
    FSQl->Select(aCampos, s);
    FQuery->SetSQL(s);
    FQuery->DeleteWhere();
}

void TDAOBase::FazCamposAgrupado(const TCamposAgrupado& aCampos) {
    FQuery->ClearSQL();
    QString s;
    FSQl->SelectAgrupado(aCampos, s);
    FQuery->SetSQL(s);
    FQuery->DeleteWhere();
}

void TDAOBase::FazOrder(const TCamposOrder& aCampos) {
    // The order goes onto the current statement, which is built first when the query is empty.
    PreparaSelect();
    QString o;
    FSQl->Order(aCampos, o);
    FQuery->OrderBy(o);
}

TCampo* TDAOBase::FazFindField(const QString& aField) {
    // The property name is mapped to its column before the query opens; the query stays open
    // afterwards so the returned field can still be read.
    const QString nome = FRtti->GetNomeCampo(aField);
    PreparaSelect();
    FQuery->Open();
    return FQuery->FieldByName(nome);
}

void TDAOBase::FazExecuteQuery(const QString& aQuery) {
    FQuery->ClearSQL();
    // The caller's text runs as is, and the query is not cleared afterwards.
    FQuery->ExecSQL(aQuery);
}

QString TDAOBase::FazUltimoUpdate(qint32 Empresa_Id, const QString* cnpj) {
    QString s;
    FSQl->UltimoUpdate(s);
    FQuery->SetSQL(s);
    // A CNPJ filters by emitter; otherwise the company filter is used, which on PostgreSQL adds
    // nothing.
    if (cnpj) FazAddWhere(TCamposValor{NovoCampoValor(QStringLiteral("cnpjemitente"), *cnpj, twIgual)});
    else FazAddEmpresaID(Empresa_Id);
    FQuery->Open();
    TCampo* f = FQuery->FieldByName(QStringLiteral("updated_at"));
    // A null or missing updated_at gives 0, which is still formatted as an ISO date-time and
    // compressed.
    const double quando = f && !f->IsNull() ? f->AsDateTime().valor : 0.0;
    const QString texto = literal_sql::FormataData(quando, literal_sql::TPadraoData::DataHoraIso);
    FQuery->ClearSQL();
    return dao_json::Gzip(texto);
}

void TDAOBase::FazFindUpdate(TDateTime& DataInicio, TDateTime& MaxDate, qint32 Pagina, qint32 Empresa_id,
                             qint32& QtdPagina, qint32& QtdRegistros, TListaEntidades& lista) {
    const int porPagina = TConstrutorSQL::RegistrosPorPagina;
    // The same filters go onto the count and the page, so both cover the same rows.
    auto filtros = [&] {
        if (DataInicio.valor > 0)
            FazAddWhere(TCamposValor{NovoCampoValor(QStringLiteral("updated_at"), DataInicio, twMaior)});
        if (FMysql && Empresa_id > 0) FazAddEmpresaID(Empresa_id);
    };
    QString s;
    if (Pagina == 1) {
        QtdPagina = 0;
        FSQl->Count(s);
        FQuery->SetSQL(s);
        filtros();
        FQuery->Open();
        TCampo* f = FQuery->FieldByName(QStringLiteral("qtd"));
        QtdRegistros = f ? f->AsInteger() : 0;
        // Pages are rounded up: with 100 per page, 250 rows give 2 + 1 = 3 pages.
        QtdPagina = QtdRegistros / porPagina + (QtdRegistros % porPagina ? 1 : 0);
        FQuery->ClearSQL();
    }
    {
        TControlesSuspensos suspensos(FQuery->DataSet());
        s.clear();
        FSQl->SelectPaginado(Pagina, s);
        FQuery->SetSQL(s);
        // Conditions left over from the count are removed before the page filters are added.
        FQuery->DeleteWhere();
        filtros();
        FQuery->Open();
        FRtti->DataSetToEntityList(FQuery->DataSet(), lista);
    }
    if (Pagina == 1) {
        s.clear();
        FSQl->MaxUpdate(s);
        FQuery->SetSQL(s);
        // The newest-change query gets only the company filter, not the start date.
        if (FMysql && Empresa_id > 0) FazAddEmpresaID(Empresa_id);
        FQuery->Open();
        TCampo* f = FQuery->FieldByName(QStringLiteral("max"));
        const double m = f && !f->IsNull() ? f->AsDateTime().valor : 0.0;
        // Without any change MaxDate keeps DataInicio; DataInicio then moves to MaxDate, after the
        // page query has already used the old value.
        MaxDate = m == 0.0 ? DataInicio : TDateTime(m);
        DataInicio = MaxDate;
        FQuery->ClearSQL();
    }
}
