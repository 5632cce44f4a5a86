/*
 * Talks to the update service and runs the hand-over cycle to the separate updater. ConsultaVersao
 * builds the getversao request, waits on RequisicaoHttpAguardando and parses the body with
 * ProgramaDeJson. ExecutaAtualizador resets the attempt counter and enters procura, which wants
 * exactly one current updater in the program folder. Otherwise BaixaAtualizador starts a download,
 * and its finish callback queues FinalizaDownload. That moves old updaters aside, unpacks the
 * archive and searches again. The cycle reports its end through CicloEncerrado, and tentativas_
 * limits how many downloads one cycle may start.
 */
#include "atualizacao/servicoatualizacao.h"

#include "atualizacao/extracaoatualizacao.h"
#include "atualizacao/versaoinfo.h"
#include "plataforma/erropadrao.h"
#include "plataforma/padroes.h"
#include "servicos/baixahttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QUrlQuery>
#include <cmath>

namespace {

// Passed to the request as its size cap.
constexpr qint64 kTamanhoMaximoResposta = 64 * 1024;

QString texto(const QJsonObject& o, const char* chave) {
    const QJsonValue v = o.value(QLatin1String(chave));
    // A missing key or any non-string value, such as a number, gives an empty string instead of a
    // converted value.
    return v.isString() ? v.toString() : QString();
}

}  // namespace

std::shared_ptr<TPrograma> ProgramaDeJson(const QByteArray& corpo) {
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject()) return nullptr;
    const QJsonObject o = doc.object();
    auto p = std::make_shared<TPrograma>();
    p->Projeto = texto(o, "projeto");
    p->Url = texto(o, "url");
    p->NomeEXE = texto(o, "nomeexe");
    const QJsonValue versao = o.value(QLatin1String("versao"));
    if (versao.isDouble()) {
        const double d = versao.toDouble();
        // Only a finite, integral number within int range is taken. For example, 5.0 sets Versao
        // to 5, while 5.5 or 1e12 leave it at 0.
        if (std::isfinite(d) && d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) p->Versao = static_cast<int>(d);
    }
    const QJsonValue baixado = o.value(QLatin1String("baixado"));
    if (baixado.isBool()) p->Baixado = baixado.toBool();
    return p;
}

std::shared_ptr<TPrograma> ConsultaVersao(const QString& nomeProduto, const TConfigServicoAtualizacao& config) {
    if (nomeProduto.isEmpty() || config.host.isEmpty()) return nullptr;
    try {
        QUrl url;
        url.setScheme(QStringLiteral("http"));
        url.setHost(config.host);
        url.setPort(config.porta);
        url.setPath(QStringLiteral("/getversao"));
        QUrlQuery consulta;
        consulta.addQueryItem(QStringLiteral("projeto"), nomeProduto);
        url.setQuery(consulta);
        if (!url.isValid()) return nullptr;

        // The question runs off the window's thread; the window's loop goes
        // on meanwhile (without user input).
        TPedidoHttp pedido;
        pedido.url = QString::fromLatin1(url.toEncoded());
        pedido.cabecalhos = {
            {"Authorization", "Basic " + (config.usuario + u':' + config.senha).toUtf8().toBase64()}};
        // With redirects not followed, a redirect status is not 200 and so yields no answer.
        pedido.segueRedirecionamentos = false;
        pedido.tempoTotalMs = config.tempoLimiteMs;
        pedido.tamanhoMaximo = kTamanhoMaximoResposta;
        const TRespostaHttp resposta = RequisicaoHttpAguardando(pedido);
        const QByteArray& corpo = resposta.corpo;
        const bool ok = resposta.status == 200;
        if (!ok || corpo.isEmpty()) return nullptr;
        return ProgramaDeJson(corpo);
    } catch (...) {
        return nullptr;
    }
}

// ---------------------------------------------------------------------------

TDMAtualizacaoAPI::TDMAtualizacaoAPI(QObject* dono) : QObject(dono) {
    CDownload1 = new TCDownload(this);
    Status = new TFStatusAtualizacaoAPI();
}

TDMAtualizacaoAPI::~TDMAtualizacaoAPI() { delete Status; }

