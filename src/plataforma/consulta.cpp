// The dataset itself: statement and parameters, open and close, the current
// row and navigation, the states and editing, cached updates, refresh, and
// the filter and sort settings. Fields and their catalog data live in
// campoconsulta.cpp, the filter language in filtroconsulta.cpp, the view of
// filtered and sorted rows in linhasconsulta.cpp and the statements that
// write rows in gravacaoconsulta.cpp.
#include "plataforma/consulta.h"

#include "plataforma/celulaspg.h"
#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/filtroconsulta.h"
#include "plataforma/formatos.h"
#include "plataforma/linhasconsulta.h"
#include "plataforma/textosql.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <algorithm>
#include <cmath>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// TConsulta: statement and parameters
// ---------------------------------------------------------------------------

TConsulta::TConsulta(QObject* parent) : QObject(parent) {}

// Goes through SetConnection, so a dataset built with a connection gets the same
// AntesDeDesconectar hook as one that is given its connection later.
TConsulta::TConsulta(TConexao* conexao, QObject* parent) : QObject(parent) { SetConnection(conexao); }

TConsulta::~TConsulta() {
    // Releases this dataset's hold on the shared Qt prepared query and forgets the numbered
    // PostgreSQL text; the statements themselves stay with the connection, which keeps them per
    // text.
    descartaPreparo();
}

// Setting the same connection again is a no-op and leaves an open dataset open. Otherwise the
// order matters: close on the old connection, drop what was prepared on it, cut every signal from
// it to this object, then adopt the new one. The hook drops the prepared query and the catalog
// pointer before the connection closes, so nothing of a closed session is reused after a
// reconnect.
void TConsulta::SetConnection(TConexao* c) {
    if (c == conexao_) return;
    Close();
    descartaPreparo();
    if (conexao_) disconnect(conexao_, nullptr, this, nullptr);
    conexao_ = c;
    catalogo_ = nullptr;
    if (c) connect(c, &TConexao::AntesDeDesconectar, this, [this] { descartaPreparo(); catalogo_ = nullptr; });
}

// Clears both preparation paths at once: the Qt prepared query with its marker order, and the
// numbered PostgreSQL text with its parameter names. Both paths test textoPreparado_, so clearing
// it forces the next Open or ExecSQL to prepare again.
void TConsulta::descartaPreparo() {
    preparada_.reset();
    textoPreparado_.clear();
    ordemPreparada_.clear();
    textoNumerado_.clear();
    numeradoUtf8_.clear();
    nomesNumerados_.clear();
}

// Every change of the statement text (SQLAdd, DeleteWhere, AddWhere, SetOrderBy) ends here. The
// dataset is always closed, the preparation and catalog pointer are dropped, and the parameter
// list is rebuilt from the new text.
void TConsulta::SetSQL(const QString& sql) {
    Close();
    sql_ = sql;
    descartaPreparo();
    catalogo_ = nullptr;
    reconstroiParametros();
}

void TConsulta::SQLAdd(const QString& linha) {
    // Lines are joined with a newline: "select *" plus "from t" gives "select *\nfrom t"; on an
    // empty text the line stands alone.
    SetSQL(sql_.isEmpty() ? linha : sql_ + QLatin1Char('\n') + linha);
}

// Parameter objects whose name still appears in the new text are kept, together with their values
// (names match ignoring case). Names that are new get a fresh parameter, and names that are gone
// lose theirs. The list follows the order that NomesParametros returns.
void TConsulta::reconstroiParametros() {
    std::vector<std::unique_ptr<TParametro>> novos;
    for (const QString& nome : TextoSQL::NomesParametros(sql_)) {
        std::unique_ptr<TParametro> p;
        for (auto& antigo : params_)
            if (antigo && antigo->Name().compare(nome, Qt::CaseInsensitive) == 0) p = std::move(antigo);
        if (!p) p = std::make_unique<TParametro>(nome);
        novos.push_back(std::move(p));
    }
    params_ = std::move(novos);
}

