#!/usr/bin/env python3
"""The check of writes sent alone, on a record of its own: a write one of
the suite's paths sent as it stands fails it, naming that code; one the
connector settled, or a test's own statement, does not."""

import json
import os
import subprocess
import sys
import tempfile

VERIFICATEUR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ecritures_seules.py")


def cadre(fonction, source, ligne="1"):
    return {"fonction": fonction, "source": source, "ligne": ligne}


CONNECTEUR = cadre("zyl::bd::SgbdPostgres::ExecSQL", "connectors/postgres/src/SgbdPostgres.cpp")
FORMULAIRE = cadre("zyl::bavrin::commande::ajoute(boost::shared_ptr<zyl::bd::Sgbd> const&, int)",
                   "business/shipper/src/commande.cpp", "29")
ESSAI = cadre("ReprisesTest_X::TestBody", "connectors/postgres/tests/reprise_test.cpp", "12")


def verifie(ecritures):
    with tempfile.TemporaryDirectory() as dossier:
        with open(os.path.join(dossier, "1.jsonl"), "w", encoding="utf-8") as f:
            for sorte, pile in ecritures:
                f.write(json.dumps({"sorte": sorte, "programme": "p", "instruction": "INSERT INTO commande", "pile": pile})
                        + "\n")
        r = subprocess.run([sys.executable, VERIFICATEUR, dossier, "/racine"], capture_output=True, text=True)
        return r.returncode, r.stdout


def main():
    echecs = []
    cas = [
        ("settled on a path of the suite", [("reglee", [CONNECTEUR, FORMULAIRE])], 0),
        ("a test's own", [("seule", [CONNECTEUR, ESSAI])], 0),
        ("alone on a path of the suite", [("reglee", [CONNECTEUR, ESSAI]), ("seule", [CONNECTEUR, FORMULAIRE, ESSAI])],
         1),
    ]
    for nom, ecritures, attendu in cas:
        code, sortie = verifie(ecritures)
        if code != attendu:
            echecs.append(f"{nom}: exit {code}, {attendu} expected\n{sortie}")
        if "business/shipper/src/commande.cpp:29 zyl::bavrin::commande::ajoute(…)" not in sortie and "suite" in nom:
            echecs.append(f"{nom}: the caller is not named\n{sortie}")
        if attendu == 1 and "ERREUR" not in sortie:
            echecs.append(f"{nom}: no ERREUR line\n{sortie}")
    for echec in echecs:
        print(echec)
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
