#!/usr/bin/env python3
"""The suite's check of writes sent alone.

Every test runs with ZYL_ECRITURES_SEULES naming one folder, where the
PostgreSQL connector writes a line for each write a program sent alone,
outside a transaction of its own, with the call stack that sent it
(connectors/postgres/zyl/bd/EcrituresSeules.h). After the suite this check
reads them, names the code that sent each (addr2line), lists them, and
fails when one of the suite's own paths (not a test's own statement) sent
a write that the connector could not settle: one sent as it stands
("seule"), whose lost answer can neither be known nor sent again. A write
the connector ran in a transaction of its own and settled ("reglee") is
listed, never refused.

    ecritures_seules.py FOLDER SOURCE_ROOT

Exit 0 when no such write was found, 1 otherwise.
"""

import collections
import glob
import json
import os
import subprocess
import sys

# Where a frame is not the caller: the connector and the data layer's
# generic helpers that send what they are given, the test wrappers of a
# connection.
PASSE_PLATS = (
    "connectors/postgres/src/",
    "connectors/postgres/zyl/",
    "framework/data/src/Sgbd.cpp",
    "framework/data/zyl/bd/Sgbd.h",
    "framework/testing/zyl/test/SgbdCompteur.h",
    "framework/testing/src/SgbdEnregistreur.cpp",
)


def est_essai(source):
    """A test's own code, or the test support's."""
    parties = source.split("/")
    return any(p in ("tests", "testing", "benchmarks") for p in parties[:-1])


def symbolise(piles):
    """{(module, offset): [(function, source relative or absolute, line)...]}, innermost first."""
    par_module = collections.defaultdict(set)
    for pile in piles:
        for cadre in pile:
            if isinstance(cadre, list):
                par_module[cadre[0]].add(cadre[1])
    noms = {}
    for module, decalages in par_module.items():
        decalages = sorted(decalages)
        if not os.path.exists(module):
            continue
        sortie = subprocess.run(
            ["addr2line", "-e", module, "-f", "-C", "-i", "-a"],
            input="\n".join(decalages) + "\n",
            capture_output=True,
            text=True,
            check=False,
        ).stdout.splitlines()
        courant = None
        paires = []
        for ligne in sortie:
            if ligne.startswith("0x") and all(c in "0123456789abcdef" for c in ligne[2:]):
                # An address, then a (function, place) pair per inlined frame.
                courant = (module, int(ligne, 16))
                noms[courant] = []
                paires = []
            elif courant is not None:
                paires.append(ligne)
                if len(paires) == 2:
                    fonction, lieu = paires
                    source, _, numero = lieu.rpartition(":")
                    noms[courant].append((fonction, source, numero.split(" ")[0]))
                    paires = []
    # addr2line writes the address with its leading zeros: matched by value.
    return {(m, a): noms.get((m, int(a, 16)), []) for m, decs in par_module.items() for a in decs}


def cadres(pile, noms, racine):
    """The frames of a stack within the source tree, innermost first: (function, path, line)."""
    for cadre in pile:
        if isinstance(cadre, dict):  # already named (the check's own test)
            yield cadre["fonction"], cadre["source"], cadre.get("ligne", "0")
            continue
        for fonction, source, numero in noms.get((cadre[0], cadre[1]), []):
            source = os.path.normpath(source)
            if source.startswith(racine + os.sep):
                yield fonction, source[len(racine) + 1:], numero


def court(fonction):
    """The function's name without its parameters' types: f(…)."""
    fin = fonction.rstrip()
    suffixe = ""
    if fin.endswith(" const"):
        fin, suffixe = fin[:-6], " const"
    if not fin.endswith(")"):
        return fonction
    profondeur = 0
    for i in range(len(fin) - 1, -1, -1):
        if fin[i] == ")":
            profondeur += 1
        elif fin[i] == "(":
            profondeur -= 1
            if profondeur == 0:
                return fin[:i] + ("()" if i == len(fin) - 2 else "(…)") + suffixe
    return fonction


def appelant(pile, noms, racine):
    """The first frame of the tree outside the connector and the helpers that pass statements on."""
    for fonction, source, numero in cadres(pile, noms, racine):
        if not source.startswith(PASSE_PLATS):
            return fonction, source, numero
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    dossier, racine = sys.argv[1], os.path.normpath(os.path.abspath(sys.argv[2]))
    # One entry per kind, stack and statement's beginning.
    entrees = collections.Counter()
    for fichier in sorted(glob.glob(os.path.join(dossier, "*.jsonl"))):
        with open(fichier, encoding="utf-8", errors="replace") as f:
            for ligne in f:
                try:
                    e = json.loads(ligne)
                except json.JSONDecodeError:
                    continue
                pile = tuple(tuple(c) if isinstance(c, list) else json.dumps(c, sort_keys=True) for c in e["pile"])
                entrees[(e["sorte"], pile, e["instruction"][:120])] += 1

    piles = [[list(c) if isinstance(c, tuple) else json.loads(c) for c in pile] for _, pile, _ in entrees]
    noms = symbolise(piles)

    # By the code that sent them.
    liste = collections.defaultdict(lambda: [0, set()])
    for (sorte, pile, instruction), n in entrees.items():
        qui = appelant([list(c) if isinstance(c, tuple) else json.loads(c) for c in pile], noms, racine)
        lieu = "(inconnu)" if qui is None else f"{qui[1]}:{qui[2]} {court(qui[0])}"
        essai = qui is not None and est_essai(qui[1])
        cle = (sorte, essai, lieu)
        liste[cle][0] += n
        liste[cle][1].add(instruction)

    refusees = []
    print("Écritures envoyées seules, hors transaction, pendant la suite :")
    print("(reglee : dans une transaction du connecteur, son COMMIT réglé ; seule : envoyée telle quelle)")
    for (sorte, essai, lieu), (n, instructions) in sorted(liste.items()):
        origine = "essai" if essai else "suite"
        print(f"  {sorte:6} {origine:5} {n:6}  {lieu}")
        for instruction in sorted(instructions)[:3]:
            print(f"                      {instruction}")
        if sorte == "seule" and not essai:
            refusees.append(lieu)
    print(f"{sum(entrees.values())} écritures, {len(liste)} appelants.")
    if refusees:
        print("ERREUR écritures envoyées seules sans règlement sur les chemins de la suite : ni sûres à répéter, ni "
              "dans une transaction ; à mettre dans une transaction :")
        for lieu in refusees:
            print(f"  {lieu}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
