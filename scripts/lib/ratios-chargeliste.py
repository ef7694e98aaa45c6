#!/usr/bin/env python3
"""Prints the list loader's figures next to bare libpq's, with their ratios,
from the JSON output of data_chargeliste_bench."""
import json
import sys

with open(sys.argv[1], encoding="utf-8") as f:
    # Names carry their options ("BM_LibpqNu/min_time:2.000"): the options go.
    runs = {"/".join(p for p in b["name"].split("/") if ":" not in p): b
            for b in json.load(f)["benchmarks"] if b.get("run_type", "iteration") == "iteration"}

def temps(nom):
    b = runs.get(nom)
    return None if b is None or b.get("error_occurred") else b["real_time"]

libpq = temps("BM_LibpqNu")
lignes = [("BM_ChargeListe/100000", "ChargeListe", 3.0), ("BM_LectureVue", "view alone", 1.5),
          ("BM_LiberationListe/100000", "freeing the list", None)]
print("list loading, 100,000 rows, wall time (goal: ratio to bare libpq)")
print(f"  {'bare libpq':<18}{libpq if libpq is not None else float('nan'):10.1f} ms")
for nom, libelle, but in lignes:
    t = temps(nom)
    if t is None:
        print(f"  {libelle:<18}{'—':>10}")
        continue
    ratio = f"  {t / libpq:5.2f}x" if libpq else ""
    objectif = f"  (goal {but}x)" if but else ""
    print(f"  {libelle:<18}{t:10.1f} ms{ratio}{objectif}")
charge = runs.get("BM_ChargeListe/100000", {})
if "blocs/ligne" in charge:
    print(f"  per object: {charge['blocs/ligne']:.1f} heap blocks, {charge['octets/ligne']:.0f} bytes"
          f" ({charge.get('label', '')})")
grand = temps("BM_ChargeListe/1000000")
petit = temps("BM_ChargeListe/100000")
if grand and petit:
    print(f"  1,000,000 rows: {grand:.0f} ms, {grand / petit:.1f} times the 100,000 rows")
