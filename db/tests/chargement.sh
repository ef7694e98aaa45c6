#!/usr/bin/env bash
# Loads db/charge.sql twice into fresh databases, once from a UTF-8 client
# and once from a Latin-1 client (PGCLIENTENCODING=LATIN1), and compares
# them: the same schema (pg_dump --schema-only) and the same data, labels
# with accents included (dates of the moment aside).
# Needs the cluster of scripts/test (PGHOST, PGPORT, PGUSER).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"
[ -n "${PGHOST:-}" ] || zyl_die "PGHOST is not set: run through scripts/test"

pg_dump=$ZYL_PG_BIN/pg_dump
[ -x "$pg_dump" ] || pg_dump=pg_dump
work=$(mktemp -d)
utf8="zyl_t_charge_utf8_$$" latin1="zyl_t_charge_latin1_$$"
cleanup() {
  zyl_psql -d postgres -c "DROP DATABASE IF EXISTS $utf8 WITH (FORCE)" -c "DROP DATABASE IF EXISTS $latin1 WITH (FORCE)"
  rm -rf "$work"
}
trap cleanup EXIT

sel=$(zyl_salt)
for db in "$utf8" "$latin1"; do
  zyl_psql -d postgres -c "CREATE DATABASE $db TEMPLATE template0 ENCODING 'UTF8'"
done
PGCLIENTENCODING=UTF8 zyl_psql -v sel="$sel" -d "$utf8" -f "$ZYL_ROOT/db/charge.sql" >/dev/null
PGCLIENTENCODING=LATIN1 zyl_psql -v sel="$sel" -d "$latin1" -f "$ZYL_ROOT/db/charge.sql" >/dev/null

# The dumps name their database nowhere; dates of the load and the random
# key of the dump's \restrict guard are masked.
sansgarde() { sed -E 's/^\\(un)?restrict .*/\\\1restrict <clé>/'; }
for db in "$utf8" "$latin1"; do
  "$pg_dump" --schema-only --no-owner -d "$db" | sansgarde > "$work/$db.schema"
  "$pg_dump" --data-only --column-inserts --no-owner -d "$db" 2>"$work/$db.avertissements" | sansgarde |
    sed -E "s/'[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:.]+'/'<date>'/g" > "$work/$db.data"
done
diff -u "$work/$utf8.schema" "$work/$latin1.schema" || zyl_die "two loads give different schemas"
diff -u "$work/$utf8.data" "$work/$latin1.data" || zyl_die "a load from a Latin-1 client stores other data"
grep -q "Dépôt" "$work/$latin1.schema" || zyl_die "the label Dépôt is missing from the schema"
grep -q "Transports Démo" "$work/$latin1.data" || zyl_die "the carrier's name is missing from the data"
echo "chargement.sh: passed"
