-- The base schema after this program's schema history: a company database
-- as the login leaves it (newest version recorded). Built from base.sql and
-- the program's own scripts, in version order; the update tests check that it
-- matches what the real runner produces.
\ir base.sql
\ir ../src/atualizacao/migracoes/0000.sql
\ir ../src/atualizacao/migracoes/0005.sql
\ir ../src/atualizacao/migracoes/0120.sql
\ir ../src/atualizacao/migracoes/0300.sql
\ir ../src/atualizacao/migracoes/0610.sql
\ir ../src/atualizacao/migracoes/0880.sql
\ir ../src/atualizacao/migracoes/1062.sql
\ir ../src/atualizacao/migracoes/1763.sql
UPDATE configuracao SET versaobanco = '1763';
