// The shipper's settings read from table "parametres".
#include "zyl/quirel/expediteur.h"

#include <gtest/gtest.h>

#include <string>

#include "zyl/test/Expedition.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

// Runs on a fresh database through the shared fixture, with no members of its own.
class Parametres : public BaseExpedition<Parametres> {};

TEST_F(Parametres, EveryKeyIsAFieldAndTheNameIsTheLabel) {
  auto const parametres = expediteur::get(sgbd_);
  EXPECT_EQ(toUtf8(parametres->Label()), valeur("SELECT valeur FROM parametres WHERE cle = 'nom'"));
  // The field is read as "CodeSite" while its key is stored as 'codesite'. The count check then
  // ties the number of fields to the number of rows.
  EXPECT_EQ(toUtf8(parametres->get(L"CodeSite").Chaine()),
            valeur("SELECT valeur FROM parametres WHERE cle = 'codesite'"));
  EXPECT_EQ(parametres->NomsChamps().size(), static_cast<std::size_t>(nombre("SELECT count(*) FROM parametres")));
  EXPECT_FALSE(parametres->EstNouveau());
  EXPECT_EQ(parametres->NomType(), L"expediteur");
}

TEST(ParametresEnregistres, AnEmptyTableGivesNoFieldAndKeysDifferingInCaseMakeOne) {
  boost::shared_ptr<zyl::test::SgbdEnregistreur> base(new zyl::test::SgbdEnregistreur());
  EXPECT_EQ(expediteur::get(base)->Label(), L"");
  EXPECT_TRUE(expediteur::get(base)->NomsChamps().empty());
  // Both rows answer the single SELECT. 'nom' and 'NOM' make one field, and the later row's value,
  // "Dernier", is the one that remains.
  base->repondeur([](std::wstring const&) {
    return boost::shared_ptr<bd::Vue>(new zyl::test::VueMemoire(
        {L"cle", L"valeur"}, {{Variant(L"nom"), Variant(L"Premier")}, {Variant(L"NOM"), Variant(L"Dernier")}}));
  });
  auto const parametres = expediteur::get(base);
  EXPECT_EQ(parametres->Label(), L"Dernier");
  EXPECT_EQ(parametres->NomsChamps().size(), 1u);
  EXPECT_EQ(base->journal().back(), L"SELECT * FROM parametres;");
}

}  // namespace
}  // namespace zyl::quirel::test
