#include "plataforma/conexao.h"

#include "plataforma/codificacaobanco.h"

#include "plataforma/excecao.h"
#include "plataforma/textosql.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <QAtomicInt>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString novoNomeConexao() {
    static QAtomicInt contador;
    return QStringLiteral("pavik_conexao_%1").arg(contador.fetchAndAddRelaxed(1));
}

// Value of a libpq connection option, quoted when needed.
QString opcaoPg(const QString& v) {
    QString e = v;
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + e + QLatin1Char('\'');
}

// The server's message without the severity prefix and the position lines.
QString mensagemServidor(const QSqlError& e) {
    QString m = e.databaseText().trimmed();
    if (m.isEmpty()) m = e.text().trimmed();
    if (m.isEmpty()) m = e.driverText().trimmed();
    static const char* prefixos[] = {"ERROR:", "FATAL:", "ERRO:", "PANIC:"};
    for (const char* p : prefixos) {
        if (m.startsWith(QLatin1String(p))) {
            m = m.mid(static_cast<int>(qstrlen(p))).trimmed();
            break;
        }
    }
    // The primary message only (no DETAIL/HINT/LINE lines, no SQLSTATE).
    const int linha = m.indexOf(QLatin1Char('\n'));
    if (linha >= 0) m = m.left(linha).trimmed();
    if (m.isEmpty()) m = QStringLiteral("Erro de banco de dados");
    return MensagemErroCodificacao(m, e.nativeErrorCode());
}

}  // namespace

