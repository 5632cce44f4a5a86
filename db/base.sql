-- Base schema of a company database, as the family's other programs leave it
-- before this program's migrations run. Used by the tests, the benchmark and
-- the demo. Objects that the migration list creates do not belong here.

SET client_min_messages = warning;

CREATE TABLE cidade (
    codcidade serial PRIMARY KEY,
    nomecidade varchar(41) NOT NULL DEFAULT '',
    uf char(2) NOT NULL DEFAULT '',
    codigomunicipio integer DEFAULT 0,
    codpais integer DEFAULT 1058,
    exterior boolean DEFAULT false,
    regiao varchar(50)
);

CREATE TABLE regimetributario (
    codregime serial PRIMARY KEY,
    nomeregime varchar(41) NOT NULL DEFAULT '',
    aliquota double precision DEFAULT 0
);

CREATE TABLE emitente (
    codemitente serial PRIMARY KEY,
    codcidade integer NOT NULL REFERENCES cidade(codcidade),
    codregime integer NOT NULL REFERENCES regimetributario(codregime),
    razaosocial varchar(60) NOT NULL DEFAULT '',
    nomefantasia varchar(41),
    responsavel varchar(41),
    cep varchar(9),
    logradouro varchar(41),
    numero varchar(10),
    complemento varchar(10),
    bairro varchar(41),
    telefone varchar(14),
    fax varchar(14),
    celular varchar(15),
    cnpjcpf varchar(18),
    inscricaoestadualrg varchar(20),
    inscricaomunicipal varchar(10),
    email varchar(100),
    site varchar(100),
    cnaeprimario varchar(10),
    cnaesecundario varchar(10),
    versaosistema varchar(20),
    versaobanco varchar(20),
    versaosintegra varchar(20),
    versaospedicms varchar(20),
    versaospedpiscofins varchar(20),
    versaopavikpdv varchar(20),
    cpfresponsavel varchar(18),
    cei varchar(12),
    farmacia boolean DEFAULT false
);

CREATE TABLE vcrtemitente (
    codvcrtemitente serial PRIMARY KEY,
    codemitente integer NOT NULL REFERENCES emitente(codemitente),
    crt integer DEFAULT 1
);

CREATE TABLE funcionario (
    codfuncionario serial PRIMARY KEY,
    codcidade integer REFERENCES cidade(codcidade),
    nome varchar(41) NOT NULL DEFAULT '',
    cpf varchar(18),
    rg varchar(20),
    logradouro varchar(41),
    numero varchar(10),
    bairro varchar(41),
    cep varchar(9),
    telefone varchar(14),
    celular varchar(14),
    email varchar(100),
    datanascimento date,
    usuario varchar(20),
    senha varchar(20),
    administrador boolean DEFAULT false,
    restauranteimprimirfechamentoembranco boolean DEFAULT false
);

-- Operations that an administrator authorised (who, when, which form).
CREATE TABLE operacaoadm (
    codoperacaoadm serial PRIMARY KEY,
    formulario varchar(100),
    codusuario integer,
    dataoperacao timestamp,
    tipooperacao varchar(100)
);

CREATE TABLE vendedor (
    codvendedor serial PRIMARY KEY,
    nome varchar(41) NOT NULL DEFAULT ''
);

CREATE TABLE pedido (
    codpedido serial PRIMARY KEY,
    acrescimo double precision DEFAULT 0,
    acrescimopedido double precision DEFAULT 0,
    cancelado boolean DEFAULT false,
    codmesa integer,
    codvendedor integer REFERENCES vendedor(codvendedor),
    dataemisao date,
    datahoraabertura timestamp,
    datahorafechamento timestamp,
    datasaida date,
    descontopedido double precision DEFAULT 0,
    exportado boolean DEFAULT false,
    fechado boolean DEFAULT false,
    horasaida varchar(5),
    localizacao varchar(10),
    numpessoas integer DEFAULT 0,
    troco double precision DEFAULT 0,
    valortotalcomissao double precision DEFAULT 0,
    valortotalnf double precision DEFAULT 0,
    valortotalproduto double precision DEFAULT 0,
    valortotalprod double precision DEFAULT 0,
    zerarcomissao boolean DEFAULT false,
    valortotalgeral double precision DEFAULT 0,
    situacao varchar(100),
    motivocancelamentopedido varchar(255),
    nomemesacliente varchar(100),
    codcliente integer,
    codvenda integer,
    cnpjcpf varchar(18),
    codcupomdesconto integer,
    valorcupomdesconto double precision DEFAULT 0,
    telefonecliente varchar(20),
    qtdrodizio integer DEFAULT 0,
    nomecliente2 varchar(100)
);

