// Test support of the PostgreSQL connector: the named folders of a program
// whose "connecteurs" folder is the build's, connections of the connector
// as the framework makes them, and small helpers over the test server.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "zyl/test/Soutien.h"
#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

// For the life of the object: the named folders of a program standing in
// the build's program folder (its "connecteurs" holds the connector) with
// a fresh data root; the registries are forgotten before and after.
class Installation {
 public:
  Installation() {
    reinitialiseDonnees();
    char const* programme = std::getenv("ZYL_BIN_DIR");
    if (programme == nullptr) throw std::runtime_error("ZYL_BIN_DIR is not set");
    chemins::init(toUtf16(programme), versWide(racine_.chemin()));
  }
  ~Installation() { reinitialiseDonnees(); }
  Installation(Installation const&) = delete;
  Installation& operator=(Installation const&) = delete;

 private:
  DossierTemporaire racine_{"racine"};
};

// A connection of the "Postgres" connector to the test database, over the
// server's socket, not connected yet.
inline boost::shared_ptr<bd::Sgbd> creePostgres(BaseDeTest const& base, std::wstring const& nom = L"essai") {
  return bd::FabriqueSGBD::Cree(L"Postgres", nom, toUtf16(BaseDeTest::hote()),
                                static_cast<std::uint16_t>(std::stoi(BaseDeTest::port())), toUtf16(base.nom()),
                                toUtf16(BaseDeTest::utilisateur()), L"", L"", L"");
}

// A connection of the "Postgres" connector to the test database through a
// relay of 127.0.0.1 (Relais::port), connected.
inline boost::shared_ptr<bd::Sgbd> connexionParRelais(BaseDeTest const& base, int port,
                                                      std::wstring const& nom = L"relais") {
  auto sgbd = creePostgres(base, nom);
  sgbd->ConnecteChaine(toUtf16("host=127.0.0.1 port=" + std::to_string(port) + " dbname=" + base.nom() +
                               " user=" + BaseDeTest::utilisateur() + " sslmode=disable gssencmode=disable"));
  return sgbd;
}

// The first cell of a query through the connection, as text.
inline std::wstring premiere(bd::Sgbd const& sgbd, std::wstring const& sql) {
  boost::shared_ptr<bd::Vue> const vue = sgbd.OpenSQL(sql);
  if (vue->NombreLignes() == 0) throw std::runtime_error("no row from: " + toUtf8(sql));
  return vue->ValeurColonne(0).Chaine();
}

// The BDException that f throws: its base and message.
struct Echec {
  std::wstring base;
  std::wstring message;
  bool leve = false;
};

inline Echec echec(std::function<void()> const& f) {
  try {
    f();
  } catch (except::BDException const& e) {
    return {e.getBase(), e.getMessage(), true};
  }
  ADD_FAILURE() << "no BDException";
  return {};
}

// The message of the except::ZYLException that f throws, checking its
// title; the empty text when f throws none.
inline std::wstring refus(std::function<void()> const& f, std::wstring const& titre = L"Erreur") {
  try {
    f();
  } catch (except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getTitre()), titre);
    return e.getMessage();
  }
  return L"";
}

// Ends the server process of a connection (from the administrator's
// session) and waits until it is gone.
inline void tueServeur(std::string const& pid) {
  BaseDeTest::administre("SELECT pg_terminate_backend(" + pid + ", 10000)");
}

inline bool commencePar(std::wstring const& texte, std::wstring const& debut) {
  return texte.compare(0, debut.size(), debut) == 0;
}

}  // namespace zyl::test
