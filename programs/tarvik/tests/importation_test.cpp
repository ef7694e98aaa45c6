// The multi-carrier import pass in-process: SIRET folders among other
// entries, the units imported and their labels printed and stamped, each
// numbered within its transport order, a converted file of another type, a
// missing label template, the time a file's summary gives, and import
// folders that must not be touched.
#include "zyl/tarvik/importation.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <boost/algorithm/string/trim.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Banc.h"
#include "zyl/importfichiers/Passe.h"
#include "zyl/listevilles.h"
#include "zyl/test/EtatDeTest.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/Programme.h"
#include "zylwin/monotone.h"

namespace zyl::quirel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::UnorderedElementsAreArray;

std::string const Colonnes =
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;poids;tournee;codebarres";

std::string colis(std::string const& nom, std::string const& poids = "1,5") {
  return nom + ";1 QUAI;13002;MARSEILLE;" + poids + ";RAMASSE 1;" + nom;
}

std::string fichier(std::string const& type, std::vector<std::string> const& lignes) {
  std::string octets = zyl::test::enTeteZYL3(type, Colonnes);
  for (std::string const& l : lignes) octets += l + "\r\n";
  return octets;
}

std::string ligneTournee(std::string const& code, std::string const& tournee) {
  return code + ";1 QUAI;13002;MARSEILLE;1,5;" + tournee + ";" + code;
}

class Passe : public BancTarvik<Passe> {
 protected:
  void SetUp() override {
    BancTarvik::SetUp();
    // The folder "filtres" holds the test plug-in that converts "ETRANGER"
    // files: the named folders are built again from a working folder whose
    // "chemins.xml" says so.
    fs::create_directories(filtres_.chemin());
    fs::copy_file(fs::path(std::getenv("ZYL_FILTRES_ESSAI")) / "d_convertit.so", filtres_.chemin() / "d_convertit.so");
    travail_.ecrit("chemins.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml><filtres>" +
                                      filtres_.chemin().string() + "</filtres></chemins.xml>\n");
    std::wstring const racine = chemins::get(L"root");
    fs::path const ici = fs::current_path();
    fs::current_path(travail_.chemin());
    chemins::init(toUtf16(std::getenv("ZYL_BIN_DIR")), racine);
    fs::current_path(ici);

    zyl::test::chargeVilles({"13002 MARSEILLE"});
    fs::create_directories(chemin_ / Siret);
    reglages(chemin_.string(), true);
    // The tests of the suite share a database: contents imported by one
    // would be refused to the next as already imported.
    execute("DELETE FROM fichierimporte");
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    BancTarvik::TearDown();
  }

  // The files, complete when written, are taken at once.
  static void reglages(std::string const& chemin, bool impression) {
    zyl::test::ecritConfiguration("tarvik.xml", "<chemin>" + chemin + "</chemin><impressionEtiquettes>" +
                                                    (impression ? "1" : "0") +
                                                    "</impressionEtiquettes><delaiStabilite>0</delaiStabilite>");
  }
  fs::path depose(std::string const& dossier, std::string const& nom, std::string const& contenu) const {
    fs::create_directories(chemin_ / dossier);
    fs::path const p = chemin_ / dossier / nom;
    std::ofstream(p, std::ios::binary) << contenu;
    return p;
  }
  // A first file, left unprinted, makes the rounds "RAMASSE 1" and
  // "RAMASSE 2" of units A1 and A2; each round gets its own template, which
  // writes "T1" or "T2" after the bar code, on the printer given.
  void deuxTournees(std::wstring const& imprimanteTournee2) {
    reglages(chemin_.string(), false);
    depose(Siret, "a.csv", fichier("conteneur", {ligneTournee("A1", "RAMASSE 1"), ligneTournee("A2", "RAMASSE 2")}));
    tarvik::passe();
    ASSERT_EQ(numeros(), "A1,A2") << journal_.brut();
    for (auto const& [nom, marque, imprimante] :
         {std::tuple{"RAMASSE 1", "T1", std::wstring(L"Etiquettes")}, std::tuple{"RAMASSE 2", "T2", imprimanteTournee2}}) {
      std::string const id = valeur(std::string("SELECT id FROM exp.tournee WHERE nom = '") + nom + "'");
      zyl::test::ecritEtatParLigne(etats_ / ("etiquette_" + Siret + "_" + id + ".xml"), imprimante,
                                   toUtf16(std::string("codebarres;# ") + marque + "#"), false);
    }
    ecritEtat("etiquette.xml", L"codebarres;# défaut#", false);
    reglages(chemin_.string(), true);
  }
  // The text of every page printed, in every PDF.
  std::vector<std::string> pagesImprimees() const {
    std::vector<std::string> pages;
    for (fs::path const& pdf : pdfs()) {
      std::istringstream texte(zyl::test::textePdf(pdf));
      for (std::string page; std::getline(texte, page, '\f');) {
        boost::algorithm::trim(page);
        if (!page.empty()) pages.push_back(page);
      }
    }
    return pages;
  }
  // The bar codes of the units stored.
  std::string numeros() const { return colonne("SELECT codebarres FROM exp.um ORDER BY codebarres"); }

