/*
 * Drives schema updates of the company database and the lookup in the central database. Each
 * module registers two named connections under a unique suffix: PostgreSQL for the local database
 * and MySQL for the central one. ConectaBancoLocal opens the local connection and keeps a
 * TExecutorMigracoes over it to read the version. AtualizaBanco applies migrations on a separate
 * connection inside a background task and feeds progress to the status window on the caller's
 * thread. In offline mode the starting version comes from the ini file, and each recorded version
 * is written back there. ConectaNuvem must open the central connection before VerificaVersao can
 * read its program-list row.
 */
#include "atualizacao/dmatualizacao.h"

#include "plataforma/arquivoini.h"
#include "plataforma/interrupcaosessao.h"
#include "plataforma/padroes.h"
#include "plataforma/tarefafundo.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

namespace {

// Function-local static, so the pointer set by DefineListaMigracoes is seen by every module
// constructed afterwards; nullptr means the program's own list.
const TAtualizacaoBanco*& listaDefinida() {
    static const TAtualizacaoBanco* lista = nullptr;
    return lista;
}

// Opens `db` (a PostgreSQL connection) on `c` for the update machinery;
// raises EVersaoBanco when it cannot.
void abreBancoLocal(QSqlDatabase& db, const TDadosConexaoBanco& c) {
    // Closing first lets the same named connection be reopened with new values.
    db.close();
    db.setHostName(c.servidor);
    db.setPort(c.porta);
    db.setUserName(c.usuario);
    db.setPassword(c.senha);
    db.setDatabaseName(c.banco);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=PavikAtualizacao"));
    if (!db.open()) throw EVersaoBanco(db.lastError().text());
    QSqlQuery sessao(db);
    // Neither setting's result is checked. standard_conforming_strings on makes backslashes
    // literal in plain '...' strings, matching DivideScriptSQL, which treats only E'...' as
    // escaping.
    sessao.exec(QStringLiteral("set standard_conforming_strings = on"));
    sessao.exec(QStringLiteral("set client_min_messages = warning"));
}

// The version a run starts from: the database's, or offline the one the
// ini file recorded (the database is read only to find the row that records
// the version).
int versaoInicial(TExecutorMigracoes& executor, bool offline) {
    if (!offline) return executor.LeVersao();
    // Offline, LeVersao still runs so the executor learns which configuracao row to update; its
    // result and any failure are discarded. -1 is returned when the ini holds no VERSAOBANCO.
    try {
        executor.LeVersao();
    } catch (const EVersaoBanco&) {
    }
    return TIniFile(CaminhoArquivoIni()).ReadInteger("PDVOFFLINE", "VERSAOBANCO", -1);
}

}  // namespace

void DefineListaMigracoes(const TAtualizacaoBanco* lista) { listaDefinida() = lista; }

TDMAtualizacao::TDMAtualizacao(QObject* dono) : QObject(dono) {
    // A fresh UUID suffix keeps the connection names unique per instance, since QSqlDatabase names
    // are process-wide.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    nomeLocal_ = QStringLiteral("atualizacao-local-") + id;
    nomeNuvem_ = QStringLiteral("atualizacao-nuvem-") + id;
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomeLocal_);
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeNuvem_);
    Lista = listaDefinida() ? listaDefinida() : nullptr;
}