// Linear search ignoring letter case; returns the first match, or nullptr when no parameter has
// that name.
TParametro* TConsulta::FindParam(const QString& nome) {
    for (auto& p : params_)
        if (p->Name().compare(nome, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParametro& TConsulta::ParamByName(const QString& nome) {
    if (TParametro* p = FindParam(nome)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(nome));
}

// Each of these rewrites the text through SetSQL, so the dataset closes and its parameters are
// rebuilt.
void TConsulta::DeleteWhere() { SetSQL(TextoSQL::RemoveWhere(sql_)); }
void TConsulta::AddWhere(const QString& condicao) { SetSQL(TextoSQL::AdicionaWhere(sql_, condicao)); }
void TConsulta::SetOrderBy(const QString& ordem) { SetSQL(TextoSQL::DefineOrderBy(sql_, ordem)); }

// Dropping the catalog pointer makes the next aplicaCatalogo read the catalog for the new table;
// an open dataset stays open.
void TConsulta::SetUpdatingTable(const QString& t) {
    tabelaAtualizacao_ = t;
    catalogo_ = nullptr;
}

// ---------------------------------------------------------------------------
// Open, close, execute
// ---------------------------------------------------------------------------

void TConsulta::verificaConexao() const {
    if (!conexao_) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    // Connected() is also false for a session that the server ended while it was idle, so the
    // statement that follows runs on a new session.
    if (!conexao_->Connected()) conexao_->Connect();
}

void TConsulta::verificaAtivo() const {
    // Only dsInactive counts as closed; navigation and editing raise EDatabaseError on a closed
    // dataset.
    if (estado_ == TDataSetState::dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TParametrosSQL TConsulta::valoresParametros() const {
    // Name/value pairs in parameter order, in the form that TConexao::Execute and ExecuteScalar
    // take.
    TParametrosSQL r;
    for (const auto& p : params_) r.append({p->Name(), p->Value()});
    return r;
}

void TConsulta::executaConsulta(QSqlQuery& q) {
    QList<QPair<QString, QVariant>> valores;
    for (const auto& p : params_) valores.append({p->Name(), p->ValorQt()});
    // Qt values go to ExecutaQt, which runs the text as it is when there are no parameters and
    // otherwise prepares it and binds by position, raising on failure.
    conexao_->ExecutaQt(q, sql_, valores);
}

// Runs the statement and returns the query holding its result; with
// parameters the prepared statement is kept and reused by the next run.
static void bindPreparada(QSqlQuery& q, const QStringList& ordem,
                          const std::vector<std::unique_ptr<TParametro>>& params, bool pg) {
    // Position i takes the parameter named by the i-th marker in the text, as ParaPosicional
    // reported it. A marker with no parameter of that name binds a null value. Each value is
    // converted for the driver of the connection.
    for (int i = 0; i < ordem.size(); ++i) {
        const TParametro* achado = nullptr;
        for (const auto& p : params)
            if (p->Name().compare(ordem[i], Qt::CaseInsensitive) == 0) achado = p.get();
        const QVariant v = achado ? achado->ValorQt() : QVariant();
        q.bindValue(i, pg ? TConexao::ValorParaPg(v) : TConexao::ValorParaMy(v));
    }
}

// There are three ways to run the statement. With parameters on PostgreSQL it goes to a
// server-prepared statement when every value has a text form. Otherwise, with parameters, it goes
// to a Qt query prepared once per text. Without parameters it runs as a one-off query. BeforeOpen
// and the AntesDeAbrir hook run before the connection and empty-text checks, so a hook can still
// set the statement.
void TConsulta::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(*this);
    AntesDeAbrir();
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));

    // abrePreparadaPg returns false without sending anything when some value has no text form (a
    // byte array, for instance), and Open then falls through to the Qt path.
    if (!params_.empty() && conexao_->EhPostgreSQL() && abrePreparadaPg()) {
        concluiAbertura();
        return;
    }
    QSqlQuery* q = nullptr;
    std::unique_ptr<QSqlQuery> avulsa;
    if (!params_.empty()) {
        // A PostgreSQL open sets textoPreparado_ without creating preparada_. The null test
        // therefore makes the Qt path prepare its own query even when the text is unchanged.
        if (!preparada_ || textoPreparado_ != sql_) {
            descartaPreparo();
            QStringList ordem;
            const QString posicional = TextoSQL::ParaPosicional(sql_, &ordem);
            preparada_ = conexao_->PreparadaQt(posicional);
            textoPreparado_ = sql_;
            ordemPreparada_ = ordem;
        }
        q = preparada_.get();
        bindPreparada(*q, ordemPreparada_, params_, conexao_->EhPostgreSQL());
        if (!q->exec()) {
            // The aborted transaction ends before the statement is released.
            const QSqlError e = q->lastError();
            conexao_->EncerraTransacaoAbortada();
            // The failed preparation is dropped, so the next Open prepares again instead of
            // reusing this query.
            descartaPreparo();
            TConexao::LancaErro(e);
        }
    } else {
        // avulsa owns the one-off query until Open returns; q points at whichever query ran.
        avulsa = std::make_unique<QSqlQuery>(conexao_->Banco());
        // Every row is read at once anyway: on PostgreSQL the driver then
        // takes the whole result in one go instead of one result per row.
        avulsa->setForwardOnly(!conexao_->EhPostgreSQL());
        // LancaErroComando first ends a PostgreSQL transaction that the failure aborted, then
        // raises the server's message.
        if (!avulsa->exec(sql_)) conexao_->LancaErroComando(avulsa->lastError());
        q = avulsa.get();
    }

    carregaCampos(*q);
    linhas_.clear();
    linhasMudaram();
    excluidas_.clear();
    const int n = static_cast<int>(campos_.size());
    // A libpq result is used only when the driver holds the whole result on PostgreSQL and its
    // column count matches the fields. Otherwise rows are read through the Qt query.
    const PGresult* completo = conexao_->EhPostgreSQL() ? TCelulasPg::ResultadoCompleto(*q) : nullptr;
    if (completo && PQnfields(completo) == n) {
        // The whole result is on the client: its cells are read straight
        // from libpq, with the driver's values.
        carregaLinhasPg(completo, q->numericalPrecisionPolicy());
    } else {
        // Row by row, null cells become an invalid QVariant, and each other value goes through its
        // field's Normaliza conversion.
        while (q->next()) {
            auto l = std::make_shared<Linha>();
            l->valores.resize(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = q->value(i);
                l->valores[i] = ehNulo(v) ? QVariant() : campos_[static_cast<size_t>(i)]->Normaliza(v);
            }
            linhas_.push_back(std::move(l));
        }
    }
    // The result is released before the query is kept for reuse by the next Open.
    q->finish();
    concluiAbertura();
}

// The fields are described from the result columns. Their description is keyed by the numbered
// text, so it is worked out once per statement.
bool TConsulta::abrePreparadaPg() {
    TResultadoPg r = executaPreparadaPg();
    if (!r) return false;
    carregaCamposPg(numeradoUtf8_, r.get());
    carregaLinhasPg(r.get(), conexao_->PoliticaNumerica());
    return true;
}

// The ":name" text is turned into positional text once per SQL text. nomesNumerados_ gives the
// parameter name for each position, and a position whose name has no parameter is sent as NULL. As
// soon as one value has no PostgreSQL text form this returns nullptr with nothing sent, and the
// caller falls back to the Qt driver.
TResultadoPg TConsulta::executaPreparadaPg() {
    if (textoNumerado_.isEmpty() || textoPreparado_ != sql_) {
        descartaPreparo();
        textoNumerado_ = TextoSQL::ParaNumerado(sql_, &nomesNumerados_);
        numeradoUtf8_ = textoNumerado_.toUtf8();
        textoPreparado_ = sql_;
    }
    TValoresPg valores(static_cast<size_t>(nomesNumerados_.size()));
    for (qsizetype k = 0; k < nomesNumerados_.size(); ++k) {
        const TParametro* achado = FindParam(nomesNumerados_[k]);
        if (!TConexao::TextoPg(achado ? achado->ValorQt() : QVariant(), valores[static_cast<size_t>(k)]))
            return nullptr;
    }
    // It may raise EPrazoEsgotado at a deadline set by TPrazoConexao, or EDatabaseError with the
    // server's message.
    return conexao_->ExecutaPreparadoPg(numeradoUtf8_, valores);
}

// Replaces all rows with the cells of a complete libpq result. Null cells keep the invalid
// QVariant that resize left there. The type of each field is worked out once per column rather
// than once per cell.
void TConsulta::carregaLinhasPg(const PGresult* r, QSql::NumericalPrecisionPolicy politica) {
    linhas_.clear();
    linhasMudaram();
    excluidas_.clear();
    const int n = static_cast<int>(campos_.size());
    TCelulasPg celulas(r, politica);
    // A cell that the driver already gives in the field's own type is moved
    // in as it is; only the others go through the field's conversion.
    std::vector<int> tipos(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) tipos[static_cast<size_t>(i)] = TCampo::TipoQt(campos_[static_cast<size_t>(i)]->DataType());
    linhas_.reserve(static_cast<size_t>(celulas.Linhas()));
    for (int l = 0; l < celulas.Linhas(); ++l) {
        auto linha = std::make_shared<Linha>();
        linha->valores.resize(n);
        for (int i = 0; i < n; ++i) {
            if (celulas.Nulo(l, i)) continue;
            QVariant v = celulas.Valor(l, i);
            if (v.typeId() == tipos[static_cast<size_t>(i)])
                linha->valores[i] = std::move(v);
            else if (!ehNulo(v))
                linha->valores[i] = campos_[static_cast<size_t>(i)]->Normaliza(v);
        }
        linhas_.push_back(std::move(linha));
    }
}

// The last step of every Open path. When building the view fails (filter or sort), the state is
// already dsBrowse, so Close runs in full and the error goes on, leaving no half-open dataset.
// Afterwards the first row is current (-1 when empty), bof is true and eof is true only when there
// is no row.
void TConsulta::concluiAbertura() {
    estado_ = TDataSetState::dsBrowse;
    modificado_ = false;
    buffer_.clear();
    if (precisaCatalogo()) aplicaCatalogo(false);
    try {
        reconstroiVisao();
    } catch (...) {
        Close();
        throw;
    }
    pos_ = visao_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visao_.empty();
    if (!desabilitados_) {
        emit Aberto();
        emit EstadoMudou(estado_);
    }
    // emiteDados runs even while controls are disabled, because there it marks the data as pending
    // for EnableControls.
    emiteDados();
    if (AfterOpen) AfterOpen(*this);
}

// Returns at once when already closed. BeforeClose runs while the rows still exist. Each field's
// indice_ is set to -1, so a TCampo pointer kept by other code raises "field not found" on writing
// instead of indexing freed rows.
void TConsulta::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(*this);
    estado_ = TDataSetState::dsInactive;
    linhas_.clear();
    linhasMudaram();
    cacheBusca_ = TCacheBusca{};
    excluidas_.clear();
    visao_.clear();
    buffer_.clear();
    pos_ = -1;
    bof_ = eof_ = true;
    modificado_ = false;
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    if (!desabilitados_) {
        emit Fechado();
        emit EstadoMudou(estado_);
    }
    emiteDados();
    if (AfterClose) AfterClose(*this);
}

// Runs the statement without opening the dataset. On the PostgreSQL prepared path the count comes
// from PQcmdTuples, whose empty text for commands without a count becomes 0. The Qt path gives
// numRowsAffected, which is -1 when unknown.
int TConsulta::ExecSQL() {
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));
    if (!params_.empty() && conexao_->EhPostgreSQL()) {
        if (TResultadoPg r = executaPreparadaPg()) {
            linhasAfetadas_ = QByteArray(PQcmdTuples(r.get())).toInt();
            return linhasAfetadas_;
        }
    }
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    executaConsulta(q);
    linhasAfetadas_ = q.numRowsAffected();
    return linhasAfetadas_;
}

