// Data-bound texts over an in-memory view: the line and its text form,
// decimals, dates, design mode, the published values, and the conditional
// texts.
#include <gtest/gtest.h>

#include "Soutien.h"
#include "zyl/etats/ObjText.h"
#include "zyl/params/paramxml.h"

namespace {

using namespace zyl::etats;
using zyl::Variant;
using zyl::test::ajoute;
using zyl::test::EtatTest;

// Records the messages of a subject.
class EcouteTexte : public zyl::observateur {
 public:
  // Message is const, which is why messages is mutable.
  void Message(zyl::MsgObs const& m) const override { messages.emplace_back(m.texte, m.valeur); }
  void Avancement(int) override {}
  void Annule() override {}
  mutable std::vector<std::pair<std::wstring, Variant>> messages;
};

// Each test gets a report with one band and a listener that later texts subscribe to.
class ObjTextVue : public ::testing::Test {
 protected:
  // A text of one row with these columns and values.
  template <class T = ObjText>
  T* texte(std::wstring const& ligne, std::vector<std::wstring> colonnes, zyl::test::VueMemoire::Ligne valeurs) {
    // Each call replaces the report's view with a single row, so only the latest text's data is
    // current.
    rapport.SetVue(zyl::test::vue(std::move(colonnes), {std::move(valeurs)}));
    // Names t0, t1, … come from the band's shape count, so each text gets a distinct name.
    T* t = ajoute<T>(bande_, L"t" + std::to_wstring(bande_.NbrFormes()));
    t->ReadLine(ligne);
    t->abonne(&ecoute);
    return t;
  }