TAtualizacaoAPI::TAtualizacaoAPI(QObject* dono) : QObject(dono) {
    IniciaPrograma = [](const QString& programa) {
        // The program runs detached, with its own folder as the working directory.
        return QProcess::startDetached(programa, {}, QFileInfo(programa).absolutePath());
    };
}

bool TAtualizacaoAPI::VerificaAtualizacaoAPI(const QString& executavel) {
    try {
        TArquivoInfo info(executavel);
        info.FPrograma = ConsultaVersao(info.GetInternalName(), Config);
        // PossuiAtualizacao is false when ConsultaVersao gave no answer, so a failed query reads
        // as "no update".
        return info.PossuiAtualizacao();
    } catch (...) {
        return false;
    }
}

void TAtualizacaoAPI::ExecutaAtualizador() {
    // The counter is reset per cycle, so each call to ExecutaAtualizador gets MaxTentativas
    // downloads.
    tentativas_ = 0;
    procuraProtegida();
}

void TAtualizacaoAPI::procuraProtegida() {
    try {
        procura();
    } catch (const std::exception& e) {
        emit CicloEncerrado(QString());
        // CicloEncerrado is emitted before the error is shown.
        MostraErroPadrao(MensagemDe(e));
    }
}

void TAtualizacaoAPI::procura() {
    QList<std::shared_ptr<TArquivoInfo>> atualizadores;
    const QDir pasta(PastaPrograma());
    for (const QFileInfo& f : pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!EhArquivoExecutavel(f.absoluteFilePath())) continue;
        auto info = std::make_shared<TArquivoInfo>(f.absoluteFilePath());
        // The comparison uses the mapped product name from MapeiaNomeProduto, not the raw one in
        // the block.
        if (info->GetProductName() == NomeProdutoAtualizador) atualizadores << info;
    }
    // Zero updaters and several updaters both lead to a download, with the URL asked from the
    // service.
    if (atualizadores.size() != 1) {
        BaixaAtualizador(QString());
        return;
    }
    auto& atualizador = atualizadores.front();
    atualizador->FPrograma = ConsultaVersao(NomeProdutoAtualizador, Config);
    if (atualizador->PossuiAtualizacao()) {
        BaixaAtualizador(atualizador->FPrograma->Url);
        return;
    }
    bool iniciou = false;
    try {
        // An empty IniciaPrograma counts as "not started".
        iniciou = IniciaPrograma && IniciaPrograma(atualizador->GetFilename());
    } catch (...) {
        iniciou = false;
    }
    emit CicloEncerrado(iniciou ? atualizador->GetFilename() : QString());
}

TDMAtualizacaoAPI* TAtualizacaoAPI::criaDMAtualizacaoAPI() {
    // Without an application object, the module has no parent.
    auto* dm = new TDMAtualizacaoAPI(QCoreApplication::instance() ? static_cast<QObject*>(this) : nullptr);
    dm->CDownload1->OnIniciaDownload = [dm](const QString&, qint64 total) {
        if (!dm->Status) return;
        dm->Status->ProgressBar1->setValue(0);
        // QProgressBar works in int, so larger totals are clamped to INT_MAX and a negative total
        // becomes 0.
        dm->Status->ProgressBar1->setMaximum(static_cast<int>(std::clamp<qint64>(total, 0, INT_MAX)));
    };
    dm->CDownload1->OnRecebeDados = [dm](const QString&, int velocidade, qint64 progresso) {
        if (!dm->Status) return;
        dm->Status->ProgressBar1->setValue(static_cast<int>(std::clamp<qint64>(progresso, 0, INT_MAX)));
        dm->Status->LbStatus->setText(QString::asprintf("Velocidade: %d KB/s", velocidade));
    };
    // The QPointer lets the finish callback see that the module was destroyed before it ran. The
    // progress callbacks capture dm directly.
    QPointer<TDMAtualizacaoAPI> guarda(dm);
    dm->CDownload1->OnTerminarDownload = [this, guarda](bool, bool sucesso, const QString& arquivo) {
        QString baixado = sucesso ? arquivo : QString();
        const QString url = guarda ? guarda->Url : QString();
        // What a failed transfer left behind is of no use.
        if (!sucesso && guarda && !guarda->CDownload1->ArquivoBaixado().isEmpty())
            QFile::remove(guarda->CDownload1->ArquivoBaixado());
        // Only an archive that passes the check is unpacked.
        if (!baixado.isEmpty() &&
            !ArquivoBaixadoConfiavel(url, baixado, Config.sha256Atualizador,
                                     QStringList{Config.host} + Config.hostsArquivos)) {
            // The rejected file is deleted and the path is cleared, so FinalizaDownload only moves
            // updaters aside and searches again.
            QFile::remove(baixado);
            baixado.clear();
        }
        // FinalizaDownload is queued on the event loop rather than called inside the download
        // component's callback, so the next search starts after the callback has returned.
        QTimer::singleShot(0, this, [this, baixado] { FinalizaDownload(baixado); });
    };
    return dm;
}

