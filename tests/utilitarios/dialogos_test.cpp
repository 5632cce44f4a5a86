/*
 * Drives the alert dialog, the value prompt, the keypad hider and the Enter-as-Tab component with
 * synthetic key events and button clicks, then checks their size, position, captions, focus and
 * answers. tecla sends a press and release pair straight to one widget, digita types a string
 * through it one character at a time, and tela gives the primary screen size that the centring
 * checks use. Where a GravadorDialogos is created, ExibeAlerta and ObterValorCampo hand their
 * requests to it and return its answers, and the tests read those requests back. Each dialog is
 * held by a unique_ptr, so it is destroyed when its block ends.
 */
#include "utilitarios/alerta.h"
#include "utilitarios/entertabc.h"
#include "utilitarios/obtercampo.h"

#include "apoio/gravadordialogos.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {

// sendEvent delivers both events synchronously, so the handlers have already run when the next
// check executes, with no event loop needed.
void tecla(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, texto);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, texto);
    QCoreApplication::sendEvent(w, &release);
}

// Types the text character by character, as the keyboard would.
void digita(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        // Qt's letter key codes equal the uppercase code points, so 'a' is sent as Key_A. The
        // original character still travels as the event text, which is what the edit filters.
        int key = c.toUpper().unicode();
        if (c == QLatin1Char(',')) key = Qt::Key_Comma;
        tecla(w, key, Qt::NoModifier, QString(c));
    }
}

// The primary screen's size, used to compute the position a centred alert must have.
QSize tela() { return QGuiApplication::primaryScreen()->geometry().size(); }

}  // namespace

// ---- alert ----------------------------------------------------------------