const TInfoColuna* TInfoTabela::Coluna(const QString& n) const {
    for (const TInfoColuna& c : colunas)
        if (c.nome.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

TConexao::TConexao(QObject* parent) : QObject(parent), nomeConexao_(novoNomeConexao()) {}

TConexao::~TConexao() {
    try {
        Disconnect();
    } catch (...) {
    }
    if (QSqlDatabase::contains(nomeConexao_)) QSqlDatabase::removeDatabase(nomeConexao_);
}

void TConexao::SetProviderName(const QString& nome) {
    provider_ = nome;
    ehMySQL_ = QLocale().toUpper(provider_) == QLocale().toUpper(QStringLiteral("MySQL"));
}

bool TConexao::EhMySQL() const { return ehMySQL_; }

void TConexao::SetDatabase(const QString& banco) {
    if (banco == banco_) return;
    const bool estava = Connected();
    if (estava) Disconnect();
    banco_ = banco;
    ultimaTabela_.clear();
    ultimaInfo_.reset();
    if (estava) Connect();
}

QSqlDatabase TConexao::Banco() const { return QSqlDatabase::database(nomeConexao_, false); }

bool TConexao::Connected() const {
    // The open session answers without the Qt connection registry (a lock
    // and a copy per call); a session libpq found broken counts as closed.
    if (pg_) return sessaoPgAberta();
    if (!QSqlDatabase::contains(nomeConexao_)) return false;
    return QSqlDatabase::database(nomeConexao_, false).isOpen();
}

bool TConexao::sessaoPgAberta() const {
    if (PQstatus(pg_) != CONNECTION_OK) return false;
    // An idle session has nothing to read: whatever the server sent since
    // the last statement is read now. A session the server ended (it was
    // restarted, or the session terminated) has sent its notice and closed
    // the socket; libpq then finds it broken, before any statement is sent
    // on it. A statement in flight is left alone.
    if (pendente_ || PQtransactionStatus(pg_) == PQTRANS_ACTIVE) return true;
    // The notice and the end of the stream may take two reads (libpq stops
    // at the data it got); a few looks, not a loop a chatty server could
    // keep going.
    for (int olhada = 0; olhada < 4 && PQstatus(pg_) == CONNECTION_OK; ++olhada) {
        pollfd p{PQsocket(pg_), POLLIN, 0};
        if (p.fd < 0 || ::poll(&p, 1, 0) <= 0 || !p.revents) break;
        if (!PQconsumeInput(pg_)) break;
    }
    return PQstatus(pg_) == CONNECTION_OK;
}

namespace {
// The server's codes of a session it ended (an administrator's command, a
// shutdown, a crash of another process) and of a broken connection.
bool sessaoEncerradaPeloServidor(const QString& estadoSql) {
    return estadoSql == QLatin1String("57P01") || estadoSql == QLatin1String("57P02") ||
           estadoSql == QLatin1String("57P03") || estadoSql.startsWith(QLatin1String("08"));
}
}  // namespace

QString MensagemConexaoPerdida() {
    return QStringLiteral("A conexão com o banco de dados foi perdida (o servidor foi reiniciado ou encerrou a "
                          "sessão). Tente novamente.");
}

void TConexao::configura(QSqlDatabase& db) const {
    db.setHostName(servidor_);
    db.setPort(porta_);
    db.setUserName(usuario_);
    db.setPassword(senha_);
    QStringList opcoes;
    if (EhMySQL()) {
        db.setDatabaseName(banco_);
        if (tempoLimite_ > 0) opcoes << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(tempoLimite_);
    } else {
        // Without a database the session goes to the maintenance database.
        db.setDatabaseName(banco_.isEmpty() ? QStringLiteral("postgres") : banco_);
        int segundos = tempoLimite_;
        const qint64 resta = restanteMs();
        // libpq waits in whole seconds, 2 at least; a late answer is caught
        // by the deadline's own check after the attempt.
        if (resta >= 0) segundos = std::max(2, std::min(segundos > 0 ? segundos : 2, static_cast<int>((resta + 999) / 1000)));
        if (segundos > 0) opcoes << QStringLiteral("connect_timeout=%1").arg(segundos);
        if (!nomeAplicacao_.isEmpty()) opcoes << QStringLiteral("application_name=") + opcaoPg(nomeAplicacao_);
        // -1 is Qt's "no port" (the library's default would be used): the
        // port as written goes to the library, which refuses it.
        if (porta_ == -1) opcoes << QStringLiteral("port=-1");
    }
    db.setConnectOptions(opcoes.join(QLatin1Char(';')));
}

void TConexao::Connect() {
    if (Connected()) return;
    // A session the server dropped is let go first, so that datasets release
    // what they prepared on it. Its open transaction is lost with it: what
    // comes next in that transaction must not run on a new session as if
    // nothing happened, so the loss is raised instead (the next use connects).
    const bool transacaoPerdida = emTransacao_;
    if (QSqlDatabase::contains(nomeConexao_)) {
        Disconnect();
        perdida_ = true;
    }
    emTransacao_ = false;
    if (transacaoPerdida) throw EDatabaseError(MensagemConexaoPerdida());
    if (restanteMs() == 0 || desistiu()) prazoEsgotado();
    QSqlError erro;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(EhMySQL() ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"),
                                                    nomeConexao_);
        if (!db.isValid()) throw EDatabaseError(QStringLiteral("Driver não disponível para o provedor %1").arg(provider_));
        configura(db);
        if (!db.open()) {
            erro = db.lastError();
        } else if (!EhMySQL()) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET standard_conforming_strings = on"))) erro = q.lastError();
            else if (limiteComandoMs_ > 0 &&
                     !q.exec(QStringLiteral("SET statement_timeout = %1").arg(limiteComandoMs_)))
                erro = q.lastError();
        }
    }
    if (erro.isValid()) {
        QSqlDatabase::removeDatabase(nomeConexao_);
        if (restanteMs() == 0) prazoEsgotado();
        // A session lost to a restart of the server, which does not take a
        // new one yet: said as the loss, not in libpq's words.
        if (perdida_ && !EhMySQL()) throw EDatabaseError(MensagemConexaoPerdida());
        LancaErro(erro);
    }
    emTransacao_ = false;
    pendente_ = false;
    perdida_ = false;
    politica_ = Banco().numericalPrecisionPolicy();
    if (!EhMySQL()) {
        const QVariant h = Banco().driver()->handle();
        if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
            pg_ = *static_cast<PGconn* const*>(h.constData());
    }
    emit Conectou();
}

void TConexao::Disconnect() {
    perdida_ = false;
    if (!QSqlDatabase::contains(nomeConexao_)) return;
    emit AntesDeDesconectar();
    esqueceSessaoPg();
    {
        QSqlDatabase db = QSqlDatabase::database(nomeConexao_, false);
        if (db.isOpen()) {
            if (emTransacao_) db.rollback();
            db.close();
        }
    }
    pg_ = nullptr;
    pendente_ = false;
    QSqlDatabase::removeDatabase(nomeConexao_);
    emTransacao_ = false;
    emit Desconectou();
}

