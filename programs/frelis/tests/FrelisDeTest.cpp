/*
 * Builds and inspects frelis test runs. It sets up a temporary data root holding the settings XML
 * files and report definitions saved through EtatVCL. A printer named "Depot" writes PDFs into a
 * folder. Notes, parcels and subcontracting records are seeded with SQL. SetUp must come first: it
 * empties the tables, writes the parameters, creates the folders and registers the printer. The
 * reglages* helpers and ecritEtat then write the configuration before lance runs frelis::lance
 * in-process under a fixed clock. After the run, journal, pdfs, texte, presents and imprimees read
 * back the log, the PDFs and the print stamps.
 */
#include "FrelisDeTest.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "vcl/graphics/Printer.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/etats/BarCode.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/frelis/Passe.h"
#include "zyl/log.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Programme.h"
#include "zylwin/text.h"
#include "zyltest/Horloge.h"
#include "zyltest/Outils.h"

namespace zyl::test {

namespace fs = std::filesystem;

namespace {

// Creates a shape of type T on band b, placed and sized in millimetres, and hands ownership to the
// band; the result is cast back to T so the caller can still set its font and data source.
template <class T>
T* ajoute(etats::bande& b, std::wstring const& nom, double gauche, double haut, double largeur, double hauteur) {
  auto f = std::make_unique<T>(&b, nom);
  f->setPositionEnMM(gauche, haut);
  f->setTailleEnMM(largeur, hauteur);
  return static_cast<T*>(b.AjouteForme(std::move(f)));
}

// The root element takes the file name itself, so "frelis.xml" with "<a>1</a>" gives
// "<frelis.xml><a>1</a></frelis.xml>" under conf/.
void ecritXml(DossierTemporaire const& racine, std::string const& nom, std::string const& contenu) {
  racine.ecrit("conf/" + nom, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + nom + ">" + contenu + "</" + nom + ">\n");
}

}  // namespace

void ecritEtat(fs::path const& fichier, SorteEtat sorte, std::wstring const& titre) {
  using namespace etats;
  EtatVCL etat(L"", nullptr);
  etat.setTitre(titre);
  etat.setImprimante(L"Depot");
  // Labels get a 100×150 mm page in the "USER" paper format; notes and journals get A4 at 210×297
  // mm.
  bool const etiquette = sorte == SorteEtat::Etiquettes;
  etat.setLargeurEnMM(etiquette ? 100 : 210);
  etat.setHauteurEnMM(etiquette ? 150 : 297);
  etat.setFormatPapier(etiquette ? L"USER" : L"A4");
  if (sorte == SorteEtat::Journal) {
    bande& t = etat.getBandeTitre();
    t.setHauteurEnMM(20);
    auto* entete = ajoute<Fixed>(t, L"entete", 10, 5, 190, 10);
    entete->setFont(police(L"Arial", 14, 0));
    entete->setValue(L"Journal de sous-traitance");
  }
  bande& b = etat.AjouteBandeNormale(L"Bande0");
  // A 140 mm band on a 150 mm label page leaves room for only one row per page, while 8 mm rows
  // stack as lines on A4.
  b.setHauteurEnMM(etiquette ? 140 : 8);
  auto* numero = ajoute<ObjText>(b, L"numero", 10, 1, 90, 6);
  numero->setFont(police(L"Arial", 10, 0));
  numero->ReadLine(L"numero");
  if (etiquette) {
    auto* code = ajoute<BarCode>(b, L"code", 10, 20, 80, 25);
    code->ReadLine(L"numero");
    code->setTypeCB(L"128");
    code->setLegende(true);
    code->setFont(police(L"Arial", 8, 0));
    code->setTransparent(true);
  } else {
    auto* expediteur = ajoute<ObjText>(b, L"expediteur", 110, 1, 90, 6);
    expediteur->setFont(police(L"Arial", 10, 0));
    expediteur->ReadLine(L"expediteur_nom");
  }
  etat.Sauve(zylwin::utf8VersWide(fichier.string()));
}

// Joins the ids with commas, for example {3,7,9} gives "3,7,9". An empty vector gives "", which
// would make "IN ()" invalid SQL, so callers check for empty first.
std::string listeIds(std::vector<int> const& ids) {
  std::string liste;
  for (int id : ids) liste += (liste.empty() ? "" : ",") + std::to_string(id);
  return liste;
}

void AvecFrelis::SetUp() {
  AvecDepot::SetUp();
  // Starting with no notes or subcontracting records keeps the counts of earlier tests out of this
  // one.
  execute("DELETE FROM soustraitance; DELETE FROM lv;");
  ecritParams(racine_, base().nom());
  fs::create_directories(etats_);
  fs::create_directories(imprimante_);
  // Maps the printer name "Depot" to the PDF folder, overwriting any earlier value. Refresh makes
  // the printer list read the variable again.
  setenv("ZYL_PDF_PRINTERS", ("Depot=" + imprimante_.string()).c_str(), 1);
  vcl::Printer()->Refresh();
}

void AvecFrelis::TearDown() {
  // A failed run releases nothing, as the program does.
  bd::Bdd::reinitialisePourTest();
  params::Parametres::reinitialisePourTest();
  chemins::reinitialisePourTest();
  log::libere();
  unsetenv("ZYL_PDF_PRINTERS");
  AvecDepot::TearDown();
}

void AvecFrelis::reglages(std::string const& contenu) const { ecritXml(racine_, "frelis.xml", contenu); }

void AvecFrelis::impressionDepot(std::string const& contenu) const {
  ecritXml(racine_, "depot_impression.xml", contenu);
}

void AvecFrelis::reglagesOrdinaires() const {
  // A log large enough for several runs: without a maximum size each run
  // sets the previous log aside.
  reglages("<tailleLotImpression>10</tailleLotImpression><tailleMaxiJournal>1000000</tailleMaxiJournal>");
  impressionDepot(
      "<imprimerAvecDepot>1</imprimerAvecDepot><depot><depotImpression>1</depotImpression></depot>"
      "<EtatLV>lv.xml</EtatLV><EtatJournalSoustraitance>journal.xml</EtatJournalSoustraitance>"
      "<TriJournalSousTraitance>numero</TriJournalSousTraitance>"
      "<EtatEtiquetteEnlevement>etiquette.xml</EtatEtiquetteEnlevement>");
  ecritEtat(etats_ / "lv.xml", SorteEtat::Notes, L"Notes");
  ecritEtat(etats_ / "lv_2.xml", SorteEtat::Notes, L"NotesClasse2");
  ecritEtat(etats_ / "etiquette.xml", SorteEtat::Etiquettes, L"Etiquettes");
  ecritEtat(etats_ / "journal.xml", SorteEtat::Journal, L"Journal");
}

int AvecFrelis::expediteur(std::wstring const& reference, int classe, bool etiquettes) {
  int const id = creeExpediteur(sgbd_, reference, L"Expéditeur " + reference);
  // The sender's class picks its note template, and impressionetiqenlevement decides whether its
  // pickup notes get labels.
  execute("UPDATE expediteur SET classe = " + std::to_string(classe) +
          ", impressionetiqenlevement = " + (etiquettes ? "true" : "false") +
          " WHERE idtiers = " + std::to_string(id));
  return id;
}

std::vector<int> AvecFrelis::notes(int n, int idexpediteur, std::string const& flux, std::string const& createur,
                                    int colis) {
  // Runs as one statement. The address and flow are upserted with DO UPDATE so that RETURNING
  // yields their id even when the row already exists. generate_series then adds n notes and
  // `colis` parcels per note, so n=3 and colis=2 make 3 notes and 6 parcels, while colis=0 makes
  // none. The result is the note ids, comma-joined in ascending order.
  std::string const liste = valeur(
      "WITH a AS (INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays) VALUES ('FRELIS', "
      "'DESTINATAIRE', '2 RUE DU PORT', '13002', 'MARSEILLE', 'fr') ON CONFLICT (reference, nom, ligne1, ligne2, "
      "ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle) DO UPDATE SET nom = EXCLUDED.nom RETURNING "
      "id), f AS (INSERT INTO fluxstatique (libelle, impression) VALUES ('" + flux + "', 'Dépôt') ON CONFLICT "
      "(libelle, impression) DO UPDATE SET libelle = EXCLUDED.libelle RETURNING id), l AS (INSERT INTO lv "
      "(idexpediteur, idadresseexpedition, idadressedestination, idflux, datecloture, createur) SELECT " +
      std::to_string(idexpediteur) + ", a.id, a.id, f.id, now(), '" + createur +
      "' FROM a, f, generate_series(1, " + std::to_string(n) + ") RETURNING id), c AS (INSERT INTO conteneur "
      "(idlv) SELECT l.id FROM l, generate_series(1, " + std::to_string(colis) +
      ")) SELECT string_agg(id::text, ',' ORDER BY id) FROM l");
  std::vector<int> ids;
  std::istringstream flux_(liste);
  for (std::string id; std::getline(flux_, id, ',');) ids.push_back(std::stoi(id));
  return ids;
}

int AvecFrelis::soustraitance(std::vector<int> const& notes) {
  // Every record gets a new receiving intervenant, while the emitter is always id 1.
  int const recepteur = compte("INSERT INTO intervenant (qualifiant, nom1) VALUES ('DP', 'Affréteur') RETURNING id");
  int const id = compte("INSERT INTO soustraitance (type, idemetteur, idrecepteur) VALUES ('Scontr', 1, " +
                        std::to_string(recepteur) + ") RETURNING id");
  // A record with no notes is still created; skipping the UPDATE avoids an empty IN list.
  if (!notes.empty()) {
    execute("UPDATE lv SET idsoustraitance = " + std::to_string(id) + " WHERE id IN (" + listeIds(notes) + ")");
  }
  return id;
}

int AvecFrelis::lance(std::string const& heure) {
  // The clock stays held at that time only while `horloge` is in scope, which covers the whole
  // run.
  HorlogeFixe const horloge("2026-12-14 " + heure);
  int const code = frelis::lance(zylwin::utf8VersWide(racine_.chemin().string()),
                                 zylwin::utf8VersWide(programme("frelis").string()));
  // What a failed run left open, as the end of the process would.
  bd::Bdd::reinitialisePourTest();
  params::Parametres::reinitialisePourTest();
  return code;
}

std::vector<std::wstring> AvecFrelis::journal() const {
  // Each run sets the log of the run before aside (no maximum size): the
  // archives by their time stamp, then the current log.
  fs::path const logs = racine_.chemin() / "logs";
  std::vector<fs::path> fichiers;
  if (fs::exists(logs)) {
    for (auto const& f : fs::directory_iterator(logs))
      if (f.path().filename() != "frelis.log") fichiers.push_back(f.path());
  }
  // Archives are read in path order, and the current frelis.log always comes last.
  std::sort(fichiers.begin(), fichiers.end());
  fichiers.push_back(logs / "frelis.log");
  std::vector<std::wstring> lignes;
  for (fs::path const& f : fichiers) {
    std::vector<std::wstring> const l = lignesJournal(f);
    lignes.insert(lignes.end(), l.begin(), l.end());
  }
  return lignes;
}

std::vector<fs::path> AvecFrelis::pdfs(std::wstring const& titre) const {
  // The trailing underscore keeps the title "Notes" from matching files named "NotesClasse2_…".
  std::string const prefixe = zylwin::wideVersUtf8(titre) + "_";
  std::vector<fs::path> trouves;
  for (auto const& f : fs::directory_iterator(imprimante_)) {
    std::string const nom = f.path().filename().string();
    if (nom.rfind(prefixe, 0) == 0 && f.path().extension() == ".pdf") trouves.push_back(f.path());
  }
  // "<titre>_<stamp>_<n>.pdf": by stamp, then by number.
  auto const cle = [](fs::path const& p) {
    // The stem is split at its last underscore, and the number is compared as an integer. For
    // "Notes_<stamp>_10" the key is ("Notes_<stamp>", 10), so it sorts after _9, where plain text
    // order would put it before _2.
    std::string const souche = p.stem().string();
    std::size_t const tiret = souche.rfind('_');
    return std::make_pair(souche.substr(0, tiret), std::stoi(souche.substr(tiret + 1)));
  };
  std::sort(trouves.begin(), trouves.end(), [&](fs::path const& a, fs::path const& b) { return cle(a) < cle(b); });
  return trouves;
}

std::string AvecFrelis::texte(std::wstring const& titre) const {
  std::string t;
  // The PDF texts are concatenated with no separator, in the order pdfs returns them.
  for (fs::path const& pdf : pdfs(titre)) t += textePdf(pdf);
  return t;
}

std::string AvecFrelis::numero(int id, char const* table) {
  // The table name is pasted into the query as given; the id must exist for a number to come back.
  return valeur(std::string("SELECT numero FROM ") + table + " WHERE id = " + std::to_string(id));
}

std::vector<int> AvecFrelis::presents(std::string const& texte, std::vector<int> const& ids, char const* table) {
  std::set<std::string> mots;
  std::istringstream flux(texte);
  // Splitting on whitespace means a number counts only as a whole word, not as part of a longer
  // one.
  for (std::string mot; flux >> mot;) mots.insert(mot);
  std::vector<int> trouves;
  // The result keeps the input order of ids and runs one query per id.
  for (int id : ids)
    if (mots.count(numero(id, table)) != 0) trouves.push_back(id);
  return trouves;
}

int AvecFrelis::imprimees(std::vector<int> const& ids) {
  // Returns 0 without a query, because "IN ()" would be rejected by the server.
  if (ids.empty()) return 0;
  return compte("SELECT count(*) FROM lv WHERE dateimpression IS NOT NULL AND id IN (" + listeIds(ids) + ")");
}

}  // namespace zyl::test
