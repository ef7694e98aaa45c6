// Connector plug-ins loaded from the connectors folder, and the named bases
// created from section "BDD" of the main parameter file.
//
// The plug-ins are built beside this test (ZYL_DATA_CONNECTEURS); each test
// copies the ones it needs into the connectors folder of a program folder of
// its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;
using bd::Bdd;
using bd::FabriqueSGBD;
using Textes = std::vector<std::wstring>;

// Describes one base of section BDD. The defaults describe a Postgres base on localhost, port
// 5432, so each test sets only what differs. An empty delai means no DelaiConnexion key is
// written.
struct Base {
  std::wstring nom;
  std::wstring type = L"Postgres";
  std::wstring serveur = L"localhost";
  std::wstring fichier = L"zyl";
  std::wstring port = L"5432";
  std::optional<std::wstring> delai = std::nullopt;  // "DelaiConnexion"
};

class Connecteurs : public ::testing::Test {
 protected:
  // chemins::init points the program and root paths at this test's own folders, so the connectors
  // folder and the parameter file are never shared between tests.
  void SetUp() override {
    // Runs at both ends of each test. Tests such as LibereForgets... expect the factory to list no
    // type at their start.
    reinitialiseDonnees();
    // The connectors folder exists even when a test installs nothing, so AnEmptyFolderOffersNoType
    // scans an existing empty folder.
    fs::create_directories(programme_.chemin() / "connecteurs");
    chemins::init(versWide(programme_.chemin()), versWide(racine_.chemin()));
  }
  void TearDown() override { reinitialiseDonnees(); }

  fs::path dossierConnecteurs() const { return programme_.chemin() / "connecteurs"; }

  // Copies a plug-in built beside the test into the connectors folder.
  void installe(std::string const& nom) const {
    char const* construits = std::getenv("ZYL_DATA_CONNECTEURS");
    // In a void helper a failed ASSERT only returns from installe, and the calling test goes on.
    ASSERT_NE(construits, nullptr);
    fs::copy_file(fs::path(construits) / nom, dossierConnecteurs() / nom);
  }

  // Writes section BDD of the main parameter file, closed afterwards.
  static void ecritParams(std::wstring const& defaut, std::vector<Base> const& bases) {
    params::param* p = params::Parametres::get(chemins::fichierParams());
    // Removing the section first makes a second call in the same test replace the bases instead of
    // adding to them, as the time-out loop and the failure test need.
    p->RemoveSection(L"BDD");
    p->StartSection(L"BDD");
    p->AddValue(L"General", L"Defaut", defaut);
    p->StartSection(L"Bases");
    for (Base const& b : bases) {
      p->StartSection(b.nom);
      p->AddValue(L"TypeBase", b.type);
      p->AddValue(L"Serveur", b.serveur);
      p->AddValue(L"Fichier", b.fichier);
      p->AddValue(L"Login", L"pierre_" + b.nom);
      // The password is stored encrypted, and CreeBases must give it back in clear, quotes
      // included.
      p->WriteCrypted(L"Password", L"mot de 'passe' " + b.nom);
      p->AddValue(L"Port", b.port);
      p->AddValue(L"CartographieBaseurl", L"https://carte/" + b.nom);
      p->AddValue(L"SuiviBaseurl", L"");
      // The key is written only when set, so the absent case reaches the default.
      if (b.delai) p->AddValue(L"DelaiConnexion", *b.delai);
      p->EndSection();
    }
    p->EndAllSections();
    // Releasing the parameters closes the file, so the code under test reads what was just
    // written.
    params::Parametres::release();
  }

  static std::wstring titreEtMessage(except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" / " + e.getMessage();
  }

  // The title and message of the exception that f throws.
  template <class F>
  static std::wstring echec(F&& f) {
    try {
      f();
    } catch (except::ZYLException const& e) {
      return titreEtMessage(e);
    }
    ADD_FAILURE() << "no exception";
    return L"";
  }

