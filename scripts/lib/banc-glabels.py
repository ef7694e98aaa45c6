#!/usr/bin/env python3
"""The A4 sheet of the label benchmark through Debian's glabels-3-batch:
ten 100 x 50 mm labels to a page (three text lines, a 14-digit Code 128, a
QR code of 50 characters), 1,000 labels merged from a CSV file into one
PDF. Prints pages and labels per second as one JSON object on its last
line, or says why it could not run and ends with 0 (the benchmark is
optional: glabels is no dependency of the suite).

Usage: banc-glabels.py [JSON_OUT]"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

ETIQUETTES = 1000
ESSAIS = 1

MODELE = """<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="ZYL" part="planche-10" size="A4" description="10 etiquettes 100 x 50 mm">
    <Meta category="label"/>
    <Label-rectangle id="0" width="100mm" height="50mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="0mm"/>
      <Layout nx="2" ny="5" x0="5mm" y0="10mm" dx="100mm" dy="55mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
{objets}
  </Objects>
  <Merge type="Text/Comma/Line1Keys" src="{donnees}"/>
</Glabels-document>
"""

TEXTE = """    <Object-text x="3mm" y="{y}mm" w="60mm" h="5mm" justify="Left" valign="Top" auto_shrink="False" {id}>
      <Span font_family="Liberation Sans" font_size="10" font_weight="Regular" font_italic="False" color="0xff" line_spacing="1"><Field name="{champ}"/></Span>
    </Object-text>"""

# Every object's transformation: the identity.
IDENTITE = 'a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"'

CODES = """    <Object-barcode x="3mm" y="22mm" w="62mm" h="18mm" backend="gnu-barcode" style="Code128" text="True" checksum="True" color="0xff" field="code" {id}/>
    <Object-barcode x="70mm" y="10mm" w="27mm" h="27mm" backend="libqrencode" style="IEC18004" text="False" checksum="False" color="0xff" field="qr" {id}/>"""


def main():
    sortie = sys.argv[1] if len(sys.argv) > 1 else None
    programme = shutil.which("glabels-3-batch")
    if programme is None:
        print("glabels-3-batch: not installed (apt-get install glabels); the comparison is left out")
        return 0
    dossier = tempfile.mkdtemp(prefix="zyl-bench-glabels-")
    try:
        donnees = os.path.join(dossier, "etiquettes.csv")
        with open(donnees, "w", encoding="utf-8", newline="") as f:
            f.write("l1,l2,l3,code,qr\n")
            for i in range(ETIQUETTES):
                n = 10000000 + i
                f.write(f"Destinataire {n},8 avenue du Port,13002 Marseille,123456{n},"
                        f"https://suivi.zyl.fr/c/{n}/etiquette/1234567\n")
        objets = "\n".join(TEXTE.format(y=y, champ=c, id=IDENTITE) for y, c in ((2, "l1"), (8, "l2"), (14, "l3")))
        modele = os.path.join(dossier, "planche.glabels")
        with open(modele, "w", encoding="utf-8") as f:
            f.write(MODELE.format(objets=objets + "\n" + CODES.format(id=IDENTITE), donnees=donnees))
        pdf = os.path.join(dossier, "planche.pdf")
        commande = [programme, "-i", donnees, "-o", pdf, modele]
        env = dict(os.environ)
        meilleur = None
        for _ in range(ESSAIS):
            if os.path.exists(pdf):
                os.remove(pdf)
            debut = time.perf_counter()
            r = subprocess.run(commande, capture_output=True, text=True, env=env, timeout=600)
            duree = time.perf_counter() - debut
            if r.returncode != 0 or not os.path.exists(pdf):
                print(f"glabels-3-batch failed ({r.returncode}): {(r.stderr or r.stdout).strip()[:300]}")
                return 0
            meilleur = duree if meilleur is None else min(meilleur, duree)
        pages = None
        if shutil.which("pdfinfo"):
            info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
            for ligne in info.splitlines():
                if ligne.startswith("Pages:"):
                    pages = int(ligne.split()[1])
        if pages is None:
            pages = ETIQUETTES // 10
        resultat = {"programme": "glabels-3-batch", "etiquettes": ETIQUETTES, "pages": pages,
                    "secondes": round(meilleur, 3), "pages_s": round(pages / meilleur, 2),
                    "etiquettes_s": round(ETIQUETTES / meilleur, 1)}
        print(f"glabels-3-batch, A4 sheet of ten labels, {ETIQUETTES} labels: {pages} pages in {meilleur:.2f} s, "
              f"{resultat['pages_s']} pages/s, {resultat['etiquettes_s']} labels/s")
        if sortie:
            with open(sortie, "w", encoding="utf-8") as f:
                json.dump(resultat, f)
        print(json.dumps(resultat))
        return 0
    finally:
        shutil.rmtree(dossier, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
