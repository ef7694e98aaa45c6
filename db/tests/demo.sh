#!/usr/bin/env bash
# The demo databases of scripts/run over a cluster in a temporary folder and
# a copy of db/: the first run builds the template and the demo databases
# (from db/ as it stood before fichierimporte kept the identity of its
# files); after a change to a file of db/ the template is rebuilt while the
# demo databases, which may hold a user's data, are kept with a notice and
# brought up to date by db/miseajour.sql (their table then as a fresh load
# makes it, their rows kept); a run without change rebuilds nothing;
# ZYL_RECREE_DEMO=1 recreates them.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

racine=$(mktemp -d /tmp/zyldemo.XXXXXX)
chmod 0755 "$racine"  # the server's user goes through it
export ZYL_PGDATA=$racine/pgdata ZYL_PGPORT=5432 ZYL_DB_DIR=$racine/db
unset ZYL_RECREE_DEMO
cp -r "$ZYL_ROOT/db" "$ZYL_DB_DIR"
# The schema of version 3: fichierimporte without the identity of its files.
sed -i -e '/^    appareil  /d' -e '/^    inode  /d' -e '/^    naissance  /d' -e '/^    generation  /d' \
  -e 's/^\(    dateimport .*now()\),$/\1/' "$ZYL_DB_DIR/00_base.sql"
sed -i "s/('version', '8')/('version', '3')/" "$ZYL_DB_DIR/90_reference.sql"
# Nor the mark of the closings on their notes, nor the file they claimed and its folder.
sed -i -e '/^    -- The mark of the closing/,/^    dossiercloture  /d' -e '/^CREATE INDEX lv_jetoncloture /d' \
  -e '/^-- The DISPOR file names the closings/d' -e '/^CREATE INDEX lv_fichiercloture /d' \
  -e 's/^\(    ges  *integer\),$/\1/' "$ZYL_DB_DIR/30_lv.sql"
# The self-test checks the current schema.
rm "$ZYL_DB_DIR/tests/verifie.sql"
arrete() {
  zyl_as_postgres "$ZYL_PG_BIN/pg_ctl" -D "$ZYL_PGDATA" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$racine"
}
trap arrete EXIT

# The cluster as scripts/run makes it, without waiting for the disk.
mkdir -p "$ZYL_PGDATA"
[ "$(id -u)" -eq 0 ] && chown postgres: "$ZYL_PGDATA"
zyl_as_postgres "$ZYL_PG_BIN/initdb" -D "$ZYL_PGDATA" -E UTF8 --locale=C.UTF-8 -A trust -U postgres >/dev/null
zyl_as_postgres sh -c "printf 'local all postgres trust\n' > '$ZYL_PGDATA/pg_hba.conf'"
zyl_write_server_conf "$ZYL_PGDATA" "$ZYL_PGDATA" "$ZYL_PGPORT" ""
printf 'fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n' >> "$ZYL_PGDATA/postgresql.conf"

sortie=$racine/sortie
lance() {
  "$ZYL_ROOT/scripts/run" --bases > "$sortie" 2>&1 || { cat "$sortie"; zyl_die "scripts/run --bases failed"; }
}
dit() { grep -qF -- "$1" "$sortie" || { cat "$sortie"; zyl_die "scripts/run did not say: $1"; }; }
taire() { ! grep -qF -- "$1" "$sortie" || { cat "$sortie"; zyl_die "scripts/run said: $1"; }; }
demo() { psql -X -At -h "$ZYL_PGDATA" -p "$ZYL_PGPORT" -U postgres "$@"; }
pg_dump=$ZYL_PG_BIN/pg_dump
[ -x "$pg_dump" ] || pg_dump=pg_dump
# The table of imported files and its sequence as a load leaves them (the
# random key of the dump's \restrict guard masked).
table_fichiers() {
  "$pg_dump" -h "$ZYL_PGDATA" -p "$ZYL_PGPORT" -U postgres --schema-only --no-owner --no-privileges \
    -t public.fichierimporte -t public.cle_fichierimporte -d "$1" | sed -E 's/^\\(un)?restrict .*/\\\1restrict <clé>/'
}
# The columns of the notes and the indexes of the closings' mark and files.
table_lv() {
  demo -d "$1" -c "SELECT string_agg(column_name || ' ' || data_type, ', ' ORDER BY ordinal_position)
                   FROM information_schema.columns WHERE table_schema = 'public' AND table_name = 'lv'"
  demo -d "$1" -c "SELECT indexdef FROM pg_indexes WHERE schemaname = 'public'
                   AND indexname IN ('lv_jetoncloture', 'lv_fichiercloture') ORDER BY indexname"
}

lance
dit "template zyl_modele built"
dit "creating the carrier database zyl"
dit "creating the multi-carrier shipper database zylmt"
taire "NOTICE"
demo -d zyl -c "CREATE TABLE donnees_utilisateur (x integer); INSERT INTO donnees_utilisateur VALUES (1)" >/dev/null
[ -z "$(demo -d zyl -c "SELECT 1 FROM information_schema.columns WHERE table_name = 'fichierimporte' AND column_name = 'inode'")" ] ||
  zyl_die "the first run did not build the older schema"
[ -z "$(demo -d zyl -c "SELECT 1 FROM information_schema.columns WHERE table_name = 'lv' AND column_name IN ('jetoncloture', 'fichiercloture', 'dossiercloture')")" ] ||
  zyl_die "the first run built the closings' mark"
