-- Schema version columns.
alter table configuracao add column if not exists versaobanco varchar(20);
alter table emitente add column if not exists versaobanco varchar(20);
