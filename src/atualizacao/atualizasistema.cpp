#include "atualizacao/atualizasistema.h"

#include "atualizacao/cdownload.h"
#include "atualizacao/extracaoatualizacao.h"
#include "plataforma/arquivoini.h"
#include "plataforma/interceptadordialogos.h"
#include "plataforma/padroes.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

namespace {

#ifdef Q_OS_WIN
const QString kExtensaoExecutavel = QStringLiteral(".exe");
#else
const QString kExtensaoExecutavel;
#endif

const TAtualizacaoBanco*& listaDefinida() {
    static const TAtualizacaoBanco* lista = nullptr;
    return lista;
}

// The executor of the connection last opened by ConectaBancoLocal.
std::unique_ptr<TExecutorMigracoes>& executorDe(TDMAtualizacao* dm) {
    static QHash<TDMAtualizacao*, std::shared_ptr<std::unique_ptr<TExecutorMigracoes>>> tabela;
    auto& p = tabela[dm];
    if (!p) {
        p = std::make_shared<std::unique_ptr<TExecutorMigracoes>>();
        QObject::connect(dm, &QObject::destroyed, [dm] { tabela.remove(dm); });
    }
    return *p;
}

void mostraMensagem(const QString& texto) {
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("ShowMessage");
        p.texto = texto;
        InterceptaDialogo(p);
        return;
    }
    QMessageBox::information(nullptr, QCoreApplication::applicationName(), texto);
}

QString textoKB(qint64 bytes) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(bytes / 1024); }

QString caminhoPrograma(const QString& nome) {
    return EstadoAtualizacao().pastaPrograma + nome + kExtensaoExecutavel;
}

}  // namespace

// ---------------------------------------------------------------------------

TDMAtualizacao::TDMAtualizacao(QObject* dono) : QObject(dono) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    nomeLocal_ = QStringLiteral("atualizacao-local-") + id;
    nomeNuvem_ = QStringLiteral("atualizacao-nuvem-") + id;
    QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nomeLocal_);
    QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), nomeNuvem_);
    Lista = listaDefinida() ? listaDefinida() : nullptr;
}

TDMAtualizacao::~TDMAtualizacao() {
    executorDe(this).reset();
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
    auto& executor = executorDe(this);
    executor.reset();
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
    executor = std::make_unique<TExecutorMigracoes>(db, lista);
    if (offline) {
        try {
            executor->LeVersao();  // only to find the row that records the version
        } catch (const EVersaoBanco&) {
        }
        VersaoBanco = TIniFile(CaminhoArquivoIni()).ReadInteger("PDVOFFLINE", "VERSAOBANCO", -1);
    } else {
        VersaoBanco = executor->LeVersao();
    }
    return true;
}

