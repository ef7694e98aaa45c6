# The demo's databases and data roots, shared by scripts/run (the user's
# demo) and scripts/e2e (the same demo on a throwaway cluster). Sourced after
# common.sh, never run. Every function works on the cluster of PGHOST and
# PGPORT as its superuser.

source "$(dirname "${BASH_SOURCE[0]}")/villes.sh"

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

# zyl_xml_texte TEXT: the text with &, < and > written as XML entities.
zyl_xml_texte() { printf '%s' "$1" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g'; }

# zyl_demo_params FILE BASE SERVER PORT ROLE PRINTER: params.xml of a data
# root: the log settings, no opening or closing command, one base on that
# server (a host or a socket folder) and port, its password left to
# zylchiffre, the printer of the reports that name none; every key the
# programs read, so that none is missing from the log's point of view.
zyl_demo_params() {
  local fichier=$1 base=$2 serveur port=$4 role=$5 imprimante
  serveur=$(zyl_xml_texte "$3")
  imprimante=$(zyl_xml_texte "$6")
  cat > "$fichier" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<params.xml><General><NiveauLogMini>1</NiveauLogMini><TailleMaxiJournal>1000000</TailleMaxiJournal><MultiInstances>0</MultiInstances><Imprimante>$imprimante</Imprimante></General><Scripts><Ouverture></Ouverture><Fermeture></Fermeture></Scripts><BDD><General><Defaut>$base</Defaut></General><Bases><$base><TypeBase>Postgres</TypeBase><Serveur>$serveur</Serveur><Fichier>$base</Fichier><Login>$role</Login><Password></Password><Port>$port</Port><CartographieBaseurl></CartographieBaseurl><SuiviBaseurl></SuiviBaseurl></$base></Bases></BDD><IHM><ImageFond></ImageFond><ImageFondEtendue>0</ImageFondEtendue><UniquementDest>0</UniquementDest><TelephoneHotline></TelephoneHotline></IHM></params.xml>
XML
}

# zyl_demo_chargeur FILE ZYLCHIFFRE ROOT: chargeur.xml of the shipper
# module: the demo sender's login and password (enciphered), the demo's
# report definitions, references shown, closing offered with the proforma
# journal besides the notes and flow journals, a DISPOR file written into
# ROOT/dispor at each closing and the demo's command after it
# (ROOT/scripts/envoi-dispor.sh), the history's export fields; every other
# key the module reads, with the value its absence would give.
zyl_demo_chargeur() {
  local fichier=$1 chiffre=$2 racine=$3 dispor script
  dispor=$(zyl_xml_texte "$racine/dispor")
  # The command goes through /bin/sh: the path quoted for it.
  script=$(zyl_xml_texte "/bin/sh '$(printf '%s' "$racine/scripts/envoi-dispor.sh" | sed "s/'/'\\\\''/g")'")
  cat > "$fichier" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<chargeur.xml><utiliseBAN>0</utiliseBAN><connexion><login>demo</login><motdepasse></motdepasse></connexion><etats><etiquette>etiquette.xml</etiquette><demandeEnlevement>demandeEnlevement.xml</demandeEnlevement><lv>lv.xml</lv><journal>journal.xml</journal><controleRamasse>controleRamasse.xml</controleRamasse><impressionDemandeEnlevement>1</impressionDemandeEnlevement></etats><encours><cloture>1</cloture><clotureFluxUnique>0</clotureFluxUnique><impressionJournalEnPlus>1</impressionJournalEnPlus><cleTriImpression></cleTriImpression></encours><dispor><generationCloture>1</generationCloture><dossier>$dispor</dossier><script>$script</script></dispor><operateur><present>0</present><autocomplete>0</autocomplete><obligatoire>0</obligatoire></operateur><marchandise><autocomplete>0</autocomplete><defaut></defaut></marchandise><reference><present>1</present><obligatoire>0</obligatoire><unique>0</unique><controle>0</controle></reference><poids><saisie>total</saisie><choixsaisie>0</choixsaisie><defaut>1000</defaut></poids><historique><limit>0</limit><champsExport>numero,flux,nbcolis,poidstotal</champsExport></historique><saisieLv><triDestinataire>nomcomplet</triDestinataire><fluxAutoSelect>0</fluxAutoSelect><tagConteneur>0</tagConteneur><autocompletionDestinataire>0</autocompletionDestinataire><tag2Ref>0</tag2Ref></saisieLv><carnet><modificationInterdite>0</modificationInterdite><export><champs></champs></export></carnet><pays><defaut>fr</defaut></pays></chargeur.xml>
XML
  printf 'demo\n' | "$chiffre" "$fichier" connexion motdepasse
}

# zyl_demo_modeles ROOT: the list layouts, report templates and message
# pictures the shipper module reads from the root's "listes", "etats" and
# "images" (the picture of the demo's welcome message, of type
# "Information"); a file already there is the user's and stays.
zyl_demo_modeles() {
  local racine=$1 dossier fichier
  for dossier in listes etats images; do
    mkdir -p "$racine/$dossier"
    for fichier in "$ZYL_ROOT"/modules/chargeur/donnees/"$dossier"/*.xml \
                   "$ZYL_ROOT"/modules/chargeur/donnees/"$dossier"/*.png; do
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

# zyl_demo_racines RACINES BUILD SERVER PORT ROLE BASE BASE_MT PRINTER: the
# demo's data roots in RACINES, as scripts/run installs them and as
# scripts/e2e runs on them: "pintral" for the host (database BASE) and,
# unless BASE_MT is empty, "tarvik" for the multi-carrier import (BASE_MT).
# Each gets its params.xml; the host's also chargeur.xml, the list layouts,
# report definitions and message pictures, the DISPOR folder and the command
# after it; both the city file of the build's zylvilles. A settings file
# already there is the user's: only the keys it lacks are added (and said).
# When the role has no password yet, or a params.xml was missing, a new
# password is drawn and written into every params.xml. Runs on the cluster
# of PGHOST and PGPORT.
zyl_demo_racines() {
  local racines=$1 build=$2 serveur=$3 port=$4 role=$5 base=$6 base_mt=$7 imprimante=$8
  local chiffre=$build/bin/zylchiffre villes=$build/bin/zylvilles hote=$racines/pintral multi=$racines/tarvik
  local renouvelle= defauts cibles=() fichier
  [ -x "$chiffre" ] || zyl_die "$chiffre is not built"
  [ -x "$villes" ] || zyl_die "$villes is not built"
  if [ -n "$(psql -X -At -d postgres -c "SELECT 1 FROM pg_authid WHERE rolname = '$role' AND rolpassword IS NULL")" ]; then
    renouvelle=1
  fi
  cibles=("$hote/conf/params.xml:$base")
  [ -n "$base_mt" ] && cibles+=("$multi/conf/params.xml:$base_mt")
  defauts=$(mktemp -d /tmp/zyldefauts.XXXXXX)
  (
    umask 077
    mkdir -p "$hote/conf" "$hote/logs" "$hote/dispor" "$hote/scripts"
    zyl_demo_params "$defauts/params.xml" "$base" "$serveur" "$port" "$role" "$imprimante"
    zyl_demo_chargeur "$defauts/chargeur.xml" "$chiffre" "$hote"
    if [ -n "$base_mt" ]; then
      mkdir -p "$multi/conf" "$multi/logs"
      zyl_demo_params "$defauts/params-mt.xml" "$base_mt" "$serveur" "$port" "$role" "$imprimante"
    fi
  )
  for fichier in "${cibles[@]%:*}"; do [ -f "$fichier" ] || renouvelle=1; done
  zyl_demo_complete "$defauts/params.xml" "$hote/conf/params.xml"
  zyl_demo_complete "$defauts/chargeur.xml" "$hote/conf/chargeur.xml"
  [ -z "$base_mt" ] || zyl_demo_complete "$defauts/params-mt.xml" "$multi/conf/params.xml"
  rm -rf "$defauts"
  zyl_demo_modeles "$hote"
  zyl_demo_envoi_dispor "$hote/scripts/envoi-dispor.sh"
  zyl_villes_installe "$hote" "$villes"
  [ -z "$base_mt" ] || zyl_villes_installe "$multi" "$villes"
  if [ -n "$renouvelle" ]; then
    # A new password, known to nobody: the role takes it, the settings
    # files keep it enciphered.
    zyl_say "a new password for the role $role, enciphered in the demo's settings"
    zyl_demo_mot_de_passe "$role" "$chiffre" "${cibles[@]}"
  fi
}

# zyl_demo_envoi_dispor FILE: the demo's command after a closing, installed
# when missing; a file already there is the user's and stays, unless it is
# one of the demo's own earlier commands as it was shipped: it is replaced
# (and said). The first sent only the newest file; the next two sent only
# the files of the root's "dispor", whatever folder the settings named,
# and judged a stopped run by its process number, which another process
# may have taken since; the one after judged a stopped run of another data
# root sharing the folder by its own log.
zyl_demo_envoi_dispor() {
  local fichier=$1 raison
  if [ -e "$fichier" ]; then
    case $(sha256sum < "$fichier" | cut -d' ' -f1) in
      e3ef3da049e0f9d0765e38ffedee39c0681fa077a9ca5535889cf58f7a113464)
        raison="sent only the newest DISPOR file" ;;
      dd19532fb0972335012f504aedc43864bb266f652fcbacc80481dd85259774ef | \
      fc8253e3d6fcd2e5f3f8a46fa22bcf76b2762a0aefb4f3c2e78b35b130a85097)
        raison="ignored the DISPOR folder of the settings and could leave a file unsent" ;;
      a7445a0cbdc4cda80da11ec6d018c213a84c64d0bbf2a1bd2300e159989f21c4)
        raison="could send a file again when two data roots share the DISPOR folder" ;;
      *) return 0 ;;
    esac
    zyl_say "replacing the demo's former command $fichier, which $raison"
  fi
  install -m 0755 "$ZYL_ROOT/scripts/lib/envoi-dispor.sh" "$fichier"
}

# zyl_demo_complete DEFAULTS FILE: FILE written from DEFAULTS when missing,
# else given the keys it lacks; says which.
zyl_demo_complete() {
  local ajoutes
  if [ ! -e "$2" ]; then
    zyl_say "writing $2"
  fi
  ajoutes=$(python3 "$ZYL_ROOT/scripts/lib/parametres.py" "$1" "$2") || zyl_die "$2 could not be completed"
  if [ -n "$ajoutes" ]; then
    zyl_say "keys added to $2: $(printf '%s' "$ajoutes" | tr '\n' ' ')"
  fi
}
