/*
 * Builds the application's PostgreSQL connection and the shared queries on it: the issuing company
 * with its city, regime and tax-regime code; the employee matching a user and password; the joined
 * configuration row; per-employee form settings and their saved lists; the record-history insert;
 * a free command query; the fields of a sort order; and the PAF version. Each query is made by
 * novaConsulta on DBPostgres with this module as owner, then gets its field declarations (sizes,
 * captions, defaults, read-only flags). The editable queries use cached updates and default
 * values.
 */
#include "dados/dbDMConexao.h"

// Global handle of the connection module; TDM1::GetConn reads DBPostgres through it and throws
// while it is null.
TDMConexao* DMConexao = nullptr;

// Column list of QConfiguracao: c1 is configuracao and c2 configuracao2 in the FROM built below,
// so each name must exist in the table its prefix names.
const char* const ColunasConfiguracao =
    "c1.supervisor, c2.retaguardasupervisor, c1.pdvsenhafecharoperador, "
    "c2.retaguardasenhafecharoperador, c1.zerarsuprimentoaofecharoperador, "
    "c2.retaguardazerarsuprimentoaofecharoperador, c1.pdvgravasupsangrialivrocaixa, "
    "c2.retaguardagravasupsangrialivrocaixa, c1.pdvcodplanocontasangria, "
    "c2.retaguardacodplanocontasangria, c1.pdvcodplanocontasuprimento, "
    "c2.retaguardacodplanocontasuprimento, c1.pdvusarsaldolivrocaixasangria, "
    "c2.retaguardausarsaldolivrocaixasangria, c1.suprimentosangriacomsenha, "
    "c2.retaguardasuprimentosangriacomsenha, c1.senhaverificarsaldooperador, "
    "c2.retaguardasenhaverificarsaldooperador, c1.retiradadecaixaobrigatorio, "
    "c2.retaguardaretiradadecaixaobrigatorio, c1.valormaximocaixa, "
    "c2.retaguardavalormaximocaixa, c1.suprimentosangria2vias, "
    "c2.retaguardasuprimentosangria2vias, c1.pdvcontasareceber, c2.restcodplanocontasangria, "
    "c2.restcodplanocontasuprimento, c2.restgravasupsangrialivrocaixa, c1.operadorrestaurante, "
    "c2.restsuprimentosangria2vias, c1.pdvlogorelatorio, c1.linhacupomtroca01, "
    "c1.linhacupomtroca02, c1.linhacupomtroca03, c1.naoimprimipromissoriapdv, "
    "c1.pdvexibirlimiteclientepromissoria, c1.pdvexibirsaldodevedorpromissoria, "
    "c1.pdvpromissoriaprazomod02, c1.guiacontroleentrega, c1.pdvperguntaimprimircupom, "
    "c1.pdvperguntaimprimirdiretononao, c1.pdvgerencialtrocosolidario, c1.pdvtouch, "
    "c1.pdvusacartaosenhaadm, c2.retaguardausacartaosenhaadm, c1.pdvprefixocartao, "
    "c2.retaguardalogorelatorio, c1.pdvvisualizarimpressoes, "
    "c2.retaguardavisualizarimpressoes, c1.saircomesc, c1.pdvdatanascimentoclienteobrigatoria, "
    "c1.pdvtelefoneclienteobrigatorio, c2.pdvexibecodfichacliente, "
    "c1.pdvdestacarclientebloqueadoaopesquisar, c2.pdvnaoexibirclientebloqueado, "
    "c1.utilizarbaixaestoquerestaurante, c1.restaurante, c1.utilizabaixaautomaticacomposicao, "
    "c1.prodbaixardireto, c1.estoquenegativo, c1.alertaquantidademaxima, c2.restlogorelatorio, "
    "c1.reduziricmsbasepiscofins, c1.pdvexibirdescontoacrescimoitem, c1.pdvimprimiemumalinha, "
    "c1.rel_danfcasasdecimais, c2.rest_supsang_motivo_obrigatorio, "
    "c2.rest_supsang_informa_planoconta, c2.restvalorsangriazerado, c2.caminhocopiaxmlnfce, "
    "c2.senhaadmalterarcadastrobairro, c2.visualizarimpressaorestaurante, "
    "c2.restconferirfechamentobrigatorio, c2.rest_supsang_informa_cliente, "
    "c2.rest_quitar_todas_contas_a_receber_no_suprimento, c2.modelocatraca, "
    "c2.caminhoarquivocatraca, c2.criarcontasareceberaoinformarclientesangria, "
    "c2.pdvfechamentoascegas, c2.conferenciapdv, c2.pdvautoatendimento, "
    "c2.pdvjustificativacancelamentoautoatendimento, c2.pdvpesquisaclientediretonotelefone, "
    "c2.senhaadm_abriroperador, c2.senhaadm_suprimento, c2.senhaadm_verificarsaldo, "
    "c2.senhaadm_fecharoperador, c2.senhaadm_sangria, c2.senhaadm_reimprimirfechamento, "
    "c2.delivery_usar_restaurante, c2.produtosmovimentadosnofechamento, "
    "c2.perguntarimprimircomprovantetef, c2.perguntarcupomdetroca, "
    "c2.pdvpesquisaclientediretononome, c2.bloqueaverificarsaldooperador, "
    "c2.salvarapenaschaveacessoxml, c1.salvarelatoriovendaspornfemovimentacao, "
    "c2.perguntarparaatualizar, c2.pdvimprimirguiaentrega";

