#include "atualizacao/cdownload.h"

#include "plataforma/padroes.h"
#include "servicos/baixahttp.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <climits>

namespace {
// Both requests of a download ask past any cache.
const QList<QPair<QByteArray, QByteArray>> kSemCache{{"Cache-Control", "no-cache"}};
}  // namespace

TCDownload::TCDownload(QObject* dono) : QObject(dono) {
    connect(&transferencia_, &TTarefaFundo::Progresso, this, [this](qint64 lidos, qint64) { progresso(lidos); });
}

// The transfer still running is cancelled (by transferencia_, which goes
// first); the temporary file goes with the last reference to it.
TCDownload::~TCDownload() = default;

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
    if (Baixando()) throw EDownload(QStringLiteral("Já existe um download em andamento."));
    const QUrl endereco(url);
    const QString esquema = endereco.scheme().toLower();
    if (!endereco.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        endereco.host().isEmpty())
        throw EDownload(QStringLiteral("Endereço de download inválido."));
    const QString enderecoCodificado = QString::fromLatin1(endereco.toEncoded());

    // 1. target file; a file already there is replaced only by a complete
    // download.
    nomeArquivo_ = NomeArquivoSeguro(nomeDestino.isEmpty() ? NomeArquivoURL(url) : nomeDestino);
    lFileName_ = PastaDestino() + nomeArquivo_;

    // 3. HEAD for the size, on the download's task like the transfer; the
    // window's loop goes on meanwhile (without user input).
    const qint64 tamanho = consultaTamanho(enderecoCodificado);
    // 4. start event
    if (OnIniciaDownload) OnIniciaDownload(nomeArquivo_, tamanho);

    // 5. the temporary file that becomes the target at the end
    auto fluxo = std::make_shared<QSaveFile>(lFileName_);
    if (!fluxo->open(QIODevice::WriteOnly)) throw EDownload(fluxo->errorString());
    fluxo_ = fluxo;
    inicio_.start();

    // 6. the transfer: the file is the task's until it ends
    TPedidoHttp pedido;
    pedido.url = enderecoCodificado;
    pedido.cabecalhos = kSemCache;
    pedido.tamanhoMaximo = TamanhoMaximo;
    transferencia_.Inicia(
        [pedido, fluxo](TAndamentoTarefa& andamento) mutable {
            pedido.progresso = ProgressoDaTarefa(andamento);
            pedido.destino = [&fluxo](const char* dados, qint64 n) { return fluxo->write(dados, n) == n; };
            return RequisicaoHttp(pedido).status;
        },
        [this](TResultadoTarefa<int>&& r) {
            const bool cancelado = r.Cancelada();
            bool sucesso = false;
            if (!cancelado) {
                try {
                    sucesso = std::move(r).Valor() == 200;
                } catch (...) {
                    // a failed transfer: no file
                }
            }
            termina(cancelado, sucesso);
        });
}

qint64 TCDownload::consultaTamanho(const QString& endereco) {
    TPedidoHttp cabecalho;
    cabecalho.url = endereco;
    cabecalho.somenteCabecalho = true;
    cabecalho.cabecalhos = kSemCache;
    cabecalho.tempoTotalMs = TempoLimiteConsultaMs;
    TResultadoTarefa<TRespostaHttp> resposta = transferencia_.Executa(
        [cabecalho](TAndamentoTarefa& andamento) mutable {
            // Stopped with the download; its bytes are not the download's progress.
            cabecalho.progresso = [&andamento](qint64, qint64) { return !andamento.Cancelada(); };
            return RequisicaoHttp(cabecalho);
        },
        QEventLoop::ExcludeUserInputEvents);
    try {
        return ValorDaBaixa(std::move(resposta), endereco).tamanhoAnunciado;
    } catch (const EBaixaHttp& e) {
        // The reason goes out without the address: the host of the maker's
        // service is not shown to the user.
        throw EDownload(QStringLiteral("Não foi possível consultar o arquivo a baixar (erro %1).").arg(e.Codigo()));
    }
}

void TCDownload::Stop() { transferencia_.Cancela(); }

void TCDownload::Aguarda() { transferencia_.Aguarda(); }

void TCDownload::progresso(qint64 lidos) {
    const qint64 decorrido = inicio_.elapsed();
    if (decorrido <= 0 || !OnRecebeDados) return;
    const qint64 velocidade = lidos * 1000 / decorrido;
    OnRecebeDados(nomeArquivo_, static_cast<int>(std::min<qint64>(velocidade / 1024, INT_MAX)), lidos);
}

void TCDownload::termina(bool cancelado, bool sucesso) {
    // Only a complete body takes the target's place; otherwise the
    // temporary file goes away and the target stays as it was.
    if (fluxo_) {
        if (sucesso) sucesso = fluxo_->commit();
        else fluxo_->cancelWriting();
    }
    fluxo_.reset();
    if (OnTerminarDownload) OnTerminarDownload(cancelado, sucesso, sucesso ? lFileName_ : QString());
}
