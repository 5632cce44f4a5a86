/*
 * Starts a PostgreSQL cluster private to the test process, but only when PAVIK_PG_PROPRIO is set.
 * The constructor copies the stopped model cluster into a new folder under PAVIK_PG_PROPRIOS and
 * tries up to five free loopback ports with pg_ctl. On success it exports PAVIK_PG_PORTA and
 * PAVIK_PG_SOCKET for the rest of the process. Each external program runs through roda, which
 * merges its output; under root, rodaServidor runs it as the postgres user. erro_ keeps the text
 * of the last failure, and the destructor stops the server in immediate mode and removes the
 * folder.
 */
#include "servidorproprio.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

struct Resultado {
    bool ok = false;
    QString saida;
};

// Success means a normal exit with code 0; saida holds stdout and stderr together. A program that
// cannot start reports its own name instead.
Resultado roda(const QString& programa, const QStringList& args, int ms = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, args);
    if (!p.waitForStarted(ms)) return {false, QStringLiteral("não iniciou ") + programa};
    p.waitForFinished(ms);
    return {p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, QString::fromUtf8(p.readAll())};
}

// The server's programs run as its own system user when the tests run as
// root (PostgreSQL refuses to run as root).
Resultado rodaServidor(const QStringList& comando) {
    // runuser takes the whole command after "--", so comando's first element is the program in
    // both branches.
    if (::geteuid() == 0) return roda(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + comando);
    return roda(comando.first(), comando.mid(1));
}

QString pgCtl() {
    // PAVIK_PG_BIN, when set, replaces the default folder of the server's programs.
    const QString bin = qEnvironmentVariable("PAVIK_PG_BIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
    return bin + QStringLiteral("/pg_ctl");
}

int portaLivre() {
    // Port 0 lets the system pick a free loopback port. The listener closes when s leaves scope,
    // so the port is free but not held; 0 on failure makes the caller skip that attempt.
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    return s.serverPort();
}

}  // namespace

ServidorPgProprio::ServidorPgProprio() {
    // Without PAVIK_PG_PROPRIO, pasta_ and erro_ stay empty and the destructor does nothing.
    if (qEnvironmentVariableIsEmpty("PAVIK_PG_PROPRIO")) return;
    const QString modelo = qEnvironmentVariable("PAVIK_PG_MODELO");
    const QString raiz = qEnvironmentVariable("PAVIK_PG_PROPRIOS");
    if (modelo.isEmpty() || raiz.isEmpty() || !QFileInfo(modelo).isDir()) {
        erro_ = QStringLiteral("PAVIK_PG_MODELO/PAVIK_PG_PROPRIOS não definidos: rode os testes por scripts/test");
        return;
    }
    QTemporaryDir pasta(raiz + QStringLiteral("/pg.XXXXXX"));
    if (!pasta.isValid()) {
        erro_ = QStringLiteral("não criou a pasta do servidor em ") + raiz;
        return;
    }
    // The folder must outlive the QTemporaryDir; the destructor removes it instead.
    pasta.setAutoRemove(false);
    pasta_ = pasta.path();
    // Group and others may enter and read the folder, which also holds the server's socket (-k)
    // and its log.
    QFile::setPermissions(pasta_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
    const Resultado copia = roda(QStringLiteral("cp"), {"-a", modelo, pasta_ + QStringLiteral("/dados")});
    if (!copia.ok) {
        erro_ = QStringLiteral("não copiou o modelo do servidor: ") + copia.saida;
        return;
    }
    // Under root the folder goes to postgres, the user rodaServidor runs the server as.
    if (::geteuid() == 0) roda(QStringLiteral("chown"), {"postgres:postgres", pasta_});
    // A port another process took between our look and the server's bind
    // fails the start: another port then.
    for (int tentativa = 0; tentativa < 5 && !rodando_; ++tentativa) {
        // Each attempt asks for a fresh port; the loop ends at the first start that succeeds or
        // after five.
        const int porta = portaLivre();
        if (porta > 0 && inicia(porta)) {
            rodando_ = true;
            // qputenv changes the whole process's environment, so later database helpers and child
            // programs inherit these values.
            qputenv("PAVIK_PG_PORTA", QByteArray::number(porta));
            qputenv("PAVIK_PG_SOCKET", pasta_.toLocal8Bit());
        }
    }
}

bool ServidorPgProprio::inicia(int porta) {
    const Resultado r =
        rodaServidor({pgCtl(), "-D", pasta_ + "/dados", "-l", pasta_ + "/servidor.log", "-w", "-t", "60", "-o",
                      QStringLiteral("-p %1 -k %2 -c shared_buffers=32MB").arg(porta).arg(pasta_), "start"});
    if (!r.ok) erro_ = QStringLiteral("o servidor próprio não iniciou: ") + r.saida;
    else erro_.clear();
    return r.ok;
}

ServidorPgProprio::~ServidorPgProprio() {
    if (pasta_.isEmpty()) return;
    // The stop runs only for a server that started, but the folder is removed in every case.
    if (rodando_) rodaServidor({pgCtl(), "-D", pasta_ + "/dados", "-m", "immediate", "-w", "stop"});
    QDir(pasta_).removeRecursively();
}
