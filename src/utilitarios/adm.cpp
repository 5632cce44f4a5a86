/*
 * Grants an administrator's release for a protected operation and logs it. TDMUteis holds four
 * queries on DMConexao's database; CriaDMUteis creates it once and every caller shares it. TFADM
 * lists employees from QListaUsuariosAdm. On Confirmar or Cancelar it reopens QListaUsuario with a
 * code and password, and the caller reads the outcome from that query's row. LiberacaoADM chooses
 * between card and password, sets DM1->CodFuncionarioLiberacao on success, and then writes a row
 * to operacaoadm through GravaLogLiberacao.
 */
#include "utilitarios/adm.h"

#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "plataforma/previateclado.h"
#include "utilitarios/alerta.h"
#include "utilitarios/entertabc.h"
#include "utilitarios/obtercampo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

TDMUteis* DMUteis = nullptr;
TFADM* FADM = nullptr;

namespace {
// Without DMConexao the query is built with no connection. The query is owned by dono and is
// deleted with it.
TConsulta* novaConsulta(QObject* dono, const QString& nome, const QString& sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(nome);
    q->SetSQL(sql);
    return q;
}
}  // namespace

TDMUteis::TDMUteis(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMUteis"));
    QListaUsuario = novaConsulta(this, QStringLiteral("QListaUsuario"),
                                 QStringLiteral("select CODFUNCIONARIO, administrador from funcionario "
                                                "where CODFUNCIONARIO = :CODFUNCIONARIO and SENHA = :SENHA"));
    QListaUsuario->SetReadOnly(true);
    QFuncionarioCartao = novaConsulta(this, QStringLiteral("QFuncionarioCartao"),
                                      QStringLiteral("select codfuncionario, usuario, senha, nome, administrador "
                                                     "from funcionario where codfuncionario = :codfuncionario"));
    QFuncionarioCartao->SetReadOnly(true);
    QFuncionarioCartao->DeclaraCampo(QStringLiteral("nome"), TTipoCampo::ftString, 41);
    qInsereOperacoes = novaConsulta(this, QStringLiteral("qInsereOperacoes"),
                                    QStringLiteral("insert into operacaoadm (formulario, codusuario, dataoperacao, "
                                                   "tipooperacao) values (:formulario, :codusuario, :dataoperacao, "
                                                   ":tipooperacao)"));
    QListaUsuariosAdm = novaConsulta(this, QStringLiteral("QListaUsuariosAdm"),
                                     QStringLiteral("select codfuncionario, nome, administrador from funcionario "
                                                    "order by NOME"));
    QListaUsuariosAdm->SetReadOnly(true);
    QListaUsuariosAdm->DeclaraCampo(QStringLiteral("nome"), TTipoCampo::ftString, 41);
}

// The global is cleared only if it points to this object, so deleting a second instance leaves the
// shared one reachable.
TDMUteis::~TDMUteis() {
    if (DMUteis == this) DMUteis = nullptr;
}

TDMUteis* CriaDMUteis() {
    // The first call creates it under DMConexao, which owns it from then on; every later call
    // returns the same object.
    if (!DMUteis) DMUteis = new TDMUteis(DMConexao);
    return DMUteis;
}

// ---------------------------------------------------------------------------
// TFADM
// ---------------------------------------------------------------------------

