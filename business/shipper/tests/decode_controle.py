#!/usr/bin/env python3
"""Reads pickup control codes back into parcel numbers.

    python3 decode_controle.py FILE

FILE holds a JSON list of {"prefixe": "C01", "largeur": 7, "code": [11, ...]}
where "code" lists the character codes of one control code. Prints a JSON
list: for each code, the parcel numbers it stands for, in ascending order.

The code is decoded from its published layout alone: every character gives
8 bits, least significant first; the bits open with the marker 11010000 and
then spell a run text with a prefix-free code ("*" 00, "0" 010, "1" 011,
"2" 1000 ... "9" 1111; other characters have no bits), padded with zeros.
The run text is the prefix's 2nd and 3rd characters (those that are
digits), the first value, then "*<run>*<gap>" for each jump and "*<run>" at
the end, where <run> counts the values that follow their predecessor by 1.
Only numbers of one fixed width, whose text order is their value order,
come back whole: a negative gap loses its sign.
"""
import json
import sys

BITS = {"00": "*", "010": "0", "011": "1", "1000": "2", "1001": "3", "1010": "4",
        "1011": "5", "1100": "6", "1101": "7", "1110": "8", "1111": "9"}
MARQUEUR = "11010000"
CHIFFRES36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def bits(code):
    return "".join("1" if (octet >> k) & 1 else "0" for octet in code for k in range(8))


def texte(code):
    flux = bits(code)
    if not flux.startswith(MARQUEUR):
        raise ValueError("marqueur absent")
    lu, courant = [], ""
    for b in flux[len(MARQUEUR):]:
        courant += b
        if courant in BITS:
            lu.append(BITS[courant])
            courant = ""
    if set(courant) - {"0"}:
        raise ValueError("bits en trop : " + courant)
    # Padding zeros read as "*": the real text ends with a digit.
    return "".join(lu).rstrip("*")


def base36(valeur, largeur):
    chiffres = ""
    while valeur:
        valeur, reste = divmod(valeur, 36)
        chiffres = CHIFFRES36[reste] + chiffres
    return chiffres.rjust(largeur, "0")


def numeros(entree):
    prefixe, largeur = entree["prefixe"], entree["largeur"]
    execution = texte(entree["code"])
    entete = "".join(c for c in prefixe[1:3] if c.isdigit())
    if not execution.startswith(entete):
        raise ValueError("préfixe inattendu : " + execution)
    morceaux = [int(m) for m in execution[len(entete):].split("*")]
    if len(morceaux) % 2 != 0:
        raise ValueError("texte incomplet : " + execution)
    valeurs = [morceaux[0]]
    suites = morceaux[1:]
    for i in range(0, len(suites), 2):
        derniere = valeurs[-1]
        valeurs.extend(derniere + k for k in range(1, suites[i] + 1))
        if i + 1 < len(suites):
            valeurs.append(valeurs[-1] + suites[i + 1])
    return [prefixe + base36(v, largeur - len(prefixe)) for v in valeurs]


def main():
    with open(sys.argv[1], encoding="utf-8") as fichier:
        entrees = json.load(fichier)
    json.dump([numeros(e) for e in entrees], sys.stdout)


if __name__ == "__main__":
    main()