QString TConexao::CodificacaoBanco() const {
    if (!pg_ || EhMySQL()) return QString();
    const char* nome = PQparameterStatus(pg_, "server_encoding");
    return nome ? QString::fromLatin1(nome) : QString();
}

QString TConexao::ForaDoBanco(const QString& texto) const {
    if (EhMySQL()) return QString();
    return CaracteresForaDaCodificacao(texto, CodificacaoBanco());
}

const TDobraCaixa& TConexao::DobraCaixa() {
    if (dobraCaixa_) return *dobraCaixa_;
    if (!Connected()) Connect();
    auto d = std::make_shared<TDobraCaixa>();
    if (EhMySQL()) {
        d->mysql = true;
    } else {
        const QString codificacao = CodificacaoBanco(), letras = LetrasComOutraCaixa(codificacao);
        const QString maiusculas =
            letras.isEmpty() ? QString()
                             : ExecuteScalar(QStringLiteral("select upper(cast(:letras as text))"),
                                             {{QStringLiteral("letras"), Variant(letras)}})
                                   .ParaTexto();
        *d = DobraCaixaDoServidor(codificacao, letras, maiusculas);
    }
    dobraCaixa_ = d;
    return *dobraCaixa_;
}

void TConexao::LancaErro(const QSqlError& e) { throw EDatabaseError(mensagemServidor(e)); }
void TConexao::LancaErro(const QSqlQuery& q) { LancaErro(q.lastError()); }

void TConexao::Executa(QSqlQuery& q, const QString& sql, const TParametrosSQL& params) {
    QList<QPair<QString, QVariant>> qt;
    qt.reserve(params.size());
    for (const auto& p : params) qt.append({p.first, p.second.ParaQVariant()});
    ExecutaQt(q, sql, qt);
}

void TConexao::EncerraTransacaoAbortada() {
    if (!emTransacao_ || EhMySQL()) return;
    emTransacao_ = false;
    QSqlDatabase db = Banco();
    if (db.isOpen()) db.rollback();
}

void TConexao::LancaErroComando(const QSqlError& e) {
    EncerraTransacaoAbortada();
    lancaErroSessao(e);
}

void TConexao::lancaErroSessao(const QSqlError& e) const {
    if (pg_ && (PQstatus(pg_) == CONNECTION_BAD || sessaoEncerradaPeloServidor(e.nativeErrorCode())))
        throw EDatabaseError(MensagemConexaoPerdida());
    LancaErro(e);
}

void TConexao::ExecutaQt(QSqlQuery& q, const QString& sql, const QList<QPair<QString, QVariant>>& params) {
    QStringList ordem;
    const QString posicional = TextoSQL::ParaPosicional(sql, &ordem);
    if (ordem.isEmpty()) {
        if (!q.exec(sql)) LancaErroComando(q.lastError());
        return;
    }
    if (!q.prepare(posicional)) LancaErroComando(q.lastError());
    const bool pg = !EhMySQL();
    for (const QString& nome : ordem) {
        const QVariant* valor = nullptr;
        for (const auto& p : params)
            if (p.first.compare(nome, Qt::CaseInsensitive) == 0) valor = &p.second;
        if (!valor) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(nome));
        q.addBindValue(pg ? ValorParaPg(*valor) : ValorParaMy(*valor));
    }
    if (!q.exec()) LancaErroComando(q.lastError());
}

QVariant TConexao::ValorParaPg(const QVariant& v) {
    // Date-times go as plain text so that the server reads them in the
    // column's own type, with no time-zone shift.
    // The fields are written one by one: a local time in a daylight-saving
    // gap is an invalid QDateTime, which Qt would format as an empty text.
    // A valid one carries its offset from UTC: a timestamptz column takes
    // the instant meant whatever the session's time zone, and a column
    // without a zone ignores it.
    if (v.isValid() && !v.isNull() && v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.date().isValid()) return QString();
        const QLocale c = QLocale::c();
        QString texto = c.toString(dt.date(), QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                        c.toString(dt.time(), QStringLiteral("hh:mm:ss.zzz"));
        if (dt.isValid()) {
            const int offset = dt.offsetFromUtc();
            const int minutos = qAbs(offset) / 60;
            texto += QStringLiteral("%1%2:%3")
                         .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                         .arg(minutos / 60, 2, 10, QLatin1Char('0'))
                         .arg(minutos % 60, 2, 10, QLatin1Char('0'));
        }
        return texto;
    }
    return v;
}

