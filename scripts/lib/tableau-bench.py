#!/usr/bin/env python3
"""Prints the table of the suite's benchmark figures, in Markdown, from the
results folder of one scripts/bench run: the JSON output of each benchmark
program (<program>.json), glabels.json of the glabels comparison when it
ran, and charge.txt, the output of scripts/charge, when one was put there.

Each figure stands beside its goal; the last column says whether the goal
holds and, from the benchmark's own counters, where the time goes.

Usage: tableau-bench.py RESULTS_FOLDER"""
import json
import os
import sys

UNITES = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}
OPTIONS = {"real_time", "process_time", "manual_time"}


def charge_resultats(dossier):
    """{program: {benchmark name without options: run}}, and the context of
    the first program (machine, build)."""
    programmes, contexte = {}, None
    for fichier in sorted(os.listdir(dossier)):
        if not fichier.endswith(".json") or fichier == "glabels.json":
            continue
        try:
            with open(os.path.join(dossier, fichier), encoding="utf-8") as f:
                donnees = json.load(f)
        except (OSError, ValueError):
            continue
        contexte = contexte or donnees.get("context")
        runs = {}
        for b in donnees.get("benchmarks", []):
            if b.get("run_type", "iteration") != "iteration":
                continue
            # Names carry their options ("BM_LibpqNu/min_time:2.000",
            # "BM_ImportLv/iterations:1/real_time"): the options go.
            nom = "/".join(p for p in b["name"].split("/") if ":" not in p and p not in OPTIONS)
            runs[nom] = b
        programmes[fichier[:-5]] = runs
    return programmes, contexte


class Tableau:
    def __init__(self, programmes):
        self.programmes = programmes
        self.lignes = []

    def run(self, programme, nom):
        b = self.programmes.get(programme, {}).get(nom)
        if b is None or b.get("error_occurred"):
            return None
        return b

    def ms(self, programme, nom):
        b = self.run(programme, nom)
        return None if b is None else b["real_time"] * UNITES.get(b.get("time_unit", "ns"), 1e-6)

    def compteur(self, programme, nom, cle):
        b = self.run(programme, nom)
        return None if b is None or cle not in b else float(b[cle])

    def erreur(self, programme, nom):
        b = self.programmes.get(programme, {}).get(nom)
        if programme not in self.programmes:
            return "not run"
        if b is None:
            return "missing"
        return b.get("error_message", "failed") if b.get("error_occurred") else None

    def ajoute(self, mesure, chiffre, reference, rapport, but, remarque, plafond=True):
        """A row; rapport is measured/reference (a ceiling goal) or, with
        plafond False, a factor that must reach the goal (a floor)."""
        if rapport is None:
            verdict = "—"
        else:
            tenu = rapport <= but if plafond else rapport >= but
            verdict = f"{facteur(rapport)}× — {'met' if tenu else 'missed'}"
        objectif = (f"≤ {but:g}×" if plafond else f"≥ {but:g}×") if but else "—"
        self.lignes.append((mesure, chiffre, reference, objectif, verdict, remarque))


def facteur(x):
    """A ratio with the digits that mean something: 2.74, 31.5, 909."""
    return f"{x:,.0f}" if x >= 100 else f"{x:.1f}" if x >= 10 else f"{x:.2f}"


def nombre(x, decimales=0):
    return "—" if x is None else f"{x:,.{decimales}f}"


