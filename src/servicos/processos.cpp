/*
 * Lists the processes visible under /proc and can ask one of them to end. ListaProcessos walks
 * each numeric folder of /proc and asks executavelDe for its program: the target of the exe link,
 * or else the first argument in cmdline. A process that yields neither is left out of the list.
 * TerminaProcesso only sends SIGTERM and does not wait for the process to end.
 */
#include "servicos/processos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/types.h>

namespace {
QString executavelDe(const QString& pasta) {
    QString caminho = QFile::symLinkTarget(pasta + QStringLiteral("/exe"));
    // An executable replaced on disk keeps running under its old name.
    if (caminho.endsWith(QLatin1String(" (deleted)"))) caminho.chop(10);
    if (!caminho.isEmpty()) return caminho;
    QFile cmd(pasta + QStringLiteral("/cmdline"));
    if (!cmd.open(QIODevice::ReadOnly)) return QString();
    const QByteArray linha = cmd.readAll();
    return QString::fromLocal8Bit(linha.left(linha.indexOf('\0')));
}
}  // namespace

QList<TProcesso> ListaProcessos() {
    QList<TProcesso> lista;
    const QStringList pastas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : pastas) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok) continue;
        TProcesso proc;
        proc.pid = pid;
        proc.caminho = executavelDe(QStringLiteral("/proc/") + p);
        if (proc.caminho.isEmpty()) continue;
        proc.nome = QFileInfo(proc.caminho).fileName();
        lista.append(proc);
    }
    return lista;
}

bool TerminaProcesso(qint64 pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}
