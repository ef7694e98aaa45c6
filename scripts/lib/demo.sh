# The demo's databases and data roots, shared by scripts/run (the user's
# demo) and scripts/e2e (the same demo on a throwaway cluster). Sourced after
# common.sh, never run. Every function works on the cluster of PGHOST and
# PGPORT as its superuser.

# zyl_demo_base NAME: a database made from the template and marked with
# the schema it was built from.
zyl_demo_base() {
  zyl_psql -d postgres -c "CREATE DATABASE $1 TEMPLATE zyl_modele"
  zyl_mark_database "$1"
}

# zyl_demo_role ROLE: the suite's role, made when missing: it logs in and
# nothing more.
zyl_demo_role() {
  zyl_psql -d postgres <<SQL
DO \$\$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '$1') THEN
    CREATE ROLE $1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE;
  END IF;
END \$\$;
SQL
}

# zyl_demo_droits ROLE BASE: the rights the programs need on the data of
# the database, given again at every call so that objects made since have
# them too.
zyl_demo_droits() {
  zyl_psql -d "$2" <<SQL
DO \$\$
DECLARE s text;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
           WHERE nspname NOT LIKE 'pg\_%' AND nspname <> 'information_schema' LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO $1', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA %I TO $1', s);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO $1', s);
    EXECUTE format('GRANT EXECUTE ON ALL ROUTINES IN SCHEMA %I TO $1', s);
  END LOOP;
END \$\$;
SQL
}

# zyl_demo_params FILE BASE SERVER PORT ROLE [GENERAL]: params.xml of a
# data root: the log settings, no opening or closing command, one base on
# that server (a host or a socket folder) and port, its password left to
# zylchiffre; GENERAL is XML added to the General section.
zyl_demo_params() {
  local fichier=$1 base=$2 serveur=$3 port=$4 role=$5 general=${6:-}
  cat > "$fichier" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<params.xml><General><NiveauLogMini>1</NiveauLogMini><TailleMaxiJournal>1000000</TailleMaxiJournal><MultiInstances>0</MultiInstances>$general</General><Scripts><Ouverture></Ouverture><Fermeture></Fermeture></Scripts><BDD><General><Defaut>$base</Defaut></General><Bases><$base><TypeBase>Postgres</TypeBase><Serveur>$serveur</Serveur><Fichier>$base</Fichier><Login>$role</Login><Password></Password><Port>$port</Port><CartographieBaseurl></CartographieBaseurl><SuiviBaseurl></SuiviBaseurl></$base></Bases></BDD><IHM><ImageFond></ImageFond><ImageFondEtendue>0</ImageFondEtendue><UniquementDest>0</UniquementDest><TelephoneHotline></TelephoneHotline></IHM></params.xml>
XML
}

# zyl_demo_chargeur FILE ZYLCHIFFRE [SECTIONS]: chargeur.xml of the shipper
# module: the demo sender's login and password (enciphered), closing
# offered, the names of the demo's report definitions; SECTIONS is XML
# added after them.
zyl_demo_chargeur() {
  local fichier=$1 chiffre=$2 sections=${3:-}
  cat > "$fichier" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<chargeur.xml><connexion><login>demo</login><motdepasse></motdepasse></connexion><encours><cloture>1</cloture></encours><etats><etiquette>etiquette.xml</etiquette><demandeEnlevement>demandeEnlevement.xml</demandeEnlevement><lv>lv.xml</lv><journal>journal.xml</journal><controleRamasse>controleRamasse.xml</controleRamasse></etats>$sections</chargeur.xml>
XML
  printf 'demo\n' | "$chiffre" "$fichier" connexion motdepasse
}

# zyl_demo_modeles ROOT: the list layouts and report templates the shipper
# module reads from the root's "listes" and "etats"; a file already there
# is the user's and stays.
zyl_demo_modeles() {
  local racine=$1 dossier fichier
  for dossier in listes etats; do
    mkdir -p "$racine/$dossier"
    for fichier in "$ZYL_ROOT"/modules/chargeur/donnees/"$dossier"/*.xml; do
      if [ -f "$fichier" ] && [ ! -e "$racine/$dossier/${fichier##*/}" ]; then
        cp "$fichier" "$racine/$dossier/"
      fi
    done
  done
}

# zyl_demo_mot_de_passe ROLE ZYLCHIFFRE PARAMS:BASE...: a new password,
# known to nobody: the role takes it, each params.xml keeps it enciphered
# under its base.
zyl_demo_mot_de_passe() {
  local role=$1 chiffre=$2 mot_de_passe cible
  shift 2
  mot_de_passe=$(python3 -c 'import secrets, string; a = string.ascii_letters + string.digits; print("".join(secrets.choice(a) for _ in range(32)))')
  zyl_psql -d postgres -v mdp="$mot_de_passe" <<SQL
ALTER ROLE $role WITH LOGIN PASSWORD :'mdp';
SQL
  for cible in "$@"; do
    printf '%s\n' "$mot_de_passe" | "$chiffre" "${cible%:*}" "BDD/Bases/${cible##*:}" Password
  done
}
