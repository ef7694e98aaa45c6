// Whole numbers written unquoted into SQL: only numbers and wholly numeric
// texts pass; anything that could change the statement raises.
#include "zyl/bd/entiersql.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "zyl/except.h"
#include "zyl/metier/Objet.h"
#include "zyl/money.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::bd {
namespace {

// Each case pairs a value with the integer EntierSQL must give, and LitteralEntier must give that
// integer's decimal text, so the two agree on every accepted input. Null and empty text both give
// 0. "+8" gives 8 and true gives 1. The double 12.9 gives 12: the fraction is dropped, not rounded
// to 13. The largest long long, 9223372036854775807, comes back whole.
TEST(EntierSQL, NumbersAndWhollyNumericTextsGiveTheirValue) {
  struct Cas {
    Variant valeur;
    long long attendu;
  };
  std::vector<Cas> const cas = {
      {Variant(), 0},         {Variant(42), 42},
      {Variant(-7LL), -7},    {Variant(L""), 0},
      {Variant(L"123"), 123}, {Variant(L"-15"), -15},
      {Variant(L"+8"), 8},    {Variant(L"9223372036854775807"), 9223372036854775807LL},
      {Variant(true), 1},     {Variant(12.9), 12},
  };
  for (auto const& c : cas) {
    // The streamed text names the failing case in the test output.
    EXPECT_EQ(EntierSQL(c.valeur), c.attendu) << c.valeur.Chaine();
    EXPECT_EQ(LitteralEntier(c.valeur), std::to_wstring(c.attendu));
  }
}

// The fault: Variant::Entier reads "1) OR (1=1" as 1, so a statement built
// from it would touch row 1 instead of failing.
TEST(EntierSQL, ATextThatIsNotWhollyAnIntegerRaises) {
  // Each text fails in a different way: trailing SQL, trailing letters, a leading or trailing
  // space, a sign with no digit, a decimal point, a hex prefix, a value past the long long range,
  // and digits from another script.
  for (std::wstring const texte :
       {L"1) OR (1=1", L"12abc", L" 12", L"12 ", L"-", L"+", L"1.5", L"0x10", L"99999999999999999999", L"١٢"}) {
    // The size is streamed instead of the wide text, which is enough to tell the cases apart.
    EXPECT_THROW(EntierSQL(Variant(texte)), except::VariantException) << texte.size();
  }
}

// A stored object (false as the second argument) whose only interest is its "id" field, backed by
// a recording connection.
class Ligne : public metier::Objet {
 public:
  explicit Ligne(Variant id) : Objet(boost::make_shared<test::SgbdEnregistreur>(), false) {
    // Skipping the set for a null value lets a test build an object with no "id" field at all. The
    // IdPourEcriture cases then set a null id explicitly to cover that case separately.
    if (id.TypeReel() != Variant::tNul) set(L"id", id);
  }
  std::wstring Label() const override { return L""; }
  std::wstring NomType() const override { return L"ligne"; }
};

// ListeIds joins the ids with ", ", and an empty list gives an empty text. A text id is read as
// EntierSQL reads it, and an object with no id field gives 0, so {12, "7", none} gives "12, 7, 0".
// One non-numeric id makes the whole call raise; it is not skipped.
TEST(ListeIds, TheIdsOfAListAsTheBodyOfAnInList) {
  std::vector<boost::shared_ptr<metier::Objet>> objets;
  EXPECT_EQ(ListeIds(objets), L"");
  objets.push_back(boost::make_shared<Ligne>(Variant(12)));
  objets.push_back(boost::make_shared<Ligne>(Variant(L"7")));
  objets.push_back(boost::make_shared<Ligne>(Variant()));
  EXPECT_EQ(ListeIds(objets), L"12, 7, 0");
  objets.push_back(boost::make_shared<Ligne>(Variant(L"1) OR (1=1")));
  EXPECT_THROW(ListeIds(objets), except::VariantException);
}

// A write by id refuses an object without one: the field missing, null or
// empty would be written 0, and the statement would change nothing while
// reporting success.
TEST(IdPourEcriture, AnObjectWithoutAnIdIsRefusedNamingTheClassAndTheOperation) {
  // A nullopt id leaves the field absent, while Variant() sets it to null; both are refused, as is
  // empty text, while 0 and 12.0 pass as "0" and "12".
  struct Cas {
    std::optional<Variant> id;
    std::wstring attendu;  // empty: refused
  };
  std::vector<Cas> const cas = {
      {Variant(12), L"12"},  {Variant(L"7"), L"7"},   {Variant(0), L"0"}, {Variant(12.0), L"12"},
      {std::nullopt, L""},   {Variant(), L""},        {Variant(L""), L""},
  };
  for (Cas const& c : cas) {
    // A fresh object per case keeps one case's field from reaching the next.
    Ligne ligne(Variant{});
    if (c.id) ligne.set(L"id", *c.id);
    if (c.attendu.empty()) {
      try {
        IdPourEcriture(ligne, L"ligne", L"erase");
        ADD_FAILURE() << "accepted";
      } catch (except::ZYLException const& e) {
        EXPECT_STREQ(e.getTitre(), L"Erreur");
        // The message is built from the class and operation passed in, here "ligne" and "erase".
        EXPECT_STREQ(e.getMessage(), L"ligne::erase impossible : l'objet n'a pas d'identifiant");
      }
    } else {
      EXPECT_EQ(IdPourEcriture(ligne, L"ligne", L"erase"), c.attendu);
    }
  }
  Ligne texte(Variant(L"1) OR (1=1"));
  // A non-numeric id raises the conversion's VariantException, not the refusal naming the class.
  EXPECT_THROW(IdPourEcriture(texte, L"ligne", L"erase"), except::VariantException);
  Ligne autre(Variant{});
  // The fourth argument names the field read, here "idtiers" in place of "id".
  autre.set(L"idtiers", Variant(9));
  EXPECT_EQ(IdPourEcriture(autre, L"ligne", L"update", L"idtiers"), L"9");

  std::vector<boost::shared_ptr<metier::Objet>> objets;
  // An empty list gives "" here too, but unlike ListeIds an object without an id raises for the
  // whole list instead of contributing 0.
  EXPECT_EQ(ListeIdsPourEcriture(objets, L"ligne", L"eraseListe"), L"");
  objets.push_back(boost::make_shared<Ligne>(Variant(12)));
  objets.push_back(boost::make_shared<Ligne>(Variant(L"7")));
  EXPECT_EQ(ListeIdsPourEcriture(objets, L"ligne", L"eraseListe"), L"12, 7");
  objets.push_back(boost::make_shared<Ligne>(Variant()));
  EXPECT_THROW(ListeIdsPourEcriture(objets, L"ligne", L"eraseListe"), except::ZYLException);
}

}  // namespace
}  // namespace zyl::bd
