// Test support of the shipper side: working as a sender of the test
// database, as the shipper module and its import program do.
//
// The seed's demo sender has the login "demo" and the password "demo".
// AvecChargeur gives each test the named folders of an installation, a
// "chargeur.xml" naming that sender (password enciphered, as the module
// writes it) and a connected connection of the PostgreSQL connector on the
// suite's fresh database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyl/bavrin/lv.h"
#include "zyl/listevilles.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/ServiceAdresses.h"
#include "zyl/webapi.h"

namespace zyl::test {

// Writes section "connexion" of "chargeur.xml" in the "config" folder:
// "login" in clear, "motdepasse" enciphered; saved to disk, and left as the
// open parameter file.
void ecritChargeur(std::wstring const& login, std::wstring const& motDePasse);

// Creates a sender usable for logging in (tiers and expediteur rows), with
// the digest the library sends for that password; returns its id.
int creeExpediteur(BaseDeTest const& base, std::string const& login, std::wstring const& motDePasse,
                   std::string const& nom = "Autre Expéditeur");

// The id of a sender by its login; throws when there is none.
int idExpediteur(BaseDeTest const& base, std::string const& login);

// A note written straight into the test base, without the library: what a
// test of lists, closings, labels or the DISPOR file starts from.
struct NoteDeTest {
  struct Colis {
    int poids = 1000;  // declared, in grams
    std::string marchandise = "Textile";
    std::string tag{};  // none: without a tag
  };
  int id = 0;                    // 0: from the sequence
  int expediteur = 0;            // 0: the demo sender
  std::string flux = "Messagerie";
  std::string impression = "Dépôt";  // the flow's print setting
  std::string expediteurNom = "DEMO EXPEDITIONS";
  std::string destinataireNom = "JEAN DUPONT";
  std::string destinataireReference = "DEST001";
  std::string codePostal = "69002";
  std::string ville = "LYON";
  std::string dateCloturePrevue = "DEFAULT";  // SQL: DEFAULT is the start of today
  std::string dateCloture = "NULL";           // SQL: NULL leaves the note open
  long long contreRemboursement = 0;          // declared, in hundredths
  long long valeurDeclaree = 0;
  std::vector<Colis> colis = {Colis{}};
  std::vector<std::string> references{};  // order references
};

// Inserts the note (its static flow and frozen addresses found or created)
// and its parcels through the connection; returns its id.
int creeNote(Connexion& connexion, NoteDeTest const& note);
int creeNote(BaseDeTest const& base, NoteDeTest const& note);

// A new note as the entry form builds it for the demo sender: to the
// demo consignee on flow "Messagerie" ("Dépôt"), every address text set,
// carriage paid, 10,00 € cash on delivery and 5,00 € declared, one line of
// `nombre` parcels of "Textile" weighing `poids` grams in all.
boost::shared_ptr<bavrin::lv> saisieDemo(boost::shared_ptr<bd::Sgbd> const& sgbd, int nombre = 1, int poids = 1000);

template <class Suite>
class AvecChargeur : public AvecBase<Suite> {
 public:
  static void TearDownTestSuite() {
    connexion_.reset();
    demo_ = 0;
    AvecBase<Suite>::TearDownTestSuite();
  }

 protected:
  using AvecBase<Suite>::base;

  void SetUp() override {
    ecritChargeur(L"demo", L"demo");
    sgbd_->Connecte(L"bavrin_test");
  }
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  // The suite's own connection to its base, apart from the connection under
  // test, opened once: a new session for every look costs more than the
  // test itself.
  static Connexion& connexion() {
    if (!connexion_) connexion_ = std::make_unique<Connexion>(base().connecte());
    return *connexion_;
  }
  // The first cell of a query, read apart from the connection under test.
  static std::string valeur(std::string const& sql) { return connexion().valeur(sql).value_or("<null>"); }
  static void execute(std::string const& sql) { connexion().execute(sql); }
  static int demo() {
    if (demo_ == 0) demo_ = idExpediteur(base(), "demo");
    return demo_;
  }

  Installation installation_;
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());

 private:
  static inline std::unique_ptr<Connexion> connexion_;
  static inline int demo_ = 0;
};

// AvecChargeur for the imports: the address service is a stand-in of the
// suite, started once, answering nothing found until a test says otherwise;
// each test starts with an empty city list, and the process's city list and
// address-service settings are forgotten after it.
template <class Suite>
class AvecImport : public AvecChargeur<Suite> {
 public:
  static void SetUpTestSuite() {
    AvecChargeur<Suite>::SetUpTestSuite();
    service_ = std::make_unique<ServiceAdresses>();
  }
  static void TearDownTestSuite() {
    service_.reset();
    AvecChargeur<Suite>::TearDownTestSuite();
  }

 protected:
  void SetUp() override {
    AvecChargeur<Suite>::SetUp();
    utils::ListeVilles::reinitialisePourTest();
    service_->regle();
    service_->repond(200, ServiceAdresses::reponse({}));
    service_->requetes();
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    WebAPI::oublieReglages();
    AvecChargeur<Suite>::TearDown();
  }

  static ServiceAdresses& service() { return *service_; }

 private:
  static inline std::unique_ptr<ServiceAdresses> service_;
};

}  // namespace zyl::test
