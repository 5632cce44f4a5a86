/*
 * Builds and runs the modal prompt for one typed value. CriaObterCampo fills a TFObterCampo with
 * the title, limits, kind and starting value. At show, showEvent sets the starting text by kind
 * and hides the on-screen keyboard. Typed keys and keyboard buttons are admitted through
 * AceitaCaractere, and accept enforces the minimum length. ObterValorCampo hands the request to
 * the dialog interceptor when one is installed, and otherwise runs the form modally.
 */
#include "utilitarios/obtercampo.h"

#include "plataforma/formulariomodal.h"
#include "plataforma/formatos.h"
#include "plataforma/interceptadordialogos.h"
#include "utilitarios/alerta.h"
#include "utilitarios/textos.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <memory>

// Starts empty; ObterValorCampo passes it to FormularioModal together with the new form.
TFObterCampo* FObterCampo = nullptr;

namespace {
constexpr int Largura = 360;
constexpr int AlturaSemTeclado = 130;
constexpr int AlturaTeclado = 150;

// Number of a typed text with the system's decimal separator; 0 when it is
// not a number.
double numeroDe(const QString& texto) {
    // With a separator other than the point, any point makes the text unreadable: with a comma,
    // "12,5" reads as 12.5 and "1.234,5" reads as 0.
    QString t = AparaTexto(texto);
    const QChar sep = FormatSettings().DecimalSeparator;
    if (sep != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.'))) return 0.0;
        t.replace(sep, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : 0.0;
}

QString textoNumero(double v) {
    // Two decimals with the system separator: 12.5 gives "12,50" when the separator is a comma.
    QString t = QString::number(v, 'f', 2);
    t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return t;
}
}  // namespace

TFObterCampo::TFObterCampo(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FObterCampo"));
    lbTitulo = new QLabel(this);
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setAlignment(Qt::AlignCenter);
    lbTitulo->setWordWrap(true);
    lbTitulo->setGeometry(8, 8, Largura - 16, 40);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 52, Largura - 16, 26);
    Edit1->installEventFilter(this);

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    btnConfirmar->setGeometry(8, 88, (Largura - 24) / 2, 32);
    connect(btnConfirmar, &QPushButton::clicked, this, &TFObterCampo::accept);

    btnCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(16 + (Largura - 24) / 2, 88, (Largura - 24) / 2, 32);
    connect(btnCancelar, &QPushButton::clicked, this, &TFObterCampo::reject);

    // On-screen keyboard: digits, the decimal separator and backspace.
    pnTeclado = new QFrame(this);
    pnTeclado->setObjectName(QStringLiteral("pnTeclado"));
    // The panel sits below the 130-pixel prompt, and the dialog starts at 360 by 280. showEvent
    // then hides the panel and shrinks the height by 147 + 3, back to 130.
    pnTeclado->setGeometry(8, AlturaSemTeclado, Largura - 16, AlturaTeclado - 3);
    auto* grade = new QGridLayout(pnTeclado);
    const QStringList teclas{"7", "8", "9", "4", "5", "6", "1", "2", "3", ",", "0", "\u2190"};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i], pnTeclado);
        // Without focus, the buttons leave the caret in the edit, where insert and backspace act.
        b->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(b, i / 3, i % 3);
        // Presses go through AceitaCaractere like typed keys, so "," is refused for tcDouble
        // unless the decimal separator is a comma.
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] {
            if (t == QStringLiteral("\u2190"))
                Edit1->backspace();
            else if (AceitaCaractere(t[0]))
                Edit1->insert(t);
        });
    }
    resize(Largura, AlturaSemTeclado + AlturaTeclado);
}

bool TFObterCampo::AceitaCaractere(QChar c) const {
    // Control keys pass before the length check, so backspace and Enter still work on a full edit.
    if (c == QLatin1Char('\b') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) return true;
    const bool digito = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (Operacao == tcDouble && !(digito || c == FormatSettings().DecimalSeparator)) return false;
    if (Operacao == tcInteger && !digito) return false;
    // Length counts the trimmed text, so leading and trailing blanks do not use up TamanhoMaximo.
    // For tcString and tcSenha, this check is the only limit.
    if (TamanhoMaximo > 0 && AparaTexto(Edit1->text()).size() >= TamanhoMaximo) return false;
    return true;
}

