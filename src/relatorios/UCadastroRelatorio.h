#pragma once
// The report designer and its three small editors:
// - TFCadastroRelatorio ("Cadastro Relatório"): the report row (code, name,
//   orientation, font size, zebra) and the tabs "Campos" (columns: visible
//   toggle, order, width, total, alignment, format, calculated columns),
//   "Filtro" and "Ordenação";
// - TFCadastroCampoCalculado ("Cadastro Campo"): a calculated column's caption
//   and formula, with the numeric columns to insert by caption;
// - TFCadastroOrdenacaoRelatorio ("Ordenação"): one sort column;
// - TFCadastroFiltro ("Cadastro Filtro"): one filter: column, operator and
//   default answer, on the page of the column's kind.
#include "formularios/cadastropadrao.h"

#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTabWidget;
class TDBCheckBox;
class TDBComboBoxC;
class TDBEditC;
class TDBGridC;
class TDBLookupComboBoxC;
class TDBMemoC;
class TDBRadioGroup;

class TFCadastroRelatorio : public TFCadastroPadrao {
    Q_OBJECT
public:
    explicit TFCadastroRelatorio(QWidget* parent = nullptr);

    QPointer<TDBGridC> DGListaModulo;

    TDBEditC* DBEditC1;             // codrelatorio
    TDBEditC* DBEditC2;             // nomerelatorio
    TDBRadioGroup* rgOrientacao;    // orientacao
    TDBEditC* DBEditC3;             // tamanhofonte
    TDBCheckBox* DBCheckBox1;       // zebrado ("Zebrar Linhas")
    QTabWidget* PageControl1;       // "Campos", "Filtro", "Ordenação"
    // Campos
    TDBGridC* DGCampos;
    QPushButton* BtnSobeCampo;
    QPushButton* BtnDesceCampo;
    TDBEditC* DBEditLargura;
    TDBCheckBox* DBCheckTotalizar;
    TDBRadioGroup* rgAlinhamento;
    TDBRadioGroup* rgFormatacao;
    QPushButton* BtnNovoCampo;
    QPushButton* BtnAlterarCampo;
    QPushButton* BtnExcluirCampo;
    QMenu* PopupCampos;
    QAction* DesmarcarTodos1;
    QAction* MarcarTodos1;
    QAction* ExcluirNaoMarcados1;
    QAction* RestaurarCampos1;
    // Filtro
    TDBGridC* DGFiltro;
    QPushButton* BtnNovoFiltro;
    QPushButton* BtnAlterarFiltro;
    QPushButton* BtnExcluirFiltro;
    // Ordenação
    TDBGridC* DGOrdenacao;
    QPushButton* BtnSobeOrdenacao;
    QPushButton* BtnDesceOrdenacao;
    QPushButton* BtnNovoOrdenacao;
    QPushButton* BtnAlterarOrdenacao;
    QPushButton* BtnExcluirOrdenacao;

    // The report code being edited.
    int CodigoRelatorio() const;
    // "Totalizar" and " Formatação " only for decimal and calculated columns.
    void HabilitaFormatacao();
    void RestaurarCampos1Click();
    // True when "Tamanho" is empty, the size stored (whatever it is) or a
    // typed size that prints as typed in the chosen orientation
    // (TamanhoFonteQueImprime, layout.h); any other, in the grids' column
    // editor's words with the printing's bounds: "O Tamanho da Fonte Deve
    // Estar Entre 1 e 211!" (147 on landscape paper), the size the report
    // had comes back as stored (10 for a new one), the field gets the focus
    // and Confirmar saves nothing.
    bool TamanhoFonteAceito();

    void FormShow() override;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
};

class TFCadastroCampoCalculado : public TFCadastroBasicoPadrao {
    Q_OBJECT
public:
    explicit TFCadastroCampoCalculado(QWidget* parent = nullptr);

    TDBEditC* DBEditC1;               // caption
    TDBLookupComboBoxC* DBLCampos;    // "Lista de Campos" (bound to no field)
    QPushButton* BtnAdicionar;
    TDBMemoC* DBMemoC1;               // formula

    // Appends the chosen column, as "Caption" between blanks, to the formula.
    void BtnAdicionarClick();
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
};

class TFCadastroOrdenacaoRelatorio : public TFCadastroBasicoPadrao {
    Q_OBJECT
public:
    explicit TFCadastroOrdenacaoRelatorio(QWidget* parent = nullptr);

    TDBLookupComboBoxC* DBLCampo;  // campo
    TDBCheckBox* DBCheckBox1;      // decrescente

    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
};

class TFCadastroFiltro : public TFCadastroBasicoPadrao {
    Q_OBJECT
public:
    explicit TFCadastroFiltro(QWidget* parent = nullptr);

    TDBLookupComboBoxC* DBLCampo;  // campo
    QStackedWidget* PaginasFiltro;
    QWidget* TabNumero;
    QWidget* TabTexto;
    QWidget* TabData;
    TDBComboBoxC* DBComboNumero;   // filtro, on each page
    TDBComboBoxC* DBComboTexto;
    TDBComboBoxC* DBComboData;
    QLineEdit* EdtNumero;          // default answers, bound to no field
    QLineEdit* EdtTexto;
    QLineEdit* EdtData;            // dd/mm/yyyy

    // The default answer typed for a column kind; a null text for kinds
    // without a page.
    QString ValorPadrao(const QString& tipocampo) const;
    // Shows the page of a column kind (other kinds change nothing).
    void MostraPagina(const QString& tipocampo);
    void DBLCampoChange();

    void FormShow() override;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString tipoEscolhido() const;
    bool iniciando_ = false;
};

extern TFCadastroRelatorio* FCadastroRelatorio;
extern TFCadastroCampoCalculado* FCadastroCampoCalculado;
extern TFCadastroOrdenacaoRelatorio* FCadastroOrdenacaoRelatorio;
extern TFCadastroFiltro* FCadastroFiltro;
