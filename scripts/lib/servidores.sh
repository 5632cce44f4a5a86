#!/usr/bin/env bash
# Throwaway PostgreSQL 15 and MariaDB servers for the tests, the benchmark and
# the demo. Each lives in a folder of its own on a free loopback port.
#
#   servidores.sh iniciar DIR [pg|my|ambos]   starts them and writes DIR/ambiente.sh
#   servidores.sh parar DIR                   stops them
#
# DIR/ambiente.sh exports PAVIK_PG_HOST, PAVIK_PG_PORTA, PAVIK_PG_USUARIO,
# PAVIK_PG_SENHA and, for MariaDB, PAVIK_MY_HOST, PAVIK_MY_PORTA,
# PAVIK_MY_USUARIO, PAVIK_MY_SENHA.
set -euo pipefail

PG_BIN=${PG_BIN:-/usr/lib/postgresql/15/bin}
SENHA_TESTE=${PAVIK_SENHA_TESTE:-senha_teste}

porta_livre() {
  python3 - <<'PY' 2>/dev/null || echo $((20000 + RANDOM % 20000))
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

iniciar_pg() {
  local dir=$1 porta
  porta=$(porta_livre)
  mkdir -p "$dir/pg"
  chown postgres:postgres "$dir" "$dir/pg" 2>/dev/null || true
  local pwfile="$dir/pg.senha"
  printf '%s\n' "$SENHA_TESTE" > "$pwfile"
  chown postgres "$pwfile" 2>/dev/null || true
  local como=()
  if [ "$(id -u)" = 0 ]; then como=(runuser -u postgres --); fi
  "${como[@]}" "$PG_BIN/initdb" -D "$dir/pg/dados" -U postgres --pwfile="$pwfile" \
      -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >"$dir/pg/initdb.log" 2>&1
  rm -f "$pwfile"
  cat >> "$dir/pg/dados/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $porta
unix_socket_directories = '$dir/pg'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 300
shared_buffers = 256MB
CONF
  # A stopped copy of the new cluster: the tests that need a server of their
  # own (tests/apoio/servidorproprio.h) start copies of it under proprios/.
  cp -a "$dir/pg/dados" "$dir/pg/modelo"
  mkdir -p "$dir/proprios"
  chmod 755 "$dir/proprios"
  "${como[@]}" "$PG_BIN/pg_ctl" -D "$dir/pg/dados" -l "$dir/pg/servidor.log" -w -t 60 start >/dev/null
  {
    echo "export PAVIK_PG_HOST=127.0.0.1"
    echo "export PAVIK_PG_PORTA=$porta"
    echo "export PAVIK_PG_USUARIO=postgres"
    echo "export PAVIK_PG_SENHA=$SENHA_TESTE"
    echo "export PAVIK_PG_SOCKET=$dir/pg"
    echo "export PAVIK_PG_BIN=$PG_BIN"
    echo "export PAVIK_PG_MODELO=$dir/pg/modelo"
    echo "export PAVIK_PG_PROPRIOS=$dir/proprios"
  } >> "$dir/ambiente.sh"
}

iniciar_my() {
  local dir=$1 porta
  porta=$(porta_livre)
  mkdir -p "$dir/my"
  local instala
  instala=$(command -v mariadb-install-db || command -v mysql_install_db)
  "$instala" --no-defaults --datadir="$dir/my/dados" --user="$(id -un)" \
      --auth-root-authentication-method=normal --skip-test-db >"$dir/my/install.log" 2>&1
  cat > "$dir/my/init.sql" <<SQL
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$SENHA_TESTE';
ALTER USER 'root'@'localhost' IDENTIFIED BY '$SENHA_TESTE';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  local servidor
  servidor=$(command -v mariadbd || command -v mysqld || echo /usr/sbin/mariadbd)
  "$servidor" --no-defaults --datadir="$dir/my/dados" --user="$(id -un)" \
      --bind-address=127.0.0.1 --port="$porta" --socket="$dir/my/mysqld.sock" \
      --pid-file="$dir/my/mysqld.pid" --init-file="$dir/my/init.sql" \
      --skip-log-bin --innodb-flush-log-at-trx-commit=0 --log-error="$dir/my/erro.log" \
      --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci &
  local i
  for i in $(seq 1 120); do
    if mariadb --no-defaults -h 127.0.0.1 -P "$porta" -uroot -p"$SENHA_TESTE" -e 'select 1' >/dev/null 2>&1; then
      break
    fi
    sleep 0.5
  done
  {
    echo "export PAVIK_MY_HOST=127.0.0.1"
    echo "export PAVIK_MY_PORTA=$porta"
    echo "export PAVIK_MY_USUARIO=root"
    echo "export PAVIK_MY_SENHA=$SENHA_TESTE"
  } >> "$dir/ambiente.sh"
}

parar() {
  local dir=$1 dados
  local como=()
  if [ "$(id -u)" = 0 ]; then como=(runuser -u postgres --); fi
  # The main server, and any server of a test process that was killed
  # before it could stop its own.
  for dados in "$dir/pg/dados" "$dir"/proprios/pg.*/dados; do
    if [ -f "$dados/postmaster.pid" ]; then
      "${como[@]}" "$PG_BIN/pg_ctl" -D "$dados" -m immediate stop >/dev/null 2>&1 || true
    fi
  done
  if [ -f "$dir/my/mysqld.pid" ]; then
    kill "$(cat "$dir/my/mysqld.pid")" 2>/dev/null || true
  fi
}

case "${1:-}" in
  iniciar)
    dir=${2:?pasta}; quais=${3:-ambos}
    mkdir -p "$dir"; : > "$dir/ambiente.sh"
    case $quais in pg|ambos) iniciar_pg "$dir";; esac
    case $quais in my|ambos) iniciar_my "$dir";; esac
    ;;
  parar) parar "${2:?pasta}" ;;
  *) echo "uso: $0 iniciar DIR [pg|my|ambos] | parar DIR" >&2; exit 2 ;;
esac
