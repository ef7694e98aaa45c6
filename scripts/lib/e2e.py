#!/usr/bin/env python3
"""One end-to-end run of scripts/e2e: drives pintral with the shipper module
under its own virtual display and checks what the run left behind.

    e2e.py --build DIR --racine ROOT --base NAME --sortie DIR --source DIR --imprimante NAME

The data root is the one scripts/run installs (scripts/lib/demo.sh: its
settings, templates, city file, DISPOR folder and command, password), its
printer the run's virtual PDF printer "E2E"; the database is a fresh demo
database reached with psql as PGHOST/PGPORT/PGUSER say. The run changes
three things only, each standing for what a user or the machine does: the
sender's stored password made wrong (a changed password, so that the login
dialog is met), the address service's address in params.xml pointed at the
stand-in on the loopback, and the service switched on for the second
session. The output folder receives the screenshots (NN-step.png), the PDFs
of the virtual printer, the history's export, the program's log, its DISPOR
files and comptes.json, the counts a second run must repeat.

The road: the login refused then given; a consignee in the address book;
a note for the demo's consignee in 69002 LYON saved at the first try, the
status bar naming its number; two more notes for the new consignee, each
with its labels, one of them to a town typed "Paris " with its blank, the
other to a town pasted through the clipboard with a non-breaking space
("Le Mans", as a web page writes it) after a line break and its postcode;
a proforma journal, then the closing, its DISPOR file, the
command after it and the journals; a pickup request at the consignee's with
its form and labels; the closed notes searched in the history and exported.
Then a second session, the address service switched on (the switch is read
once per process), makes one more note whose line 1 is a street the service
proposed. The host's log must end without an ERREUR line, without a
missing key of its settings and without a message picture it could not
show (the demo ships the picture of its welcome message).

Windows are found by their titles; Qt's widgets are not X windows, so the
forms are driven by keyboard (typing, Tab, Enter) and, where needed, by
clicks at positions within their window. Every wait is on a condition (a
window shown or gone, a row in the database, a file written), bounded by a
deadline; none is a fixed pause.
"""
import argparse
import csv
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


class Saut(Exception):
    """The road cannot go on with this build: reported as skipped."""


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
    """A private X display (Xvfb) with xdotool, xclip and ImageMagick on it."""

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
        self.presse_papiers = None
        self.lettres_francaises()

    # The accented letters of French, each on a key of its own (the small
    # letter, and the capital with Shift), on the keycodes of the keyboard's
    # last multimedia keys.
    LETTRES = ["eacute Eacute", "egrave Egrave", "ecircumflex Ecircumflex", "ediaeresis Ediaeresis",
               "agrave Agrave", "acircumflex Acircumflex", "icircumflex Icircumflex", "idiaeresis Idiaeresis",
               "ocircumflex Ocircumflex", "ugrave Ugrave", "ucircumflex Ucircumflex", "udiaeresis Udiaeresis",
               "ccedilla Ccedilla", "oe OE", "ae AE", "ydiaeresis Ydiaeresis"]

    def lettres_francaises(self):
        """Puts the accented letters in the keymap before any program
        connects. xdotool types a letter that no key gives by binding it to
        a spare key for the time of one key stroke: a program still busy
        with the keys before reads that key once it is unbound, and the
        letter is lost."""
        dossier = os.path.join(self.sortie, "xkb")
        os.makedirs(os.path.join(dossier, "symbols"), exist_ok=True)
        with open(os.path.join(dossier, "symbols", "lettres"), "w") as f:
            f.write('partial alphanumeric_keys\nxkb_symbols "francaises" {\n')
            for i, lettres in enumerate(self.LETTRES):
                f.write("    key <I%d> { [ %s ] };\n" % (240 + i, ", ".join(lettres.split())))
            f.write("};\n")
        r = subprocess.run(["setxkbmap", "-display", self.display, "-print"], capture_output=True, text=True,
                           timeout=DELAI)
        carte = re.sub(r'(xkb_symbols\s*\{\s*include\s*"[^"]*)"', r'\1+lettres(francaises)"', r.stdout)
        if r.returncode != 0 or carte == r.stdout:
            raise Echec("setxkbmap -print : %s" % (r.stderr.strip() or r.stdout))
        r = subprocess.run(["xkbcomp", "-w", "0", "-I" + dossier, "-", self.display], input=carte,
                           capture_output=True, text=True, timeout=DELAI)
        if r.returncode != 0:
            raise Echec("xkbcomp : %s" % r.stderr.strip())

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

    def stable(self, fenetre, quoi):
        """Waits until the window keeps its place and size over a few
        reads: a form that grows also moves, and a click placed from a
        passing geometry lands outside it."""
        lues = []

        def immobile():
            lues.append(self.geometrie(fenetre))
            return len(lues) >= 3 and lues[-1] == lues[-2] == lues[-3]
        attend(immobile, quoi, pas=0.05)

    def focus(self, fenetre):
        self.xdo("windowfocus", "--sync", str(fenetre))

    def touches(self, fenetre, *touches):
        """The keys in one xdotool call: the program reads them in order
        from its event queue."""
        self.focus(fenetre)
        if touches:
            self.xdo("key", "--clearmodifiers", "--delay", "15", *touches)

    def tape(self, fenetre, texte, a_la_fenetre=False):
        """Types the text into the window's focused field; a_la_fenetre
        sends the keys to that window itself, so that a list of proposals
        opening while the text is typed takes none of them."""
        self.focus(fenetre)
        if a_la_fenetre:
            self.xdo("type", "--window", str(fenetre), "--delay", "20", texte)
        else:
            self.xdo("type", "--delay", "20", texte)

    def colle(self, fenetre, texte):
        """Pastes the text with Ctrl+V into the window's focused field, from
        the display's clipboard, which xclip holds as the program the clerk
        copied it from would: it serves the text until the next paste or
        the end of the run."""
        self.lache_presse_papiers()
        self.presse_papiers = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], env=self.env(),
                                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL)
        self.presse_papiers.stdin.write(texte.encode("utf-8"))
        self.presse_papiers.stdin.close()

        def tenu():
            r = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env(), capture_output=True,
                               timeout=DELAI)
            return r.returncode == 0 and r.stdout == texte.encode("utf-8")
        attend(tenu, "le presse-papiers tenu par xclip")
        self.touches(fenetre, "ctrl+v")

    def lache_presse_papiers(self):
        if self.presse_papiers is not None:
            self.presse_papiers.terminate()
            self.presse_papiers.wait(10)
            self.presse_papiers = None

    def clic(self, fenetre, x, y, bouton=1):
        """A click at (x, y) within the window (negative: from the right or
        bottom edge)."""
        # Raised first: a click that went astray must not leave the form
        # under the main window for the next ones.
        self.xdo("windowraise", str(fenetre))
        fx, fy, l, h = self.geometrie(fenetre)
        if x < 0:
            x += l
        if y < 0:
            y += h
        self.xdo("mousemove", "--sync", str(fx + x), str(fy + y))
        # The press goes to the window under the pointer when it is made: a
        # list of proposals still open over the target (the program being
        # behind the keys typed before) would take it, and choose a line.
        attend(lambda: self.sous_le_pointeur() == fenetre,
               "la fenêtre %d sous le pointeur en (%d, %d)" % (fenetre, fx + x, fy + y), pas=0.05)
        self.xdo("click", str(bouton))

    def sous_le_pointeur(self):
        """The top-level window under the pointer."""
        sortie = self.xdo("getmouselocation", "--shell")
        return int(dict(ligne.split("=", 1) for ligne in sortie.split() if "=" in ligne)["WINDOW"])

    def visibles(self):
        """Every top-level window shown, named or not (lists of proposals
        are windows of their own)."""
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""], env=self.env(),
                           capture_output=True, text=True, timeout=DELAI)
        return set(int(w) for w in r.stdout.split())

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
        self.lache_presse_papiers()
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
    for nom in filter(None, section.split("/")):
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
    def __init__(self, build, racine, ecran, sortie, imprimante, dossier_pdf):
        self.journal = open(os.path.join(sortie, "pintral.sortie"), "a")
        env = ecran.env()
        env["QT_QPA_PLATFORM"] = "xcb"
        env["HOME"] = os.path.join(sortie, "home")
        env["ZYL_PDF_PRINTERS"] = "%s=%s" % (imprimante, dossier_pdf)
        # A runtime folder of its own: the single-instance lock of a pintral
        # the same user has open elsewhere is not this one's.
        env["XDG_RUNTIME_DIR"] = os.path.join(sortie, "runtime")
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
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


