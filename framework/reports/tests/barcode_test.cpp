// The bar code shape: what it asks of the surface, its constructors, its
// keys (without the face name), and its copies.
#include <gtest/gtest.h>

#include "Soutien.h"
#include "zyl/etats/BarCode.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// Draws one shape on a fresh A4 recording surface and returns what it recorded, in order.
std::vector<std::wstring> dessin(forme const& f) {
  EcranEnregistreur e(210, 297);
  f.Draw(e);
  return e.Descriptions();
}

// A view with one column "numero" and one row "LV2024", already on its first row, so shapes that
// read "numero" get that value.
class BarCodeVue : public ::testing::Test {
 protected:
  void SetUp() override {
    rapport.SetVue(zyl::test::vue({L"numero"}, {{zyl::Variant(L"LV2024")}}));
    rapport.vuePremier();
  }
  EtatTest rapport;
  // Declared after rapport, so rapport is built first and can create the band.
  bande& bande_ = rapport.AjouteBandeNormale(L"Bande0");
};

// A transparent symbol still gets a white ground, then the symbol in black
// with its data, legend flag and symbology, turned by the orientation.
TEST_F(BarCodeVue, FondPuisSymbole) {
  // Placed at (10, 20) mm with a size of 60 × 15, so the box and the symbol run from (10, 20) to
  // (70, 35).
  auto* c = ajoute<BarCode>(bande_, L"code", 10, 20);
  c->setTailleEnMM(60, 15);
  c->ReadLine(L"numero");
  c->setTypeCB(L"128");
  c->setLegende(true);
  c->setOrientation(90);
  // The background colour 255 is ignored while the shape is transparent, and white (16777215) is
  // drawn under the symbol instead.
  c->setBackColor(255);
  c->setTransparent(true);
  c->setFont(police(L"Arial", 8, 0));

  EcranEnregistreur e(210, 297);
  c->Draw(e);
  EXPECT_EQ(e.Descriptions(), (std::vector<std::wstring>{
                                  L"p1 o0 ChangePolice(\"Arial 8 0 0\")",
                                  L"p1 o0 ChangeCouleurTrace(16777215)",
                                  L"p1 o0 ChangeCouleurFond(16777215)",
                                  L"p1 o0 RectangleEnMM(10,20,70,35)",
                                  L"p1 o0 ChangeCouleurTrace(0)",
                                  L"p1 o0 ChangeCouleurFond(0)",
                                  L"p1 o0 CodeBarreEnMM(10,20,70,35,\"LV2024\",1,\"128\")",
                              }));
  // The orientation also travels with the recorded call itself.
  EXPECT_EQ(e.Appels(L"CodeBarreEnMM").at(0).orientation, 90);
  // The surface keeps the orientation.
  EXPECT_EQ(e.orientation, 90);

  // Not transparent: the box in the background colour; without legend.
  c->setTransparent(false);
  c->setLegende(false);
  c->setTypeCB(L"39");
  std::vector<std::wstring> const opaque = dessin(*c);
  EXPECT_EQ(opaque.at(1), L"p1 o0 ChangeCouleurTrace(255)");
  EXPECT_EQ(opaque.at(2), L"p1 o0 ChangeCouleurFond(255)");
  EXPECT_EQ(opaque.back(), L"p1 o0 CodeBarreEnMM(10,20,70,35,\"LV2024\",0,\"39\")");
}

// With no face given, the font is Times 10 and the symbology is empty.
TEST(BarCode, Constructeurs) {
  BarCode nu(nullptr, L"a");
  EXPECT_EQ(nu.getTypeName(), L"BarCode");
  EXPECT_EQ(nu.getTypeCB(), L"");
  EXPECT_TRUE(nu.getLegende());
  EXPECT_EQ(nu.getFont(), police(L"Times", 10, 0));
  EXPECT_FALSE(nu.ChargePolice());

  // Given only a face name, the size is 5.
  BarCode police5(nullptr, L"b", L"Courier New");
  EXPECT_EQ(police5.getFont(), police(L"Courier New", 5, 0));

  // Here the font size follows the height: 12.9 truncated to 12. The background starts white and
  // opaque.
  BarCode place(nullptr, L"c", L"Arial", 5, 6, 50.5, 12.9);
  EXPECT_EQ(place.getFont(), police(L"Arial", 12, 0));
  EXPECT_DOUBLE_EQ(place.getGaucheEnMM(), 5);
  EXPECT_DOUBLE_EQ(place.getHautEnMM(), 6);
  EXPECT_DOUBLE_EQ(place.getLargeurEnMM(), 50.5);
  EXPECT_DOUBLE_EQ(place.getHauteurEnMM(), 12.9);
  EXPECT_EQ(place.getBackColor(), 16777215u);
  EXPECT_FALSE(place.isTransparent());
  EXPECT_TRUE(place.getLegende());
}

// The face name is neither written nor read: the legend keeps the face the
// shape was built with.
TEST(BarCode, ClesSansNomDePolice) {
  zyl::test::DossierTemporaire dossier;
  zyl::params::ParamXml p;
  p.New(zyl::test::versWide(dossier.chemin() / "b.xml"));
  p.StartSection(L"b");
  BarCode ecrit(nullptr, L"b", L"Courier New");
  ecrit.ReadLine(L"#COLIS#;numero");
  ecrit.setTypeCB(L"39");
  ecrit.setLegende(false);
  ecrit.Save(p);
  // Only the face name is absent from the saved keys; the size, symbology, legend flag and field
  // line are all written.
  EXPECT_FALSE(p.SectionExists(L"FontName"));
  EXPECT_EQ(p.ReadValue(L"FontSize"), L"5");
  EXPECT_EQ(p.ReadValue(L"TypeCB"), L"39");
  EXPECT_EQ(p.ReadValue(L"Legende"), L"0");
  EXPECT_EQ(p.ReadValue(L"NomChamp"), L"#COLIS#;numero");

  // A face name put into the file by hand is still ignored on loading, while the size 9 is taken.
  p.AddValue(L"FontName", L"Arial");
  p.AddValue(L"FontSize", L"9");
  BarCode lu(nullptr, L"b", L"Liberation Mono");
  lu.Load(p);
  EXPECT_EQ(lu.getFont(), police(L"Liberation Mono", 9, 0));
  EXPECT_EQ(lu.getTypeCB(), L"39");
  EXPECT_FALSE(lu.getLegende());
  EXPECT_EQ(lu.BuildLine(), L"#COLIS#;numero");
}

TEST(BarCode, CopieEtClone) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  auto* c = ajoute<BarCode>(b, L"code", 10, 20);
  c->setTypeCB(L"qr");
  c->setLegende(false);
  c->ReadLine(L"numero");
  // The clone keeps the symbology, the legend flag and the field line. Its left edge is expected
  // at 10.2 mm.
  std::unique_ptr<forme> const clone = c->Clone();
  auto const* copie = dynamic_cast<BarCode const*>(clone.get());
  ASSERT_NE(copie, nullptr);
  EXPECT_EQ(copie->getTypeCB(), L"qr");
  EXPECT_FALSE(copie->getLegende());
  EXPECT_EQ(copie->BuildLine(), L"numero");
  EXPECT_DOUBLE_EQ(copie->getGaucheEnMM(), 10.2);
}

}  // namespace
