#!/usr/bin/env python3
"""One end-to-end run of scripts/e2e: drives pintral with the shipper module
under its own virtual display and checks what the run left behind.

    e2e.py --build DIR --racine ROOT --base NAME --sortie DIR --source DIR

The data root is ready (settings, templates, password); the database is a
fresh demo database reached with psql as PGHOST/PGPORT/PGUSER say. The
output folder receives the screenshots (NN-step.png), the PDFs of the
virtual printers, the DISPOR folder, the program's log and comptes.json,
the counts a second run must repeat.

Windows are found by their titles; Qt's widgets are not X windows, so the
forms are driven by keyboard (typing, Tab, Enter) and, where needed, by
clicks at positions within their window. Every wait is on a condition (a
window shown or gone, a row in the database, a file written), bounded by a
deadline; none is a fixed pause.
"""
import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

DELAI = float(os.environ.get("ZYL_E2E_DELAI", "60"))  # seconds per wait


class Echec(Exception):
    pass


def attend(condition, quoi, delai=DELAI, pas=0.1):
    """Polls until condition() returns a true value, which it returns."""
    fin = time.monotonic() + delai
    while True:
        valeur = condition()
        if valeur:
            return valeur
        if time.monotonic() > fin:
            raise Echec("délai dépassé : " + quoi)
        time.sleep(pas)


