// The address book's CSV import as the demo sender: French cities checked
// and corrected by the address service (a local stand-in), other countries
// against their city file, rows that fail rejected one by one, and every
// row of a file accounted for.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

#include "zyl/bavrin/destinataire.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ComparaisonImport.h"
#include "zyl/test/Contenu.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyl/webapi.h"

namespace zyl::test {
namespace {

using bavrin::destinataire;

class ImportCarnet : public AvecImport<ImportCarnet> {
 protected:
  void importe(std::string const& colonnes, std::vector<std::string> const& lignes, observateur* obs = nullptr) {
    auto const vue = fichierCSV(dossier_, "destinataire", colonnes, lignes);
    destinataire::importe(sgbd_, vue.get(), reussites_, echecs_, rejets_, obs);
  }
  // What the address of the entry of that reference became, "-" for none.
  static std::string stockee(std::string const& reference) {
    return valeur("SELECT coalesce(string_agg(concat_ws('|', libelle, ligne1, codepostal, ville, pays), ',' ORDER BY id),"
                  " '-') FROM vuecarnet WHERE reference = '" + reference + "'");
  }

  DossierTemporaire dossier_{"carnet"};
  JournalDeTest journal_;
  int reussites_ = 0;
  int echecs_ = 0;
  std::wostringstream rejets_;
};

std::string const kColonnes = "reference;raisonsociale;codepostal;ville;ligne1;pays";

TEST_F(ImportCarnet, AFrenchCityAndLineAreCorrectedByTheService) {
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Saint-Étienne", "42000", "42218", 0.95)}));
  service().repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de l'Église", 0.92)}));
  importe("reference;raisonsociale;codepostal;ville;ligne1", {"F1;ACME;42000;st etienne;12 rue de l'eglise"});
  EXPECT_EQ(reussites_, 1);
  EXPECT_EQ(echecs_, 0);
  EXPECT_EQ(stockee("F1"), "defaut|12 Rue de l'Église|42000|ST-ÉTIENNE|fr");
  auto const requetes = service().requetes();
  ASSERT_EQ(requetes.size(), 2u);
  EXPECT_EQ(requetes[0], "GET /search/?q=st%20etienne&postcode=42000&type=municipality&limit=1 HTTP/1.1");
  EXPECT_NE(requetes[1].find("q=12%20rue%20de%20l%27eglise%2B42000%2BST-%C3%89TIENNE&postcode=42000&type=street"),
            std::string::npos)
      << requetes[1];
}

// With the service down, French rows are rejected; other countries are not
// concerned.
TEST_F(ImportCarnet, WithTheServiceDownFrenchRowsAreRejected) {
  ServiceAdresses::regle(ServiceAdresses::adresseSansService());
  ecritVilles({"1000 BRUXELLES", "4000 LIEGE"}, "be.villes");
  importe(kColonnes, {"F2;ACME;42000;st etienne;1 rue;fr", "B1;BRUXELLOISE;1000;BRUXELLES;2 rue;be"});
  EXPECT_EQ(reussites_, 1);
  EXPECT_EQ(echecs_, 1);
  EXPECT_EQ(stockee("F2"), "-");
  EXPECT_EQ(stockee("B1"), "defaut|2 rue|1000|BRUXELLES|be");
  EXPECT_TRUE(journal_.contient(L"ERREUR Pas de correspondance trouvée pour la ville 42000 ST-ETIENNE, ce "
                                L"destinataire ne sera pas importé. : ?"));
  EXPECT_EQ(rejets_.str(), L"F2;ACME;42000;st etienne;1 rue;fr;\n");
}

TEST_F(ImportCarnet, OtherCountriesAreCheckedOnTheirCityFile) {
  ecritVilles({"1000 BRUXELLES", "4000 LIEGE"}, "be.villes");
  ecritVilles({"75001 PARIS"}, "fr.villes");
  // A file outside the folder that a country could name.
  ecritVilles({"66666 NULLEPART"}, "../x.villes");
  importe(kColonnes, {
                         "B2;LIEGEOISE;4000;LIEGE;1 quai;be",
                         "B3;GANTOISE;9000;GAND;1 quai;be",
                         // Capitals are not French: the file, found in lower case.
                         "P1;PARISIENNE;75001;PARIS;1 rue;FR",
                         "X1;NULLE;66666;NULLEPART;1 rue;../x",
                     });
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 2);
  EXPECT_EQ(stockee("B2"), "defaut|1 quai|4000|LIEGE|be");
  EXPECT_EQ(stockee("B3"), "-");
  EXPECT_EQ(stockee("P1"), "defaut|1 rue|75001|PARIS|FR");
  EXPECT_EQ(stockee("X1"), "-");
  EXPECT_TRUE(journal_.contient(L"ERREUR Aucun fichier de villes chargé."));
  EXPECT_EQ(utils::ListeVilles::get()->source(), L"");
  EXPECT_TRUE(service().requetes().empty());
}

TEST_F(ImportCarnet, AMissingRequiredColumnRefusesTheFile) {
  struct Cas {
    std::string colonnes;
    std::wstring message;
  };
  std::vector<Cas> const cas = {
      {"Reference;nom;codepostal;ville", L"Le champs obligatoire reference n'est pas présent"},
      {"codepostal;ville", L"Le champs obligatoire reference n'est pas présent"},
      {"reference;prenom;codepostal;ville", L"Le champs obligatoire nom ou raisonsociale n'est pas présent"},
      {"reference;nom;ville", L"Le champs obligatoire codepostal n'est pas présent"},
      {"reference;raisonsociale;codepostal", L"Le champs obligatoire ville n'est pas présent"},
  };
  std::string const avant = valeur("SELECT count(*) FROM tiers");
  reussites_ = 3;
  echecs_ = 4;
  for (Cas const& c : cas) {
    try {
      importe(c.colonnes, {"R;N;75001"});
      ADD_FAILURE() << c.colonnes;
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur à l'importation");
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
    }
  }
  EXPECT_EQ(reussites_, 3);
  EXPECT_EQ(echecs_, 4);
  EXPECT_EQ(rejets_.str(), L"");
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers"), avant);
}

// Every row ends stored or in the rejection stream, never both, a short row
// among them; the stream reads back in Python as the rows' own cells.
TEST_F(ImportCarnet, EveryRowIsAccountedFor) {
  ecritVilles({"1000 BRUXELLES", "4000 LIEGE"}, "be.villes");
  std::string const colonnes = "reference;type;nom;raisonsociale;codepostal;ville;pays;telfixe;civilite";
  std::vector<std::string> const lignes = {
      "C1;particulier;D'ARC;;1000;BRUXELLES;be;+33 1 23 45 67 89;",
      "C2;entreprise;;\"GAND; FILS\";9000;GAND;be;;",
      "C3;entreprise",
      "C1;Particulier;;L'\xC3\x89TOILE;4000;LIEGE;be;;",
      "C4;particulier;LONGUE;;4000;LIEGE;be;;Monseigneur",
  };
  ObservateurDeTest obs;
  reussites_ = 10;
  echecs_ = 20;
  importe(colonnes, lignes, &obs);
  EXPECT_EQ(reussites_ - 10 + echecs_ - 20, 5);
  EXPECT_EQ(reussites_, 12);
  EXPECT_EQ(echecs_, 23);
  // The reference twice gives two entries: a person and a company.
  EXPECT_EQ(valeur("SELECT string_agg(type || ':' || nomcomplet, ',' ORDER BY id) FROM vuecarnet WHERE reference = 'C1'"),
            "particulier:D'ARC,entreprise:L'ÉTOILE");
  EXPECT_EQ(valeur("SELECT telfixe FROM tiers WHERE reference = 'C1' ORDER BY id LIMIT 1"), "01 23 45 67 89");
  for (std::string const r : {"C2", "C3", "C4"}) EXPECT_EQ(stockee(r), "-") << r;
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne incomplète : 2 colonnes au lieu de 9"));
  EXPECT_TRUE(journal_.contient(L"ERREUR Pas de correspondance trouvée pour la ville 9000 GAND, ce destinataire ne "
                                L"sera pas importé. : ?"));

  auto const fichier = dossier_.ecrit("rejets.csv", toUtf8(rejets_.str()));
  Cellules const attendu = {
      {L"C2", L"entreprise", L"", L"GAND; FILS", L"9000", L"GAND", L"be", L"", L"", L""},
      {L"C3", L"entreprise", L"", L"", L"", L"", L"", L"", L"", L""},
      {L"C4", L"particulier", L"LONGUE", L"", L"4000", L"LIEGE", L"be", L"", L"Monseigneur", L""},
  };
  EXPECT_EQ(cellulesLuesParPython(fichier, 0), attendu);

  EXPECT_EQ(obs.avancements, (std::vector<int>{0, 20, 40, 60, 80}));
  EXPECT_EQ(obs.messages.front(), L"Import du destinataire 1 (référence C1)");
  EXPECT_EQ(obs.messages[2], L"Import du destinataire 3 (référence C3)");
  EXPECT_TRUE(journal_.contient(L"INFO Import du destinataire 5 (référence C4)"));
}

TEST_F(ImportCarnet, DefaultsOfAbsentColumns) {
  ecritVilles({"1000 BRUXELLES"}, "be.villes");
  importe("reference;nom;codepostal;ville;pays;ligne2", {"D1;SEUL;1000;BRUXELLES;be;"});
  ASSERT_EQ(reussites_, 1);
  // No type: a company, without a company name; no line 1: "."; no label.
  EXPECT_EQ(valeur("SELECT concat_ws('|', type, coalesce(raisonsociale, '?'), libelle, ligne1, '[' || ligne2 || ']') "
                   "FROM vuecarnet WHERE reference = 'D1'"),
            "entreprise||defaut|.|[]");
  importe("reference;nom;codepostal;ville", {"D2;SANS PAYS;42000;st etienne"});
  EXPECT_EQ(echecs_, 1);
  EXPECT_EQ(service().requetes().size(), 1u);
}

// A row longer than the header whose extra cells hold something is refused
// with its reason.
TEST_F(ImportCarnet, ARowTooLongIsRejected) {
  ecritVilles({"1000 BRUXELLES"}, "be.villes");
  importe("reference;raisonsociale;codepostal;ville;pays",
          {"T1;ACME;SA;1000;BRUXELLES;be", "T2;ACME;1000;BRUXELLES;be;"});
  EXPECT_EQ(reussites_, 1);
  EXPECT_EQ(echecs_, 1);
  EXPECT_TRUE(journal_.contient(L"ERREUR Erreur à l'importation : Ligne trop longue : 6 colonnes au lieu de 5"));
  EXPECT_EQ(stockee("T1"), "-");
}

// Sent in batches, a file of entries leaves what the row-by-row import
// leaves (every table, the rejected rows and their reasons, the server's
// included), and the address service is asked once per distinct city and
// line of the run.
// A NUL or a bare TAB ends the name's cell, so "1000" would be the postal
// code and the cell of the postal code the city: the row is rejected with
// its reason and its line, with or without trailing ";"; its neighbours are
// stored.
TEST_F(ImportCarnet, ACutCellRejectsItsRow) {
  ecritVilles({"1000 BRUXELLES"}, "be.villes");
  FichierCoupe const f = fichierCoupe(
      "Q1;ACME;1000;BRUXELLES;be;",
      [](std::string const& n, CelluleCoupee const& c) { return "Z" + n + ";ACME" + c.caractere + "1000;BRUXELLES;be;;" + c.fin; },
      "Q2;ACME;1000;BRUXELLES;be;");
  auto const vue = fichierCSV(dossier_, "destinataire", "reference;raisonsociale;codepostal;ville;pays;ligne1", f.lignes);
  destinataire::importe(sgbd_, vue.get(), reussites_, echecs_, rejets_, nullptr);
  EXPECT_EQ(reussites_, 2);
  EXPECT_EQ(echecs_, 4);
  EXPECT_EQ(stockee("Q1"), "defaut||1000|BRUXELLES|be");
  EXPECT_EQ(stockee("Q2"), stockee("Q1"));
  for (std::string const r : {"Z1", "Z2", "Z3", "Z4"}) EXPECT_EQ(stockee(r), "-") << r;
  attendRejetsParLigne(journal_, vue->NomFichier(), f.motifs, 9);
}

TEST_F(ImportCarnet, BatchesStoreWhatRowByRowStoresAndAskTheServiceOncePerAddress) {
  service().repondPour("municipality",
                       ServiceAdresses::reponse({ServiceAdresses::commune("Saint-Étienne", "42000", "42218", 0.95)}));
  service().repondPour("street", ServiceAdresses::reponse({ServiceAdresses::voie("Rue de l'Église", 0.92)}));
  ecritVilles({"1000 BRUXELLES", "4000 LIEGE"}, "be.villes");
  std::string const colonnes =
      "reference;type;nom;prenom;raisonsociale;statut;codepostal;ville;pays;ligne1;ligne2;telfixe;mail;civilite";
  std::vector<std::string> lignes;
  for (int i = 0; i < 30; ++i) {
    std::string const n = std::to_string(i);
    bool const francaise = i % 3 != 2;
    std::string ligne = "K" + n + ";" + (i % 2 ? "particulier;NOM " + n + ";Prénom;;" : "entreprise;;;SOCIÉTÉ " + n + ";") +
                        (i % 4 == 0 ? "SARL" : "") + ";" + (francaise ? "42000;st etienne;fr;" : "4000;LIEGE;be;") +
                        (i % 5 == 0 ? "12 rue de l'eglise" : i % 5 == 1 ? "1 chemin du bout du monde apres le pont du moulin"
                                                                          : "7 rue \"haute\"") +
                        ";BAT \\ " + n + ";01 23 45 67 8" + std::to_string(i % 10) + ";k" + n + "@exemple.fr;" +
                        (i % 2 ? "Mme" : "");
    if (i == 11) ligne = "K11;particulier;LONGUE;;;;4000;LIEGE;be;1 rue;;;;Monseigneur";  // refused by the server
    if (i == 17) ligne = "K17;entreprise;;GAND;;;9000;GAND;be;2 rue;;;;";
    lignes.push_back(ligne);
    if (i == 23) lignes.push_back("K23B;entreprise");
  }
  auto const vue = fichierCSV(dossier_, "destinataire", colonnes, lignes);

  struct Bilan {
    std::map<std::string, std::vector<std::wstring>> tables;
    std::vector<std::wstring> journal;
    std::wstring rejets;
    int reussites = 0, echecs = 0;
    std::size_t requetes = 0;
  };
  auto const importeAvec = [&](bool enLot) {
    importcsv::changeEnvoiEnLot(enLot);
    Bilan bilan;
    JournalDeTest journal;
    std::wostringstream rejets;
    std::size_t const avant = service().requetes().size();
    sgbd_->BeginTransaction();
    destinataire::importe(sgbd_, vue.get(), bilan.reussites, bilan.echecs, rejets, nullptr);
    bilan.tables = contenuSansCles(*sgbd_);
    sgbd_->Rollback();
    importcsv::changeEnvoiEnLot(true);
    bilan.requetes = service().requetes().size() - avant;
    bilan.rejets = rejets.str();
    // The import's lines, not the connection's (which name the statements).
    for (std::wstring const& l : journal.lignes()) {
      if (l.starts_with(L"ERREUR Erreur à") || l.starts_with(L"ERREUR Erreur survenue") ||
          l.starts_with(L"ERREUR Pas de") || l.starts_with(L"ERREUR Ligne")) {
        bilan.journal.push_back(l);
      }
    }
    std::sort(bilan.journal.begin(), bilan.journal.end());
    return bilan;
  };
  Bilan const ligneALigne = importeAvec(false);
  Bilan const enLot = importeAvec(true);

  EXPECT_EQ(ligneALigne.reussites + ligneALigne.echecs, 31);
  EXPECT_EQ(ligneALigne.echecs, 3);
  EXPECT_EQ(enLot.reussites, ligneALigne.reussites);
  EXPECT_EQ(enLot.echecs, ligneALigne.echecs);
  EXPECT_EQ(enLot.rejets, ligneALigne.rejets);
  EXPECT_EQ(enLot.journal, ligneALigne.journal);
  attendMemesTables(ligneALigne.tables, enLot.tables);
  // Twenty French rows: one city, three first lines, asked once in the run.
  EXPECT_EQ(ligneALigne.requetes, 4u);
  EXPECT_EQ(enLot.requetes, 0u);
}

}  // namespace
}  // namespace zyl::test
