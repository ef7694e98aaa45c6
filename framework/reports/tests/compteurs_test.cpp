// The Z order and the generated names given by the shape constructors, from
// the first shape of the process on.
#include <gtest/gtest.h>

#include "zyl/etats/TextesFixes.h"

namespace {

using namespace zyl::etats;

TEST(CompteursDeFormes, NomsEtZDonnesDansLOrdreDeConstruction) {
  Fixed premiere(nullptr, L"");
  Fixed seconde(nullptr, L"");
  Fixed nommee(nullptr, L"titre");
  Fixed troisieme(nullptr, L"");
  Fixed placee(nullptr, L"", 1, 2, police(L"Arial", 8, 0), 0, false, 0, false, false);

  EXPECT_EQ(premiere.getNom(), L"Forme1");
  EXPECT_EQ(premiere.Z(), 0);
  EXPECT_EQ(seconde.getNom(), L"Forme2");
  EXPECT_EQ(seconde.Z(), 1);
  // A given name takes the next Z but leaves the name counter alone.
  EXPECT_EQ(nommee.getNom(), L"titre");
  EXPECT_EQ(nommee.Z(), 2);
  EXPECT_EQ(troisieme.getNom(), L"Forme3");
  EXPECT_EQ(troisieme.Z(), 3);
  // The positioned constructor keeps an empty name empty.
  EXPECT_EQ(placee.getNom(), L"");
  EXPECT_EQ(placee.Z(), 4);
  placee.FindName();
  EXPECT_EQ(placee.getNom(), L"Forme4");
}

}  // namespace
