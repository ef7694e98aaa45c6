// The multi-carrier printing: the template chosen per carrier and round,
// labels printed on a virtual PDF printer with the units' bar codes read
// back and the units stamped, the documents of a consignment batch, and
// the failures that print and stamp nothing.
#include "zyl/tarvik/impression.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Banc.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/exp/um.h"

namespace zyl::quirel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAreArray;

// A reference to the bench's test siret, so every expected path and log line below is built from
// the same value.
std::wstring const& Siret = SiretEssai;

// Adds nothing to the bench: it only gives this file's tests their own fixture type, which the
// bench takes as its template parameter.
class Impression : public BancTarvik<Impression> {};

TEST_F(Impression, LeModeleDuTransporteurEtDeLaTournee) {
  int const t = 7;
  std::wstring const ts = L"7";
  // The three candidates, from the most specific to the least: the settings' name with the siret
  // and the round inserted before the extension, then with the siret only, then the name as given.
  std::wstring const c1 = chemin("etiquette_" + toUtf8(Siret) + "_7.xml");
  std::wstring const c2 = chemin("etiquette_" + toUtf8(Siret) + ".xml");
  std::wstring const c3 = chemin("etiquette.xml");
  // The first line is logged on every call, naming the first candidate; each candidate found
  // missing adds one line that names the next. Finding c3, for example, logs all three lines.
  std::wstring const ligne1 = L"INFO État déterminé pour la tournée " + ts + L" du siret " + Siret + L" : " + c1;
  std::wstring const ligne2 = L"INFO Le fichier " + c1 + L" n'existe pas, on bascule sur " + c2;
  std::wstring const ligne3 = L"INFO Le fichier " + c2 + L" n'existe pas, on bascule sur " + c3;
  struct Cas {
    std::vector<std::string> fichiers;
    std::vector<std::string> dossiers;
    std::wstring attendu;
    std::vector<std::wstring> lignes;
  };
  std::string const s = toUtf8(Siret);
  // Each row lists the files to create, the folders to create, the path expected and the log lines
  // expected. Removing the most specific file moves the choice one candidate down and adds one log
  // line.
  Cas const cas[] = {
      {{"etiquette_" + s + "_7.xml", "etiquette_" + s + ".xml", "etiquette.xml"}, {}, c1, {ligne1}},
      {{"etiquette_" + s + ".xml", "etiquette.xml"}, {}, c2, {ligne1, ligne2}},
      {{"etiquette.xml"}, {}, c3, {ligne1, ligne2, ligne3}},
      // A folder named like a candidate is no template.
      {{"etiquette.xml"}, {"etiquette_" + s + "_7.xml", "etiquette_" + s + ".xml"}, c3, {ligne1, ligne2, ligne3}},
  };
  for (Cas const& c : cas) {
    // Every case starts from an empty reports folder, so a file left by an earlier row cannot be
    // chosen.
    fs::remove_all(etats_);
    fs::create_directories(etats_);
    for (std::string const& f : c.fichiers) std::ofstream(etats_ / f) << "<x/>";
    for (std::string const& d : c.dossiers) fs::create_directories(etats_ / d);
    // A fresh capture per case, so the comparison below sees only the lines of this one call.
    zyl::test::JournalDeTest journal;
    EXPECT_EQ(tarvik::choisitEtat(L"etiquette.xml", Siret, t), c.attendu);
    EXPECT_EQ(journal.lignes(), c.lignes);
  }

  fs::remove_all(etats_);
  fs::create_directories(etats_);
  // With no candidate present, the error names the last candidate tried (the plain name), not the
  // first.
  Erreur const e = erreurDe([&] { tarvik::choisitEtat(L"etiquette.xml", Siret, t); });
  EXPECT_EQ(e.titre, L"Le fichier " + c3 + L" n'existe pas");
  EXPECT_EQ(e.message, L"?");

  // A name from the settings that leaves the reports folder is refused,
  // even when the file it names exists, and none of its candidates is
  // taken for it.
  std::ofstream(etats_.parent_path() / "dehors.xml") << "<x/>";
  fs::create_directories(etats_ / "sous");
  std::ofstream(etats_ / "sous" / "etiquette.xml") << "<x/>";
  std::ofstream(etats_ / ("etiquette_" + s + "_7.xml")) << "<x/>";
  // Each name either climbs out of the folder, is empty, reaches into a subfolder or puts a path
  // under a file. The error title joins the reports folder and the raw name. Both "../dehors.xml"
  // and "sous/etiquette.xml" exist and the round-specific candidate of "etiquette.xml" exists, yet
  // none of them is returned.
  for (std::wstring const nom : {L"../dehors.xml", L"..", L"", L"sous/etiquette.xml", L"etiquette.xml/x"}) {
    Erreur const r = erreurDe([&] { tarvik::choisitEtat(nom, Siret, t); });
    EXPECT_EQ(r.titre, L"Le fichier " + chemins::get(L"etats") + nom + L" n'existe pas") << toUtf8(nom);
  }
  // Removes what the refusal checks added, leaving the reports folder as the last part found it.
  fs::remove_all(etats_ / "sous");
  fs::remove(etats_ / ("etiquette_" + s + "_7.xml"));
}

