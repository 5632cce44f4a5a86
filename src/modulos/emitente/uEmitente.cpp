#include "modulos/emitente/uEmitente.h"

#include "componentes/dbeditc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/fontedados.h"
#include "dados/dbDMConexao.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "formularios/gravacaocadastro.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "utilitarios/entertabc.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/guardaerro.h"
#include "utilitarios/identificadores.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TFEmitente* FEmitente = nullptr;

namespace {

const QString kModulo = QStringLiteral("Emitente");

struct DefinicaoCampo {
    const char* campo;
    const char* rotulo;
    bool obrigatorio;
    bool somenteNumeros;
};

// DBEditC1..DBEditC20 in tab order.
const DefinicaoCampo kCampos[20] = {
    {"razaosocial", "Razão Social", true, false},
    {"nomefantasia", "Nome Fantasia", true, false},
    {"logradouro", "Logradouro", true, false},
    {"numero", "Número", true, false},
    {"complemento", "Complemento", false, false},
    {"bairro", "Bairro", true, false},
    {"cep", "CEP", true, false},
    {"telefone", "Telefone", true, false},
    {"fax", "Fax", false, false},
    {"celular", "Celular", false, false},
    {"responsavel", "Responsável", true, false},
    {"cnaeprimario", "CNAE Primário", false, false},
    {"cnaesecundario", "CNAE Secundário", false, false},
    {"cnpjcpf", "CNPJ", true, false},
    {"inscricaoestadualrg", "Insc. Est. / RG", false, false},
    {"inscricaomunicipal", "Inscrição Municipal", false, false},
    {"email", "E-mail", false, false},
    {"site", "Site", false, false},
    {"cpfresponsavel", "CPF Responsável", false, true},
    {"cei", "CEI", false, true},
};

QLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, bool negrito) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const char* dica) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    if (dica) b->setToolTip(QString::fromLatin1(dica));
    return b;
}

// The bound field of an edit, when its dataset is open.
TCampo* campoDe(TDBEditC* e) { return e ? e->Field() : nullptr; }

// Saves the company with the framework's exact save (no history row), and,
// for a company that has none, its vcrtemitente row in the same
// transaction. When another station changed or deleted the company since it
// was read, nothing is written, the form gets the company as stored now (a
// new one to be typed when it is gone: the form only edits) and the alert
// says which of the two happened. Saved, the company is read again (its
// city and regime names with it), "Operação realizada com sucesso!" is
// shown and the form closes.
bool gravaEmitente(QWidget* form) {
    TConsulta* t = DMConexao->TabEmitente;
    TGravacao g;
    g.Dataset = t;
    g.Chave = QStringLiteral("codemitente");
    g.Modulo = kModulo;
    g.Tabela = QStringLiteral("emitente");
    g.TabelaLog = kModulo;
    g.Rotina = QStringLiteral("GravarEmitente");
    g.Historico = false;
    g.Form = form;
    g.EditaAposRecusa = true;
    g.Junto = [t] {
        t->Connection()->Execute(
            QStringLiteral("insert into vcrtemitente (codemitente) select cast(:cod as integer) "
                           "where not exists (select 1 from vcrtemitente where codemitente = :cod)"),
            {{QStringLiteral("cod"), t->FieldByName(QStringLiteral("codemitente")).AsVariant()}});
    };
    g.Depois = [t] { t->Refresh(); };
    return GravaExato(g);
}
}  // namespace

