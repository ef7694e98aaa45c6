# Reads a CSV exchange file with Python's csv module, as an outside program
# would: skips the given number of header lines, decodes the rest as UTF-8,
# and prints the rows as JSON on standard output.
#   python3 lit_csv.py FILE HEADER_LINES
import csv
import io
import json
import sys

with open(sys.argv[1], "rb") as fichier:
    octets = fichier.read()
for _ in range(int(sys.argv[2])):
    octets = octets[octets.index(b"\n") + 1:]
texte = octets.decode("utf-8")
lignes = list(csv.reader(io.StringIO(texte, newline=""), delimiter=";"))
json.dump(lignes, sys.stdout, ensure_ascii=True)
