/*
 * Carries out the column editor dialog, built in code as a tool window. EditaLayoutGrid drives it
 * in three steps: Preenche copies the grid's captioned columns, bold flag and font size into the
 * dialog, Executa shows it modally, and Aplica writes the result back however the dialog was
 * closed. The font size is guarded in two places. done() refuses to close on a bad size unless
 * Restaurar is set, and the event filter checks the size after the focus leaves the box within the
 * dialog. fonteAnterior_ holds the grid's size from Preenche and replaces a refused size.
 */
#include "formularios/editarlista.h"

#include "componentes/dbgridc.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/previateclado.h"
#include "utilitarios/alerta.h"
#include "utilitarios/funcoesuteis.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <memory>

// The global instance that FormularioModal fills in and frees.
TFEditarLista* FEditarLista = nullptr;

TFEditarLista::TFEditarLista(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("FEditarLista"));
    setWindowTitle(QStringLiteral("Alterar Coluna"));
    resize(320, 420);
    auto* layout = new QVBoxLayout(this);
    clCampos = new QListWidget(this);
    clCampos->setObjectName(QStringLiteral("clCampos"));
    layout->addWidget(clCampos, 1);
    Label1 = new QLabel(QStringLiteral("Tamanho da Fonte"), this);
    layout->addWidget(Label1);
    EdtFonte = new QLineEdit(this);
    EdtFonte->setObjectName(QStringLiteral("EdtFonte"));
    // Only digits, or nothing, can be typed; a digit string too long for int fails toInt later and
    // is refused.
    EdtFonte->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtFonte));
    layout->addWidget(EdtFonte);
    CBNegrito = new QCheckBox(QStringLiteral("Negrito"), this);
    CBNegrito->setObjectName(QStringLiteral("CBNegrito"));
    layout->addWidget(CBNegrito);
    btnLimparXXX = new QPushButton(QStringLiteral("Restaurar Padrão"), this);
    btnLimparXXX->setObjectName(QStringLiteral("btnLimparXXX"));
    // Without this, Enter would click "Restaurar Padrão" as the default button.
    btnLimparXXX->setAutoDefault(false);
    layout->addWidget(btnLimparXXX);
    connect(btnLimparXXX, &QPushButton::clicked, this, &TFEditarLista::btnLimparXXXClick);
    EdtFonte->installEventFilter(this);
    // Esc closes the dialog (its choices are applied all the same); Enter in
    // the font size closes it too.
    new TPreviaTeclado(this, [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Escape) {
            // reject passes through done(), so a bad size blocks Esc too.
            reject();
            return true;
        }
        // Enter closes the dialog only while the font box has the focus.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() == EdtFonte) {
            accept();
            return true;
        }
        return false;
    });
}

void TFEditarLista::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFEditarLista::FormShow() { clCampos->setFocus(); }

bool TFEditarLista::FonteAceita() const {
    const QString texto = EdtFonte->text().trimmed();
    // An empty box is accepted; Aplica then keeps the grid's size, because toInt fails on it.
    if (texto.isEmpty()) return true;
    bool ok = false;
    const int tamanho = texto.toInt(&ok);
    return ok && TDBGridC::TamanhoFonteValido(tamanho);
}

bool TFEditarLista::ConfereFonte() {
    if (FonteAceita()) return true;
    ExibeAlerta(TDBGridC::MensagemTamanhoFonte(), TAPressioneESC);
    // The box gets back the size the grid had when the dialog was filled.
    EdtFonte->setText(fonteAnterior_);
    EdtFonte->setFocus();
    EdtFonte->selectAll();
    return false;
}

void TFEditarLista::done(int r) {
    // A restore drops the typed size, so it is not checked.
    if (!Restaurar && !ConfereFonte()) return;
    QDialog::done(r);
}

