#pragma once
// The single entry of the update machinery: prepares the update module,
// optionally checks the running program against the central program list and
// replaces it by a newer build, optionally keeps a copy of the executable in
// the company database, and finally brings the company database to the
// newest schema version.
#include "atualizacao/configatualizacao.h"
#include "atualizacao/executormigracoes.h"
#include "atualizacao/statusatualizacao.h"

#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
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
    // Applies the missing versions of `lista`; never raises.
    void AtualizaBanco(bool offline, bool jaConectado);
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
    QString nomeLocal_;
    QString nomeNuvem_;
};

// Module-level state of the last AtualizaSistema call.
struct TEstadoAtualizacao {
    QString nomePrograma;   // executable name without ".exe"
    QString pastaPrograma;  // with the trailing separator
    int versao = 0;
    QPointer<TDMAtualizacao> dm;
    QPointer<TFStatusAtualizacao> status;
};
TEstadoAtualizacao& EstadoAtualizacao();

// The list used by the next AtualizaSistema calls (nullptr: the program's own).
void DefineListaMigracoes(const TAtualizacaoBanco* lista);

// The entry. The login calls it with (conexao, 0, true, false, false):
// migrations only.
void AtualizaSistema(const TDadosConexaoBanco& conexao, int versao, bool pulaVerificacaoPrograma,
                     bool pulaAtualizacaoBanco, bool armazenaExecutavel);

// Steps of the entry, public for the other roads and for tests.
void IniciaAtualizacao(const TDadosConexaoBanco& conexao, int versao);
bool BaixaAtualizacao(const TRegistroListaPrograma& registro);
bool DescompactaAtualizacao(const QString& url);
void ExecutaPrograma();
bool SincronizaExecutavel();

void GravaIni(const QString& secao, const QString& chave, const QString& valor);
QString LeIni(const QString& secao, const QString& chave);
void GravaNaoTentarAtualizar(bool valor);
bool LeNaoTentarAtualizar();