class Ecran:
    """A private X display (Xvfb) with xdotool and ImageMagick on it."""

    def __init__(self, sortie, largeur=1280, hauteur=1024):
        lecture, ecriture = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(ecriture), "-screen", "0", "%dx%dx24" % (largeur, hauteur),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(ecriture,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(ecriture)
        with os.fdopen(lecture) as f:
            numero = f.readline().strip()
        if not numero:
            raise Echec("Xvfb n'a pas démarré")
        self.display = ":" + numero
        self.sortie = sortie
        self.numero = 0

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        return e

    def xdo(self, *arguments, delai=DELAI):
        r = subprocess.run(["xdotool", *arguments], env=self.env(), capture_output=True, text=True, timeout=delai)
        if r.returncode != 0:
            raise Echec("xdotool %s : %s" % (" ".join(arguments), r.stderr.strip()))
        return r.stdout

    def fenetres(self, titre):
        """The visible windows whose title matches the regular expression."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", titre], env=self.env(),
                           capture_output=True, text=True, timeout=DELAI)
        return [int(w) for w in r.stdout.split()]

    def attend_fenetre(self, titre, delai=DELAI):
        return attend(lambda: (self.fenetres(titre) or [None])[-1], "fenêtre « %s »" % titre, delai)

    def attend_disparition(self, titre, delai=DELAI):
        attend(lambda: not self.fenetres(titre), "fermeture de « %s »" % titre, delai)

    def geometrie(self, fenetre):
        sortie = self.xdo("getwindowgeometry", "--shell", str(fenetre))
        valeurs = dict(ligne.split("=", 1) for ligne in sortie.split() if "=" in ligne)
        return int(valeurs["X"]), int(valeurs["Y"]), int(valeurs["WIDTH"]), int(valeurs["HEIGHT"])

    def focus(self, fenetre):
        self.xdo("windowfocus", "--sync", str(fenetre))

    def touches(self, fenetre, *touches):
        self.focus(fenetre)
        for t in touches:
            self.xdo("key", "--clearmodifiers", t)

    def tape(self, fenetre, texte):
        self.focus(fenetre)
        self.xdo("type", "--delay", "20", texte)

    def clic(self, fenetre, x, y, bouton=1):
        """A click at (x, y) within the window (negative: from the right or
        bottom edge)."""
        fx, fy, l, h = self.geometrie(fenetre)
        if x < 0:
            x += l
        if y < 0:
            y += h
        self.xdo("mousemove", "--sync", str(fx + x), str(fy + y))
        self.xdo("click", str(bouton))

    def zone(self, x, y, largeur, hauteur):
        """The pixels of a part of the screen, to wait for it to change."""
        return subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                               "%dx%d+%d+%d" % (largeur, hauteur, x, y), "rgb:-"], check=True, timeout=DELAI,
                              capture_output=True).stdout

    def capture(self, nom):
        self.numero += 1
        fichier = os.path.join(self.sortie, "%02d-%s.png" % (self.numero, nom))
        subprocess.run(["import", "-display", self.display, "-window", "root", fichier], check=True,
                       timeout=DELAI, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return fichier

    def ferme(self):
        if self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(10)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()


class Base:
    def __init__(self, nom):
        self.nom = nom

    def lignes(self, sql):
        r = subprocess.run(["psql", "-X", "-At", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-d", self.nom, "-c", sql],
                           capture_output=True, text=True, timeout=DELAI)
        if r.returncode != 0:
            raise Echec("psql : %s\n%s" % (sql, r.stderr))
        return [l.split("\t") for l in r.stdout.splitlines()]

    def valeur(self, sql):
        lignes = self.lignes(sql)
        return lignes[0][0] if lignes else None


class Service:
    """scripts/stub-adresses.py on the loopback, answering from a folder."""

    def __init__(self, source, dossier):
        self.dossier = os.path.join(dossier, "service")
        os.makedirs(self.dossier, exist_ok=True)
        self.journal = os.path.join(dossier, "service-requetes.log")
        self.processus = subprocess.Popen(
            [sys.executable, os.path.join(source, "scripts", "stub-adresses.py"), "--dossier", self.dossier,
             "--journal", self.journal], stdout=subprocess.PIPE, text=True)
        self.port = int(self.processus.stdout.readline().strip())
        self.adresse = "http://127.0.0.1:%d" % self.port

    def repond_pour(self, genre, corps):
        with open(os.path.join(self.dossier, "corps." + genre), "w", encoding="utf-8") as f:
            f.write(corps)

    def requetes(self):
        try:
            with open(self.journal, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def ferme(self):
        self.processus.kill()
        self.processus.wait()


def geojson(proprietes):
    return json.dumps({"type": "FeatureCollection", "version": "draft", "features": [
        {"type": "Feature", "geometry": {"type": "Point", "coordinates": [4.38, 45.43]}, "properties": p}
        for p in proprietes]})


def regle_parametres(fichier, section, cles):
    """Sets keys of a section of a settings file (made when missing)."""
    arbre = ET.parse(fichier)
    racine = arbre.getroot()
    noeud = racine
    for nom in section.split("/"):
        suivant = noeud.find(nom)
        if suivant is None:
            suivant = ET.SubElement(noeud, nom)
        noeud = suivant
    for cle, valeur in cles.items():
        element = noeud.find(cle)
        if element is None:
            element = ET.SubElement(noeud, cle)
        element.text = valeur
    arbre.write(fichier, encoding="UTF-8", xml_declaration=True)


class Pintral:
    def __init__(self, build, racine, ecran, sortie, imprimantes):
        self.journal = open(os.path.join(sortie, "pintral.sortie"), "w")
        env = ecran.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["HOME"] = os.path.join(sortie, "home")
        env["ZYL_PDF_PRINTERS"] = ";".join("%s=%s" % (n, d) for n, d in imprimantes.items())
        env.pop("CUPS_SERVER", None)
        env.pop("XDG_DATA_HOME", None)
        env.pop("XDG_CONFIG_HOME", None)
        env.setdefault("TZ", "Europe/Paris")
        # The Debug build is instrumented; the run is not about leaks.
        env["ASAN_OPTIONS"] = ":".join(o for o in (env.get("ASAN_OPTIONS", ""), "detect_leaks=0") if o)
        os.makedirs(env["HOME"], exist_ok=True)
        self.processus = subprocess.Popen([os.path.join(build, "bin", "pintral"), racine], env=env, cwd=sortie,
                                          stdout=self.journal, stderr=subprocess.STDOUT)

    def vivant(self):
        return self.processus.poll() is None

    def attend_fin(self, delai=DELAI):
        try:
            return self.processus.wait(delai)
        except subprocess.TimeoutExpired:
            raise Echec("pintral ne s'est pas arrêté")

    def tue(self):
        if self.vivant():
            self.processus.send_signal(signal.SIGTERM)
            try:
                self.processus.wait(10)
            except subprocess.TimeoutExpired:
                self.processus.kill()
                self.processus.wait()
        self.journal.close()



# ------------------------------------------------------------------ checks
# Each reads what the run left behind with tools of its own, never with the
# suite's code.

def codes_pdf(fichier, dossier):
    """Every bar code and QR code of every page of a PDF, as "TYPE:value"."""
    os.makedirs(dossier, exist_ok=True)
    prefixe = os.path.join(dossier, os.path.splitext(os.path.basename(fichier))[0])
    subprocess.run(["pdftoppm", "-r", "200", "-gray", "-png", fichier, prefixe], check=True, timeout=DELAI)
    codes = []
    for page in sorted(f for f in os.listdir(dossier) if f.startswith(os.path.basename(prefixe)) and f.endswith(".png")):
        r = subprocess.run(["zbarimg", "-q", os.path.join(dossier, page)], capture_output=True, text=True,
                           timeout=DELAI)
        # zbarimg exits 4 when a page holds no code at all.
        if r.returncode not in (0, 4):
            raise Echec("zbarimg %s : %s" % (page, r.stderr.strip()))
        codes += [l for l in r.stdout.splitlines() if l]
    return codes


def pages_pdf(fichier):
    r = subprocess.run(["pdfinfo", fichier], capture_output=True, text=True, timeout=DELAI, check=True)
    return int(re.search(r"^Pages:\s+(\d+)", r.stdout, re.M).group(1))


def texte_pdf(fichier):
    return subprocess.run(["pdftotext", "-layout", fichier, "-"], capture_output=True, text=True, timeout=DELAI,
                          check=True).stdout


def segments_edifact(source, fichier):
    """The DISPOR file split by the EDIFACT reader of the DISPOR tests."""
    lecteur = os.path.join(source, "edi", "dispor", "tests", "lit_edifact.py")
    r = subprocess.run([sys.executable, lecteur, fichier], capture_output=True, text=True, timeout=DELAI)
    if r.returncode != 0:
        raise Echec("lit_edifact.py %s : %s" % (fichier, r.stderr.strip()))
    return json.loads(r.stdout)["segments"]


def verifie_interchange(segments):
    """UNB ... UNZ with its messages UNH ... UNT: each UNT counts its
    message's segments and names its UNH's reference; UNZ counts the
    messages and names UNB's reference. Returns the messages."""
    if not segments or segments[0][0] != ["UNB"] or segments[-1][0] != ["UNZ"]:
        raise Echec("l'échange ne va pas de UNB à UNZ")
    messages, courant = [], None
    for segment in segments[1:-1]:
        nom = segment[0][0]
        if nom == "UNH":
            if courant is not None:
                raise Echec("UNH dans un message ouvert")
            courant = [segment]
        elif courant is None:
            raise Echec("segment %s hors message" % nom)
        else:
            courant.append(segment)
            if nom == "UNT":
                if segment[1] != [str(len(courant))]:
                    raise Echec("UNT compte %s segments, le message en a %d" % (segment[1], len(courant)))
                if segment[2] != courant[0][1]:
                    raise Echec("UNT %s ne nomme pas son UNH %s" % (segment[2], courant[0][1]))
                messages.append(courant)
                courant = None
    if courant is not None:
        raise Echec("message sans UNT")
    unz = segments[-1]
    if unz[1] != [str(len(messages))]:
        raise Echec("UNZ compte %s messages, l'échange en a %d" % (unz[1], len(messages)))
    if unz[2] != segments[0][5]:
        raise Echec("UNZ %s ne nomme pas la référence de UNB %s" % (unz[2], segments[0][5]))
    return messages


class Parcours:
    """The steps of the road, each with its screenshot."""

    def __init__(self, options):
        self.o = options
        self.sortie = options.sortie
        self.racine = options.racine
        self.base = Base(options.base)
        self.imprimantes = {"Etiquettes": os.path.join(self.sortie, "pdf")}
        for d in self.imprimantes.values():
            os.makedirs(d, exist_ok=True)
        self.comptes = {}
        self.etapes = []

    def etape(self, nom, action):
        debut = time.monotonic()
        print("-- %s" % nom, flush=True)
        try:
            action()
        finally:
            self.etapes.append((nom, round(time.monotonic() - debut, 1)))
            try:
                self.ecran.capture(nom)
            except Exception:
                pass

    # ---------------------------------------------------------------- steps

    def demarre(self):
        self.pintral = Pintral(self.o.build, self.racine, self.ecran, self.sortie, self.imprimantes)

    def identification(self):
        # The password of chargeur.xml is wrong: Cree says so, then asks.
        erreur = self.ecran.attend_fenetre("^Erreur de connexion$", DELAI * 2)
        self.ecran.capture("refus")
        self.ecran.touches(erreur, "Return")
        self.ecran.attend_disparition("^Erreur de connexion$")
        fiche = self.ecran.attend_fenetre(" - Identification$")
        # The login field has the focus, its text selected; the password
        # field is next. The buttons take no focus: Valider is clicked.
        self.ecran.touches(fiche, "ctrl+a")
        self.ecran.tape(fiche, "demo")
        self.ecran.touches(fiche, "Tab", "ctrl+a")
        self.ecran.tape(fiche, "demo")
        self.ecran.capture("identification")
        self.ecran.clic(fiche, -114, -15)
        self.principale = self.ecran.attend_fenetre("^ZYL Suite$", DELAI * 2)
        # Cree stored the accepted pair back, enciphered.
        chargeur = os.path.join(self.racine, "conf", "chargeur.xml")
        attend(lambda: ET.parse(chargeur).getroot().findtext("connexion/motdepasse") != self.faux,
               "le mot de passe accepté enregistré dans chargeur.xml")

    # The shipper's panel in the main window's menu: its title unfolds the
    # eight entries, one every 33 pixels.
    ENTREES = ["Saisie LV", "Demande d'enlèvement", "LV en cours", "Carnet d'adresse", "Réimpressions",
               "Historique", "Profil", "Paramètres"]

    def panneau(self):
        zone = (12, 75, 150, 270)
        avant = self.ecran.zone(*zone)
        self.ecran.clic(self.principale, 86, 56)
        attend(lambda: self.ecran.zone(*zone) != avant, "le menu du panneau Chargeur déroulé")

    def entree(self, nom):
        self.ecran.clic(self.principale, 60, 90 + 33 * self.ENTREES.index(nom))

    def ferme(self):
        # The title bar's rightmost button closes the main window.
        self.ecran.clic(self.principale, -16, 15)
        code = self.pintral.attend_fin()
        if code != 0:
            raise Echec("pintral a fini avec le code %d" % code)

    # --------------------------------------------------------------- checks

    def verifie(self):
        journal = os.path.join(self.racine, "logs", "pintral.log")
        # The log is written in Latin-1.
        with open(journal, encoding="latin-1") as f:
            lignes = f.read().splitlines()
        erreurs = [l for l in lignes if "] ERREUR" in l]
        if erreurs:
            raise Echec("le journal de pintral a des lignes ERREUR :\n" + "\n".join(erreurs[:20]))
        self.comptes.update(self.comptes_base())

    def comptes_base(self):
        """What the demo sender has in the database."""
        moi = "(SELECT idtiers FROM expediteur WHERE login = 'demo')"
        requetes = {
            "notes": "SELECT count(*) FROM lv WHERE idexpediteur = %s" % moi,
            "colis": "SELECT count(*) FROM conteneur c JOIN lv ON lv.id = c.idlv WHERE lv.idexpediteur = %s" % moi,
            "references": "SELECT count(*) FROM commande c JOIN lv ON lv.id = c.idlv WHERE lv.idexpediteur = %s" % moi,
            "options": "SELECT count(*) FROM optionlv o JOIN lv ON lv.id = o.idlv WHERE lv.idexpediteur = %s" % moi,
            "lots": "SELECT count(DISTINCT numerolot) FROM lv WHERE idexpediteur = %s" % moi,
            "appels_cloture": "SELECT count(*) FROM appelroutine WHERE routine = 'cloture'",
        }
        return {nom: int(self.base.valeur(sql)) for nom, sql in requetes.items()}

    def deroule(self):
        chargeur = os.path.join(self.racine, "conf", "chargeur.xml")
        # A wrong password, so that the login goes through the dialog.
        subprocess.run([os.path.join(self.o.build, "bin", "zylchiffre"), chargeur, "connexion", "motdepasse"],
                       input="faux\n", text=True, check=True)
        self.faux = ET.parse(chargeur).getroot().findtext("connexion/motdepasse")
        # A small city file in postcode order, "postcode NAME KEY".
        os.makedirs(os.path.join(self.racine, "bd"), exist_ok=True)
        with open(os.path.join(self.racine, "bd", "fr.villes"), "w", encoding="utf-8") as f:
            f.write("42000 ST-ETIENNE S4-YTI1NE\n42100 ST-ETIENNE S4-YTI1NE\n42300 ROANNE RO1NE\n"
                    "42400 ST-CHAMOND S4-5ONON\n44000 NANTES N1TES\n69001 LYON LION\n75001 PARIS TORIS\n")
        self.service = Service(self.o.source, self.sortie)
        regle_parametres(os.path.join(self.racine, "conf", "params.xml"), "General",
                         {"WebAPIAdresse": self.service.adresse + "/", "WebAPIDelaiConnexion": "5",
                          "WebAPIDelai": "5"})
        self.ecran = Ecran(self.sortie)
        try:
            self.etape("demarrage", self.demarre)
            self.etape("connexion", self.identification)
            self.etape("panneau", self.panneau)
            self.etape("fermeture", self.ferme)
            self.verifie()
        finally:
            if hasattr(self, "pintral"):
                self.pintral.tue()
            self.ecran.ferme()
            self.service.ferme()
            journal = os.path.join(self.racine, "logs", "pintral.log")
            if os.path.exists(journal):
                shutil.copy(journal, os.path.join(self.sortie, "pintral.log"))
        with open(os.path.join(self.sortie, "comptes.json"), "w") as f:
            json.dump(self.comptes, f, sort_keys=True, indent=1)
            f.write("\n")
        for nom, duree in self.etapes:
            print("   %-24s %6.1f s" % (nom, duree))


def main():
    a = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for nom in ("build", "racine", "base", "sortie", "source"):
        a.add_argument("--" + nom, required=True)
    options = a.parse_args()
    try:
        Parcours(options).deroule()
    except Echec as e:
        print("ÉCHEC : %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