void TDMAtualizacao::AtualizaBanco(bool offline, bool jaConectado) {
    try {
        if (!jaConectado && !ConectaBancoLocal(offline)) return;
        auto& executor = executorDe(this);
        if (!executor) return;
        const TAtualizacaoBanco& lista = Lista ? *Lista : ListaMigracoesPrograma();
        if (VersaoBanco >= lista.ListaAtualizacoes.Count() - 1) return;
        std::function<void(int)> aposVersao;
        if (offline)
            aposVersao = [](int v) {
                TIniFile(CaminhoArquivoIni()).WriteString("PDVOFFLINE", "VERSAOBANCO", QString::number(v));
            };
        VersaoBanco = executor->Aplica(VersaoBanco, Status, !jaConectado, aposVersao);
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

// ---------------------------------------------------------------------------

TEstadoAtualizacao& EstadoAtualizacao() {
    static TEstadoAtualizacao estado;
    return estado;
}

void DefineListaMigracoes(const TAtualizacaoBanco* lista) { listaDefinida() = lista; }

void GravaIni(const QString& secao, const QString& chave, const QString& valor) {
    TIniFile(CaminhoArquivoIni()).WriteString(secao, chave, valor);
}

QString LeIni(const QString& secao, const QString& chave) {
    return TIniFile(CaminhoArquivoIni()).ReadString(secao, chave, QString());
}

void GravaNaoTentarAtualizar(bool valor) {
    try {
        TIniFile(CaminhoArquivoIni()).WriteBool("condicao", "naotentaratualizar", valor);
    } catch (...) {
    }
}

bool LeNaoTentarAtualizar() { return TIniFile(CaminhoArquivoIni()).ReadBool("condicao", "naotentaratualizar", false); }

void IniciaAtualizacao(const TDadosConexaoBanco& conexao, int versao) {
    auto& e = EstadoAtualizacao();
    QString nome = QFileInfo(CaminhoExecutavel()).fileName();
    const qsizetype exe = nome.indexOf(QLatin1String(".exe"));
    if (exe >= 0) nome.remove(exe, 4);
    e.nomePrograma = nome;
    e.pastaPrograma = PastaPrograma();
    e.versao = versao;
    // The module of the previous call is no longer used: free it with its connections.
    if (e.dm) e.dm->deleteLater();
    if (e.status) e.status->deleteLater();
    e.status = new TFStatusAtualizacao();
    e.dm = new TDMAtualizacao(QCoreApplication::instance());
    e.dm->Conexao = conexao;
    e.dm->Nuvem = LeConfigNuvem();
    e.dm->Status = e.status;
    e.dm->ConectaNuvem();
}

bool BaixaAtualizacao(const TRegistroListaPrograma& registro) {
    auto& e = EstadoAtualizacao();
    if (e.status) e.status->show();
    TCDownload download;
    download.PastaDownload.clear();
    bool sucesso = false;
    qint64 total = 0;
    QElapsedTimer relogio;
    relogio.start();
    download.OnIniciaDownload = [&](const QString&, qint64 tamanho) {
        total = tamanho;
        if (e.status) {
            e.status->ProgressBar1->setValue(0);
            e.status->ProgressBar1->setMaximum(static_cast<int>(std::clamp<qint64>(tamanho / 1024, 0, INT_MAX)));
        }
    };
    download.OnRecebeDados = [&](const QString&, int velocidade, qint64 lidos) {
        if (!e.status) return;
        e.status->ProgressBar1->setValue(static_cast<int>(std::clamp<qint64>(lidos / 1024, 0, INT_MAX)));
        const qint64 restante = velocidade > 0 && total > lidos ? (total - lidos) / 1024 / velocidade : 0;
        e.status->LbStatus->setText(QStringLiteral("Baixado %1 de %2 KB  -  Velocidade %3 KB/s  - Tempo estimado para o término %4")
                                        .arg(textoKB(lidos), textoKB(total),
                                             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(velocidade), 'f', 2),
                                             QTime(0, 0).addSecs(static_cast<int>(qMin<qint64>(restante, 86399))).toString("hh:mm:ss")));
    };
    download.OnTerminarDownload = [&](bool, bool ok, const QString&) {
        sucesso = ok;
        if (e.status) {
            if (ok)
                e.status->setWindowTitle(QStringLiteral("Download Finalizado."));
            else {
                e.status->LbStatus->setText(QStringLiteral("Download Encerrado..."));
                e.status->ProgressBar1->setValue(0);
            }
        }
    };
    try {
        download.Baixar(registro.caminho, e.nomePrograma + QStringLiteral(".zip"));
    } catch (const std::exception& erro) {
        mostraMensagem(MensagemDe(erro));
        GravaNaoTentarAtualizar(true);
        return false;
    }
    // The transfer runs while the window's loop goes on; "Cancelar" stops it
    // (a cancelled download counts as a failed one and keeps no file).
    QMetaObject::Connection cancelar;
    if (e.status) {
        cancelar = QObject::connect(e.status->BtCancelar, &QPushButton::clicked, &download,
                                    [&download] { download.Stop(); });
        e.status->BtCancelar->show();
    }
    download.Aguarda();
    QObject::disconnect(cancelar);
    if (e.status) e.status->BtCancelar->hide();
    if (!sucesso) GravaNaoTentarAtualizar(true);
    return sucesso;
}

bool DescompactaAtualizacao(const QString& url) {
    auto& e = EstadoAtualizacao();
    const QString zip = e.pastaPrograma + e.nomePrograma + QStringLiteral(".zip");
    const TConfigServicoAtualizacao servico = LeConfigServicoAtualizacao();
    const TConfigNuvem nuvem = LeConfigNuvem();
    try {
        if (!ArquivoBaixadoConfiavel(url, zip, nuvem.sha256Programa,
                                     QStringList{servico.host} + servico.hostsArquivos)) {
            QFile::remove(zip);
            GravaNaoTentarAtualizar(true);
            return false;
        }
        const QString atual = caminhoPrograma(e.nomePrograma);
        const QString guardado = atual + u'_' + QString::number(e.versao);
        QFile::remove(guardado);
        const bool renomeou = QFile::rename(atual, guardado);
        if (!ExtraiArquivoAtualizacao(zip, e.pastaPrograma)) {
            if (renomeou && !QFile::exists(atual)) QFile::rename(guardado, atual);
            GravaNaoTentarAtualizar(true);
            return false;
        }
        QFile::remove(zip);
        return true;
    } catch (...) {
        GravaNaoTentarAtualizar(true);
        return false;
    }
}

void ExecutaPrograma() {
    const QString programa = caminhoPrograma(EstadoAtualizacao().nomePrograma);
    if (!QProcess::startDetached(programa, {}, EstadoAtualizacao().pastaPrograma)) GravaNaoTentarAtualizar(true);
}

namespace {

// Program check against the central list; true when the program was replaced
// and the application must end.
bool verificaPrograma() {
    auto& e = EstadoAtualizacao();
    if (!e.dm) return false;
    const auto registro = e.dm->VerificaVersao(e.nomePrograma + QStringLiteral(".exe"))
                              .value_or(TRegistroListaPrograma{});
    // leftover of the previous replacement (kept inside the program folder)
    QFile::remove(caminhoPrograma(e.nomePrograma) + u'_' + QString::number(e.versao - 1));
    if (e.versao < registro.versao && !LeNaoTentarAtualizar()) {
        // Restart only into an archive that was checked and unpacked; when
        // that fails the running program goes on (naotentaratualizar is set).
        if (BaixaAtualizacao(registro) && DescompactaAtualizacao(registro.caminho)) {
            ExecutaPrograma();
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            return true;
        }
    }
    if (e.versao >= registro.versao && LeNaoTentarAtualizar()) GravaNaoTentarAtualizar(false);
    return false;
}

// Stores (or updates) the executable's row with the file's date and content.
void armazenaArquivo(QSqlDatabase db, const QString& nome, const QString& arquivo, qint64 codigo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) throw EVersaoBanco(f.errorString());
    const QByteArray conteudo = f.readAll();
    QSqlQuery q(db);
    if (codigo > 0) {
        q.prepare(QStringLiteral("update executavel set data = :d, exe = :e where codexecutavel = :c"));
        q.bindValue(":c", codigo);
    } else {
        q.prepare(QStringLiteral("insert into executavel (nome, data, exe) values (:n, :d, :e)"));
        q.bindValue(":n", nome);
    }
    q.bindValue(":d", QFileInfo(arquivo).lastModified());
    q.bindValue(":e", conteudo);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
}

struct LinhaExecutavel {
    qint64 codigo = 0;
    QDateTime data;
    bool pausar = false;
};

std::optional<LinhaExecutavel> leLinhaExecutavel(QSqlDatabase db, const QString& nome) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select codexecutavel, nome, data, pausar from executavel where nome = :nome"));
    q.bindValue(":nome", nome);
    if (!q.exec()) throw EVersaoBanco(q.lastError().text());
    if (!q.next()) return std::nullopt;
    return LinhaExecutavel{q.value(0).toLongLong(), q.value(2).toDateTime(), q.value(3).toBool()};
}

}  // namespace

