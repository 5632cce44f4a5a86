#pragma once
// What the steps of the update entry share: the module-level state of the
// last AtualizaSistema call, the [condicao] flag that holds back program
// downloads, and the plain message box of the update.
#include "atualizacao/dmatualizacao.h"
#include "atualizacao/statusatualizacao.h"

#include <QPointer>
#include <QString>

// Module-level state of the last AtualizaSistema call.
struct TEstadoAtualizacao {
    QString nomePrograma;   // executable name without ".exe"
    QString pastaPrograma;  // with the trailing separator
    int versao = 0;
    QPointer<TDMAtualizacao> dm;
    QPointer<TFStatusAtualizacao> status;
};
TEstadoAtualizacao& EstadoAtualizacao();

// The program `nome` in the program folder of the state (with the system's
// extension for executables).
QString CaminhoProgramaAtualizacao(const QString& nome);

// A plain message box (through the dialog seam when one is set).
void MostraMensagemAtualizacao(const QString& texto);

void GravaIni(const QString& secao, const QString& chave, const QString& valor);
QString LeIni(const QString& secao, const QString& chave);
void GravaNaoTentarAtualizar(bool valor);
bool LeNaoTentarAtualizar();
