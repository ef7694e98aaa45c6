// The output surface's geometry in tenths of a millimetre, and the recording
// surface.
#include <gtest/gtest.h>

#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/police.h"

namespace {

using zyl::etats::EcranEnregistreur;

TEST(Ecran, EtatInitial) {
  EcranEnregistreur e(210.56, 297.09);
  EXPECT_EQ(e.largeur, 2105);
  EXPECT_EQ(e.hauteur, 2970);
  EXPECT_EQ(e.zoom.getNum(), 1);
  EXPECT_EQ(e.zoom.getDen(), 1);
  EXPECT_EQ(e.origine, 0);
  EXPECT_EQ(e.orientation, 0);
  EXPECT_EQ(e.margeHaut + e.margeBas + e.margeGauche + e.margeDroite, 0);
  EXPECT_EQ(e.NbPages(), 1);
}

// Margins are truncated to tenths the same way: 5.06 mm is 50.6 tenths and reads back as 50.
// Millimetre values with at most one decimal, such as 100.09 → 1000 and 2.3 → 23, show the
// fraction below a tenth being dropped.
TEST(Ecran, DimensionsEtMargesTronquees) {
  EcranEnregistreur e(1, 1);
  e.setDimensionsEnMM(210.56, 297.09);
  EXPECT_EQ(e.largeur, 2105);
  EXPECT_EQ(e.hauteur, 2970);
  e.setLargeurEnMM(100.09);
  e.setHauteurEnMM(2.3);
  EXPECT_EQ(e.largeur, 1000);
  EXPECT_EQ(e.hauteur, 23);
  e.SetMargesEnMM(10, 15, 5, 5.06);
  EXPECT_EQ(e.margeHaut, 100);
  EXPECT_EQ(e.margeBas, 150);
  EXPECT_EQ(e.margeGauche, 50);
  EXPECT_EQ(e.margeDroite, 50);
}

// The space left is the height minus the bottom margin minus the origin. With 2970 − 150 − 2900 =
// −80, the result goes negative once the origin passes the printable area. After a shift of −50 it
// is 2970 − 150 − 2850 = −30.
TEST(Ecran, OrigineEtPlaceRestante) {
  EcranEnregistreur e(210, 297);
  e.SetMargesEnMM(10, 15, 0, 0);
  e.origine = 2900;
  EXPECT_EQ(e.PlaceRestanteEnDixiemeDeMM(), -80);
  e.DecaleOrigineEnDixiemeDeMM(-50);
  EXPECT_EQ(e.origine, 2850);
  EXPECT_EQ(e.PlaceRestanteEnDixiemeDeMM(), -30);

  // A page break moves the origin back to the top margin (100 tenths) and counts a second page.
  // The logged NouvellePage call carries the page and origin in force before the break, here
  // o2850.
  e.SautDePage();
  EXPECT_EQ(e.origine, 100);
  EXPECT_EQ(e.NbPages(), 2);
  ASSERT_EQ(e.Appels().size(), 1u);
  EXPECT_EQ(e.Appels().front().Description(), L"p1 o2850 NouvellePage()");
}

// Zoome only stores the ratio. The stored geometry stays in unzoomed tenths, so 210 mm is still
// 2100.
TEST(Ecran, ZoomSansToucherALaGeometrie) {
  EcranEnregistreur e(210, 297);
  e.Zoome(zyl::ratio(4, 3));
  EXPECT_EQ(e.zoom.getNum(), 4);
  EXPECT_EQ(e.zoom.getDen(), 3);
  EXPECT_EQ(e.largeur, 2100);
  EXPECT_EQ(e.hauteur, 2970);
}

// Each description is prefixed with the page number and origin at the moment of the call.
// NouvellePage itself is logged on p1 and everything after it on p2. Booleans print as 1,
// AligneDroite as its number 2, and a police as four space-separated fields.
TEST(EcranEnregistreur, ChaqueAppelEstEnregistreAvecSaPageEtSonOrigine) {
  EcranEnregistreur e(100, 100);
  e.origine = 120;
  e.orientation = 90;
  e.ChangeCouleurFond(255);
  e.ChangeCouleurTrace(16711680);
  e.ChangePolice(zyl::etats::police(L"Arial", 9, 3));
  e.RectangleEnMM(1, 2, 3.5, 4);
  e.TraceTexteEnMM(1, 2, 0, 0, L"Total", zyl::etats::AligneDroite, true);
  e.NouvellePage();
  e.LigneEnMM(0, 0, 10, 0);
  e.EllipseEnMM(0, 0, 1, 1);
  e.TraceImageFileEnMM(1, 1, 20, 10, L"logo.png");
  e.CodeBarreEnMM(0, 0, 40, 10, L"ABC123", true, L"128");

  EXPECT_EQ(e.DonneCouleurFond(), 255u);
  EXPECT_EQ(e.DonneCouleurTrace(), 16711680u);
  std::vector<std::wstring> const attendu = {
      L"p1 o120 ChangeCouleurFond(255)",
      L"p1 o120 ChangeCouleurTrace(16711680)",
      L"p1 o120 ChangePolice(\"Arial 9 3 0\")",
      L"p1 o120 RectangleEnMM(1,2,3.5,4)",
      L"p1 o120 TraceTexteEnMM(1,2,0,0,\"Total\",2,1)",
      L"p1 o120 NouvellePage()",
      L"p2 o120 LigneEnMM(0,0,10,0)",
      L"p2 o120 EllipseEnMM(0,0,1,1)",
      L"p2 o120 TraceImageFileEnMM(1,1,20,10,\"logo.png\")",
      L"p2 o120 CodeBarreEnMM(0,0,40,10,\"ABC123\",1,\"128\")",
  };
  EXPECT_EQ(e.Descriptions(), attendu);
  // Filtering by call name keeps the orientation that was in force when the call was recorded (90
  // here).
  EXPECT_EQ(e.Appels(L"TraceTexteEnMM").front().orientation, 90);

  // Efface empties the log and brings the page count back to 1.
  e.Efface();
  EXPECT_TRUE(e.Appels().empty());
  EXPECT_EQ(e.NbPages(), 1);
}

}  // namespace
