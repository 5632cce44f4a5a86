#pragma once
// TFPrincipal: the main window. Shows the turnstile controller's address,
// owns the link to it, connects once by itself 3 s after it is created, lets
// the operator connect, disconnect and release the passage by hand and logs
// every received frame. The link and the decision of each card (it may pass
// when table mesa has a row with that nome whose status is "LIVRE") run on
// the link's own thread (TThreadCatraca) with its own database session: the
// window only asks and is told, so a card never waits for the window.
#include <chrono>
#include <optional>

#include <QMainWindow>
#include <QStringList>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class TThreadCatraca;

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    int Versao = 0;

    QGroupBox* gpDadosCatraca;
    QLabel* Label1;
    QLineEdit* DBEdit1;
    QLabel* Label2;
    QLineEdit* DBEdit2;
    QPushButton* btnConectar;
    QPushButton* btnLiberarPassagem;
    QGroupBox* GroupBox1;
    QPlainTextEdit* mStatus;
    QLabel* lbStatus;
    QAction* Cidade1;
    QAction* Emitente1;
    QAction* Sair1;
    QTimer* tmConectar;
    QSystemTrayIcon* RxTrayIcon1;

    void FormCreate();
    void FormShow();
    void tmConectarTimer();
    void btnConectarClick();
    void Conectar();
    void btnLiberarPassagemClick();
    void Sair1Click();
    // The city list (menu Configurações > Gerais > Cidade).
    void Cidade1Click();
    // The issuing-company form (menu Configurações > Gerais > Emitente).
    void Emitente1Click();
    void AppEvents1Minimize();
    void RxTrayIcon1DblClick();

    // What the buttons show: the link connecting or connected.
    bool Conectado() const { return LinkAtivo(); }
    // The link as the window was last told (the link thread's view of it):
    // connecting or connected, and connected; the controller's host asked
    // for.
    bool LinkAtivo() const;
    bool LinkConectado() const;
    QString HostLink() const;
    TThreadCatraca& ThreadLink() { return *FLink; }

    // The released answer sent by hand (through the link thread).
    void EnviarAcessoLiberado();
    // The program is asked to end from outside (SIGTERM): the link goes
    // first, within about its deadline, without asking the operator.
    void EncerraPorSinal();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void mostraEndereco();
    void escreveStatusPendente();
    // The buttons drawn from the link's state: "Desconectar" while it
    // connects or is connected, the manual release only while connected.
    void mostraEstado();
    // The label drawn from the link's state: connected, connecting (its own
    // reconnection too), or why it is not.
    void mostraRotulo(bool estavaConectado);
    // The link's state changed on its thread: the buttons and the label
    // follow. A refused attempt or a lost connection shows the window
    // disconnected (one click on "Conectar" tries again); only a reset of
    // the link's own is followed by attempts of its own, shown connecting.
    void estadoLinkAlterado(bool estavaConectado);
    // Ends the link thread (bounded); a thread that did not end is left to
    // the process's end, never destroyed while it runs.
    void paraLink();

    TThreadCatraca* FLink = nullptr;
    // Lines of the status log reach it in batches a tenth of a second apart.
    static constexpr int IntervaloStatusMs = 100;
};

extern TFPrincipal* FPrincipal;

// The program's major version (10): the one the window shows and the one
// the version block of the built program carries.
int VersaoPrograma();