// Written on a system that ignores case, the settings may name a template
// in mixed case while its files are in lower case: each of the three
// candidates is found by its lower-case name (an exact name first), and the
// log names them as the settings do.
TEST_F(Impression, UnNomEnCasseMixteTrouveChaqueCandidatEnMinuscules) {
  std::string const s = toUtf8(Siret);
  // The reports folder's path, so the expected lines can join it with names written in the
  // settings' own case.
  std::wstring const e = chemin("");
  // The log lines always spell the candidates as the settings do ("Etiquette", ".XML"), whichever
  // case the file found is in.
  std::wstring const ligne1 = L"INFO État déterminé pour la tournée 7 du siret " + Siret + L" : " + e +
                              L"Etiquette_" + Siret + L"_7.xml";
  std::wstring const ligne2 = L"INFO Le fichier " + e + L"Etiquette_" + Siret + L"_7.xml n'existe pas, on bascule sur " +
                              e + L"Etiquette_" + Siret + L".xml";
  std::wstring const ligne3 =
      L"INFO Le fichier " + e + L"Etiquette_" + Siret + L".xml n'existe pas, on bascule sur " + e + L"Etiquette.XML";
  struct Cas {
    std::vector<std::string> fichiers;
    std::vector<std::string> dossiers;
    std::string attendu;
    std::vector<std::wstring> lignes;
  };
  Cas const cas[] = {
      {{"etiquette_" + s + "_7.xml", "etiquette_" + s + ".xml", "etiquette.xml"},
       {},
       "etiquette_" + s + "_7.xml",
       {ligne1}},
      {{"etiquette_" + s + ".xml", "etiquette.xml"}, {}, "etiquette_" + s + ".xml", {ligne1, ligne2}},
      {{"etiquette.xml"}, {}, "etiquette.xml", {ligne1, ligne2, ligne3}},
      // The exact name comes first.
      {{"Etiquette.XML", "etiquette.xml"}, {}, "Etiquette.XML", {ligne1, ligne2, ligne3}},
      // A folder at a candidate's exact name counts as missing: the
      // lower-case file of that candidate is found (the default template
      // printed without a word otherwise).
      {{"etiquette_" + s + "_7.xml", "etiquette.xml"}, {"Etiquette_" + s + "_7.xml"}, "etiquette_" + s + "_7.xml",
       {ligne1}},
      {{"etiquette_" + s + ".xml", "etiquette.xml"}, {"Etiquette_" + s + ".xml"}, "etiquette_" + s + ".xml",
       {ligne1, ligne2}},
      {{"etiquette.xml"}, {"Etiquette.XML"}, "etiquette.xml", {ligne1, ligne2, ligne3}},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.attendu);
    fs::remove_all(etats_);
    fs::create_directories(etats_);
    for (std::string const& f : c.fichiers) std::ofstream(etats_ / f) << "<x/>";
    for (std::string const& d : c.dossiers) fs::create_directories(etats_ / d);
    zyl::test::JournalDeTest journal;
    // The returned path is the file as it is on disk. With both "Etiquette.XML" and
    // "etiquette.xml" present, the exact spelling wins.
    EXPECT_EQ(tarvik::choisitEtat(L"Etiquette.XML", Siret, 7), chemin(c.attendu));
    EXPECT_EQ(journal.lignes(), c.lignes);
  }

  // The carrier's consignment-note template: none when only the default
  // one exists, whatever the case of its file.
  ecritReglages("<etats><lv>LV.XML</lv></etats>");
  fs::remove_all(etats_);
  fs::create_directories(etats_);
  std::ofstream(etats_ / "lv.xml") << "<x/>";
  // With only the default "lv.xml" present, the result is an empty string, not the default path.
  EXPECT_EQ(tarvik::cheminEtatLvTransporteur(Siret, 7), L"");
  std::ofstream(etats_ / ("lv_" + s + ".xml")) << "<x/>";
  EXPECT_EQ(tarvik::cheminEtatLvTransporteur(Siret, 7), chemin("lv_" + s + ".xml"));
}

