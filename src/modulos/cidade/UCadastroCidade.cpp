/*
 * Builds the city edit form on the standard edit form, with six data-bound controls over
 * DMCidade->TabCidade in a four-row grid. Each control is tied to its caption and given its
 * required, numeric and duplicate flags. Confirm and cancel run the base handler first, then the
 * city module's save or cancel. The four navigation buttons try a non-closing save and move only
 * when it succeeds. DMCidade must exist before the constructor runs, since it is read at once.
 */
#include "modulos/cidade/UCadastroCidade.h"

#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/dbDMCidade.h"

#include <QGridLayout>
#include <QLabel>

// The instance the city module's routines show and save through; Gravar reads its fields, so it
// must be set whenever a save runs.
TFCadastroCidade* FCadastroCidade = nullptr;

namespace {
// Captions of the first five controls are bold and underlined, as the form
// was designed.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    QFont f = l->font();
    f.setBold(true);
    f.setUnderline(true);
    l->setFont(f);
    return l;
}
}  // namespace

TFCadastroCidade::TFCadastroCidade(QWidget* parent) : TFCadastroPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroCidade"));
    setWindowTitle(QStringLiteral("Cadastro Cidade"));
    // The data source is bound to the edit query before any control attaches to it, so every
    // control below sees the same row.
    DSTabela->SetDataSet(DMCidade->TabCidade);

    // The grid sits on the base form's upper panel: captions take rows 0 and 2, and each control
    // sits in the row below its caption.
    auto* grade = new QGridLayout(PainelSuperior);
    grade->setContentsMargins(10, 8, 10, 4);
    lbCodigo = rotulo(PainelSuperior, "lbCodigo", QStringLiteral("Código"));
    DBEditC1 = new TDBEditC(PainelSuperior);
    DBEditC1->setObjectName(QStringLiteral("DBEditC1"));
    lbCidade = rotulo(PainelSuperior, "lbCidade", QStringLiteral("Cidade"));
    DBEditC2 = new TDBEditC(PainelSuperior);
    DBEditC2->setObjectName(QStringLiteral("DBEditC2"));
    lbUF = rotulo(PainelSuperior, "lbUF", QStringLiteral("UF"));
    dbcUF = new TDBComboBoxC(PainelSuperior);
    dbcUF->setObjectName(QStringLiteral("dbcUF"));
    // The leading empty item lets the combo show no state, but the control is flagged required
    // below, so a blank state is caught by the required check.
    dbcUF->addItems({QString(), "AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "EX", "GO", "MA", "MG", "MS",
                     "MT", "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"});
    lbRegiao = rotulo(PainelSuperior, "lbRegiao", QStringLiteral("Região"));
    DBComboBoxC1 = new TDBComboBoxC(PainelSuperior);
    DBComboBoxC1->setObjectName(QStringLiteral("DBComboBoxC1"));
    DBComboBoxC1->addItems({QString(), QStringLiteral("Norte"), QStringLiteral("Nordeste"),
                            QStringLiteral("Centro-Oeste"), QStringLiteral("Sul"), QStringLiteral("Sudeste")});
    lbIBGE = rotulo(PainelSuperior, "lbIBGE", QStringLiteral("Código IBGE"));
    DBEditC4 = new TDBEditC(PainelSuperior);
    DBEditC4->setObjectName(QStringLiteral("DBEditC4"));
    DBCheckBox1 = new TDBCheckBox(PainelSuperior);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Exterior"));

    grade->addWidget(lbCodigo, 0, 0);
    grade->addWidget(lbCidade, 0, 1);
    grade->addWidget(lbUF, 0, 2);
    grade->addWidget(DBEditC1, 1, 0);
    grade->addWidget(DBEditC2, 1, 1);
    grade->addWidget(dbcUF, 1, 2);
    grade->addWidget(lbRegiao, 2, 0);
    grade->addWidget(lbIBGE, 2, 1);
    grade->addWidget(DBComboBoxC1, 3, 0);
    grade->addWidget(DBEditC4, 3, 1);
    grade->addWidget(DBCheckBox1, 3, 2);
    // Only column 1 (name, IBGE code) stretches, so extra width goes to the longest fields.
    grade->setColumnStretch(1, 1);

    // Pairs each control with its column name so one loop binds all six the same way, field name
    // first and then the source.
    struct Controle {
        IControleDados* c;
        const char* campo;
    };
    for (const Controle& c : {Controle{DBEditC1, "codcidade"}, Controle{DBEditC2, "nomecidade"}, Controle{dbcUF, "uf"},
                              Controle{DBComboBoxC1, "regiao"}, Controle{DBEditC4, "codigomunicipio"},
                              Controle{DBCheckBox1, "exterior"}}) {
        c.c->SetDataField(QString::fromLatin1(c.campo));
        c.c->SetDataSource(DSTabela);
    }
    // The caption is linked before the flags because setting the required flag restyles the
    // caption already linked.
    DBEditC1->Set_02Titulo(lbCodigo);
    DBEditC1->Set_01Obrigatorio(true);
    DBEditC1->Set_03SomenteNumeros(true);
    // Code and IBGE code are checked for duplicates across the whole table.
    DBEditC1->Set_04VerificaDuplicado(true);
    DBEditC2->Set_02Titulo(lbCidade);
    DBEditC2->Set_01Obrigatorio(true);
    // The name is checked per state by the module's save (many towns share a
    // name with one in another state).
    DBEditC2->Set_04VerificaDuplicado(false);
    dbcUF->Set_02Titulo(lbUF);
    dbcUF->Set_01Obrigatorio(true);
    DBComboBoxC1->Set_02Titulo(lbRegiao);
    // Region gets a caption but no required flag, so it may stay blank.
    DBEditC4->Set_02Titulo(lbIBGE);
    DBEditC4->Set_01Obrigatorio(true);
    DBEditC4->Set_03SomenteNumeros(true);
    DBEditC4->Set_04VerificaDuplicado(true);
    // The region's caption keeps the design's bold underline though the
    // field is optional.
    QFont f = lbRegiao->font();
    f.setBold(true);
    f.setUnderline(true);
    lbRegiao->setFont(f);

    // Tab order follows the grid's reading order: code, name, state, region, IBGE code, abroad.
    setTabOrder(DBEditC1, DBEditC2);
    setTabOrder(DBEditC2, dbcUF);
    setTabOrder(dbcUF, DBComboBoxC1);
    setTabOrder(DBComboBoxC1, DBEditC4);
    setTabOrder(DBEditC4, DBCheckBox1);
    resize(640, 190);
}

