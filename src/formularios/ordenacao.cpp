#include "formularios/ordenacao.h"

#include "dados/dbDMConexao.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/excecao.h"
#include "plataforma/formulariomodal.h"
#include "utilitarios/funcoesuteis.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

TDMOrdenacao* DMOrdenacao = nullptr;
TDMCampos_Ordenacao* DMCampos_Ordenacao = nullptr;
TFListaOrdenacao* FListaOrdenacao = nullptr;
TFCadastroOrdenacao* FCadastroOrdenacao = nullptr;
TFListaCampos_Ordenacao* FListaCampos_Ordenacao = nullptr;
TFCadastroCampos_Ordenacao* FCadastroCampos_Ordenacao = nullptr;
TFHistoricoOrdenacao* FHistoricoOrdenacao = nullptr;

namespace {

const QString kModulo = QStringLiteral("Ordenacao");
const QString kTabela = QStringLiteral("ordenacao");
const QString kChave = QStringLiteral("codordenacao");
const QString kModuloCampos = QStringLiteral("Campos_Ordenacao");
const QString kTabelaCampos = QStringLiteral("ordenacaocampo");
const QString kChaveCampos = QStringLiteral("codordenacaocampo");

TConsulta* consulta(QObject* dono, const char* nome, const QString& sql) {
    auto* q = new TConsulta(DMConexao ? DMConexao->DBPostgres : nullptr, dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetSQL(sql);
    return q;
}

TCampo& campo(TConsulta* q, const char* nome, const char* rotulo, TTipoCampo tipo, int tamanho = 0) {
    TCampo& c = q->DeclaraCampo(QString::fromLatin1(nome), tipo, tamanho);
    if (rotulo) c.SetDisplayLabel(QString::fromUtf8(rotulo));
    return c;
}

void camposOrdenacao(TConsulta* q) {
    TCampo& cod = campo(q, "codordenacao", "Código", TTipoCampo::ftInteger);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacao_codordenacao_seq'::regclass)"));
    campo(q, "nomeordenacao", "Nome Ordenação", TTipoCampo::ftString, 200);
    campo(q, "posicionainiciolista", "Posicionar no Início da Lista", TTipoCampo::ftBoolean)
        .SetDisplayValues(QStringLiteral("Sim;Não"));
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacao"));
}

void camposColunas(TConsulta* q) {
    TCampo& cod = campo(q, "codordenacaocampo", nullptr, TTipoCampo::ftInteger);
    cod.SetAutoIncrement(true);
    cod.SetDefaultExpression(QStringLiteral("nextval('ordenacaocampo_codordenacaocampo_seq'::regclass)"));
    cod.SetVisible(false);
    campo(q, "codordenacao", nullptr, TTipoCampo::ftInteger).SetVisible(false);
    campo(q, "campo", "Campo", TTipoCampo::ftString, 150).SetVisible(false);
    campo(q, "caption", "Coluna", TTipoCampo::ftString, 150);
    campo(q, "decrescente", "Decrescente", TTipoCampo::ftBoolean).SetDisplayValues(QStringLiteral("Sim;Não"));
    campo(q, "posicao", "Sequência", TTipoCampo::ftInteger);
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->SetKeyFields(QStringLiteral("codordenacaocampo"));
}

struct Libera {
    ~Libera() { LiberaMemoria(); }
};

// Runs `f` in one transaction of the connection (unless one is open).
template <class F>
void emTransacao(TConexao* con, F f) {
    const bool propria = !con->InTransaction();
    if (propria) con->StartTransaction();
    try {
        f();
        if (propria) con->Commit();
    } catch (...) {
        if (propria) {
            try {
                con->Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

void abre(TConsulta* q, std::initializer_list<std::pair<const char*, int>> parametros) {
    q->Close();
    for (const auto& [nome, valor] : parametros) q->ParamByName(QString::fromLatin1(nome)).SetAsInteger(valor);
    q->Open();
}

// Deletion shared by orders and columns: history row, DELETE, sequence.
void exclui(TFonteDados* lista, TConsulta* tab, const QString& modulo, const QString& tabela, const QString& chave,
            std::initializer_list<std::pair<const char*, int>> parametros) {
    TConsulta* ds = lista->DataSet();
    abre(tab, parametros);
    const int codigo = tab->FieldByName(chave).AsInteger();
    emTransacao(tab->Connection(), [&] {
        try {
            GravaHistoricoRegistro(*tab, modulo, tabela, codigo, 0, thExclusao);
            tab->Delete();
            tab->ApplyUpdates();
        } catch (...) {
            tab->CancelUpdates();
            throw;
        }
    });
    AtualizaSequencia(tabela, chave, codigo);
    if (ds->IsEmpty()) {
        ds->Refresh();
    } else {
        ds->Prior();
        const Variant anterior = ds->FieldByName(chave).AsVariant();
        ds->Refresh();
        ds->Locate(chave, anterior);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Data modules
// ---------------------------------------------------------------------------

TDMOrdenacao::TDMOrdenacao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMOrdenacao"));
    QListaOrdenacao = consulta(this, "QListaOrdenacao",
                               QStringLiteral("select codordenacao, nomeordenacao, posicionainiciolista from ordenacao "
                                              "where modulo = :modulo"));
    camposOrdenacao(QListaOrdenacao);
    DSListaOrdenacao = new TFonteDados(this, QListaOrdenacao);
    DSListaOrdenacao->setObjectName(QStringLiteral("DSListaOrdenacao"));
    TabOrdenacao = consulta(this, "TabOrdenacao",
                            QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista from "
                                           "ordenacao where codordenacao = :codordenacao"));
    camposOrdenacao(TabOrdenacao);
    campo(TabOrdenacao, "modulo", "Módulo", TTipoCampo::ftString, 150);
    QHistoricoRegistroOrdenacao = consulta(
        this, "QHistoricoRegistroOrdenacao",
        QStringLiteral(
            "SELECT hr.codhistoricoregistro, hr.codfuncionario, "
            "cast(to_char(hr.datahora,'DD/MM/YYYY HH24:MI:SS') as varchar(20)) as datahora, fh.nome as fhnome, "
            "hr.modulo, hr.tabelabanco, hr.sequenciaregistro, hr.codregistro, hr.informacoes, "
            "cast(coalesce(o.nomeordenacao, 'Excluído') as varchar(200)) as nomeordenacao, hr.tipoalteracao "
            "FROM historicoregistro hr inner join funcionario fh on fh.codfuncionario=hr.codfuncionario "
            "left join ordenacao o on o.codordenacao=hr.codregistro "
            "where hr.datahora >= :d1 and hr.datahora < :d2 and hr.modulo = :modulo and "
            "case when :tipofuncionario = 'Todos' then true "
            "when :tipofuncionario = 'Logado' then hr.codfuncionario = :codfuncionario END and "
            "case when :tiporegistro = 'Todos' then TRUE "
            "when :tiporegistro = 'Selecionado' then hr.codregistro = :codigo END"));
    QHistoricoRegistroOrdenacao->SetReadOnly(true);
    for (const char* oculto : {"codhistoricoregistro", "codfuncionario", "modulo", "tabelabanco", "sequenciaregistro"})
        QHistoricoRegistroOrdenacao->DeclaraCampo(QString::fromLatin1(oculto)).SetVisible(false);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("informacoes"), TTipoCampo::ftMemo).SetVisible(false);
    // Room for a whole "dd/mm/yyyy hh:mm:ss": digits are wider than the
    // average character the default width counts.
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("datahora")).SetDisplayLabel(QStringLiteral("Data / Hora"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("datahora")).SetDisplayWidth(22);
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("fhnome")).SetDisplayLabel(QStringLiteral("Funcionário"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("codregistro")).SetDisplayLabel(QStringLiteral("Código"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("nomeordenacao"))
        .SetDisplayLabel(QStringLiteral("Nome Ordenação"));
    QHistoricoRegistroOrdenacao->DeclaraCampo(QStringLiteral("tipoalteracao")).SetDisplayLabel(QStringLiteral("Operação"));
}

TDMOrdenacao::~TDMOrdenacao() {
    if (DMOrdenacao == this) DMOrdenacao = nullptr;
}

TDMCampos_Ordenacao::TDMCampos_Ordenacao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMCampos_Ordenacao"));
    const QString select = QStringLiteral(
        "select codordenacaocampo, codordenacao, campo, caption, decrescente, posicao from ordenacaocampo ");
    QListaCampos_Ordenacao =
        consulta(this, "QListaCampos_Ordenacao", select + QStringLiteral("where codordenacao = :codordenacao order by posicao"));
    camposColunas(QListaCampos_Ordenacao);
    DSListaCampos_Ordenacao = new TFonteDados(this, QListaCampos_Ordenacao);
    DSListaCampos_Ordenacao->setObjectName(QStringLiteral("DSListaCampos_Ordenacao"));
    TabCampos_Ordenacao = consulta(
        this, "TabCampos_Ordenacao",
        select + QStringLiteral("where codordenacaocampo = :codordenacaocampo and codordenacao = :codordenacao"));
    camposColunas(TabCampos_Ordenacao);
    QCamposGrid = consulta(this, "QCamposGrid", QString());
    QCamposGrid->SetReadOnly(true);
    campo(QCamposGrid, "campo", "Campo", TTipoCampo::ftString, 150);
    campo(QCamposGrid, "caption", "Coluna", TTipoCampo::ftString, 150);
    QCamposGrid->SetIndexFieldNames(QStringLiteral("caption"));
    DSCamposGrid = new TFonteDados(this, QCamposGrid);
    DSCamposGrid->setObjectName(QStringLiteral("DSCamposGrid"));
}

TDMCampos_Ordenacao::~TDMCampos_Ordenacao() {
    if (DMCampos_Ordenacao == this) DMCampos_Ordenacao = nullptr;
}

// ---------------------------------------------------------------------------
// Forms
// ---------------------------------------------------------------------------

TFListaOrdenacao::TFListaOrdenacao(QWidget* parent) : TFListaPadrao(parent) {
    setObjectName(QStringLiteral("FListaOrdenacao"));
    setWindowTitle(QStringLiteral("Lista Ordenação Filtro"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    DGLista->SetDataSource(DMOrdenacao->DSListaOrdenacao);
    Modulo = kModulo;
    Ordenao1->setVisible(false);
    StatusBar->hide();
    // Orders have no search form of their own.
    BtnPesquisa->hide();
    resize(640, 420);
}

void TFListaOrdenacao::BtnNovoClick() {
    TFListaPadrao::BtnNovoClick();
    cFuncoesModuloOrdenacao::OrdenacaoNovo(FonteLista(), ModuloOrigem, DGListaOrigem);
}
void TFListaOrdenacao::BtnAlterarClick() {
    TFListaPadrao::BtnAlterarClick();
    cFuncoesModuloOrdenacao::OrdenacaoAlterar(FonteLista(), DGListaOrigem);
}
void TFListaOrdenacao::BtnApagarClick() {
    TFListaPadrao::BtnApagarClick();
    cFuncoesModuloOrdenacao::OrdenacaoExcluir(FonteLista());
}
void TFListaOrdenacao::BtnHistoricoClick() {
    TFListaPadrao::BtnHistoricoClick();
    cFuncoesModuloOrdenacao::ChamaHistoricoOrdenacao(FonteLista());
}

TFCadastroOrdenacao::TFCadastroOrdenacao(QWidget* parent) : TFCadastroPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroOrdenacao"));
    setWindowTitle(QStringLiteral("Cadastro Ordenação Filtro"));
    DSTabela->SetDataSet(DMOrdenacao->TabOrdenacao);
    auto* g = new QGridLayout(PainelSuperior);
    auto* lbCodigo = new QLabel(QStringLiteral("Código"), PainelSuperior);
    auto* lbNome = new QLabel(QStringLiteral("Nome Ordenação"), PainelSuperior);
    DBEditC1 = new TDBEditC(PainelSuperior);
    DBEditC1->setObjectName(QStringLiteral("DBEditC1"));
    DBEditC2 = new TDBEditC(PainelSuperior);
    DBEditC2->setObjectName(QStringLiteral("DBEditC2"));
    DBCheckBox1 = new TDBCheckBox(PainelSuperior);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Posicionar no Início da Lista"));
    Panel1 = new QWidget(PainelSuperior);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    new QVBoxLayout(Panel1);
    Panel1->layout()->setContentsMargins(0, 0, 0, 0);
    g->addWidget(lbCodigo, 0, 0);
    g->addWidget(lbNome, 0, 1);
    g->addWidget(DBEditC1, 1, 0);
    g->addWidget(DBEditC2, 1, 1);
    g->addWidget(DBCheckBox1, 2, 0, 1, 2);
    g->addWidget(Panel1, 3, 0, 1, 2);
    g->setRowStretch(3, 1);
    g->setColumnStretch(1, 1);
    DBEditC1->SetDataField(QStringLiteral("codordenacao"));
    DBEditC2->SetDataField(QStringLiteral("nomeordenacao"));
    DBCheckBox1->SetDataField(QStringLiteral("posicionainiciolista"));
    for (IControleDados* c : std::initializer_list<IControleDados*>{DBEditC1, DBEditC2, DBCheckBox1})
        c->SetDataSource(DSTabela);
    DBEditC1->Set_02Titulo(lbCodigo);
    DBEditC1->Set_01Obrigatorio(true);
    DBEditC1->Set_03SomenteNumeros(true);
    DBEditC1->setEnabled(false);
    DBEditC2->Set_02Titulo(lbNome);
    DBEditC2->Set_01Obrigatorio(true);
    DBEditC2->Set_04VerificaDuplicado(true);
    connect(DSTabela, &TFonteDados::StateChange, this, [this] { estadoMudou(); });
    resize(620, 460);
}

void TFCadastroOrdenacao::estadoMudou() {
    const bool inserindo = DSTabela->State() == TDataSetState::dsInsert;
    Panel1->setEnabled(!inserindo);
    // After the first save the column list follows the saved order.
    if (!inserindo && FListaCampos_Ordenacao && DSTabela->DataSet()->Active()) {
        const int codigo = DSTabela->DataSet()->FieldByName(kChave).AsInteger();
        if (FListaCampos_Ordenacao->CodigoPai != codigo) {
            FListaCampos_Ordenacao->CodigoPai = codigo;
            FListaCampos_Ordenacao->IniciaLista();
        }
    }
}

void TFCadastroOrdenacao::FormShow() {
    TFCadastroPadrao::FormShow();
    HabilitaBotoesNavegacao(false);
    cFuncoesModuloCampos_Ordenacao::ChamaListaCampos_Ordenacao(
        Panel1, DSTabela->DataSet()->FieldByName(kChave).AsInteger(), DSTabela, DGListaOrigem);
    estadoMudou();
}

void TFCadastroOrdenacao::closeEvent(QCloseEvent* e) {
    TFCadastroPadrao::closeEvent(e);
    if (e->isAccepted()) cFuncoesModuloCampos_Ordenacao::LiberaListaCampos_Ordenacao();
}

void TFCadastroOrdenacao::BtnConfirmarClick() {
    TFCadastroPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(kTabela, kChave, QString(), this)) return;
    cFuncoesModuloOrdenacao::OrdenacaoGravar(ListaChamada);
}

void TFCadastroOrdenacao::BtnCancelarClick() {
    TFCadastroPadrao::BtnCancelarClick();
    cFuncoesModuloOrdenacao::OrdenacaoCancelar();
}

TFListaCampos_Ordenacao::TFListaCampos_Ordenacao(QWidget* parent) : TFListaBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FListaCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    DGLista->_01OrdenaPorTitulo = false;
    DGLista->SetDataSource(DMCampos_Ordenacao->DSListaCampos_Ordenacao);
    CampoPai = kChave;
    auto* faixa = new QWidget(PainelLista);
    faixa->setObjectName(QStringLiteral("PainelSubirDescer"));
    auto* l = new QVBoxLayout(faixa);
    l->setContentsMargins(0, 0, 0, 0);
    BtnSubir = new QPushButton(QStringLiteral("▲"), faixa);
    BtnSubir->setObjectName(QStringLiteral("BtnSubir"));
    BtnSubir->setToolTip(QStringLiteral("Subir"));
    BtnDescer = new QPushButton(QStringLiteral("▼"), faixa);
    BtnDescer->setObjectName(QStringLiteral("BtnDescer"));
    BtnDescer->setToolTip(QStringLiteral("Descer"));
    l->addWidget(BtnSubir);
    l->addStretch(1);
    l->addWidget(BtnDescer);
    // The grid and the strip side by side.
    auto* antigo = PainelLista->layout();
    delete antigo;
    auto* h = new QHBoxLayout(PainelLista);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(DGLista, 1);
    h->addWidget(faixa);
    AoClicar(BtnSubir, this, [this] { cFuncoesModuloCampos_Ordenacao::SobeCampos_Ordenacao(DGLista->DataSource()); });
    AoClicar(BtnDescer, this, [this] { cFuncoesModuloCampos_Ordenacao::DesceCampos_Ordenacao(DGLista->DataSource()); });
}

void TFListaCampos_Ordenacao::BtnNovoClick() {
    TFListaBasicoPadrao::BtnNovoClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoNovo(DGLista->DataSource(), CodigoPai, DGListaOrigem);
}
void TFListaCampos_Ordenacao::BtnAlterarClick() {
    TFListaBasicoPadrao::BtnAlterarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoAlterar(DGLista->DataSource(), CodigoPai, DGListaOrigem);
}
void TFListaCampos_Ordenacao::BtnApagarClick() {
    TFListaBasicoPadrao::BtnApagarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoExcluir(DGLista->DataSource(), CodigoPai);
}

TFCadastroCampos_Ordenacao::TFCadastroCampos_Ordenacao(QWidget* parent) : TFCadastroBasicoPadrao(parent) {
    setObjectName(QStringLiteral("FCadastroCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    DSTabela->SetDataSet(DMCampos_Ordenacao->TabCampos_Ordenacao);
    auto* g = new QGridLayout(PainelSuperior);
    auto* lbColuna = new QLabel(QStringLiteral("Coluna"), PainelSuperior);
    dblCampo = new TDBLookupComboBoxC(PainelSuperior);
    dblCampo->setObjectName(QStringLiteral("dblCampo"));
    DBCheckBox1 = new TDBCheckBox(PainelSuperior);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setText(QStringLiteral("Decrescente"));
    g->addWidget(lbColuna, 0, 0);
    g->addWidget(dblCampo, 1, 0);
    g->addWidget(DBCheckBox1, 2, 0);
    dblCampo->SetListSource(DMCampos_Ordenacao->DSCamposGrid);
    dblCampo->SetKeyField(QStringLiteral("campo"));
    dblCampo->SetListField(QStringLiteral("caption"));
    dblCampo->SetDataField(QStringLiteral("campo"));
    dblCampo->SetDataSource(DSTabela);
    dblCampo->Set_02Titulo(lbColuna);
    // A column must be chosen: an order of an empty column sorts nothing.
    dblCampo->Set_01Obrigatorio(true);
    dblCampo->Set_04VerificaDuplicado(true);
    DBCheckBox1->SetDataField(QStringLiteral("decrescente"));
    DBCheckBox1->SetDataSource(DSTabela);
    resize(360, 140);
}

void TFCadastroCampos_Ordenacao::BtnConfirmarClick() {
    TFCadastroBasicoPadrao::BtnConfirmarClick();
    if (!VerificaCamposObrigatorios(this)) return;
    if (!VerificaRegistroExistente(kTabelaCampos, kChaveCampos, kChave, this)) return;
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoGravar(ListaChamada);
}

void TFCadastroCampos_Ordenacao::BtnCancelarClick() {
    TFCadastroBasicoPadrao::BtnCancelarClick();
    cFuncoesModuloCampos_Ordenacao::Campos_OrdenacaoCancelar();
}

TFHistoricoOrdenacao::TFHistoricoOrdenacao(QWidget* parent) : TFHistoricoPadrao(parent) {
    setObjectName(QStringLiteral("FHistoricoOrdenacao"));
    setWindowTitle(QStringLiteral("Histórico Ordenação Filtro"));
    dsHistoricoRegistro->SetDataSet(DMOrdenacao->QHistoricoRegistroOrdenacao);
    DGLista->SetDataSource(dsHistoricoRegistro);
    modulo = kModulo;
}

// ---------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------

namespace cFuncoesModuloOrdenacao {

namespace {
void registra(const QString& rotina, const std::exception& e, bool mostra = true) {
    GravaLogErro(kModulo, kTabela, rotina, MensagemDe(e), mostra);
}
}  // namespace

void CriarDMOrdenacao() {
    if (!DMOrdenacao) DMOrdenacao = new TDMOrdenacao(DMConexao);
}

void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* grade) {
    try {
        CriarDMOrdenacao();
        cFuncoesModuloCampos_Ordenacao::CriarDMCampos_Ordenacao();
        Libera libera;
        FormularioModal<TFListaOrdenacao> form(FListaOrdenacao);
        FListaOrdenacao->Modulo = kModulo;
        FListaOrdenacao->ModuloOrigem = moduloOrigem;
        FListaOrdenacao->DGListaOrigem = grade;
        FListaOrdenacao->Parametros[0] = {QStringLiteral("modulo"), moduloOrigem};
        ExecutaModal(FListaOrdenacao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaListaOrdenacao"), e);
    }
}

void OrdenacaoNovo(TFonteDados* lista, const QString& moduloOrigem, TDBGridC* grade) {
    try {
        CriarDMOrdenacao();
        TConsulta* t = DMOrdenacao->TabOrdenacao;
        abre(t, {{"codordenacao", 0}});
        t->Append();
        t->FieldByName(QStringLiteral("modulo")).SetAsString(moduloOrigem);
        ChamaCadastroOrdenacao(lista, grade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("OrdenacaoNovo"), e);
    }
}

void OrdenacaoAlterar(TFonteDados* lista, TDBGridC* grade) {
    try {
        CriarDMOrdenacao();
        if (!lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Alterada!"), TAPressioneESC);
            return;
        }
        TConsulta* t = DMOrdenacao->TabOrdenacao;
        abre(t, {{"codordenacao", lista->DataSet()->FieldByName(kChave).AsInteger()}});
        t->Edit();
        ChamaCadastroOrdenacao(lista, grade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("OrdenacaoAlterar"), e);
    }
}

void OrdenacaoExcluir(TFonteDados* lista) {
    try {
        CriarDMOrdenacao();
        if (!lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Excluída!"), TAPressioneESC);
            return;
        }
        if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao)) return;
        exclui(lista, DMOrdenacao->TabOrdenacao, kModulo, kTabela, kChave,
               {{"codordenacao", lista->DataSet()->FieldByName(kChave).AsInteger()}});
    } catch (const std::exception& e) {
        registra(QStringLiteral("OrdenacaoExcluir"), e, false);
        ExibeAlerta(QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!"), TAPressioneESC);
    }
}

void OrdenacaoGravar(TFonteDados* lista) {
    try {
        TConsulta* t = DMOrdenacao->TabOrdenacao;
        const bool pendente = t->State() == TDataSetState::dsInsert || t->State() == TDataSetState::dsEdit;
        ::Gravar(lista, kModulo, kTabela, t, kChave, FCadastroOrdenacao, false);
        if (pendente && t->State() == TDataSetState::dsBrowse)
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
    } catch (const std::exception& e) {
        registra(QStringLiteral("OrdenacaoGravar"), e);
    }
}

void OrdenacaoCancelar() {
    try {
        ::Cancelar(kModulo, kTabela, DMOrdenacao->TabOrdenacao, kChave);
        DMOrdenacao->TabOrdenacao->Cancel();
        if (FCadastroOrdenacao) FCadastroOrdenacao->close();
    } catch (const std::exception& e) {
        registra(QStringLiteral("OrdenacaoCancelar"), e);
    }
}

void ChamaCadastroOrdenacao(TFonteDados* lista, TDBGridC* grade) {
    try {
        CriarDMOrdenacao();
        Libera libera;
        FormularioModal<TFCadastroOrdenacao> form(FCadastroOrdenacao);
        FCadastroOrdenacao->ListaChamada = lista;
        FCadastroOrdenacao->DGListaOrigem = grade;
        ExecutaModal(FCadastroOrdenacao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaCadastroOrdenacao"), e);
    }
}

void ChamaHistoricoOrdenacao(TFonteDados* lista) {
    try {
        FormularioModal<TFHistoricoOrdenacao> form(FHistoricoOrdenacao);
        FHistoricoOrdenacao->modulo = kModulo;
        TConsulta* ds = lista->DataSet();
        FHistoricoOrdenacao->CodigoSelecionado = ds && !ds->IsEmpty() ? ds->FieldByName(kChave).AsInteger() : 0;
        ExecutaModal(FHistoricoOrdenacao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaHistoricoOrdenacao"), e);
    }
}

}  // namespace cFuncoesModuloOrdenacao

// ---------------------------------------------------------------------------
// Columns of an order
// ---------------------------------------------------------------------------

namespace cFuncoesModuloCampos_Ordenacao {

namespace {
void registra(const QString& rotina, const std::exception& e, bool mostra = true) {
    GravaLogErro(kModuloCampos, kTabelaCampos, rotina, MensagemDe(e), mostra);
}

// Runs two position statements in one transaction, then reads the list
// again on the moved column.
void move(TFonteDados* lista, const QString& vizinho, const QString& selecionado) {
    TConsulta* ds = lista->DataSet();
    const int chave = ds->FieldByName(kChaveCampos).AsInteger();
    const int ordem = ds->FieldByName(kChave).AsInteger();
    const int posicao = ds->FieldByName(QStringLiteral("posicao")).AsInteger();
    TConsulta q(ds->Connection());
    emTransacao(ds->Connection(), [&] {
        q.SetSQL(vizinho);
        q.ParamByName(QStringLiteral("codordenacao")).SetAsInteger(ordem);
        q.ParamByName(QStringLiteral("posicao")).SetAsInteger(posicao);
        q.ExecSQL();
        q.SetSQL(selecionado);
        q.ParamByName(QStringLiteral("codordenacaocampo")).SetAsInteger(chave);
        q.ExecSQL();
    });
    ds->Refresh();
    ds->Locate(kChaveCampos, Variant(qint32(chave)));
}
}  // namespace

void CriarDMCampos_Ordenacao() {
    if (!DMCampos_Ordenacao) DMCampos_Ordenacao = new TDMCampos_Ordenacao(DMConexao);
}

void ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, TFonteDados* pai, TDBGridC* grade) {
    try {
        CriarDMCampos_Ordenacao();
        if (!FListaCampos_Ordenacao) {
            FListaCampos_Ordenacao = new TFListaCampos_Ordenacao(painel);
            painel->layout()->addWidget(FListaCampos_Ordenacao);
        }
        FListaCampos_Ordenacao->CodigoPai = codigo;
        FListaCampos_Ordenacao->CampoPai = kChave;
        FListaCampos_Ordenacao->DSPai = pai;
        FListaCampos_Ordenacao->DGListaOrigem = grade;
        FListaCampos_Ordenacao->show();
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaListaCampos_Ordenacao"), e);
    }
}

void LiberaListaCampos_Ordenacao() {
    delete FListaCampos_Ordenacao;
    FListaCampos_Ordenacao = nullptr;
}

void Campos_OrdenacaoNovo(TFonteDados* lista, int codigo, TDBGridC* grade) {
    try {
        CriarDMCampos_Ordenacao();
        TConsulta* t = DMCampos_Ordenacao->TabCampos_Ordenacao;
        abre(t, {{"codordenacaocampo", 0}, {"codordenacao", codigo}});
        t->Append();
        t->FieldByName(kChave).SetAsInteger(codigo);
        t->FieldByName(QStringLiteral("posicao")).SetAsInteger(ProximaPosicaoCampos_Ordenacao(codigo));
        ChamaCadastroCampos_Ordenacao(lista, codigo, grade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Campos_OrdenacaoNovo"), e);
    }
}

void Campos_OrdenacaoAlterar(TFonteDados* lista, int codigo, TDBGridC* grade) {
    try {
        CriarDMCampos_Ordenacao();
        if (!lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Alterada!"), TAPressioneESC);
            return;
        }
        TConsulta* t = DMCampos_Ordenacao->TabCampos_Ordenacao;
        abre(t, {{"codordenacaocampo", lista->DataSet()->FieldByName(kChaveCampos).AsInteger()},
                 {"codordenacao", codigo}});
        t->Edit();
        ChamaCadastroCampos_Ordenacao(lista, codigo, grade);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Campos_OrdenacaoAlterar"), e);
    }
}

void Campos_OrdenacaoExcluir(TFonteDados* lista, int codigo) {
    try {
        CriarDMCampos_Ordenacao();
        if (!lista->DataSet() || lista->DataSet()->IsEmpty()) {
            ExibeAlerta(QStringLiteral("Não Existe Informação A Ser Excluída!"), TAPressioneESC);
            return;
        }
        if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao)) return;
        exclui(lista, DMCampos_Ordenacao->TabCampos_Ordenacao, kModuloCampos, kTabelaCampos, kChaveCampos,
               {{"codordenacaocampo", lista->DataSet()->FieldByName(kChaveCampos).AsInteger()},
                {"codordenacao", codigo}});
    } catch (const std::exception& e) {
        registra(QStringLiteral("Campos_OrdenacaoExcluir"), e, false);
        ExibeAlerta(QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!"), TAPressioneESC);
    }
}

void Campos_OrdenacaoGravar(TFonteDados* lista) {
    try {
        TConsulta* t = DMCampos_Ordenacao->TabCampos_Ordenacao;
        TConsulta* campos = DMCampos_Ordenacao->QCamposGrid;
        if (t->State() == TDataSetState::dsInsert || t->State() == TDataSetState::dsEdit) {
            const Variant caption = campos->Lookup(QStringLiteral("campo"), {t->FieldByName(QStringLiteral("campo")).AsVariant()},
                                                   QStringLiteral("caption"));
            t->FieldByName(QStringLiteral("caption")).SetAsString(caption.VazioOuNulo() ? QString() : caption.ParaTexto());
        }
        ::Gravar(lista, kModuloCampos, kTabelaCampos, t, kChaveCampos, FCadastroCampos_Ordenacao, true);
    } catch (const std::exception& e) {
        registra(QStringLiteral("Campos_OrdenacaoGravar"), e);
    }
}

void Campos_OrdenacaoCancelar() {
    try {
        ::Cancelar(kModuloCampos, kTabelaCampos, DMCampos_Ordenacao->TabCampos_Ordenacao, kChaveCampos);
        DMCampos_Ordenacao->TabCampos_Ordenacao->Cancel();
        if (FCadastroCampos_Ordenacao) FCadastroCampos_Ordenacao->close();
    } catch (const std::exception& e) {
        registra(QStringLiteral("Campos_OrdenacaoCancelar"), e);
    }
}

void ChamaCadastroCampos_Ordenacao(TFonteDados* lista, int codigo, TDBGridC* grade) {
    try {
        CriarDMCampos_Ordenacao();
        Libera libera;
        FormularioModal<TFCadastroCampos_Ordenacao> form(FCadastroCampos_Ordenacao);
        FCadastroCampos_Ordenacao->ListaChamada = lista;
        FCadastroCampos_Ordenacao->CodigoPai = codigo;
        FCadastroCampos_Ordenacao->CampoPai = kChave;
        CarregaCamposGrid(grade);
        ExecutaModal(FCadastroCampos_Ordenacao);
    } catch (const std::exception& e) {
        registra(QStringLiteral("ChamaCadastroCampos_Ordenacao"), e);
    }
}

void CarregaCamposGrid(TDBGridC* grade) {
    TConsulta* q = DMCampos_Ordenacao->QCamposGrid;
    q->Close();
    QList<QPair<QString, QString>> colunas;
    TConsulta* ds = grade ? grade->DataSet() : nullptr;
    if (grade) {
        for (const TColunaGrade& c : grade->Columns()->Itens()) {
            if (!c.visivel) continue;
            TCampo* f = ds ? ds->FindField(c.campo) : nullptr;
            QString titulo = c.titulo;
            titulo.remove(QStringLiteral(" ↓"));
            titulo.remove(QStringLiteral(" ↑"));
            colunas.append({c.campo, f ? f->DisplayLabel() : titulo});
        }
    }
    QStringList selects;
    for (int i = 1; i <= colunas.size(); ++i)
        selects << QStringLiteral("select cast(:campo%1 as varchar(150)) as campo, cast(:caption%1 as varchar(150)) as caption")
                       .arg(i);
    if (selects.isEmpty())
        selects << QStringLiteral("select cast('' as varchar(150)) as campo, cast('' as varchar(150)) as caption where false");
    q->SetSQL(selects.join(QStringLiteral(" union all ")));
    for (int i = 1; i <= colunas.size(); ++i) {
        q->ParamByName(QStringLiteral("campo%1").arg(i)).SetAsString(colunas[i - 1].first);
        q->ParamByName(QStringLiteral("caption%1").arg(i)).SetAsString(colunas[i - 1].second);
    }
    q->Open();
}

void SobeCampos_Ordenacao(TFonteDados* lista) {
    TConsulta* ds = lista->DataSet();
    if (!ds || ds->IsEmpty() || ds->RecNo() <= 1) return;
    move(lista,
         QStringLiteral("update ordenacaocampo set posicao = posicao + 1 where codordenacao = :codordenacao and "
                        "posicao = :posicao - 1"),
         QStringLiteral("update ordenacaocampo set posicao = posicao - 1 where codordenacaocampo = :codordenacaocampo"));
}

void DesceCampos_Ordenacao(TFonteDados* lista) {
    TConsulta* ds = lista->DataSet();
    if (!ds || ds->IsEmpty() || ds->RecNo() >= ds->RecordCount()) return;
    move(lista,
         QStringLiteral("update ordenacaocampo set posicao = posicao - 1 where codordenacao = :codordenacao and "
                        "posicao = :posicao + 1"),
         QStringLiteral("update ordenacaocampo set posicao = posicao + 1 where codordenacaocampo = :codordenacaocampo"));
}

int ProximaPosicaoCampos_Ordenacao(int codigo) {
    TConsulta q(DMConexao->DBPostgres);
    q.SetSQL(QStringLiteral("Select max(opc.posicao) as posicao from ordenacaocampo opc where opc.codordenacao = :codordenacao"));
    q.ParamByName(QStringLiteral("codordenacao")).SetAsInteger(codigo);
    q.Open();
    const TCampo& p = q.Field(0);
    if (p.IsNull() || p.AsInteger() <= 0) return 1;
    return p.AsInteger() + 1;
}

}  // namespace cFuncoesModuloCampos_Ordenacao
