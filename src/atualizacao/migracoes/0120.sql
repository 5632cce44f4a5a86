-- Record history of the registration modules.
create table historicoregistro (
  codhistoricoregistro serial not null,
  codfuncionario integer,
  datahora timestamp without time zone,
  modulo varchar(100) default '',
  tabelabanco varchar(100) default '',
  codregistro integer,
  sequenciaregistro integer,
  informacoes text,
  tipoalteracao varchar(50) default '',
  constraint pkhistoricoregistro primary key (codhistoricoregistro),
  constraint fkhistoricoregistrofuncionario foreign key (codfuncionario)
    references funcionario (codfuncionario) on update no action on delete no action
);
create index historicoregistro_codregistro_idx on historicoregistro (codregistro);
create index historicoregistro_codfuncionario_idx on historicoregistro (codfuncionario);
create index historicoregistro_modulo_idx on historicoregistro (modulo);
create index historicoregistro_sequenciaregistro_idx on historicoregistro (sequenciaregistro);
create index historicoregistro_tabelabanco_idx on historicoregistro (tabelabanco);
create index historicoregistro_tipoalteracao_idx on historicoregistro (tipoalteracao);
