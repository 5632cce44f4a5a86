-- Saved sort orders of the list and search forms.
create table ordenacao (
  codordenacao serial not null,
  modulo varchar(150) default '',
  nomeordenacao varchar(200) default '',
  posicionainiciolista boolean default false,
  tipo varchar(30) default 'ordenacao',
  constraint pkordenacao primary key (codordenacao)
);
create index ordenacao_codordenacao_idx on ordenacao (codordenacao);
create index ordenacao_modulo_idx on ordenacao (modulo);

create table ordenacaocampo (
  codordenacaocampo serial not null,
  codordenacao integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  decrescente boolean default false,
  posicao integer,
  condicao varchar(10) default '',
  condicaovalor varchar(150) default '',
  constraint pkordenacaocampo primary key (codordenacaocampo),
  constraint fkordenacaocamposordenacao foreign key (codordenacao)
    references ordenacao (codordenacao) on update no action on delete no action
);
create index ordenacaocampo_codordenacao_idx on ordenacaocampo (codordenacao);
create index ordenacaocampo_codordenacaocampo_idx on ordenacaocampo (codordenacaocampo);
