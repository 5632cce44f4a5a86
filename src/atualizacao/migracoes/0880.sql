-- User-defined reports: definitions, columns, filters and sort columns.
create table relatorio (
  codrelatorio serial not null,
  nomerelatorio varchar(150),
  modulo varchar(150) default '',
  orientacao varchar(10) default 'Retrato',
  numerorelatorio integer,
  arquivorelatorio bytea,
  datarelatorio date,
  tabelamodulo varchar(150) default '',
  tamanhofonte integer default 10,
  zebrado boolean default true,
  constraint pkrelatorio primary key (codrelatorio)
);
create index relatorio_codrelatorio_idx on relatorio (codrelatorio);
create index relatorio_modulo_idx on relatorio (modulo);

create table relatoriocampo (
  codrelatoriocampo serial not null,
  codrelatorio integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  posicao integer,
  visivel boolean default false,
  largura double precision default 0,
  agrupar boolean default false,
  totalizar boolean default false,
  tipocampo varchar(30) default '',
  alinhamento varchar(15) default 'Esquerda',
  formula varchar(1000) default '',
  formato varchar(25) default 'Nenhuma',
  constraint pkrelatoriocampo primary key (codrelatoriocampo)
);
create index relatoriocampo_codrelatorio_idx on relatoriocampo (codrelatorio);
create index relatoriocampo_codrelatoriocampo_idx on relatoriocampo (codrelatoriocampo);

create table relatoriofiltro (
  codrelatoriofiltro serial not null,
  codrelatorio integer,
  filtro varchar(150) default '',
  campo varchar(150) default '',
  caption varchar(150) default '',
  valorpadrao varchar(150) default '',
  posicao integer,
  tipocampo varchar(30) default '',
  constraint pkrelatoriofiltro primary key (codrelatoriofiltro)
);
create index relatoriofiltro_codrelatorio_idx on relatoriofiltro (codrelatorio);
create index relatoriofiltro_codrelatoriofiltro_idx on relatoriofiltro (codrelatoriofiltro);

create table relatorioordenacao (
  codrelatorioordenacao serial not null,
  codrelatorio integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  decrescente boolean default false,
  posicao integer,
  constraint pkrelatorioordenacao primary key (codrelatorioordenacao)
);
create index relatorioordenacao_codrelatorio_idx on relatorioordenacao (codrelatorio);
create index relatorioordenacao_codrelatorioordenacao_idx on relatorioordenacao (codrelatorioordenacao);
