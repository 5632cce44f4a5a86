#pragma once
// The modal value prompt: a title, one edit and Confirmar / Cancelar, with a
// key filter by kind and optional minimum and maximum lengths.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

enum TCOperacaoCampo {
    tcString = 0,
    tcDouble = 1,
    tcInteger = 2,
    tcSenha = 3,
};

class TFObterCampo : public QDialog {
    Q_OBJECT
public:
    explicit TFObterCampo(QWidget* parent = nullptr);

    TCOperacaoCampo Operacao = tcString;
    int TamanhoMinimo = 0;  // 0: no minimum
    int TamanhoMaximo = 0;  // 0: no maximum
    double ValorInicial = 0.0;

    QLabel* lbTitulo;
    QLineEdit* Edit1;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QFrame* pnTeclado;

    // Whether the edit takes the typed character (the key filter).
    bool AceitaCaractere(QChar c) const;

public slots:
    // Closing with OK checks the minimum length first.
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Shows the prompt modally. Confirmed: `valor` receives the typed text
// without leading and trailing blanks and control characters, result true.
// Cancelled: `valor` is emptied, result false.
bool ObterValorCampo(const QString& caption, const QString& titulo, QString& valor, int tamanhoMaximo,
                     int tamanhoMinimo, TCOperacaoCampo operacao);

// Builds the prompt as ObterValorCampo shows it, without showing it.
TFObterCampo* CriaObterCampo(const QString& caption, const QString& titulo, const QString& valor,
                             int tamanhoMaximo, int tamanhoMinimo, TCOperacaoCampo operacao);

// Hides every panel of the form named "pnTeclado" (the on-screen keyboard)
// and shrinks the form by the panel's size + 3: the width when
// `encolheLargura`, otherwise the height. A panel already hidden is left
// alone, so the form never shrinks twice for it.
void OcultaTeclado(QWidget* form, bool encolheLargura);

// The prompt being shown, if any.
extern TFObterCampo* FObterCampo;
