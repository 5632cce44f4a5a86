#pragma once
// Administrator authorisation: the consent of an administrator (or, in mode
// 1, of any employee) who need not be the one logged in, given by reading an
// employee card or by choosing an employee and typing that employee's
// password in the dialog TFADM. A grant leaves the authorising employee's
// code in TDM1::CodFuncionarioLiberacao and one row in table operacaoadm.
//
// Only an employee flagged `administrador` can grant, by card or by password,
// in every mode but 1 ("anyone"); a dialog closed without Confirmar grants
// nothing.
#include "plataforma/consulta.h"

#include <QDialog>
#include <QObject>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TEnterTabC;

// Datasets of the authorisation, on the application's connection (created
// with the connection module, see CriaDMUteis).
class TDMUteis : public QObject {
    Q_OBJECT
public:
    explicit TDMUteis(QObject* owner = nullptr);
    ~TDMUteis() override;

    // The employee of a code and password (the dialog's Confirmar).
    TConsulta* QListaUsuario;
    // The employee of a card's code.
    TConsulta* QFuncionarioCartao;
    // insert into operacaoadm.
    TConsulta* qInsereOperacoes;
    // Every employee by name, for the dialog's list.
    TConsulta* QListaUsuariosAdm;
};
extern TDMUteis* DMUteis;
// Creates DMUteis (owned by the connection module) when it does not exist.
TDMUteis* CriaDMUteis();

// The administrator dialog: the employee list, the password and Confirmar /
// Cancelar. Modo as LiberacaoADM's.
class TFADM : public QDialog {
    Q_OBJECT
public:
    explicit TFADM(QWidget* parent = nullptr);

    int Modo = 0;
    // Set by Confirmar in this run of the dialog only.
    bool Confirmado = false;

    QLabel* Label1;
    QComboBox* DBLookupComboBox1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;  // Confirmar
    QPushButton* BitBtn2;  // Cancelar
    QFrame* pnTeclado;
    TEnterTabC* ACBrEnterTab1;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void reabreListaUsuario(const Variant& codigo, const QString& senha);
};
extern TFADM* FADM;

// Mode 0: administrators only, card reading allowed; 1: any employee, no
// card; any other: administrators, card reading allowed. True when granted.
bool LiberacaoADM(int modo, const QString& operacao, const QString& formulario);
// One row into operacaoadm (form text, operation text, employee, now).
void GravaLogLiberacao(const QString& formulario, const QString& operacao, int codigo);
QString PrefixoCartao();
bool UsaCartaoSenhaADM();
// The employee code a card carries: the card text without any occurrence of
// the prefix (ignoring case). Empty when the card is empty, the prefix empty
// or not in the card.
QString CodigoDoCartao(const QString& cartao, const QString& prefixo);