TDMAtualizacao::~TDMAtualizacao() {
    // The executor holds a handle to the local connection, so it must be destroyed before
    // removeDatabase runs.
    executor_.reset();  // before its connection goes
    for (const QString& n : {nomeLocal_, nomeNuvem_}) {
        {
            QSqlDatabase db = QSqlDatabase::database(n, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(n);
    }
}

QSqlDatabase TDMAtualizacao::ConnectLocal() const { return QSqlDatabase::database(nomeLocal_, false); }
QSqlDatabase TDMAtualizacao::ConnectNuvem() const { return QSqlDatabase::database(nomeNuvem_, false); }

std::optional<TDadosConexaoBanco> TDMAtualizacao::conexaoLocal(bool offline) const {
    TDadosConexaoBanco c = Conexao;
    if (offline) {
        if (c.servidor == QLatin1String("127.0.0.1")) return std::nullopt;
        c.servidor = QStringLiteral("127.0.0.1");
    }
    return c;
}

bool TDMAtualizacao::ConectaBancoLocal(bool offline) {
    const std::optional<TDadosConexaoBanco> c = conexaoLocal(offline);
    if (!c) return false;
    // The old executor uses the same named connection that abreBancoLocal closes and reopens, so
    // it is released first.
    executor_.reset();
    QSqlDatabase db = ConnectLocal();
    abreBancoLocal(db, *c);
    executor_ = std::make_unique<TExecutorMigracoes>(db, Lista ? *Lista : ListaMigracoesPrograma());
    VersaoBanco = versaoInicial(*executor_, offline);
    return true;
}

void TDMAtualizacao::AtualizaBanco(bool offline) {
    const std::optional<TDadosConexaoBanco> c = conexaoLocal(offline);
    if (!c) return;
    // The task captures this pointer, so the list must outlive the run.
    const TAtualizacaoBanco* lista = Lista ? Lista : &ListaMigracoesPrograma();
    auto interrupcao = std::make_shared<TInterrupcaoSessao>();
    TTarefaFundo tarefa;
    QPointer<TFStatusAtualizacao> janela = Status;
    bool mostrada = false;
    // Shows the window at most once, whether the timer or the first progress report comes first.
    const auto mostra = [&janela, &mostrada] {
        if (mostrada || !janela) return;
        mostrada = true;
        janela->show();
        janela->LbStatus->setText(QStringLiteral("Atualizando Banco de Dados"));
        // No count yet: the bar shows it is busy until the first version.
        janela->ProgressBar1->setRange(0, 0);
    };
    // A run that has not begun a version by then waits for something (a
    // lock another station holds on the schema's tables, a slow server):
    // the window shows it waits.
    QTimer espera;
    espera.setSingleShot(true);
    espera.setInterval(EsperaAntesDaJanela);
    connect(&espera, &QTimer::timeout, this, mostra);
    connect(&tarefa, &TTarefaFundo::Progresso, this, [&janela, &mostra](qint64 comecadas, qint64 total) {
        // comecadas counts from 1 because inicia sends v + 1, so versao is the list index just
        // begun. For example, index 4 of a 10-entry list reads "Etapa : 4 De : 9".
        const qint64 versao = comecadas - 1;
        if (!janela) return;
        mostra();
        // The range is reset only when the total changes, so the first report replaces the busy
        // range 0..0.
        if (janela->ProgressBar1->maximum() != static_cast<int>(total)) {
            janela->ProgressBar1->setRange(0, static_cast<int>(total));
            janela->ProgressBar1->setValue(0);
        }
        janela->LbStatus->setText(
            QStringLiteral("Atualizando Banco de Dados Etapa : %1 De : %2").arg(versao).arg(total - 1));
        janela->ProgressBar1->setValue(static_cast<int>(versao));
    });
    // The connection is the task's own: Qt's connections belong to the
    // thread that opened them.
    espera.start();
    // This thread waits with its event loop running but without user input. The lambda passed last
    // calls Interrompe on the shared interruption object, which can cancel a statement held on the
    // server.
    TResultadoTarefa<int> fim = tarefa.Executa(
        [c = *c, lista, offline, interrupcao](TAndamentoTarefa& andamento) {
            // Closed and removed on this thread, however the run ends.
            struct Sessao {
                QString nome;
                TInterrupcaoSessao& interrupcao;
                ~Sessao() {
                    interrupcao.Desliga();
                    QSqlDatabase::database(nome, false).close();
                    QSqlDatabase::removeDatabase(nome);
                }
            } sessao{QStringLiteral("atualizacao-migracoes-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
                     *interrupcao};
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), sessao.nome);
            abreBancoLocal(db, c);
            // Registers the connection with the interruption object so a statement waiting on the
            // server can be cancelled.
            interrupcao->Liga(db);
            TExecutorMigracoes executor(db, *lista);
            TExecutorMigracoes::TAcompanhamento acompanhamento;
            // Counted from 1, the versions begun: the window hears the first.
            acompanhamento.inicia = [&andamento](int v, int total) { andamento.Informa(v + 1, total); };
            acompanhamento.parar = [&andamento] { return andamento.Cancelada(); };
            if (offline)
                acompanhamento.gravada = [](int v) {
                    TIniFile(CaminhoArquivoIni()).WriteString("PDVOFFLINE", "VERSAOBANCO", QString::number(v));
                };
            // The starting version is read again on the task's own connection instead of being
            // taken from VersaoBanco.
            const int versao = executor.Aplica(versaoInicial(executor, offline), acompanhamento);
            return versao;
        },
        QEventLoop::ExcludeUserInputEvents, [interrupcao] { interrupcao->Interrompe(); });
    // Closes the window only if this run showed it.
    if (mostrada && janela) janela->close();
    try {
        // Valor raises when the run failed. Catching everything keeps AtualizaBanco from raising,
        // and VersaoBanco then keeps its previous value.
        VersaoBanco = std::move(fim).Valor();
    } catch (...) {
        // the run ends; versions applied so far stay recorded
    }
}

bool TDMAtualizacao::ConectaNuvem() {
    try {
        QSqlDatabase db = ConnectNuvem();
        if (!db.isValid()) return false;
        db.close();
        // With no server configured the connection stays closed and false is returned.
        if (Nuvem.servidor.isEmpty()) return false;
        db.setHostName(Nuvem.servidor);
        db.setPort(Nuvem.porta);
        db.setUserName(Nuvem.usuario);
        db.setPassword(Nuvem.senha);
        db.setDatabaseName(Nuvem.banco);
        // Clamped again because Nuvem is public and may be set directly; the same 1..3 s applies
        // to connect, read and write.
        const int t = qBound(1, Nuvem.tempoLimiteSegundos, 3);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%1;"
                                            "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                 .arg(t));
        return db.open();
    } catch (...) {
        return false;
    }
}

std::optional<TRegistroListaPrograma> TDMAtualizacao::VerificaVersao(const QString& nomeExecutavel) {
    QSqlDatabase db = ConnectNuvem();
    if (!db.isOpen()) throw EVersaoBanco(QStringLiteral("Banco central não conectado"));
    QSqlQuery q(db);
    // Issued without checking its result.
    q.exec(QStringLiteral("SET SQL_BIG_SELECTS=1"));
    q.prepare(QStringLiteral("select codlistaprograma, nomecomercial, nomeexecutavel, versao, caminho, marcador "
                             "from listaprograma where nomeexecutavel = :nomeexecutavel"));
    q.bindValue(QStringLiteral(":nomeexecutavel"), nomeExecutavel);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
    // Only the first matching row is used; no row gives nullopt rather than an error.
    if (!q.next()) return std::nullopt;
    TRegistroListaPrograma r;
    r.codlistaprograma = q.value(0).toLongLong();
    r.nomecomercial = q.value(1).toString();
    r.nomeexecutavel = q.value(2).toString();
    r.versao = q.value(3).toInt();
    r.caminho = q.value(4).toString();
    r.marcador = q.value(5).toBool();
    return r;
}
