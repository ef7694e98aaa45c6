// The settings of the depot imports and the checks of addresses: the city
// list of each address's country, or the address web service (the
// stand-in of scripts/stub-adresses.py) for French addresses when
// "utiliseBAN" is 1 in depot_import.xml.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "ImportDepot.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyl/dossan/lv.h"
#include "zyl/listevilles.h"
#include "zyl/params/parametres.h"
#include "zyl/webapi.h"

namespace zyl::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Header of the CSV file, its fields separated by semicolons. ligne must give its twelve fields in
// this same order.
std::string const Colonnes =
    "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;destinataire_pays;numero;"
    "detailconteneurs";

// Builds one data row. The sender is REG1 at 69007 LYON and the recipient is DUPONT at 13002 plus
// ville in pays, with a single container field. With the defaults, both cities are in the list
// SetUp writes, so city lookups match unless a test changes ville or pays.
std::string ligne(std::string const& numero, std::string const& pays = "fr", std::string const& ville = "MARSEILLE") {
  return "REG1;Expéditeur d'essai;1 RUE DE LA GARE;69007;LYON;DUPONT;2 RUE DU PORT;13002;" + ville + ";" + pays + ";" +
         numero + ";A1#1000";
}

class ImportReglages : public AvecDepot<ImportReglages> {
 protected:
  // The address service lives for the whole suite, and every test reads what was sent to it
  // through service_.
  static void SetUpTestSuite() {
    AvecDepot::SetUpTestSuite();
    service_ = std::make_unique<ServiceAdresses>();
    // It knows no address.
    service_->repond(200, ServiceAdresses::reponse({}));
  }
  static void TearDownTestSuite() {
    service_.reset();
    AvecDepot::TearDownTestSuite();
  }
  void SetUp() override {
    AvecDepot::SetUp();
    // The city list holds exactly the two cities the default rows use: the sender's 69007 LYON and
    // the recipient's 13002 MARSEILLE.
    ecritVilles({"69007 LYON", "13002 MARSEILLE"});
    utils::ListeVilles::reinitialisePourTest();
    // The rows' sender: the imports below run outside a transaction, where
    // none is made.
    if (compte("SELECT count(*) FROM tiers WHERE reference = 'REG1'") == 0) creeExpediteur(sgbd_, L"REG1");
    service_->regle(5);
    service_->requetes();
  }
  // Resets the city list, the parameters and the web API settings after each test, so that none
  // set in one test carries into the next.
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    params::Parametres::reinitialisePourTest();
    WebAPI::oublieReglages();
    AvecDepot::TearDown();
  }

  // Writes the rows under Colonnes as a file in dossier_ and imports it. The counters and lists of
  // r add up across calls: a second importe with the same r takes nbImportes from 1 to 2, as in
  // the last test.
  void importe(std::vector<std::string> const& lignes, Resultats& r) {
    auto const vue = fichierCSV(dossier_, "lv", Colonnes, lignes);
    dossan::lv::importe(sgbd_, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, nullptr);
  }

  static inline std::unique_ptr<ServiceAdresses> service_;
  DossierTemporaire dossier_{"importreglages"};
};

TEST_F(ImportReglages, OnlyTheNumberOneTurnsTheWebServiceOn) {
  struct Cas {
    char const* nom;
    bool fichier;
    std::optional<std::string> valeur;
    bool service;
  };
  // Only a value read as 1 turns the service on. No file, no key, an empty value, 0, true and 2
  // keep the city list; both "1" and " 1" with a leading blank use the service.
  std::vector<Cas> const cas = {
      {"no file", false, std::nullopt, false}, {"no key", true, std::nullopt, false},
      {"empty", true, "", false},              {"0", true, "0", false},
      {"true", true, "true", false},           {"2", true, "2", false},
      {"1", true, "1", true},                  {" 1 blank first", true, " 1", true},
  };
  // Each case clears the parameters and the city list and removes depot_import.xml, so no value
  // from an earlier case remains.
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    params::Parametres::reinitialisePourTest();
    std::filesystem::remove(toUtf8(chemins::fichierConfiguration(L"depot_import.xml")));
    if (c.fichier) ecritReglages(c.valeur);
    utils::ListeVilles::reinitialisePourTest();
    Resultats r(dossier_);
    importe({ligne("U")}, r);
    // The row imports in every case, with or without the service.
    EXPECT_EQ(r.nbImportes, 1);
    // The two checks agree. With the service on, requests went out and no city file was loaded, so
    // the list has no source; with it off, no request went out and the list names the file it
    // read.
    EXPECT_EQ(!service_->requetes().empty(), c.service);
    EXPECT_EQ(utils::ListeVilles::get()->source().empty(), c.service);
  }
}

