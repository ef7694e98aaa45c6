#!/bin/sh
# The demo's command after each closing (chargeur.xml, dispor/script). The
# closing runs it with no file name, after every closing, even one that
# wrote no file: it sends every DISPOR file of the DISPOR folder not sent
# yet, each once. A carrier's installation sends the file to the carrier
# here; the demo's sending is a line naming the file, on its output (the
# closing's progress window and the host's log show it) and in
# logs/envois-dispor.log of the data root. A file sent is then set aside in
# the folder's "envoyes", so that no later run sends it again.
#
# The DISPOR folder is the one the closing writes into: dispor/dossier of
# the data root's conf/chargeur.xml (what "Paramètres" changes), read as
# the program reads it: '\' as '/', a relative path from the current
# folder, which the closing hands on to its command; with no value, the
# current folder itself, where the closing then writes.
#
# Only "dispor" + 14 digits + ".edi" files are sent; names that begin with
# "." (files still being written, claims of a name) are left alone. Two
# runs at once never send one file twice: each takes a file by a rename
# into a folder of its own (".envoi." + a random name), which only one of
# them can make. Each run holds a lock (flock) on the file ".verrou" of its
# folder for its whole life, which the system lets go when the run ends,
# however it ends. Once a file is sent, the run's folder says so
# (".envoye", the file's name), beside the length its data root's log had
# when the file was taken and that log's path (".depuis"). A folder whose
# lock can be taken was left by a run that ended before it had set aside
# what it took: the next run, of this data root or of another one sharing
# the DISPOR folder, sends what that folder does not say was sent (nor,
# for a run of the same data root, the log names since it was taken), and
# sets it aside.
#
# Exit code 0 when every file found was sent and set aside (or none was
# found), 1 otherwise, each failure in an ERREUR line on the error output.
set -u
racine=$(cd "$(dirname "$0")/.." && pwd)
parametres=$racine/conf/chargeur.xml
journal=$racine/logs/envois-dispor.log
code=0

erreur() {
  echo "ERREUR $*" >&2
  code=1
}

# The DISPOR folder of the settings, followed by an "x" (kept whatever the
# path ends with); an ERREUR line and exit 1 when the file cannot be read.
# A settings file that is not there reads as empty, as for the program.
dossier=$(
  python3 - "$parametres" <<'PY'
import sys
import xml.etree.ElementTree as ET

fichier = sys.argv[1]
try:
    racine = ET.parse(fichier).getroot()
except FileNotFoundError:
    racine = None
except (OSError, ET.ParseError) as e:
    print("ERREUR Le fichier de paramètres %s ne peut être lu : %s" % (fichier, e), file=sys.stderr)
    sys.exit(1)
valeur = ""
# The first "dispor" of the root, then its first "dossier": the program's keys.
section = racine.find("dispor") if racine is not None else None
cle = section.find("dossier") if section is not None else None
if cle is not None and cle.text:
    valeur = cle.text
if valeur[1:2] == ":" and valeur[:1].isascii() and valeur[:1].isalpha() or valeur.startswith("\\\\"):
    # A drive letter or a share: the program takes it as it stands.
    dossier = valeur
else:
    dossier = ""
    for c in valeur.replace("\\", "/"):
        if c != "/" or not dossier.endswith("/"):
            dossier += c
    if len(dossier) > 1:
        dossier = dossier.rstrip("/")
if not dossier:
    dossier = "."
elif dossier.startswith("-"):
    dossier = "./" + dossier
sys.stdout.buffer.write(dossier.encode("utf-8") + b"x")
PY
) || exit 1
dossier=${dossier%x}
if [ ! -e "$dossier" ] && [ ! -L "$dossier" ]; then
  erreur "Le dossier DISPOR $dossier (dispor/dossier de $parametres) n'existe pas."
  exit 1
elif [ ! -d "$dossier" ]; then
  erreur "Le dossier DISPOR $dossier (dispor/dossier de $parametres) n'est pas un dossier."
  exit 1
elif ! ls -A -- "$dossier" >/dev/null 2>&1; then
  erreur "Le dossier DISPOR $dossier (dispor/dossier de $parametres) ne peut être lu."
  exit 1
fi
envoyes=$dossier/envoyes

# The log's length now: where a file taken now can first be named.
longueur_du_journal() {
  if [ -f "$journal" ]; then wc -c < "$journal" | tr -d ' '; else echo 0; fi
}

# Whether the log names the file as sent: from the byte given on, or
# anywhere when none is given.
journal_nomme() {
  [ -f "$journal" ] || return 1
  if [ -n "$2" ]; then tail -c "+$(($2 + 1))" "$journal"; else cat "$journal"; fi |
    awk -v nom="$1" '$3 == nom { vu = 1 } END { exit !vu }'
}

# Puts a file taken by a run into the folder's "envoyes", never over an
# earlier file of the same name (a closing of another database writing into
# the folder, or a file put there by hand, may bring a name sent before). A
# run stopped between the link and the removal left the file in both.
met_de_cote() {
  cible=$envoyes/$2
  n=1
  # ln refuses a taken name: two runs never put two files under one.
  until ln "$1" "$cible" 2>/dev/null; do
    [ "$1" -ef "$cible" ] && break
    if [ ! -e "$cible" ] || [ "$n" -gt 1000 ]; then
      erreur "Le fichier DISPOR $2 envoyé ne peut être mis de côté dans $envoyes."
      return 1
    fi
    cible=$envoyes/$2.$n
    n=$((n + 1))
  done
  rm -f "$1"
}

