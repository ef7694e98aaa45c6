// The shape base: geometry in tenths, names, Z order, cloning, the common
// keys, the background, and the shape factory.
#include <gtest/gtest.h>

#include <algorithm>

#include "Soutien.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/etats/bande.h"
#include "zyl/etats/cles.h"
#include "zyl/etats/fabrique.h"
#include "zyl/except.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;
using zyl::test::EtatTest;

// A shape with nothing of its own.
class FormeNue : public forme {
 public:
  using forme::forme;
  // The name returned here is what Save writes under "Type", so ClesCommunes expects "FormeNue" in
  // the file.
  std::wstring getTypeName() const override { return L"FormeNue"; }
};
// Registers FormeNue with the factory under the same name that getTypeName returns.
// ChaqueSorteSEnregistre looks for this name in ListeTypes, so the two strings must stay equal.
EnregistreForme<FormeNue> const enregistreFormeNue(L"FormeNue");

TEST(Forme, DixiemesTronquesVersZero) {
  struct Cas {
    double mm;
    long long dixiemes;
  };
  // Conversion truncates toward zero. For example, 12.39 mm is 123.9 tenths and gives 123, -12.39
  // gives -123 rather than -124, and -0.05 is -0.5 tenths and gives 0. Values such as 2.3 and
  // 297.09, whose decimal form is not exact in binary, must still give 23 and 2970. 1e300
  // saturates at the largest long long instead of overflowing.
  Cas const cas[] = {{12.39, 123}, {-0.05, 0}, {12.34, 123}, {-12.39, -123}, {210.56, 2105},
                     {2.3, 23},    {0.3, 3},   {297.09, 2970}, {1e300, std::numeric_limits<long long>::max()}};
  for (Cas const& c : cas) EXPECT_EQ(dixiemes(c.mm), c.dixiemes) << c.mm;
  // The unsigned variant clamps a negative length to zero.
  EXPECT_EQ(dixiemesNonSignes(-4), 0u);
}

TEST(Forme, PositionEtTaille) {
  FormeNue f(nullptr, L"f");
  // A new shape is 100 by 100 tenths, has back colour 16777215 and is transparent.
  EXPECT_EQ(f.getLargeurEnDixiemeDeMM(), 100u);
  EXPECT_EQ(f.getHauteurEnDixiemeDeMM(), 100u);
  EXPECT_EQ(f.getBackColor(), 16777215u);
  EXPECT_TRUE(f.isTransparent());
  f.setPositionEnMM(12.39, -0.05);
  EXPECT_EQ(f.getGaucheEnDixiemeDeMM(), 123);
  EXPECT_EQ(f.getHautEnDixiemeDeMM(), 0);
  // Reading back in millimetres uses the truncated tenths, so 12.39 gives 12.3.
  EXPECT_DOUBLE_EQ(f.getGaucheEnMM(), 12.3);
  f.setTailleEnMM(20.07, 5);
  // Width 20.07 is stored as 200 tenths, so the right edge is 12.3 + 20.0 = 32.3.
  EXPECT_DOUBLE_EQ(f.getDroitEnMM(), 32.3);
  EXPECT_DOUBLE_EQ(f.getBasEnMM(), 5);
  // Trace: left stays 123 because 0.05 mm is half a tenth and truncates to nothing, and top goes
  // from 0 to -2 because -0.25 mm becomes -2 tenths.
  f.DeplaceEnMM(0.05, -0.25);
  EXPECT_EQ(f.getGaucheEnDixiemeDeMM(), 123);
  EXPECT_EQ(f.getHautEnDixiemeDeMM(), -2);
}

// An empty name and the name "Params" are both refused with a ZYLException. After a refusal the
// shape keeps its previous name, and the constructor refuses "Params" too.
TEST(Forme, UnNomVideOuReserveEstRefuse) {
  FormeNue f(nullptr, L"f");
  for (std::wstring const nom : {L"", L"Params"}) {
    try {
      f.setNom(nom);
      ADD_FAILURE() << "accepté";
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Saisie d'une forme");
      EXPECT_STREQ(e.getMessage(), nom.empty() ? L"Le nom de la forme doit être saisi" : L"Ce nom de forme est réservé");
    }
    EXPECT_EQ(f.getNom(), L"f");
  }
  EXPECT_THROW(FormeNue(nullptr, L"Params"), zyl::except::ZYLException);
  f.setNom(L"g");
  EXPECT_EQ(f.getNom(), L"g");
}