QVariant TConexao::ValorParaMy(const QVariant& v) {
    if (v.isValid() && !v.isNull() && v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid() && dt.date().isValid()) return ValorParaPg(v);
    }
    return v;
}

int TConexao::Execute(const QString& sql, const TParametrosSQL& params) {
    if (!Connected()) Connect();
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    Executa(q, sql, params);
    return q.numRowsAffected();
}

Variant TConexao::ExecuteScalar(const QString& sql, const TParametrosSQL& params) {
    if (!Connected()) Connect();
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    Executa(q, sql, params);
    if (q.isSelect() && q.next()) return Variant::DeQVariant(q.value(0));
    return Variant::Null();
}

void TConexao::StartTransaction() {
    if (!Connected()) Connect();
    if (emTransacao_) throw EDatabaseError(QStringLiteral("Transaction already active"));
    QSqlDatabase db = Banco();
    if (!db.transaction()) lancaErroSessao(db.lastError());
    emTransacao_ = true;
}

void TConexao::Commit() {
    if (!emTransacao_) return;
    QSqlDatabase db = Banco();
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        emTransacao_ = false;
        lancaErroSessao(e);
    }
    emTransacao_ = false;
}

void TConexao::Rollback() {
    if (!emTransacao_) return;
    QSqlDatabase db = Banco();
    emTransacao_ = false;
    if (!db.rollback()) lancaErroSessao(db.lastError());
}

qint64 TConexao::UltimoIdInserido() {
    if (!Connected()) return 0;
    if (EhMySQL()) return ExecuteScalar(QStringLiteral("select last_insert_id()")).ParaInt64();
    // lastval() fails when no sequence was used in this session; inside a
    // transaction that failure must not abort the transaction.
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    if (emTransacao_) q.exec(QStringLiteral("savepoint pavik_lastval"));
    qint64 id = 0;
    if (q.exec(QStringLiteral("select lastval()")) && q.next()) id = q.value(0).toLongLong();
    if (emTransacao_) {
        q.exec(QStringLiteral("rollback to savepoint pavik_lastval"));
        q.exec(QStringLiteral("release savepoint pavik_lastval"));
    }
    return id;
}

const TInfoTabela& TConexao::InfoTabela(const QString& tabela, bool recarregar) {
    return *InfoTabelaCompartilhada(tabela, recarregar);
}

std::shared_ptr<const TInfoTabela> TConexao::InfoTabelaCompartilhada(const QString& tabela, bool recarregar) {
    if (!recarregar && ultimaInfo_ && ultimaTabela_ == tabela) return ultimaInfo_;
    const QString chave = banco_ + QLatin1Char('|') + tabela.toLower();
    auto it = catalogo_.find(chave);
    if (it != catalogo_.end() && !recarregar) {
        ultimaTabela_ = tabela;
        ultimaInfo_ = *it;
        return *it;
    }
    ultimaTabela_.clear();
    ultimaInfo_.reset();
    auto info = std::make_shared<TInfoTabela>();
    info->nome = tabela;
    if (!Connected()) Connect();
    if (EhMySQL()) carregaInfoMy(*info);
    else carregaInfoPg(*info);
    catalogo_.insert(chave, info);
    ultimaTabela_ = tabela;
    ultimaInfo_ = info;
    return info;
}