// ---------------------------------------------------------------------------
// Current row, view, navigation
// ---------------------------------------------------------------------------

TConsulta::Linha* TConsulta::linhaAtual() const {
    // nullptr when no row is current, for instance on an empty view where pos_ is -1.
    if (pos_ < 0 || pos_ >= static_cast<int>(visao_.size())) return nullptr;
    return visao_[static_cast<size_t>(pos_)];
}

// A row in avaliando_ comes first, whatever the state. During dsEdit or dsInsert the edit buffer
// comes next, then the current row, and otherwise a shared null. The reference lasts only until
// the buffer or the rows change.
const QVariant& TConsulta::valorCampo(int indice) const {
    if (avaliando_) return avaliando_->valores[indice];
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return buffer_[indice];
    Linha* l = linhaAtual();
    return l ? l->valores[indice] : nulo();
}

// Checks, in order, that the field belongs to the open dataset, the state and the read-only flag.
// The value is stored as the field normalizes it, and modificado_ is set, which is what makes
// CheckBrowseMode post an insert rather than cancel it.
void TConsulta::defineValorCampo(TCampo& c, const QVariant& v) {
    if (c.indice_ < 0) erroCampoNaoEncontrado(c.nome_);
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (c.somenteLeitura_) throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(c.DisplayLabel()));
    buffer_[c.indice_] = c.Normaliza(v);
    modificado_ = true;
    if (!desabilitados_) emit CampoAlterado(&c);
}


