/*
 * A contact dialog that mails a suggestion or complaint. Each show not caused by the window system
 * reloads dadospaf, fills company and CNPJ from TabEmitente and clears name and message. Enviar
 * checks the fields and the mail settings, builds the message on the window's thread, then runs
 * EnviaEmail as a background task with copies of the data. The task's callback turns any exception
 * into a failure text for terminaEnvio, which re-enables the form, logs the failure or offers
 * another message, and emits EnvioTerminado. enviando_ blocks a second send and closing until
 * then.
 */
#include "modulos/sugestao.h"

#include "dados/dbDMConexao.h"
#include "plataforma/formulariomodal.h"
#include "servicos/email.h"
#include "plataforma/interceptadordialogos.h"
#include "plataforma/tarefafundo.h"
#include "utilitarios/funcoesuteis.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TFSugestao* FSugestao = nullptr;

namespace {

// The module name of the form's error log entries.
QString modulo() { return QStringLiteral("Sugestão"); }

QString campoEmitente(const char* nome) {
    // Empty when there is no connection module, the dataset is closed or the field does not exist.
    if (!DMConexao || !DMConexao->TabEmitente->Active()) return QString();
    const TCampo* c = DMConexao->TabEmitente->FindField(QLatin1String(nome));
    return c ? c->AsString() : QString();
}

// The platform's yes/no question box ("Confirmar "), through the dialog seam.
bool PerguntaSimNao(const QString& texto) {
    // With an interceptor installed, the question goes to it as a Sim/Não request and its
    // confirmou is the answer; no box is shown.
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("MessageBox");
        p.texto = texto;
        p.botoes = QStringList{QStringLiteral("Sim"), QStringLiteral("Não")};
        return InterceptaDialogo(p).confirmou;
    }
    return QMessageBox::question(QApplication::activeWindow(), QStringLiteral("Confirmar "), texto,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// The transfer's own words of a failed send go to the error log only; the
// operator reads the cause. Runs on the window's thread once the send has
// ended, before the form logs and shows the cause; when the log cannot be
// written, that next entry reports it.
void registraDetalheEnvio(const QString& detalhe) {
    // An empty detail writes nothing.
    if (detalhe.isEmpty()) return;
    try {
        GravaLogErro(modulo(), QString(), QStringLiteral("EnviaEmail"), detalhe, false);
    } catch (...) {
    }
}

}  // namespace

// The task object has the dialog as parent, so it is freed along with the dialog.
TFSugestao::TFSugestao(QWidget* parent) : QDialog(parent), envio_(new TTarefaFundo(this)) {
    setObjectName(QStringLiteral("FSugestao"));
    setWindowTitle(QStringLiteral("Fale Conosco "));
    // A tool window with a title and a close box only.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet(QStringLiteral("TFSugestao { background: white; }"));

    lbCabecalho = new QLabel(QStringLiteral("Envie-nos uma mensagem para que a sua experiência ao usar o software Pavik "
                                            "seja aprimorada, desde já agradecemos a sua colaboração."),
                             this);
    lbCabecalho->setWordWrap(true);
    QFont negrito = lbCabecalho->font();
    negrito.setBold(true);
    lbCabecalho->setFont(negrito);

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    Edit3 = new QLineEdit(this);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setReadOnly(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(24);
    Edit5 = new QLineEdit(this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Sugestão"), QStringLiteral("Reclamação")});
    // No type is chosen at first, so currentText stays empty until the user picks one, and
    // BitBtn1Click refuses that.
    ComboBox1->setCurrentIndex(-1);
    MSugestao = new QPlainTextEdit(this);
    MSugestao->setObjectName(QStringLiteral("MSugestao"));
    // Tab moves to the next control instead of typing a tab into the message.
    MSugestao->setTabChangesFocus(true);
    BitBtn1 = new QPushButton(QStringLiteral("Enviar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, &TFSugestao::BitBtn1Click);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Empresa:"), Edit2);
    campos->addRow(QStringLiteral("CNPJ:"), Edit3);
    campos->addRow(QStringLiteral("Nome:"), Edit1);
    campos->addRow(QStringLiteral("Celular / Tel Fixo / WhatsApp"), Edit5);
    campos->addRow(QStringLiteral("Tipo Mensagem:"), ComboBox1);
    campos->addRow(QStringLiteral("Mensagem:"), MSugestao);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbCabecalho);
    layout->addLayout(campos, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit1);
    setTabOrder(Edit1, Edit5);
    setTabOrder(Edit5, ComboBox1);
    setTabOrder(ComboBox1, MSugestao);
    setTabOrder(MSugestao, BitBtn1);
    resize(543, 364);
    // Centred on the primary screen's free area using the fixed size: with a free area of
    // 1920x1040 at the origin the centre is (959, 519), giving a top-left of (688, 337).
    if (const QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - QPoint(543 / 2, 364 / 2));
}

void TFSugestao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Restored from minimised (the window system's show): what was typed stays.
    if (e->spontaneous()) return;
    // dadospaf is reloaded on each of these shows, and only when the connection module exists.
    if (DMConexao) {
        DMConexao->QDadosPAF->Close();
        DMConexao->QDadosPAF->Open();
    }
    Edit2->setText(campoEmitente("razaosocial"));
    Edit3->setText(campoEmitente("cnpjcpf"));
    // Name and message are cleared; phone and message type keep what was entered last time.
    Edit1->clear();
    MSugestao->clear();
    Edit1->setFocus();
}

QString TFSugestao::versaoPDV() const {
    if (!DMConexao) return QString();
    TConsulta* q = DMConexao->QDadosPAF;
    // The query is reopened so the version is read as it is stored now; an empty table gives an
    // empty version.
    q->Close();
    q->Open();
    if (q->IsEmpty()) return QString();
    return q->FieldByName(QStringLiteral("versao")).AsString();
}

TMensagemEmail TFSugestao::MontaMensagem() const {
    const TConfigEmail config = LeConfigEmail();
    TMensagemEmail m;
    m.remetente = config.conta;
    // The account is used as the sender's display name too.
    m.nomeRemetente = config.conta;
    m.para = QStringList{config.para};
    m.copias = config.copias;
    // With type Sugestão, company E, CNPJ C and name N, the subject is "MSG: Sugestão E CNPJ: C
    // NOME: N".
    m.assunto = QStringLiteral("MSG: ") + ComboBox1->currentText() + QLatin1Char(' ') + Edit2->text() +
                QStringLiteral(" CNPJ: ") + Edit3->text() + QStringLiteral(" NOME: ") + Edit1->text();
    m.corpo = MSugestao->toPlainText() + QStringLiteral("  Versao Pavik:") + QStringLiteral(" Versao PDV:") + versaoPDV();
    // The phone the user typed goes along, so that the maker can call back.
    if (!Edit5->text().trimmed().isEmpty()) m.corpo += QStringLiteral(" Telefone:") + Edit5->text().trimmed();
    return m;
}

void TFSugestao::BitBtn1Click() {
    // A click while a send is running does nothing.
    if (enviando_) return;
    // Name, message and type are required; the phone is optional. The texts are not trimmed, so
    // spaces alone pass.
    if (Edit1->text().isEmpty() || MSugestao->toPlainText().isEmpty() || ComboBox1->currentText().isEmpty()) {
        ExibeAlerta(QStringLiteral("Favor preencher o campo Nome, Tipo Mensagem e o campo Sugestão para efetuar o envio!"),
                    TAPressioneESC);
        return;
    }
    const TConfigEmail config = LeConfigEmail();
    // Besides a configured server, both recipient and account must be set; otherwise nothing is
    // built or sent.
    if (!config.Configurado() || config.para.isEmpty() || config.conta.isEmpty()) {
        ExibeAlerta(QStringLiteral("O envio de e-mail não está configurado: informe o servidor, a conta e o "
                                   "destinatário na seção [email] do arquivo padroes.ini."),
                    TAPressioneESC);
        return;
    }
    // Built before any state changes, so a database error raised here leaves the button and cursor
    // as they were.
    const TMensagemEmail mensagem = MontaMensagem();

    // The transfer runs off the window's thread with copies of the settings
    // and the message; its result comes back to this thread when it ends.
    enviando_ = true;
    BitBtn1->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The task captures the SMTP settings and the message by value; the second lambda runs on the
    // window's thread when the task ends.
    envio_->Inicia([smtp = config.smtp, mensagem] { EnviaEmail(smtp, mensagem); },
                   [this](TResultadoTarefa<void>&& r) {
                       QString falha;
                       try {
                           // Valor rethrows the exception the send raised, if there was one.
                           std::move(r).Valor();
                       } catch (const EEmail& e) {
                           // An EEmail gives the operator its message, and its technical detail
                           // goes only to the log.
                           falha = e.Message();
                           registraDetalheEnvio(e.Detalhe());
                       } catch (const std::exception& e) {
                           falha = MensagemDe(e);
                           // Other exceptions use their own text, or a fixed text when they have
                           // none.
                           if (falha.isEmpty()) falha = QStringLiteral("Falha ao enviar o e-mail.");
                       } catch (...) {
                           falha = QStringLiteral("Falha ao enviar o e-mail.");
                       }
                       terminaEnvio(falha);
                   });
}

void TFSugestao::terminaEnvio(const QString& falha) {
    // The cursor and button are restored before any log entry or question is shown, so neither
    // stays blocked behind a modal box.
    enviando_ = false;
    QApplication::restoreOverrideCursor();
    BitBtn1->setEnabled(true);
    if (!falha.isEmpty()) {
        // Logged with the last argument true, unlike the detail entry, so the operator sees the
        // cause; everything typed stays in place.
        GravaLogErro(modulo(), QString(), QStringLiteral("EnviarEmail"),
                     QStringLiteral("Não foi possível enviar a mensagem. ") + falha, true);
    } else if (PerguntaSimNao(QStringLiteral("Você deseja enviar outra mensagem?"))) {
        // Only the message is cleared for the next one; the other fields stay.
        MSugestao->clear();
        MSugestao->setFocus();
    } else {
        accept();
    }
    // Emitted on every path, after the result has been shown, including when the form was
    // accepted.
    emit EnvioTerminado(falha);
}

void TFSugestao::reject() {
    // Esc and the close box are ignored while a send is running.
    if (enviando_) return;
    QDialog::reject();
}

TFSugestao::~TFSugestao() {
    // A send still running ends on its own; its result is dropped.
    if (enviando_) QApplication::restoreOverrideCursor();
}

void ChamaSugestao() {
    FormularioModal<TFSugestao> form(FSugestao);
    form.Executa();
}
