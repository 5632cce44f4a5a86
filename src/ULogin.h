#pragma once
// TFLogin: the login window. Lists the company databases of the server,
// switches the application's connection to the chosen one (running the schema
// migrations) and checks the user name and password against funcionario.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TEnterTabC;

class TFLogin : public QDialog {
    Q_OBJECT
public:
    explicit TFLogin(QWidget* parent = nullptr);
    ~TFLogin() override;

    QLineEdit* EdtUsuario;
    QLineEdit* EdtSenha;
    // Company choice: shows `empresa`, keyed by `banco`.
    QComboBox* DBLookupComboBox1;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* PngBitBtn1;
    TEnterTabC* EnterTabC1;
    QTimer* Timer1;

    QString usuarioini;
    QString senhaini;
    QString versaoatualizacao;  // nothing assigns it

    // True when the company list failed and the program must end.
    bool TerminarAplicacao() const { return terminar_; }

    void FormShow();
    void Timer1Timer();
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void PngBitBtn1Click();
    void CarregaListaEmpresas();
    void AtivarDB();
    void ReabreConfiguracao();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Fills the combo from DMListaBancos->QListaEmpresas.
    void preencheCombo();
    // Selects the row whose banco is the given name; none when not listed.
    void selecionaBanco(const QString& banco);
    QString bancoEscolhido() const;

    bool terminar_ = false;
    bool mostrado_ = false;
};

extern TFLogin* FLogin;

// The statement part of one company database in the login's company list:
// " select cast('<name>' as varchar(100)) as empresa,cast('<db>' as varchar(100)) as banco"
// with the texts quoted (inner quotes doubled).
QString ParteListaEmpresas(const QString& nome, const QString& banco);
// The five connection keys of arquivo.ini, with their defaults (the
// password's default comes from the defaults file beside the program; a port
// that is not a whole number is 5432).
struct ConfiguracaoBanco {
    QString host;
    QString nome;
    QString login;
    QString senha;
    int porta = 5432;
    int tempoLimite = 10;  // seconds to wait when connecting ([dadosbanco] tempolimite)
};
ConfiguracaoBanco LeConfiguracaoBanco();
// The first of the two alerts of a company list that could not be read: what
// failed, "Servidor <host:port>[, banco de dados <name>]: <cause>" (the
// database DBLogin was last set to, when there was one; no password).
QString FalhaListaEmpresas(const QString& servidor, const QString& banco, const QString& motivo);
// The filter of the server's database list.
QString FiltroListaBancos();