void TFCadastroCidade::FormShow() {
    // After the base show, the record navigation buttons are enabled so the user can walk through
    // cities from this form.
    TFCadastroPadrao::FormShow();
    HabilitaBotoesNavegacao(true);
}

void TFCadastroCidade::BtnConfirmarClick() {
    // The base handler runs first; Gravar(true) asks the module save to close the form once it
    // succeeds.
    TFCadastroPadrao::BtnConfirmarClick();
    cFuncoesModuloCidade::Gravar(true);
}

void TFCadastroCidade::BtnCancelarClick() {
    // Base cancel first, then the module's cancel, which also closes the form.
    TFCadastroPadrao::BtnCancelarClick();
    cFuncoesModuloCidade::Cancelar();
}

void TFCadastroCidade::BtnPrimeiroClick() {
    // A record that was not saved stays on screen as it is now.
    if (cFuncoesModuloCidade::Gravar(false)) TFCadastroPadrao::BtnPrimeiroClick();
}

void TFCadastroCidade::BtnAnteriorClick() {
    // Same rule as the first-record button: move only after a save without closing succeeds.
    if (cFuncoesModuloCidade::Gravar(false)) TFCadastroPadrao::BtnAnteriorClick();
}

void TFCadastroCidade::BtnProximoClick() {
    if (cFuncoesModuloCidade::Gravar(false)) TFCadastroPadrao::BtnProximoClick();
}

void TFCadastroCidade::BtnUltimoClick() {
    if (cFuncoesModuloCidade::Gravar(false)) TFCadastroPadrao::BtnUltimoClick();
}