def main():
    if len(sys.argv) != 2 or not os.path.isdir(sys.argv[1]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    dossier = sys.argv[1]
    programmes, contexte = charge_resultats(dossier)
    t = Tableau(programmes)

    # Lists: ChargeListe and the view against bare libpq.
    p = "data_chargeliste_bench"
    libpq = t.ms(p, "BM_LibpqNu")
    for nom, libelle, but in (("BM_ChargeListe/100000", "`ChargeListe`, 100,000 rows", 3),
                              ("BM_LectureVue", "the connector's view alone, 100,000 rows", 1.5)):
        m = t.ms(p, nom)
        rapport = m / libpq if m and libpq else None
        remarque = t.erreur(p, nom) or ""
        if nom.startswith("BM_ChargeListe") and t.compteur(p, nom, "blocs/ligne") is not None:
            remarque = (f"{t.compteur(p, nom, 'blocs/ligne'):.1f} heap blocks and "
                        f"{t.compteur(p, nom, 'octets/ligne'):.0f} bytes per object; freeing the list "
                        f"{nombre(t.ms(p, 'BM_LiberationListe/100000'), 1)} ms")
        t.ajoute(libelle, f"{nombre(m, 1)} ms", f"bare libpq {nombre(libpq, 1)} ms", rapport, but, remarque)

    # CSV imports against COPY of the same rows.
    for p, nom, libelle in (("dossan_import_bench", "BM_ImportColis", "depot parcel rows, 10,000"),
                            ("dossan_import_bench", "BM_ImportLv", "depot note rows, 10,000"),
                            ("bavrin_imports_bench", "BM_ImportColis", "shipper parcel rows, 10,000"),
                            ("bavrin_imports_bench", "BM_ImportCarnet", "shipper address-book rows, 10,000"),
                            ("quirel_importcolis_bench", "BM_ImportColis", "multi-carrier parcel rows, 10,000")):
        lignes = t.compteur(p, nom, "import_lignes_s")
        copie = t.compteur(p, nom, "copy_lignes_s")
        rapport = t.compteur(p, nom, "rapport_import_copy")
        remarque = t.erreur(p, nom)
        if remarque is None:
            # The batches' own target, short of the suite's goal: 50 times COPY.
            etape = "" if rapport is None else f"within 50× COPY: {'met' if rapport <= 50 else 'missed'}; "
            remarque = (etape + f"{t.compteur(p, nom, 'requetes_par_ligne'):.1f} statements per row, "
                        f"{100 * t.compteur(p, nom, 'part_connexion'):.0f} % of the time in the connection's calls")
            service = t.compteur(p, nom, "service_par_ligne")
            if service is not None:
                remarque += f", {service:.2f} address-service requests per row"
            # What the database itself costs for the rows the import wrote:
            # COPY of them into its own tables, keys, triggers and checks.
            recopie = t.compteur(p, nom, "rapport_import_recopie")
            if recopie is not None:
                remarque += (f"; {facteur(recopie)}× COPY of the {nombre(t.compteur(p, nom, 'recopie_lignes'))} rows "
                             f"it wrote back into its own tables, keys, triggers and checks included "
                             f"({nombre(t.compteur(p, nom, 'recopie_lignes_s'))} rows/s)")
        t.ajoute(f"CSV import: {libelle}", f"{nombre(lignes)} rows/s", f"COPY {nombre(copie)} rows/s", rapport, 5,
                 remarque)
        # The same import through the delay proxy (a 1 ms round trip), when
        # the program measures it: "<name>Reseau", COPY through the proxy too.
        # Its goal is a floor of rows a second.
        reseau = nom + "Reseau"
        if p in t.programmes and reseau in t.programmes[p]:
            lignes = t.compteur(p, reseau, "import_lignes_s")
            rapport = t.compteur(p, reseau, "rapport_import_copy")
            plancher = 1000 if nom == "BM_ImportColis" and p == "dossan_import_bench" else 500
            remarque = t.erreur(p, reseau)
            if remarque is None:
                remarque = (f"goal ≥ {plancher:,} rows/s: {'met' if lignes >= plancher else 'missed'}; "
                            f"{facteur(rapport)}× COPY through the proxy; "
                            f"{t.compteur(p, reseau, 'requetes_par_ligne'):.1f} statements per row")
            t.ajoute(f"CSV import through a 1 ms round trip: {libelle}", f"{nombre(lignes)} rows/s",
                     f"COPY {nombre(t.compteur(p, reseau, 'copy_lignes_s'))} rows/s", None, None, remarque)

    # A shipper file to one consignee against one spread over 500: the
    # grouping must not slow down as the consignee's notes fill.
    p = "bavrin_imports_bench"
    un, cinqcents = t.ms(p, "BM_ImportColisUnDestinataire"), t.ms(p, "BM_ImportColisCinqCentsDestinataires")
    t.ajoute("CSV import: shipper parcel rows to one consignee, 50,000",
             f"{nombre(un and un / 1000, 1)} s",
             f"spread over 500 consignees {nombre(cinqcents and cinqcents / 1000, 1)} s",
             un / cinqcents if un and cinqcents else None, 1.5,
             t.erreur(p, "BM_ImportColisUnDestinataire") or t.erreur(p, "BM_ImportColisCinqCentsDestinataires") or
             "99 parcels a note, as the demo sender")

    # Labels.
    p = "reports_etiquettes_bench"
    glabels = None
    try:
        with open(os.path.join(dossier, "glabels.json"), encoding="utf-8") as f:
            glabels = json.load(f)
    except (OSError, ValueError):
        pass
    for nom, libelle in (("BM_EtiquettesPdf", "labels 100 × 150 mm (Code 128, QR, logo) to PDF"),
                         ("BM_EtiquettesBitmap", "labels 100 × 150 mm (Code 128, QR, logo) to a bitmap")):
        t.ajoute(libelle, f"{nombre(t.compteur(p, nom, 'etiquettes/s'))} labels/s", "—", None, None,
                 t.erreur(p, nom) or "no goal of their own")
    pages = t.compteur(p, "BM_PlancheA4Pdf", "pages/s")
    if glabels:
        t.ajoute("A4 sheets of ten 100 × 50 mm labels (Code 128, QR) to PDF",
                 f"{nombre(pages, 1)} pages/s", f"glabels-3-batch {glabels['pages_s']:g} pages/s",
                 pages / glabels["pages_s"] if pages and glabels["pages_s"] else None, 5,
                 t.erreur(p, "BM_PlancheA4Pdf") or f"{nombre(t.compteur(p, 'BM_PlancheA4Pdf', 'etiquettes/s'))} "
                 f"labels/s; glabels {glabels['etiquettes_s']:g} labels/s, same sheet, {glabels['etiquettes']:,} labels",
                 plafond=False)
    else:
        t.ajoute("A4 sheets of ten 100 × 50 mm labels (Code 128, QR) to PDF", f"{nombre(pages, 1)} pages/s",
                 "glabels-3-batch not run", None, 5, "install glabels for the comparison", plafond=False)

    # Readers against the raw parser: the events read in batches, as they
    # are stored; the business objects beside them.
    p = "govane_lecture_bench"
    for nom, objets, brut, libelle, reference, but in (
            ("BM_ZYLTraceV5_lit", "BM_ZYLTraceV5_traces", "BM_ZYLTraceV5_pugixml",
             "tracking file ZYLTrace 5.0, 100,000 events", "pugixml", 3),
            ("BM_OPL_lit", "BM_OPL_traces", "BM_OPL_lignes", "delivery file, 100,000 lines", "plain line read", 5)):
        m, o, r = t.ms(p, nom), t.ms(p, objets), t.ms(p, brut)
        remarque = t.erreur(p, nom) or (f"as business objects {nombre(o, 1)} ms" if o else "")
        t.ajoute(libelle, f"{nombre(m, 1)} ms", f"{reference} {nombre(r, 1)} ms", m / r if m and r else None, but,
                 remarque)
    p, nom = "govane_stockage_bench", "BM_StockeZYLTraceV5"
    pic = t.compteur(p, nom, "pic_rss_mo")
    t.ajoute("tracking file ZYLTrace 5.0, 1,000,000 events read and stored: peak resident memory",
             f"{nombre(pic, 1)} MB", "limit 300 MB", pic / 300 if pic else None, 1,
             t.erreur(p, nom) or f"{nombre(t.compteur(p, nom, 'fichier_mo'), 1)} MB file, "
             f"{nombre(t.compteur(p, nom, 'evenements_s'))} events stored/s, "
             f"{nombre(t.compteur(p, nom, 'rss_avant_mo'), 1)} MB before reading")
    p = "reports_pagination_bench"
    m, r = t.ms(p, "BM_ChargeDefinition/16000"), t.ms(p, "BM_ChargeDefinitionPugixml/16000")
    t.ajoute("report definition, 16,000 text shapes", f"{nombre(m, 1)} ms", f"pugixml {nombre(r, 1)} ms",
             m / r if m and r else None, 2, t.erreur(p, "BM_ChargeDefinition/16000") or "")

    # History paging.
    p = "bavrin_historique_bench"
    for nom, libelle in (("BM_HistoriquePage/0", "first page"), ("BM_HistoriquePage/25000", "middle page"),
                         ("BM_HistoriquePage/49900", "last page"),
                         ("BM_HistoriqueRecherche", "search by consignee and departments")):
        m = t.ms(p, nom)
        remarque = t.erreur(p, nom)
        if remarque is None:
            remarque = f"{100 * t.compteur(p, nom, 'part_connexion'):.0f} % of the time in the connection's calls"
        t.ajoute(f"history over 50,000 closed notes, pages of 100: {libelle}", f"{nombre(m, 1)} ms",
                 f"same SQL, bare libpq {nombre(t.compteur(p, nom, 'libpq_ms'), 1)} ms",
                 t.compteur(p, nom, "rapport_libpq"), 3, remarque)

    print("| measure | figure | reference | goal | ratio | notes |")
    print("| --- | ---: | ---: | :---: | --- | --- |")
    for ligne in t.lignes:
        print("| " + " | ".join(ligne) + " |")

    # The load script's totals, when its output was kept with the results.
    try:
        with open(os.path.join(dossier, "charge.txt"), encoding="utf-8") as f:
            charge = [l.rstrip() for l in f if l.strip()]
    except OSError:
        charge = None
    print()
    if charge:
        print("Load script (`scripts/charge`), its totals:")
        print()
        for l in charge[-12:]:
            print(f"    {l}")
    else:
        print("Load script (`scripts/charge`): not in this run (its output goes into `charge.txt` of the results "
              "folder, then `scripts/bench --tableau` prints the table with it).")
    if contexte:
        print()
        print(f"Measured {contexte.get('date', '').replace('T', ' ')}, one `scripts/bench` run on a machine of "
              f"{contexte.get('num_cpus', '?')} CPUs at {contexte.get('mhz_per_cpu', '?')} MHz.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
