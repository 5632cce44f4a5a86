#include "atualizacao/dmatualizacao.h"

#include "plataforma/arquivoini.h"
#include "plataforma/padroes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

const TAtualizacaoBanco*& listaDefinida() {
    static const TAtualizacaoBanco* lista = nullptr;
    return lista;
}

}  // namespace

void DefineListaMigracoes(const TAtualizacaoBanco* lista) { listaDefinida() = lista; }

TDMAtualizacao::TDMAtualizacao(QObject* dono) : QObject(dono) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    nomeLocal_ = QStringLiteral("atualizacao-local-") + id;
    nomeNuvem_ = QStringLiteral("atualizacao-nuvem-") + id;
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomeLocal_);
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeNuvem_);
    Lista = listaDefinida() ? listaDefinida() : nullptr;
}

TDMAtualizacao::~TDMAtualizacao() {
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

bool TDMAtualizacao::ConectaBancoLocal(bool offline) {
    TDadosConexaoBanco c = Conexao;
    if (offline) {
        if (c.servidor == QLatin1String("127.0.0.1")) return false;
        c.servidor = QStringLiteral("127.0.0.1");
    }
    executor_.reset();
    QSqlDatabase db = ConnectLocal();
    db.close();
    db.setHostName(c.servidor);
    db.setPort(c.porta);
    db.setUserName(c.usuario);
    db.setPassword(c.senha);
    db.setDatabaseName(c.banco);
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=PavikAtualizacao"));
    if (!db.open()) throw EVersaoBanco(db.lastError().text());
    QSqlQuery sessao(db);
    sessao.exec(QStringLiteral("set standard_conforming_strings = on"));
    sessao.exec(QStringLiteral("set client_min_messages = warning"));

    const TAtualizacaoBanco& lista = Lista ? *Lista : ListaMigracoesPrograma();
    executor_ = std::make_unique<TExecutorMigracoes>(db, lista);
    if (offline) {
        try {
            executor_->LeVersao();  // only to find the row that records the version
        } catch (const EVersaoBanco&) {
        }
        VersaoBanco = TIniFile(CaminhoArquivoIni()).ReadInteger("PDVOFFLINE", "VERSAOBANCO", -1);
    } else {
        VersaoBanco = executor_->LeVersao();
    }
    return true;
}

void TDMAtualizacao::AtualizaBanco(bool offline, bool jaConectado) {
    try {
        if (!jaConectado && !ConectaBancoLocal(offline)) return;
        if (!executor_) return;
        const TAtualizacaoBanco& lista = Lista ? *Lista : ListaMigracoesPrograma();
        if (VersaoBanco >= lista.ListaAtualizacoes.Count() - 1) return;
        std::function<void(int)> aposVersao;
        if (offline)
            aposVersao = [](int v) {
                TIniFile(CaminhoArquivoIni()).WriteString("PDVOFFLINE", "VERSAOBANCO", QString::number(v));
            };
        VersaoBanco = executor_->Aplica(VersaoBanco, Status, !jaConectado, aposVersao);
    } catch (...) {
        // the run ends; versions applied so far stay recorded
    }
}

bool TDMAtualizacao::ConectaNuvem() {
    try {
        QSqlDatabase db = ConnectNuvem();
        if (!db.isValid()) return false;
        db.close();
        if (Nuvem.servidor.isEmpty()) return false;
        db.setHostName(Nuvem.servidor);
        db.setPort(Nuvem.porta);
        db.setUserName(Nuvem.usuario);
        db.setPassword(Nuvem.senha);
        db.setDatabaseName(Nuvem.banco);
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
    q.exec(QStringLiteral("SET SQL_BIG_SELECTS=1"));
    q.prepare(QStringLiteral("select codlistaprograma, nomecomercial, nomeexecutavel, versao, caminho, marcador "
                             "from listaprograma where nomeexecutavel = :nomeexecutavel"));
    q.bindValue(QStringLiteral(":nomeexecutavel"), nomeExecutavel);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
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