TEST(Alerta, TamanhoMinimoECentralizado) {
    std::unique_ptr<TFAlerta> a(CriaAlerta("Ok", TAPressioneESC));
    // 406 by 136 is the minimum size. Centring puts the top-left corner at half the screen minus
    // half the size; on a 1920 by 1080 screen that is (757, 472).
    EXPECT_EQ(a->size(), QSize(406, 136));
    EXPECT_EQ(a->pos(), QPoint(tela().width() / 2 - 203, tela().height() / 2 - 68));
    EXPECT_TRUE(a->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(a->texto->text(), "Ok");
}

TEST(Alerta, MensagemLongaQuebraEmMeiaTelaECresce) {
    // 200 repeats of "palavra " make 1600 characters, enough that the wrapped text makes the alert
    // taller than its 136 minimum.
    const QString longa = QString("palavra ").repeated(200);
    std::unique_ptr<TFAlerta> a(CriaAlerta("  " + longa + "\r\n", TAPressioneESC));
    EXPECT_GT(a->height(), 136);
    EXPECT_GT(a->width(), 406 - 1);
    // The width stays within half the screen plus the 16 margin.
    EXPECT_LE(a->width(), tela().width() / 2 + 16);
    // The width is the text rectangle plus 16, never below 406. The height is the text rectangle
    // plus 50, and the label takes exactly the rectangle's size.
    EXPECT_EQ(a->width(), qMax(a->RetanguloTexto.width() + 16, 406));
    EXPECT_EQ(a->height(), a->RetanguloTexto.height() + 50);
    EXPECT_EQ(a->texto->size(), a->RetanguloTexto.size());
    EXPECT_EQ(a->pos(), QPoint(tela().width() / 2 - a->width() / 2, tela().height() / 2 - a->height() / 2));
    EXPECT_EQ(a->texto->text(), "  " + longa + "\r\n");  // shown untrimmed
}

// Only TAPressioneESC hides the buttons and shows the ESC hint. TASimNao and TANaoSim share the
// Sim and Não captions. TAPersonalizado alone uses the two captions passed in; the other types
// ignore them.
TEST(Alerta, BotoesELegendasPorTipo) {
    const struct {
        TTipoAlerta tipo;
        bool botoes;
        QString confirmar, cancelar;
    } casos[] = {
        {TAConfirmaCancela, true, "Confirmar", "Cancelar"},
        {TASimNao, true, "Sim", "Não"},
        {TAPressioneESC, false, "", ""},
        {TANaoSim, true, "Sim", "Não"},
        {TAPersonalizado, true, "Gravar", "Voltar"},
    };
    for (const auto& c : casos) {
        std::unique_ptr<TFAlerta> a(CriaAlerta("x", c.tipo, "Gravar", "Voltar"));
        // The alert is shown first because isVisible is true only for the children of a shown
        // window.
        a->show();
        EXPECT_EQ(a->TipoAlerta, c.tipo);
        EXPECT_EQ(a->GridPanel1->isVisible(), c.botoes) << c.tipo;
        EXPECT_EQ(a->BtnConfirmar->isVisible(), c.botoes) << c.tipo;
        EXPECT_EQ(a->BtnCancelar->isVisible(), c.botoes) << c.tipo;
        EXPECT_EQ(a->Label2->isVisible(), !c.botoes) << c.tipo;
        EXPECT_EQ(a->Label2->text(), "Pressione ESC Para Continuar.");
        // Tecla holds "esc" for every type.
        EXPECT_EQ(a->Tecla, "esc");
        if (c.botoes) {
            EXPECT_EQ(a->BtnConfirmar->text(), c.confirmar);
            EXPECT_EQ(a->BtnCancelar->text(), c.cancelar);
            // TANaoSim starts with focus on Não (BtnCancelar), so a hasty Enter answers no. Every
            // other type with buttons starts on the confirm button.
            EXPECT_EQ(a->focusWidget(), c.tipo == TANaoSim ? a->BtnCancelar : a->BtnConfirmar) << c.tipo;
        }
    }
}

TEST(Alerta, RespostaPorBotaoEnterEEsc) {
    {
        std::unique_ptr<TFAlerta> a(CriaAlerta("Excluir?", TASimNao));
        a->show();
        a->BtnConfirmar->click();
        EXPECT_TRUE(a->Resposta);
        EXPECT_FALSE(a->isVisible());
    }
    {  // Esc answers like "Não"
        std::unique_ptr<TFAlerta> a(CriaAlerta("Excluir?", TASimNao));
        a->show();
        // Escape sent to a child button still reaches the dialog, which rejects and hides.
        tecla(a->BtnConfirmar, Qt::Key_Escape);
        EXPECT_FALSE(a->Resposta);
        EXPECT_FALSE(a->isVisible());
        EXPECT_EQ(a->result(), QDialog::Rejected);
    }
    {  // TANaoSim: Enter on the focused "Não"
        std::unique_ptr<TFAlerta> a(CriaAlerta("Excluir?", TANaoSim));
        a->show();
        // The focused widget here is BtnCancelar, as the previous test showed for TANaoSim.
        tecla(a->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(a->Resposta);
        EXPECT_FALSE(a->isVisible());
    }
    {  // TASimNao: Enter on the focused "Sim"
        std::unique_ptr<TFAlerta> a(CriaAlerta("Excluir?", TASimNao));
        a->show();
        tecla(a->focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(a->Resposta);
    }
    {  // a shown alert starts with no answer
        std::unique_ptr<TFAlerta> a(CriaAlerta("x", TAPressioneESC));
        // Showing the alert resets Resposta, so a value left over from earlier use cannot become
        // the answer.
        a->Resposta = true;
        a->show();
        EXPECT_FALSE(a->Resposta);
        tecla(a.get(), Qt::Key_Escape);
        EXPECT_FALSE(a->isVisible());
    }
}

TEST(Alerta, CtrlCCopiaEAltF4NaoFecha) {
    std::unique_ptr<TFAlerta> a(CriaAlerta("Mensagem para copiar", TAConfirmaCancela));
    a->show();
    QGuiApplication::clipboard()->clear();
    // Ctrl+C carries the control character 3 as its text, as a real keyboard would. It copies the
    // message text and does not close the alert.
    tecla(a->BtnConfirmar, Qt::Key_C, Qt::ControlModifier, QString(QChar(3)));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Mensagem para copiar");
    EXPECT_TRUE(a->isVisible());
    // Alt+F4, sent both to a child and to the dialog itself, leaves the alert open and unanswered.
    tecla(a->BtnConfirmar, Qt::Key_F4, Qt::AltModifier);
    tecla(a.get(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(a->Resposta);
}

TEST(Alerta, ExibeAlertaPassaPeloInterceptador) {
    GravadorDialogos gravador;
    // The recorder stands in for the user, and this sets its answer to accepted.
    gravador.responde(true);
    EXPECT_TRUE(ExibeAlerta("Salvar?", TAPersonalizado, "Gravar", "Voltar"));
    EXPECT_FALSE(ExibeAlerta("Sair?", TASimNao, "ignorado", "ignorado"));
    EXPECT_FALSE(ExibeAlerta("Aviso"));
    ASSERT_EQ(gravador.pedidos().size(), 3);
    EXPECT_EQ(gravador.pedidos()[0].origem, "ExibeAlerta");
    EXPECT_EQ(gravador.pedidos()[0].tipo, TAPersonalizado);
    EXPECT_EQ(gravador.pedidos()[0].botoes, (QStringList{"Gravar", "Voltar"}));
    // The TASimNao request records Sim and Não, not the two captions passed in.
    EXPECT_EQ(gravador.pedidos()[1].botoes, (QStringList{"Sim", "Não"}));
    EXPECT_EQ(gravador.pedidos()[2].tipo, TAPressioneESC);
    // The TAPressioneESC request lists no buttons.
    EXPECT_TRUE(gravador.pedidos()[2].botoes.isEmpty());
    // FAlerta is still null after all three calls.
    EXPECT_EQ(FAlerta, nullptr);
}

// ---- value prompt -----------------------------------------------------------

TEST(ObterCampo, DecimalAceitaSoDigitosESeparador) {
    std::unique_ptr<TFObterCampo> f(CriaObterCampo("Valor", "Informe", "", 0, 0, tcDouble));
    f->show();
    // With an empty initial value, the decimal prompt shows "0,00" once it is shown.
    EXPECT_EQ(f->Edit1->text(), "0,00");
    f->Edit1->clear();
    // Only the digits and the comma survive: the minus sign, the letters and the accented letter
    // are all refused, leaving "12,5".
    digita(f->Edit1, "-a1x2,5é");
    EXPECT_EQ(f->Edit1->text(), "12,5");
    // Only the ASCII digits 0 to 9 are accepted, and the comma is the only decimal separator, so
    // the dot is refused.
    EXPECT_FALSE(f->AceitaCaractere(QChar(0x0661)));  // a digit, but not 0 to 9
    EXPECT_FALSE(f->AceitaCaractere(QLatin1Char('.')));
}

TEST(ObterCampo, InteiroEMaximo) {
    // A blank initial value shows "0" in the integer prompt. 4 is the maximum length.
    std::unique_ptr<TFObterCampo> f(CriaObterCampo("Qtd", "Informe", "  ", 4, 0, tcInteger));
    f->show();
    EXPECT_EQ(f->Edit1->text(), "0");
    f->Edit1->clear();
    // The comma and the letter are refused, and the fourth digit fills the 4-character maximum, so
    // the "5" is refused as well.
    digita(f->Edit1, "1,2a345");
    EXPECT_EQ(f->Edit1->text(), "1234");
    // Backspace carries the character 8 and must pass the filter. Removing one character frees
    // room for the "9".
    tecla(f->Edit1, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(8)));
    EXPECT_EQ(f->Edit1->text(), "123");
    digita(f->Edit1, "9");
    EXPECT_EQ(f->Edit1->text(), "1239");

    // A text prompt accepts any character but still stops at the 4-character maximum.
    std::unique_ptr<TFObterCampo> t(CriaObterCampo("Nome", "Informe", "", 4, 0, tcString));
    t->show();
    digita(t->Edit1, "abcde");
    EXPECT_EQ(t->Edit1->text(), "abcd");
}

TEST(ObterCampo, MinimoMostraAlertaEFicaAberto) {
    GravadorDialogos gravador;
    // A maximum of 0 does not limit typing, as the typed characters show. 3 is the minimum length.
    std::unique_ptr<TFObterCampo> f(CriaObterCampo("Nome", "Informe", "", 0, 3, tcString));
    f->show();
    digita(f->Edit1, "ab");
    // Confirming with 2 of the 3 required characters sends an ESC alert through the recorder. The
    // dialog stays open and focus returns to the edit.
    f->btnConfirmar->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->focusWidget(), f->Edit1);
    ASSERT_EQ(gravador.pedidos().size(), 1);
    EXPECT_EQ(gravador.pedidos()[0].texto, "O Tamanho Mínimo para este campo e: 3");
    EXPECT_EQ(gravador.pedidos()[0].tipo, TAPressioneESC);

    // The third character meets the minimum, so confirming accepts the dialog and hides it.
    digita(f->Edit1, "c");
    f->btnConfirmar->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), QDialog::Accepted);
}

TEST(ObterCampo, ValorInicialSenhaETeclado) {
    {
        std::unique_ptr<TFObterCampo> f(CriaObterCampo("V", "T", "12,5", 0, 0, tcDouble));
        // The initial text is parsed at creation ("12,5" becomes 12.5), but the edit is filled
        // only when the dialog is shown, with two decimals ("12,50").
        EXPECT_DOUBLE_EQ(f->ValorInicial, 12.5);
        EXPECT_EQ(f->Edit1->text(), "");
        const int altura = f->height();
        const int teclado = f->pnTeclado->height();
        f->show();
        EXPECT_EQ(f->Edit1->text(), "12,50");
        EXPECT_TRUE(f->pnTeclado->isHidden());
        // Showing the dialog hides the keypad panel and shrinks the height by the panel's height
        // plus 3.
        EXPECT_EQ(f->height(), altura - (teclado + 3));
        EXPECT_EQ(f->focusWidget(), f->Edit1);
    }
    {
        std::unique_ptr<TFObterCampo> f(CriaObterCampo("V", "T", "abc", 0, 0, tcDouble));
        // Unparseable initial text gives a ValorInicial of 0, and the edit holds the text
        // verbatim.
        EXPECT_DOUBLE_EQ(f->ValorInicial, 0);
        EXPECT_EQ(f->Edit1->text(), "abc");
    }
    {
        // For a password prompt, the caption becomes the window title and the title goes to
        // lbTitulo. Once shown, the edit stays empty despite the initial value and masks what is
        // typed.
        std::unique_ptr<TFObterCampo> f(CriaObterCampo("Liberação ADM", "Cartão", "segredo", 0, 0, tcSenha));
        EXPECT_EQ(f->windowTitle(), "Liberação ADM");
        EXPECT_EQ(f->lbTitulo->text(), "Cartão");
        f->show();
        EXPECT_EQ(f->Edit1->text(), "");
        EXPECT_EQ(f->Edit1->echoMode(), QLineEdit::Password);
    }
}

TEST(ObterCampo, ObterValorCampoPeloInterceptador) {
    GravadorDialogos gravador;
    // The recorder answers accepted with padding around the digits. ObterValorCampo stores the
    // trimmed "123" in valor. The request records the value as it stood before the call.
    gravador.responde(true, "  123 \t");
    QString valor = "inicial";
    EXPECT_TRUE(ObterValorCampo("Cap", "Título", valor, 10, 0, tcInteger));
    EXPECT_EQ(valor, "123");
    EXPECT_EQ(gravador.pedidos()[0].origem, "ObterValorCampo");
    EXPECT_EQ(gravador.pedidos()[0].texto, "Título");
    EXPECT_EQ(gravador.pedidos()[0].tipo, tcInteger);
    EXPECT_EQ(gravador.pedidos()[0].valor, "inicial");
    EXPECT_FALSE(ObterValorCampo("Cap", "Título", valor, 0, 0, tcString));
    // valor is overwritten even though the answer is false, here with an empty string.
    EXPECT_EQ(valor, "");
    // FObterCampo is null after these calls.
    EXPECT_EQ(FObterCampo, nullptr);
}

// Only a QFrame named pnTeclado counts as the keypad. Passing true hides it and shrinks the width
// by the panel's width plus 3 (300 − 103 = 197). Passing false shrinks the height by the panel's
// height plus 3 (200 − 53 = 147).
TEST(OcultaTeclado, EscondePainelEEncolhe) {
    QWidget form;
    form.resize(300, 200);
    auto* painel = new QFrame(&form);
    painel->setObjectName("pnTeclado");
    painel->resize(100, 50);
    OcultaTeclado(&form, true);
    EXPECT_TRUE(painel->isHidden());
    EXPECT_EQ(form.size(), QSize(197, 200));
    // A panel that is already hidden causes no second shrink, whatever the flag.
    OcultaTeclado(&form, false);  // already hidden: no second shrink
    EXPECT_EQ(form.size(), QSize(197, 200));

    QWidget outro;
    outro.resize(300, 200);
    auto* p2 = new QFrame(&outro);
    p2->setObjectName("pnTeclado");
    p2->resize(100, 50);
    OcultaTeclado(&outro, false);
    EXPECT_EQ(outro.size(), QSize(300, 147));

    QWidget semPainel;
    semPainel.resize(300, 200);
    auto* naoPainel = new QWidget(&semPainel);
    naoPainel->setObjectName("pnTeclado");
    new QFrame(&semPainel);
    // A plain QWidget named pnTeclado, beside an unnamed QFrame, matches nothing: the form keeps
    // its size and the widget stays visible.
    OcultaTeclado(&semPainel, false);
    EXPECT_EQ(semPainel.size(), QSize(300, 200));
    EXPECT_FALSE(naoPainel->isHidden());
}

// ---- enter as tab -------------------------------------------------------------

TEST(EnterTab, DonoPrecisaSerFormulario) {
    // The owner must be a top-level form; a child widget or nullptr makes the constructor throw
    // Exception. A new component starts with EnterAsTab off and AllowDefault on.
    QWidget form;
    auto* filho = new QWidget(&form);
    try {
        TEnterTabC c(filho);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "\"Owner\" do componente ACBrEnterTab deve ser do tipo TForm");
    }
    EXPECT_THROW(TEnterTabC(nullptr), Exception);
    TEnterTabC ok(&form);
    EXPECT_FALSE(ok.EnterAsTab());
    EXPECT_TRUE(ok.AllowDefault());
}