// While controls are disabled no signal or AfterScroll is sent; dadosPendentes_ records that
// EnableControls owes a full refresh.
void TConsulta::emiteRolagem() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit LinhaAtualMudou();
    if (AfterScroll) AfterScroll(*this);
}

void TConsulta::emiteDados() {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit DadosAtualizados();
    emit LinhaAtualMudou();
}

void TConsulta::emiteLinha(void (TConsulta::*sinal)(int), int linha) {
    if (desabilitados_) {
        dadosPendentes_ = true;
        return;
    }
    emit (this->*sinal)(linha);
    emit LinhaAtualMudou();
}

// "Before" signals are simply dropped while controls are disabled, and they set no pending flag.
void TConsulta::emiteAntes(void (TConsulta::*sinal)(int), int linha) {
    if (!desabilitados_) emit (this->*sinal)(linha);
}

// Emits only on a real change of state.
void TConsulta::mudaEstado(TDataSetState e) {
    if (estado_ == e) return;
    estado_ = e;
    if (!desabilitados_) emit EstadoMudou(e);
}

// Clamps into the view: with 3 rows, 5 gives 2 and -1 gives 0; an empty view gives -1. Scrolling
// is signalled only when the position actually moved.
void TConsulta::posicionaEm(int pos, bool emitir) {
    const int antes = pos_;
    pos_ = visao_.empty() ? -1 : std::clamp(pos, 0, static_cast<int>(visao_.size()) - 1);
    if (emitir && pos_ != antes) emiteRolagem();
}

// Counts the rows of the view (after the filter), not every row read; RecNo is 1-based and 0 when
// no row is current.
int TConsulta::RecordCount() const { return Active() ? static_cast<int>(visao_.size()) : 0; }
int TConsulta::RecNo() const { return pos_ < 0 ? 0 : pos_ + 1; }

// Like every move, it first posts or cancels a pending edit. bof and eof are both true only for an
// empty view.
void TConsulta::SetRecNo(int n) {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(n - 1);
    bof_ = eof_ = visao_.empty();
}

void TConsulta::First() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(0);
    bof_ = true;
    eof_ = visao_.empty();
}

void TConsulta::Last() {
    verificaAtivo();
    CheckBrowseMode();
    posicionaEm(static_cast<int>(visao_.size()) - 1);
    eof_ = true;
    bof_ = visao_.empty();
}