void TConexao::carregaInfoPg(TInfoTabela& info) {
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    Executa(q,
            QStringLiteral(
                "select a.attname, format_type(a.atttypid, a.atttypmod), pg_get_expr(d.adbin, d.adrelid),"
                " a.attnotnull,"
                // indkey is an int2vector: as an array its subscripts start at 0,
                // so the position is counted from its lower bound (1 = first).
                " coalesce(array_position(i.indkey::int2[], a.attnum) - array_lower(i.indkey::int2[], 1) + 1, 0),"
                " a.attidentity,"
                " a.attnum, a.attrelid::bigint,"
                // The declared length of character varying(n) and character(n).
                " case when a.atttypid in (1042, 1043) and a.atttypmod >= 4 then a.atttypmod - 4 else 0 end"
                " from pg_attribute a"
                " left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum"
                " left join pg_index i on i.indrelid = a.attrelid and i.indisprimary"
                " where a.attrelid = to_regclass(:tabela) and a.attnum > 0 and not a.attisdropped"
                " order by a.attnum"),
            {{QStringLiteral("tabela"), Variant(info.nome)}});
    QList<QPair<int, QString>> chave;
    while (q.next()) {
        TInfoColuna c;
        c.nome = q.value(0).toString();
        c.tipo = q.value(1).toString();
        c.padrao = q.value(2).isNull() ? QString() : q.value(2).toString();
        c.naoNulo = q.value(3).toBool();
        const int posChave = q.value(4).toInt();
        c.chavePrimaria = posChave > 0;
        const QString identidade = q.value(5).toString().trimmed();
        c.autoIncremento = !identidade.isEmpty() || c.padrao.startsWith(QLatin1String("nextval("));
        c.numero = q.value(6).toInt();
        info.oid = static_cast<quint32>(q.value(7).toLongLong());
        c.comprimento = q.value(8).toInt();
        if (c.chavePrimaria) chave.append({posChave, c.nome});
        info.colunas.append(c);
    }
    std::sort(chave.begin(), chave.end());
    for (const auto& k : chave) info.chavePrimaria << k.second;
    info.existe = !info.colunas.isEmpty();
}

void TConexao::carregaInfoMy(TInfoTabela& info) {
    QSqlQuery q(Banco());
    q.setForwardOnly(true);
    Executa(q,
            QStringLiteral("select column_name, column_type, column_default, is_nullable, column_key, extra,"
                           " character_set_name,"
                           " case when data_type in ('char', 'varchar') then character_maximum_length else 0 end"
                           " from information_schema.columns"
                           " where table_schema = database() and table_name = :tabela"
                           " order by ordinal_position"),
            {{QStringLiteral("tabela"), Variant(info.nome)}});
    while (q.next()) {
        TInfoColuna c;
        c.nome = q.value(0).toString();
        c.tipo = q.value(1).toString();
        c.padrao = q.value(2).isNull() ? QString() : q.value(2).toString();
        if (c.padrao.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) c.padrao.clear();
        c.naoNulo = q.value(3).toString().compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0;
        c.chavePrimaria = q.value(4).toString().compare(QLatin1String("PRI"), Qt::CaseInsensitive) == 0;
        c.autoIncremento = q.value(5).toString().contains(QLatin1String("auto_increment"), Qt::CaseInsensitive);
        c.conjunto = q.value(6).toString();
        c.comprimento = q.value(7).toInt();
        if (c.chavePrimaria) info.chavePrimaria << c.nome;
        info.colunas.append(c);
    }
    info.existe = !info.colunas.isEmpty();
}

// ---- PostgreSQL statements prepared once per session ----------------------------

void TLiberaResultadoPg::operator()(PGresult* r) const { PQclear(r); }

namespace {
// Statements a session keeps prepared; the oldest goes when one more comes.
constexpr int MaxPreparadas = 256;
}  // namespace

void TConexao::esqueceSessaoPg() {
    dobraCaixa_.reset();
    colunasPg_.clear();
    ultimaTabela_.clear();
    ultimaInfo_.reset();
    preparadas_.clear();
    ordemPreparadas_.clear();
    tabelasPorOid_.clear();
    preparadasQt_.clear();
    ordemPreparadasQt_.clear();
}

std::shared_ptr<QSqlQuery> TConexao::PreparadaQt(const QString& texto) {
    if (!Connected()) Connect();
    auto it = preparadasQt_.constFind(texto);
    if (it != preparadasQt_.constEnd()) return *it;
    auto q = std::make_shared<QSqlQuery>(Banco());
    q->setForwardOnly(true);
    if (!q->prepare(texto)) LancaErroComando(q->lastError());
    if (ordemPreparadasQt_.size() >= MaxPreparadas) preparadasQt_.remove(ordemPreparadasQt_.takeFirst());
    preparadasQt_.insert(texto, q);
    ordemPreparadasQt_.append(texto);
    return q;
}

PGconn* TConexao::conexaoPg() {
    if (!Connected()) Connect();
    if (!pg_) throw EDatabaseError(QStringLiteral("A conexão não é uma sessão PostgreSQL."));
    if (pendente_) {
        recolhePendente();
        if (!Connected()) Connect();
    }
    return pg_;
}

