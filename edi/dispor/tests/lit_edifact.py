#!/usr/bin/env python3
"""Reads a UN/EDIFACT interchange back, apart from the code that wrote it.

    lit_edifact.py FILE

The bytes are ISO 8859-1. The service characters come from the UNA segment
when there is one (component separator, element separator, decimal mark,
release character, reserved, segment terminator), otherwise the standard's
defaults. A line end right after a segment terminator is layout, not data.

Prints JSON: {"una": the six service characters, "segments": [segment...]}
where a segment is a list of elements and an element a list of components,
every release character removed. Exits 2 with a message on a malformed
interchange (a release character at the very end, text after the last
terminator).
"""
import json
import sys


def lit(octets):
    texte = octets.decode("latin-1")
    service = ":+.? '"
    if texte.startswith("UNA"):
        service = texte[3:9]
        texte = texte[9:]
        if texte.startswith("\r\n"):
            texte = texte[2:]
        elif texte.startswith("\n"):
            texte = texte[1:]
    composant, element, _decimal, liberation, _reserve, terminateur = service

    segments = []
    elements, composants, courant = [], [], []
    i = 0
    while i < len(texte):
        c = texte[i]
        if c == liberation:
            i += 1
            if i == len(texte):
                raise ValueError("caractère de libération en fin de fichier")
            courant.append(texte[i])
        elif c == composant:
            composants.append("".join(courant))
            courant = []
        elif c == element:
            composants.append("".join(courant))
            elements.append(composants)
            composants, courant = [], []
        elif c == terminateur:
            composants.append("".join(courant))
            elements.append(composants)
            segments.append(elements)
            elements, composants, courant = [], [], []
            if texte.startswith("\r\n", i + 1):
                i += 2
            elif texte.startswith("\n", i + 1):
                i += 1
        else:
            courant.append(c)
        i += 1
    if elements or composants or courant:
        raise ValueError("texte après le dernier segment : %r" % "".join(courant))
    return {"una": service, "segments": segments}


def main():
    if len(sys.argv) != 2:
        print("usage: lit_edifact.py FICHIER", file=sys.stderr)
        return 2
    with open(sys.argv[1], "rb") as f:
        octets = f.read()
    try:
        resultat = lit(octets)
    except ValueError as e:
        print(str(e), file=sys.stderr)
        return 2
    json.dump(resultat, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