// On the last row the position stays and only eof is set, so a loop of "while not eof, Next" ends
// after visiting the last row.
void TConsulta::Next() {
    verificaAtivo();
    CheckBrowseMode();
    if (pos_ + 1 < static_cast<int>(visao_.size())) {
        posicionaEm(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
}

void TConsulta::Prior() {
    verificaAtivo();
    CheckBrowseMode();
    if (pos_ > 0) {
        posicionaEm(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
}

// Example: with 5 rows at position 3, MoveBy(4) aims at 7, lands on 4 and sets eof. MoveBy(-10)
// lands on 0 and sets bof.
void TConsulta::MoveBy(int n) {
    verificaAtivo();
    CheckBrowseMode();
    const int alvo = pos_ + n;
    posicionaEm(alvo);
    bof_ = alvo < 0 || visao_.empty();
    eof_ = alvo >= static_cast<int>(visao_.size()) || visao_.empty();
}

// Values are turned into each field's own form first: text fields compare as text, and other
// fields take the value through Normaliza. An empty or null value matches only null cells. The
// case and partial-key options apply only to text fields. The view is searched from the top and
// the first match becomes current; on no match the position is left as it was and false is
// returned.
bool TConsulta::Locate(const QString& campos, const QList<Variant>& valores, int opcoes) {
    verificaAtivo();
    CheckBrowseMode();
    const QStringList nomes = separaNomes(campos);
    if (nomes.size() != valores.size())
        throw EDatabaseError(QStringLiteral("Locate: número de campos e de valores diferente"));
    std::vector<TCampo*> cs;
    std::vector<QVariant> alvos;
    for (int i = 0; i < nomes.size(); ++i) {
        TCampo& c = FieldByName(nomes[i]);
        cs.push_back(&c);
        QVariant v;
        if (!valores[i].VazioOuNulo()) {
            try {
                v = ehTexto(c.tipo_) ? QVariant(valores[i].ParaTexto()) : c.Normaliza(valores[i].ParaQVariant());
            } catch (const Exception&) {
                return false;  // a value that the field cannot hold matches nothing
            }
        }
        alvos.push_back(v);
    }
    const bool ic = opcoes & loCaseInsensitive;
    const bool parcial = opcoes & loPartialKey;
    for (size_t r = 0; r < visao_.size(); ++r) {
        const Linha* l = visao_[r];
        bool ok = true;
        for (size_t k = 0; k < cs.size() && ok; ++k) {
            const QVariant& v = l->valores[cs[k]->indice_];
            if (ehNulo(alvos[k]) || ehNulo(v)) {
                ok = ehNulo(alvos[k]) && ehNulo(v);
            } else if (ehTexto(cs[k]->tipo_)) {
                const QString s = v.toString(), a = alvos[k].toString();
                const auto cs2 = ic ? Qt::CaseInsensitive : Qt::CaseSensitive;
                ok = parcial ? s.startsWith(a, cs2) : s.compare(a, cs2) == 0;
            } else {
                ok = ComparaValoresCampo(cs[k]->tipo_, v, alvos[k], false) == 0;
            }
        }
        if (ok) {
            posicionaEm(static_cast<int>(r));
            bof_ = eof_ = false;
            return true;
        }
    }
    return false;
}

// Finds a row, reads one field and goes back to the row that was current, moving without scroll
// signals. When controls were enabled on entry, the pending flag set by the round trip is cleared,
// so EnableControls emits nothing for it. Returns Null when no row matches.
Variant TConsulta::Lookup(const QString& camposChave, const QList<Variant>& valores, const QString& campoResultado) {
    const int pos = pos_;
    const bool desab = desabilitados_ > 0;
    DisableControls();
    Variant r = Variant::Null();
    try {
        if (Locate(camposChave, valores)) r = FieldByName(campoResultado).AsVariant();
    } catch (...) {
        posicionaEm(pos, false);
        EnableControls();
        throw;
    }
    posicionaEm(pos, false);
    dadosPendentes_ = desab ? dadosPendentes_ : false;
    EnableControls();
    return r;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

void TConsulta::CheckBrowseMode() {
    // AtualizandoRegistro lets editors write their text into the fields first. An edit is always
    // posted. An insert is posted only when a field changed after the defaults and OnNewRecord, so
    // an untouched new row is discarded.
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) emit AtualizandoRegistro();
    if (estado_ == TDataSetState::dsEdit) {
        Post();
    } else if (estado_ == TDataSetState::dsInsert) {
        if (modificado_) Post();
        else Cancel();
    }
}

// Does nothing while already editing, and on an empty view it starts an insert instead. The
// catalog is applied before the buffer is copied from the current row.
void TConsulta::Edit() {
    verificaAtivo();
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) return;
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (visao_.empty()) {
        Append();
        return;
    }
    if (BeforeEdit) BeforeEdit(*this);
    aplicaCatalogo(false);
    buffer_ = linhaAtual()->valores;
    modificado_ = false;
    mudaEstado(TDataSetState::dsEdit);
    if (AfterEdit) AfterEdit(*this);
}

// The buffer starts with one null per field. The row goes where Insert asked, or after the last
// row of the view. modificado_ is reset after the defaults and OnNewRecord, so those values alone
// do not make CheckBrowseMode post the row.
void TConsulta::Append() {
    verificaAtivo();
    CheckBrowseMode();
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeInsert) BeforeInsert(*this);
    aplicaCatalogo(false);
    buffer_ = QVector<QVariant>(static_cast<int>(campos_.size()));
    posInsercao_ = insercaoPedida_ >= 0 ? insercaoPedida_ : static_cast<int>(visao_.size());
    insercaoPedida_ = -1;
    emiteAntes(&TConsulta::LinhaExibidaInserindo, posInsercao_);
    estado_ = TDataSetState::dsInsert;
    emiteLinha(&TConsulta::LinhaExibidaInserida, posInsercao_);
    if (!desabilitados_) emit EstadoMudou(estado_);
    if (defaultValues_) preencheDefaults();
    if (OnNewRecord) OnNewRecord(*this);
    modificado_ = false;
    emiteLinha(&TConsulta::LinhaExibidaAlterada, posInsercao_);
    if (AfterInsert) AfterInsert(*this);
}

// CheckBrowseMode runs before the position is read, so the new row goes before the row that is
// current after any pending post (position 0 when none). The request is withdrawn when Append
// fails, so a later Append is not misplaced.
void TConsulta::Insert() {
    verificaAtivo();
    CheckBrowseMode();
    insercaoPedida_ = pos_ < 0 ? 0 : pos_;
    try {
        Append();
    } catch (...) {
        insercaoPedida_ = -1;
        throw;
    }
}

// All server default expressions are evaluated in one statement: defaults now() and 0 give "select
// now(), 0". When that fails, PostgreSQL raises (ending an aborted transaction). MySQL falls back
// to the literal text, so 'it''s' becomes it's. A text that the field cannot hold leaves the field
// null.
void TConsulta::preencheDefaults() {
    std::vector<TCampo*> cs;
    QStringList exprs;
    for (TCampo* c : campos_) {
        if (c->padrao_.trimmed().isEmpty()) continue;
        cs.push_back(c);
        exprs << c->padrao_;
    }
    if (cs.empty()) return;
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("select ") + exprs.join(QStringLiteral(", "));
    if (q.exec(sql) && q.next()) {
        for (size_t i = 0; i < cs.size(); ++i) {
            const QVariant v = q.value(static_cast<int>(i));
            buffer_[cs[i]->indice_] = ehNulo(v) ? QVariant() : cs[i]->Normaliza(v);
        }
        return;
    }
    if (conexao_->EhPostgreSQL()) conexao_->LancaErroComando(q.lastError());
    // MySQL keeps some defaults as bare literals: use the text itself.
    for (TCampo* c : cs) {
        QString t = c->padrao_;
        if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
            t = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        try {
            buffer_[c->indice_] = c->Normaliza(t);
        } catch (const Exception&) {
        }
    }
}

// A required, writable field that is null raises before anything changes, and the dataset stays in
// its edit state. Without cached updates, the row is written at once and marked unchanged. With
// cached updates, it keeps its Inserida or Modificada mark for ApplyUpdates.
void TConsulta::Post() {
    verificaAtivo();
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    emit AtualizandoRegistro();
    if (BeforePost) BeforePost(*this);
    const int linhaAntes = LinhaExibidaAtual();
    const int exibidasAntes = LinhasExibidas();
    for (TCampo* c : campos_)
        if (c->requerido_ && !c->somenteLeitura_ && ehNulo(buffer_[c->indice_]))
            throw EDatabaseError(QStringLiteral("O campo '%1' deve ter um valor.").arg(c->DisplayLabel()));
    Linha* manter = nullptr;
    if (estado_ == TDataSetState::dsInsert) {
        auto l = std::make_shared<Linha>();
        l->valores = buffer_;
        linhasMudaram();
        l->originais = QVector<QVariant>(buffer_.size());
        l->estado = Linha::Inserida;
        if (!cachedUpdates_) {
            gravaInsercao(*l);
            l->estado = Linha::Inalterada;
            l->originais.clear();
        }
        // Stored next to the row it was inserted before (or at the end).
        auto onde = linhas_.end();
        // Stored in the rows just before the row that was shown at the insertion point, so an
        // unsorted view shows it where it was typed.
        if (posInsercao_ >= 0 && posInsercao_ < static_cast<int>(visao_.size())) {
            const Linha* antesDe = visao_[static_cast<size_t>(posInsercao_)];
            onde = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == antesDe; });
        }
        manter = l.get();
        linhas_.insert(onde, std::move(l));
        linhasMudaram();
    } else {
        Linha* l = linhaAtual();
        if (!cachedUpdates_) {
            // gravaAlteracao gets the current values as originals, and the values it leaves in
            // temp are taken back into the row.
            Linha temp;
            temp.valores = buffer_;
            temp.originais = l->valores;
            temp.estado = Linha::Modificada;
            gravaAlteracao(temp);
            l->valores = temp.valores;
            linhasMudaram();
        } else {
            // The originals are captured only when an unchanged row first really changes. Two
            // edits of a row read as 5 and set to 6 and then 7 keep 5 as the original, and a row
            // inserted under cached updates stays Inserida.
            if (l->estado == Linha::Inalterada && buffer_ != l->valores) {
                l->originais = l->valores;
                l->estado = Linha::Modificada;
            }
            l->valores = buffer_;
            linhasMudaram();
        }
        manter = l;
    }
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    estado_ = TDataSetState::dsBrowse;
    // The view is rebuilt keeping the posted row current, since the filter or sort may move it.
    reconstroiVisao(manter);
    if (!visao_.empty()) bof_ = eof_ = false;
    if (!desabilitados_) emit EstadoMudou(estado_);
    // The row stayed where it was shown: only its values changed.
    if (linhaAtual() == manter && pos_ == linhaAntes && LinhasExibidas() == exibidasAntes)
        emiteLinha(&TConsulta::LinhaExibidaAlterada, pos_);
    else
        emiteDados();
    if (AfterPost) AfterPost(*this);
}

