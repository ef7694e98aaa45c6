#!/bin/sh
# The demo's command after each closing (chargeur.xml, dispor/script). The
# closing runs it with no file name, after every closing, even one that
# wrote no file: it sends every DISPOR file of the data root's "dispor"
# folder not sent yet, each once. A carrier's installation sends the file
# to the carrier here; the demo's sending is a line naming the file, on its
# output (the closing's progress window and the host's log show it) and in
# logs/envois-dispor.log of the data root. A file sent is then set aside in
# dispor/envoyes, so that no later run sends it again.
#
# Only "dispor" + 14 digits + ".edi" files are sent; names that begin with
# "." (files still being written, claims of a name) are left alone. Two
# runs at once never send one file twice: each takes a file by a rename
# into a folder of its own, which only one of them can make. A run that
# stopped after it took its files hands them on to the next run: back to
# the folder, or, once logged, set aside.
#
# Exit code 0 when every file found was sent and set aside (or none was
# found), 1 otherwise, each failure in an ERREUR line on the error output.
set -u
racine=$(cd "$(dirname "$0")/.." && pwd)
dossier=$racine/dispor
envoyes=$dossier/envoyes
journal=$racine/logs/envois-dispor.log
hote=$(uname -n)
code=0

erreur() {
  echo "ERREUR $*" >&2
  code=1
}

# Whether the log names the file as sent.
envoye() {
  [ -f "$journal" ] && grep -q " $1\$" "$journal"
}

# Puts a file taken by a run into dispor/envoyes, never over an earlier
# file of the same name (a closing of another database writing into the
# folder, or a file put there by hand, may bring a name sent before).
met_de_cote() {
  cible=$envoyes/$2
  n=1
  # ln refuses a taken name: two runs never put two files under one.
  until ln "$1" "$cible" 2>/dev/null; do
    if [ ! -e "$cible" ] || [ "$n" -gt 1000 ]; then
      erreur "Le fichier DISPOR $2 envoyé ne peut être mis de côté dans $envoyes."
      return 1
    fi
    cible=$envoyes/$2.$n
    n=$((n + 1))
  done
  rm -f "$1"
}

# Sends one file: takes it into this run's folder (a rename, which a
# second run then cannot make), logs it, sets it aside. A file a stopped
# run took and logged (`deja`) is only set aside. One file at a time in the
# run's folder, so that two files of one name never meet there.
envoie() {
  fichier=$1 nom=$2 deja=$3
  mv "$fichier" "$prise/$nom" 2>/dev/null || return 0
  if [ -z "$deja" ]; then
    if ! printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$nom" >> "$journal"; then
      erreur "Le fichier DISPOR $nom n'est pas envoyé : $journal ne peut être écrit."
      # Back under its name for the next run, unless a file took it.
      ln "$prise/$nom" "$dossier/$nom" 2>/dev/null && rm -f "$prise/$nom"
      return 0
    fi
    echo "Fichier DISPOR envoyé : $nom"
    envois=$((envois + 1))
  fi
  met_de_cote "$prise/$nom" "$nom"
}

mkdir -p "$envoyes" "$racine/logs" || { erreur "Le dossier $envoyes ne peut être créé."; exit 1; }
# This run's own folder: what it takes, nobody else sends.
prise=$dossier/.envoi.$hote.$$
mkdir "$prise" || { erreur "Le dossier $prise ne peut être créé."; exit 1; }
envois=0

# What a run of this machine that has ended left in its folder: set aside
# when the log names it as sent, sent otherwise.
for laisse in "$dossier"/.envoi."$hote".*; do
  if [ ! -d "$laisse" ] || [ "$laisse" = "$prise" ]; then continue; fi
  pid=${laisse##*.}
  case $pid in '' | *[!0-9]*) continue ;; esac
  kill -0 "$pid" 2>/dev/null && continue
  for fichier in "$laisse"/*; do
    [ -f "$fichier" ] || continue
    nom=${fichier##*/}
    if envoye "$nom"; then envoie "$fichier" "$nom" oui; else envoie "$fichier" "$nom" ""; fi
  done
  rmdir "$laisse" 2>/dev/null
done

for fichier in "$dossier"/dispor[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9].edi; do
  if [ ! -f "$fichier" ] || [ -L "$fichier" ]; then continue; fi
  envoie "$fichier" "${fichier##*/}" ""
done
rmdir "$prise" 2>/dev/null

[ "$envois" -gt 0 ] || [ "$code" -ne 0 ] || echo "Aucun fichier DISPOR à envoyer."
exit "$code"
