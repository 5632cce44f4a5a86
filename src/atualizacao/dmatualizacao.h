#pragma once
// The update module (TDMAtualizacao): its own connection to the company
// database, whose schema version it reads and brings to the newest version of
// the migration list, and its connection to the maker's central database,
// whose program list it reads.
#include "atualizacao/configatualizacao.h"
#include "atualizacao/executormigracoes.h"
#include "atualizacao/statusatualizacao.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <memory>
#include <optional>

// Connection values of the application's company database, as the login
// holds them.
struct TDadosConexaoBanco {
    QString servidor = QStringLiteral("127.0.0.1");
    int porta = 5432;
    QString usuario = QStringLiteral("postgres");
    QString senha;
    QString banco;
};

// A row of the central program list.
struct TRegistroListaPrograma {
    qint64 codlistaprograma = 0;
    QString nomecomercial;
    QString nomeexecutavel;
    int versao = 0;
    QString caminho;
    bool marcador = false;
};

class TDMAtualizacao : public QObject {
    Q_OBJECT
public:
    explicit TDMAtualizacao(QObject* dono = nullptr);
    ~TDMAtualizacao() override;

    // The connection to the company database (its own, not the application's).
    QSqlDatabase ConnectLocal() const;
    // The connection to the maker's central database.
    QSqlDatabase ConnectNuvem() const;

    // Connects ConnectLocal like the application's connection and reads the
    // schema version. False when offline mode has nothing to do; raises on
    // failures.
    bool ConectaBancoLocal(bool offline);
    // Applies the missing versions of `lista` on a connection of its own,
    // opened, used and closed by a background task; the progress window
    // (Status) is shown once there is something to apply, or once the run
    // has gone on for EsperaAntesDaJanela without beginning a version (it
    // waits: for a lock another station holds on configuracao, say), and
    // follows the versions. The window's thread waits with its loop running
    // (no user input); the application's end stops the run between two
    // statements, cancelling on the server a statement that is held there
    // (the wait for that lock included). Never raises.
    void AtualizaBanco(bool offline);
    static constexpr int EsperaAntesDaJanela = 2000;  // ms
    // Disconnects and connects ConnectNuvem (connect timeout at most 3 s);
    // failures ignored. False when not connected.
    bool ConectaNuvem();
    // The central list's row for an executable name (raises when the cloud
    // database cannot be read).
    std::optional<TRegistroListaPrograma> VerificaVersao(const QString& nomeExecutavel);

    int VersaoBanco = -1;
    const TAtualizacaoBanco* Lista = nullptr;  // default: the program's own list
    TDadosConexaoBanco Conexao;
    TConfigNuvem Nuvem;
    QPointer<TFStatusAtualizacao> Status;

private:
    // The company database's connection values, or none when offline mode
    // has nothing to do.
    std::optional<TDadosConexaoBanco> conexaoLocal(bool offline) const;

    QString nomeLocal_;
    QString nomeNuvem_;
    // Over the connection last opened by ConectaBancoLocal.
    std::unique_ptr<TExecutorMigracoes> executor_;
};

// The list the update modules created from now on use (nullptr: the
// program's own).
void DefineListaMigracoes(const TAtualizacaoBanco* lista);