  std::string const Siret = toUtf8(SiretEssai);
  zyl::test::DossierTemporaire racineImport_{"chemin"};
  fs::path const chemin_ = racineImport_.chemin();
  zyl::test::DossierTemporaire filtres_{"filtres"};
  zyl::test::DossierTemporaire travail_{"travail"};
};

TEST_F(Passe, SeulsLesDossiersSiretSontImportesEtLeursEtiquettesImprimees) {
  ecritEtat("etiquette.xml", L"codebarres");
  depose(Siret, "a.csv", fichier("conteneur", {colis("C1"), colis("C2"), colis("C3", "beaucoup")}));
  depose("9000000040001", "b.csv", fichier("conteneur", {colis("TREIZE")}));
  depose("900000004000A1", "c.csv", fichier("conteneur", {colis("LETTRE")}));
  depose(".", "90000000400099", fichier("conteneur", {colis("FICHIER")}));

  tarvik::passe();

  EXPECT_EQ(numeros(), "C1,C2") << journal_.brut();
  EXPECT_FALSE(fs::exists(chemin_ / Siret / "a.csv"));
  EXPECT_TRUE(fs::exists(chemin_ / "9000000040001" / "b.csv"));
  EXPECT_TRUE(fs::exists(chemin_ / "900000004000A1" / "c.csv"));
  EXPECT_TRUE(fs::exists(chemin_ / "90000000400099"));
  EXPECT_EQ(nonImprimes(), "0");
  ASSERT_EQ(pdfs().size(), 1u);
  EXPECT_THAT(zyl::test::decodePdf(pdfs().front()), UnorderedElementsAreArray({"CODE-128:C1", "CODE-128:C2"}));
  EXPECT_TRUE(journal_.contient(L"INFO 2 étiquettes à imprimer pour le siret " + SiretEssai)) << journal_.brut();
  EXPECT_TRUE(journal_.contient(L"INFO 1 fichier importé partiellement. ")) << journal_.brut();
  // The rows refused are kept in the result folder of the imports.
  bool refusee = false;
  for (auto const& f : fs::directory_iterator(toUtf8(chemins::get(L"imports")) + "ImportsRates"))
    refusee = refusee || zyl::test::litFichier(f.path()).find("C3;1 QUAI") != std::string::npos;
  EXPECT_TRUE(refusee);
}

// Units of two rounds printed in one pass: each unit's label with the
// template of its round, read back from the pages printed. Before, every
// unit of the SIRET printed with the template of the first unit's round.
TEST_F(Passe, ChaqueTourneeSImprimeAvecSonModele) {
  deuxTournees(L"Etiquettes");
  depose(Siret, "b.csv", fichier("conteneur", {ligneTournee("B2", "RAMASSE 2"), ligneTournee("B1", "RAMASSE 1")}));
  tarvik::passe();

  EXPECT_EQ(nonImprimes(), "0");
  EXPECT_THAT(pagesImprimees(), ::testing::UnorderedElementsAre("A1 T1", "A2 T2", "B1 T1", "B2 T2")) << journal_.brut();
  EXPECT_EQ(pdfs().size(), 2u);
}

