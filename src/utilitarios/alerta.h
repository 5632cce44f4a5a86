#pragma once
// The program's message box: a borderless dialog sized for its message, with
// two buttons (confirm / cancel) or the hint to press Esc.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QFrame;
class QWidget;

enum TTipoAlerta {
    TAConfirmaCancela = 0,  // "Confirmar" / "Cancelar"
    TASimNao = 1,           // "Sim" / "Não"
    TAPressioneESC = 2,     // no buttons, "Pressione ESC Para Continuar."
    TANaoSim = 3,           // "Sim" / "Não", the focus starting on "Não"
    TAPersonalizado = 4,    // captions given by the caller
};

class TFAlerta : public QDialog {
    Q_OBJECT
public:
    explicit TFAlerta(QWidget* parent = nullptr);

    bool Resposta = false;   // true when the confirm button closed the alert
    QString Tecla;           // closing key: "esc"
    TTipoAlerta TipoAlerta = TAPressioneESC;
    QRect RetanguloTexto;    // the message's measured rectangle

    QFrame* Panel2;
    QLabel* texto;
    QLabel* Label2;
    QWidget* GridPanel1;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;

    // Places the panel, the message, the hint and the buttons for the size.
    void Dispoe();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool trataTecla(QKeyEvent* e);
    void fecha(bool resposta);
};

// Sizes the alert for the message and centres it on the screen: the text is
// measured with word wrapping in half the screen width; the client area is
// that size plus 16 x 50, never less than 406 x 136.
void AjustaTamanhoAlerta(TFAlerta* form, const QString& mensagem);

// Builds the alert as ExibeAlerta shows it (sized, buttons and captions set,
// message and kind stored), without showing it.
TFAlerta* CriaAlerta(const QString& mensagem, TTipoAlerta tipo, const QString& confirmar = QString(),
                     const QString& cancelar = QString());

// Shows the alert modally and answers whether the confirm button closed it.
// The captions are used only by TAPersonalizado.
bool ExibeAlerta(const QString& mensagem, TTipoAlerta tipo = TAPressioneESC, const QString& confirmar = QString(),
                 const QString& cancelar = QString());

// The alert being shown, if any.
extern TFAlerta* FAlerta;
