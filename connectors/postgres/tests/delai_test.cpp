// The connection's time-out, read from "DelaiConnexion" of the base's
// section: a server that takes the connection and never answers ends in
// the connector's usual failure instead of a wait without end. Without the
// time-out this test hangs until CTest stops it.
#include <gtest/gtest.h>

#include <string>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/ServeurMuet.h"

namespace zyl::test {
namespace {

TEST(DelaiConnexion, ASilentServerEndsInTheConnectionFailure) {
  Installation installation;
  ServeurMuet muet;
  params::param* p = params::Parametres::get(chemins::fichierParams());
  p->StartSection(L"BDD");
  p->AddValue(L"General", L"Defaut", L"principale");
  p->StartSection(L"Bases");
  p->StartSection(L"principale");
  p->AddValue(L"TypeBase", L"Postgres");
  p->AddValue(L"Serveur", L"127.0.0.1");
  p->AddValue(L"Port", std::to_wstring(muet.port()));
  p->AddValue(L"Fichier", L"zyl");
  p->AddValue(L"Login", L"zyl");
  p->AddValue(L"DelaiConnexion", L"2");
  p->EndAllSections();
  params::Parametres::release();

  bd::CreeBases();
  boost::shared_ptr<bd::Sgbd> const sgbd = bd::Bdd::BD();
  EXPECT_EQ(sgbd->getDelaiConnexion(), 2);
  try {
    sgbd->Connecte(L"delai_test");
    FAIL() << "connected";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"principale");
    EXPECT_NE(std::wstring(e.getMessage()).find(L"timeout"), std::wstring::npos) << toUtf8(e.getMessage());
  }
  EXPECT_FALSE(sgbd->EstConnecte());
  EXPECT_GE(muet.connexions(), 1);
  bd::Bdd::Release();
}

}  // namespace
}  // namespace zyl::test