CREATE TABLE mesa (
    codmesa serial PRIMARY KEY,
    nome varchar(10) NOT NULL,
    status varchar(20) DEFAULT 'LIVRE',
    nomecliente varchar(100),
    fecharmesa boolean DEFAULT false,
    codpedido integer REFERENCES pedido(codpedido),
    dataultimoitem timestamp,
    telefonecliente varchar(20),
    nomecliente2 varchar(100)
);
CREATE INDEX mesa_nome_idx ON mesa (nome);
CREATE INDEX pedido_codmesa_idx ON pedido (codmesa);

CREATE TABLE producao_pendente_mesa (
    codmesa integer PRIMARY KEY,
    producaopendente boolean DEFAULT false
);

CREATE TABLE mesa_total_pago (
    codpedido integer PRIMARY KEY,
    totalpago double precision DEFAULT 0
);

CREATE TABLE dadospaf (
    versao varchar(45)
);

CREATE TABLE configuracao (
    codconfiguracao serial PRIMARY KEY,
    versaobanco varchar(20),
    supervisor boolean DEFAULT false,
    pdvsenhafecharoperador boolean DEFAULT false,
    zerarsuprimentoaofecharoperador boolean DEFAULT false,
    pdvgravasupsangrialivrocaixa boolean DEFAULT false,
    pdvcodplanocontasangria integer DEFAULT 0,
    pdvcodplanocontasuprimento integer DEFAULT 0,
    pdvusarsaldolivrocaixasangria boolean DEFAULT false,
    suprimentosangriacomsenha boolean DEFAULT false,
    senhaverificarsaldooperador boolean DEFAULT false,
    retiradadecaixaobrigatorio boolean DEFAULT false,
    valormaximocaixa double precision DEFAULT 0,
    suprimentosangria2vias boolean DEFAULT false,
    pdvcontasareceber boolean DEFAULT false,
    operadorrestaurante boolean DEFAULT false,
    pdvlogorelatorio bytea,
    linhacupomtroca01 varchar(100),
    linhacupomtroca02 varchar(100),
    linhacupomtroca03 varchar(100),
    naoimprimipromissoriapdv boolean DEFAULT false,
    pdvexibirlimiteclientepromissoria boolean DEFAULT false,
    pdvexibirsaldodevedorpromissoria boolean DEFAULT false,
    pdvpromissoriaprazomod02 boolean DEFAULT false,
    guiacontroleentrega boolean DEFAULT false,
    pdvperguntaimprimircupom boolean DEFAULT false,
    pdvperguntaimprimirdiretononao boolean DEFAULT false,
    pdvgerencialtrocosolidario boolean DEFAULT false,
    pdvtouch boolean DEFAULT false,
    pdvusacartaosenhaadm boolean DEFAULT false,
    pdvprefixocartao varchar(100),
    pdvvisualizarimpressoes boolean DEFAULT false,
    saircomesc boolean DEFAULT false,
    pdvdatanascimentoclienteobrigatoria boolean DEFAULT false,
    pdvtelefoneclienteobrigatorio boolean DEFAULT false,
    pdvdestacarclientebloqueadoaopesquisar boolean DEFAULT false,
    utilizarbaixaestoquerestaurante boolean DEFAULT false,
    restaurante boolean DEFAULT false,
    utilizabaixaautomaticacomposicao boolean DEFAULT false,
    prodbaixardireto boolean DEFAULT false,
    estoquenegativo boolean DEFAULT false,
    alertaquantidademaxima boolean DEFAULT false,
    reduziricmsbasepiscofins boolean DEFAULT false,
    pdvexibirdescontoacrescimoitem boolean DEFAULT false,
    pdvimprimiemumalinha boolean DEFAULT false,
    rel_danfcasasdecimais integer DEFAULT 0,
    salvarelatoriovendaspornfemovimentacao boolean DEFAULT false
);