  static boost::shared_ptr<bd::Sgbd> creePostgres() {
    // Port 5433 differs from the 5432 default, so the test can see the value passed through
    // unchanged.
    return FabriqueSGBD::Cree(L"Postgres", L"principale", L"db", 5433, L"zyl", L"pierre", L"secret", L"c", L"s");
  }

  DossierTemporaire programme_{"programme"};
  DossierTemporaire racine_{"racine"};
};

TEST_F(Connecteurs, AGoodConnectorIsLoadedOnceAndCreatesUnconnectedConnections) {
  JournalDeTest journal;
  installe("connecteur_a.so");
  EXPECT_EQ(FabriqueSGBD::ListeTypes(), (Textes{L"Postgres"}));
  // The expected lines are exact, including the missing space in "Postgreschargé".
  EXPECT_EQ(journal.lignes(), (Textes{L"INFO Chargement des connecteurs...", L"INFO Connecteur Postgreschargé avec succès."}));

  boost::shared_ptr<bd::Sgbd> base = creePostgres();
  EXPECT_EQ(base->TypeBase(), L"Postgres");
  // Each test plug-in gives its own table name ("a" here, "b" for connecteur_b), which shows which
  // plug-in created the connection.
  EXPECT_EQ(base->NomsTables(), (Textes{L"a"}));
  EXPECT_FALSE(base->EstConnecte());
  EXPECT_EQ(base->getNom(), L"principale");
  EXPECT_EQ(base->getServeur(), L"db");
  EXPECT_EQ(base->getPort(), 5433);
  EXPECT_EQ(base->getFichier(), L"zyl");
  EXPECT_EQ(base->getLogin(), L"pierre");
  EXPECT_EQ(base->getPassword(), L"secret");
  EXPECT_EQ(base->getCartographieBaseurl(), L"c");
  EXPECT_EQ(base->getSuiviBaseurl(), L"s");
  // Still two log lines after Cree, so Cree reused the registry loaded by the ListeTypes call.
  EXPECT_EQ(journal.lignes().size(), 2u);  // no second scan
}

TEST_F(Connecteurs, TypeNamesAreMatchedWithCase) {
  installe("connecteur_a.so");
  // Lowercase "postgres" is refused although "Postgres" is registered.
  EXPECT_EQ(echec([] { FabriqueSGBD::Cree(L"postgres", L"p", L"h", 1, L"f", L"l", L"m", L"", L""); }),
            L"Erreur / Ce type de base de données n'est pas supportée : postgres\n"
            L"Vérifier la présence des connecteurs.");
}

TEST_F(Connecteurs, AnEmptyFolderOffersNoType) {
  EXPECT_TRUE(FabriqueSGBD::ListeTypes().empty());
  ecritParams(L"A", {{L"A"}});
  // With no type registered, CreeBases fails on the type of the first base and registers nothing.
  EXPECT_EQ(echec([] { bd::CreeBases(); }),
            L"Erreur / Ce type de base de données n'est pas supportée : Postgres\n"
            L"Vérifier la présence des connecteurs.");
  EXPECT_TRUE(Bdd::NomsBases().empty());
}

TEST_F(Connecteurs, TheConnectorListedLastWinsItsType) {
  installe("connecteur_a.so");
  installe("connecteur_b.so");
  // Both plug-ins register "Postgres", and the connection comes from connecteur_b.
  EXPECT_EQ(creePostgres()->NomsTables(), (Textes{L"b"}));
}

struct CasMauvais {
  const char* nom;
  const char* fichier;  // a plug-in built beside the test, or a text file
  bool texte;
  std::wstring titre;
  std::wstring message;  // after the folder's path for a refused load
};

class MauvaisConnecteur : public Connecteurs, public ::testing::WithParamInterface<CasMauvais> {};