// The second round's printer unknown: nothing prints, nothing is stamped,
// at each pass while it is missing; once it is known, the next file prints
// every label once. Before, the first round's labels printed at every
// pass, their stamps rolled back by the second round's failure.
TEST_F(Passe, UneImprimanteManquanteNImprimeAucuneTournee) {
  deuxTournees(L"Quai");
  for (std::string const nom : {"b.csv", "c.csv"}) {
    depose(Siret, nom, fichier("conteneur", {ligneTournee("B" + nom.substr(0, 1), "RAMASSE 1")}));
    tarvik::passe();
  }
  EXPECT_EQ(nonImprimes(), "4");
  EXPECT_TRUE(pdfs().empty()) << journal_.brut();
  EXPECT_EQ(journal_.compte(L"ERREUR Impression des étiquettes impossible pour le siret " + SiretEssai), 2)
      << journal_.brut();

  ::setenv("ZYL_PDF_PRINTERS", ("Etiquettes=" + pdf_.chemin().string() + ";Quai=" + pdf_.chemin().string()).c_str(), 1);
  vcl::Printer()->Refresh();
  depose(Siret, "d.csv", fichier("conteneur", {ligneTournee("Bd", "RAMASSE 2")}));
  tarvik::passe();
  EXPECT_EQ(nonImprimes(), "0");
  EXPECT_THAT(pagesImprimees(), ::testing::UnorderedElementsAre("A1 T1", "A2 T2", "Bb T1", "Bc T1", "Bd T2"))
      << journal_.brut();
}

// A driver reads a label's "N/M" as unit N of the M of its transport
// order. A later file groups a unit onto an order whose two units were
// printed: its label reads 3/3, where it read 1/1.
TEST_F(Passe, UneUniteGroupeeSurUnOrdreImprimeEstNumeroteeDansTouteLOrdre) {
  ecritEtat("etiquette.xml", L"codebarres;# #;position;#/#;nbumtotal", false);
  auto const pour = [](std::string const& codebarres) {
    return "GROUPE;1 QUAI;13002;MARSEILLE;1,5;RAMASSE 1;" + codebarres;
  };
  // The text of each page of the one PDF printed, which is then removed.
  auto const etiquettes = [&] {
    if (pdfs().size() != 1u) return std::vector<std::string>();
    std::vector<std::string> const lues = pagesImprimees();
    fs::remove(pdfs().front());
    return lues;
  };

  depose(Siret, "a.csv", fichier("conteneur", {pour("G1"), pour("G2")}));
  tarvik::passe();
  EXPECT_EQ(etiquettes(), (std::vector<std::string>{"G1 1/2", "G2 2/2"})) << journal_.brut();

  depose(Siret, "b.csv", fichier("conteneur", {pour("G3")}));
  tarvik::passe();
  EXPECT_EQ(valeur("SELECT count(DISTINCT idot) FROM exp.um"), "1") << "grouped onto the order";
  EXPECT_EQ(etiquettes(), (std::vector<std::string>{"G3 3/3"})) << journal_.brut();
  EXPECT_EQ(nonImprimes(), "0");
}

TEST_F(Passe, UnFichierConvertiDUnAutreTypeReste) {
  ecritEtat("etiquette.xml", L"codebarres");
  fs::path const f = depose(Siret, "etranger.txt", "ETRANGER\r\n" + fichier("lv", {colis("LV1")}));
  tarvik::passe();
  EXPECT_TRUE(fs::exists(f));
  EXPECT_EQ(numeros(), "");
  EXPECT_TRUE(journal_.contient(L"ERREUR Impossible d'importer " + zyl::test::versWide(f) +
                                L" car la traduction a créé un fichier de type lv : ?"))
      << journal_.brut();
}

TEST_F(Passe, SansModeleDEtiquetteLeFichierEstImporteUneSeuleFois) {
  fs::path const f = depose(Siret, "a.csv", fichier("conteneur", {colis("C1")}));
  tarvik::passe();
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(numeros(), "C1");
  EXPECT_EQ(nonImprimes(), "1");
  EXPECT_TRUE(journal_.contient(L"ERREUR Impression des étiquettes impossible pour le siret " + SiretEssai))
      << journal_.brut();
  tarvik::passe();
  EXPECT_EQ(numeros(), "C1");
  EXPECT_TRUE(pdfs().empty());

  // The next file of that SIRET prints them with its own.
  ecritEtat("etiquette.xml", L"codebarres");
  depose(Siret, "b.csv", fichier("conteneur", {colis("C2")}));
  tarvik::passe();
  EXPECT_EQ(nonImprimes(), "0");
  ASSERT_EQ(pdfs().size(), 1u);
  EXPECT_EQ(zyl::test::infosPdf(pdfs().front()).pages, 2);
}

TEST_F(Passe, SansImpressionLesUnitesAttendent) {
  ecritEtat("etiquette.xml", L"codebarres");
  reglages(chemin_.string(), false);
  depose(Siret, "a.csv", fichier("conteneur", {colis("C1")}));
  tarvik::passe();
  depose(Siret, "b.csv", fichier("conteneur", {colis("C2")}));
  tarvik::passe();
  EXPECT_EQ(nonImprimes(), "2");
  EXPECT_TRUE(pdfs().empty());
  EXPECT_TRUE(journal_.contient(L"INFO 2 étiquettes à imprimer pour le siret " + SiretEssai)) << journal_.brut();
}

