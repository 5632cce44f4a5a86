#pragma once
// TFSugestao ("Fale Conosco "): sends the maker a suggestion or complaint
// by e-mail, identified by the issuing company's name and CNPJ. The list
// forms' "Contato" opens it through ChamaSugestao.
//
// The server, account, password and recipients come from section [email]
// of the configuration (padroes.ini / arquivo.ini); with no server there the
// form says so and sends nothing. A failed send shows the reason and writes
// the error log, keeps everything typed and does not offer another message.
//
// The send runs as a background task (TTarefaFundo; the message is built
// first, on the window's thread); meanwhile the form stays painted and
// answers, shows the wait cursor, keeps "Enviar" disabled and does not close.
// The result comes back to the window's thread and is shown then.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TTarefaFundo;
struct TMensagemEmail;

class TFSugestao : public QDialog {
    Q_OBJECT
public:
    explicit TFSugestao(QWidget* parent = nullptr);
    ~TFSugestao() override;

    QLabel* lbCabecalho;
    QLineEdit* Edit2;          // Empresa (read-only)
    QLineEdit* Edit3;          // CNPJ (read-only)
    QLineEdit* Edit1;          // Nome
    QLineEdit* Edit5;          // Celular / Tel Fixo / WhatsApp
    QComboBox* ComboBox1;      // Tipo Mensagem
    QPlainTextEdit* MSugestao; // Mensagem
    QPushButton* BitBtn1;      // Enviar

    // The message as it is sent (subject and body from the fields, the
    // system version of table dadospaf); raises on a database failure.
    TMensagemEmail MontaMensagem() const;

    // A send is under way.
    bool Enviando() const { return enviando_; }

public slots:
    void BitBtn1Click();
    // Closing is refused while a send is under way.
    void reject() override;

signals:
    // A send has ended (after its result was shown): `falha` holds the
    // reason, empty when the message went out.
    void EnvioTerminado(const QString& falha);

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString versaoPDV() const;
    void terminaEnvio(const QString& falha);

    TTarefaFundo* envio_;
    bool enviando_ = false;
};

// Shows the form modally.
void ChamaSugestao();

// The form being shown, if any.
extern TFSugestao* FSugestao;