TEST_P(MauvaisConnecteur, StopsTheScanWhichStartsAgainAtTheNextUse) {
  CasMauvais const& cas = GetParam();
  // connecteur_a is loaded before the bad file, yet the failure discards it too, so no type is
  // left.
  installe("connecteur_a.so");  // listed first: loaded, then dropped with the registry
  if (cas.texte) {
    std::ofstream(dossierConnecteurs() / cas.fichier) << "pas une bibliothèque\n";
  } else {
    installe(cas.fichier);
  }
  std::wstring message = cas.message;
  // A text file is refused by the loader, and the message names its full path in the connectors
  // folder. The other cases keep the message given in the case.
  if (cas.texte) message = L"Le système refuse de charger la dll " + chemins::get(L"connecteurs") + versWide(cas.fichier);
  std::wstring const attendu = cas.titre + L" / " + message;

  EXPECT_EQ(echec([] { creePostgres(); }), attendu);
  // Both calls fail the same way, so the failed scan is not kept and each use scans the folder
  // again.
  EXPECT_EQ(echec([] { FabriqueSGBD::ListeTypes(); }), attendu);

  fs::remove(dossierConnecteurs() / cas.fichier);
  // Once the bad file is gone, the next use scans again and finds Postgres.
  EXPECT_EQ(FabriqueSGBD::ListeTypes(), (Textes{L"Postgres"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cas, MauvaisConnecteur,
    ::testing::Values(CasMauvais{"not_a_library", "x.so", true, L"Impossible de charger le connecteur x.so", L""},
                      CasMauvais{"no_creator", "sans_exports.so", false,
                                 L"Impossible de charger le connecteursans_exports.so", L"Créateur incorrect"},
                      CasMauvais{"no_type", "sans_typebase.so", false,
                                 L"Impossible de charger le connecteursans_typebase.so", L"TypeBase incorrect"}),
    [](auto const& info) { return std::string(info.param.nom); });

TEST_F(Connecteurs, LibereForgetsTheRegistryAndAjouteRegistersAFactory) {
  EXPECT_TRUE(FabriqueSGBD::ListeTypes().empty());
  installe("connecteur_a.so");
  // The folder was scanned while empty, and a plug-in installed afterwards is not seen until
  // Libere drops the registry.
  EXPECT_TRUE(FabriqueSGBD::ListeTypes().empty());  // scanned once only
  FabriqueSGBD::Libere();
  EXPECT_EQ(FabriqueSGBD::ListeTypes(), (Textes{L"Postgres"}));

  struct Memoire : bd::ConstruitSGBD {
    bd::Sgbd* Cree(std::wstring const& nom, std::wstring const& fichier, std::wstring const& serveur, std::uint16_t port,
                   std::wstring const&, std::wstring const&, std::wstring const&, std::wstring const&) override {
      // The uint16 port is cast to int16 for SgbdEnregistreur, so ports above 32767 would wrap.
      // The port 1 used here does not.
      return new SgbdEnregistreur(nom, L"Memoire", fichier, serveur, static_cast<std::int16_t>(port));
    }
  };
  FabriqueSGBD::Ajoute(L"Memoire", new Memoire);
  // Memoire is listed before Postgres although it was added after it, so the list is not in
  // registration order.
  EXPECT_EQ(FabriqueSGBD::ListeTypes(), (Textes{L"Memoire", L"Postgres"}));
  EXPECT_EQ(FabriqueSGBD::Cree(L"Memoire", L"m", L"h", 1, L"f", L"", L"", L"", L"")->TypeBase(), L"Memoire");
}

TEST_F(Connecteurs, CreeBasesRegistersEveryBaseAndTheDefaultOfTheFile) {
  ::setenv("ZYL_DATA_HOTE", "db.example", 1);
  installe("connecteur_a.so");
  ecritParams(L"B", {{L"A", L"Postgres", L"%ZYL_DATA_HOTE%", L"zyl_%ZYL_DATA_HOTE%", L"5433"}, {L"B"}});
  bd::CreeBases();
  ::unsetenv("ZYL_DATA_HOTE");

  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A", L"B"}));
  // The default is taken from General/Defaut, B here, not from the order of the bases.
  EXPECT_EQ(Bdd::Defaut(), L"B");
  boost::shared_ptr<bd::Sgbd> a = Bdd::BD(L"A");
  EXPECT_EQ(a->getNom(), L"A");
  EXPECT_EQ(a->getServeur(), L"db.example");
  EXPECT_EQ(a->getFichier(), L"zyl_db.example");
  EXPECT_EQ(a->getPort(), 5433);
  EXPECT_EQ(a->getLogin(), L"pierre_A");
  EXPECT_EQ(a->getPassword(), L"mot de 'passe' A");
  EXPECT_EQ(a->getCartographieBaseurl(), L"https://carte/A");
  EXPECT_FALSE(a->EstConnecte());
  // BD() without a name returns the default base. CreeBases creates bases without connecting them.
  EXPECT_FALSE(Bdd::BD()->EstConnecte());
}

TEST_F(Connecteurs, TheLoggerHearsTheConnectionsOfCreeBases) {
  JournalDeTest journal;
  installe("connecteur_a.so");
  ecritParams(L"A", {{L"A"}});
  bd::CreeBases();
  Bdd::BD()->Connecte(L"essai 3.0");
  // The log line gives the base name and the label passed to Connecte.
  EXPECT_TRUE(journal.contient(L"INFO Connexion à A (essai 3.0)"));
  Bdd::Release();
}

// Seconds, a fraction counting as a whole one; what would mean no limit or
// is not a time gives the default, with a warning.
TEST_F(Connecteurs, TheConnectionTimeOutIsReadPerBase) {
  struct Cas {
    std::optional<std::wstring> valeur;
    int secondes;
    bool averti;
  };
  // Absent gives 10 with no warning, and a whole number is kept. 2.5 gives 3, since a fraction
  // counts as a whole second. 86400 is accepted, but 0, -5, empty, "dix" and 86401 each give 10
  // with a warning.
  std::vector<Cas> const cas = {{std::nullopt, 10, false}, {L"2", 2, false},     {L"2.5", 3, false},
                                {L"86400", 86400, false},   {L"0", 10, true},     {L"-5", 10, true},
                                {L"", 10, true},            {L"dix", 10, true},   {L"86401", 10, true}};
  installe("connecteur_a.so");
  for (Cas const& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.valeur.value_or(L"(absent)")));
    // The registered bases are reset on each round, so each round's CreeBases starts from none.
    Bdd::reinitialisePourTest();
    Base b{L"A"};
    b.delai = c.valeur;
    ecritParams(L"A", {b, {L"B"}});
    JournalDeTest journal;
    bd::CreeBases();
    EXPECT_EQ(Bdd::BD(L"A")->getDelaiConnexion(), c.secondes);
    // B never has a DelaiConnexion key, so it keeps 10 whatever A holds.
    EXPECT_EQ(Bdd::BD(L"B")->getDelaiConnexion(), 10);
    EXPECT_EQ(journal.contient(L"ATTENTION Délai de connexion de la base A invalide : " + c.valeur.value_or(L"") +
                               L", 10 secondes retenues"),
              c.averti);
  }
}

TEST_F(Connecteurs, ADefautNamingNoBaseLeavesTheFirstAndAnEmptyPortIsZero) {
  installe("connecteur_a.so");
  // "C" names no base, so the default falls to the first base, A. An empty Port is read as 0.
  ecritParams(L"C", {{L"A", L"Postgres", L"h", L"f", L""}, {L"B"}});
  bd::CreeBases();
  EXPECT_EQ(Bdd::Defaut(), L"A");
  EXPECT_EQ(Bdd::BD()->getPort(), 0);
}

TEST_F(Connecteurs, AFailureEndsCreeBasesAndKeepsTheBasesAlreadyRegistered) {
  installe("connecteur_a.so");
  // B's server "50%" makes the creation fail. A, created before it, stays registered, and C is
  // never reached.
  ecritParams(L"A", {{L"A"}, {L"B", L"Postgres", L"50%"}, {L"C"}});
  EXPECT_THROW(bd::CreeBases(), except::ZYLException);
  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A"}));

  Bdd::reinitialisePourTest();
  // An unknown type, Oracle, fails the same way after A.
  ecritParams(L"A", {{L"A"}, {L"B", L"Oracle"}});
  EXPECT_THROW(bd::CreeBases(), except::ZYLException);
  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A"}));
}

}  // namespace
}  // namespace zyl::test
