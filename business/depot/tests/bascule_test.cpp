// A depot import while the database fails over. The pair of servers that
// scripts/bascule made (a primary and its streaming standby, on 127.0.0.1)
// switches just as the answer to a note's script is lost: the primary stops
// with a fast shutdown and the standby is promoted. The connector was given
// both servers and asked for the one that accepts writes: its reset finds
// the promoted standby and sends the script again, which meets the note the
// primary had stored. Every row is accounted for, none stored twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "ImportDepot.h"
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

TEST_F(Bascule, AnImportGoesOnOnThePromotedStandbyAndStoresEveryRowOnce) {
  auto const relais = Relais::versPort(std::stoi(reglage("PORT_PRIMAIRE")));
  auto const sgbd = bd::FabriqueSGBD::Cree(L"Postgres", L"bascule", L"", 0, L"", L"", L"", L"", L"");
  sgbd->ConnecteChaine(chaine(relais->port()));
  ASSERT_EQ(premiere(*sgbd, L"SELECT pg_is_in_recovery()::text"), L"false");
  creeExpediteur(sgbd, L"BASC1");

  JournalDeTest const journal;
  ObservateurActif obs;
  // The third note's script reaches the primary, which stores the note;
  // then the primary stops, the standby takes over, and the answer is lost.
  obs.apres = [&](int rang) {
    if (rang == 2) relais->perdReponse("INSERT INTO lv(", [&] { bascule(); }, true);
  };
  std::vector<std::string> lignes;
  std::set<std::string> numeros;
  for (int i = 1; i <= 6; ++i) {
    lignes.push_back(ligneBascule("F" + std::to_string(i)));
    numeros.insert("F" + std::to_string(i));
  }
  auto const vue = fichierCSV(dossier_, "lv", ColonnesBascule, lignes);
  Resultats r(dossier_);
  dossan::lv::importe(sgbd, vue.get(), r.nbImportes, r.nbRejetes, r.importes, r.rejetes, &obs);

  EXPECT_EQ(relais->pertes(), 1);
  EXPECT_EQ(r.nbImportes, 6);
  EXPECT_EQ(r.nbRejetes, 0);
  std::set<std::string> importees;
  for (auto const& ligne : r.lignesImportees()) importees.insert(toUtf8(ligne.at(9)));
  EXPECT_EQ(importees, numeros);

  // The session is on the promoted standby, which holds each note once,
  // with its two parcels.
  EXPECT_EQ(premiere(*sgbd, L"SELECT current_setting('port')"), toUtf16(reglage("PORT_SECOURS")));
  Connexion standby = secours();
  EXPECT_EQ(standby.valeur("SELECT pg_is_in_recovery()::text"), "false");
  for (std::string const& numero : numeros) {
    EXPECT_EQ(standby.valeur("SELECT count(*) FROM lv WHERE numero = '" + numero + "'"), "1") << numero;
    EXPECT_EQ(standby.valeur("SELECT count(*) FROM conteneur c JOIN lv l ON l.id = c.idlv WHERE l.numero = '" +
                             numero + "'"),
              "2")
        << numero;
  }
  EXPECT_EQ(journal.compte(L"INFO Reconnexion réussie."), 1);
  EXPECT_EQ(lignesCommencant(journal, L"ATTENTION La lettre de voiture F3 est déjà importée"), 1);
  sgbd->Deconnecte();
}

}  // namespace
}  // namespace zyl::test
