// The password digests the programs compute match the ones the database
// holds and checks: both sides use the same salt.
#include <gtest/gtest.h>

#include "zyl/secrets.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

namespace {

// The fixture gives each test base(), a test database whose connections run SQL and return one
// value as text.
class EmpreinteBase : public zyl::test::AvecBase<EmpreinteBase> {};

TEST_F(EmpreinteBase, TheDemoLoginHoldsTheDigestTheProgramsCompute) {
  ASSERT_TRUE(base().aLeSchema());
  auto c = base().connecte();
  // The digest the programs store for the demo login, converted to UTF-8 so that it compares with
  // the column text.
  const std::string attendue = zyl::toUtf8(zyl::secrets::empreinteMotDePasse(L"demo"));
  EXPECT_EQ(c.valeur("SELECT motdepasse FROM expediteur WHERE login = 'demo'"), attendue);
  EXPECT_EQ(c.valeur("SELECT idexpediteur('demo', '" + attendue + "') IS NOT NULL"), "t");
  const std::string autre = zyl::toUtf8(zyl::secrets::empreinteMotDePasse(L"Demo"));
  // Changing only the case of one letter gives a different digest, and idexpediteur rejects it.
  EXPECT_EQ(c.valeur("SELECT idexpediteur('demo', '" + autre + "') IS NULL"), "t");
}

TEST_F(EmpreinteBase, ServerAndProgramsAgreeOnAccentedPasswords) {
  auto c = base().connecte();
  const std::wstring motDePasse = L"mot de passe « très » sûr";
  const std::string sel = zyl::secrets::selMotDePasse();
  // The server prefixes the same salt and hashes the UTF-8 bytes, so accented characters must
  // encode byte for byte alike on both sides.
  EXPECT_EQ(c.valeur("SELECT md5('" + sel + "' || '" + zyl::toUtf8(motDePasse) + "')"),
            zyl::toUtf8(zyl::secrets::empreinteMotDePasse(motDePasse)));
}

}  // namespace
