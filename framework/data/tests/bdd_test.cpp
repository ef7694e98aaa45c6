// The registry of named connections and its default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/bd/Bdd.h"
#include "zyl/except.h"

namespace zyl::test {
namespace {

using bd::Bdd;
using Textes = std::vector<std::wstring>;

// Each test starts and ends with empty registries, so a default name or connection left by one
// test cannot reach the next.
class Registre : public ::testing::Test {
 protected:
  void SetUp() override { reinitialiseDonnees(); }
  void TearDown() override { reinitialiseDonnees(); }

  // Each call makes a new object, so two connections made under one name are distinct pointers.
  // The type defaults to "Test".
  static boost::shared_ptr<SgbdEnregistreur> cree(std::wstring const& nom, std::wstring const& type = L"Test") {
    return boost::shared_ptr<SgbdEnregistreur>(new SgbdEnregistreur(nom, type));
  }
};

// The message of the ZYLException that f throws.
template <class F>
std::wstring titreEtMessage(F&& f) {
  // Only a ZYLException is caught. When nothing is thrown, a non-fatal failure is recorded and
  // empty text is returned, so the caller's comparison fails as well.
  try {
    f();
  } catch (except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" / " + e.getMessage();
  }
  ADD_FAILURE() << "no exception";
  return L"";
}

TEST_F(Registre, TheFirstConnectionIsTheDefaultAndChangeDefautNeedsARegisteredName) {
  // Before any InitBD the default name is empty, hence the two spaces in the message.
  EXPECT_EQ(titreEtMessage([] { Bdd::BD(); }), L"Erreur / La base  n'existe pas.");
  auto a = cree(L"A");
  auto b = cree(L"B");
  Bdd::InitBD(a, L"A");
  Bdd::InitBD(b, L"B");
  EXPECT_EQ(Bdd::Defaut(), L"A");
  EXPECT_EQ(Bdd::BD(), a);
  // An unregistered name leaves the default unchanged.
  Bdd::ChangeDefaut(L"C");
  EXPECT_EQ(Bdd::Defaut(), L"A");
  Bdd::ChangeDefaut(L"B");
  EXPECT_EQ(Bdd::BD(), b);
  EXPECT_EQ(Bdd::BD(L"A"), a);
  // Names are compared with case: "a" does not find "A".
  EXPECT_EQ(titreEtMessage([] { Bdd::BD(L"a"); }), L"Erreur / La base a n'existe pas.");
  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A", L"B"}));
}

TEST_F(Registre, InitBDTwiceUnderOneNameKeepsTheSecondConnection) {
  auto premiere = cree(L"A");
  auto seconde = cree(L"A");
  Bdd::InitBD(premiere, L"A");
  Bdd::InitBD(seconde, L"A");
  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A"}));
  EXPECT_EQ(Bdd::BD(L"A"), seconde);
  // A count of 1 shows the registry dropped its reference to the connection it replaced.
  EXPECT_EQ(premiere.use_count(), 1);
}

TEST_F(Registre, EnleveBDRefusesTheDefaultEvenUnregistered) {
  auto a = cree(L"A");
  auto b = cree(L"B");
  Bdd::InitBD(a, L"A");
  Bdd::InitBD(b, L"B");
  try {
    Bdd::EnleveBD(L"A");
    FAIL() << "the default was removed";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"A");
    EXPECT_STREQ(e.getMessage(), L"On ne peut enlever la base par défaut");
  }
  // An unknown name is removed without error.
  Bdd::EnleveBD(L"inconnue");
  b->Connecte(L"test");
  Bdd::EnleveBD(L"B");
  EXPECT_EQ(Bdd::NomsBases(), (Textes{L"A"}));
  EXPECT_TRUE(b->EstConnecte());  // removing does not disconnect

  // Release empties the registry but keeps "A" as the default name, so removing it is still
  // refused.
  Bdd::Release();
  EXPECT_THROW(Bdd::EnleveBD(L"A"), except::BDException);
}

TEST_F(Registre, BasesTypeMatchesTheTypeExactlyInNameOrder) {
  auto c = cree(L"C", L"Postgres");
  auto a = cree(L"A", L"Postgres");
  Bdd::InitBD(c, L"C");
  Bdd::InitBD(cree(L"B", L"Test"), L"B");
  Bdd::InitBD(a, L"A");
  // A is listed before C although C was registered first. The lowercase type below matches no
  // connection.
  EXPECT_EQ(Bdd::BasesType(L"Postgres"), (std::vector<boost::shared_ptr<bd::Sgbd>>{a, c}));
  EXPECT_TRUE(Bdd::BasesType(L"postgres").empty());
}

TEST_F(Registre, ReleaseDisconnectsTheConnectedOnesAndKeepsTheDefaultsName) {
  Bdd::Release();
  auto a = cree(L"A");
  auto b = cree(L"B");
  a->Connecte(L"test");
  Bdd::InitBD(a, L"A");
  Bdd::InitBD(b, L"B");
  Bdd::Release();
  // Only the connected one receives a disconnection; b, never connected, records nothing.
  EXPECT_EQ(a->journal(), (Textes{L"DECONNEXION"}));
  EXPECT_TRUE(b->journal().empty());
  EXPECT_FALSE(a->EstConnecte());
  EXPECT_TRUE(Bdd::NomsBases().empty());
  EXPECT_EQ(Bdd::Defaut(), L"A");
  EXPECT_EQ(titreEtMessage([] { Bdd::BD(); }), L"Erreur / La base A n'existe pas.");
}

}  // namespace
}  // namespace zyl::test