// Outside dsEdit and dsInsert this is a no-op. The displayed row is read before the state changes,
// because it depends on the state. Cancelling an insert removes the displayed row being typed;
// cancelling an edit only redisplays the row.
void TConsulta::Cancel() {
    if (estado_ != TDataSetState::dsEdit && estado_ != TDataSetState::dsInsert) return;
    if (BeforeCancel) BeforeCancel(*this);
    const bool insercao = estado_ == TDataSetState::dsInsert;
    const int linha = LinhaExibidaAtual();
    if (insercao) emiteAntes(&TConsulta::LinhaExibidaRemovendo, linha);
    buffer_.clear();
    modificado_ = false;
    posInsercao_ = -1;
    estado_ = TDataSetState::dsBrowse;
    emiteLinha(insercao ? &TConsulta::LinhaExibidaRemovida : &TConsulta::LinhaExibidaAlterada, linha);
    if (!desabilitados_) emit EstadoMudou(estado_);
    if (AfterCancel) AfterCancel(*this);
}

// During an insert only that insert is cancelled; during an edit the edit is cancelled and the row
// is then deleted.
void TConsulta::Delete() {
    verificaAtivo();
    if (estado_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (estado_ == TDataSetState::dsEdit) Cancel();
    if (visao_.empty()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (somenteLeitura_) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    if (BeforeDelete) BeforeDelete(*this);
    aplicaCatalogo(false);
    Linha* l = linhaAtual();
    // The shared pointer found here is what keeps the row alive in excluidas_ once it is erased
    // from the rows.
    auto it = std::find_if(linhas_.begin(), linhas_.end(), [&](const auto& p) { return p.get() == l; });
    if (!cachedUpdates_) {
        // Without cached updates a row is deleted on the server, unless its mark says it was only
        // inserted locally.
        if (l->estado != Linha::Inserida) gravaExclusao(*l);
    } else if (l->estado != Linha::Inserida) {
        // With cached updates only rows that exist on the server are queued; a local insert simply
        // disappears.
        excluidas_.push_back(*it);
    }
    const int pos = pos_;
    emiteAntes(&TConsulta::LinhaExibidaRemovendo, pos);
    linhas_.erase(it);
    linhasMudaram();
    pos_ = pos;
    reconstroiVisao(nullptr);
    // The same index stays current, clamped, so deleting the last row makes the new last row
    // current.
    posicionaEm(pos, false);
    bof_ = eof_ = visao_.empty();
    emiteLinha(&TConsulta::LinhaExibidaRemovida, pos);
    if (AfterDelete) AfterDelete(*this);
}


// Also true during a pending edit or insert, which ApplyUpdates posts first.
bool TConsulta::UpdatesPending() const {
    if (!excluidas_.empty()) return true;
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) return true;
    return estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert;
}

// When no transaction is open, the writes get one of their own. Deletions go first, then inserted
// and changed rows in storage order. Each write works on a copy, and the new values go into the
// rows only after the writes succeed. A failure therefore leaves every row and original as it was,
// ready to apply again, and a failing rollback does not hide the original error.
void TConsulta::ApplyUpdates() {
    verificaAtivo();
    CheckBrowseMode();
    bool ha = !excluidas_.empty();
    for (const auto& l : linhas_)
        if (l->estado != Linha::Inalterada) ha = true;
    if (!ha) return;
    verificaConexao();
    const bool propria = !conexao_->InTransaction();
    if (propria) conexao_->StartTransaction();
    // Work on copies so that a failure leaves the pending changes intact.
    std::vector<std::pair<Linha*, QVector<QVariant>>> resultado;
    try {
        for (auto& l : excluidas_) gravaLinha(*l, true);
        for (auto& l : linhas_) {
            if (l->estado == Linha::Inalterada) continue;
            Linha copia = *l;
            gravaLinha(copia, false);
            resultado.push_back({l.get(), copia.valores});
        }
        if (propria) conexao_->Commit();
    } catch (...) {
        if (propria) {
            try {
                conexao_->Rollback();
            } catch (...) {
            }
        }
        throw;
    }
    for (auto& r : resultado) r.first->valores = r.second;
    linhasMudaram();
    CommitUpdates();
    emiteDados();
}

// Forgets the originals and queued deletions without writing anything.
void TConsulta::CommitUpdates() {
    excluidas_.clear();
    for (auto& l : linhas_) {
        l->estado = Linha::Inalterada;
        l->originais.clear();
    }
}

// Drops local inserts, gives changed rows back their originals, and puts deleted rows back at the
// end of the rows, where the view's sort places them. The row that was current stays current when
// it is still there.
void TConsulta::CancelUpdates() {
    if (!Active()) return;
    Cancel();
    const Linha* atual = linhaAtual();
    std::vector<std::shared_ptr<Linha>> novas;
    for (auto& l : linhas_) {
        if (l->estado == Linha::Inserida) continue;
        if (l->estado == Linha::Modificada) {
            l->valores = l->originais;
            linhasMudaram();
            l->originais.clear();
            l->estado = Linha::Inalterada;
        }
        novas.push_back(l);
    }
    for (auto& l : excluidas_) novas.push_back(l);
    excluidas_.clear();
    linhas_ = std::move(novas);
    linhasMudaram();
    reconstroiVisao(atual);
    emiteDados();
}

// ---------------------------------------------------------------------------
// Refresh
// ---------------------------------------------------------------------------

void TConsulta::Refresh() {
    verificaAtivo();
    CheckBrowseMode();
    // Remember the current row by key: the key fields given, else the update
    // table's primary key (asked of the catalog cache when the dataset has
    // not read it; not inside a transaction, where a failing catalog query
    // would end it). Without a key, by position.
    QStringList ks = chaves();
    if (ks.isEmpty() && linhaAtual() && !somenteLeitura_ && !conexao_->InTransaction()) {
        const QString tabela = tabelaAtualizacao();
        if (!tabela.isEmpty()) {
            try {
                ks = conexao_->InfoTabelaCompartilhada(tabela)->chavePrimaria;
            } catch (const Exception&) {
                ks.clear();
            }
        }
    }
    QStringList camposDaChave;
    QList<Variant> chave;
    bool porChave = false;
    // The key values are read before the reopen. A key name with no matching field falls back to
    // keeping the position.
    if (linhaAtual() && !ks.isEmpty()) {
        porChave = true;
        for (const QString& k : ks) {
            TCampo* c = campoChave(k);
            if (!c) {
                porChave = false;
                break;
            }
            camposDaChave << c->FieldName();
            chave << c->AsVariant();
        }
    }
    const int pos = pos_;
    const bool desab = desabilitados_ > 0;
    // While the reopen runs, controls are disabled and AfterOpen is held back, so handlers see one
    // data refresh instead of a new open. Both are restored when Open fails too.
    ++desabilitados_;
    auto antesAberto = AfterOpen;
    AfterOpen = nullptr;
    try {
        // Setting dsInactive directly lets Open proceed without Close's handlers and signals. The
        // fields are cleared so Open builds them again.
        estado_ = TDataSetState::dsInactive;  // reopen without the close events
        for (TCampo* c : campos_) c->indice_ = -1;
        campos_.clear();
        Open();
    } catch (...) {
        AfterOpen = antesAberto;
        --desabilitados_;
        throw;
    }
    AfterOpen = antesAberto;
    // A row found by key becomes current; otherwise the old position is kept, clamped to the new
    // view.
    if (!(porChave && Locate(camposDaChave.join(QLatin1Char(';')), chave))) posicionaEm(pos, false);
    if (!visao_.empty()) bof_ = eof_ = false;
    --desabilitados_;
    // When the caller had controls disabled, the flag stays set for their EnableControls;
    // otherwise the emiteDados below already refreshes.
    dadosPendentes_ = desab;
    emiteDados();
}

// Reads the current row again with the statement itself, narrowed by its key, and returns quietly
// when the row is gone.
void TConsulta::RefreshRecord() {
    verificaAtivo();
    CheckBrowseMode();
    Linha* l = linhaAtual();
    if (!l) return;
    aplicaCatalogo(false);
    const QStringList ks = chaves();
    if (ks.isEmpty()) throw EDatabaseError(QStringLiteral("Sem campos-chave para reler o registro"));
    const TextoSQL::TabelaFrom from = TextoSQL::PrimeiraTabela(sql_);
    // Conditions name the first FROM table by its alias, or else by the catalog table. Key id with
    // alias c adds "c.id = :pavik_chave_0", next to the statement's own parameters.
    const QString qual = from.alias.isEmpty() ? tabelaCatalogo_ : from.alias;
    QString sql = sql_;
    QList<QPair<QString, QVariant>> params;
    for (const auto& p : params_) params.append({p->Name(), p->ValorQt()});
    for (int i = 0; i < ks.size(); ++i) {
        const QString nome = QStringLiteral("pavik_chave_%1").arg(i);
        sql = TextoSQL::AdicionaWhere(sql, QStringLiteral("%1.%2 = :%3").arg(qual, ks[i], nome));
        TCampo* c = campoChave(ks[i]);
        if (!c) erroCampoNaoEncontrado(ks[i]);
        params.append({nome, c->AsQVariant()});
    }
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    conexao_->ExecutaQt(q, sql, params);
    if (!q.next()) return;
    for (TCampo* c : campos_) {
        // Values are taken by each field's column position, since the narrowed statement returns
        // the same columns.
        const QVariant v = q.value(c->indice_);
        l->valores[c->indice_] = ehNulo(v) ? QVariant() : c->Normaliza(v);
        linhasMudaram();
    }
    emiteDados();
}

// ---------------------------------------------------------------------------
// Filter, index, controls
// ---------------------------------------------------------------------------

void TConsulta::SetFilter(const QString& f) {
    // The compiled filter is dropped so the new text is compiled on the next view build. When the
    // view fails to build, the old text is restored and the view rebuilt before the error goes on.
    // A successful change makes the first row current.
    if (f == filtro_) return;
    const QString antigo = filtro_;
    filtro_ = f;
    filtroCompilado_.reset();
    if (Active() && filtrado_) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            filtro_ = antigo;
            filtroCompilado_.reset();
            reconstroiVisao();
            throw;
        }
        posicionaEm(0, false);
        emiteDados();
    }
}