qint64 TConexao::restanteMs() const {
    if (!prazo_) return -1;
    const auto agora = Relogio::now();
    if (agora >= *prazo_) return 0;
    return std::max<qint64>(1, std::chrono::duration_cast<std::chrono::milliseconds>(*prazo_ - agora).count());
}

namespace {
// How long past its own time limit a statement given up may keep the
// session busy before the session counts as lost: the server's notice of
// the cancellation is on its way by then.
constexpr int FolgaPendenteMs = 1000;
}  // namespace

void TConexao::prazoEsgotado(bool mantemSessao) {
    const QString mensagem = QStringLiteral("O servidor de banco de dados não respondeu a tempo.");
    if (mantemSessao && limiteComandoMs_ > 0 && pg_ && PQstatus(pg_) == CONNECTION_OK && !emTransacao_) {
        const auto agora = Relogio::now();
        if (!pendente_) {
            pendente_ = true;
            pendenteDesde_ = agora;
        }
        // The server ends the statement by its own limit: the session stays.
        if (agora - pendenteDesde_ < std::chrono::milliseconds(limiteComandoMs_ + FolgaPendenteMs))
            throw EPrazoEsgotado(mensagem);
    }
    // The session is cut at the socket before it is closed: whatever the
    // closing sends (the end of a transaction, the release of prepared
    // statements) then fails at once instead of waiting on the server.
    if (pg_ && PQsocket(pg_) >= 0) ::shutdown(PQsocket(pg_), SHUT_RDWR);
    emTransacao_ = false;
    Disconnect();
    throw EPrazoEsgotado(mensagem);
}

bool TConexao::desistiu() const {
    if (desistencia_ < 0) return false;
    pollfd p{desistencia_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void TConexao::esperaResposta(PGconn* c) {
    // Once the watched descriptor holds something, it is not looked at
    // again in this wait (its reader is busy here).
    bool vigiaComDados = false;
    while (PQisBusy(c)) {
        const int fdPg = PQsocket(c);
        if (fdPg < 0) return;
        const qint64 resta = restanteMs();
        if (resta == 0) prazoEsgotado(true);
        const bool vigia = vigia_.intervaloMs > 0;
        const int fdVigia = vigia && !vigiaComDados && vigia_.descritor ? vigia_.descritor() : -1;
        int espera = resta < 0 ? -1 : static_cast<int>(std::min<qint64>(resta, 1 << 30));
        if (fdVigia >= 0 || (vigia && vigia_.olhou))
            espera = espera < 0 ? vigia_.intervaloMs : std::min(espera, vigia_.intervaloMs);
        // A negative descriptor is left out by poll.
        pollfd p[3] = {{fdPg, POLLIN, 0}, {desistencia_, POLLIN, 0}, {fdVigia, POLLIN, 0}};
        const Relogio::time_point antes = Relogio::now();
        const int n = ::poll(p, 3, espera);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Given up from outside: as at a passed deadline, session and all.
        if (p[1].revents & POLLIN) prazoEsgotado(false);
        if (fdVigia >= 0) {
            if (p[2].revents) vigiaComDados = true;
            else if (vigia_.vazio) vigia_.vazio(antes);
        }
        if (vigia && vigia_.olhou) vigia_.olhou();
        if (p[0].revents && !PQconsumeInput(c)) return;
    }
}

TResultadoPg TConexao::aguardaResultado(PGconn* c) {
    TResultadoPg resultado;
    for (;;) {
        esperaResposta(c);
        PGresult* r = PQgetResult(c);
        if (!r) break;
        // An error result wins over any other; otherwise the last one.
        const bool erro = PQresultStatus(r) == PGRES_FATAL_ERROR;
        if (!resultado || erro || PQresultStatus(resultado.get()) != PGRES_FATAL_ERROR) resultado.reset(r);
        else PQclear(r);
        if (PQstatus(c) == CONNECTION_BAD) break;
    }
    return resultado;
}

void TConexao::recolhePendente() {
    if (!pendente_ || !pg_) {
        pendente_ = false;
        return;
    }
    PGconn* c = pg_;
    // Whatever the statement given up returns (its rows, or the server's
    // cancellation) is of no use now.
    for (;;) {
        esperaResposta(c);
        PGresult* r = PQgetResult(c);
        if (!r) break;
        PQclear(r);
        if (PQstatus(c) == CONNECTION_BAD) break;
    }
    pendente_ = false;
    if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_INERROR) EncerraTransacaoAbortada();
}

void TConexao::lancaErroPg(PGconn* c, const PGresult* r) {
    QString m;
    if (r) {
        const char* primaria = PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        m = QString::fromUtf8(primaria ? primaria : PQresultErrorMessage(r));
    }
    const char* estado = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    if (PQstatus(c) == CONNECTION_BAD || (estado && sessaoEncerradaPeloServidor(QString::fromLatin1(estado)))) {
        // The session is gone (the server restarted, or ended it): libpq's
        // own words, in English, would be all the user gets.
        emTransacao_ = false;
        throw EDatabaseError(MensagemConexaoPerdida());
    }
    if (m.trimmed().isEmpty()) m = QString::fromUtf8(PQerrorMessage(c));
    m = m.trimmed();
    for (const char* p : {"ERROR:", "FATAL:", "ERRO:", "PANIC:"})
        if (m.startsWith(QLatin1String(p))) m = m.mid(static_cast<int>(qstrlen(p))).trimmed();
    const int linha = m.indexOf(QLatin1Char('\n'));
    if (linha >= 0) m = m.left(linha).trimmed();
    if (m.isEmpty()) m = QStringLiteral("Erro de banco de dados");
    if (r) m = MensagemErroCodificacao(m, QString::fromLatin1(estado ? estado : ""));
    if (PQstatus(c) == CONNECTION_OK && PQtransactionStatus(c) == PQTRANS_INERROR) EncerraTransacaoAbortada();
    throw EDatabaseError(m);
}

QByteArray TConexao::preparaPg(PGconn* c, const QByteArray& texto) {
    if (ordemPreparadas_.size() >= MaxPreparadas) {
        const QByteArray velha = preparadas_.take(ordemPreparadas_.takeFirst());
        if (PQtransactionStatus(c) != PQTRANS_INERROR && PQsendQuery(c, ("DEALLOCATE " + velha).constData()))
            aguardaResultado(c);
    }
    const QByteArray nome = "pavik_p" + QByteArray::number(++proximaPreparada_);
    if (!PQsendPrepare(c, nome.constData(), texto.constData(), 0, nullptr)) lancaErroPg(c, nullptr);
    TResultadoPg r = aguardaResultado(c);
    if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) lancaErroPg(c, r.get());
    preparadas_.insert(texto, nome);
    ordemPreparadas_.append(texto);
    return nome;
}

