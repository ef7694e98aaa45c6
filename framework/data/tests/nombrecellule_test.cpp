// Numeric cells of imported CSV files: a decimal point, or one lone decimal
// comma; nothing else.
#include "zyl/nombrecellule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zyl/except.h"

namespace {

using zyl::nombreCellule;

TEST(NombreCellule, LitLePointOuUneVirguleSeule) {
  struct Cas {
    std::wstring cellule;
    double attendu;
  };
  std::vector<Cas> const cas = {
      {L"12.5", 12.5},   {L"12,5", 12.5},  {L" 3 ", 3},         {L"-2,25", -2.25}, {L"+7", 7},
      {L"0.0004", 0.0004}, {L"1e3", 1000}, {L"2.3456", 2.3456}, {L"\t,5", 0.5},    {L"5,", 5},
  };
  for (auto const& c : cas) {
    std::optional<double> const v = nombreCellule(c.cellule);
    ASSERT_TRUE(v.has_value()) << std::string(c.cellule.begin(), c.cellule.end());
    EXPECT_DOUBLE_EQ(*v, c.attendu) << std::string(c.cellule.begin(), c.cellule.end());
  }
}

// A sign is read once: "+-3" was taken for -3, so a price list stored a
// negative price and a weight was refused for being negative. The
// exponent keeps its own sign.
TEST(NombreCellule, UnSigneSeul) {
  EXPECT_DOUBLE_EQ(nombreCellule(L"+3").value(), 3);
  EXPECT_DOUBLE_EQ(nombreCellule(L"-3").value(), -3);
  EXPECT_DOUBLE_EQ(nombreCellule(L"+1e-3").value(), 0.001);
  EXPECT_DOUBLE_EQ(nombreCellule(L"-2,5").value(), -2.5);
  for (std::wstring const t : {L"+-3", L"-+3", L"++3", L"--3", L"+", L"-", L"+-", L"+-3,5", L" +-3 ", L"1e+-3"}) {
    try {
      nombreCellule(t);
      ADD_FAILURE() << "accepted: " << std::string(t.begin(), t.end());
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Valeur numérique incorrecte : " + t);
    }
  }
  // As a weight, the reason is the number's, not the weight's sign.
  try {
    zyl::grammesCellule(L"+-3");
    ADD_FAILURE() << "accepted";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_EQ(std::wstring(e.getMessage()), L"Valeur numérique incorrecte : +-3");
  }
}

TEST(NombreCellule, UneCelluleVideNAPasDeValeur) {
  EXPECT_FALSE(nombreCellule(L"").has_value());
  EXPECT_FALSE(nombreCellule(L"  \t").has_value());
}

// Junk that a lenient reader would turn into a wrong weight or price.
TEST(NombreCellule, RefuseLeReste) {
  for (std::wstring const t : {L"12,5 kg", L"1,234.5", L"1,2,3", L"12.5.1", L"abc", L"nan", L"inf", L"-inf",
                               L"0x10", L"1e999", L"+", L"-", L"++1", L"12 5", L"12,5€", L"1e", L"."}) {
    try {
      nombreCellule(t);
      ADD_FAILURE() << "accepted: " << std::string(t.begin(), t.end());
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur à l'importation");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Valeur numérique incorrecte : " + t);
    }
  }
}

// Kilograms to grams: half a gram rounds up, a product that the binary
// fraction leaves a hair under a whole gram keeps it, and no weight can
// overflow the count of grams.
TEST(NombreCellule, PoidsEnGrammes) {
  struct Cas {
    std::wstring cellule;
    int grammes;
  };
  std::vector<Cas> const cas = {
      {L"2.3456", 2346}, {L"2.0004", 2000}, {L"12,5", 12500}, {L"12.5", 12500}, {L"", 0},
      {L"1.005", 1005},  {L"0.0005", 1},    {L"0.0004", 0},   {L"-0", 0},       {L"2147483.647", 2147483647},
  };
  for (auto const& c : cas) EXPECT_EQ(zyl::grammesCellule(c.cellule), c.grammes) << std::string(c.cellule.begin(), c.cellule.end());
  // A negative weight is refused, however small: -5 kg was stored as -4999 g.
  for (std::wstring const t : {L"2147483.648", L"1e12", L"-1e12", L"-5", L"-1.5", L"-0.0001"}) {
    try {
      zyl::grammesCellule(t);
      ADD_FAILURE() << "accepted: " << std::string(t.begin(), t.end());
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Poids hors limites : " + t);
    }
  }
  EXPECT_THROW(zyl::grammesCellule(L"12,5 kg"), zyl::except::ZYLException);
}

// Whole grams at the start of a text, as a stream reads them; what does not
// begin with a number weighs nothing, and no weight saturates.
TEST(NombreCellule, GrammesEntiers) {
  struct Cas {
    std::wstring texte;
    int grammes;
  };
  std::vector<Cas> const cas = {{L"1500", 1500},  {L" 250", 250}, {L"+7", 7},     {L"12g", 12}, {L"abc", 0},
                                {L"", 0},         {L"-0", 0},     {L"-", 0},      {L"2147483647", 2147483647}};
  for (auto const& c : cas) EXPECT_EQ(zyl::grammesTexte(c.texte), c.grammes) << std::string(c.texte.begin(), c.texte.end());
  for (std::wstring const t : {L"2147483648", L"99999999999999999999", L"-5", L" -1500"}) {
    try {
      zyl::grammesTexte(t);
      ADD_FAILURE() << "accepted: " << std::string(t.begin(), t.end());
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Poids hors limites : " + t);
    }
  }
}

}  // namespace
