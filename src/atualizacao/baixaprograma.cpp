/*
 * Replaces the running program by a newer build named in the central program list.
 * VerificaPrograma compares the version in EstadoAtualizacao with the list row. It runs
 * BaixaAtualizacao, then DescompactaAtualizacao, then ExecutaPrograma, only when the row is newer
 * and the naotentaratualizar flag is clear. All of them read the state that IniciaAtualizacao must
 * have filled first. Each failing step sets the flag, so later starts skip the download until one
 * finds the program up to date and clears the flag.
 */
#include "atualizacao/baixaprograma.h"

#include "atualizacao/cdownload.h"
#include "atualizacao/estadoatualizacao.h"
#include "atualizacao/extracaoatualizacao.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTime>
#include <algorithm>
#include <climits>

namespace {

// Whole kilobytes with Brazilian grouping: 1536000 bytes gives 1500, shown as "1.500".
QString textoKB(qint64 bytes) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(bytes / 1024); }

}  // namespace

bool VerificaPrograma() {
    auto& e = EstadoAtualizacao();
    if (!e.dm) return false;
    // A program missing from the list yields a default-built row, and that row's version is what
    // gets compared below.
    const auto registro = e.dm->VerificaVersao(e.nomePrograma + QStringLiteral(".exe"))
                              .value_or(TRegistroListaPrograma{});
    // leftover of the previous replacement (kept inside the program folder)
    QFile::remove(CaminhoProgramaAtualizacao(e.nomePrograma) + u'_' + QString::number(e.versao - 1));
    if (e.versao < registro.versao && !LeNaoTentarAtualizar()) {
        // Restart only into an archive that was checked and unpacked; when
        // that fails the running program goes on (naotentaratualizar is set).
        if (BaixaAtualizacao(registro) && DescompactaAtualizacao(registro.caminho)) {
            ExecutaPrograma();
            QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
            return true;
        }
    }
    // The program is up to date while the flag is still set: the flag is cleared, so a later newer
    // build is tried again.
    if (e.versao >= registro.versao && LeNaoTentarAtualizar()) GravaNaoTentarAtualizar(false);
    return false;
}

bool BaixaAtualizacao(const TRegistroListaPrograma& registro) {
    auto& e = EstadoAtualizacao();
    if (e.status) e.status->show();
    TCDownload download;
    download.PastaDownload.clear();
    bool sucesso = false;
    qint64 total = 0;
    // The handlers capture locals by reference; this is valid because Aguarda below returns only
    // after the end event has run.
    download.OnIniciaDownload = [&](const QString&, qint64 tamanho) {
        total = tamanho;
        if (e.status) {
            e.status->ProgressBar1->setValue(0);
            // The bar counts kilobytes, clamped to int; a size of -1 (none announced) gives a
            // maximum of 0.
            e.status->ProgressBar1->setMaximum(static_cast<int>(std::clamp<qint64>(tamanho / 1024, 0, INT_MAX)));
        }
    };
    download.OnRecebeDados = [&](const QString&, int velocidade, qint64 lidos) {
        if (!e.status) return;
        e.status->ProgressBar1->setValue(static_cast<int>(std::clamp<qint64>(lidos / 1024, 0, INT_MAX)));
        // Seconds left are the remaining kilobytes divided by the speed in KB/s: 2048000 bytes
        // left at 100 KB/s gives 2000 / 100 = 20 s. The value is 0 when the speed is 0 or no size
        // was announced (-1 is never above lidos).
        const qint64 restante = velocidade > 0 && total > lidos ? (total - lidos) / 1024 / velocidade : 0;
        e.status->LbStatus->setText(QStringLiteral("Baixado %1 de %2 KB  -  Velocidade %3 KB/s  - Tempo estimado para o término %4")
                                        .arg(textoKB(lidos), textoKB(total),
                                             QLocale(QLocale::Portuguese, QLocale::Brazil).toString(double(velocidade), 'f', 2),
                                             QTime(0, 0).addSecs(static_cast<int>(qMin<qint64>(restante, 86399))).toString("hh:mm:ss")));
    };
    // Only ok decides the result; a cancelled download already arrives with ok false.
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
        // Baixar throws before any transfer starts (busy, bad address or name, no answer to HEAD):
        // the message is shown and the flag is set.
        download.Baixar(registro.caminho, e.nomePrograma + QStringLiteral(".zip"));
    } catch (const std::exception& erro) {
        MostraMensagemAtualizacao(MensagemDe(erro));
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
        // The archive is used only when ArquivoBaixadoConfiavel accepts it against the configured
        // SHA-256 and the update service's hosts; otherwise it is deleted and the program is left
        // untouched.
        if (!ArquivoBaixadoConfiavel(url, zip, nuvem.sha256Programa,
                                     QStringList{servico.host} + servico.hostsArquivos)) {
            QFile::remove(zip);
            GravaNaoTentarAtualizar(true);
            return false;
        }
        const QString atual = CaminhoProgramaAtualizacao(e.nomePrograma);
        // The running executable is set aside under the current version, for example version 10 as
        // "<program>_10", so the archive can write the new one at the original path.
        const QString guardado = atual + u'_' + QString::number(e.versao);
        QFile::remove(guardado);
        const bool renomeou = QFile::rename(atual, guardado);
        if (!ExtraiArquivoAtualizacao(zip, e.pastaPrograma)) {
            // If extraction fails and left nothing at the original path, the set-aside executable
            // is moved back.
            if (renomeou && !QFile::exists(atual)) QFile::rename(guardado, atual);
            GravaNaoTentarAtualizar(true);
            return false;
        }
        QFile::remove(zip);
        return true;
    } catch (...) {
        // Any exception during the check or extraction sets the flag and reports failure.
        GravaNaoTentarAtualizar(true);
        return false;
    }
}

void ExecutaPrograma() {
    const QString programa = CaminhoProgramaAtualizacao(EstadoAtualizacao().nomePrograma);
    // The program starts in the program folder with no arguments; a refused start only sets the
    // flag, because nothing is returned to the caller.
    if (!QProcess::startDetached(programa, {}, EstadoAtualizacao().pastaPrograma)) GravaNaoTentarAtualizar(true);
}
