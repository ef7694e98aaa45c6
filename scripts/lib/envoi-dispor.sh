#!/bin/sh
# The demo's command after a closing that wrote a DISPOR file (chargeur.xml,
# dispor/script). A carrier's installation sends the file to the carrier
# here; the demo only says which file it would send: on its output, which
# the closing's progress window and the host's log show, and in
# logs/envois-dispor.log of the data root. It changes nothing else.
racine=$(cd "$(dirname "$0")/.." && pwd)
fichier=$(ls -1t "$racine/dispor" 2>/dev/null | grep -v '\.tmp$' | head -n 1)
if [ -z "$fichier" ]; then
  echo "Aucun fichier DISPOR à envoyer."
  exit 0
fi
echo "Fichier DISPOR prêt à envoyer : $fichier"
printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$fichier" >> "$racine/logs/envois-dispor.log"
