# Shared by scripts/test, scripts/bench and scripts/run: the checkout, the
# defaults file, builds and the PostgreSQL clusters. Sourced, never run.

ZYL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
ZYL_PG_BIN=${ZYL_PG_BIN:-/usr/lib/postgresql/15/bin}

zyl_say() { printf '== %s\n' "$*"; }
zyl_die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# zyl_default NAME: the value of NAME in defauts.conf, read as data.
zyl_default() {
  local name=$1 line
  while IFS= read -r line || [ -n "$line" ]; do
    if [[ $line == "$name="* ]]; then
      printf '%s' "${line#*=}"
      return 0
    fi
  done < "$ZYL_ROOT/defauts.conf"
  zyl_die "defauts.conf has no $name"
}

# The password salt the seed digests the demo password with: the same value
# the programs use.
zyl_salt() {
  if [ -n "${ZYL_SEL_MOTDEPASSE:-}" ]; then printf '%s' "$ZYL_SEL_MOTDEPASSE"; else zyl_default ZYL_SEL_MOTDEPASSE; fi
}

# zyl_times_seconds < FILE: the processor seconds (user and system) of the
# waited-for children in the output of the shell's `times`.
zyl_times_seconds() {
  tail -1 | awk '{ t = 0; for (i = 1; i <= NF; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%d", t }'
}

# ZYL_JOBS caps the parallel jobs of builds and test runs.
zyl_jobs() { if [ -n "${ZYL_JOBS:-}" ]; then echo "$ZYL_JOBS"; else nproc 2>/dev/null || echo 2; fi; }

# ccache: paths relative to the checkout, so that clones in other folders
# share the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ZYL_ROOT}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# zyl_build DIR [cmake arguments...]: configure (once) and build everything.
zyl_build() {
  local dir=$1; shift
  cmake -S "$ZYL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(zyl_jobs)"
}

# zyl_build_programmes DIR: the tree for use (scripts/run, scripts/e2e):
# the programs, plug-ins, modules and tools, optimised with debug
# information, without sanitizers, tests or benchmarks. Every option is
# given, so that a tree configured otherwise before is set right.
zyl_build_programmes() {
  zyl_build "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYL_SANITIZE= -DZYL_BUILD_TESTS=OFF \
    -DZYL_BUILD_BENCHMARKS=OFF -DZYL_UNITY=ON
}

# Runs a command as the postgres user when we are root (the server refuses
# to run as root), as ourselves otherwise. As postgres it starts in /, which
# it can always enter (the checkout may be in a private folder): its
# arguments are absolute paths.
zyl_as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

zyl_free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# zyl_write_server_conf DATADIR SOCKETDIR PORT LISTEN: the settings every
# cluster of the suite runs with.
zyl_write_server_conf() {
  local data=$1 sockdir=$2 port=$3 listen=$4
  cat >> "$data/postgresql.conf" <<CONF

# Settings of the suite
unix_socket_directories = '$sockdir'
listen_addresses = '$listen'
port = $port
timezone = 'Europe/Paris'
datestyle = 'iso, dmy'
standard_conforming_strings = on
password_encryption = 'scram-sha-256'
CONF
}