bool TFObterCampo::eventFilter(QObject* o, QEvent* e) {
    if (o == Edit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Backspace and Enter go on unfiltered even though they carry text.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            return QDialog::eventFilter(o, e);
        const QString t = k->text();
        // Keys with no text, such as the arrows, reach the edit unchecked; returning true drops
        // the key.
        if (!t.isEmpty()) {
            for (QChar c : t)
                if (!AceitaCaractere(c)) return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFObterCampo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Nothing blocks keyboard and mouse input here, so there is nothing to
    // release before the prompt takes them.
    Edit1->setEchoMode(QLineEdit::Normal);
    switch (Operacao) {
        // ValorInicial holds only a positive number, as set by CriaObterCampo. Otherwise the edit
        // starts at "0,00", replacing any text set before.
        case tcDouble: Edit1->setText(ValorInicial > 0 ? textoNumero(ValorInicial) : QStringLiteral("0,00")); break;
        case tcInteger:
            // A preset text is kept; an empty one becomes "0".
            if (AparaTexto(Edit1->text()).isEmpty())
                Edit1->setText(QStringLiteral("0"));
            break;
        case tcSenha:
            Edit1->clear();
            Edit1->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
            Edit1->setEchoMode(QLineEdit::Password);
            break;
        case tcString: break;
    }
    // Hides the keyboard panel and shortens the form by its height, as worked out at the
    // constructor.
    OcultaTeclado(this, false);
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TFObterCampo::accept() {
    // Enter reaches here too, through the default Confirmar button. A trimmed text that is too
    // short keeps the dialog open after the alert.
    if (TamanhoMinimo > 0 && AparaTexto(Edit1->text()).size() < TamanhoMinimo) {
        ExibeAlerta(QStringLiteral("O Tamanho Mínimo para este campo e: ") + QString::number(TamanhoMinimo),
                    TAPressioneESC);
        Edit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}

void OcultaTeclado(QWidget* form, bool encolheLargura) {
    if (!form) return;
    for (QFrame* painel : form->findChildren<QFrame*>(QStringLiteral("pnTeclado"))) {
        if (painel->isHidden()) continue;
        painel->hide();
        if (encolheLargura)
            form->resize(form->width() - (painel->width() + 3), form->height());
        else
            form->resize(form->width(), form->height() - (painel->height() + 3));
    }
}

TFObterCampo* CriaObterCampo(const QString& caption, const QString& titulo, const QString& valor,
                             int tamanhoMaximo, int tamanhoMinimo, TCOperacaoCampo operacao) {
    // The form has no parent, so the caller owns it.
    auto* form = new TFObterCampo();
    form->Operacao = operacao;
    form->setWindowTitle(caption);
    form->lbTitulo->setText(titulo);
    form->TamanhoMinimo = tamanhoMinimo;
    form->TamanhoMaximo = tamanhoMaximo;
    form->ValorInicial = 0;
    if (!valor.isEmpty()) {
        // For tcDouble, a positive number such as "12,5" goes to ValorInicial and shows as
        // "12,50". A zero or unreadable one goes into the edit, where showEvent overwrites it with
        // "0,00".
        const double n = operacao == tcDouble ? numeroDe(valor) : 0.0;
        if (operacao == tcDouble && n > 0)
            form->ValorInicial = n;
        else
            form->Edit1->setText(valor);
    }
    return form;
}

bool ObterValorCampo(const QString& caption, const QString& titulo, QString& valor, int tamanhoMaximo,
                     int tamanhoMinimo, TCOperacaoCampo operacao) {
    // With an interceptor, no form is built; its answer is trimmed like a typed one, and emptied
    // on cancel.
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("ObterValorCampo");
        p.texto = titulo;
        p.tipo = static_cast<int>(operacao);
        p.botoes = QStringList{QStringLiteral("&Confirmar"), QStringLiteral("C&ancelar")};
        p.valor = valor;
        const RespostaDialogo r = InterceptaDialogo(p);
        valor = r.confirmou ? AparaTexto(r.valor) : QString();
        return r.confirmou;
    }
    FormularioModal<TFObterCampo> form(FObterCampo, std::unique_ptr<TFObterCampo>(CriaObterCampo(
                                                         caption, titulo, valor, tamanhoMaximo, tamanhoMinimo, operacao)));
    // Prompts have their own seam (above), not the modal forms' one.
    const bool ok = form->exec() == QDialog::Accepted;
    valor = ok ? AparaTexto(form->Edit1->text()) : QString();
    return ok;
}