TEST(Forme, MonterEtDescendre) {
  FormeNue f(nullptr, L"f");
  // Up never takes Z below 0, and Down adds one to Z.
  f.setZ(0);
  f.Up();
  EXPECT_EQ(f.Z(), 0);
  f.setZ(5);
  f.Down();
  EXPECT_EQ(f.Z(), 6);
}

TEST(Forme, PointDansLaForme) {
  FormeNue f(nullptr, L"f");
  f.setPositionEnMM(10, 20);
  f.setTailleEnMM(5, 4);
  struct Cas {
    double x, y;
    bool dedans;
  };
  // The box runs from 10 to 15 across and 20 to 24 down. All four edges count as inside, and 0.1
  // mm past any edge is outside.
  Cas const cas[] = {{10, 20, true}, {15, 24, true}, {12, 22, true},   {15.1, 24, false},
                     {15, 24.1, false}, {9.9, 20, false}, {10, 19.9, false}};
  for (Cas const& c : cas) EXPECT_EQ(f.isClickedEnMM(c.x, c.y), c.dedans) << c.x << "," << c.y;
}

TEST(Forme, CloneHorsDeLaBande) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  Fixed* source = zyl::test::ajoute<Fixed>(b, L"titre", 10, 20);
  source->setTailleEnMM(30, 6);
  source->setBackColor(255);
  source->setTransparent(false);
  source->setZ(7);
  source->setValue(L"Bordereau");
  source->setWordWrap(true);

  // Clone copies geometry, colours, transparency, Z and the Fixed value and word wrap. It keeps
  // the same band but gets a fresh name beginning with "Forme".
  std::unique_ptr<forme> const copie = source->Clone();
  auto const* fixe = dynamic_cast<Fixed const*>(copie.get());
  ASSERT_NE(fixe, nullptr);
  EXPECT_DOUBLE_EQ(copie->getGaucheEnMM(), 10.2);
  EXPECT_DOUBLE_EQ(copie->getHautEnMM(), 20.2);
  EXPECT_EQ(copie->getLargeurEnDixiemeDeMM(), 300u);
  EXPECT_EQ(copie->getHauteurEnDixiemeDeMM(), 60u);
  EXPECT_EQ(copie->getBackColor(), 255u);
  EXPECT_FALSE(copie->isTransparent());
  EXPECT_EQ(copie->Z(), 7);
  EXPECT_EQ(fixe->getValue(), L"Bordereau");
  EXPECT_TRUE(fixe->getWordWrap());
  EXPECT_EQ(copie->getNom().rfind(L"Forme", 0), 0u);
  EXPECT_EQ(copie->getBande(), &b);
  // The copy is not added to the band, which still holds only the source.
  EXPECT_EQ(b.NbrFormes(), 1);
}

TEST(Forme, FondEtEffacement) {
  EcranEnregistreur e(100, 100);
  FormeNue f(nullptr, L"f");
  f.setPositionEnMM(1, 2);
  f.setTailleEnMM(3, 4);
  f.setBackColor(65280);
  f.Draw(e);
  // A transparent shape draws nothing.
  EXPECT_TRUE(e.Appels().empty());
  // UnDraw paints the box in 16777215 even though the shape is transparent. The rectangle takes
  // corners (1,2) and (1+3,2+4), not a size.
  f.UnDraw(e);
  f.setTransparent(false);
  f.Draw(e);
  std::vector<std::wstring> const attendu = {
      L"p1 o0 ChangeCouleurFond(16777215)", L"p1 o0 ChangeCouleurTrace(16777215)", L"p1 o0 RectangleEnMM(1,2,4,6)",
      L"p1 o0 ChangeCouleurFond(65280)",    L"p1 o0 ChangeCouleurTrace(65280)",    L"p1 o0 RectangleEnMM(1,2,4,6)",
  };
  // The UnDraw calls come first, then the opaque Draw sets fill and trace to the back colour
  // before its rectangle.
  EXPECT_EQ(e.Descriptions(), attendu);
}

