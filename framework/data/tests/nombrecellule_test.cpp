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

}  // namespace