-- Tables of the point-of-sale schema that the entity classes name.
CREATE TABLE cliente (
    codcliente serial PRIMARY KEY,
    razaosocialnome varchar(100),
    telefone varchar(20),
    email varchar(100)
);

CREATE TABLE venda (
    codvenda serial PRIMARY KEY,
    numeronf integer,
    dfe_status varchar(50)
);

CREATE TABLE produto (
    codproduto serial PRIMARY KEY,
    descricao varchar(50),
    preco double precision DEFAULT 0,
    tipo varchar(20),
    naocobrartaxa boolean DEFAULT false
);

CREATE TABLE produtopedido (
    sequencia serial PRIMARY KEY,
    codproduto integer REFERENCES produto(codproduto),
    codpedido integer REFERENCES pedido(codpedido),
    acrescimo double precision DEFAULT 0,
    codmesaorigem integer,
    codprodutopedido integer,
    codvendedor integer REFERENCES vendedor(codvendedor),
    datahoraimpressao timestamp,
    datahorainsercao timestamp,
    desconto double precision DEFAULT 0,
    imei varchar(200),
    observacoes varchar(200),
    prioridade varchar(1),
    quantidade double precision DEFAULT 0,
    referencia varchar(100),
    sequenciaapp integer,
    situacao varchar(13),
    totalproduto double precision DEFAULT 0,
    valortotal double precision DEFAULT 0,
    valorunitario double precision DEFAULT 0,
    sequenciaacrescimo integer,
    impressao varchar(1),
    motivocancelamento varchar(200),
    rodizio boolean DEFAULT false,
    baixouestoque boolean DEFAULT false,
    codproducao integer,
    quantidadeproduto double precision DEFAULT 0,
    codbaixar integer,
    voltouestoque boolean DEFAULT false,
    versaoapp varchar(20)
);

CREATE TABLE opcoesitens (
    codopcoesitens serial PRIMARY KEY,
    codgrupoopcoes integer,
    descricao varchar(100)
);

CREATE TABLE formapagamento (
    codformapagamento serial PRIMARY KEY,
    descricao varchar(50),
    restlivrocaixa boolean DEFAULT false,
    codplanodecontascaixa integer
);

CREATE TABLE pagamentoparcial (
    codpagamentoparcial serial PRIMARY KEY,
    codpedido integer REFERENCES pedido(codpedido),
    codformapagamento integer REFERENCES formapagamento(codformapagamento),
    valorpago double precision DEFAULT 0,
    nomepagador varchar(15),
    descformapgto varchar(50),
    horapagamento time,
    troco double precision DEFAULT 0,
    codentrega integer,
    datahorainsercao timestamp,
    cancelado boolean DEFAULT false,
    codmovimentoacumulado integer,
    codcaixa integer,
    imei varchar(200),
    codapp integer,
    codmovimentoapp integer,
    pay_cnpj varchar(20),
    pay_bandeira varchar(50),
    pay_cartao varchar(50),
    pay_operacao varchar(50),
    pay_valor varchar(20),
    pay_tipo varchar(50),
    pay_data varchar(20),
    pay_hora varchar(20),
    pay_nsu varchar(50),
    pay_aid varchar(50),
    pay_ns varchar(50),
    pay_parcelas varchar(10),
    pay_tipo_operacao varchar(50),
    vendrelpay_tipo varchar(20),
    pix_psp varchar(150),
    pix_chave varchar(150),
    pix_pagador varchar(150),
    pix_pagador_documento varchar(30),
    pix_endtoendid varchar(150),
    pix_txid varchar(150),
    sequenciaapp integer,
    pay_atk varchar(100),
    codrespostatef integer,
    tef boolean DEFAULT false,
    vinculado boolean DEFAULT false,
    pay_documentovinculado varchar(100)
);

INSERT INTO configuracao (versaobanco) VALUES ('');
