#pragma once
// TBaseLista: what the two list forms share, over their Qt base (QDialog for
// a module's main list, TFListaPadrao; QWidget for the child list an edit
// form embeds, TFListaBasicoPadrao):
// - the bar's Novo (F1), Alterar (F2) and Excluir (F3) buttons over the grid
//   DGLista; a double-click on the grid is Alterar;
// - the keys: a form's key clicks its button when the button is shown, F5
//   reads the list again, keys held with Alt or Ctrl are not the list's;
// - the start-up when the form is shown (not when the window system shows it
//   again): the grid's settings loaded, hints on, IniciaLista.
// Closing is each form's own (it calls FormClose, which saves the grid's
// settings): the main list closes through done(), the child list through its
// close event.
//
// The derived form builds itself in this order: MontaBarra, its own bar
// buttons (BotaoDaBarra), MontaLista, then what it puts under the grid.
#include "componentes/dbgridc.h"

#include <QMargins>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QShowEvent;

template <class Base>
class TBaseLista : public Base {
public:
    int CodigoUltimaOrdenacao = 0;

    QWidget* PainelBotoes = nullptr;
    QPushButton* BtnNovo = nullptr;
    QPushButton* BtnAlterar = nullptr;
    QPushButton* BtnApagar = nullptr;
    QWidget* PainelLista = nullptr;
    TDBGridC* DGLista = nullptr;

    virtual void FormShow();
    virtual void FormClose();
    bool FormKeyDown(QKeyEvent* e);
    virtual void BtnNovoClick();
    virtual void BtnAlterarClick();
    virtual void BtnApagarClick();
    void DGListaDblClick();
    // Reads the grid's dataset (AbreLista), on show and on F5.
    void IniciaLista();

protected:
    // `classe` names the form in the error log.
    TBaseLista(QWidget* parent, Qt::WindowFlags flags, const QString& classe);

    // The form's layout (with those margins) and the bar with Novo, Alterar
    // and Excluir, each at least `alturaBotoes` high (0: the style's height).
    void MontaBarra(const QMargins& margens, int alturaBotoes);
    // One more button at the end of the bar.
    QPushButton* BotaoDaBarra(const char* nome, const QString& texto, const char* dica);
    // Closes the bar, puts the grid under it (taking the form's free height)
    // and wires the buttons, the double-click and the keys.
    void MontaLista();
    // The form's layout, for what goes under the grid.
    QBoxLayout* LayoutFormulario() const { return layout_; }

    // The button of a function key: F1 Novo, F2 Alterar, F3 Excluir; null
    // for a key that is not the form's.
    virtual QPushButton* BotaoDaTecla(int tecla) const;
    // What the form does when shown, before FormShow.
    virtual void PreparaExibicao() {}
    // Opens or refreshes the grid's dataset (there is one).
    virtual void AbreLista(TConsulta* ds) = 0;

    void showEvent(QShowEvent* e) override;

    const QString classe_;

private:
    QBoxLayout* layout_ = nullptr;
    QHBoxLayout* barra_ = nullptr;
    int alturaBotoes_ = 0;
};