bool TFEditarLista::eventFilter(QObject* o, QEvent* e) {
    if (o == EdtFonte && e->type() == QEvent::FocusOut) {
        // The focus moved on inside the dialog (Tab, a click): the size is
        // checked once the move is over, unless it went to "Restaurar
        // Padrão", which drops the size typed. The window losing the focus
        // (to the alert itself, another program) checks nothing.
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        const bool dentro = motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason ||
                            motivo == Qt::MouseFocusReason || motivo == Qt::ShortcutFocusReason ||
                            motivo == Qt::OtherFocusReason;
        // The check is queued, so it runs after the focus change has been handled; it is skipped
        // when the focus went to the restore button.
        if (dentro && QApplication::focusWidget() != btnLimparXXX)
            QMetaObject::invokeMethod(
                this, [this] {
                    // By the time the queued check runs, the dialog may have closed or a restore
                    // may have been chosen.
                    if (isVisible() && !Restaurar) ConfereFonte();
                },
                Qt::QueuedConnection);
    }
    return QDialog::eventFilter(o, e);
}

void TFEditarLista::btnLimparXXXClick() {
    // The flag is set before accept, so done() skips the size check.
    Restaurar = true;
    accept();
}

void TFEditarLista::Preenche(TDBGridC* grade) {
    clCampos->clear();
    for (const TColunaGrade& c : grade->Columns()->Itens()) {
        // A column whose title equals its field name is never offered and is left as it is by
        // Aplica.
        if (c.titulo == c.campo) continue;
        auto* item = new QListWidgetItem(c.titulo, clCampos);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visivel ? Qt::Checked : Qt::Unchecked);
    }
    CBNegrito->setChecked(grade->FonteNegrito());
    fonteAnterior_ = QString::number(grade->TamanhoFonte());
    EdtFonte->setText(fonteAnterior_);
    // The flag starts cleared on each fill.
    Restaurar = false;
}

void TFEditarLista::Aplica(TDBGridC* grade) {
    TColunasGrade* colunas = grade->Columns();
    if (Restaurar) {
        // The font first: the default widths are measured in it.
        grade->RestauraFonte();
        if (TConsulta* ds = grade->DataSet(); ds && ds->Active()) {
            const QFontMetrics titulos(grade->horizontalHeader()->font());
            // Widths come from the field widths in average characters, but never narrower than the
            // title plus 8 pixels: a 40-pixel title gives at least 48.
            colunas->RebuildColumns(*ds, grade->fontMetrics().averageCharWidth(),
                                    [&](const QString& t) { return titulos.horizontalAdvance(t) + 8; });
            for (int i = 0; i < colunas->Count(); ++i) {
                const TColunaGrade& c = colunas->Item(i);
                TCampo* f = ds->FindField(c.campo);
                // A column is shown only when it has a caption and its field exists and is
                // visible.
                colunas->SetVisivel(i, c.titulo != c.campo && f && f->Visible());
            }
            // The rows keep their order: so does the sorted column's mark.
            grade->MarcaTituloOrdenado();
        }
        return;
    }
    for (int i = 0; i < clCampos->count(); ++i) {
        const QListWidgetItem* item = clCampos->item(i);
        // Columns are matched by title, so two columns with the same title both take the item's
        // state.
        for (int k = 0; k < colunas->Count(); ++k)
            if (colunas->Item(k).titulo == item->text()) colunas->SetVisivel(k, item->checkState() == Qt::Checked);
    }
    bool ok = false;
    const int tamanho = EdtFonte->text().trimmed().toInt(&ok);
    // An empty or out-of-range size keeps the grid's size, but bold is still applied below.
    if (ok && TDBGridC::TamanhoFonteValido(tamanho)) grade->SetTamanhoFonte(tamanho);
    grade->SetFonteNegrito(CBNegrito->isChecked());
}

void EditaLayoutGrid(TDBGridC* grade) {
    FormularioModal<TFEditarLista> form(FEditarLista, LiberaMemoria);
    form->Preenche(grade);
    form.Executa();
    // Aplica runs after the dialog closes, whether by accept or reject.
    form->Aplica(grade);
}
