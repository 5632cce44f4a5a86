// The dataset: opening (through the connection's prepared statements or the
// Qt driver), closing and executing a statement without rows.
#include "plataforma/consulta.h"

#include "plataforma/celulaspg.h"
#include "plataforma/consultainterno.h"
#include "plataforma/excecao.h"
#include "plataforma/textosql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

using namespace ConsultaInterno;

// ---------------------------------------------------------------------------
// Open, close, execute
// ---------------------------------------------------------------------------

void TConsulta::verificaConexao() const {
    // A missing connection is an error, but a defined connection that is down is connected on
    // demand, so code after this call can use conexao_ as connected.
    if (!conexao_) throw EDatabaseError(QStringLiteral("Connection is not defined"));
    if (!conexao_->Connected()) conexao_->Connect();
}

void TConsulta::verificaAtivo() const {
    // Open and Close are the only shown places that move estado_ into or out of dsInactive; the
    // editing methods call this guard first.
    if (estado_ == TDataSetState::dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TParametrosSQL TConsulta::valoresParametros() const {
    TParametrosSQL r;
    // Pairs follow the declaration order of params_, each with the parameter's own value rather
    // than the Qt form used for binding.
    for (const auto& p : params_) r.append({p->Name(), p->Value()});
    return r;
}

void TConsulta::executaConsulta(QSqlQuery& q) {
    QList<QPair<QString, QVariant>> valores;
    // Each parameter goes by name in its Qt form, and the unrewritten sql_ is handed over, so
    // ExecutaQt does the placeholder matching.
    for (const auto& p : params_) valores.append({p->Name(), p->ValorQt()});
    conexao_->ExecutaQt(q, sql_, valores);
}

// Runs the statement and returns the query holding its result; with
// parameters the prepared statement is kept and reused by the next run.
static void bindPreparada(QSqlQuery& q, const QStringList& ordem,
                          const std::vector<std::unique_ptr<TParametro>>& params, bool pg) {
    // Binding is by position: ordem holds the names in the order their placeholders appear in the
    // positional text, so with ordem {"cod", "nome"}, index 0 gets cod's value and index 1 gets
    // nome's.
    for (int i = 0; i < ordem.size(); ++i) {
        const TParametro* achado = nullptr;
        for (const auto& p : params)
            if (p->Name().compare(ordem[i], Qt::CaseInsensitive) == 0) achado = p.get();
        const QVariant v = achado ? achado->ValorQt() : QVariant();
        q.bindValue(i, pg ? TConexao::ValorParaPg(v) : TConexao::ValorParaMy(v));
    }
}

void TConsulta::Open() {
    if (Active()) return;
    // BeforeOpen and AntesDeAbrir run before the connection and SQL checks, so either one may
    // still set the SQL, the parameters or the connection.
    if (BeforeOpen) BeforeOpen(*this);
    AntesDeAbrir();
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));

    // If abrePreparadaPg returns false, nothing has been loaded and the Qt prepared path below
    // runs instead.
    if (!params_.empty() && conexao_->EhPostgreSQL() && abrePreparadaPg()) {
        concluiAbertura();
        return;
    }
    QSqlQuery* q = nullptr;
    std::unique_ptr<QSqlQuery> avulsa;
    lidoComoTexto_ = params_.empty();
    if (!params_.empty()) {
        // The Qt prepared statement is rebuilt only when none exists or sql_ has changed since it
        // was prepared; otherwise the same QSqlQuery is rebound and run again.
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
            descartaPreparo();
            conexao_->LancaErroComando(e);
        }
    } else {
        avulsa = std::make_unique<QSqlQuery>(conexao_->Banco());
        // Every row is read at once anyway: on PostgreSQL the driver then
        // takes the whole result in one go instead of one result per row.
        avulsa->setForwardOnly(!conexao_->EhPostgreSQL());
        if (!avulsa->exec(sql_)) conexao_->LancaErroComando(avulsa->lastError());
        q = avulsa.get();
    }

    // Fields are built from the query's record before any row is read, so n below is the column
    // count each row is sized to.
    carregaCampos(*q);
    linhas_.clear();
    linhasMudaram();
    excluidas_.clear();
    const int n = static_cast<int>(campos_.size());
    // Cells come straight from libpq only when a complete result is available and its column count
    // matches the fields; otherwise rows are pulled one at a time with next().
    const PGresult* completo = conexao_->EhPostgreSQL() ? TCelulasPg::ResultadoCompleto(*q) : nullptr;
    if (completo && PQnfields(completo) == n) {
        // The whole result is on the client: its cells are read straight
        // from libpq, with the driver's values.
        carregaLinhasPg(completo, q->numericalPrecisionPolicy());
    } else {
        while (q->next()) {
            auto l = std::make_shared<Linha>();
            l->valores.resize(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = q->value(i);
                // A driver null stays an invalid QVariant, and every other value goes through its
                // field's Normaliza.
                l->valores[i] = ehNulo(v) ? QVariant() : campos_[static_cast<size_t>(i)]->Normaliza(v);
            }
            linhas_.push_back(std::move(l));
        }
    }
    // Releases the active result; the prepared query itself stays in preparada_ for the next run.
    q->finish();
    concluiAbertura();
}

