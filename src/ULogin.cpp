#include "ULogin.h"

#include "dados/dbDMConexao.h"
#include "dados/dbDMListasBancos.h"
#include "modulos/emitente/uEmitente.h"
#include "plataforma/arquivoini.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/alerta.h"
#include "utilitarios/entertabc.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/guardaerro.h"
#include "InicioAtualizacao.h"
#include "TerminoPorSinal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

TFLogin* FLogin = nullptr;

namespace {

QString aspas(const QString& s) {
    QString t = s;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace

QString FalhaListaEmpresas(const QString& servidor, const QString& banco, const QString& motivo) {
    QString onde = QStringLiteral("Servidor ") + servidor;
    if (!banco.isEmpty()) onde += QStringLiteral(", banco de dados ") + banco;
    return onde + QStringLiteral(": ") + motivo.trimmed();
}

ConfiguracaoBanco LeConfiguracaoBanco() {
    TIniFile ini(CaminhoArquivoIni());
    ConfiguracaoBanco c;
    c.host = ini.ReadString(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    c.nome = ini.ReadString(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("pavik"));
    c.login = ini.ReadString(QStringLiteral("dadosbanco"), QStringLiteral("login"), QStringLiteral("postgres"));
    c.senha = ini.ReadString(QStringLiteral("dadosbanco"), QStringLiteral("senha"),
                             ValorPadrao(QStringLiteral("dadosbanco"), QStringLiteral("senha")));
    bool ok = false;
    const int porta = ini.ReadString(QStringLiteral("dadosbanco"), QStringLiteral("porta"), QStringLiteral("5432"))
                          .toInt(&ok);
    c.porta = ok ? porta : 5432;
    if (const std::optional<qint64> segundos = InteiroConfiguracao(QStringLiteral("dadosbanco"),
                                                                   QStringLiteral("tempolimite"), 1,
                                                                   std::numeric_limits<int>::max()))
        c.tempoLimite = static_cast<int>(*segundos);
    return c;
}

QString ParteListaEmpresas(const QString& nome, const QString& banco) {
    return QStringLiteral(" select cast(") + aspas(nome) + QStringLiteral(" as varchar(100)) as empresa,") +
           QStringLiteral("cast(") + aspas(banco) + QStringLiteral(" as varchar(100)) as banco");
}

QString FiltroListaBancos() {
    return QStringLiteral("database_name not in ('postgres','template0','template1')and database_name <> ''");
}

TFLogin::TFLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FLogin"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setModal(true);

    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    EdtSenha->setEchoMode(QLineEdit::Password);
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(320);
    BtnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    PngBitBtn1 = new QPushButton(QStringLiteral("Suporte"), this);
    PngBitBtn1->setObjectName(QStringLiteral("PngBitBtn1"));
    for (auto* b : {BtnConfirmar, BtnCancelar, PngBitBtn1}) b->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), this), 0, 0);
    grade->addWidget(EdtUsuario, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), 1, 0);
    grade->addWidget(EdtSenha, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Empresa"), this), 2, 0);
    grade->addWidget(DBLookupComboBox1, 2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(PngBitBtn1);
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addLayout(botoes);

    EnterTabC1 = new TEnterTabC(this);
    EnterTabC1->SetEnterAsTab(true);

    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    // The automatic login fires once per show, also when the confirmation
    // raises (for instance a database without funcionario).
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFLogin::Timer1Timer);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFLogin::BtnConfirmarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFLogin::BtnCancelarClick);
    connect(PngBitBtn1, &QPushButton::clicked, this, &TFLogin::PngBitBtn1Click);
}

TFLogin::~TFLogin() {
    if (FLogin == this) FLogin = nullptr;
}

void TFLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (mostrado_) return;
    mostrado_ = true;
    // Run the show handler once the window is on screen, from the event loop
    // of the modal dialog (so ending the dialog from it works).
    QTimer::singleShot(0, this, &TFLogin::FormShow);
}

