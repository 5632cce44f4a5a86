#pragma once
// Runs the real program binary in a folder of its own (a copy of the
// executable, padroes.ini and an arquivo.ini written by the test), with the
// offscreen platform and every dialog recorded to a file.
#include "apoio/bancoteste.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct DialogoRegistrado {
    QString origem;
    int tipo = 0;
    QString texto;
};

class ProgramaEmTeste {
public:
    // Settings of arquivo.ini: [secao] chave=valor, keyed "secao/chave".
    explicit ProgramaEmTeste(const QMap<QString, QString>& ini);
    ~ProgramaEmTeste();

    // An environment variable for the program (before Inicia).
    void DefineAmbiente(const QString& nome, const QString& valor) { ambiente_.insert(nome, valor); }
    // Runs in the program's process between fork and exec (before Inicia):
    // system calls only, e.g. entering another network namespace.
    void DefinePreparoDoProcesso(const std::function<void()>& preparo) { processo_.setChildProcessModifier(preparo); }
    void Inicia();
    void Encerra();
    bool EmExecucao() const;
    // Waits (running the event loop) until the program has ended.
    bool AguardaFim(int ms);
    // The exit code of a program that ended by itself; -1 while it runs or
    // when it crashed or was killed.
    int CodigoSaida() const;
    qint64 Pid() const { return processo_.processId(); }
    // Resident memory of the running program, in KB (0 when unknown).
    qint64 MemoriaResidenteKB() const;
    QString Pasta() const { return pasta_.path(); }
    QList<DialogoRegistrado> Dialogos() const;
    // How many recorded dialogs came from this origin ("ErroPadrao",
    // "ExibeAlerta", ...).
    int ContaDialogos(const QString& origem) const;
    // Waits (running the event loop) until a dialog with this text was
    // recorded.
    bool AguardaDialogo(const QString& texto, int ms);
    QString Saida();

    // arquivo.ini values that log in to a test database automatically.
    static QMap<QString, QString> IniPara(const BancoTestePg& banco, const QString& usuario, const QString& senha);

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    QString saida_;
    QMap<QString, QString> ambiente_;
};