TEST_F(Impression, LesEtiquettesSontImprimeesPuisMarquees) {
  // Three units in all, one per line: two in this parcel and one in the other, stored separately.
  Colis deux;
  deux.lignes = {{L"Épicerie fine", L"Quai 1", L"", {}, 1, 1000}, {L"Vins", L"Quai 1", L"", {}, 1, 2000}};
  stocke(deux);
  Colis autre = deux;
  autre.destinataire = L"CAVE DU PORT";
  autre.lignes = {{L"Fromages", L"Quai 2", L"", {}, 1, 500}};
  stocke(autre);
  ecritEtat("etiquette.xml");
  // Both the default and the round-specific template exist; the log line checked below shows that
  // the round-specific one was used.
  ecritEtat("etiquette_" + toUtf8(Siret) + "_" + std::to_string(tournee()) + ".xml");

  metier::ListeObjets const ums = exp::um::nonImprimes(sgbd_, Siret);
  ASSERT_EQ(ums.size(), 3u);
  tarvik::imprimeEtiquettesUm(ums);

  // All three units are stamped once printed.
  EXPECT_EQ(nonImprimes(), "0");
  std::vector<fs::path> const fichiers = pdfs();
  ASSERT_EQ(fichiers.size(), 1u);
  // All units go into a single PDF, one page per label.
  EXPECT_EQ(zyl::test::infosPdf(fichiers.front()).pages, 3);
  std::vector<std::string> attendus;
  // Each page's bar code must decode to a unit's "numero". The comparison ignores order, so the
  // page order is not checked.
  for (auto const& u : ums) attendus.push_back("CODE-128:" + toUtf8(u->get(L"numero").Chaine()));
  EXPECT_THAT(zyl::test::decodePdf(fichiers.front()), UnorderedElementsAreArray(attendus));
  EXPECT_TRUE(journal_.contient(L"INFO État déterminé pour la tournée " + std::to_wstring(tournee()) + L" du siret " +
                                Siret + L" : " +
                                chemin("etiquette_" + toUtf8(Siret) + "_" + std::to_string(tournee()) + ".xml")))
      << journal_.brut();
}

// The default parcel gives a single unit, and no template file exists.
TEST_F(Impression, SansModeleRienNestImprimeNiMarque) {
  stocke();
  metier::ListeObjets const ums = exp::um::nonImprimes(sgbd_, Siret);
  ASSERT_EQ(ums.size(), 1u);
  Erreur const e = erreurDe([&] { tarvik::imprimeEtiquettesUm(ums); });
  // The error names the default template, the last candidate tried.
  EXPECT_EQ(e.titre, L"Le fichier " + chemin("etiquette.xml") + L" n'existe pas");
  // The failure leaves the unit unstamped and writes no file.
  EXPECT_EQ(nonImprimes(), "1");
  EXPECT_TRUE(pdfs().empty());
  // Nothing to print: no template is even looked for.
  tarvik::imprimeEtiquettesUm({});
}

