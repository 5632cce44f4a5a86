/*
 * Builds the tax-regime edit form over the shared TabRegime_Tributario: three edits bound to
 * codregime, nomeregime and aliquota, each tied to its caption and laid out in one grid row.
 * Confirm and cancel first run the base form's handler, then hand the save or cancel to the module
 * routines, which work on this form through the FCadastroRegime_Tributario global and its
 * ListaChamada. Each navigation button first saves the current regime without closing and moves
 * only when that save succeeds. DMRegime_Tributario must exist before the form is built, because
 * the constructor reads its edit query.
 */
#include "modulos/regimetributario/UCadastroRegime_Tributario.h"

#include "componentes/dbeditc.h"
#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"
#include "modulos/regimetributario/dbDMRegime_Tributario.h"

#include <QGridLayout>
#include <QLabel>

TFCadastroRegime_Tributario* FCadastroRegime_Tributario = nullptr;

namespace {
// A caption label; destaque makes it bold and underlined, the style the design gives to required
// fields.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, bool destaque) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    if (destaque) {
        QFont f = l->font();
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
    }
    return l;
}

// An edit bound to one field of fonte and tied to the label that captions it.
TDBEditC* edit(QWidget* pai, const char* nome, TFonteDados* fonte, const char* campo, QLabel* titulo) {
    auto* e = new TDBEditC(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataField(QString::fromLatin1(campo));
    e->SetDataSource(fonte);
    e->Set_02Titulo(titulo);
    return e;
}
}  // namespace

TFCadastroRegime_Tributario::TFCadastroRegime_Tributario(QWidget* parent) : TFCadastroPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroRegime_Tributario"));
    setWindowTitle(QStringLiteral("Cadastro Regime_Tributário"));
    // Precondition: the data module already exists (CriarDM), or this dereferences a null global.
    DSTabela->SetDataSet(DMRegime_Tributario->TabRegime_Tributario);

    auto* grade = new QGridLayout(PainelSuperior);
    grade->setContentsMargins(10, 8, 10, 4);
    lbCodigo = rotulo(PainelSuperior, "lbCodigo", QStringLiteral("Código"), true);
    lbNome = rotulo(PainelSuperior, "lbNome", QStringLiteral("Regime Tributário"), true);
    lbAliquota = rotulo(PainelSuperior, "lbAliquota", QStringLiteral("Alíquota"), false);
    DBEditC1 = edit(PainelSuperior, "DBEditC1", DSTabela, "codregime", lbCodigo);
    DBEditC2 = edit(PainelSuperior, "DBEditC2", DSTabela, "nomeregime", lbNome);
    DBEditC3 = edit(PainelSuperior, "DBEditC3", DSTabela, "aliquota", lbAliquota);
    // Code and name are flagged as required and checked for duplicates; code and rate accept
    // digits only.
    DBEditC1->Set_01Obrigatorio(true);
    DBEditC1->Set_03SomenteNumeros(true);
    DBEditC1->Set_04VerificaDuplicado(true);
    DBEditC2->Set_01Obrigatorio(true);
    DBEditC2->Set_04VerificaDuplicado(true);
    DBEditC3->Set_03SomenteNumeros(true);
    // The flags restyle the captions; the first two keep the design's bold
    // underline.
    for (QLabel* l : {lbCodigo, lbNome}) {
        QFont f = l->font();
        f.setBold(true);
        f.setUnderline(true);
        l->setFont(f);
    }

    grade->addWidget(lbCodigo, 0, 0);
    grade->addWidget(lbNome, 0, 1);
    grade->addWidget(lbAliquota, 0, 2);
    grade->addWidget(DBEditC1, 1, 0);
    grade->addWidget(DBEditC2, 1, 1);
    grade->addWidget(DBEditC3, 1, 2);
    // Only the name column stretches, so code and rate keep their width when the form is resized.
    grade->setColumnStretch(1, 1);
    setTabOrder(DBEditC1, DBEditC2);
    setTabOrder(DBEditC2, DBEditC3);
    resize(415, 160);
}

void TFCadastroRegime_Tributario::FormShow() {
    TFCadastroPadrao::FormShow();
    // The navigation buttons are enabled after the base show, so they stay on for this form.
    HabilitaBotoesNavegacao(true);
}

void TFCadastroRegime_Tributario::BtnConfirmarClick() {
    TFCadastroPadrao::BtnConfirmarClick();
    // Gravar(true) closes the form once the regime is saved; on a refusal it stays open.
    cFuncoesModuloRegime_Tributario::Gravar(true);
}

void TFCadastroRegime_Tributario::BtnCancelarClick() {
    TFCadastroPadrao::BtnCancelarClick();
    cFuncoesModuloRegime_Tributario::Cancelar();
}

void TFCadastroRegime_Tributario::BtnPrimeiroClick() {
    // A record that was not saved stays on screen as it is now.
    if (cFuncoesModuloRegime_Tributario::Gravar(false)) TFCadastroPadrao::BtnPrimeiroClick();
}

// As with Primeiro: Gravar(false) keeps the form open, and the move happens only when it returns
// true.
void TFCadastroRegime_Tributario::BtnAnteriorClick() {
    if (cFuncoesModuloRegime_Tributario::Gravar(false)) TFCadastroPadrao::BtnAnteriorClick();
}

void TFCadastroRegime_Tributario::BtnProximoClick() {
    if (cFuncoesModuloRegime_Tributario::Gravar(false)) TFCadastroPadrao::BtnProximoClick();
}

void TFCadastroRegime_Tributario::BtnUltimoClick() {
    if (cFuncoesModuloRegime_Tributario::Gravar(false)) TFCadastroPadrao::BtnUltimoClick();
}