TEST_F(ImportReglages, WithTheWebServiceFrenchAddressesNeverTouchTheCityList) {
  ecritReglages("1");
  JournalDeTest journal;
  Resultats r(dossier_);
  importe({ligne("B1")}, r);
  EXPECT_EQ(r.nbImportes, 1);
  // Four lookups, sender first, then recipient. Each party gets a municipality search on city and
  // postcode, then a street search whose query joins line, postcode and city with %2B and writes
  // spaces as %20.
  EXPECT_THAT(service_->requetes(),
              ElementsAre("GET /search/?q=LYON&postcode=69007&type=municipality&limit=1 HTTP/1.1",
                          "GET /search/?q=1%20RUE%20DE%20LA%20GARE%2B69007%2BLYON&postcode=69007&type=street&limit=1 "
                          "HTTP/1.1",
                          "GET /search/?q=MARSEILLE&postcode=13002&type=municipality&limit=1 HTTP/1.1",
                          "GET /search/?q=2%20RUE%20DU%20PORT%2B13002%2BMARSEILLE&postcode=13002&type=street&limit=1 "
                          "HTTP/1.1"));
  EXPECT_EQ(utils::ListeVilles::get()->source(), L"");
  // The service knew nothing: logged, imported all the same.
  EXPECT_TRUE(journal.contient(L"ERREUR Pas de correspondance trouvée pour la ville de l'expéditeur 69007 LYON, "
                               L"cette lettre de voiture sera importée quand même."))
      << journal.brut();
  EXPECT_TRUE(journal.contient(L"ERREUR Pas de correspondance trouvée pour la ligne 1 du destinataire 2 RUE DU PORT, "
                               L"13002 MARSEILLE, cette lettre de voiture sera importée quand même."));
}

TEST_F(ImportReglages, ACountryThatIsNoPlainCodeReadsNoFile) {
  JournalDeTest journal;
  Resultats r(dossier_);
  // The country ../../etc/x is no plain code, so no city file is read and the recipient city finds
  // no match; the row still imports.
  importe({ligne("H1", "../../etc/x")}, r);
  EXPECT_EQ(r.nbImportes, 1);
  EXPECT_EQ(utils::ListeVilles::get()->source(), L"");
  EXPECT_TRUE(journal.contient(L"ERREUR Aucun fichier de villes chargé."));
  EXPECT_TRUE(journal.contient(L"ERREUR Pas de correspondance trouvée pour la ville du destinataire 13002 MARSEILLE, "
                               L"cette lettre de voiture sera importée quand même."));
  EXPECT_EQ(valeur("SELECT a.pays FROM adressestatique a JOIN lv l ON l.idadressedestination = a.id "
                   "WHERE l.numero = 'H1'"),
            "../");  // cut to the column's width

  // An upper-case FR loads fr.villes from the villes folder. The row imports although the misspelt
  // MARSEILE is not in the list, and no request reaches the service.
  importe({ligne("H2", "FR", "MARSEILE")}, r);
  EXPECT_EQ(r.nbImportes, 2);
  EXPECT_EQ(utils::ListeVilles::get()->source(), chemins::get(L"villes") + L"fr.villes");
  EXPECT_THAT(service_->requetes(), IsEmpty());
}

}  // namespace
}  // namespace zyl::test
