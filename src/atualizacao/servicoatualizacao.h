#pragma once
// The maker's update service and the hand-over to the separate updater
// program "PavikAtualizacao": at login the program asks the service whether a
// newer version of itself exists; if so it makes sure one current updater is
// in the program folder (fetching and unpacking its archive in the background
// when it is missing, duplicated or outdated) and starts it.
#include "atualizacao/cdownload.h"
#include "atualizacao/configatualizacao.h"
#include "atualizacao/statusatualizacao.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// Answer of the update service for one product.
struct TPrograma {
    QString Projeto;
    int Versao = 0;
    QString Url;
    QString NomeEXE;
    bool Baixado = false;
};

// Reads the answer body: members of the wrong type (or out of range) keep
// their defaults; a body that is not a JSON object gives no answer.
std::shared_ptr<TPrograma> ProgramaDeJson(const QByteArray& corpo);

// Asks the service (GET <host>:<porta>/getversao?projeto=<nome>, Basic
// authentication). No answer on an empty name, no host configured, any status
// other than 200, an empty or oversized body, a network failure or a timeout.
std::shared_ptr<TPrograma> ConsultaVersao(const QString& nomeProduto, const TConfigServicoAtualizacao& config);

inline const QString NomeProdutoAtualizador = QStringLiteral("PavikAtualizacao");

// The download module of the updater archive: its download component and the
// status window (created with it, never shown).
class TDMAtualizacaoAPI : public QObject {
    Q_OBJECT
public:
    explicit TDMAtualizacaoAPI(QObject* dono);
    ~TDMAtualizacaoAPI() override;
    TCDownload* CDownload1 = nullptr;
    TFStatusAtualizacaoAPI* Status = nullptr;
    QString Url;
};

class TAtualizacaoAPI : public QObject {
    Q_OBJECT
public:
    explicit TAtualizacaoAPI(QObject* dono = nullptr);

    TConfigServicoAtualizacao Config;
    // Starts a program, not waiting for it; false when it could not start.
    std::function<bool(const QString& programa)> IniciaPrograma;
    // Downloads in one hand-over cycle (the cycle ends after them).
    int MaxTentativas = 3;

    // True when the service knows a newer major version of the executable.
    bool VerificaAtualizacaoAPI(const QString& executavel);
    // Finds the updater and starts it, or fetches it. Never raises: an error
    // starting the download goes to the default error display.
    void ExecutaAtualizador();

    void BaixaAtualizador(const QString& url);
    void FinalizaDownload(const QString& arquivo);
    void RenomeiaAtualizadores(const QString& nome);
    // A valid zip is extracted into the program folder; the archive is
    // deleted either way.
    bool DescompactaArquivo(const QString& arquivo);

    int Tentativas() const { return tentativas_; }
    // The latest download module (tests watch it).
    TDMAtualizacaoAPI* DMAtual() const { return dm_; }

signals:
    // The hand-over cycle has ended: `iniciado` holds the updater started
    // (empty when none was).
    void CicloEncerrado(const QString& iniciado);

private:
    void procura();
    void procuraProtegida();
    TDMAtualizacaoAPI* criaDMAtualizacaoAPI();

    int tentativas_ = 0;
    QPointer<TDMAtualizacaoAPI> dm_;
};

// The entry points the login window calls when it is shown (settings from
// padroes.ini / arquivo.ini, program folder of the executable).
bool VerificaAtualizacaoAPI();
void ExecutaAtualizador();