void TFLogin::FormShow() {
    // 1. Ask the update service whether a newer version of this program
    //    exists; if so fetch or start the separate updater. The login goes on
    //    either way.
    VerificaAtualizacaoNoLogin();
    // 2. The company list.
    CarregaListaEmpresas();
    if (terminar_) return;
    // 3. Automatic login.
    TIniFile ini(CaminhoArquivoIni());
    usuarioini = ini.ReadString(QStringLiteral("bd"), QStringLiteral("usuario"), QString());
    senhaini = ini.ReadString(QStringLiteral("bd"), QStringLiteral("senha"), QString());
    if (!usuarioini.isEmpty() && !senhaini.isEmpty()) Timer1->start();
}

void TFLogin::Timer1Timer() {
    Timer1->stop();
    EdtUsuario->setText(usuarioini);
    EdtSenha->setText(senhaini);
    BtnConfirmar->click();
}

void TFLogin::CarregaListaEmpresas() {
    // A configuration that is there but cannot be read says so, where it
    // is, and ends the login as a server that cannot be reached does: its
    // defaults would name a server the file may not (the file stays as it
    // is, for whoever mends it).
    if (const QString problema = TIniFile(CaminhoArquivoIni()).ProblemaLeitura(); !problema.isEmpty()) {
        try {
            GravaLogErro(QStringLiteral("ConexaoBanco"), QString(), QStringLiteral("CarregaListaEmpresas"), problema,
                         true);
        } catch (const std::exception&) {
            // the log could not be written: the message was shown
        }
        ExibeAlerta(QStringLiteral("Não foi possivel Conectar ao Banco de Dados."), TAPressioneESC);
        terminar_ = true;
        reject();
        return;
    }
    TConexao* db = DMConexao->DBPostgres;
    TConexao* login = DMListaBancos->DBLogin;
    QString servidor;  // host:port being reached, for the failure's first alert
    try {
        const ConfiguracaoBanco cfg = LeConfiguracaoBanco();
        servidor = cfg.host + QLatin1Char(':') + QString::number(cfg.porta);
        db->Disconnect();
        db->SetServer(cfg.host);
        db->SetUsername(cfg.login);
        db->SetPassword(cfg.senha);
        db->SetPort(cfg.porta);
        db->SetConnectTimeout(cfg.tempoLimite);
        db->Connect();

        TMetaDadosBancos* meta = DMListaBancos->UniMetaData;
        meta->Close();
        meta->SetFilterOptions(foCaseInsensitive);
        meta->SetFilter(FiltroListaBancos());
        meta->SetFiltered(true);
        meta->Open();
        meta->First();

        TConsulta* lista = DMListaBancos->QListaEmpresas;
        lista->Close();
        lista->SQLClear();

        QStringList partes;
        QString ultimoAlcancado;
        TConsulta* emitente = DMListaBancos->QEmitenteLogin;
        while (!meta->Eof()) {
            const QString banco = meta->FieldByName(QStringLiteral("database_name")).AsString();
            try {
                login->Disconnect();
                login->SetServer(cfg.host);
                login->SetUsername(cfg.login);
                login->SetPassword(cfg.senha);
                login->SetPort(cfg.porta);
                login->SetConnectTimeout(cfg.tempoLimite);
                login->SetDatabase(banco);
                login->Connect();
                emitente->Close();
                emitente->Open();
                emitente->First();
                const int cod = emitente->IsEmpty() ? 0 : emitente->FieldByName(QStringLiteral("codemitente")).AsInteger();
                const QString nome = cod > 0 ? emitente->FieldByName(QStringLiteral("razaosocial")).AsString()
                                             : QStringLiteral("CADASTRAR EMITENTE");
                partes << ParteListaEmpresas(nome, banco);
                ultimoAlcancado = banco;
            } catch (const std::exception&) {
                // A database that cannot be reached or has no issuing-company
                // table is left out of the list.
            }
            meta->Next();
        }

        meta->Close();
        // The list is read through DBLogin, which stays on the last database
        // it reached: a last database that refused leaves it disconnected.
        if (!login->Connected() && !ultimoAlcancado.isEmpty()) {
            login->SetDatabase(ultimoAlcancado);
            login->Connect();
        }
        if (partes.isEmpty())
            throw EDatabaseError(QStringLiteral("nenhum banco de dados do servidor tem a tabela emitente."));
        lista->SetSQL(partes.join(QStringLiteral(" union all ")));
        lista->Open();
        preencheCombo();
        selecionaBanco(cfg.nome);
        emitente->Close();
    } catch (const std::exception& e) {
        ExibeAlerta(FalhaListaEmpresas(servidor, login->Database(), MensagemDe(e)), TAPressioneESC);
        ExibeAlerta(QStringLiteral("Não foi possivel Conectar ao Banco de Dados."), TAPressioneESC);
        terminar_ = true;
        reject();
    }
}