# Sends one file: notes in this run's folder where the log stands and which
# log it is, takes the file there (a rename, which a second run then
# cannot make), logs it unless `deja` says it was sent (a file taken over
# from a stopped run), notes that it was sent, sets it aside. One file at
# a time in the run's folder: 1 when one stays there, and the run then
# takes no other.
envoie() {
  fichier=$1 nom=$2 deja=$3
  [ -z "$(ls -- "$prise")" ] || return 1
  rm -f "$prise/.envoye"
  if ! printf '%s\n%s\n' "$(longueur_du_journal)" "$journal" > "$prise/.depuis"; then
    erreur "Le fichier DISPOR $nom n'est pas envoyé : $prise ne peut être écrit."
    return 1
  fi
  if ! mv "$fichier" "$prise/$nom" 2>/dev/null; then
    # Gone: another run took it. Still there: this run cannot take it.
    if [ -e "$fichier" ]; then
      erreur "Le fichier DISPOR $fichier n'est pas envoyé : il ne peut être déplacé dans $prise."
    fi
    return 0
  fi
  if [ "$deja" != oui ]; then
    if ! printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$nom" >> "$journal"; then
      erreur "Le fichier DISPOR $nom n'est pas envoyé : $journal ne peut être écrit."
      # Back under its name for the next run, unless a file took it.
      ln "$prise/$nom" "$dossier/$nom" 2>/dev/null && rm -f "$prise/$nom"
      [ ! -e "$prise/$nom" ]
      return
    fi
    echo "Fichier DISPOR envoyé : $nom"
    envois=$((envois + 1))
  fi
  # Read by whoever takes this folder back, whatever its data root: the
  # log it would read may be another one.
  printf '%s\n' "$nom" > "$prise/.envoye" 2>/dev/null
  met_de_cote "$prise/$nom" "$nom"
}

# What a run that ended left in its folder, once its lock is taken (on
# descriptor 8, which its run, alive, holds): sent, or only set aside when
# the folder says it was sent, or, left by a run of this data root (or of
# an earlier command, which named no log), when the log names it since
# that run took it; the folder then goes. A run that is being born (its
# folder made, its lock not taken yet) makes itself another folder when it
# finds its own gone.
reprend() {
  laisse=$1
  # The lock file is made when missing: a folder of a run still being
  # born, or of an earlier command, which kept none.
  { command exec 8>>"$laisse/.verrou"; } 2>/dev/null ||
    { command exec 8<"$laisse/.verrou"; } 2>/dev/null || return 0
  if ! flock -n 8 || ! [ "$laisse/.verrou" -ef /dev/fd/8 ]; then
    # Alive, or ended and gone meanwhile.
    exec 8>&-
    return 0
  fi
  # Without ".depuis" (an earlier command's folder), the whole log is read.
  depuis= son_journal= lu=oui
  if [ -f "$laisse/.depuis" ]; then
    { read -r depuis; read -r son_journal; } < "$laisse/.depuis"
    case $depuis in '' | *[!0-9]*) depuis= ;; esac
    [ -z "$son_journal" ] || [ "$son_journal" = "$journal" ] || lu=
  fi
  envoye=
  [ ! -f "$laisse/.envoye" ] || read -r envoye < "$laisse/.envoye"
  for fichier in "$laisse"/*; do
    if [ ! -f "$fichier" ] || [ -L "$fichier" ]; then continue; fi
    nom=${fichier##*/}
    deja=
    if [ "$nom" = "$envoye" ] || { [ -n "$lu" ] && journal_nomme "$nom" "$depuis"; }; then deja=oui; fi
    envoie "$fichier" "$nom" "$deja" || break
  done
  if [ -z "$(ls -- "$laisse")" ]; then
    rm -f "$laisse/.depuis" "$laisse/.envoye" "$laisse/.verrou"
    rmdir "$laisse" 2>/dev/null
  fi
  exec 8>&-
}

mkdir -p "$envoyes" "$racine/logs" || { erreur "Le dossier $envoyes ne peut être créé."; exit 1; }
# This run's own folder: what it takes, nobody else sends. Made with the
# rights of the user's files, so that a user sharing the folder takes back
# what this run would leave.
prise=
essais=0
while [ -z "$prise" ]; do
  essais=$((essais + 1))
  dossier_prise=$dossier/.envoi.$(mktemp -u XXXXXXXXXX)
  if [ "$essais" -gt 20 ]; then
    erreur "Le dossier $dossier_prise ne peut être créé."
    exit 1
  fi
  mkdir "$dossier_prise" 2>/dev/null || continue
  # A run taking the folder back before this one holds its lock finds it
  # empty and removes it: another is made.
  { command exec 9>"$dossier_prise/.verrou"; } 2>/dev/null || continue
  if flock -w 30 9 && [ "$dossier_prise/.verrou" -ef /dev/fd/9 ]; then
    prise=$dossier_prise
  else
    exec 9>&-
    rmdir "$dossier_prise" 2>/dev/null
  fi
done
envois=0

for laisse in "$dossier"/.envoi.*; do
  if [ ! -d "$laisse" ] || [ -L "$laisse" ] || [ "$laisse" = "$prise" ]; then continue; fi
  reprend "$laisse"
done

for fichier in "$dossier"/dispor[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9].edi; do
  if [ ! -f "$fichier" ] || [ -L "$fichier" ]; then continue; fi
  envoie "$fichier" "${fichier##*/}" "" || break
done
# A file left in the folder (an ERREUR said why) goes to the next run.
if [ -z "$(ls -- "$prise")" ]; then
  rm -f "$prise/.depuis" "$prise/.envoye" "$prise/.verrou"
  rmdir "$prise" 2>/dev/null
fi

[ "$envois" -gt 0 ] || [ "$code" -ne 0 ] || echo "Aucun fichier DISPOR à envoyer."
exit "$code"
