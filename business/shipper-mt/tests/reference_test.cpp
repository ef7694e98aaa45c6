// References of handling units on a fresh multi-carrier database.
#include "zyl/quirel/exp/reference.h"

#include <gtest/gtest.h>

#include <string>

#include "zyl/test/Expedition.h"

namespace zyl::quirel::test {
namespace {

using exp::reference;

// Fixture on the same expedition base as the order tests.
class References : public BaseExpedition<References> {};

// stocke adds a default parcel whose single unit carries no references.
TEST_F(References, AddedAsGivenListedAndDeletedByTheirIds) {
  stocke();
  int const idum = static_cast<int>(nombre("SELECT id FROM exp.um"));
  EXPECT_TRUE(reference::Liste(sgbd_, idum).empty());

  // A label is stored as given, with its blanks, and adding it twice makes two rows.
  reference::ajoute(sgbd_, idum, L" L'ÉTIQUETTE ");
  reference::ajoute(sgbd_, idum, L" L'ÉTIQUETTE ");
  reference::ajoute(sgbd_, idum, L"AUTRE");
  auto const references = reference::Liste(sgbd_, idum);
  ASSERT_EQ(references.size(), 3u);
  // Doubling the quote in the SQL literal matches the stored single quote.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.reference WHERE libelle = ' L''ÉTIQUETTE '"), "2");
  for (auto const& r : references) {
    EXPECT_EQ(r->Label(), r->get(L"libelle").Chaine());
    EXPECT_EQ(r->get(L"idum").Entier(), idum);
  }
  EXPECT_EQ(references[0]->NomType(), L"exp.reference");

  // Deleting the first and third references leaves only the second.
  reference::eraseListe(sgbd_, {references[0], references[2]});
  EXPECT_EQ(valeur("SELECT id FROM exp.reference"), std::to_string(references[1]->get(L"id").Entier()));
}

}  // namespace
}  // namespace zyl::quirel::test