  EtatTest rapport;
  bande& bande_ = rapport.AjouteBandeNormale(L"Bande0");
  EcouteTexte ecoute;
};

TEST(ObjText, FormeTexteDeLaLigne) {
  struct Cas {
    std::wstring lu;
    int morceaux;
    std::wstring ecrit;
  };
  // Pieces are separated by ';' and a piece in '#…#' is literal. Parsing stops at an empty piece,
  // so "a;;b" keeps only "a" and ";a" keeps nothing. A trailing ';' is dropped. An unclosed
  // literal "#abc" is rebuilt as "#ab#", with its last character taken as the closing mark, and
  // "#" becomes "##".
  Cas const cas[] = {
      {L"nom", 1, L"nom"},          {L"nom;#, #;prenom", 3, L"nom;#, #;prenom"},
      {L"a;;b", 1, L"a"},           {L";a", 0, L""},
      {L"a;b;", 2, L"a;b"},         {L"#abc", 1, L"#ab#"},
      {L"#", 1, L"##"},             {L"", 0, L""},
  };
  for (Cas const& c : cas) {
    ObjText t(nullptr, L"t");
    t.ReadLine(c.lu);
    EXPECT_EQ(t.getFields(), c.morceaux) << c.lu;
    EXPECT_EQ(t.BuildLine(), c.ecrit) << c.lu;
  }
}

TEST(ObjText, MorceauxUnParUn) {
  ObjText t(nullptr, L"t");
  // Two empty pieces join as ";", and reading past the piece count throws out_of_range.
  t.setFields(2);
  EXPECT_EQ(t.BuildLine(), L";");
  t.setField(0, L"#abc#");
  t.setField(1, L"ville");
  EXPECT_EQ(t.getField(0), L"#abc#");
  EXPECT_EQ(t.getField(1), L"ville");
  EXPECT_EQ(t.BuildLine(), L"#abc#;ville");
  EXPECT_THROW(t.getField(2), std::out_of_range);
}

TEST(ObjText, LectureEtEcritureDesCles) {
  zyl::test::DossierTemporaire dossier;
  zyl::params::ParamXml p;
  p.New(zyl::test::versWide(dossier.chemin() / "o.xml"));
  p.StartSection(L"o");
  // "a;;b" loads as the single piece "a" and is saved back as "a".
  p.AddValue(L"NomChamp", L"a;;b");
  ObjText t(nullptr, L"t");
  t.setNbDecimales(3);
  t.Load(p);
  // With no NbDecimales key in the file, Load keeps the value already set.
  EXPECT_EQ(t.getNbDecimales(), 3);
  t.Save(p);
  EXPECT_EQ(p.ReadValue(L"NomChamp"), L"a");
  EXPECT_EQ(p.ReadValue(L"NbDecimales"), L"3");
  p.AddValue(L"NbDecimales", L"-1");
  t.Load(p);
  EXPECT_EQ(t.getNbDecimales(), -1);

  // The unit is read only where the file has it, and written only when set.
  EXPECT_FALSE(p.SectionExists(L"Unite"));
  p.AddValue(L"Unite", L"kg");
  t.Load(p);
  EXPECT_EQ(t.getUnite(), L"kg");
  t.Save(p);
  EXPECT_EQ(p.ReadValue(L"Unite"), L"kg");
  p.AddValue(L"Unite", L"");
  t.Load(p);
  // An empty Unite in the file clears the unit.
  EXPECT_EQ(t.getUnite(), L"");

  ObjText copie(nullptr, L"c");
  copie.setNbDecimales(2);
  t.CopieAttributs(&copie);
  EXPECT_EQ(copie.BuildLine(), L"a");
  // CopieAttributs copies the line but not the decimals, so the copy keeps its own 2.
  EXPECT_EQ(copie.getNbDecimales(), 2);
}

TEST_F(ObjTextVue, Decimales) {
  struct Cas {
    int decimales;
    Variant valeur;
    std::wstring texte;
  };
  // With -1 decimals a floating value shows six decimals, and an integer shows no decimals
  // whatever the setting. With 0 decimals 2.75 rounds to 3, and money 1250 at 2 decimals shows
  // 12,50 with a comma.
  Cas const cas[] = {
      {2, Variant(3.14159), L"3.14"},  {2, Variant(2.5), L"2.50"},  {-1, Variant(2.5), L"2.500000"},
      {2, Variant(7), L"7"},           {-1, Variant(7), L"7"},      {0, Variant(2.75), L"3"},
      {2, Variant(zyl::money(1250)), L"12,50"},
  };
  for (Cas const& c : cas) {
    ObjText* t = texte(L"poids", {L"poids"}, {c.valeur});
    t->setNbDecimales(c.decimales);
    EXPECT_EQ(t->getString(), c.texte) << c.decimales;
  }
  // In a line of several pieces, the decimals do not apply.
  ObjText* plusieurs = texte(L"#P=#;poids", {L"poids"}, {Variant(2.5)});
  plusieurs->setNbDecimales(2);
  EXPECT_EQ(plusieurs->getString(), L"P=2.500000");
}

// With a unit a number reads as the user reads quantities: whole numbers
// count thousandths with 3 decimals (grams as kilograms), floating values
// are the quantity; a decimal comma, no trailing zero.
TEST_F(ObjTextVue, QuantitesDansUneUnite) {
  struct Cas {
    int decimales;
    Variant valeur;
    std::wstring texte;
  };
  // Integers are divided by a thousand at 3 decimals: 12500 gives 12,5 and 1 gives 0,001. At -1
  // decimals the integer 7 stays 7. At 9 decimals 1234567 gives 1,234567, a shift of six places
  // rather than nine. Floating 1.005 keeps its last digit. Text passes through without the unit,
  // and null gives an empty text.
  Cas const cas[] = {
      {3, Variant(12500), L"12,5 kg"},          {3, Variant(2000), L"2 kg"},
      {3, Variant(6250LL), L"6,25 kg"},         {3, Variant(1), L"0,001 kg"},
      {3, Variant(-1500), L"-1,5 kg"},          {3, Variant(0), L"0 kg"},
      {3, Variant(6.25), L"6,25 kg"},           {3, Variant(1.005), L"1,005 kg"},
      {3, Variant(12.0), L"12 kg"},             {-1, Variant(0.125), L"0,125 kg"},
      {-1, Variant(7), L"7 kg"},                {9, Variant(1234567), L"1,234567 kg"},
      {3, Variant(L"lourd"), L"lourd"},         {3, Variant(), L""},
  };
  for (Cas const& c : cas) {
    ObjText* t = texte(L"poids", {L"poids"}, {c.valeur});
    t->setNbDecimales(c.decimales);
    t->setUnite(L"kg");
    EXPECT_EQ(t->getString(), c.texte) << c.valeur.Chaine() << " / " << c.decimales;
  }
  // Only a lone field has a unit.
  ObjText* plusieurs = texte(L"#P=#;poids", {L"poids"}, {Variant(2.5)});
  plusieurs->setUnite(L"kg");
  EXPECT_EQ(plusieurs->getString(), L"P=2.500000");
}

TEST_F(ObjTextVue, ValeursPubliees) {
  ObjText* seul = texte(L"poids", {L"poids", L"ref"}, {Variant(1.5), Variant(L"A1")});
  EXPECT_EQ(seul->getString(), L"1.500000");
  ObjText* deux = texte(L"ref;#-#;poids", {L"poids", L"ref"}, {Variant(1.5), Variant(L"A1")});
  EXPECT_EQ(deux->getString(), L"A1-1.500000");
  ObjText* litteral = texte(L"#fixe#", {L"poids"}, {Variant(1)});
  EXPECT_EQ(litteral->getString(), L"fixe");
  ObjText* vide = texte(L"", {L"poids"}, {Variant(1)});
  EXPECT_EQ(vide->getString(), L"");

  // Four reads publish three messages. A lone field publishes an empty text with the field's own
  // value, while a multi-piece line publishes its full text with a null value.
  ASSERT_EQ(ecoute.messages.size(), 3u);
  EXPECT_EQ(ecoute.messages[0].first, L"");
  EXPECT_EQ(ecoute.messages[0].second.TypeReel(), Variant::tFlottant);
  EXPECT_EQ(ecoute.messages[1].first, L"A1-1.500000");
  EXPECT_EQ(ecoute.messages[1].second.TypeReel(), Variant::tNul);
  EXPECT_EQ(ecoute.messages[2].first, L"");
  EXPECT_EQ(ecoute.messages[2].second.TypeReel(), Variant::tNul);
}

TEST_F(ObjTextVue, DateNulle) {
  // A null date shows as empty text, but the published value is still of date type.
  ObjText* t = texte(L"livree", {L"livree"}, {Variant(zyl::datetime::DateNulle())});
  EXPECT_EQ(t->getString(), L"");
  ASSERT_EQ(ecoute.messages.size(), 1u);
  EXPECT_EQ(ecoute.messages[0].second.TypeReel(), Variant::tDate);
}

TEST(ObjText, ModeConception) {
  EtatTest rapport;
  bande& b = rapport.AjouteBandeNormale(L"Bande0");
  // No view is set here, so the report is in design mode.
  auto* t = ajoute<ObjText>(b, L"t");
  t->ReadLine(L"nom");
  EXPECT_EQ(t->getString(), L"[nom]");
  t->ReadLine(L"#Nom : #;nom;#/#;ville");
  // In design mode each field shows as its name in brackets, and literals show as written.
  EXPECT_EQ(t->getString(), L"Nom : [nom]/[ville]");
}

TEST_F(ObjTextVue, TexteSiNonNulOuSiNul) {
  struct Cas {
    Variant valeur;
    bool affiche;
  };
  // Non-zero integers, true and "12 kg" count as not null. Zero, 0.5, "", "abc" and null count as
  // null.
  Cas const cas[] = {{Variant(1), true},         {Variant(-3), true},          {Variant(L"12 kg"), true},
                     {Variant(0), false},        {Variant(0.5), false},        {Variant(L""), false},
                     {Variant(L"abc"), false},   {Variant(), false},           {Variant(true), true}};
  for (Cas const& c : cas) {
    auto* siNonNul = texte<TextIfNotNull>(L"fragile", {L"fragile"}, {c.valeur});
    auto* siNul = texte<TextIfNull>(L"fragile", {L"fragile"}, {c.valeur});
    // TextIfNull is handled through a TextIfNotNull pointer, so it derives from TextIfNotNull and
    // inverts the test.
    for (TextIfNotNull* t : std::vector<TextIfNotNull*>{siNonNul, siNul}) {
      t->setTexte(L"FRAGILE");
      t->setTransparent(false);
      t->setBackColor(255);
      EcranEnregistreur e(100, 100);
      t->Draw(e);
      bool const attendu = t == siNul ? !c.affiche : c.affiche;
      // The opaque background rectangle is drawn whether or not the text is shown.
      EXPECT_EQ(e.Appels(L"RectangleEnMM").size(), 1u);
      auto const traces = e.Appels(L"TraceTexteEnMM");
      ASSERT_EQ(traces.size(), attendu ? 1u : 0u) << c.valeur.Chaine() << " " << t->getTypeName();
      if (attendu) {
        EXPECT_EQ(traces.front().texte, L"FRAGILE");
      }
    }
  }
}

TEST(TextIfNotNull, ClesEtCopie) {
  zyl::test::DossierTemporaire dossier;
  zyl::params::ParamXml p;
  p.New(zyl::test::versWide(dossier.chemin() / "t.xml"));
  p.StartSection(L"t");
  TextIfNull source(nullptr, L"s");
  source.ReadLine(L"fragile");
  source.setTexte(L"ordinaire");
  source.Save(p);
  EXPECT_EQ(p.ReadValue(L"Type"), L"TextIfNull");
  // Save stores the fixed text under "Texte" alongside the field line.
  EXPECT_EQ(p.ReadValue(L"Texte"), L"ordinaire");
  TextIfNull relu(nullptr, L"r");
  relu.Load(p);
  EXPECT_EQ(relu.getTexte(), L"ordinaire");
  // Load restores both the fixed text and the field line.
  EXPECT_EQ(relu.BuildLine(), L"fragile");
  TextIfNull copie(nullptr, L"c");
  source.CopieAttributs(&copie);
  EXPECT_EQ(copie.getTexte(), L"ordinaire");
  // CopieAttributs copies both the fixed text and the field line.
  EXPECT_EQ(copie.BuildLine(), L"fragile");
}

}  // namespace
