// The figures: what each asks of the surface, transparent interiors, the
// alternating fill, the end points of lines, and their keys.
#include <gtest/gtest.h>

#include "Soutien.h"
#include "zyl/etats/geometric.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;

std::vector<std::wstring> dessinFigure(forme const& f) {
  EcranEnregistreur e(210, 297);
  f.Draw(e);
  return e.Descriptions();
}

// The surface's operations for each figure; "t" marks a transparent one,
// whose interior must never take the fill left by the shape before.
TEST(Geometric, CeQueChaqueFigureDemande) {
  struct Cas {
    char const* nom;
    std::unique_ptr<forme> figure;
    std::vector<std::wstring> appels;
  };
  std::vector<Cas> cas;
  cas.push_back({"rectangle", std::make_unique<Rectangle>(nullptr, L"r", 1, 2, 30, 4, 255, 65280),
                 {L"p1 o0 ChangeCouleurFond(255)", L"p1 o0 ChangeCouleurTrace(255)", L"p1 o0 RectangleEnMM(1,2,31,6)",
                  L"p1 o0 ChangeCouleurTrace(65280)", L"p1 o0 RectangleEnMM(1,2,31,6)"}});
  auto transparent = std::make_unique<Rectangle>(nullptr, L"rt", 1, 2, 30, 4, 255, 65280);
  transparent->setTransparent(true);
  cas.push_back({"rectangle t", std::move(transparent),
                 {L"p1 o0 ChangeCouleurTrace(65280)", L"p1 o0 ChangeCouleurFond(536870911)",
                  L"p1 o0 RectangleEnMM(1,2,31,6)"}});
  cas.push_back({"ellipse t", std::make_unique<Ellipse>(nullptr, L"e", 0, 0, 20, 10, 255, 128),
                 {L"p1 o0 ChangeCouleurTrace(128)", L"p1 o0 ChangeCouleurFond(536870911)",
                  L"p1 o0 EllipseEnMM(0,0,20,10)"}});
  auto pleine = std::make_unique<Ellipse>(nullptr, L"ep", 0, 0, 20, 10, 255, 128);
  pleine->setTransparent(false);
  cas.push_back({"ellipse", std::move(pleine),
                 {L"p1 o0 ChangeCouleurFond(255)", L"p1 o0 ChangeCouleurTrace(255)", L"p1 o0 RectangleEnMM(0,0,20,10)",
                  L"p1 o0 ChangeCouleurTrace(128)", L"p1 o0 EllipseEnMM(0,0,20,10)"}});
  // Left 10, top 20, width 30, height 0 tenths: a horizontal rule.
  auto regle = std::make_unique<Line>(nullptr, L"l");
  regle->setPositionEnMM(1, 2);
  regle->setTailleEnMM(3, 0);
  cas.push_back({"ligne", std::move(regle), {L"p1 o0 ChangeCouleurTrace(0)", L"p1 o0 LigneEnMM(1,2,4,2)"}});
  // From (0, 10) to (10, 0): the box is left 0, top 10, 10 by 10, and the
  // line falls to the right.
  cas.push_back({"ligne montante", std::make_unique<Line>(nullptr, L"m", 0, 10, 10, 0, 42),
                 {L"p1 o0 ChangeCouleurTrace(42)", L"p1 o0 LigneEnMM(0,10,10,20)"}});
  for (Cas const& c : cas) EXPECT_EQ(dessinFigure(*c.figure), c.appels) << c.nom;
}

TEST(Geometric, ConstructeursPlaces) {
  Line l(nullptr, L"l", 5, 8, 2, 3, 7);
  EXPECT_DOUBLE_EQ(l.getGaucheEnMM(), 5);
  EXPECT_DOUBLE_EQ(l.getHautEnMM(), 8);
  EXPECT_DOUBLE_EQ(l.getLargeurEnMM(), 3);
  EXPECT_DOUBLE_EQ(l.getHauteurEnMM(), 5);
  EXPECT_EQ(l.getBackColor(), 0u);
  EXPECT_TRUE(l.isTransparent());
  EXPECT_EQ(l.getLineColor(), 7u);
  EXPECT_TRUE(Ellipse(nullptr, L"e", 0, 0, 1, 1, 0, 0).isTransparent());
  EXPECT_FALSE(Rectangle(nullptr, L"r", 0, 0, 1, 1, 0, 0).isTransparent());
  EXPECT_EQ(Rectangle(nullptr, L"r").getLineColor(), 0u);
}