TResultadoPg TConexao::ExecutaPreparadoPg(const QByteArray& texto, const TValoresPg& valores) {
    PGconn* c = conexaoPg();
    std::vector<const char*> ponteiros;
    std::vector<int> tamanhos;
    ponteiros.reserve(valores.size());
    tamanhos.reserve(valores.size());
    for (const auto& v : valores) {
        ponteiros.push_back(v ? v->constData() : nullptr);
        tamanhos.push_back(v ? static_cast<int>(v->size()) : 0);
    }
    for (int tentativa = 0;; ++tentativa) {
        QByteArray nome = preparadas_.value(texto);
        if (nome.isEmpty()) nome = preparaPg(c, texto);
        if (!PQsendQueryPrepared(c, nome.constData(), static_cast<int>(valores.size()), ponteiros.data(),
                                 tamanhos.data(), nullptr, 0))
            lancaErroPg(c, nullptr);
        TResultadoPg r = aguardaResultado(c);
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return r;
        // A statement the session no longer knows, or one whose plan a
        // change of the tables made stale, is prepared again once (outside a
        // transaction, which the failure would have ended).
        const char* estado = r ? PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        const bool desconhecida = estado && qstrcmp(estado, "26000") == 0;
        const bool planoVelho = estado && qstrcmp(estado, "0A000") == 0 &&
                                QByteArray(PQresultErrorMessage(r.get())).contains("cached plan");
        if (tentativa == 0 && (desconhecida || planoVelho) && PQstatus(c) == CONNECTION_OK &&
            PQtransactionStatus(c) == PQTRANS_IDLE) {
            preparadas_.remove(texto);
            ordemPreparadas_.removeOne(texto);
            if (planoVelho && PQsendQuery(c, ("DEALLOCATE " + nome).constData())) aguardaResultado(c);
            continue;
        }
        lancaErroPg(c, r.get());
    }
}