# Databases made before a round's open batch had its function of its own.
for base in zyl zylmt; do
  demo -d "$base" -c "DROP FUNCTION exp.consignation_ouverte(integer)" >/dev/null
done
demo -d zyl -c "INSERT INTO fichierimporte(programme, nom, taille, empreinte, lignesimportees, lignesrejetees)
                VALUES ('kaldun', '/srv/imports/jour.csv', 120, repeat('a', 64), 12, 0)" >/dev/null

# The suite's role: no superuser, the rights on the data of both databases,
# asked for its password over the socket (the cluster above was made as an
# earlier scripts/run made them, without that line).
droits() {
  local droit
  for droit in SELECT INSERT UPDATE DELETE; do
    [ "$(demo -d "$1" -c "SELECT has_table_privilege('zylsuite', '$2', '$droit')")" = t ] ||
      zyl_die "zylsuite lacks $droit on $2 in $1"
  done
}
[ "$(demo -d postgres -c "SELECT rolsuper OR rolcreatedb OR rolcreaterole FROM pg_roles WHERE rolname = 'zylsuite'")" = f ] ||
  zyl_die "zylsuite is missing or has administration rights"
droits zyl public.lv
droits zyl facture.facture
droits zylmt exp.ot
[ "$(demo -d zyl -c "SELECT has_function_privilege('zylsuite', 'nextnumero(text)', 'EXECUTE')")" = t ] ||
  zyl_die "zylsuite cannot draw numbers"
grep -qxF 'local all zylsuite scram-sha-256' "$ZYL_PGDATA/pg_hba.conf" || zyl_die "pg_hba.conf lacks the role's line"

# The current schema, and one more change.
cp "$ZYL_ROOT/db/00_base.sql" "$ZYL_ROOT/db/30_lv.sql" "$ZYL_ROOT/db/90_reference.sql" "$ZYL_DB_DIR/"
cp "$ZYL_ROOT/db/tests/verifie.sql" "$ZYL_DB_DIR/tests/"
echo "-- changed" >> "$ZYL_DB_DIR/95_demo.sql"
lance
dit "the schema in db/ changed since the template zyl_modele was built: rebuilding it"
dit "template zyl_modele built"
dit "bringing zyl up to date with db/miseajour.sql"
dit "bringing zylmt up to date with db/miseajour.sql"
dit "NOTICE: the demo database(s) zyl zylmt were made from an older schema"
dit "ZYL_RECREE_DEMO=1 scripts/run"
taire "creating the carrier database"
[ "$(demo -d zyl -c "SELECT x FROM donnees_utilisateur")" = 1 ] || zyl_die "the user's data in zyl was lost"
demo -d postgres -c "CREATE DATABASE zyl_frais TEMPLATE zyl_modele" >/dev/null
for base in zyl zylmt; do
  diff -u <(table_fichiers zyl_frais) <(table_fichiers "$base") ||
    zyl_die "fichierimporte of $base brought up to date is not the table of a fresh load"
  diff -u <(table_lv zyl_frais) <(table_lv "$base") ||
    zyl_die "lv of $base brought up to date is not the table of a fresh load"
  for fonction in exp.cle_tournee exp.verrouille_tournee exp.cle_adresse exp.verrouille_adresse exp.tournee_de \
    exp.adresse_trouvee exp.adresse_de base.adresse_libre_de exp.verrouille_adresses exp.verrouille_tournees exp.consignation_ouverte \
    exp.importe_um; do
    diff -u <(demo -d zyl_frais -c "SELECT pg_get_functiondef('$fonction'::regproc)") \
      <(demo -d "$base" -c "SELECT pg_get_functiondef('$fonction'::regproc)") ||
      zyl_die "$fonction of $base brought up to date is not the function of a fresh load"
  done
  [ "$(demo -d "$base" -c "SELECT valeur FROM parametres WHERE cle = 'version'")" = 8 ] ||
    zyl_die "$base is not at version 8"
done
demo -d postgres -c "DROP DATABASE zyl_frais" >/dev/null
[ "$(demo -d zyl -c "SELECT nom || ' ' || lignesimportees || ' ' || num_nulls(appareil, inode, naissance, generation) FROM fichierimporte")" = \
  "/srv/imports/jour.csv 12 4" ] || zyl_die "the rows of fichierimporte in zyl were not kept as they were"

lance
taire "template zyl_modele built"
taire "rebuilding"
dit "NOTICE: the demo database(s) zyl zylmt"

ZYL_RECREE_DEMO=1 lance
taire "template zyl_modele built"
dit "dropping zyl, made from an older schema"
dit "creating the carrier database zyl"
dit "creating the multi-carrier shipper database zylmt"
taire "NOTICE"
[ -z "$(demo -d zyl -c "SELECT 1 FROM pg_tables WHERE tablename = 'donnees_utilisateur'")" ] ||
  zyl_die "zyl was not recreated"
[ "$(demo -d zylmt -c "SHOW search_path")" = "base, exp, ihm, public" ] || zyl_die "zylmt lost its search path"
droits zyl public.lv
[ "$(grep -cxF 'local all zylsuite scram-sha-256' "$ZYL_PGDATA/pg_hba.conf")" = 1 ] || zyl_die "the role's line was added twice"
echo "demo.sh: passed"