TFADM::TFADM(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FADM"));
    setWindowTitle(QStringLiteral("Liberação"));
    constexpr int larguraTeclado = 180;
    // The width is the form's 437 pixels plus the keypad's 180 plus 3 of margin: 620 in all.
    resize(437 + larguraTeclado + 3, 180);

    Label1 = new QLabel(QStringLiteral("Administrador"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 12, 400, 20);
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(16, 34, 405, 28);
    Label2 = new QLabel(QStringLiteral("Senha"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(16, 68, 400, 20);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setGeometry(16, 90, 405, 28);

    BitBtn1 = new QPushButton(QStringLiteral("Confirmar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(16, 134, 196, 34);
    BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(225, 134, 196, 34);
    connect(BitBtn1, &QPushButton::clicked, this, &TFADM::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFADM::BitBtn2Click);

    pnTeclado = new QFrame(this);
    pnTeclado->setObjectName(QStringLiteral("pnTeclado"));
    pnTeclado->setGeometry(440, 4, larguraTeclado, 172);
    auto* grade = new QGridLayout(pnTeclado);
    // Eleven keys laid out in rows of three. By i/3 and i%3, "0" (i = 9) goes to row 3, column 0
    // and the back arrow (i = 10) to row 3, column 1.
    const QStringList teclas{"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "\u2190"};
    for (int i = 0; i < teclas.size(); ++i) {
        auto* b = new QPushButton(teclas[i], pnTeclado);
        // The keys never take focus, so clicking them leaves the focus where the operator had it.
        b->setFocusPolicy(Qt::NoFocus);
        grade->addWidget(b, i / 3, i % 3);
        connect(b, &QPushButton::clicked, this, [this, t = teclas[i]] {
            if (t == QStringLiteral("\u2190")) Edit2->backspace();
            else Edit2->insert(t);
        });
    }

    ACBrEnterTab1 = new TEnterTabC(this);
    // Enter moves on to the next field, as Tab would.
    ACBrEnterTab1->SetEnterAsTab(true);
    // Esc presses Cancelar.
    new TPreviaTeclado(this, [this](QKeyEvent* e) {
        if (e->key() != Qt::Key_Escape) return false;
        BitBtn2->click();
        return true;
    });
}

void TFADM::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TFADM::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }

void TFADM::FormShow() {
    // Every showing starts unconfirmed, so a dialog closed any way other than Confirmar counts as
    // a refusal.
    Confirmado = false;
    OcultaTeclado(this, true);
    TConsulta* lista = CriaDMUteis()->QListaUsuariosAdm;
    lista->Close();
    lista->Open();
    lista->First();
    DBLookupComboBox1->clear();
    // Each item shows the name and carries codfuncionario as its data, which BitBtn1Click reads
    // back.
    for (int i = 0; i < lista->LinhasExibidas(); ++i) {
        DBLookupComboBox1->addItem(
            lista->ValorExibido(i, lista->FieldByName(QStringLiteral("nome")).Index()).toString(),
            lista->ValorExibido(i, lista->FieldByName(QStringLiteral("codfuncionario")).Index()));
    }
    // Nothing is preselected. Confirmar with no choice sends a null code, and the SQL "=
    // :CODFUNCIONARIO" then matches no row.
    DBLookupComboBox1->setCurrentIndex(-1);
    Edit2->clear();
    DBLookupComboBox1->setFocus();
}

void TFADM::reabreListaUsuario(const Variant& codigo, const QString& senha) {
    TConsulta* q = CriaDMUteis()->QListaUsuario;
    // Closing first means that an early return leaves the query inactive, which liberaPorSenha
    // reads as no match.
    q->Close();
    // A password with a character the database cannot hold (a LATIN1 or
    // WIN1252 one) is no employee's: nothing is sent, and the closed list
    // grants nothing.
    if (const TConexao* con = q->Connection(); con && !con->ForaDoBanco(senha).isEmpty()) return;
    q->ParamByName(QStringLiteral("SENHA")).SetAsString(senha);
    q->ParamByName(QStringLiteral("CODFUNCIONARIO")).SetValue(codigo);
    q->Open();
}

void TFADM::BitBtn1Click() {
    const int i = DBLookupComboBox1->currentIndex();
    // With no selection the index is -1 and the code is null. Otherwise the code is the item data
    // stored by FormShow, as a 32-bit integer.
    const Variant codigo = i < 0 ? Variant::Null() : Variant(qint32(DBLookupComboBox1->itemData(i).toInt()));
    reabreListaUsuario(codigo, Edit2->text());
    Confirmado = true;
    accept();
}

void TFADM::BitBtn2Click() {
    // Cancelar reopens the query with a null code and an empty password, which finds no row. So no
    // row from an earlier confirmation stays available.
    reabreListaUsuario(Variant::Null(), QString());
    Confirmado = false;
    reject();
}

// ---------------------------------------------------------------------------
// LiberacaoADM
// ---------------------------------------------------------------------------

QString PrefixoCartao() {
    // QConfiguracao is opened the first time it is needed and is left open for later calls.
    TConsulta* c = DMConexao->QConfiguracao;
    if (!c->Active()) c->Open();
    return c->FieldByName(QStringLiteral("pdvprefixocartao")).AsString();
}

bool UsaCartaoSenhaADM() {
    TConsulta* c = DMConexao->QConfiguracao;
    if (!c->Active()) c->Open();
    return c->FieldByName(QStringLiteral("retaguardausacartaosenhaadm")).AsBoolean();
}

// The prefix is found and removed case-insensitively wherever it appears, not only at the start.
// "ADM0042" with prefix "adm" gives "0042". An empty card, an empty prefix or a card without the
// prefix gives an empty string.
QString CodigoDoCartao(const QString& cartao, const QString& prefixo) {
    if (cartao.isEmpty() || prefixo.isEmpty() || !cartao.contains(prefixo, Qt::CaseInsensitive)) return QString();
    QString resto = cartao;
    resto.remove(prefixo, Qt::CaseInsensitive);
    return resto;
}

void GravaLogLiberacao(const QString& formulario, const QString& operacao, int codigo) {
    TConsulta* q = CriaDMUteis()->qInsereOperacoes;
    q->Close();
    q->ParamByName(QStringLiteral("formulario")).SetAsString(formulario);
    q->ParamByName(QStringLiteral("codusuario")).SetAsInteger(codigo);
    // The stamp is the local clock at the moment the row is written.
    q->ParamByName(QStringLiteral("dataoperacao")).SetValorQt(QDateTime::currentDateTime());
    q->ParamByName(QStringLiteral("tipooperacao")).SetAsString(operacao);
    q->ExecSQL();
}

namespace {

bool liberaPorCartao() {
    const QString invalido = QStringLiteral("Cartão Inválido!");
    try {
        QString cartao;
        // A cancelled entry gets the same alert as a wrong card.
        if (!ObterValorCampo(QStringLiteral("Liberação ADM"), QStringLiteral("Informe o Cartão Para Liberar a Operação"),
                             cartao, 0, 0, tcSenha)) {
            ExibeAlerta(invalido, TAPressioneESC);
            return false;
        }
        const QString resto = CodigoDoCartao(cartao, PrefixoCartao());
        bool numero = false;
        // "0042" gives 42. Text such as "42a" fails the conversion and is refused below.
        const int codigo = resto.trimmed().toInt(&numero);
        if (resto.isEmpty() || !numero) {
            ExibeAlerta(invalido, TAPressioneESC);
            return false;
        }
        TConsulta* q = CriaDMUteis()->QFuncionarioCartao;
        q->Close();
        q->ParamByName(QStringLiteral("codfuncionario")).SetAsInteger(codigo);
        q->Open();
        // Only an administrator's card grants (the card is never read in the
        // "anyone" mode).
        if (q->FieldByName(QStringLiteral("codfuncionario")).AsInteger() > 0 &&
            q->FieldByName(QStringLiteral("administrador")).AsBoolean()) {
            // The grant is recorded only here. Every other path, a missing employee included (code
            // 0), ends at the alert below.
            DM1->CodFuncionarioLiberacao = q->FieldByName(QStringLiteral("codfuncionario")).AsInteger();
            return true;
        }
    } catch (const std::exception&) {
    }
    // An exception during the lookup also lands here, so a database failure reaches the operator
    // as an invalid card.
    ExibeAlerta(invalido, TAPressioneESC);
    return false;
}

bool liberaPorSenha(int modo) {
    // An existing FADM is reused. Otherwise one is made for this call and deleted at return. Limpa
    // is destroyed before form, so the global is cleared before the dialog it points to is
    // deleted.
    std::unique_ptr<TFADM> form;
    if (!FADM) {
        form = std::make_unique<TFADM>();
        FADM = form.get();
    }
    struct Limpa {
        bool criou;
        ~Limpa() {
            if (criou) FADM = nullptr;
        }
    } limpa{form != nullptr};
    // Resetting first means a refusal never leaves an earlier grant's code in place.
    DM1->CodFuncionarioLiberacao = 0;
    TConsulta* lista = CriaDMUteis()->QListaUsuariosAdm;
    FADM->Modo = modo;
    // Mode 1 lists every employee; any other mode filters the list to administrators.
    if (modo == 1) {
        lista->SetFilter(QString());
        lista->SetFiltered(false);
        FADM->Label1->setText(QStringLiteral("Usuário"));
    } else {
        lista->SetFilter(QStringLiteral("Administrador=true"));
        lista->SetFiltered(true);
        FADM->Label1->setText(QStringLiteral("Administrador"));
    }
    FADM->Confirmado = false;
    ExecutaModal(FADM);
    // DMUteis is not null here, because CriaDMUteis ran above.
    TConsulta* q = DMUteis->QListaUsuario;
    // Only this run's Confirmar counts, and only an administrator grants
    // outside the "anyone" mode.
    const bool achou = FADM->Confirmado && q->Active() && !q->IsEmpty() &&
                       (modo == 1 || q->FieldByName(QStringLiteral("administrador")).AsBoolean());
    if (!achou) {
        ExibeAlerta(QStringLiteral("Senha Incorreta!"), TAPressioneESC);
        return false;
    }
    DM1->CodFuncionarioLiberacao = q->FieldByName(QStringLiteral("CODFUNCIONARIO")).AsInteger();
    return true;
}

}  // namespace

bool LiberacaoADM(int modo, const QString& operacao, const QString& formulario) {
    // Mode 1 always uses the password dialog. Any other mode uses the card when
    // retaguardausacartaosenhaadm is set: for example, modo 2 with that option true reads a card.
    const bool resultado = (modo != 1 && UsaCartaoSenhaADM()) ? liberaPorCartao() : liberaPorSenha(modo);
    // The log row is written only when the release was granted, using the code just stored.
    if (resultado) GravaLogLiberacao(formulario, operacao, DM1->CodFuncionarioLiberacao);
    return resultado;
}