bool TConexao::TextoPg(const QVariant& v, std::optional<QByteArray>& texto) {
    texto.reset();
    if (!v.isValid() || v.isNull()) return true;
    switch (v.typeId()) {
        case QMetaType::QString: texto = v.toString().toUtf8(); return true;
        case QMetaType::Bool: texto = QByteArray(v.toBool() ? "true" : "false"); return true;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::Char: case QMetaType::SChar:
        case QMetaType::Long: case QMetaType::LongLong:
            texto = QByteArray::number(v.toLongLong()); return true;
        case QMetaType::UInt: case QMetaType::UShort: case QMetaType::UChar: case QMetaType::ULong:
        case QMetaType::ULongLong:
            texto = QByteArray::number(v.toULongLong()); return true;
        case QMetaType::Double: case QMetaType::Float: {
            const double d = v.toDouble();
            if (!std::isfinite(d)) return false;
            texto = QByteArray::number(d, 'g', 17);
            return true;
        }
        case QMetaType::QDate: texto = v.toDate().toString(Qt::ISODate).toLatin1(); return true;
        case QMetaType::QTime: texto = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1(); return true;
        case QMetaType::QDateTime: texto = ValorParaPg(v).toString().toLatin1(); return true;
        default: return false;
    }
}

namespace {
// The length the Qt PostgreSQL driver gives a result column.
int comprimentoPg(const PGresult* r, int i) {
    const Oid tipo = PQftype(r, i);
    int len = PQfsize(r, i);
    const int mod = PQfmod(r, i);
    switch (tipo) {
        case 1114: case 1184: break;
        case 1700: if (mod != -1) len = mod >> 16; break;
        case 1560: case 1562: len = mod; break;
        default: if (len == -1 && mod >= 4) len = mod - 4; break;
    }
    return len;
}
}  // namespace

const std::vector<TConexao::TColunaPg>& TConexao::ColunasPg(const QByteArray& texto, const PGresult* r) {
    auto it = colunasPg_.find(texto);
    // A statement prepared again may describe its result otherwise.
    if (it != colunasPg_.end() && static_cast<int>(it->size()) == PQnfields(r)) {
        bool igual = true;
        for (int i = 0; i < PQnfields(r) && igual; ++i)
            igual = (*it)[static_cast<size_t>(i)].tipo == static_cast<int>(PQftype(r, i)) &&
                    qstrcmp((*it)[static_cast<size_t>(i)].nomeBruto.constData(), PQfname(r, i)) == 0;
        if (igual) return *it;
    }
    std::vector<TColunaPg> colunas(static_cast<size_t>(PQnfields(r)));
    for (int i = 0; i < PQnfields(r); ++i) {
        TColunaPg& c = colunas[static_cast<size_t>(i)];
        c.nomeBruto = QByteArray(PQfname(r, i));
        c.nome = QString::fromUtf8(c.nomeBruto);
        c.tipo = static_cast<int>(PQftype(r, i));
        c.comprimento = comprimentoPg(r, i);
        c.tabelaOid = static_cast<quint32>(PQftable(r, i));
        c.tabela = NomeTabelaPg(c.tabelaOid);
        c.coluna = PQftablecol(r, i);
    }
    return *colunasPg_.insert(texto, std::move(colunas));
}

QString TConexao::NomeTabelaPg(quint32 oid) {
    if (oid == 0) return QString();
    auto it = tabelasPorOid_.constFind(oid);
    if (it != tabelasPorOid_.constEnd()) return *it;
    TResultadoPg r = ExecutaPreparadoPg(QByteArrayLiteral("select relname from pg_class where oid = $1"),
                                        {QByteArray::number(oid)});
    const QString nome = PQntuples(r.get()) > 0 ? QString::fromUtf8(PQgetvalue(r.get(), 0, 0)) : QString();
    tabelasPorOid_.insert(oid, nome);
    return nome;
}

TPrazoConexao::TPrazoConexao(TConexao& c, std::chrono::milliseconds duracao)
    : TPrazoConexao(c, TConexao::Relogio::now() + duracao) {}

TPrazoConexao::TPrazoConexao(TConexao& c, TConexao::Relogio::time_point instante) : c_(c), anterior_(c.prazo_) {
    if (!c.prazo_ || instante < *c.prazo_) c.prazo_ = instante;
}

TPrazoConexao::~TPrazoConexao() { c_.prazo_ = anterior_; }