def titre_pdf(fichier):
    r = subprocess.run(["pdfinfo", fichier], capture_output=True, text=True, timeout=DELAI, check=True)
    trouve = re.search(r"^Title:\s+(.*)$", r.stdout, re.M)
    return trouve.group(1).strip() if trouve else None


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
        # The printer scripts/e2e gave the data root; its PDFs land here.
        self.imprimante = options.imprimante
        self.dossier_pdf = os.path.join(self.sortie, "pdf")
        os.makedirs(self.dossier_pdf, exist_ok=True)
        self.etiquettes = []
        # What the host's log lacks or holds wrongly, said at the end.
        self.constats = []
        self.comptes = {}
        # The consignees of the note's list, as the road adds them.
        self.destinataires = dict(self.DESTINATAIRES)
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
        self.pintral = Pintral(self.o.build, self.racine, self.ecran, self.sortie, self.imprimante, self.dossier_pdf)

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

    def efface(self, fenetre, n=12):
        """Empties the focused field: its text is not selected on entry."""
        self.ecran.touches(fenetre, "End", *(["BackSpace"] * n))

    def attend_ligne(self, sql, quoi):
        return attend(lambda: self.base.lignes(sql), quoi, pas=0.25)

    def carnet(self):
        """A consignee created in the address book, its city proposed from
        the city file scripts/run installed."""
        self.entree("Carnet d'adresse")
        try:
            carnet = self.ecran.attend_fenetre(" - [0-9]+ destinataires?$", 20)
        except Echec:
            if self.ecran.fenetres(" - "):
                raise
            raise Saut("le menu du panneau n'ouvre aucune fiche : la suite du parcours n'est pas jouée")
        self.ecran.clic(carnet, 72, -13)  # Nouveau...
        fiche = self.ecran.attend_fenetre("dition d'un nouveau destinataire$")
        # From the kind of consignee (a company): reference, status, SIREN,
        # company name, phone, mobile, fax, email, label, country, then the
        # four address lines, laid out from the start.
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "E2E01")
        self.ecran.touches(fiche, "Tab", "Tab", "Tab")
        self.ecran.tape(fiche, "Quincaillerie Roannaise")
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "0477000000")
        self.ecran.touches(fiche, *["Tab"] * 6)
        self.ecran.tape(fiche, "5 place de l'Hotel de Ville")
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "Batiment B")
        self.ecran.touches(fiche, "Tab", "Tab", "Tab")
        # A name typed: the city file proposes the towns of that name first
        # (then those that sound alike); leaving the field puts the first
        # one in.
        self.ecran.tape(fiche, "roanne")
        self.ecran.capture("carnet-ville")
        self.ecran.touches(fiche, "Tab")
        self.ecran.capture("carnet-destinataire")
        self.ecran.clic(fiche, -138, -35)  # Valider
        self.ecran.attend_disparition("dition d'un nouveau destinataire$")
        self.attend_ligne("SELECT 1 FROM tiers d JOIN adresse a ON a.idtiers = d.id "
                          "WHERE d.reference = 'E2E01' AND a.codepostal = '42300' AND a.ville = 'ROANNE' "
                          "AND a.ligne1 = '5 place de l''Hotel de Ville' AND a.ligne2 = 'Batiment B'",
                          "le destinataire E2E01 à ROANNE enregistré")
        self.ecran.attend_fenetre(" - 3 destinataires$")
        self.ferme_fiche(carnet, " - 3 destinataires$")

    # A private consignee whose full name (civility, last and first names,
    # each as wide as its column allows) is 80 characters, wider than the
    # name of a note's frozen address.
    PARTICULIER = ("Mme", "DE LA ROCHEFOUCAULD-MONTMORENCY-BEAUNE", "Marie-Charlotte Eleonore Anne Solange")

    def nom_particulier(self):
        return " ".join(self.PARTICULIER)

    def carnet_particulier(self):
        """A private consignee created in the address book: its name as wide
        as the columns allow, its city typed with its accent and its hyphen,
        and taken from the city file's proposals."""
        civilite, nom, prenom = self.PARTICULIER
        self.entree("Carnet d'adresse")
        carnet = self.ecran.attend_fenetre(" - 3 destinataires$")
        self.ecran.clic(carnet, 72, -13)  # Nouveau...
        fiche = self.ecran.attend_fenetre("dition d'un nouveau destinataire$")
        self.ecran.stable(fiche, "la fiche du destinataire à sa taille d'ouverture")
        # The kind first ("Particulier" clicked), then reference,
        # civility, last and first names, phone; mobile, fax, email, label and
        # country passed; the address lines, laid out from the start.
        self.ecran.clic(fiche, 400, 62)  # Particulier
        self.ecran.stable(fiche, "la fiche d'un particulier")
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "E2E02")
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, civilite)
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, nom)
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, prenom)
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "0546000000")
        self.ecran.touches(fiche, *["Tab"] * 6)
        self.ecran.tape(fiche, "3 rue des Merciers")
        self.ecran.touches(fiche, *["Tab"] * 4)
        # The town as a clerk writes it: the accent gives its plain capital
        # and the hyphen stays a hyphen, so the field proposes the file's
        # "42000 ST-ETIENNE" first, and leaving the field takes it (with the
        # accent kept nothing was found from SAINT-É on, and the field took
        # the first town of SAINT-, 01000 ST-DENIS-LES-BOURG; without its
        # hyphen the name was SAINTETIENNE, whose first proposal was
        # "17100 SAINTES").
        avant = self.ecran.visibles()
        self.ecran.tape(fiche, "Saint-Étienne", a_la_fenetre=True)
        # The list opens over the buttons, and the program may still be
        # working through the keys: Tab goes once it is open, and the click
        # on Valider waits until Tab has closed it. The list stays open from
        # its first proposals until Tab, and holds the pointer while open: a
        # click made before, even on the raised form, chose the line under
        # the button ("42100 ST-ETIENNE") and validated nothing.
        attend(lambda: self.ecran.visibles() - avant, "la liste des villes proposées ouverte")
        self.ecran.capture("carnet-particulier-ville")
        self.ecran.touches(fiche, "Tab")
        attend(lambda: not self.ecran.visibles() - avant, "la liste des villes refermée par Tab")
        self.ecran.capture("carnet-particulier")
        self.ecran.clic(fiche, -138, -35)  # Valider
        attend(lambda: not self.ecran.fenetres("dition d'un nouveau destinataire$") or self.ecran.fenetres(self.ERREURS),
               "la fiche du particulier validée")
        if self.ecran.fenetres(self.ERREURS):
            self.ecran.capture("refus")
            raise Echec("le particulier E2E02 n'est pas enregistré")
        # The book keeps the whole name, each part in its column.
        self.attend_ligne("SELECT 1 FROM tiers t JOIN particulier p ON p.idcontact = t.id "
                          "JOIN adresse a ON a.idtiers = t.id WHERE t.reference = 'E2E02' AND p.civilite = '%s' "
                          "AND p.nom = '%s' AND p.prenom = '%s' AND a.ligne1 = '3 rue des Merciers' "
                          "AND a.codepostal = '42000' AND a.ville = 'ST-ETIENNE'" % (civilite, nom, prenom),
                          "le particulier E2E02 à 42000 ST-ETIENNE enregistré, son nom entier")
        self.ecran.attend_fenetre(" - 4 destinataires$")
        self.ferme_fiche(carnet, " - 4 destinataires$")
        self.destinataires[self.nom_particulier()] = ("42000", "ST-ETIENNE")

    def saisie_particulier(self):
        """A note for the private consignee, saved at the first click: its
        frozen address holds the name cut to its column and the city whole;
        the host's log says so, naming the note."""
        nom = self.nom_particulier()
        # The town of several words typed again, its words parted by blanks
        # and a blank after it: the consignee's own, 42000 ST-ETIENNE.
        self.saisie(1, "2", "CMD-E2E-5", False, destinataire=nom, ville=("saint étienne ", "42000", "ST-ETIENNE"))
        largeur = int(self.base.valeur("SELECT character_maximum_length FROM information_schema.columns "
                                       "WHERE table_name = 'adressestatique' AND column_name = 'nom'"))
        if len(nom) <= largeur:
            raise Echec("le nom de %d caractères tient dans la colonne de %d" % (len(nom), largeur))
        lignes = self.base.lignes(
            "SELECT lv.id, d.nom, d.codepostal, d.ville FROM lv JOIN adressestatique d ON d.id = lv.idadressedestination "
            "JOIN commande r ON r.idlv = lv.id WHERE r.reference = 'CMD-E2E-5'")
        if len(lignes) != 1 or lignes[0][1:] != [nom[:largeur], "42000", "ST-ETIENNE"]:
            raise Echec("l'adresse figée de la note CMD-E2E-5 : %s, attendu %s" % (lignes, [nom[:largeur], "42000",
                                                                                      "ST-ETIENNE"]))
        attention = "] ATTENTION Lettre de voiture d'identifiant %s : destinataire_nom coupé à %d caractères (%s)" % (
            lignes[0][0], largeur, nom)
        journal = os.path.join(self.racine, "logs", "pintral.log")

        def dans_le_journal():
            with open(journal, encoding="latin-1") as f:
                return [l for l in f.read().splitlines() if "] ATTENTION Lettre de voiture d'identifiant %s " % lignes[0][0] in l]
        trouvees = attend(dans_le_journal, "la ligne ATTENTION de la note %s" % lignes[0][0], 10, 0.25)
        if len(trouvees) != 1 or not trouvees[0].endswith(attention[1:]) or attention not in trouvees[0]:
            raise Echec("le journal de pintral dit de la note %s : %s, attendu %s" % (lignes[0][0], trouvees, attention))

    # The consignees of the demo sender as the note's list sorts them by
    # name (the demo's own two and the company the run adds first), with
    # their city.
    DESTINATAIRES = {"L'Atelier du Meuble": ("38100", "GRENOBLE"), "M. DUPONT Jean": ("69002", "LYON"),
                     "Quincaillerie Roannaise": ("42300", "ROANNE")}

    def saisie(self, colis, poids, reference, option, flux=None, rue=None, destinataire="Quincaillerie Roannaise",
               ville=None, collee=False):
        """A note for a consignee: parcels, a reference, an option; with
        `rue`, line 1 typed again and its street chosen from the address
        service's proposals; with `ville`, (text typed, postcode, city): the
        city typed again as a clerk writes it (pasted with `collee`), the
        field left with Tab, the note going to that town. Valider stores it
        at the first click and prints its labels."""
        self.entree("Saisie LV")
        fiche = self.ecran.attend_fenetre("^Saisie d.une lettre de voiture$")
        self.ecran.stable(fiche, "le formulaire à sa taille d'ouverture")
        ouverture = self.ecran.geometrie(fiche)
        # Sending address and flow are proposed; the consignee is chosen
        # from its list (the first Down opens it): its address fills the
        # form.
        self.ecran.touches(fiche, "Tab")
        if flux:
            # The flow's list completes the letters typed.
            self.ecran.tape(fiche, flux)
        rang = sorted(self.destinataires).index(destinataire)
        self.ecran.touches(fiche, "Tab", *["Down"] * (2 + rang), "Return")
        # The address rows stand from the opening: choosing the consignee
        # fills them and moves neither a field nor the window. Tab crosses
        # lines 2 to 4 to the number of parcels.
        self.ecran.touches(fiche, "Tab", "Tab", "Tab", "Tab")
        self.ecran.stable(fiche, "le formulaire après le choix du destinataire")
        if self.ecran.geometrie(fiche) != ouverture:
            raise Echec("le choix du destinataire a déplacé le formulaire : %s puis %s"
                        % (ouverture, self.ecran.geometrie(fiche)))
        # Focus on the number of parcels, then weight and goods; Ajouter.
        self.efface(fiche, 3)
        self.ecran.tape(fiche, str(colis))
        self.ecran.touches(fiche, "Tab")
        self.efface(fiche, 8)
        self.ecran.tape(fiche, poids)
        self.ecran.touches(fiche, "Tab")
        self.ecran.tape(fiche, "Quincaillerie")
        hauteur = self.ecran.geometrie(fiche)[3]
        self.ecran.clic(fiche, 137, 445)  # Ajouter
        attend(lambda: self.ecran.geometrie(fiche)[3] != hauteur, "le groupe de colis ajouté")
        self.ecran.stable(fiche, "le formulaire à sa nouvelle taille")
        # The reference field, Enter adds it to the list under it.
        self.ecran.clic(fiche, 400, 499)
        self.ecran.tape(fiche, reference)
        hauteur = self.ecran.geometrie(fiche)[3]
        self.ecran.touches(fiche, "Return")
        attend(lambda: self.ecran.geometrie(fiche)[3] != hauteur, "la référence ajoutée")
        self.ecran.stable(fiche, "le formulaire à sa nouvelle taille")
        if option:
            self.ecran.clic(fiche, 112, -149)  # Livraison avec hayon
        if rue:
            self.rue(fiche, rue)
        livree = self.destinataires[destinataire]
        if ville:
            self.ville(fiche, ville[0], collee)
            livree = ville[1:]
        autre_ville = livree != self.destinataires[destinataire]
        self.ecran.capture("saisie-lv")
        avant = len(self.base.lignes("SELECT 1 FROM conteneur WHERE dateimpression IS NOT NULL"))
        pdfs = set(self.pdfs())
        self.ecran.clic(fiche, -138, -35)  # Valider
        # One click stores it: a refusal ("La ville est obligatoire.") shows
        # its message instead.
        attend(lambda: len(self.base.lignes("SELECT 1 FROM conteneur WHERE dateimpression IS NOT NULL"))
               == avant + colis or self.ecran.fenetres(self.ERREURS),
               "les %d colis enregistrés et marqués imprimés" % colis, pas=0.25)
        if self.ecran.fenetres(self.ERREURS):
            self.ecran.capture("refus")
            raise Echec("la note pour %s n'est pas enregistrée au premier clic" % destinataire)
        # The labels reach the printer's folder, one PDF per printing.
        etiquettes = self.nouveaux_pdfs(pdfs, 1, "le PDF des étiquettes")
        self.etiquettes += etiquettes
        if ville:
            # The labels go to the town typed.
            texte = texte_pdf(etiquettes[0])
            if "%s %s" % livree not in texte:
                raise Echec("« %s %s » absent des étiquettes de %s :\n%s" % (livree + (reference, texte)))
        if rue:
            # The consignee's address differs from the book's: kept there.
            question = self.ecran.attend_fenetre("^Modification de l.adresse$")
            self.ecran.capture("question-adresse")
            self.ecran.clic(question, 247, -17)  # oui
        if autre_ville:
            # Another town for this note only: "non" (Escape) keeps the
            # book's, and the form keeps the note's entry, which the note
            # saved has.
            self.ecran.attend_fenetre("^Modification de l.adresse$")
            self.ecran.capture("question-adresse-ville")
            self.ecran.touches(self.ecran.attend_fenetre("^Modification de l.adresse$"), "Escape")
            self.ecran.attend_disparition("^Modification de l.adresse$")
        else:
            # The form empties for the next note, back to its opening height.
            attend(lambda: self.ecran.geometrie(fiche)[3] == ouverture[3], "le formulaire vidé pour la note suivante")
        self.verifie_enregistree(reference, destinataire, livree)
        if rue:
            # The note keeps the street chosen, and so does the book (its
            # line 1 normalised in capitals, as the book writes it).
            self.attend_ligne("SELECT 1 FROM lv JOIN adressestatique d ON d.id = lv.idadressedestination "
                              "JOIN commande r ON r.idlv = lv.id WHERE r.reference = '%s' AND lv.datecloture IS NULL "
                              "AND d.ligne1 = '8 Rue Jean Jaures' AND d.ligne2 = 'Batiment B' "
                              "AND d.codepostal = '42300' AND d.ville = 'ROANNE'" % reference,
                              "la note %s livrée rue Jean Jaures" % reference)
            carnet = ("SELECT a.libelle, a.ligne1, a.ligne2, a.codepostal, a.ville FROM tiers t "
                      "JOIN adresse a ON a.idtiers = t.id WHERE t.reference = 'E2E01'")
            try:
                attend(lambda: self.base.lignes(carnet) == [["Défaut", "8 RUE JEAN JAURES", "Batiment B", "42300",
                                                             "ROANNE"]], "le carnet", 10, 0.25)
            except Echec:
                raise Echec("l'adresse de E2E01 dans le carnet n'est pas la rue choisie : %s"
                            % self.base.lignes(carnet))
        self.ferme_fiche(fiche, "^Saisie d.une lettre de voiture$")

    def verifie_enregistree(self, reference, destinataire, livree=None):
        """The note stored for that consignee's city (or the town typed for
        it), and the status bar naming its number, which the host also
        writes to its log."""
        cp, ville = livree or self.destinataires[destinataire]
        numero = self.attend_ligne(
            "SELECT lv.numero FROM lv JOIN adressestatique d ON d.id = lv.idadressedestination "
            "JOIN commande r ON r.idlv = lv.id WHERE r.reference = '%s' AND d.codepostal = '%s' AND d.ville = '%s'"
            % (reference, cp, ville), "la note %s pour %s %s enregistrée" % (reference, cp, ville))[0][0]
        statut = "Lettre de voiture %s enregistrée." % numero
        journal = os.path.join(self.racine, "logs", "pintral.log")

        def dans_le_journal():
            with open(journal, encoding="latin-1") as f:
                return any(l.endswith(statut) for l in f.read().splitlines())
        try:
            attend(dans_le_journal, "« %s »" % statut, 10, 0.25)
        except Echec:
            # Reported at the end with the log's other findings: the rest of
            # the road is still run and checked.
            self.constats.append("la barre d'état ne dit pas « %s » (rien de tel dans le journal)" % statut)
        finally:
            # The main window's status bar, kept as it is seen.
            self.ecran.capture("barre-etat")

    def rue(self, fiche, texte):
        """Line 1 emptied, then typed: the address service proposes the
        streets of the consignee's town; the first is chosen, which writes
        line 1 and the town."""
        requetes = len(self.service.requetes())
        self.ecran.clic(fiche, 399, 179)  # Ligne 1
        self.efface(fiche, 40)
        self.ecran.tape(fiche, texte)
        attend(lambda: any("type=street" in r and "postcode=42300" in r for r in self.service.requetes()[requetes:]),
               "la recherche des voies envoyée au service d'adresses")
        self.ecran.capture("saisie-lv-voies")
        self.ecran.touches(fiche, "Down", "Return")
        self.ecran.capture("saisie-lv-voie")

    # Where the note form's city field is, below line 1, and the start of
    # its text.
    VILLE_SAISIE = (399, 289)
    VILLE_TEXTE = (101, 282, 200, 14)

    def ville(self, fiche, texte, collee=False):
        """The city field emptied, then the town typed as a clerk writes it,
        blanks included, or pasted; its proposals open, and Tab takes the
        town of that name."""
        self.ecran.clic(fiche, *self.VILLE_SAISIE)
        self.efface(fiche, 40)
        avant = self.ecran.visibles()
        if collee:
            # The field's text drawn, not the caret alone: the capture shows
            # what the paste gave.
            fx, fy = self.ecran.geometrie(fiche)[:2]
            champ = (fx + self.VILLE_TEXTE[0], fy + self.VILLE_TEXTE[1]) + self.VILLE_TEXTE[2:]
            vide = self.ecran.zone(*champ)
            self.ecran.colle(fiche, texte)
            attend(lambda: sum(a != b for a, b in zip(self.ecran.zone(*champ), vide)) > 150,
                   "le texte collé « %s » affiché dans la ville" % texte)
        else:
            self.ecran.tape(fiche, texte, a_la_fenetre=True)
        attend(lambda: self.ecran.visibles() - avant, "la liste des villes proposées pour « %s »" % texte)
        self.ecran.capture("saisie-lv-ville")
        self.ecran.touches(fiche, "Tab")
        attend(lambda: not self.ecran.visibles() - avant, "la liste des villes refermée par Tab")

    def ferme_fiche(self, fiche, titre):
        """The close glyph of a form's title strip. A form that shrinks moves
        too: a click that lands before the move is made again."""
        for _ in range(3):
            self.ecran.clic(fiche, -9, 8)
            try:
                self.ecran.attend_disparition(titre, 5)
                return
            except Echec:
                pass
        self.ecran.attend_disparition(titre)

    def cloture(self):
        """The closing of the whole list of notes in progress: one batch per
        flow, the DISPOR file, the command after it, the documents of each
        flow: the notes of a flow printed at the sender's, the journal of a
        flow printed at the depot."""
        self.entree("LV en cours")
        liste = self.ecran.attend_fenetre(" - En cours - 3 lettres de voiture, 4 colis pour 22.500 kg.$")
        # First a proforma journal of the whole list; the notes stay open.
        avant = set(self.pdfs())
        self.ecran.clic(liste, -128, -13)  # Journal, the whole list without a selection
        question = self.ecran.attend_fenetre("^Impression journal proforma$")
        self.ecran.capture("question-proforma")
        self.ecran.clic(question, 247, -17)  # oui
        self.proforma = self.nouveaux_pdfs(avant, 1, "le PDF du journal proforma")[0]
        self.ecran.attend_disparition("^Impression journal proforma$")
        if self.base.lignes("SELECT 1 FROM lv WHERE datecloture IS NOT NULL"):
            raise Echec("le journal proforma a clôturé des notes")
        avant = set(self.pdfs())
        self.ecran.clic(liste, -47, -13)  # Clôturer, the whole list without a selection
        question = self.ecran.attend_fenetre("^Cl.*ture$")
        self.ecran.capture("question-cloture")
        self.ecran.clic(question, 247, -17)  # oui
        self.ecran.attend_fenetre(" - En cours - 0 lettre de voiture, 0 colis pour 0 kg.$")
        attend(lambda: len(self.base.lignes("SELECT 1 FROM lv WHERE datecloture IS NOT NULL "
                                            "AND numerolot IS NOT NULL")) == 3, "les trois notes closes avec leur lot")
        attend(lambda: os.path.exists(self.marque), "la commande après la génération DISPOR")
        # The flow printed at the depot gets its journal; the one printed at
        # the sender's its notes, then its proforma journal.
        self.documents_cloture = self.nouveaux_pdfs(avant, 3, "les documents de la clôture")
        self.ecran.capture("cloture")
        self.ferme_fiche(liste, " - En cours - ")

    def enlevement(self):
        """A pickup request at the consignee's, to the sender's head office:
        the request printed, then its labels on request."""
        self.entree("Demande d'enlèvement")
        fiche = self.ecran.attend_fenetre("^Saisie d.une demande d.enl")
        hauteur = self.ecran.geometrie(fiche)[3]
        # The client field has the focus: its reference completes to the
        # client, whose pickup address then fills the rows under it; the
        # form keeps its size and place.
        self.ecran.tape(fiche, "E2E01")
        self.ecran.capture("enlevement-client")
        if self.ecran.geometrie(fiche)[3] != hauteur:
            raise Echec("le formulaire d'enlèvement a changé de taille au choix du client")
        # Then the delivery address (the sender has two), the number of
        # parcels, their weight, the goods (its default text emptied).
        self.ecran.touches(fiche, "Tab", "Tab")
        self.efface(fiche, 4)
        self.ecran.tape(fiche, "2")
        self.ecran.touches(fiche, "Tab")
        self.efface(fiche, 8)
        self.ecran.tape(fiche, "15")
        self.ecran.touches(fiche, "Tab")
        self.efface(fiche, 35)
        self.ecran.tape(fiche, "Palettes")
        self.ecran.capture("enlevement")
        if self.ecran.geometrie(fiche)[3] != hauteur:
            raise Echec("le formulaire d'enlèvement a changé de taille à la saisie")
        avant = set(self.pdfs())
        self.ecran.clic(fiche, -138, -35)  # Valider
        question = self.ecran.attend_fenetre("^Impression des .*tiquettes$")
        self.ecran.capture("question-etiquettes")
        self.attend_ligne("SELECT 1 FROM lv JOIN fluxstatique f ON f.id = lv.idflux "
                          "JOIN adressestatique e ON e.id = lv.idadresseexpedition "
                          "JOIN adressestatique d ON d.id = lv.idadressedestination "
                          "WHERE f.libelle = 'Enlèvement' AND lv.datecloture IS NULL "
                          "AND e.reference = 'E2E01' AND e.ligne1 = '5 place de l''Hotel de Ville' "
                          "AND e.codepostal = '42300' AND e.ville = 'ROANNE' AND d.ligne1 = '12 AV JEAN JAURES' "
                          "AND (SELECT count(*) FROM conteneur c WHERE c.idlv = lv.id AND c.marchandise = 'Palettes' "
                          "     AND c.dateimpression IS NULL) = 2 "
                          "AND (SELECT sum(poidsdeclare) FROM conteneur c WHERE c.idlv = lv.id) = 15000",
                          "la demande d'enlèvement enregistrée : 2 colis de palettes, 15 kg, chez E2E01")
        # The request printed first.
        self.demande = self.nouveaux_pdfs(avant, 1, "le PDF de la demande d'enlèvement")[0]
        avant = set(self.pdfs())
        self.ecran.clic(question, 247, -17)  # oui
        self.etiquettes += self.nouveaux_pdfs(avant, 1, "le PDF des étiquettes de l'enlèvement")
        self.attend_ligne("SELECT 1 FROM lv JOIN fluxstatique f ON f.id = lv.idflux WHERE f.libelle = 'Enlèvement' "
                          "AND NOT EXISTS (SELECT 1 FROM conteneur c WHERE c.idlv = lv.id AND c.dateimpression IS NULL)",
                          "les colis de l'enlèvement marqués imprimés")
        # The form empties for the next request.
        attend(lambda: self.ecran.geometrie(fiche)[3] == hauteur, "le formulaire vidé, à sa hauteur d'ouverture")
        self.ferme_fiche(fiche, "^Saisie d.une demande d.enl")

    ERREURS = "^Mauvaise imprimante$|^Erreur$|^Exception$"

    def parametres(self):
        """The settings as installed, validated without a change: the
        dialog closes with no message, and the settings file, which holds
        the same values, is left as it was."""
        chargeur = os.path.join(self.racine, "conf", "chargeur.xml")
        with open(chargeur, "rb") as f:
            avant = f.read()
        self.entree("Paramètres")
        fiche = self.ecran.attend_fenetre("^Param.*tres$")
        self.ecran.stable(fiche, "le dialogue des paramètres à sa place")
        self.ecran.capture("parametres")
        self.ecran.clic(fiche, -138, -18)  # Valider
        messages = self.ERREURS + "|^Erreur de connexion$"
        attend(lambda: not self.ecran.fenetres("^Param.*tres$") or self.ecran.fenetres(messages),
               "le dialogue des paramètres fermé")
        if self.ecran.fenetres(messages):
            self.ecran.capture("parametres-message")
            raise Echec("« Valider » des paramètres installés, sans changement, montre un message")
        with open(chargeur, "rb") as f:
            if f.read() != avant:
                raise Echec("« Valider » sans changement a réécrit chargeur.xml")

    def historique(self):
        """The closed notes found in the history by a reference, exported
        with the fields offered ticked (those of the last export)."""
        self.entree("Historique")
        # Empty until a search.
        fiche = self.ecran.attend_fenetre(" - Historique$")
        self.ecran.clic(fiche, 560, 78)  # Référence
        self.ecran.tape(fiche, "cmd-e2e")
        self.ecran.touches(fiche, "Return")
        self.ecran.attend_fenetre(" - Historique - 3 lettres de voiture, 4 colis pour 22.500 kg.$")
        self.ecran.capture("historique")
        self.ecran.clic(fiche, -128, -13)  # Exporter, nothing checked
        question = self.ecran.attend_fenetre("^Tout s.*lectionner \\?$")
        self.ecran.clic(question, 247, -17)  # oui
        dialogue = self.ecran.attend_fenetre("^Exporte des utilisateurs$")
        self.ecran.touches(dialogue, "ctrl+a")
        self.ecran.tape(dialogue, self.export)
        self.ecran.capture("historique-fichier")
        self.ecran.touches(dialogue, "Return")
        champs = self.ecran.attend_fenetre(" - Choix des champs .* exporter$")
        self.ecran.capture("historique-champs")
        self.ecran.clic(champs, -40, -15)  # Valider
        fin = self.ecran.attend_fenetre("^Export lettres de voiture$")
        self.ecran.capture("historique-export")
        self.ecran.touches(fin, "Return")
        self.ecran.attend_disparition("^Export lettres de voiture$")
        if not os.path.isfile(self.export):
            raise Echec("l'export de l'historique n'a pas écrit " + self.export)
        self.ferme_fiche(fiche, " - Historique - ")

    def nouveaux_pdfs(self, avant, nombre, quoi):
        """Waits for that number of new PDFs on the printer (a failure shown
        stops the wait); returns their paths."""
        attend(lambda: len(set(self.pdfs()) - avant) >= nombre or self.ecran.fenetres(self.ERREURS), quoi)
        if self.ecran.fenetres(self.ERREURS):
            self.ecran.capture("erreur")
            raise Echec("échec d'impression : " + quoi)
        nouveaux = sorted(set(self.pdfs()) - avant)
        if len(nouveaux) != nombre:
            raise Echec("%s : %d PDF attendus, %s" % (quoi, nombre, nouveaux))
        return [os.path.join(self.dossier_pdf, f) for f in nouveaux]

    def pdfs(self):
        return sorted(f for f in os.listdir(self.dossier_pdf) if f.endswith(".pdf"))

    def seconde_session(self):
        """pintral again, with the address service switched on in the
        settings (read once per process): the password stored by the first
        session logs in without a question."""
        regle_parametres(os.path.join(self.racine, "conf", "chargeur.xml"), "", {"utiliseBAN": "1"})
        self.pintral = Pintral(self.o.build, self.racine, self.ecran, self.sortie, self.imprimante, self.dossier_pdf)
        self.principale = self.ecran.attend_fenetre("^ZYL Suite$", DELAI * 2)
        if self.ecran.fenetres("^Erreur de connexion$| - Identification$"):
            raise Echec("la seconde session redemande l'identification")
        self.panneau()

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
        constats = list(self.constats)
        erreurs = [l for l in lignes if "] ERREUR" in l]
        if erreurs:
            constats.append("le journal de pintral a des lignes ERREUR :\n" + "\n".join(erreurs[:20]))
        # Every key the programs read is in the demo's settings, list
        # layouts and report definitions.
        manquants = sorted(set(l.split("] ", 1)[-1] for l in lignes if "n'existe pas dans le fichier" in l))
        if manquants:
            constats.append("le journal de pintral signale %d clés absentes :\n%s"
                            % (len(manquants), "\n".join(manquants[:60])))
        # The picture the demo's welcome message names is installed with it.
        images = [l for l in lignes if "] ATTENTION Image du message " in l]
        if images:
            constats.append("le journal de pintral dit des images de message :\n" + "\n".join(images[:10]))
        if constats:
            raise Echec("\n".join(constats))
        self.comptes.update(self.comptes_base())

    def verifie_documents(self):
        """The labels' codes against the stored parcel numbers, the journals'
        texts against the closed notes, the DISPOR file against both."""
        moi = "(SELECT idtiers FROM expediteur WHERE login = 'demo')"
        imprimes = sorted(l[0] for l in self.base.lignes(
            "SELECT c.numero FROM conteneur c JOIN lv ON lv.id = c.idlv WHERE lv.idexpediteur = %s "
            "AND c.dateimpression IS NOT NULL" % moi))
        cloturees = sorted(l[0] for l in self.base.lignes(
            "SELECT numero FROM lv WHERE idexpediteur = %s AND datecloture IS NOT NULL" % moi))
        pdfs = [os.path.join(self.dossier_pdf, f) for f in self.pdfs()]
        codes, pages = [], 0
        for pdf in pdfs:
            codes += codes_pdf(pdf, os.path.join(self.sortie, "pages"))
            pages += pages_pdf(pdf)
        # Each label carries its parcel's number twice, as a Code 128 and as
        # a QR code: each symbology, read alone, gives every printed parcel
        # once and nothing else.
        for symbologie in ("CODE-128", "QR-Code"):
            valeurs = sorted(c.split(":", 1)[1] for c in codes if c.split(":", 1)[0] == symbologie)
            if valeurs != imprimes:
                raise Echec("les %s lus %s ne sont pas les colis imprimés %s" % (symbologie, valeurs, imprimes))
        autres = sorted(set(c.split(":", 1)[0] for c in codes) - {"CODE-128", "QR-Code"})
        if autres:
            raise Echec("codes inattendus sur les documents : %s" % autres)
        self.comptes["pdf"] = len(pdfs)
        self.comptes["pages_pdf"] = pages
        self.comptes["codes_lus"] = len(codes)
        self.comptes["types_codes"] = sorted(set(c.split(":", 1)[0] for c in codes))
        # The journal of the flow printed at the depot, the notes of the flow
        # printed at the sender's and their proforma journal: between them,
        # every closed note.
        documents = [texte_pdf(f) for f in self.documents_cloture]
        for titre in ("Journal des lettres de voiture", "Lettre de voiture"):
            if not any(t.lstrip().startswith(titre) for t in documents):
                raise Echec("aucun document « %s » imprimé à la clôture" % titre)
        absents = [n for n in cloturees if not any(n in t for t in documents)]
        if absents:
            raise Echec("notes absentes des documents de la clôture : %s" % absents)
        # The note sent to the town typed "Paris " is printed for it.
        express = [t for f, t in zip(self.documents_cloture, documents) if titre_pdf(f) and "flux Express" in titre_pdf(f)]
        if not express or "75001 PARIS" not in express[0]:
            raise Echec("« 75001 PARIS » absent des lettres de voiture du flux Express :\n%s" % express)
        titres = sorted(titre_pdf(f) or "" for f in self.documents_cloture)
        attendus = sorted(["Journal du flux Messagerie (1 lettre de voiture)",
                           "2 lettres de voiture du flux Express", "Journal proforma (2 lettres de voiture)"])
        if titres != attendus:
            raise Echec("documents de la clôture : %s, attendus %s" % (titres, attendus))
        self.comptes["documents"] = len(pdfs) - len(self.etiquettes)
        # Every label printed carries codes, and only labels do.
        for pdf in self.etiquettes:
            if not codes_pdf(pdf, os.path.join(self.sortie, "pages-etiquettes")):
                raise Echec("aucun code lisible sur les étiquettes %s" % pdf)
        # The proforma journal, printed before the closing, names the notes
        # the closing then closed.
        titre = titre_pdf(self.proforma)
        if titre != "Journal proforma (%d lettres de voiture)" % len(cloturees):
            raise Echec("titre du journal proforma : %r" % titre)
        texte = texte_pdf(self.proforma)
        absents = [n for n in cloturees if n not in texte]
        if absents or not texte.lstrip().startswith("Journal des lettres de voiture"):
            raise Echec("le journal proforma ne nomme pas les notes %s :\n%s" % (absents, texte))
        # The pickup request's form: its number, its place, its goods.
        demande = self.base.valeur("SELECT lv.numero FROM lv JOIN fluxstatique f ON f.id = lv.idflux "
                                   "WHERE f.libelle = 'Enlèvement' AND lv.idexpediteur = %s" % moi)
        texte = texte_pdf(self.demande)
        for attendu in ("Demande d'enlèvement", "N° %s" % demande, "Quincaillerie Roannaise", "42300 ROANNE",
                        "Palettes"):
            if attendu not in texte:
                raise Echec("« %s » absent de la demande d'enlèvement imprimée :\n%s" % (attendu, texte))
        self.verifie_export(moi)
        # The demo's command sent the file and set it aside; nothing is left
        # to send.
        envoyes = os.path.join(self.dispor, "envoyes")
        restes = sorted(f for f in os.listdir(self.dispor) if f.startswith("dispor"))
        if restes:
            raise Echec("des fichiers DISPOR non envoyés dans %s : %s" % (self.dispor, restes))
        fichiers = sorted(os.listdir(envoyes)) if os.path.isdir(envoyes) else []
        self.comptes["fichiers_dispor"] = len(fichiers)
        if len(fichiers) != 1:
            raise Echec("un fichier DISPOR attendu dans %s : %s" % (envoyes, fichiers))
        segments = segments_edifact(self.o.source, os.path.join(envoyes, fichiers[0]))
        messages = verifie_interchange(segments)
        lots = sorted(l[0] for l in self.base.lignes(
            "SELECT DISTINCT numerolot FROM lv WHERE idexpediteur = %s AND numerolot IS NOT NULL" % moi))
        if sorted(m[0][1][0] for m in messages) != lots:
            raise Echec("les messages DISPOR %s ne sont pas les lots %s" % ([m[0][1] for m in messages], lots))
        notes = sorted(s[5][0] for m in messages for s in m if s[0] == ["DOC"] and s[1] == ["150"])
        if notes != cloturees:
            raise Echec("DISPOR nomme les notes %s, la base a clôturé %s" % (notes, cloturees))
        colis = sorted(s[2][0] for m in messages for s in m if s[0] == ["GIN"] and s[1] == ["BN"])
        attendus = sorted(l[0] for l in self.base.lignes(
            "SELECT c.numero FROM conteneur c JOIN lv ON lv.id = c.idlv WHERE lv.idexpediteur = %s "
            "AND lv.datecloture IS NOT NULL" % moi))
        if colis != attendus:
            raise Echec("DISPOR nomme les colis %s, la base a %s" % (colis, attendus))
        self.comptes["segments_dispor"] = len(segments)
        self.comptes["messages_dispor"] = len(messages)
        # The command after the generation sent the file, once.
        with open(self.marque) as f:
            if f.read().split().count(fichiers[0]) != 1:
                raise Echec("la commande après DISPOR n'a pas envoyé le fichier une fois")

    def verifie_export(self, moi):
        """The history's export read with Python's csv: its head, then one
        row per closed note the search found, with the fields chosen."""
        with open(self.export, newline="", encoding="utf-8") as f:
            lignes = list(csv.reader(f, delimiter=";"))
        if len(lignes) < 7 or lignes[0] != ["FORMAT CSV ZYL3"] or lignes[5] != ["lv"]:
            raise Echec("en-tête de l'export inattendu : %s" % lignes[:7])
        colonnes = lignes[6]
        # Each line ends with the separator.
        if colonnes[-1:] != [""] or any(l[-1:] != [""] or len(l) != len(colonnes) for l in lignes[7:]):
            raise Echec("lignes de l'export de longueurs inégales : %s" % lignes[6:])
        colonnes = colonnes[:-1]
        if sorted(colonnes) != ["flux", "nbcolis", "numero", "poidstotal"]:
            raise Echec("colonnes de l'export : %s" % colonnes)
        exportees = sorted(tuple(dict(zip(colonnes, l))[c] for c in ("numero", "flux", "nbcolis", "poidstotal"))
                           for l in lignes[7:])
        attendues = sorted(tuple(l) for l in self.base.lignes(
            "SELECT lv.numero, f.libelle, count(c.id), sum(c.poidsdeclare) FROM lv "
            "JOIN fluxstatique f ON f.id = lv.idflux JOIN conteneur c ON c.idlv = lv.id "
            "WHERE lv.idexpediteur = %s AND lv.datecloture IS NOT NULL "
            "AND EXISTS (SELECT 1 FROM commande r WHERE r.idlv = lv.id AND r.reference ILIKE '%%cmd-e2e%%') "
            "GROUP BY lv.numero, f.libelle" % moi))
        if exportees != attendues or not attendues:
            raise Echec("l'export de l'historique %s n'est pas les notes closes trouvées %s" % (exportees, attendues))
        self.comptes["lignes_export"] = len(exportees)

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
        # The demo's closing writes its DISPOR file into the root's "dispor"
        # and its command after it sends it (names it in the root's log) and
        # sets it aside in dispor/envoyes.
        self.dispor = os.path.join(self.racine, "dispor")
        self.marque = os.path.join(self.racine, "logs", "envois-dispor.log")
        self.export = os.path.join(self.sortie, "historique.csv")
        self.service = Service(self.o.source, self.sortie)
        # The address service knows one town and one street in it.
        self.service.repond_pour("municipality", geojson([
            {"label": "Roanne", "score": 0.9, "id": "42187", "name": "Roanne", "postcode": "42300",
             "citycode": "42187", "context": "42, Loire, Auvergne-Rhône-Alpes", "type": "municipality"}]))
        self.service.repond_pour("street", geojson([
            {"label": "Rue Jean Jaures 42300 Roanne", "score": 0.8, "id": "42187_1234", "name": "Rue Jean Jaures",
             "postcode": "42300", "citycode": "42187", "city": "Roanne", "type": "street"}]))
        regle_parametres(os.path.join(self.racine, "conf", "params.xml"), "General",
                         {"WebAPIAdresse": self.service.adresse + "/", "WebAPIDelaiConnexion": "5",
                          "WebAPIDelai": "5"})
        self.ecran = Ecran(self.sortie)
        try:
            self.etape("demarrage", self.demarre)
            self.etape("connexion", self.identification)
            self.etape("panneau", self.panneau)
            route = [
                ("parametres", self.parametres),
                ("carnet", self.carnet),
                ("saisie-lv-1", lambda: self.saisie(2, "12,5", "CMD-E2E-1", True, destinataire="M. DUPONT Jean")),
                # A town typed with the blank a clerk leaves after it.
                ("saisie-lv-2", lambda: self.saisie(1, "4", "CMD-E2E-2", False, ville=("Paris ", "75001", "PARIS"))),
                # A town pasted from a web page: its words parted by a
                # non-breaking space, which the field dropped (LEMANS gave
                # 01400 L-ABERGEMENT-CLEMENCIAT), after a line break, which
                # made the blank after the postcode a hyphen (72000-LE-MANS,
                # refused).
                ("saisie-lv-3", lambda: self.saisie(1, "6", "CMD-E2E-3", False, "Mess",
                                                    ville=("\n72000\u00a0Le\u00a0Mans", "72000", "LE-MANS"),
                                                    collee=True)),
                ("cloture", self.cloture),
                ("enlevement", self.enlevement),
                ("historique", self.historique),
                ("carnet-particulier", self.carnet_particulier),
                ("saisie-lv-particulier", self.saisie_particulier),
                ("fermeture", self.ferme),
                ("seconde-session", self.seconde_session),
                ("saisie-lv-voie", lambda: self.saisie(1, "3", "CMD-E2E-4", False, rue="8 rue jean")),
                ("fermeture-2", self.ferme),
            ]
            for nom, action in route:
                self.etape(nom, action)
            self.verifie_documents()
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
    for nom in ("build", "racine", "base", "sortie", "source", "imprimante"):
        a.add_argument("--" + nom, required=True)
    options = a.parse_args()
    try:
        Parcours(options).deroule()
    except Echec as e:
        print("ÉCHEC : %s" % e, file=sys.stderr)
        return 1
    except Saut as e:
        print("SAUTÉ : %s" % e, file=sys.stderr)
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main())
