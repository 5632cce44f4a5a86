#pragma once
// The typed filter dialogs of a search form's "Filtro" tab and the routines
// that apply their conditions to the search query (units uFiltroPadrao,
// uFiltroString ... uFiltroBoolean, uFuncoesModuloFiltro).
//
// The user picks a column and an operator and types a value; the dialog for
// the column's field class turns them into one SQL condition. A typed value
// never becomes statement text: it is parsed here (numbers with a decimal
// comma or point, dates as dd/mm/yyyy) and bound as a parameter of the
// query, and the column name must be a field of the query itself. The
// conditions gathered so far live in TFiltrosAplicados; each addition
// rebuilds the query from its saved statement, joining the conditions to
// its top-level WHERE with "and" (or creating it).
#include "plataforma/codificacaobanco.h"
#include "plataforma/consulta.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// One condition: SQL text naming its parameter(s), their values, and the line
// of the applied-filter memo.
struct TCondicaoFiltro {
    QString sql;
    QList<QPair<QString, QVariant>> valores;
    QString resumo;
    bool vazia() const { return sql.isEmpty(); }
};

// What a dialog's Confirmar produced: a condition, nothing (no operator or an
// empty value), or a message for a value that does not read as its class.
struct TResultadoFiltro {
    TCondicaoFiltro condicao;
    QString erro;
};

// The operators each dialog offers, in list order.
QStringList OperadoresFiltroPesquisa(const QString& classeCampo);

// The condition of one filter, without any window: `classeCampo` is the
// field's class ("TStringField", "TIntegerField", "TFloatField",
// "TDateField", "TBooleanField"), `parametro` the name its value is bound
// to. Texts ignore letter case by `dobra`, the session's fold (see
// codificacaobanco.h): "Igual" and "Diferente" compare the folded texts,
// "Contém" is the program's one "contains" (condicaotexto.h: typed % and _
// keep their pattern meaning, a backslash is searched as typed). Numbers read with a comma or a point as decimal separator; dates
// as dd/mm/yyyy; Booleans from "Sim" / "Não". An empty value or operator
// gives nothing; a value that does not read gives `erro`.
TResultadoFiltro MontaCondicaoFiltro(const QString& classeCampo, const QString& coluna, const QString& caption,
                                     const QString& operador, const QString& valor, const QString& parametro,
                                     const TDobraCaixa& dobra = {});

// A number typed by the user: digits with an optional sign and one decimal
// separator ("," or "."); thousands separators are refused. False when the
// text is no such number.
bool LeNumeroDigitado(const QString& texto, double* numero);

// The conditions added in the Filtro tab so far (the search form's
// `parametro`), with their bound values.
class TFiltrosAplicados {
public:
    bool Vazio() const { return condicoes_.isEmpty(); }
    int Quantidade() const { return static_cast<int>(condicoes_.size()); }
    void Limpa() { condicoes_.clear(); }
    // Name for the next condition's parameter (never one of the statement's
    // own names: "pfiltro1", "pfiltro2"...).
    QString ProximoParametro() const { return QStringLiteral("pfiltro%1").arg(condicoes_.size() + 1); }
    void Adiciona(const TCondicaoFiltro& c) { condicoes_.append(c); }
    // The saved statement with every condition joined to its top-level WHERE.
    QString Sql(const QString& sqlOriginal) const;
    // Binds the conditions' values into the query (after its text was set).
    void Vincula(TConsulta* query) const;
    // The conditions joined by " and " (as they stand in the WHERE).
    QString Texto() const;

private:
    QList<TCondicaoFiltro> condicoes_;
};

// The date box of the date filter: a date typed as dd/mm/yyyy into a masked
// text box, or picked in a drop-down calendar. It keeps what was typed, so an
// impossible day (31/02/2025) reaches the filter as typed and is refused
// there, instead of being moved quietly to the month's last day as a
// date-time editor does. Keyboard focus goes to the text box.
class TCaixaData : public QWidget {
    Q_OBJECT
public:
    explicit TCaixaData(QWidget* parent = nullptr);
    // The date shown; an invalid QDate when the text is no calendar date.
    QDate date() const;
    void setDate(const QDate& data);
    // The text as shown, blanks as "_" (for example "31/02/2025").
    QString text() const;
    QLineEdit* lineEdit() const { return edt_; }
    QToolButton* botaoCalendario() const { return botao_; }
    QCalendarWidget* calendario() const { return calendario_; }

private:
    QLineEdit* edt_;
    QToolButton* botao_;
    QCalendarWidget* calendario_;
};