# zyl_cluster_test_start: a throwaway cluster for one test run, in a short
# folder of its own; exports PGHOST, PGPORT, PGUSER and ZYL_TEST_PGTCPPORT.
zyl_cluster_test_start() {
  ZYL_PG_DIR=$(mktemp -d /tmp/zylpg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres: "$ZYL_PG_DIR"
  local data=$ZYL_PG_DIR/data port
  port=$(zyl_free_port)
  zyl_as_postgres "$ZYL_PG_BIN/initdb" -D "$data" -E UTF8 --locale=C.UTF-8 -A trust -U postgres >/dev/null
  printf 'local all postgres trust\nhost all all 127.0.0.1/32 scram-sha-256\n' > "$data/pg_hba.conf"
  zyl_write_server_conf "$data" "$ZYL_PG_DIR" "$port" 127.0.0.1
  cat >> "$data/postgresql.conf" <<CONF
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
  if [ -n "${ZYL_PG_LOG_STATEMENTS:-}" ]; then echo "log_statement = 'all'" >> "$data/postgresql.conf"; fi
  [ "$(id -u)" -eq 0 ] && chown postgres: "$data/pg_hba.conf" "$data/postgresql.conf"
  zyl_as_postgres "$ZYL_PG_BIN/pg_ctl" -D "$data" -l "$ZYL_PG_DIR/server.log" -w -t 60 start >/dev/null ||
    { cat "$ZYL_PG_DIR/server.log" >&2; zyl_die "the test cluster did not start"; }
  export PGHOST=$ZYL_PG_DIR PGPORT=$port PGUSER=postgres ZYL_TEST_PGTCPPORT=$port
  zyl_say "test cluster on $PGHOST port $PGPORT"
}

zyl_cluster_test_stop() {
  [ -n "${ZYL_PG_DIR:-}" ] || return 0
  zyl_as_postgres "$ZYL_PG_BIN/pg_ctl" -D "$ZYL_PG_DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$ZYL_PG_DIR"
  ZYL_PG_DIR=
}

zyl_psql() { PGOPTIONS="-c client_min_messages=warning" psql -X -q -v ON_ERROR_STOP=1 "$@"; }

# The folder of the schema scripts (charge.sql and what it includes);
# ZYL_DB_DIR points at another one.
zyl_db_dir() { printf '%s' "${ZYL_DB_DIR:-$ZYL_ROOT/db}"; }

# zyl_schema_digest: one digest of the names and contents of db/*.sql, the
# files a load reads; it names the schema a database was built from.
zyl_schema_digest() {
  (cd "$(zyl_db_dir)" && find . -maxdepth 1 -name '*.sql' -print0 | LC_ALL=C sort -z | xargs -0 sha256sum |
    sha256sum | cut -c1-64)
}

# zyl_database_digest NAME: the schema digest stored in the database's
# comment, empty when it has none (or the database does not exist).
zyl_database_digest() {
  psql -X -At -d postgres -c "SELECT substring(shobj_description(oid, 'pg_database') from 'schéma ([0-9a-f]{64})')
                              FROM pg_database WHERE datname = '$1'"
}

# zyl_mark_database NAME: records in the database's comment the digest of
# the schema it was built from.
zyl_mark_database() {
  zyl_psql -d postgres -c "COMMENT ON DATABASE $1 IS 'Base ZYL, schéma $(zyl_schema_digest)'"
}

# zyl_build_template: the database every test database is copied from, built
# from db/charge.sql in one go and checked by the schema self-test; its
# comment names the schema it was built from.
zyl_build_template() {
  local db sel
  db=$(zyl_db_dir)
  if [ ! -f "$db/charge.sql" ]; then
    zyl_say "no db/charge.sql: tests get empty databases"
    return 0
  fi
  sel=$(zyl_salt)
  # A template cannot be dropped as such.
  zyl_psql -d postgres \
    -c "DO \$\$ BEGIN IF EXISTS (SELECT 1 FROM pg_database WHERE datname = 'zyl_modele') THEN ALTER DATABASE zyl_modele WITH IS_TEMPLATE false; END IF; END \$\$" \
    -c "DROP DATABASE IF EXISTS zyl_modele WITH (FORCE)" -c "CREATE DATABASE zyl_modele TEMPLATE template0 ENCODING 'UTF8'"
  zyl_psql -v sel="$sel" -d zyl_modele -f "$db/charge.sql" >/dev/null
  if [ -f "$db/tests/verifie.sql" ]; then
    zyl_psql -v sel="$sel" -d zyl_modele -f "$db/tests/verifie.sql" >/dev/null
  fi
  zyl_mark_database zyl_modele
  zyl_psql -d postgres -c "ALTER DATABASE zyl_modele WITH IS_TEMPLATE true ALLOW_CONNECTIONS false"
  zyl_say "template zyl_modele built from db/charge.sql"
}
