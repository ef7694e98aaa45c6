// The fields of a business object: the values a shared layout holds side
// by side and the object's own fields read as one map, in name order, case
// ignored, every value staying where it is while fields come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/metier/Champs.h"
#include "zyl/stringutils.h"

namespace zyl::metier {
namespace {

using Textes = std::vector<std::wstring>;

Textes visite(Champs const& champs) {
  Textes vus;
  for (auto const& [nom, valeur] : champs) vus.push_back(nom + L"=" + valeur.Chaine());
  return vus;
}

// Fields laid out with the names, the given ones there with their own name
// as text.
Champs disposes(std::vector<NomChamp> noms, Textes const& presents) {
  Champs champs;
  auto const disposition = DispositionChamps::Cree(std::move(noms));
  champs.Dispose(disposition);
  for (auto const& nom : presents) champs.Place(disposition->place(nom)) = Variant(nom);
  return champs;
}

TEST(Champs, LaidOutAndOwnFieldsReadAsOneMapInNameOrder) {
  Champs champs = disposes({L"f", L"b", L"D", L"B"}, {L"b", L"D", L"f"});
  // Of two names equal but for case, the layout keeps the first.
  ASSERT_EQ(champs.Disposition()->taille(), 3u);
  champs[L"e"] = Variant(L"e");
  champs[std::wstring(L"a")] = Variant(L"a");
  champs[NomChamp(L"C")] = Variant(L"C");
  champs[L"G"] = Variant(L"G");
  EXPECT_EQ(visite(champs), (Textes{L"a=a", L"b=b", L"C=C", L"D=D", L"e=e", L"f=f", L"G=G"}));
  EXPECT_EQ(champs.size(), 7u);

  for (auto const* nom : {L"A", L"B", L"c", L"d", L"E", L"F", L"g"}) {
    auto const trouve = champs.find(nom);
    ASSERT_FALSE(trouve == champs.end()) << nom;
    EXPECT_TRUE(StringUtils::EqualsIgnoreCase(trouve->first, nom));
    EXPECT_EQ(champs.count(std::wstring(nom)), 1u);
    // Iterating on from a field found gives the fields after it.
    Textes suite;
    for (auto i = trouve; i != champs.end(); ++i) suite.push_back(i->first);
    EXPECT_EQ(suite.size(), static_cast<std::size_t>(7 - (StringUtils::UpperString(nom)[0] - L'A'))) << nom;
  }
  EXPECT_TRUE(champs.find(L"h") == champs.end());
  EXPECT_EQ(champs.count(L"h"), 0u);

  // An existing field keeps its first spelling and its value.
  champs[L"F"];
  EXPECT_EQ(std::wstring(champs.find(L"F")->first), L"f");
  EXPECT_EQ(champs[L"F"], Variant(L"f"));
}

TEST(Champs, ValuesStayInPlaceWhileFieldsAreAddedAndRemoved) {
  Champs champs = disposes({L"a", L"b"}, {L"a"});
  Variant& disposee = champs[L"a"];
  Variant& propre = champs[L"propre"];
  propre = Variant(5);
  // Both sides missing: the copy lands in a field made after its source.
  champs[L"copie"] = champs[L"B"];
  for (int i = 0; i < 200; ++i) champs[L"champ" + std::to_wstring(i)] = Variant(i);
  champs.erase(L"champ7");
  EXPECT_EQ(&disposee, &champs[L"A"]);
  EXPECT_EQ(&propre, &champs[L"PROPRE"]);
  EXPECT_EQ(disposee, Variant(L"a"));
  EXPECT_EQ(propre, Variant(5));
  EXPECT_TRUE(champs.contains(L"b"));
  EXPECT_EQ(champs[L"copie"].TypeReel(), Variant::tNul);
  EXPECT_EQ(champs.size(), 4u + 199u);
}

TEST(Champs, APlaceOfTheLayoutIsAFieldOnlyOnceThere) {
  Champs champs = disposes({L"cle", L"estinactif", L"nom"}, {L"cle", L"nom"});
  EXPECT_EQ(champs.count(L"estinactif"), 0u);
  EXPECT_TRUE(champs.find(L"ESTINACTIF") == champs.end());
  EXPECT_EQ(visite(champs), (Textes{L"cle=cle", L"nom=nom"}));
  EXPECT_EQ(champs.size(), 2u);

  auto const [champ, cree] = champs.try_emplace(L"EstInactif", true);
  EXPECT_TRUE(cree);
  EXPECT_EQ(champ->second, Variant(true));
  EXPECT_FALSE(champs.try_emplace(L"estinactif", false).second);
  EXPECT_EQ(visite(champs), (Textes{L"cle=cle", L"estinactif=1", L"nom=nom"}));

  // A field removed is gone, and comes back null.
  EXPECT_EQ(champs.erase(L"nom"), 1u);
  EXPECT_EQ(champs.erase(L"nom"), 0u);
  EXPECT_EQ(champs.count(L"nom"), 0u);
  EXPECT_EQ(champs[L"nom"].TypeReel(), Variant::tNul);
  EXPECT_EQ(champs.size(), 3u);

  champs.clear();
  EXPECT_TRUE(champs.empty());
  EXPECT_EQ(champs.Disposition(), nullptr);
  EXPECT_TRUE(champs.begin() == champs.end());
}

TEST(Champs, ALayoutOfManyFieldsKeepsEachOnesPresence) {
  std::vector<NomChamp> noms;
  Textes presents;
  for (int i = 0; i < 150; ++i) {
    std::wstring const nom = L"c" + std::to_wstring(1000 + i);
    noms.emplace_back(nom);
    if (i % 3 == 0) presents.push_back(nom);
  }
  Champs champs = disposes(noms, presents);
  Textes attendus;
  for (auto const& nom : presents) attendus.push_back(nom + L"=" + nom);
  EXPECT_EQ(visite(champs), attendus);
  EXPECT_EQ(champs.size(), 50u);
  EXPECT_EQ(champs.count(L"c1001"), 0u);
  EXPECT_EQ(champs.count(L"c1148"), 0u);
  champs[L"c1149"] = Variant(1);
  EXPECT_EQ(champs.erase(L"c1000"), 1u);
  EXPECT_EQ(champs.size(), 50u);
  EXPECT_EQ(std::wstring(champs.begin()->first), L"c1003");
}

TEST(Champs, ACopyIsItsOwn) {
  Champs original = disposes({L"a", L"b"}, {L"a"});
  original[L"z"] = Variant(1);
  Champs copie(original);
  copie[L"a"] = Variant(L"autre");
  copie[L"b"] = Variant(2);
  copie.erase(L"z");
  EXPECT_EQ(visite(original), (Textes{L"a=a", L"z=1"}));
  EXPECT_EQ(visite(copie), (Textes{L"a=autre", L"b=2"}));

  Champs deplace(std::move(copie));
  EXPECT_EQ(visite(deplace), (Textes{L"a=autre", L"b=2"}));
  original = deplace;
  EXPECT_EQ(visite(original), (Textes{L"a=autre", L"b=2"}));
}

}  // namespace
}  // namespace zyl::metier