void TFLogin::preencheCombo() {
    DBLookupComboBox1->clear();
    TConsulta* lista = DMListaBancos->QListaEmpresas;
    lista->First();
    while (!lista->Eof()) {
        DBLookupComboBox1->addItem(DMListaBancos->QListaEmpresasempresa->AsString(),
                                   DMListaBancos->QListaEmpresasbanco->AsString());
        lista->Next();
    }
    DBLookupComboBox1->setCurrentIndex(-1);
}

void TFLogin::selecionaBanco(const QString& banco) {
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(banco));
}

QString TFLogin::bancoEscolhido() const {
    return DBLookupComboBox1->currentIndex() >= 0 ? DBLookupComboBox1->currentData().toString() : QString();
}

void TFLogin::BtnConfirmarClick() {
    if (!DBLookupComboBox1->currentText().isEmpty()) AtivarDB();
    // Asked to end while the database was activated: nothing more is read.
    if (TerminoPorSinalPedido()) {
        Timer1->stop();
        reject();
        return;
    }

    TConsulta* q = DMConexao->QFuncionarioLogado;
    q->Close();
    // A user or password with a character the database cannot hold (a
    // LATIN1 or WIN1252 one) is no employee's: nothing is sent.
    const TConexao* con = DMConexao->DBPostgres;
    bool achou = false;
    if (con->ForaDoBanco(EdtUsuario->text()).isEmpty() && con->ForaDoBanco(EdtSenha->text()).isEmpty()) {
        q->ParamByName(QStringLiteral("usuario")).SetAsString(EdtUsuario->text());
        q->ParamByName(QStringLiteral("senha")).SetAsString(EdtSenha->text());
        q->Open();
        achou = !q->IsEmpty();
    }
    if (!achou) {
        ExibeAlerta(QStringLiteral("Senha ou Usuário incorreto, por favor tente novamente."), TAPressioneESC);
        EdtUsuario->clear();
        EdtSenha->clear();
        EdtUsuario->setFocus();
    } else {
        hide();
        DMListaBancos->DBLogin->Disconnect();
        accept();
    }
    Timer1->stop();
}

void TFLogin::BtnCancelarClick() { reject(); }

void TFLogin::PngBitBtn1Click() { ExecutaSuporte(); }

void TFLogin::AtivarDB() {
    GuardaErro(QStringLiteral("ConexaoBanco"), QString(), QStringLiteral("AtivarDB"), [&] {
        DMConexao->DBPostgres->SetDatabase(bancoEscolhido());
        // Bring the chosen database to the newest schema.
        ExecutaMigracoes();
        // A stop asked for during the migrations (their wait for a lock
        // another station holds included) ends the login here: the
        // configuration's tables may be locked still, and a read of them
        // here could not be cancelled.
        if (TerminoPorSinalPedido()) return;
        ReabreConfiguracao();
        if (DMConexao->TabEmitente->IsEmpty() ||
            DMConexao->TabEmitente->FieldByName(QStringLiteral("codemitente")).AsInteger() < 1) {
            // A database without an issuing company: its form opens to
            // register it.
            ChamaEmitente();
        }
    });
}

void TFLogin::ReabreConfiguracao() {
    DMConexao->QConfiguracao->Close();
    DMConexao->QConfiguracao->Open();
    DMConexao->TabEmitente->Close();
    DMConexao->TabEmitente->Open();
}
