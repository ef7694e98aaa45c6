// The font value: size truncation, style word, stream form, installed faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "zyl/etats/police.h"

namespace {

using zyl::etats::police;

TEST(Police, LaTailleGardeSaPartieEntiere) {
  // The size keeps only its integer part: 12.7 gives 12, and -3.9 gives -3, so it truncates toward
  // zero. A new font has no style.
  police p(L"Times", 12.7, 255);
  EXPECT_EQ(p.getNom(), L"Times");
  EXPECT_EQ(p.getTaille(), 12);
  EXPECT_EQ(p.getCouleur(), 255u);
  EXPECT_TRUE(p.Styles().empty());
  EXPECT_EQ(police(L"Times", -3.9, 0).getTaille(), -3);
}

TEST(Police, MotDeStyle) {
  struct Cas {
    unsigned mot;
    std::set<police::style> styles;
    unsigned relu;
  };
  // The cases imply Gras = 1, Souligne = 2, Italique = 4, Barre = 8. Bits beyond these, such as 16
  // or 32, are dropped, so 2 | 32 reads back as 2.
  Cas const cas[] = {
      {5, {police::Gras, police::Italique}, 5},
      {16, {}, 0},
      {15, {police::Gras, police::Souligne, police::Italique, police::Barre}, 15},
      {2 | 32, {police::Souligne}, 2},
      {0, {}, 0},
  };
  for (Cas const& c : cas) {
    police p(L"Arial", 10, 0);
    // Barre is set before each word to show that IntStyle replaces the styles rather than adding
    // to them. A word of 0 leaves none.
    p << police::Barre;
    p.IntStyle(c.mot);
    EXPECT_EQ(p.Styles(), c.styles) << c.mot;
    EXPECT_EQ(p.StyleInt(), c.relu) << c.mot;
  }
}

TEST(Police, AjoutEtRetraitDeStyles) {
  police p(L"Arial", 10, 0);
  // A style added twice counts once, so Gras + Souligne gives 3.
  p << police::Gras << police::Gras << police::Souligne;
  EXPECT_EQ(p.StyleInt(), 3u);
  EXPECT_TRUE(p.Contient(police::Gras));
  // Removing Italique, which was never set, changes nothing.
  p >> police::Gras >> police::Italique;
  EXPECT_FALSE(p.Contient(police::Gras));
  EXPECT_EQ(p.StyleInt(), 2u);
}

TEST(Police, FormeFluxAllerRetour) {
  police p(L"Times", 10, 255);
  p << police::Gras << police::Italique;
  std::wostringstream ecrit;
  p.ToStream(ecrit);
  // The stream form is name, size, colour and style word, separated by spaces. Here bold and
  // italic give 5.
  EXPECT_EQ(ecrit.str(), L"Times 10 255 5");

  police relue(L"Arial", 8, 7);
  std::wistringstream lu(ecrit.str());
  relue.FromStream(lu);
  EXPECT_FALSE(lu.fail());
  // Reading back over a font with other values restores all four fields, so the result compares
  // equal.
  EXPECT_EQ(relue, p);
}

TEST(Police, UnNomAvecDesBlancsNeRevientPas) {
  police p(L"Times New Roman", 12, 255);
  p << police::Gras;
  std::wostringstream ecrit;
  p.ToStream(ecrit);

  police relue(L"Arial", 8, 77);
  relue << police::Italique;
  std::wistringstream lu(ecrit.str());
  relue.FromStream(lu);
  EXPECT_TRUE(lu.fail());
  // The read takes "Times" as the name and fails on "New" as the size, which sets failbit. The
  // size ends at 0 and the styles are cleared, but the colour keeps 77.
  EXPECT_EQ(relue.getNom(), L"Times");
  EXPECT_EQ(relue.getTaille(), 0);
  EXPECT_EQ(relue.getCouleur(), 77u);
  EXPECT_TRUE(relue.Styles().empty());
}

TEST(Police, NomsPolicesInstallees) {
  // The list must be non-empty and sorted, must contain Liberation Serif, and must be the same on
  // a second call. The test therefore needs that font installed.
  std::vector<std::wstring> const noms = police::NomsPolices();
  ASSERT_FALSE(noms.empty());
  EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end()));
  EXPECT_NE(std::find(noms.begin(), noms.end(), L"Liberation Serif"), noms.end());
  EXPECT_EQ(police::NomsPolices(), noms);
}

}  // namespace
