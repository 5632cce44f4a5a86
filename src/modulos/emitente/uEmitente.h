#pragma once
// TFEmitente ("Emitente"): edits the issuing company, the one row of table
// `emitente`, directly in the shared dataset DMConexao->TabEmitente, with
// city and tax-regime lookups, CPF/CNPJ checks and phone formatting on
// leaving those fields. ChamaEmitente opens it (the main window's
// "Emitente" item, and the login for a database without an issuing
// company).
//
// A new company is written together with its `vcrtemitente` row in one
// transaction, so the joined dataset finds it again after the refresh and at
// the next login. A changed company is saved as every edit form saves
// (GravaExato): when another station changed or deleted it while the form
// was open, nothing is written, the alert says so, and the form stays open
// on the company as stored now, with the focus back on the field the user
// was in. A refusal names the field as the form shows it ("Razão Social").
#include <QDialog>

class QKeyEvent;
class QLabel;
class QPushButton;
class TDBEditC;
class TDBLookupComboBoxC;
class TEnterTabC;
class TFonteDados;

class TFEmitente : public QDialog {
    Q_OBJECT
public:
    explicit TFEmitente(QWidget* parent = nullptr);

    QWidget* PainelSuperior;
    QWidget* PainelInferior;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;
    TEnterTabC* EnterTab;
    TFonteDados* DSTabEmitente;

    // DBEditC1..DBEditC20 in tab order (index 0 is DBEditC1).
    TDBEditC* Edits[20];
    TDBLookupComboBoxC* DBLCidade;
    QPushButton* btnPesquisaCidade;
    TDBLookupComboBoxC* DBLRegimeTributario;
    QPushButton* btnPesquisaRegimeTributario;

    void FormShow();
    void btnPesquisaCidadeClick();
    void btnPesquisaRegimeTributarioClick();
    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnSuporteClick();
    // False, after "Valor Digitado Incorretamente" and with the focus on the
    // field, when the CNPJ or the CPF Responsável holds a wrong identifier
    // (kept as typed to be corrected); an empty one is no error here.
    bool IdentificadoresCorretos();

protected:
    void showEvent(QShowEvent* e) override;
    // The form has no key handling of its own: Esc does not close it (it
    // leaves by Confirmar, Cancelar or its close box).
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool confirmando_ = false;  // Confirmar is taking the focus from the active control
};

// Reads the company anew (a change left pending by a form closed by its
// close box is dropped), puts TabEmitente in edit state (an empty dataset
// starts a new row) and shows the form modally; the form is freed
// afterwards, also after an error.
void ChamaEmitente();

// The form being shown, if any.
extern TFEmitente* FEmitente;
