alter table configuracao2 add torvex_ip varchar(15);
alter table configuracao2 add torvex_porta integer default 0;