namespace {

// The query is created on connection c with dono as its owner, and the name becomes its
// objectName, so all queries here go with this module.
TConsulta* novaConsulta(TConexao* c, QObject* dono, const QString& nome, const QString& sql) {
    auto* q = new TConsulta(c, dono);
    q->setObjectName(nome);
    q->SetSQL(sql);
    return q;
}

// The field name is read as Latin-1 and the caption as UTF-8, so accented captions such as "Razão
// Social" keep their letters; without a caption the field's label is left as it is.
void texto(TConsulta* q, const char* campo, int tamanho, const char* rotulo = nullptr) {
    TCampo& f = q->DeclaraCampo(QString::fromLatin1(campo), TTipoCampo::ftString, tamanho);
    if (rotulo) f.SetDisplayLabel(QString::fromUtf8(rotulo));
}

// Declares the column without a type and marks it read-only, used below for columns that come from
// joined tables or constants rather than from emitente.
void somenteLeitura(TConsulta* q, const char* campo) {
    q->DeclaraCampo(QString::fromLatin1(campo)).SetReadOnly(true);
}

}  // namespace

TDMConexao::TDMConexao(QObject* owner) : QObject(owner) {
    setObjectName(QStringLiteral("DMConexao"));
    // Only provider, port, user, login prompt and application name are set here; the connection is
    // owned by this module.
    DBPostgres = new TConexao(this);
    DBPostgres->setObjectName(QStringLiteral("DBPostgres"));
    DBPostgres->SetProviderName(QStringLiteral("PostgreSQL"));
    DBPostgres->SetPort(5432);
    DBPostgres->SetUsername(QStringLiteral("postgres"));
    DBPostgres->SetLoginPrompt(false);
    DBPostgres->SetApplicationName(QString::fromLatin1(NomeAplicacaoConexao));

    // The three inner joins drop any emitente row without a matching vcrtemitente, cidade or
    // regimetributario row, so such a company is not returned at all. codpais, nomepais and iest
    // are constant columns of the select, not table columns.
    TabEmitente = novaConsulta(
        DBPostgres, this, QStringLiteral("TabEmitente"),
        QStringLiteral(
            "select e.codemitente, e.codcidade, e.razaosocial, e.nomefantasia, e.responsavel, e.cep, "
            "e.logradouro, e.numero, e.complemento, e.bairro, e.telefone, e.fax, e.celular, e.cnpjcpf, "
            "e.inscricaoestadualrg, e.inscricaomunicipal, e.email, e.site, e.cnaeprimario, e.cnaesecundario, "
            "rg.nomeregime, c.nomecidade, c.uf, c.codigomunicipio, e.codregime, versaosistema, versaobanco, "
            "versaosintegra, versaospedicms, versaospedpiscofins, versaopavikpdv, cpfresponsavel, cei, "
            "1058 as codpais, 'BRASIL' as nomepais, '' as iest, e.farmacia, cr.crt "
            "from emitente e "
            "inner join vcrtemitente cr on cr.codemitente = e.codemitente "
            "inner join cidade c on c.codcidade = e.codcidade "
            "inner join regimetributario rg on rg.codregime = e.codregime"));
    // Edits are held in the dataset until applied, and are directed at the emitente table with
    // codemitente as key, so joined columns such as nomecidade are not written.
    TabEmitente->SetCachedUpdates(true);
    TabEmitente->SetDefaultValues(true);
    TabEmitente->SetUpdatingTable(QStringLiteral("emitente"));
    TabEmitente->SetKeyFields(QStringLiteral("codemitente"));
    {
        TCampo& cod = TabEmitente->DeclaraCampo(QStringLiteral("codemitente"), TTipoCampo::ftInteger);
        // A new row takes its code from the emitente sequence through the default expression.
        cod.SetAutoIncrement(true);
        cod.SetDefaultExpression(QStringLiteral("nextval('emitente_codemitente_seq'::regclass)"));
        // The captions of the issuing-company form: a refused save names the
        // field as the form shows it.
        TCampo& cidade = TabEmitente->DeclaraCampo(QStringLiteral("codcidade"));
        cidade.SetRequired(true);
        cidade.SetDisplayLabel(QStringLiteral("Cidade"));
        TCampo& regime = TabEmitente->DeclaraCampo(QStringLiteral("codregime"));
        regime.SetRequired(true);
        regime.SetDisplayLabel(QStringLiteral("Regime Tributário"));
        texto(TabEmitente, "razaosocial", 60, "Razão Social");
        texto(TabEmitente, "nomefantasia", 41, "Nome Fantasia");
        texto(TabEmitente, "responsavel", 41, "Responsável");
        texto(TabEmitente, "logradouro", 41, "Logradouro");
        texto(TabEmitente, "bairro", 41, "Bairro");
        texto(TabEmitente, "cep", 9, "CEP");
        texto(TabEmitente, "numero", 10, "Número");
        texto(TabEmitente, "complemento", 10, "Complemento");
        texto(TabEmitente, "cnpjcpf", 18, "CNPJ");
        texto(TabEmitente, "email", 100, "E-mail");
        texto(TabEmitente, "site", 100, "Site");
        TabEmitente->DeclaraCampo(QStringLiteral("cnaeprimario")).SetDisplayLabel(QStringLiteral("CNAE Primário"));
        TabEmitente->DeclaraCampo(QStringLiteral("cnaesecundario")).SetDisplayLabel(QStringLiteral("CNAE Secundário"));
        texto(TabEmitente, "telefone", 14, "Telefone");
        texto(TabEmitente, "fax", 14, "Fax");
        texto(TabEmitente, "celular", 15, "Celular");
        TabEmitente->DeclaraCampo(QStringLiteral("inscricaoestadualrg")).SetDisplayLabel(QStringLiteral("Insc. Est. / RG"));
        texto(TabEmitente, "inscricaomunicipal", 10, "Inscrição Municipal");
        texto(TabEmitente, "cpfresponsavel", 18, "CPF Responsável");
        texto(TabEmitente, "cei", 12, "CEI");
        texto(TabEmitente, "nomecidade", 41);
        // uf is a fixed-length text of 2 characters.
        TCampo& uf = TabEmitente->DeclaraCampo(QStringLiteral("uf"), TTipoCampo::ftString, 2);
        uf.SetFixedChar(true);
        texto(TabEmitente, "nomeregime", 41);
        // nomepais and iest are literals in the select, declared as memo fields.
        TabEmitente->DeclaraCampo(QStringLiteral("nomepais"), TTipoCampo::ftMemo);
        TabEmitente->DeclaraCampo(QStringLiteral("iest"), TTipoCampo::ftMemo);
        // Every joined or constant column is marked read-only, so edits cannot target columns that
        // the update of emitente does not carry.
        for (const char* c : {"nomecidade", "uf", "nomeregime", "codigomunicipio", "codpais", "nomepais", "iest", "crt"})
            somenteLeitura(TabEmitente, c);
        // A new company is not a pharmacy unless set: farmacia defaults to false.
        TCampo& farmacia = TabEmitente->DeclaraCampo(QStringLiteral("farmacia"), TTipoCampo::ftBoolean);
        farmacia.SetDefaultExpression(QStringLiteral("false"));
    }

    // The employee is found by direct equality of :usuario and :senha with the stored columns; a
    // wrong pair gives an empty result. nome, telefone and celular are aliased, so the
    // declarations below use nomefuncionario, telefone01 and telefone02.
    QFuncionarioLogado = novaConsulta(
        DBPostgres, this, QStringLiteral("QFuncionarioLogado"),
        QStringLiteral(
            "select f.codfuncionario, f.codcidade, f.nome as nomefuncionario, f.cpf, f.rg, f.logradouro, "
            "f.numero, f.bairro, f.cep, f.telefone as telefone01, f.celular as telefone02, f.email, "
            "f.datanascimento, f.usuario, f.senha, f.administrador, f.restauranteimprimirfechamentoembranco "
            "from funcionario f where f.usuario = :usuario and f.senha = :senha"));
    QFuncionarioLogado->SetReadOnly(true);
    QFuncionarioLogado->DeclaraCampo(QStringLiteral("codfuncionario"), TTipoCampo::ftInteger).SetAutoIncrement(true);
    texto(QFuncionarioLogado, "nomefuncionario", 41);
    texto(QFuncionarioLogado, "cpf", 18);
    texto(QFuncionarioLogado, "logradouro", 41);
    texto(QFuncionarioLogado, "numero", 10);
    texto(QFuncionarioLogado, "bairro", 41);
    texto(QFuncionarioLogado, "cep", 9);
    texto(QFuncionarioLogado, "telefone01", 14);
    texto(QFuncionarioLogado, "telefone02", 14);
    texto(QFuncionarioLogado, "email", 100);

    // arg puts the column list into the statement. With no join condition, configuracao and
    // configuracao2 are crossed: one row in each gives one row, two rows in configuracao2 would
    // give two rows per configuracao row.
    QConfiguracao = novaConsulta(DBPostgres, this, QStringLiteral("QConfiguracao"),
                                 QStringLiteral("select %1 from configuracao c1, configuracao2 c2")
                                     .arg(QString::fromLatin1(ColunasConfiguracao)));
    // Read-only and without declared fields, so every field keeps the type the result gives it.
    QConfiguracao->SetReadOnly(true);

    // Settings are kept per employee and form name; a form never saved for that employee gives no
    // row, and a new row gets the sequence value, an empty formulario and 0 as
    // codigoultimaordenacao.
    QConfiguracaoFormulario = novaConsulta(
        DBPostgres, this, QStringLiteral("QConfiguracaoFormulario"),
        QStringLiteral("select codconfiguracaoformulario, codfuncionario, formulario, codigoultimaordenacao "
                       "from configuracaoformulario "
                       "where codfuncionario = :codfuncionario and formulario = :formulario"));
    QConfiguracaoFormulario->SetCachedUpdates(true);
    QConfiguracaoFormulario->SetDefaultValues(true);
    {
        TCampo& c = QConfiguracaoFormulario->DeclaraCampo(QStringLiteral("codconfiguracaoformulario"), TTipoCampo::ftInteger);
        c.SetAutoIncrement(true);
        c.SetDefaultExpression(
            QStringLiteral("nextval('configuracaoformulario_codconfiguracaoformulario_seq'::regclass)"));
        TCampo& f = QConfiguracaoFormulario->DeclaraCampo(QStringLiteral("formulario"), TTipoCampo::ftString, 50);
        f.SetDefaultExpression(QStringLiteral("''"));
        QConfiguracaoFormulario->DeclaraCampo(QStringLiteral("codigoultimaordenacao")).SetDefaultExpression(QStringLiteral("0"));
    }

    // Lists are looked up by the owning form setting and the list name; lista holds the saved
    // layout as a blob and ordenacao its sort text up to 255 characters.
    QListasFormulario = novaConsulta(
        DBPostgres, this, QStringLiteral("QListasFormulario"),
        QStringLiteral("select configuracaoformulariolistas, codconfiguracaoformulario, nomelista, lista, "
                       "tamanhofonte, ordenacao, negrito from configuracaoformulariolistas "
                       "where codconfiguracaoformulario = :codconfiguracaoformulario and nomelista = :nomelista"));
    QListasFormulario->SetCachedUpdates(true);
    QListasFormulario->SetDefaultValues(true);
    {
        // New list rows take their key from the sequence of configuracaoformulariolistas.
        TCampo& c = QListasFormulario->DeclaraCampo(QStringLiteral("configuracaoformulariolistas"), TTipoCampo::ftInteger);
        c.SetAutoIncrement(true);
        c.SetDefaultExpression(QStringLiteral(
            "nextval('configuracaoformulariolistas_configuracaoformulariolistas_seq'::regclass)"));
        texto(QListasFormulario, "nomelista", 100);
        texto(QListasFormulario, "ordenacao", 255);
        QListasFormulario->DeclaraCampo(QStringLiteral("lista"), TTipoCampo::ftBlob);
        QListasFormulario->DeclaraCampo(QStringLiteral("tamanhofonte"), TTipoCampo::ftInteger);
        // negrito defaults to false for a new list row.
        QListasFormulario->DeclaraCampo(QStringLiteral("negrito"), TTipoCampo::ftBoolean)
            .SetDefaultExpression(QStringLiteral("false"));
    }

    // An insert with eight named parameters; each of them is given its value by the caller before
    // execution.
    QInsereHistoricoRegistro = novaConsulta(
        DBPostgres, this, QStringLiteral("QInsereHistoricoRegistro"),
        QStringLiteral("insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, "
                       "sequenciaregistro, informacoes, tipoalteracao) values (:codfuncionario, :datahora, "
                       ":modulo, :tabelabanco, :codregistro, :sequenciaregistro, :informacoes, :tipoalteracao)"));

    // Created with no statement: callers set the SQL text before each use.
    QExecutaComando = novaConsulta(DBPostgres, this, QStringLiteral("QExecutaComando"), QString());

    // Rows come back ordered by posicao, so the fields of a sort order arrive in their place
    // order.
    QCamposOrdenacao = novaConsulta(
        DBPostgres, this, QStringLiteral("QCamposOrdenacao"),
        QStringLiteral("select codordenacaocampo, codordenacao, campo, caption, decrescente, posicao "
                       "from ordenacaocampo where codordenacao = :codordenacao order by posicao"));
    QCamposOrdenacao->DeclaraCampo(QStringLiteral("codordenacaocampo"), TTipoCampo::ftInteger).SetAutoIncrement(true);
    texto(QCamposOrdenacao, "campo", 150);
    texto(QCamposOrdenacao, "caption", 150);
    QCamposOrdenacao->DeclaraCampo(QStringLiteral("decrescente"), TTipoCampo::ftBoolean);
    QCamposOrdenacao->DeclaraCampo(QStringLiteral("posicao"), TTipoCampo::ftInteger);

    // PostgreSQL folds the unquoted names to lower case, reading column versao of table dadospaf,
    // which is why the field below is declared as versao.
    QDadosPAF = novaConsulta(DBPostgres, this, QStringLiteral("QDadosPAF"), QStringLiteral("SELECT VERSAO FROM DADOSPAF"));
    QDadosPAF->SetCachedUpdates(true);
    QDadosPAF->SetDefaultValues(true);
    {
        // The version is text of up to 45 characters and cannot be edited through this query.
        TCampo& v = QDadosPAF->DeclaraCampo(QStringLiteral("versao"), TTipoCampo::ftString, 45);
        v.SetReadOnly(true);
    }
}

TDMConexao::~TDMConexao() {
    // DMConexao is cleared only when it points at this instance, so destroying another TDMConexao
    // leaves the global as it is.
    if (DMConexao == this) DMConexao = nullptr;
}