TEST_F(Impression, LesEtiquettesRestantesDUnOrdre) {
  Colis trois;
  trois.lignes = {{L"A", L"Q", L"", {}, 1, 100}, {L"B", L"Q", L"", {}, 1, 100}, {L"C", L"Q", L"", {}, 1, 100}};
  int const idot = stocke(trois);
  // Marks the unit with the smallest id as already printed, so only the other two of the order
  // remain.
  execute("UPDATE exp.um SET dateimpression = now() WHERE id = (SELECT min(id) FROM exp.um)");
  // This template prints each unit's "position" field, which lets the text check below see which
  // units were printed.
  ecritEtat("etiquette.xml", L"position");
  tarvik::imprimeEtiquettesOt(idot);
  EXPECT_EQ(nonImprimes(), "0");
  ASSERT_EQ(pdfs().size(), 1u);
  std::string const texte = zyl::test::textePdf(pdfs().front());
  // Units 2 and 3 of three keep their place in the order.
  EXPECT_EQ(zyl::test::infosPdf(pdfs().front()).pages, 2);
  EXPECT_NE(texte.find('2'), std::string::npos) << texte;
  EXPECT_NE(texte.find('3'), std::string::npos) << texte;
}

TEST_F(Impression, LesTitresDesDocuments) {
  // The noun follows the count: 1 gives the singular, 2 or more the plural. The listing title
  // always names one listing and puts the number of notes in brackets.
  EXPECT_EQ(tarvik::titreLettresDeVoiture(1, L"TR", L"4"), L"1 lettre de voiture pour le transporteur TR tournée 4");
  EXPECT_EQ(tarvik::titreLettresDeVoiture(2, L"TR", L"4"), L"2 lettres de voiture pour le transporteur TR tournée 4");
  EXPECT_EQ(tarvik::titreListingConsignation(1, L"TR", L"4"),
            L"1 listing de consignation (1 lettre de voiture) pour le transporteur TR tournée 4");
  EXPECT_EQ(tarvik::titreListingConsignation(3, L"TR", L"4"),
            L"1 listing de consignation (3 lettres de voiture) pour le transporteur TR tournée 4");
  EXPECT_EQ(tarvik::titreListingOt(1), L"Listing (1 ordre de transport)");
  EXPECT_EQ(tarvik::titreListingOt(2), L"Listing (2 ordres de transport)");
}

// The documents of a batch: which ones are printed, and which orders are
// stamped.
class Consignation : public Impression {
 protected:
  // The batch id of the stored orders; each test here stores its orders in one batch.
  int lot() const { return std::stoi(valeur("SELECT DISTINCT idconsignation FROM exp.ot")); }
  // The number of orders not stamped, as the text of the count.
  std::string otNonImprimes() const { return valeur("SELECT count(*) FROM exp.ot WHERE dateimpression IS NULL"); }
  // The titles of the printed files, in name order.
  std::vector<std::string> titres() const {
    // Keeps the part of each file name before its first '_' and sorts the results, so the check
    // does not depend on the order in which the files were written.
    std::vector<std::string> t;
    for (fs::path const& p : pdfs()) {
      std::string const nom = p.filename().string();
      t.push_back(nom.substr(0, nom.find('_')));
    }
    std::sort(t.begin(), t.end());
    return t;
  }
};

TEST_F(Consignation, LettresDuTransporteurEtListing) {
  // Two parcels for two recipients give two orders, hence two consignment notes in one batch.
  stocke();
  Colis autre;
  autre.destinataire = L"CAVE DU PORT";
  stocke(autre);
  ecritEtat("lv.xml", L"id", false);
  // The carrier's own note template is present, so the notes are printed and both orders are
  // stamped.
  ecritEtat("lv_" + toUtf8(Siret) + ".xml", L"id", false);
  ecritEtat("listing.xml", L"id", false);
  tarvik::imprimeConsignation(lot());
  std::wstring const suffixe = L" pour le transporteur Transports Rapides tournée " + std::to_wstring(tournee());
  EXPECT_THAT(titres(), ::testing::ElementsAre(toUtf8(L"1 listing de consignation (2 lettres de voiture)" + suffixe),
                                               toUtf8(L"2 lettres de voiture" + suffixe)));
  EXPECT_EQ(otNonImprimes(), "0");
  // The log line carries the same title as the printed file.
  EXPECT_TRUE(journal_.contient(L"INFO Impression : 2 lettres de voiture" + suffixe)) << journal_.brut();
}