TFEmitente::TFEmitente(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FEmitente"));
    setWindowTitle(QStringLiteral("Emitente"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(453, 425);
    DSTabEmitente = new TFonteDados(this, DMConexao->TabEmitente);
    DSTabEmitente->setObjectName(QStringLiteral("DSTabEmitente"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PainelSuperior = new QWidget(this);
    PainelSuperior->setObjectName(QStringLiteral("PainelSuperior"));
    PainelSuperior->setAutoFillBackground(true);
    QPalette branco = PainelSuperior->palette();
    branco.setColor(QPalette::Window, Qt::white);
    PainelSuperior->setPalette(branco);
    layout->addWidget(PainelSuperior, 1);
    PainelInferior = new QWidget(this);
    PainelInferior->setObjectName(QStringLiteral("PainelInferior"));
    PainelInferior->setAutoFillBackground(true);
    PainelInferior->setPalette(branco);
    PainelInferior->setFixedHeight(56);
    layout->addWidget(PainelInferior);

    auto* grade = new QGridLayout(PainelSuperior);
    grade->setContentsMargins(8, 6, 8, 6);
    grade->setVerticalSpacing(2);
    auto* painelBotoes = new QHBoxLayout(PainelInferior);
    BtnConfirmar = botao(PainelInferior, "BtnConfirmar", QStringLiteral("&Confirmar"), nullptr);
    BtnCancelar = botao(PainelInferior, "BtnCancelar", QStringLiteral("C&ancelar"), nullptr);
    BtnSuporte = botao(PainelInferior, "BtnSuporte", QStringLiteral("S&uporte"), nullptr);
    painelBotoes->addStretch(1);
    painelBotoes->addWidget(BtnConfirmar);
    painelBotoes->addWidget(BtnCancelar);
    painelBotoes->addWidget(BtnSuporte);

    for (int i = 0; i < 20; ++i) {
        const DefinicaoCampo& d = kCampos[i];
        auto* e = new TDBEditC(PainelSuperior);
        e->setObjectName(QStringLiteral("DBEditC%1").arg(i + 1));
        QLabel* l = rotulo(PainelSuperior, QStringLiteral("lbEdit%1").arg(i + 1), QString::fromUtf8(d.rotulo),
                           d.obrigatorio);
        e->SetDataField(QString::fromLatin1(d.campo));
        e->SetDataSource(DSTabEmitente);
        e->Set_02Titulo(l);
        e->Set_01Obrigatorio(d.obrigatorio);
        e->Set_03SomenteNumeros(d.somenteNumeros);
        Edits[i] = e;
    }
    // Setting the required flag restyles the caption; the design shows the
    // required captions bold only.
    for (int i = 0; i < 20; ++i) {
        if (!kCampos[i].obrigatorio) continue;
        QFont f = Edits[i]->_02Titulo()->font();
        f.setUnderline(false);
        f.setBold(true);
        Edits[i]->_02Titulo()->setFont(f);
    }

    DBLCidade = new TDBLookupComboBoxC(PainelSuperior);
    DBLCidade->setObjectName(QStringLiteral("DBLCidade"));
    QLabel* lbCidade = rotulo(PainelSuperior, QStringLiteral("lbCidade"), QStringLiteral("Cidade"), true);
    DBLCidade->SetDataField(QStringLiteral("codcidade"));
    DBLCidade->SetDataSource(DSTabEmitente);
    DBLCidade->Set_02Titulo(lbCidade);
    DBLCidade->Set_01Obrigatorio(true);
    {
        QFont f = lbCidade->font();
        f.setUnderline(false);
        lbCidade->setFont(f);
    }
    btnPesquisaCidade = botao(PainelSuperior, "btnPesquisaCidade", QStringLiteral("..."), nullptr);
    btnPesquisaCidade->setMinimumHeight(0);
    btnPesquisaCidade->setFixedWidth(28);
    DBLRegimeTributario = new TDBLookupComboBoxC(PainelSuperior);
    DBLRegimeTributario->setObjectName(QStringLiteral("DBLRegimeTributario"));
    QLabel* lbRegime =
        rotulo(PainelSuperior, QStringLiteral("lbRegimeTributario"), QStringLiteral("Regime Tributário"), true);
    DBLRegimeTributario->SetDataField(QStringLiteral("codregime"));
    DBLRegimeTributario->SetDataSource(DSTabEmitente);
    DBLRegimeTributario->Set_02Titulo(lbRegime);
    btnPesquisaRegimeTributario = botao(PainelSuperior, "btnPesquisaRegimeTributario", QStringLiteral("..."), nullptr);
    btnPesquisaRegimeTributario->setMinimumHeight(0);
    btnPesquisaRegimeTributario->setFixedWidth(28);

    // Layout: caption above each control, two or three to a row.
    auto coloca = [&](QWidget* controle, QLabel* l, int linha, int coluna, int vao = 1) {
        grade->addWidget(l, linha * 2, coluna, 1, vao);
        grade->addWidget(controle, linha * 2 + 1, coluna, 1, vao);
    };
    auto comBotao = [&](TDBLookupComboBoxC* lookup, QPushButton* b) {
        auto* w = new QWidget(PainelSuperior);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        lookup->setParent(w);
        b->setParent(w);
        h->addWidget(lookup, 1);
        h->addWidget(b);
        return w;
    };
    auto l = [&](int i) { return Edits[i]->_02Titulo(); };
    coloca(Edits[0], l(0), 0, 0, 3);
    coloca(Edits[1], l(1), 1, 0, 3);
    coloca(Edits[2], l(2), 2, 0, 2);
    coloca(Edits[3], l(3), 2, 2);
    coloca(Edits[4], l(4), 3, 0);
    coloca(Edits[5], l(5), 3, 1);
    coloca(Edits[6], l(6), 3, 2);
    coloca(comBotao(DBLCidade, btnPesquisaCidade), lbCidade, 4, 0, 3);
    coloca(Edits[7], l(7), 5, 0);
    coloca(Edits[8], l(8), 5, 1);
    coloca(Edits[9], l(9), 5, 2);
    coloca(Edits[10], l(10), 6, 0);
    coloca(Edits[11], l(11), 6, 1);
    coloca(Edits[12], l(12), 6, 2);
    coloca(comBotao(DBLRegimeTributario, btnPesquisaRegimeTributario), lbRegime, 7, 0, 3);
    coloca(Edits[13], l(13), 8, 0);
    coloca(Edits[14], l(14), 8, 1);
    coloca(Edits[15], l(15), 8, 2);
    coloca(Edits[16], l(16), 9, 0);
    coloca(Edits[17], l(17), 9, 1, 2);
    coloca(Edits[18], l(18), 10, 0);
    coloca(Edits[19], l(19), 10, 1);
    grade->setRowStretch(22, 1);

    // Tab order as designed.
    QList<QWidget*> ordem;
    for (int i = 0; i < 7; ++i) ordem << Edits[i];
    ordem << DBLCidade << btnPesquisaCidade;
    for (int i = 7; i < 13; ++i) ordem << Edits[i];
    ordem << DBLRegimeTributario << btnPesquisaRegimeTributario;
    for (int i = 13; i < 20; ++i) ordem << Edits[i];
    ordem << BtnConfirmar << BtnCancelar << BtnSuporte;
    for (int i = 1; i < ordem.size(); ++i) setTabOrder(ordem[i - 1], ordem[i]);

    // Phones are formatted and CPF/CNPJ checked each time the focus leaves
    // them, after the control has written its text into the field.
    for (int i : {7, 8, 9}) {
        TDBEditC* e = Edits[i];
        e->_OnExit = [e](QObject*) {
            EntregaComErroPadrao([e] {
                if (TCampo* c = campoDe(e)) FormataTelefone(*c);
                return true;
            });
        };
    }
    // A wrong CPF or CNPJ is reported on leaving its field and kept there to
    // be corrected. Leaving it for Confirmar (by a click, its key, or the
    // save's own clearing of the focus) leaves the report to Confirmar,
    // which refuses it: one message, not two.
    for (int i : {13, 18}) {
        TDBEditC* e = Edits[i];
        e->_OnExit = [this, e](QObject*) {
            EntregaComErroPadrao([this, e] {
                const bool informa = !confirmando_ && QApplication::focusWidget() != BtnConfirmar;
                if (TCampo* c = campoDe(e)) VerificaCPFCNPJ(*c, informa);
                return true;
            });
        };
    }

    EnterTab = new TEnterTabC(this);
    EnterTab->SetEnterAsTab(true);
    AcompanhaCampoEmFoco(this);
    AoClicar(BtnConfirmar, this, [this] { BtnConfirmarClick(); });
    AoClicar(BtnCancelar, this, [this] { BtnCancelarClick(); });
    AoClicar(BtnSuporte, this, [this] { BtnSuporteClick(); });
    AoClicar(btnPesquisaCidade, this, [this] { btnPesquisaCidadeClick(); });
    AoClicar(btnPesquisaRegimeTributario, this, [this] { btnPesquisaRegimeTributarioClick(); });
}

void TFEmitente::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    FormShow();
}

void TFEmitente::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFEmitente::FormShow() {
    cFuncoesModuloCidade::Lista(DBLCidade);
    cFuncoesModuloRegime_Tributario::Lista(DBLRegimeTributario);
    Edits[0]->setFocus();
}

void TFEmitente::btnPesquisaCidadeClick() { cFuncoesModuloCidade::Pesquisa(DBLCidade); }

void TFEmitente::btnPesquisaRegimeTributarioClick() { cFuncoesModuloRegime_Tributario::Pesquisa(DBLRegimeTributario); }

bool TFEmitente::IdentificadoresCorretos() {
    for (int i : {13, 18}) {
        TCampo* c = campoDe(Edits[i]);
        if (!c || ConfereCPFCNPJ(c->AsString()).valido) continue;
        ExibeAlerta(QStringLiteral("Valor Digitado Incorretamente"), TAPressioneESC);
        Edits[i]->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

void TFEmitente::BtnConfirmarClick() {
    GuardaErro(kModulo, kModulo, QStringLiteral("GravarEmitente"), [&] {
        {
            confirmando_ = true;
            const auto fim = qScopeGuard([this] { confirmando_ = false; });
            LimpaControleAtivo(this);
        }
        if (!VerificaCamposObrigatorios(this)) return;
        if (!IdentificadoresCorretos()) return;
        gravaEmitente(this);
    });
}

void TFEmitente::BtnCancelarClick() {
    GuardaErro(kModulo, kModulo, QStringLiteral("FecharEmitente"), [&] {
        LimpaControleAtivo(this);
        DMConexao->TabEmitente->Cancel();
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
        close();
    });
}

void TFEmitente::BtnSuporteClick() {
    LimpaControleAtivo(this);
    ExecutaSuporte();
}

void ChamaEmitente() {
    FormularioModal<TFEmitente> form(FEmitente, LiberaMemoria);
    TConsulta* t = DMConexao->TabEmitente;
    // The company as stored now, not as it was read at login or left by a
    // form closed by its close box: what another program changed before the
    // form opened is shown, and saved over.
    if (t->Active()) {
        t->Cancel();
        t->CancelUpdates();
        t->Refresh();
    } else {
        t->Open();
    }
    // On an empty dataset the edit state starts a new row.
    if (t->IsEmpty()) t->Append();
    else t->Edit();
    form.Executa();
}