// A file's time counts from before its copy and its conversion. The
// clock of the stopwatches is held, and moved by a second only while the
// plug-in converts the file (it waits for the test there): the summary
// gave "en 0 ms", its stopwatch starting after the conversion.
TEST_F(Passe, LaDureeDUnFichierCompteSaConversion) {
  reglages(chemin_.string(), false);
  fs::path const f = depose(Siret, "lent.txt", "PAUSE\r\n" + fichier("conteneur", {colis("P1")}));
  zylwin::horloge::fixeMonotone(zylwin::horloge::InstantMonotone(std::chrono::hours(1000)));
  std::thread conversion([&] {
    if (!zyl::test::attendsFichier(filtres_.chemin() / "attente.en_cours")) return;
    zylwin::horloge::avanceMonotone(std::chrono::seconds(1));
    filtres_.ecrit("attente.fin", "");
  });
  tarvik::passe();
  conversion.join();
  zylwin::horloge::libereMonotone();
  EXPECT_EQ(numeros(), "P1");
  EXPECT_TRUE(journal_.contient(L"INFO Importation de " + zyl::test::versWide(f) +
                                L" terminée (Réussite(s) : 1, échec(s) : 0) en 1000 ms"))
      << journal_.brut();
}

// A file converted by a plug-in is announced before its conversion: its
// "Importation de <file> (<siret>)" line comes before the conversion's
// "converti en" line. The fault guarded: the file announced once
// converted.
TEST_F(Passe, UnFichierEstAnnonceAvantSaConversion) {
  reglages(chemin_.string(), false);
  fs::path const f = depose(Siret, "etranger.txt", "ETRANGER\r\n" + fichier("conteneur", {colis("A1")}));
  tarvik::passe();
  std::vector<std::wstring> const lignes = journal_.lignes();
  auto const annonce =
      std::find(lignes.begin(), lignes.end(), L"INFO Importation de " + zyl::test::versWide(f) + L" (" + SiretEssai + L")");
  std::wstring const converti = L"INFO " + zyl::test::versWide(f) + L" converti en ";
  auto const conversion = std::find_if(lignes.begin(), lignes.end(),
                                       [&](std::wstring const& l) { return l.rfind(converti, 0) == 0; });
  ASSERT_NE(annonce, lignes.end()) << journal_.brut();
  ASSERT_NE(conversion, lignes.end()) << journal_.brut();
  EXPECT_LT(annonce, conversion) << journal_.brut();
  EXPECT_EQ(numeros(), "A1");
}

TEST_F(Passe, UnDossierDImportInvalideNeTouchePasAuxFichiers) {
  ecritEtat("etiquette.xml", L"codebarres");
  // A working folder that holds a SIRET folder with a file: "." and an
  // empty value must not reach it.
  fs::path const f = depose(Siret, "a.csv", fichier("conteneur", {colis("C1")}));
  fs::path const ici = fs::current_path();
  fs::current_path(chemin_);
  for (std::string const& valeur : std::vector<std::string>{"", ".", "relatif", (chemin_ / "absent").string()}) {
    reglages(valeur, true);
    int const avant = journal_.compte(L"ERREUR Dossier d'import invalide : " + toUtf16(valeur));
    tarvik::passe();
    EXPECT_EQ(journal_.compte(L"ERREUR Dossier d'import invalide : " + toUtf16(valeur)), avant + 1) << valeur;
  }
  fs::current_path(ici);
  EXPECT_TRUE(fs::exists(f));
  EXPECT_EQ(numeros(), "");
}

// The same contents dropped again are not imported: the end line of the
// file says so, with its time. The fault guarded: "terminée (Réussite(s) :
// 0, échec(s) : 0)", the line of a file imported without rows.
TEST_F(Passe, UnFichierDejaImporteLeDitEnFinDImportation) {
  ecritEtat("etiquette.xml", L"codebarres");
  std::string const contenu = fichier("conteneur", {colis("D1")});
  depose(Siret, "a.csv", contenu);
  tarvik::passe();
  std::wstring const copie = zyl::test::versWide(depose(Siret, "b.csv", contenu));
  tarvik::passe();
  std::wstring const debut = L"INFO Importation de " + copie + L" non effectuée : fichier déjà importé (en ";
  std::vector<std::wstring> const lignes = journal_.lignes();
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [&](std::wstring const& l) { return l.starts_with(debut) && l.ends_with(L" ms)"); }),
            1)
      << journal_.brut();
  EXPECT_EQ(std::count_if(lignes.begin(), lignes.end(),
                          [&](std::wstring const& l) { return l.starts_with(L"INFO Importation de " + copie + L" terminée"); }),
            0);
  EXPECT_EQ(numeros(), "D1");
  EXPECT_FALSE(fs::exists(chemin_ / Siret / "b.csv"));
}