TEST(Forme, ClesCommunes) {
  zyl::test::DossierTemporaire dossier;
  zyl::params::ParamXml p;
  p.New(zyl::test::versWide(dossier.chemin() / "f.xml"));
  p.StartSection(L"f");
  FormeNue f(nullptr, L"f");
  f.setPositionEnMM(12.34, -5);
  f.setTailleEnMM(2.3, 0.7);
  f.setBackColor(16777215);
  f.setZ(3);
  // Save writes lengths from the truncated tenths with six decimals, so 12.34 is written as
  // 12.300000, and transparency is written as 1.
  f.Save(p);
  for (auto const& [cle, valeur] : std::vector<std::pair<std::wstring, std::wstring>>{
           {L"Type", L"FormeNue"}, {L"Left", L"12.300000"},  {L"Top", L"-5.000000"},   {L"Width", L"2.300000"},
           {L"Height", L"0.700000"}, {L"BackColor", L"16777215"}, {L"Transparent", L"1"}, {L"ZOrder", L"3"}}) {
    EXPECT_EQ(p.ReadValue(cle), valeur) << cle;
  }
  // Fils also pins the order of the keys and shows that nothing else is written.
  EXPECT_EQ(p.Fils(), (std::vector<std::wstring>{L"Type", L"Left", L"Top", L"Width", L"Height", L"BackColor",
                                                 L"Transparent", L"ZOrder"}));

  FormeNue relue(nullptr, L"r");
  relue.Load(p);
  EXPECT_EQ(relue.getGaucheEnDixiemeDeMM(), 123);
  // Load turns -5 mm back into -50 tenths and 0.7 into 7.
  EXPECT_EQ(relue.getHautEnDixiemeDeMM(), -50);
  EXPECT_EQ(relue.getLargeurEnDixiemeDeMM(), 23u);
  EXPECT_EQ(relue.getHauteurEnDixiemeDeMM(), 7u);
  EXPECT_TRUE(relue.isTransparent());
  EXPECT_EQ(relue.Z(), 3);
}

TEST(Fabrique, ChaqueSorteSEnregistre) {
  std::vector<std::wstring> const types = fabrique::ListeTypes();
  // ListeTypes comes back sorted and includes FormeNue, which is registered in this file.
  EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
  for (std::wstring const sorte : {L"Accumulate", L"Counter", L"DateText", L"Fixed", L"FormeNue", L"GroupBox",
                                   L"NbrPages", L"NumBande", L"NumPage", L"ObjText", L"TextIfNotNull", L"TextIfNull"}) {
    EXPECT_NE(std::find(types.begin(), types.end(), sorte), types.end()) << sorte;
  }
}

TEST(Fabrique, CreeParNomDeSorte) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  std::unique_ptr<forme> const f = fabrique::CreeForme(&b, L"Counter", L"numero");
  ASSERT_NE(dynamic_cast<Counter*>(f.get()), nullptr);
  EXPECT_EQ(f->getTypeName(), L"Counter");
  EXPECT_EQ(f->getNom(), L"numero");
  EXPECT_EQ(f->getBande(), &b);

  // Creation by name still works after libere.
  fabrique::libere();
  EXPECT_EQ(fabrique::CreeForme(&b, L"Fixed", L"x")->getTypeName(), L"Fixed");
}

TEST(Fabrique, UneSorteInconnueEstRefusee) {
  try {
    // Type names are case-sensitive, so "counter" is refused. The MauvaisFormat names the field
    // "Type", the value given and the kind "forme".
    fabrique::CreeForme(nullptr, L"counter", L"x");
    ADD_FAILURE() << "acceptée";
  } catch (zyl::except::MauvaisFormat const& e) {
    EXPECT_EQ(e.getChamp(), L"Type");
    EXPECT_EQ(e.getValeur(), L"counter");
    EXPECT_EQ(e.getType(), L"forme");
  }
}

}  // namespace