// The view is rebuilt only for an open dataset; a failure puts the flag back and rebuilds before
// raising.
void TConsulta::SetFiltered(bool f) {
    if (f == filtrado_) return;
    filtrado_ = f;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            filtrado_ = !f;
            reconstroiVisao();
            throw;
        }
        posicionaEm(0, false);
        emiteDados();
    }
}

// Options change how the filter text is compiled, so the compiled filter is dropped. The view is
// rebuilt only while the filter is in use.
void TConsulta::SetFilterOptions(int o) {
    if (o == opcoesFiltro_) return;
    opcoesFiltro_ = o;
    filtroCompilado_.reset();
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

// The view is rebuilt even when the same handler is set again, so this also reapplies the handler
// to the rows.
void TConsulta::SetOnFilterRecord(std::function<bool(TConsulta&)> f) {
    OnFilterRecord = std::move(f);
    if (Active() && filtrado_) {
        CheckBrowseMode();
        reconstroiVisao();
        posicionaEm(0, false);
        emiteDados();
    }
}

// The view keeps the current index rather than going back to the first row.
void TConsulta::SetIndexFieldNamesTolerante(const QString& i) {
    indice_ = i;
    indiceTolerante_ = true;
    if (Active()) {
        CheckBrowseMode();
        reconstroiVisao();
        emiteDados();
    }
}

// Only asks editors to push their text into the fields; nothing is posted.
void TConsulta::UpdateRecord() {
    if (estado_ == TDataSetState::dsEdit || estado_ == TDataSetState::dsInsert) emit AtualizandoRegistro();
}

// Clears the tolerant flag, and on a failed view build puts the old index back before raising.
void TConsulta::SetIndexFieldNames(const QString& i) {
    const QString antigo = indice_;
    indiceTolerante_ = false;
    indice_ = i;
    if (Active()) {
        CheckBrowseMode();
        try {
            reconstroiVisao();
        } catch (...) {
            indice_ = antigo;
            reconstroiVisao();
            throw;
        }
        emiteDados();
    }
}

// Calls nest: each DisableControls needs its own EnableControls.
void TConsulta::DisableControls() { ++desabilitados_; }

// Extra calls stop at zero. Only the call that reaches zero sends the state and data collected
// meanwhile, once.
void TConsulta::EnableControls() {
    if (desabilitados_ > 0) --desabilitados_;
    if (desabilitados_ == 0 && dadosPendentes_) {
        dadosPendentes_ = false;
        emit EstadoMudou(estado_);
        emiteDados();
    }
}

// During an insert the row being typed counts as one more displayed row. With 3 rows and an insert
// at 1, there are 4: row 1 is the buffer and row 2 shows row 1 of the view.
int TConsulta::LinhasExibidas() const {
    if (!Active()) return 0;
    return static_cast<int>(visao_.size()) + (estado_ == TDataSetState::dsInsert ? 1 : 0);
}

int TConsulta::LinhaExibidaAtual() const {
    if (!Active()) return -1;
    if (estado_ == TDataSetState::dsInsert) return posInsercao_;
    return pos_;
}

// Out-of-range fields and rows give an invalid QVariant; during an edit the current row shows the
// buffer.
QVariant TConsulta::ValorExibido(int linha, int campo) const {
    if (!Active() || campo < 0 || campo >= static_cast<int>(campos_.size())) return QVariant();
    int l = linha;
    if (estado_ == TDataSetState::dsInsert) {
        if (linha == posInsercao_) return buffer_[campo];
        if (linha > posInsercao_) --l;
    } else if (estado_ == TDataSetState::dsEdit && linha == pos_) {
        return buffer_[campo];
    }
    if (l < 0 || l >= static_cast<int>(visao_.size())) return QVariant();
    return visao_[static_cast<size_t>(l)]->valores[campo];
}

// ---------------------------------------------------------------------------
// TMetaDadosBancos
// ---------------------------------------------------------------------------

TMetaDadosBancos::TMetaDadosBancos(TConexao* conexao, QObject* parent) : TConsulta(conexao, parent) {
    // Metadata rows are for reading only.
    SetReadOnly(true);
}

// Runs inside Open before its empty-text check, so the text set here is what Open runs. SetSQL
// leaves no parameters for it. Only the "Databases" type is accepted, in any letter case.
void TMetaDadosBancos::AntesDeAbrir() {
    if (tipo_.compare(QLatin1String("Databases"), Qt::CaseInsensitive) != 0)
        throw EDatabaseError(QStringLiteral("Tipo de metadados não suportado: %1").arg(tipo_));
    if (!Connection()) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    SetSQL(Connection()->EhMySQL()
               ? QStringLiteral("select schema_name as database_name from information_schema.schemata order by schema_name")
               : QStringLiteral("select datname::varchar(63) as database_name from pg_database order by datname"));
}