void TAtualizacaoAPI::BaixaAtualizador(const QString& url) {
    // With MaxTentativas at 3, a fourth download in the same cycle is refused and ends the cycle
    // with no updater started.
    if (tentativas_ >= MaxTentativas) {
        emit CicloEncerrado(QString());
        return;
    }
    // A new module is made for each attempt; dm_ points only at the latest one.
    dm_ = criaDMAtualizacaoAPI();
    QString endereco = url;
    if (endereco.isEmpty()) {
        auto resposta = ConsultaVersao(NomeProdutoAtualizador, Config);
        if (!resposta || resposta->Url.isEmpty()) {
            emit CicloEncerrado(QString());
            return;
        }
        endereco = resposta->Url;
    }
    // The attempt is counted only once a URL is known, so failed service queries do not use up
    // attempts.
    ++tentativas_;
    dm_->Url = endereco;
    dm_->CDownload1->Baixar(endereco);
}

void TAtualizacaoAPI::FinalizaDownload(const QString& arquivo) {
    try {
        // Old updaters are moved aside first, so the next search sees only what was unpacked.
        // Failures here are swallowed, and the search always runs again; it downloads again if
        // there is still not exactly one current updater.
        RenomeiaAtualizadores(NomeProdutoAtualizador);
        if (!arquivo.isEmpty()) DescompactaArquivo(arquivo);
    } catch (...) {
    }
    procuraProtegida();
}

void TAtualizacaoAPI::RenomeiaAtualizadores(const QString& nome) {
    TListaArquivos lista;
    const QDir pasta(PastaPrograma());
    for (const QFileInfo& f : pasta.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        lista.AddArquivo(f.absoluteFilePath(), false);
    for (const auto& a : lista.GetArquivos()) {
        const QString produto = a->GetProductName();
        if (produto != nome) continue;
        // For example, a.exe at major version 3 with product P becomes "a.exe_P_3". Its suffix is
        // no longer EXE, so EhArquivoExecutavel skips it once its execute bits are also cleared.
        const QString destino = a->GetFilename() + u'_' + produto + u'_' + QString::number(a->GetVersao());
        if (QFile::rename(a->GetFilename(), destino)) {
            // The copy moved aside is no longer an executable of the folder.
            QFile::setPermissions(destino, QFile::permissions(destino) &
                                               ~(QFileDevice::ExeOwner | QFileDevice::ExeUser |
                                                 QFileDevice::ExeGroup | QFileDevice::ExeOther));
        }
    }
}

bool TAtualizacaoAPI::DescompactaArquivo(const QString& arquivo) {
    try {
        const bool ok = ExtraiArquivoAtualizacao(arquivo, PastaPrograma());
        // an archive that cannot be unpacked is not kept either
        QFile::remove(arquivo);
        return ok;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------

namespace {
TAtualizacaoAPI& atualizacaoPrograma() {
    static QPointer<TAtualizacaoAPI> instancia;
    // The instance is made under the application object; the QPointer makes a new one if the old
    // one was destroyed.
    if (!instancia) instancia = new TAtualizacaoAPI(QCoreApplication::instance());
    // Config is reloaded on each entry call, so it always reflects the current settings.
    instancia->Config = LeConfigServicoAtualizacao();
    return *instancia;
}
}  // namespace

bool VerificaAtualizacaoAPI() { return atualizacaoPrograma().VerificaAtualizacaoAPI(CaminhoExecutavel()); }

void ExecutaAtualizador() { atualizacaoPrograma().ExecutaAtualizador(); }