TEST(EnterTab, EnterAvancaOuPressionaBotao) {
    QWidget form;
    auto* grade = new QGridLayout(&form);
    auto* e1 = new QLineEdit(&form);
    auto* rotulo = new QLabel("não recebe foco", &form);
    auto* e2 = new QLineEdit(&form);
    auto* botao = new QPushButton("OK", &form);
    // The layout order sets the focus order. The label cannot take focus, so moving on from e1
    // lands on e2.
    grade->addWidget(e1, 0, 0);
    grade->addWidget(rotulo, 1, 0);
    grade->addWidget(e2, 2, 0);
    grade->addWidget(botao, 3, 0);
    int cliques = 0;
    int enterNoEdit = 0;
    QObject::connect(botao, &QPushButton::clicked, [&] { ++cliques; });
    QObject::connect(e1, &QLineEdit::returnPressed, [&] { ++enterNoEdit; });
    auto* enter = new TEnterTabC(&form);
    form.show();
    form.activateWindow();
    // The form must be the active window before focus changes and key handling behave as they
    // would for a user.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    e1->setFocus();
    tecla(e1, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), e1);
    // Switched off, the component lets Enter reach the edit, which fires returnPressed and keeps
    // focus.
    EXPECT_EQ(enterNoEdit, 1);  // still off: the edit got the key

    enter->SetEnterAsTab(true);
    e1->setFocus();
    tecla(e1, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), e2);
    // Switched on, Enter moves focus to the next control that can take it and is swallowed, so
    // returnPressed does not fire again.
    EXPECT_EQ(enterNoEdit, 1);  // the Enter became no key
    // Keypad Enter is treated the same as Return.
    tecla(e2, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.focusWidget(), botao);
    tecla(botao, Qt::Key_Return);
    // With AllowDefault on, Enter on a button clicks the button and leaves focus where it is.
    EXPECT_EQ(cliques, 1);
    EXPECT_EQ(form.focusWidget(), botao);

    enter->SetAllowDefault(false);
    tecla(botao, Qt::Key_Return);
    EXPECT_EQ(cliques, 1);
    // With AllowDefault off, the button is not clicked; Enter moves on, wrapping past the last
    // control back to e1.
    EXPECT_EQ(form.focusWidget(), e1);  // wraps to the first control

    // Keys of another window are not touched.
    QWidget outro;
    auto* e3 = new QLineEdit(&outro);
    auto* e4 = new QLineEdit(&outro);
    (void)e4;
    outro.show();
    outro.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outro));
    e3->setFocus();
    // e3 belongs to a window the component does not own, so Enter there leaves focus unchanged
    // even with EnterAsTab on.
    tecla(e3, Qt::Key_Return);
    EXPECT_EQ(outro.focusWidget(), e3);

    enter->SetEnterAsTab(false);
    e1->setFocus();
    tecla(e1, Qt::Key_Return);
    // Switched off again, Enter reaches the edit once more.
    EXPECT_EQ(enterNoEdit, 2);
}

TEST(EnterTab, DoEnterAsTabApagaSoOEnter) {
    QWidget form;
    TEnterTabC c(&form);
    QChar k = QLatin1Char('\r');
    // DoEnterAsTab clears the key to a null QChar only for a carriage return. Any other character,
    // such as 'a', is left as it was.
    c.DoEnterAsTab(&form, k);
    EXPECT_TRUE(k.isNull());
    k = QLatin1Char('a');
    c.DoEnterAsTab(&form, k);
    EXPECT_EQ(k, QLatin1Char('a'));
}