// Base dialog: operator chooser, Confirmar (F9), Cancelar (F10), Suporte
// (F7); Enter moves on to the next control (also from the yes/no box, which
// it does not tick) and presses a focused button. A derived dialog adds its
// value control (in the keyboard order operator, value, Confirmar,
// Cancelar, Suporte) and the reading of it.
class TFFiltroPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TFFiltroPadrao(const QString& classeCampo, QWidget* parent = nullptr);

    // Set by the opener.
    QString Coluna;
    QString Caption;
    QString Parametro;
    QPlainTextEdit* mFiltro = nullptr;
    // How the list's session folds letter case (TConexao::DobraCaixa).
    TDobraCaixa Dobra;
    // Set by Confirmar when it produced a condition.
    TCondicaoFiltro Retorno;

    QWidget* PainelSuperior;
    QLabel* lbOperador;
    QComboBox* cbOperador;
    QLabel* lbCampo;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;

    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnSuporteClick();

protected:
    void showEvent(QShowEvent* e) override;
    // The value as text for the condition builder (Boolean: "Sim" / "Não").
    virtual QString ValorDigitado() const = 0;
    virtual void Inicia() = 0;
    // Puts the value control between the operator and the buttons in the
    // keyboard order; the focus returns to it after a refused value.
    void OrdemTeclado(QWidget* valor);
    QString classe_;
    QWidget* valor_ = nullptr;
};

class TFFiltroString : public TFFiltroPadrao {
    Q_OBJECT
public:
    explicit TFFiltroString(QWidget* parent = nullptr);
    QLineEdit* edtcampo;

protected:
    QString ValorDigitado() const override;
    void Inicia() override;
};

// Integer and double dialogs: one text box, digits only for integers;
// digits, a sign and a decimal comma or point for decimals.
class TFFiltroNumero : public TFFiltroPadrao {
    Q_OBJECT
public:
    TFFiltroNumero(const QString& classeCampo, QWidget* parent = nullptr);
    QLineEdit* edtCampo;

protected:
    QString ValorDigitado() const override;
    void Inicia() override;
};

class TFFiltroInteger : public TFFiltroNumero {
    Q_OBJECT
public:
    explicit TFFiltroInteger(QWidget* parent = nullptr);
};

class TFFiltroDouble : public TFFiltroNumero {
    Q_OBJECT
public:
    explicit TFFiltroDouble(QWidget* parent = nullptr);
};

class TFFiltroDate : public TFFiltroPadrao {
    Q_OBJECT
public:
    explicit TFFiltroDate(QWidget* parent = nullptr);
    TCaixaData* dtData;

protected:
    QString ValorDigitado() const override;
    void Inicia() override;
};

class TFFiltroBoolean : public TFFiltroPadrao {
    Q_OBJECT
public:
    explicit TFFiltroBoolean(QWidget* parent = nullptr);
    QCheckBox* chCampo;

protected:
    QString ValorDigitado() const override;
    void Inicia() override;
};

// Openers: create the dialog, show it modally (through the modal-form seam),
// hand back its condition (empty when none) and free it. `dobra` is the
// session's fold (TConexao::DobraCaixa) the text conditions ignore case by.
TCondicaoFiltro ChamaFiltroString(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                  const QString& parametro, const TDobraCaixa& dobra = {});
TCondicaoFiltro ChamaFiltroInteger(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                   const QString& parametro, const TDobraCaixa& dobra = {});
TCondicaoFiltro ChamaFiltroDouble(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                  const QString& parametro, const TDobraCaixa& dobra = {});
TCondicaoFiltro ChamaFiltroDate(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                const QString& parametro, const TDobraCaixa& dobra = {});
TCondicaoFiltro ChamaFiltroBoolean(const QString& coluna, const QString& caption, QPlainTextEdit* memo,
                                   const QString& parametro, const TDobraCaixa& dobra = {});

// "Adicionar ": asks the condition for the chosen column in the dialog of its
// field class and reopens the query with every condition so far. A column
// that is not a field of the query, or another field class, opens nothing. A
// reopening the server refuses puts back the previous statement, conditions
// and memo, reopens the list and shows the server's message.
void AdicionaFiltro(const QString& campo, const QString& caption, const QString& tipo, TFiltrosAplicados& parametro,
                    QPlainTextEdit* memo, const QString& sqlOriginal, TConsulta* query);
// "Limpar ": the saved statement back, memo and conditions emptied, reopened.
void LimpaFiltro(TConsulta* query, const QString& sqlOriginal, QPlainTextEdit* memo, TFiltrosAplicados& parametro);
