#include "atualizacao/cdownload.h"

#include "plataforma/padroes.h"

#include <QDir>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

TCDownload::TCDownload(QObject* dono) : QObject(dono), cliente_(new QNetworkAccessManager(this)) {}

TCDownload::~TCDownload() {
    if (resposta_) {
        resposta_->disconnect(this);
        resposta_->abort();
    }
}

bool TCDownload::ApagaArquivo(const QString& arquivo) {
    if (QFile::exists(arquivo)) {
        QFile f(arquivo);
        if (!f.remove()) throw Exception(f.errorString());
    }
    return true;
}

QString TCDownload::NomeArquivoURL(const QString& url) {
    qsizetype s = url.lastIndexOf(u'/') + 1;  // positions from 1, 0 = absent
    const qsizetype q = url.indexOf(u'?') + 1;
    if (q > 0 && (s == 0 || q < s)) s = q;
    if (s == 0) return url;
    return url.mid(s);
}

QString TCDownload::NomeArquivoSeguro(const QString& nome) {
    QString n = nome;
    const qsizetype barra = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
    if (barra >= 0) n = n.mid(barra + 1);
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(QLatin1String("..")))
        throw EDownload(QStringLiteral("Nome de arquivo inválido no endereço de download."));
    for (QChar c : n)
        if (c.unicode() < 32 || QStringLiteral("?*:<>|\"").contains(c))
            throw EDownload(QStringLiteral("Nome de arquivo inválido no endereço de download."));
    return n;
}

QString TCDownload::PastaDestino() const {
    QString pasta = PastaPrograma();
    if (!PastaDownload.trimmed().isEmpty()) pasta += PastaDownload;
    if (!pasta.endsWith(u'/')) pasta += u'/';
    QDir().mkpath(pasta);
    return pasta;
}

void TCDownload::Baixar(const QString& url, const QString& nomeDestino) {
    if (resposta_) throw EDownload(QStringLiteral("Já existe um download em andamento."));
    const QUrl endereco(url);
    const QString esquema = endereco.scheme().toLower();
    if (!endereco.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        endereco.host().isEmpty())
        throw EDownload(QStringLiteral("Endereço de download inválido."));

    // 1. target file; a file already there is replaced only by a complete
    // download.
    nomeArquivo_ = NomeArquivoSeguro(nomeDestino.isEmpty() ? NomeArquivoURL(url) : nomeDestino);
    lFileName_ = PastaDestino() + nomeArquivo_;

    // 3. HEAD for the size
    QNetworkRequest pedido(endereco);
    pedido.setRawHeader("Cache-Control", "no-cache");
    pedido.setTransferTimeout(TempoLimiteConsultaMs);
    qint64 tamanho = -1;
    {
        QNetworkReply* cab = cliente_->head(pedido);
        QEventLoop laco;
        connect(cab, &QNetworkReply::finished, &laco, &QEventLoop::quit);
        if (!cab->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
        const QVariant status = cab->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The reason goes out without the address: the host of the maker's
        // service is not shown to the user.
        const int codigo = static_cast<int>(cab->error());
        const bool falhou = !status.isValid();
        const QVariant tam = cab->header(QNetworkRequest::ContentLengthHeader);
        if (tam.isValid()) tamanho = tam.toLongLong();
        cab->deleteLater();
        if (falhou)
            throw EDownload(
                QStringLiteral("Não foi possível consultar o arquivo a baixar (erro %1).").arg(codigo));
    }
    // 4. start event
    if (OnIniciaDownload) OnIniciaDownload(nomeArquivo_, tamanho);

    // 5. the temporary file that becomes the target at the end
    fluxo_ = std::make_unique<QSaveFile>(lFileName_);
    if (!fluxo_->open(QIODevice::WriteOnly)) {
        const QString erro = fluxo_->errorString();
        fluxo_.reset();
        throw EDownload(erro);
    }
    gravados_ = 0;
    excedeu_ = false;
    falhaGravacao_ = false;
    inicio_.start();

    // 6. the transfer
    pedido.setTransferTimeout(60000);  // no data for a minute ends it
    resposta_ = cliente_->get(pedido);
    connect(resposta_, &QNetworkReply::readyRead, this, &TCDownload::recebeDados);
    connect(resposta_, &QNetworkReply::downloadProgress, this,
            [this](qint64 lidos, qint64) { progresso(lidos); });
    connect(resposta_, &QNetworkReply::finished, this, &TCDownload::termina);
}

void TCDownload::Stop() {
    if (resposta_) resposta_->abort();
}

void TCDownload::recebeDados() {
    if (!resposta_ || !fluxo_) return;
    const QByteArray dados = resposta_->readAll();
    if (gravados_ + dados.size() > TamanhoMaximo) {
        excedeu_ = true;
        resposta_->abort();
        return;
    }
    if (fluxo_->write(dados) != dados.size()) {
        falhaGravacao_ = true;
        resposta_->abort();
        return;
    }
    gravados_ += dados.size();
}

void TCDownload::progresso(qint64 lidos) {
    const qint64 decorrido = inicio_.elapsed();
    if (decorrido <= 0 || !OnRecebeDados) return;
    const qint64 velocidade = lidos * 1000 / decorrido;
    OnRecebeDados(nomeArquivo_, static_cast<int>(std::min<qint64>(velocidade / 1024, INT_MAX)), lidos);
}

void TCDownload::termina() {
    QNetworkReply* r = resposta_;
    if (!r) return;
    if (r->bytesAvailable() > 0) recebeDados();
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A connection the server drops halfway may end without an error from
    // the network layer: a plain body must reach the length it announced.
    const QVariant anunciado = r->header(QNetworkRequest::ContentLengthHeader);
    const bool incompleto = anunciado.isValid() && r->rawHeader("Content-Encoding").isEmpty() &&
                            gravados_ < anunciado.toLongLong();
    const bool cancelado = r->error() == QNetworkReply::OperationCanceledError && !excedeu_ && !falhaGravacao_;
    bool sucesso =
        r->error() == QNetworkReply::NoError && status == 200 && !excedeu_ && !falhaGravacao_ && !incompleto;
    // Only a complete body takes the target's place; otherwise the
    // temporary file goes away and the target stays as it was.
    if (fluxo_) {
        if (sucesso) sucesso = fluxo_->commit();
        else fluxo_->cancelWriting();
    }
    fluxo_.reset();
    resposta_ = nullptr;
    r->deleteLater();
    if (OnTerminarDownload) OnTerminarDownload(cancelado, sucesso, sucesso ? lFileName_ : QString());
}
