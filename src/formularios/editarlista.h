#pragma once
// TFEditarLista: the column editor of a list or search grid ("Alterar
// Coluna"): which columns are shown, the grid's font size and whether it is
// bold, or back to the default layout. Only columns whose caption differs
// from their field name are offered. Whichever way the dialog is closed, its
// result is applied (EditaLayoutGrid below). A font size out of the grid's
// bounds (TDBGridC::FonteMinima .. FonteMaxima) is refused with one alert
// however the user leaves it: closing the dialog (Enter, Esc, the window's
// close) or moving the focus on from the box (Tab, a click): the box gets the
// grid's size back and the focus, and the dialog stays open. "Restaurar
// Padrão" drops the size typed and checks nothing.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TDBGridC;

class TFEditarLista : public QDialog {
    Q_OBJECT
public:
    explicit TFEditarLista(QWidget* parent = nullptr);

    // The user asked for the default layout.
    bool Restaurar = false;

    QListWidget* clCampos;
    QLabel* Label1;
    QLineEdit* EdtFonte;
    QCheckBox* CBNegrito;
    QPushButton* btnLimparXXX;

    // Fills the dialog from the grid (algorithm steps 1 to 3 before showing).
    void Preenche(TDBGridC* grade);
    // Applies the dialog's result to the grid. An empty font size (or one
    // out of bounds) keeps the grid's size and still applies the other
    // choices. "Restaurar Padrão" puts back all the grid keeps of a layout:
    // the font it was designed with (the one a list opens in, plain), and
    // the columns, their order, titles,
    // visibility and widths as the dataset's fields give them.
    void Aplica(TDBGridC* grade);

    void FormShow();
    void btnLimparXXXClick();

    // The font size typed is one the grid accepts (or empty).
    bool FonteAceita() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The size typed is accepted; otherwise the alert, and the box gets the
    // grid's size back with the focus.
    bool ConfereFonte();
    QString fonteAnterior_;
};

extern TFEditarLista* FEditarLista;

// Shows the column editor for the grid and applies its result.
void EditaLayoutGrid(TDBGridC* grade);
