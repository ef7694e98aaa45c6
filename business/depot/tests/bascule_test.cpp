// A depot import while the database fails over. The pair of servers that
// scripts/bascule made (a primary and its streaming standby, on 127.0.0.1)
// switches in the middle of a file: the primary stops with a fast shutdown
// just as the answer to a note's script is lost, and the standby is
// promoted. The connector was given both servers and asked for the one that
// accepts writes: its reset finds the promoted standby, but the file's
// transaction went down with the primary, so that file fails whole and is
// handed back; the next pass imports it whole, once, on the standby.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "ImportDepot.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/dossan/importation.h"
#include "zyl/dossan/lv.h"
#include "zyl/listevilles.h"
#include "zyl/params/parametres.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

std::string const ColonnesBascule =
    "expediteur_reference;expediteur_nom;expediteur_ligne1;expediteur_codepostal;expediteur_ville;"
    "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;numero;detailconteneurs";

std::string ligneBascule(std::string const& numero) {
  return ligneCSV(ColonnesBascule,
                  {{"expediteur_reference", "BASC1"}, {"expediteur_nom", "Expéditeur d'essai"},
                   {"expediteur_ligne1", "1 RUE DE LA GARE"}, {"expediteur_codepostal", "69007"},
                   {"expediteur_ville", "LYON"}, {"destinataire_nom", "DUPONT"},
                   {"destinataire_ligne1", "2 RUE DU PORT"}, {"destinataire_codepostal", "13002"},
                   {"destinataire_ville", "MARSEILLE"}},
                  {{"numero", numero}, {"detailconteneurs", numero + "-A#1000#" + numero + "-B#2000"}});
}

class Bascule : public ::testing::Test {
 protected:
  void SetUp() override {
    char const* const dossier = std::getenv("ZYL_BASCULE_DIR");
    if (dossier == nullptr) GTEST_SKIP() << "no failover pair: run through CTest (scripts/bascule start)";
    etat_ = dossier;
    std::ifstream env(etat_ / "env");
    ASSERT_TRUE(env) << "no " << (etat_ / "env") << ": scripts/bascule start " << etat_;
    for (std::string ligne; std::getline(env, ligne);) {
      auto const egal = ligne.find('=');
      if (egal != std::string::npos) paire_[ligne.substr(0, egal)] = ligne.substr(egal + 1);
    }
    ecritVilles({"69007 LYON", "13002 MARSEILLE"});
    utils::ListeVilles::reinitialisePourTest();
    ecritReglages(std::nullopt);
  }
  void TearDown() override {
    utils::ListeVilles::reinitialisePourTest();
    params::Parametres::reinitialisePourTest();
  }

  std::string const& reglage(std::string const& nom) { return paire_.at("ZYL_BASCULE_" + nom); }

  // The libpq text of the pair: first the primary (here through the relay),
  // then the standby, the session going to whichever accepts writes.
  std::wstring chaine(int portPrimaire) {
    return toUtf16("host=127.0.0.1,127.0.0.1 port=" + std::to_string(portPrimaire) + "," + reglage("PORT_SECOURS") +
                   " dbname=" + reglage("BASE") + " user=" + reglage("UTILISATEUR") + " password=" +
                   reglage("MOTDEPASSE") + " target_session_attrs=read-write sslmode=disable gssencmode=disable");
  }

  // A connection of its own to the standby.
  Connexion secours() {
    return Connexion({{"host", "127.0.0.1"}, {"port", reglage("PORT_SECOURS")}, {"dbname", reglage("BASE")},
                      {"user", reglage("UTILISATEUR")}, {"password", reglage("MOTDEPASSE")}});
  }

  // Stops the primary and promotes the standby, as a user would.
  void bascule() {
    int code = 0;
    std::string const sortie =
        lance({std::string(std::getenv("ZYL_SOURCE_DIR")) + "/scripts/bascule", "switch", etat_.string()}, &code);
    ASSERT_EQ(code, 0) << sortie;
  }

  Installation installation_;
  DossierTemporaire dossier_{"bascule"};
  std::filesystem::path etat_;
  std::map<std::string, std::string> paire_;
};

TEST_F(Bascule, AFileCutByTheSwitchIsImportedWholeOnceOnThePromotedStandby) {
  auto const relais = Relais::versPort(std::stoi(reglage("PORT_PRIMAIRE")));
  auto const sgbd = bd::FabriqueSGBD::Cree(L"Postgres", L"bascule", L"", 0, L"", L"", L"", L"", L"");
  sgbd->ConnecteChaine(chaine(relais->port()));
  ASSERT_EQ(premiere(*sgbd, L"SELECT pg_is_in_recovery()::text"), L"false");
  creeExpediteur(sgbd, L"BASC1");
  bd::Bdd::InitBD(sgbd, L"bascule");

  JournalDeTest const journal;
  ObservateurActif obs;
  // The third note's values reach the primary (in one batch with the
  // notes after the first, which went alone: its sender and addresses were
  // new to the run, and each statement's text travels once); then the
  // primary stops, the standby takes over, and the answer is lost.
  bool arme = false;
  obs.apres = [&](int rang) {
    if (rang == 1 && !arme) {
      arme = true;
      relais->perdReponse("F3", [&] { bascule(); }, true);
    }
  };
  std::set<std::string> numeros;
  std::string octets = enTeteZYL3("lv", ColonnesBascule);
  for (int i = 1; i <= 6; ++i) {
    octets += ligneBascule("F" + std::to_string(i)) + "\r\n";
    numeros.insert("F" + std::to_string(i));
  }
  std::filesystem::path const imports = toUtf8(chemins::get(L"imports"));
  std::filesystem::create_directories(imports);
  std::ofstream(imports / "notes.csv", std::ios::binary) << octets;

  // The file fails whole with its transaction, and goes back to its folder.
  int correct = 0, partiel = 0, rate = 0;
  dossan::importation::importeDossier(chemins::get(L"imports"), &obs, correct, partiel, rate, {0, {}});
  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(correct + partiel + rate, 0);
  EXPECT_TRUE(std::filesystem::exists(imports / "notes.csv"));
  EXPECT_EQ(journal.compte(L"INFO Reconnexion réussie."), 1);
  EXPECT_EQ(premiere(*sgbd, L"SELECT current_setting('port')"), toUtf16(reglage("PORT_SECOURS")));
  EXPECT_EQ(premiere(*sgbd, L"SELECT count(*) FROM lv"), L"0");

  // The next pass, on the promoted standby, imports it whole.
  dossan::importation::importeDossier(chemins::get(L"imports"), &obs, correct, partiel, rate, {0, {}});
  EXPECT_EQ(correct, 1);
  EXPECT_FALSE(std::filesystem::exists(imports / "notes.csv"));
  Connexion standby = secours();
  EXPECT_EQ(standby.valeur("SELECT pg_is_in_recovery()::text"), "false");
  for (std::string const& numero : numeros) {
    EXPECT_EQ(standby.valeur("SELECT count(*) FROM lv WHERE numero = '" + numero + "'"), "1") << numero;
    EXPECT_EQ(standby.valeur("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.numero = '" +
                             numero + "'"),
              "2")
        << numero;
  }
  EXPECT_EQ(standby.valeur("SELECT lignesimportees || '/' || lignesrejetees FROM fichierimporte"), "6/0");
  bd::Bdd::Release();
}

}  // namespace
}  // namespace zyl::test