bool SincronizaExecutavel() {
    auto& e = EstadoAtualizacao();
    bool resultado = true;
    bool reiniciar = false;
    try {
        if (!e.dm) return resultado;
        e.dm->ConectaBancoLocal(false);
        QSqlDatabase db = e.dm->ConnectLocal();
        const auto linha = leLinhaExecutavel(db, e.nomePrograma);
        if (linha && linha->pausar) return true;
        const QString arquivo = caminhoPrograma(e.nomePrograma);
        const QDateTime dataArquivo = QFileInfo(arquivo).lastModified();
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        if (linha) {
            mostraMensagem(br.toString(linha->data, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
            mostraMensagem(br.toString(dataArquivo, QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        }
        if (linha && linha->data > dataArquivo) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select exe from executavel where codexecutavel = :c"));
            q.bindValue(":c", linha->codigo);
            if (!q.exec() || !q.next()) throw EVersaoBanco(q.lastError().text());
            const QByteArray exe = q.value(0).toByteArray();
            const QString guardado = arquivo + u'_' + dataArquivo.toString(QStringLiteral("dd-MM-yyyy_hh-mm-ss"));
            if (!QFile::rename(arquivo, guardado)) throw EVersaoBanco(QStringLiteral("não foi possível renomear"));
            QFile novo(arquivo);
            if (!novo.open(QIODevice::WriteOnly | QIODevice::Truncate) || novo.write(exe) != exe.size()) {
                novo.remove();
                QFile::rename(guardado, arquivo);
                throw EVersaoBanco(novo.errorString());
            }
            novo.close();
            QFile::setPermissions(arquivo, QFile::permissions(guardado));
            reiniciar = true;
            resultado = false;
        } else if (!linha || dataArquivo > linha->data) {
            armazenaArquivo(db, e.nomePrograma, arquivo, linha ? linha->codigo : 0);
        }
        if (resultado && e.nomePrograma != QLatin1String("PavikPDV")) {
            const QString pdv = caminhoPrograma(QStringLiteral("PavikPDV"));
            if (QFileInfo::exists(pdv)) {
                const auto linhaPdv = leLinhaExecutavel(db, QStringLiteral("PavikPDV"));
                if (!linhaPdv || QFileInfo(pdv).lastModified() > linhaPdv->data)
                    armazenaArquivo(db, QStringLiteral("PavikPDV"), pdv, linhaPdv ? linhaPdv->codigo : 0);
            }
        }
        if (reiniciar) ExecutaPrograma();
    } catch (...) {
    }
    return resultado;
}

void AtualizaSistema(const TDadosConexaoBanco& conexao, int versao, bool pulaVerificacaoPrograma,
                     bool pulaAtualizacaoBanco, bool armazenaExecutavel) {
    try {
        IniciaAtualizacao(conexao, versao);
    } catch (...) {
    }
    try {
        if (!pulaVerificacaoPrograma && verificaPrograma()) return;
    } catch (...) {
    }
    auto& e = EstadoAtualizacao();
    if (!e.dm) return;
    if (armazenaExecutavel) {
        if (SincronizaExecutavel()) {
            if (!pulaAtualizacaoBanco) e.dm->AtualizaBanco(false, false);
            if (LeIni("PDVOFFLINE", "OPERAOFFLINE") == QLatin1String("SIM") && !pulaAtualizacaoBanco)
                e.dm->AtualizaBanco(true, false);
        } else {
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
        }
    } else if (!pulaAtualizacaoBanco) {
        e.dm->AtualizaBanco(false, false);
    }
}