// A SIRET folder reached through a symbolic link is left out (a pass never
// empties a folder through a link): one ATTENTION line naming it and its
// target, once per target for passes that keep observations, at each pass
// without them; again once it points elsewhere, or comes back after it was
// gone. A link under another name, a SIRET name linked to a file and a true
// SIRET folder get none. The fault guarded: the folder left out without a
// word.
TEST_F(Passe, UnDossierSiretQuiEstUnLienEstSignaleUneFoisParCible) {
  ecritEtat("etiquette.xml", L"codebarres");
  zyl::test::DossierTemporaire cibles("cibles");
  fs::create_directories(cibles.chemin() / "un");
  fs::create_directories(cibles.chemin() / "deux");
  std::ofstream(cibles.chemin() / "un" / "a.csv", std::ios::binary) << fichier("conteneur", {colis("LIEN")});
  fs::path const lien = chemin_ / "90000000400013";
  fs::create_directory_symlink(cibles.chemin() / "un", lien);
  fs::create_directory_symlink(cibles.chemin() / "un", chemin_ / "lien");
  fs::create_symlink(cibles.chemin() / "un" / "a.csv", chemin_ / "90000000400014");
  auto const ligne = [&](std::string const& cible) {
    return L"ATTENTION Dossier SIRET " + zyl::test::versWide(lien) + L" ignoré : c'est un lien symbolique vers " +
           zyl::test::versWide(cibles.chemin() / cible);
  };
  auto const signalements = [&] {
    std::vector<std::wstring> const lignes = journal_.lignes();
    return std::count_if(lignes.begin(), lignes.end(),
                         [](std::wstring const& l) { return l.starts_with(L"ATTENTION Dossier SIRET "); });
  };
  importfichiers::Observations observations;
  for (int i = 0; i < 3; ++i) tarvik::passe({}, &observations);
  EXPECT_EQ(journal_.compte(ligne("un")), 1) << journal_.brut();
  EXPECT_EQ(signalements(), 1);
  EXPECT_TRUE(fs::exists(cibles.chemin() / "un" / "a.csv"));
  EXPECT_EQ(numeros(), "");

  fs::remove(lien);
  fs::create_directory_symlink(cibles.chemin() / "deux", lien);
  for (int i = 0; i < 2; ++i) tarvik::passe({}, &observations);
  EXPECT_EQ(journal_.compte(ligne("deux")), 1);
  fs::remove(lien);
  tarvik::passe({}, &observations);
  fs::create_directory_symlink(cibles.chemin() / "deux", lien);
  tarvik::passe({}, &observations);
  EXPECT_EQ(journal_.compte(ligne("deux")), 2);
  EXPECT_EQ(signalements(), 3);

  for (int i = 0; i < 2; ++i) tarvik::passe();
  EXPECT_EQ(journal_.compte(ligne("deux")), 4);
  EXPECT_EQ(signalements(), 5);
}

TEST(EstDossierSiret, QuatorzeChiffresEtUnDossier) {
  zyl::test::DossierTemporaire d("siret");
  fs::create_directories(d.chemin() / "12345678901234");
  fs::create_directories(d.chemin() / "1234567890123");
  fs::create_directories(d.chemin() / "123456789012345");
  fs::create_directories(d.chemin() / "1234567890123A");
  d.ecrit("12345678901235", "x");
  fs::create_directory_symlink(d.chemin() / "12345678901234", d.chemin() / "12345678901236");
  struct Cas {
    char const* nom;
    bool attendu;
  };
  for (Cas const c : {Cas{"12345678901234", true}, Cas{"1234567890123", false}, Cas{"123456789012345", false},
                      Cas{"1234567890123A", false}, Cas{"12345678901235", false}, Cas{"12345678901236", false},
                      Cas{"98765432109876", false}})
    EXPECT_EQ(tarvik::estDossierSiret(zyl::test::versWide(d.chemin() / c.nom)), c.attendu) << c.nom;
}

}  // namespace
}  // namespace zyl::quirel::test
