#pragma once
// Runs the real program binary in a folder of its own (a copy of the
// executable, padroes.ini and an arquivo.ini written by the test), with the
// offscreen platform and every dialog recorded to a file.
#include "apoio/bancoteste.h"

#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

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

    void Inicia();
    void Encerra();
    bool EmExecucao() const;
    QString Pasta() const { return pasta_.path(); }
    QList<DialogoRegistrado> Dialogos() const;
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
};
