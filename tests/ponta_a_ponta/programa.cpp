/*
 * Runs the program binary as a child process from its own temporary folder, which holds a copy of
 * the executable, padroes.ini and an arquivo.ini built from "secao/chave" settings. The
 * constructor writes these files, DefineAmbiente and DefinePreparoDoProcesso must come before
 * Inicia, and Encerra (also run by the destructor) kills the process and keeps its last output.
 * Saida accumulates the merged stdout and stderr, and Dialogos re-reads the tab-separated log
 * whose path Inicia passes in PAVIK_REGISTRO_DIALOGOS.
 */
#include "programa.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTextStream>
#include <QThread>

ProgramaEmTeste::ProgramaEmTeste(const QMap<QString, QString>& ini) {
    const QString programa = QStringLiteral(PAVIK_PROGRAMA);
    const QString destino = pasta_.path() + "/" + QFileInfo(programa).fileName();
    EXPECT_TRUE(QFile::copy(programa, destino)) << "não copiou " << programa.toStdString();
    // The copy is given the source's permissions so it can be executed from the new folder.
    QFile::setPermissions(destino, QFile::permissions(programa));
    QFile::copy(QFileInfo(programa).absolutePath() + "/padroes.ini", pasta_.path() + "/padroes.ini");

    QMap<QString, QStringList> secoes;
    // The text before the first '/' names the section and the rest is the key, so
    // {"email/tempoconexao", "4"} becomes the line "tempoconexao=4" under [email]. QMap writes
    // sections and keys in alphabetical order.
    for (auto it = ini.begin(); it != ini.end(); ++it)
        secoes[it.key().section('/', 0, 0)] << it.key().section('/', 1) + "=" + it.value();
    QFile f(pasta_.path() + "/arquivo.ini");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    for (auto it = secoes.begin(); it != secoes.end(); ++it) {
        out << "[" << it.key() << "]\n";
        for (const auto& l : it.value()) out << l << "\n";
        out << "\n";
    }
}

ProgramaEmTeste::~ProgramaEmTeste() { Encerra(); }

QMap<QString, QString> ProgramaEmTeste::IniPara(const BancoTestePg& banco, const QString& usuario,
                                                const QString& senha) {
    const auto s = banco.servidor();
    return {{"bd/host", s.host},
            {"bd/nome", banco.nome()},
            {"bd/usuario", usuario},
            {"bd/senha", senha},
            {"dadosbanco/login", s.usuario},
            {"dadosbanco/senha", s.senha},
            {"dadosbanco/porta", QString::number(s.porta)}};
}

void ProgramaEmTeste::Inicia() {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PAVIK_REGISTRO_DIALOGOS", pasta_.path() + "/dialogos.txt");
    // These are inserted after the defaults, so a variable set through DefineAmbiente overrides
    // them.
    for (auto it = ambiente_.begin(); it != ambiente_.end(); ++it) env.insert(it.key(), it.value());
    processo_.setProcessEnvironment(env);
    processo_.setProcessChannelMode(QProcess::MergedChannels);
    processo_.setWorkingDirectory(pasta_.path());
    processo_.start(pasta_.path() + "/PavikCatraca", {});
    ASSERT_TRUE(processo_.waitForStarted(10000));
}

void ProgramaEmTeste::Encerra() {
    if (processo_.state() != QProcess::NotRunning) {
        processo_.kill();
        processo_.waitForFinished(10000);
    }
    // Drains what the process wrote before it died, so Saida still returns it after Encerra.
    saida_ += QString::fromUtf8(processo_.readAll());
}

bool ProgramaEmTeste::EmExecucao() const { return processo_.state() == QProcess::Running; }

int ProgramaEmTeste::CodigoSaida() const {
    if (processo_.state() != QProcess::NotRunning || processo_.exitStatus() != QProcess::NormalExit) return -1;
    return processo_.exitCode();
}

bool ProgramaEmTeste::AguardaFim(int ms) {
    QDeadlineTimer prazo(ms);
    while (processo_.state() != QProcess::NotRunning) {
        if (prazo.hasExpired()) return false;
        // Keeps the test's event loop running between short waits for the process to end.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        processo_.waitForFinished(20);
    }
    return true;
}

qint64 ProgramaEmTeste::MemoriaResidenteKB() const {
    QFile f(QStringLiteral("/proc/%1/status").arg(processo_.processId()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return 0;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

int ProgramaEmTeste::ContaDialogos(const QString& origem) const {
    int n = 0;
    for (const auto& d : Dialogos()) n += d.origem == origem;
    return n;
}

QString ProgramaEmTeste::Saida() {
    // Output read from the process is appended to saida_, so each call returns everything since
    // the start.
    saida_ += QString::fromUtf8(processo_.readAll());
    return saida_;
}

QList<DialogoRegistrado> ProgramaEmTeste::Dialogos() const {
    QList<DialogoRegistrado> l;
    QFile f(pasta_.path() + "/dialogos.txt");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return l;
    for (const QString& linha : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList p = linha.split('\t');
        // Each line holds origem, tipo and texto. Tabs inside the text are restored by rejoining
        // every field from the third on, and lines with fewer than three fields are skipped.
        if (p.size() >= 3) l.append({p[0], p[1].toInt(), p.mid(2).join('\t')});
    }
    return l;
}

bool ProgramaEmTeste::AguardaDialogo(const QString& texto, int ms) {
    QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
        // The whole log is re-read on every pass, about every 20 ms, until the text appears or the
        // deadline passes.
        for (const auto& d : Dialogos())
            if (d.texto == texto) return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return false;
}