// Each drawing switches the fill, from the first drawing on.
TEST(Geometric, RectangleAlternant) {
  auto const fonds = [](RectangleAlternant const& r, int fois) {
    std::vector<std::wstring> f;
    for (int i = 0; i < fois; ++i) {
      EcranEnregistreur e(210, 297);
      r.Draw(e);
      f.push_back(e.Descriptions().at(0));
      // Then the box in that fill, and its outline in the line colour.
      EXPECT_EQ(e.Descriptions().size(), 5u);
      EXPECT_EQ(e.Descriptions().at(3), L"p1 o0 ChangeCouleurTrace(" + std::to_wstring(r.getLineColor()) + L")");
    }
    return f;
  };
  RectangleAlternant r(nullptr, L"r", 0, 0, 100, 5, 16777215, 3);
  r.setBackColor2(12632256);
  EXPECT_EQ(fonds(r, 3), (std::vector<std::wstring>{L"p1 o0 ChangeCouleurFond(16777215)",
                                                    L"p1 o0 ChangeCouleurFond(12632256)",
                                                    L"p1 o0 ChangeCouleurFond(16777215)"}));
  // Transparency changes nothing; equal colours give that colour each time.
  RectangleAlternant pareil(nullptr, L"p", 0, 0, 100, 5, 255, 3);
  pareil.setTransparent(true);
  pareil.setBackColor2(255);
  EXPECT_EQ(fonds(pareil, 2), (std::vector<std::wstring>(2, L"p1 o0 ChangeCouleurFond(255)")));
  // A new one has stripes to show.
  RectangleAlternant neuf(nullptr, L"n");
  EXPECT_NE(neuf.getBackColor2(), neuf.getBackColor());
}

TEST(Geometric, ClesEtCopies) {
  zyl::test::DossierTemporaire dossier;
  zyl::test::JournalDeTest journal;
  zyl::params::ParamXml p;
  p.New(zyl::test::versWide(dossier.chemin() / "g.xml"));
  p.StartSection(L"r");
  RectangleAlternant ecrit(nullptr, L"r", 1, 2, 3, 4, 255, 4294967295u);
  ecrit.setBackColor2(65535);
  ecrit.Save(p);
  EXPECT_EQ(p.ReadValue(L"Type"), L"RectangleAlternant");
  EXPECT_EQ(p.ReadValue(L"Couleur"), L"4294967295");
  EXPECT_EQ(p.ReadValue(L"BackColor2"), L"65535");

  RectangleAlternant lu(nullptr, L"r");
  lu.Load(p);
  EXPECT_EQ(lu.getLineColor(), 4294967295u);
  EXPECT_EQ(lu.getBackColor2(), 65535u);
  EXPECT_EQ(journal.lignes(), (std::vector<std::wstring>{L"DEBUG 65535", L"DEBUG 65535"}));

  // Without "Couleur": black lines.
  p.RemoveSection(L"Couleur");
  Rectangle noir(nullptr, L"n");
  noir.setLineColor(99);
  noir.Load(p);
  EXPECT_EQ(noir.getLineColor(), 0u);

  std::unique_ptr<forme> copie = std::make_unique<RectangleAlternant>(nullptr, L"c");
  lu.CopieAttributs(copie.get());
  EXPECT_EQ(dynamic_cast<RectangleAlternant&>(*copie).getBackColor2(), 65535u);
  EXPECT_EQ(dynamic_cast<RectangleAlternant&>(*copie).getLineColor(), 4294967295u);
}

}  // namespace
