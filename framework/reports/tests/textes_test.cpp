// The text shape and the texts that do not come from the view: fixed texts,
// group boxes, counters, dates, page and pass numbers.
#include <gtest/gtest.h>

#include <initializer_list>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/params/paramxml.h"
#include "zyltest/Horloge.h"

namespace {

using namespace zyl::etats;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// A parameter file positioned in a shape's section holding these keys.
class Section {
 public:
  // Opens a new file in the temporary folder, enters the section "forme" and adds each pair in the
  // order given; the body can use dossier_ because every member is built before it runs.
  explicit Section(std::initializer_list<std::pair<std::wstring, std::wstring>> cles = {}) {
    p.New(zyl::test::versWide(dossier_.chemin() / "s.xml"));
    p.StartSection(L"forme");
    for (auto const& [cle, valeur] : cles) p.AddValue(cle, valeur);
  }
  // Public so each test loads a shape from it, or saves into it and reads the keys back.
  zyl::params::ParamXml p;

 private:
  zyl::test::DossierTemporaire dossier_;
};

// A fresh 100 x 100 mm surface for each call, so the descriptions of one drawing never pile onto
// those of another.
std::vector<std::wstring> dessine(forme const& f) {
  EcranEnregistreur e(100, 100);
  f.Draw(e);
  return e.Descriptions();
}

// Defaults: the font "Times 10 0 0" and trace colour 0 before the text, drawn at (0,0) with no
// box, alignment 0 and no wrapping.
TEST(Text, DessinParDefaut) {
  Fixed f(nullptr, L"f");
  f.setValue(L"abc");
  EXPECT_EQ(dessine(f), (std::vector<std::wstring>{L"p1 o0 ChangePolice(\"Times 10 0 0\")", L"p1 o0 ChangeCouleurTrace(0)",
                                                   L"p1 o0 TraceTexteEnMM(0,0,0,0,\"abc\",0,0)"}));
}

// The width and height reach TraceTexteEnMM only once clipped; the centre alignment (1) and
// wrapping (1) are passed either way.
TEST(Text, BoiteSeulementQuandLeTexteEstRogne) {
  Fixed f(nullptr, L"f");
  f.setPositionEnMM(2, 3);
  f.setTailleEnMM(40, 5);
  f.setValue(L"abc def");
  f.setWordWrap(true);
  f.setAlignement(AligneCentre);
  EXPECT_EQ(dessine(f).back(), L"p1 o0 TraceTexteEnMM(2,3,0,0,\"abc def\",1,1)");
  f.setClipped(true);
  EXPECT_EQ(dessine(f).back(), L"p1 o0 TraceTexteEnMM(2,3,40,5,\"abc def\",1,1)");
}

// The frame is drawn in the background colour and before the font; its rectangle goes from the
// corner (1,2) to (1+10, 2+4) = (11,6), and the text is the prefix, value and suffix joined.
TEST(Text, CadreDansLaCouleurDeFondEtOrientation) {
  Fixed f(nullptr, L"f");
  f.setPositionEnMM(1, 2);
  f.setTailleEnMM(10, 4);
  f.setBackColor(255);
  f.setFrame(true);
  f.setOrientation(90);
  f.setFont(police(L"Arial", 8, 65280));
  f.setPrefixe(L"<");
  f.setValue(L"x");
  f.setSuffixe(L">");
  EcranEnregistreur e(100, 100);
  f.Draw(e);
  EXPECT_EQ(e.Descriptions(), (std::vector<std::wstring>{
                                  L"p1 o0 ChangeCouleurTrace(255)", L"p1 o0 RectangleEnMM(1,2,11,6)",
                                  L"p1 o0 ChangePolice(\"Arial 8 65280 0\")", L"p1 o0 ChangeCouleurTrace(65280)",
                                  L"p1 o0 TraceTexteEnMM(1,2,0,0,\"<x>\",0,0)"}));
  // The orientation stays set on the surface and is recorded with the text call.
  EXPECT_EQ(e.orientation, 90);
  EXPECT_EQ(e.Appels().back().orientation, 90);
}

// The two characters backslash and n, in the prefix and in the value, each become a line break; a
// view value already holding a real line break passes unchanged.
TEST(Text, RetoursALaLigne) {
  Fixed f(nullptr, L"f");
  f.setPrefixe(L"1\\n");
  f.setValue(L"A\\nB");
  EXPECT_EQ(dessine(f).back(), L"p1 o0 TraceTexteEnMM(0,0,0,0,\"1\nA\nB\",0,0)");

  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  auto* o = ajoute<ObjText>(b, L"o");
  o->ReadLine(L"adresse");
  rapport.SetVue(zyl::test::vue({L"adresse"}, {{zyl::Variant(L"rue\nville")}}));
  EXPECT_EQ(dessine(*o).back(), L"p1 o0 TraceTexteEnMM(0,0,0,0,\"rue\nville\",0,0)");
}

// The setter keeps a multiple of 360 off, 450 giving 90, and lets -90 stand; Load keeps 450 as
// read.
TEST(Text, Orientation) {
  Fixed f(nullptr, L"f");
  f.setOrientation(450);
  EXPECT_EQ(f.getOrientation(), 90);
  f.setOrientation(-90);
  EXPECT_EQ(f.getOrientation(), -90);
  Section s({{L"Orientation", L"450"}});
  f.Load(s.p);
  EXPECT_EQ(f.getOrientation(), 450);
}

// Each case traced: size "12.7" is truncated to 12; an empty size reads 0, and with it style "16"
// reads 0; an empty style reads 0. Alignement "2" is AligneDroite and "oui" does not make Clipped
// true; Save writes back the values as read.
TEST(Text, LecturePoliceEtStyle) {
  struct Cas {
    std::wstring taille, style;
    int tailleLue;
    unsigned styleLu;
  };
  Cas const cas[] = {{L"12.7", L"5", 12, 5}, {L"", L"16", 0, 0}, {L"9", L"", 9, 0}};
  for (Cas const& c : cas) {
    Section s({{L"FontName", L"Courier New"}, {L"FontSize", c.taille}, {L"FontStyle", c.style},
               {L"TextColor", L"255"}, {L"Alignement", L"2"}, {L"WordWrap", L"1"}, {L"Clipped", L"oui"}});
    Fixed f(nullptr, L"f");
    f.Load(s.p);
    EXPECT_EQ(f.getFont().getNom(), L"Courier New");
    EXPECT_EQ(f.getFont().getTaille(), c.tailleLue) << c.taille;
    EXPECT_EQ(f.getFont().StyleInt(), c.styleLu) << c.style;
    EXPECT_EQ(f.getFont().getCouleur(), 255u);
    EXPECT_EQ(f.getAlignement(), AligneDroite);
    EXPECT_TRUE(f.getWordWrap());
    EXPECT_FALSE(f.getClipped());
    Section ecrite;
    f.Save(ecrite.p);
    EXPECT_EQ(ecrite.p.ReadValue(L"FontStyle"), std::to_wstring(c.styleLu));
    EXPECT_EQ(ecrite.p.ReadValue(L"FontSize"), std::to_wstring(c.tailleLue));
  }
}

// Save writes the keys in this fixed order, the shape's keys first, then the font, then the text's
// own.
TEST(Text, ClesDansLOrdre) {
  Section s;
  Fixed f(nullptr, L"f");
  f.setValue(L"t");
  f.Save(s.p);
  EXPECT_EQ(s.p.Fils(), (std::vector<std::wstring>{L"Type",     L"Left",        L"Top",       L"Width",
                                                   L"Height",   L"BackColor",   L"Transparent", L"ZOrder",
                                                   L"FontName", L"FontSize",    L"FontStyle", L"TextColor",
                                                   L"Cadre",    L"Orientation", L"Clipped",   L"Alignement",
                                                   L"WordWrap", L"Prefixe",     L"Suffixe",   L"Texte"}));
}

// Every attribute set here reaches the copy, the value included.
TEST(Text, CopieDesAttributs) {
  Fixed source(nullptr, L"s");
  source.setWordWrap(true);
  source.setClipped(true);
  source.setFrame(true);
  source.setOrientation(180);
  source.setAlignement(AligneCentre);
  source.setPrefixe(L"p");
  source.setSuffixe(L"s");
  police p(L"Arial", 14, 3);
  p << police::Italique;
  source.setFont(p);
  source.setValue(L"texte");
  Fixed copie(nullptr, L"c");
  source.CopieAttributs(&copie);
  EXPECT_TRUE(copie.getWordWrap());
  EXPECT_TRUE(copie.getClipped());
  EXPECT_TRUE(copie.getFrame());
  EXPECT_EQ(copie.getOrientation(), 180);
  EXPECT_EQ(copie.getAlignement(), AligneCentre);
  EXPECT_EQ(copie.getPrefixe() + copie.getSuffixe(), L"ps");
  EXPECT_EQ(copie.getFont(), p);
  EXPECT_EQ(copie.getValue(), L"texte");
}

// Transparent by default, yet the frame is filled in the background colour; it is shifted by
// DecalX -1 so its left is 10-1 = 9, right 10+30 = 40, bottom 20+5 = 25, while the text stays at
// (10,20).
TEST(GroupBox, CadreDecaleEtToujoursRempli) {
  GroupBox g(nullptr, L"g");
  g.setPositionEnMM(10, 20);
  g.setTailleEnMM(30, 5);
  g.setColor(128);
  g.setBackColor(65535);
  g.setValue(L"Totaux");
  ASSERT_TRUE(g.isTransparent());
  std::vector<std::wstring> const d = dessine(g);
  EXPECT_EQ(std::vector<std::wstring>(d.begin(), d.begin() + 3),
            (std::vector<std::wstring>{L"p1 o0 ChangeCouleurTrace(128)", L"p1 o0 ChangeCouleurFond(65535)",
                                       L"p1 o0 RectangleEnMM(9,20,40,25)"}));
  EXPECT_EQ(d.back(), L"p1 o0 TraceTexteEnMM(10,20,0,0,\"Totaux\",0,0)");

  // The default shift -1 is written as DecalCadreX, the line colour as LineColor, and Load
  // restores the vertical shift.
  Section s;
  g.setDecalY(0.5);
  g.Save(s.p);
  EXPECT_EQ(s.p.ReadValue(L"DecalCadreX"), L"-1.000000");
  EXPECT_EQ(s.p.ReadValue(L"LineColor"), L"128");
  GroupBox relue(nullptr, L"r");
  relue.Load(s.p);
  EXPECT_DOUBLE_EQ(relue.getDecalY(), 0.5);

  GroupBox copie(nullptr, L"c");
  g.CopieAttributs(&copie);
  EXPECT_EQ(copie.getValue(), L"Totaux");
  EXPECT_EQ(copie.getColor(), 128u);
  EXPECT_DOUBLE_EQ(copie.getDecalX(), -1);
  EXPECT_DOUBLE_EQ(copie.getDecalY(), 0.5);
}

// The clock is fixed for the loop; TypeDate 0 gives the date, 1 the time, 2 both and 3 nothing,
// the prefix drawn even before an empty text.
TEST(DateText, DateHeureOuRien) {
  zyl::test::HorlogeFixe horloge("2024-01-05 08:09:10");
  struct Cas {
    int type;
    std::wstring texte;
  };
  Cas const cas[] = {{0, L"05/01/2024"}, {1, L"08:09:10"}, {2, L"05/01/2024 08:09:10"}, {3, L""}};
  for (Cas const& c : cas) {
    DateText d(nullptr, L"d");
    Section s({{L"TypeDate", std::to_wstring(c.type)}, {L"Prefixe", L"le "}});
    d.Load(s.p);
    EXPECT_EQ(d.getString(), c.texte) << c.type;
    EXPECT_EQ(dessine(d).back(), L"p1 o0 TraceTexteEnMM(0,0,0,0,\"le " + c.texte + L"\",0,0)");
  }
}

// Bands of 8 mm on a 100 mm page fit 12 rows, so 144 rows make 12 pages; each row draws two texts,
// so 2 x 12 texts per page, and index 48 is the first text of page 3.
TEST(NumPage, NumeroEtSeparateur) {
  EtatTest rapport;
  rapport.setHauteurEnMM(100);
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(8);
  auto* n = ajoute<NumPage>(b, L"n");
  n->setSeparateur(L"/");
  auto* total = ajoute<NbrPages>(b, L"t");
  std::vector<zyl::test::VueMemoire::Ligne> lignes(144, {zyl::Variant(1)});
  rapport.SetVue(zyl::test::vue({L"x"}, lignes));
  EcranEnregistreur e(100, 100);
  rapport.Affiche(e);
  ASSERT_EQ(e.NbPages(), 12);
  auto const t = zyl::test::textes(e);
  EXPECT_EQ(t[2 * 12 * 2], (std::pair<int, std::wstring>{3, L"3/12"}));
  EXPECT_EQ(t[2 * 12 * 2 + 1], (std::pair<int, std::wstring>{3, L"12"}));

  // After the report has been shown, an empty separator leaves the page number alone, 12 here, the
  // same as the page count.
  n->setSeparateur(L"");
  EXPECT_EQ(n->getString(), L"12");
  EXPECT_EQ(total->getString(), L"12");
}

// With two repetitions a row is drawn three times, its pass number running 1 to 3, and starts
// again at 1 for the next row.
TEST(NumBande, PasseCourante) {
  EtatTest rapport;
  rapport.setHauteurEnMM(100);
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(5);
  b.setRepetitions(2);
  ajoute<NumBande>(b, L"passe");
  rapport.SetVue(zyl::test::vue({L"x"}, {{zyl::Variant(1)}, {zyl::Variant(2)}}));
  EcranEnregistreur e(100, 100);
  rapport.Affiche(e);
  std::vector<std::wstring> passes;
  for (auto const& [page, texte] : zyl::test::textes(e)) passes.push_back(texte);
  EXPECT_EQ(passes, (std::vector<std::wstring>{L"1", L"2", L"3", L"1", L"2", L"3"}));
}

// The counter shows its own band's count (2) until a master band is set; band 0 then gives its
// count, 5.
TEST(Counter, CompteurDeLaBandeOuDeSonMaitre) {
  EtatTest rapport;
  bande& detail = rapport.AjouteBandeNormale(L"Bande0");
  bande& pied = rapport.AjouteBandeNormale(L"Bande1");
  pied.setType(bande::Resume);
  auto* c = ajoute<Counter>(pied, L"c");
  detail.setCompteur(5);
  pied.setCompteur(2);
  EXPECT_EQ(c->getString(), L"2");
  pied.setMasterBand(0);
  EXPECT_EQ(c->getString(), L"5");
}

}  // namespace
