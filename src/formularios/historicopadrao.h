#pragma once
// TFHistoricoPadrao: the record-history browser of a module: the rows of
// historicoregistro of the module for a period, filtered by user (the logged
// employee, or everybody after an administrator's consent) and by record (the
// one selected in the list, or all), with a live search box; a double click
// opens the row's text in TFVisualizaHistoricoRegistro.
//
// A derived browser binds dsHistoricoRegistro to its module's history query,
// which takes the parameters d1 and d2 (timestamps: datahora >= d1 and
// datahora < d2, the day after the last day at 00:00, so nothing at
// midnight or in the last second is lost), modulo, codigo, codfuncionario,
// tipofuncionario ("Logado" / "Todos") and tiporegistro ("Selecionado" /
// "Todos"), and selects the field informacoes.
//
// The period's dates are typed as dd/mm/yyyy (or picked in a calendar) and
// kept as typed: an impossible date, or a start after the end, is refused
// with a message and the list stays as it is.
#include "componentes/dbgridc.h"
#include "componentes/dbmemoc.h"
#include "componentes/filtropadrao.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The platform's radio group: a titled box of radio buttons with the index
// of the checked one.
class TRadioGroup : public QWidget {
    Q_OBJECT
public:
    TRadioGroup(const QString& titulo, const QStringList& itens, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int i);  // does not raise Click
    QString Texto() const;
    QRadioButton* Botao(int i) const;
    QGroupBox* Caixa;

signals:
    // The user checked another item (clicking the checked one is no Click).
    void Click();

private:
    QButtonGroup* grupo_;
    int marcado_ = -1;  // the item checked last, by the user or by SetItemIndex
};

class TFHistoricoPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TFHistoricoPadrao(QWidget* parent = nullptr);

    // Set by the module before the browser is shown.
    QString modulo;
    int CodigoSelecionado = 0;

    QTabWidget* PageControl1;
    TDBGridC* DGLista;
    TFonteDados* dsHistoricoRegistro;
    QLineEdit* edtFiltro;
    TCaixaData* dtInicial;
    TCaixaData* dtFinal;
    QPushButton* btnFiltroData;
    TRadioGroup* rgUsuario;
    TRadioGroup* rgFiltroRegistro;

    void FormShow();
    void btnFiltroDataClick();
    void rgUsuarioClick();
    void rgFiltroRegistroClick();
    void edtFiltroChange();
    void DGListaDblClick();
    bool FormKeyDown(QKeyEvent* e);
    void FiltrarHistoricoRegistro();
    void VisualizaHistorico();
    // False, after a message and with the focus on the date at fault, when
    // a date of the period is no calendar date or the start is after the
    // end.
    bool PeriodoValido();

    // Bounds of a period: the first day at 00:00 and the day after the last
    // at 00:00.
    static QDateTime InicioPeriodo(const QDate& primeiro);
    static QDateTime FimPeriodo(const QDate& ultimo);

protected:
    void showEvent(QShowEvent* e) override;
};

// TFVisualizaHistoricoRegistro: the text of one history row, read-only; Esc
// closes it.
class TFVisualizaHistoricoRegistro : public QDialog {
    Q_OBJECT
public:
    explicit TFVisualizaHistoricoRegistro(QWidget* parent = nullptr);
    TDBMemoC* dbmHistorico;
    QLabel* lbSair;
};