TEST_F(Consignation, SansModeleDuTransporteurSeulLeListing) {
  // Only the default note template exists, so the carrier has none. The listing still prints, but
  // the order stays unstamped ("1" below).
  stocke();
  ecritEtat("lv.xml", L"id", false);
  ecritEtat("listing.xml", L"id", false);
  tarvik::imprimeConsignation(lot());
  ASSERT_EQ(titres().size(), 1u);
  EXPECT_EQ(titres().front().rfind("1 listing de consignation (1 lettre de voiture)", 0), 0u);
  EXPECT_EQ(otNonImprimes(), "1");

  // Asking for the carrier's notes directly, with no template, raises an error that names the
  // carrier instead of printing anything.
  Erreur const e = erreurDe([&] {
    tarvik::imprimeLettresDeVoitureTransporteur(exp::ot::ListeConsignation(sgbd_, lot(), L""));
  });
  EXPECT_EQ(e.titre, L"Erreur");
  EXPECT_EQ(e.message, L"Aucun état LV disponible pour le transporteur Transports Rapides !");
}

TEST_F(Consignation, UnLotDeRetourSelonLesReglages) {
  Colis retour;
  retour.tournee = L"RETOUR";
  stocke(retour);
  ecritEtat("listing.xml", L"id", false);
  struct Cas {
    char const* reglage;
    std::size_t imprimes;
  };
  // A setting of 0 turns off the return batch's listing. An empty or missing setting keeps it, so
  // one file is printed.
  for (Cas const c : {Cas{"<impressionListingClotureRetour>0</impressionListingClotureRetour>", 0u},
                      Cas{"<impressionListingClotureRetour></impressionListingClotureRetour>", 1u}, Cas{"", 1u}}) {
    // Clears the files of the previous case so that the count covers only this run.
    for (fs::path const& p : pdfs()) fs::remove(p);
    ecritReglages(std::string("<etats><lv>lv.xml</lv><listingConsignation>listing.xml</listingConsignation>") +
                  c.reglage + "</etats>");
    tarvik::imprimeConsignation(lot());
    EXPECT_EQ(pdfs().size(), c.imprimes) << c.reglage;
  }
}

TEST_F(Consignation, UnTriInvalideNArretePasLImpression) {
  stocke();
  ecritEtat("listing.xml", L"id", false);
  // A sort key that carries a second statement: the listing is still printed, and the order count
  // stays at 1, so that statement never ran.
  ecritReglages("<etats><listingConsignation>listing.xml</listingConsignation></etats>"
                "<encours><cleTriImpression>id; DELETE FROM exp.ot</cleTriImpression></encours>");
  tarvik::imprimeConsignation(lot());
  EXPECT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "1");
}

// An order of the right form that the server refuses: the line names the
// key and the server's sentence, and the batch prints in the orders' own
// order (before, the batch printed nothing).
TEST_F(Consignation, UnTriRefuseParLeServeurNArretePasLImpression) {
  stocke();
  Colis autre;
  autre.destinataire = L"CAVE DU PORT";
  stocke(autre);
  ecritEtat("listing.xml", L"id", false);
  struct Cas {
    std::string cle;
    std::wstring serveur;
  };
  // Each key is well formed, but the server rejects it with the sentence shown; that sentence is
  // copied into the log line.
  std::vector<Cas> const cas = {
      {"poidtotal DESC", L"column \"poidtotal\" does not exist"},
      {"0", L"ORDER BY position 0 is not in select list"},
      {"LOWER()", L"function lower() does not exist"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.cle);
    // Removes the previous case's files so that titres() sees only this run's listing.
    for (fs::path const& p : pdfs()) fs::remove(p);
    ecritReglages("<etats><listingConsignation>listing.xml</listingConsignation></etats><encours><cleTriImpression>" +
                  c.cle + "</cleTriImpression></encours>");
    tarvik::imprimeConsignation(lot());
    // Each key is logged exactly once, with the settings file, the setting's path, the key and the
    // server's sentence.
    EXPECT_EQ(journal_.compte(L"ERREUR Clé de tri refusée par le serveur dans chargeurmt.xml "
                              L"encours/cleTriImpression : " + toUtf16(c.cle) + L" : " + c.serveur),
              1)
        << journal_.brut();
    ASSERT_EQ(titres().size(), 1u);
    // The listing still covers both notes, so the rejected key dropped no order.
    EXPECT_EQ(titres().front().rfind("1 listing de consignation (2 lettres de voiture)", 0), 0u);
  }
}

}  // namespace
}  // namespace zyl::quirel::test
