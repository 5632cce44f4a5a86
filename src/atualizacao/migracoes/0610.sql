-- Per-user form and grid settings.
create table configuracaoformulario (
  codconfiguracaoformulario serial not null,
  codfuncionario integer,
  formulario varchar(50) default '',
  codigoultimaordenacao integer default 0,
  lista bytea,
  tamanhofonte integer,
  constraint pkconfiguracaoformulario primary key (codconfiguracaoformulario)
);
create index configuracaoformulario_codfuncionario_idx on configuracaoformulario (codfuncionario, formulario);

create table configuracaoformulariolistas (
  configuracaoformulariolistas serial not null,
  codconfiguracaoformulario integer,
  nomelista varchar(100),
  lista bytea,
  tamanhofonte integer,
  ordenacao varchar(255),
  negrito boolean default false,
  constraint pkconfiguracaoformulariolistas primary key (configuracaoformulariolistas),
  constraint fkconfiguracaoformulariolistas foreign key (codconfiguracaoformulario)
    references configuracaoformulario (codconfiguracaoformulario) on update no action on delete no action
);
create index configuracaoformulariolistas_codconfiguracaoformulario_idx
  on configuracaoformulariolistas (codconfiguracaoformulario, nomelista);
