#!/usr/bin/env python3
"""Completes a settings file of the suite from the demo's defaults.

    parametres.py DEFAUTS FICHIER

FICHIER missing: it becomes a copy of DEFAUTS, readable by its owner only.
FICHIER there: every section and key of DEFAUTS that it lacks is added with
the default value; what it holds already, the user's, is kept as it is.
Prints the keys added ("section/key"), one a line. The file is replaced in
one rename, its mode kept; a file that is not well-formed XML is left alone
and the script ends with 1. It is read and replaced under the lock the
suite's programs take to save a settings file (the hidden file
".NAME.lock" beside it), so that a program saving it meanwhile loses
nothing and is not undone.
"""
import fcntl
import os
import sys
import tempfile
import time
import xml.etree.ElementTree as ET


def complete(defaut, present, chemin, ajoutes):
    for enfant in defaut:
        nom = chemin + enfant.tag
        trouve = present.find(enfant.tag)
        if trouve is None:
            present.append(enfant)
            ajoutes.append(nom)
        elif len(enfant):
            complete(enfant, trouve, nom + "/", ajoutes)


def ecrit(arbre, fichier, mode):
    dossier = os.path.dirname(os.path.abspath(fichier))
    fd, temporaire = tempfile.mkstemp(prefix=".parametres.", dir=dossier)
    try:
        os.fchmod(fd, mode)
        with os.fdopen(fd, "wb") as f:
            arbre.write(f, encoding="UTF-8", xml_declaration=True)
            f.write(b"\n")
        os.replace(temporaire, fichier)
    except BaseException:
        os.unlink(temporaire)
        raise


def verrouille(fichier, attente=10):
    """The suite's lock of a settings file, waited for at most `attente`
    seconds; held until the descriptor returned is closed."""
    dossier, nom = os.path.split(os.path.abspath(fichier))
    os.makedirs(dossier, exist_ok=True)
    fd = os.open(os.path.join(dossier, "." + nom + ".lock"), os.O_RDONLY | os.O_CREAT | os.O_CLOEXEC, 0o644)
    limite = time.monotonic() + attente
    while True:
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            return fd
        except BlockingIOError:
            if time.monotonic() >= limite:
                os.close(fd)
                sys.exit("parametres.py: %s is being written by another program for more than %d s"
                         % (fichier, attente))
            time.sleep(0.01)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: parametres.py DEFAUTS FICHIER")
    defauts, fichier = sys.argv[1:]
    verrou = verrouille(fichier)
    try:
        return complete_fichier(defauts, fichier)
    finally:
        os.close(verrou)


def complete_fichier(defauts, fichier):
    arbre_defauts = ET.parse(defauts)
    if not os.path.lexists(fichier):
        ecrit(arbre_defauts, fichier, 0o600)
        return 0
    if os.path.islink(fichier) or not os.path.isfile(fichier):
        sys.exit("parametres.py: %s is not a regular file" % fichier)
    try:
        arbre = ET.parse(fichier)
    except ET.ParseError as e:
        sys.exit("parametres.py: %s is not well-formed XML (%s); left as it is" % (fichier, e))
    ajoutes = []
    complete(arbre_defauts.getroot(), arbre.getroot(), "", ajoutes)
    if ajoutes:
        ecrit(arbre, fichier, os.stat(fichier).st_mode & 0o7777)
        print("\n".join(ajoutes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