bool TConsulta::abrePreparadaPg() {
    TResultadoPg r = executaPreparadaPg();
    // No fields or rows are touched on this path, which lets Open fall back cleanly to the Qt
    // driver.
    if (!r) return false;
    carregaCamposPg(numeradoUtf8_, r.get());
    carregaLinhasPg(r.get(), conexao_->PoliticaNumerica());
    return true;
}

TResultadoPg TConsulta::executaPreparadaPg() {
    // textoPreparado_ is shared with the Qt path, so a change of sql_ drops the earlier
    // preparation before the text is renumbered and cached as UTF-8.
    if (textoNumerado_.isEmpty() || textoPreparado_ != sql_) {
        descartaPreparo();
        textoNumerado_ = TextoSQL::ParaNumerado(sql_, &nomesNumerados_);
        numeradoUtf8_ = textoNumerado_.toUtf8();
        textoPreparado_ = sql_;
    }
    TValoresPg valores(static_cast<size_t>(nomesNumerados_.size()));
    for (qsizetype k = 0; k < nomesNumerados_.size(); ++k) {
        const TParametro* achado = FindParam(nomesNumerados_[k]);
        // If any value cannot be given as text, the whole run returns null and the caller falls
        // back to the Qt path; a name with no parameter is sent as a null value.
        if (!TConexao::TextoPg(achado ? achado->ValorQt() : QVariant(), valores[static_cast<size_t>(k)]))
            return nullptr;
    }
    return conexao_->ExecutaPreparadoPg(numeradoUtf8_, valores);
}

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
            // Null cells are skipped and keep the invalid QVariant left by resize.
            if (celulas.Nulo(l, i)) continue;
            QVariant v = celulas.Valor(l, i);
            // For example, a cell that already has the metatype TipoQt gives for the field's
            // DataType is moved in unchanged, while a cell of another type goes through Normaliza.
            if (v.typeId() == tipos[static_cast<size_t>(i)])
                linha->valores[i] = std::move(v);
            else if (!ehNulo(v))
                linha->valores[i] = campos_[static_cast<size_t>(i)]->Normaliza(v);
        }
        linhas_.push_back(std::move(linha));
    }
}

void TConsulta::concluiAbertura() {
    // The state is set to browse before the view is rebuilt, so if rebuilding throws, Close sees
    // an active dataset and resets everything before the exception is rethrown.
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
    // After opening, bof_ is always true, and the cursor is on the first visible row, or at -1
    // with eof_ set when the view is empty.
    pos_ = visao_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = visao_.empty();
    // With desabilitados_ set, the signals are skipped, but emiteDados and AfterOpen still run.
    if (!desabilitados_) {
        emit Aberto();
        emit EstadoMudou(estado_);
    }
    emiteDados();
    if (AfterOpen) AfterOpen(*this);
}

void TConsulta::Close() {
    // Closing an inactive dataset does nothing; BeforeClose runs while the rows and fields are
    // still present.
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
    // Each field's index is reset to -1 before the list is emptied.
    for (TCampo* c : campos_) c->indice_ = -1;
    campos_.clear();
    if (!desabilitados_) {
        emit Fechado();
        emit EstadoMudou(estado_);
    }
    emiteDados();
    if (AfterClose) AfterClose(*this);
}

int TConsulta::ExecSQL() {
    verificaConexao();
    if (sql_.trimmed().isEmpty()) throw EDatabaseError(QStringLiteral("SQL statement is empty"));
    if (!params_.empty() && conexao_->EhPostgreSQL()) {
        if (TResultadoPg r = executaPreparadaPg()) {
            // PQcmdTuples gives an empty string for a command that reports no count, which toInt
            // turns into 0.
            linhasAfetadas_ = QByteArray(PQcmdTuples(r.get())).toInt();
            return linhasAfetadas_;
        }
    }
    // Also reached when the libpq prepared path could not send the values.
    QSqlQuery q(conexao_->Banco());
    q.setForwardOnly(true);
    executaConsulta(q);
    // QSqlQuery reports -1 when the driver cannot tell the count.
    linhasAfetadas_ = q.numRowsAffected();
    return linhasAfetadas_;
}
