// The two linear symbologies: Code 128 values and the choice of code sets,
// the check value and its debug line, modules and their sizing; Code 39
// Full ASCII pairs, element counts and the widths with their debug line;
// the texts neither can encode.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "zyl/etats/code128.h"
#include "zyl/etats/code39.h"
#include "zyl/except.h"
#include "zyl/test/JournalDeTest.h"

namespace {

using namespace zyl::etats;
using zyl::except::ZYLException;

std::wstring enTexte(std::vector<int> const& valeurs) {
  std::wstring t;
  for (int v : valeurs) t += (t.empty() ? L"" : L" ") + std::to_wstring(v);
  return t;
}

// The message and title of what f throws.
template <class F>
std::pair<std::wstring, std::wstring> erreur(F&& f) {
  try {
    f();
  } catch (ZYLException const& e) {
    return {e.getTitre(), e.getMessage()};
  }
  ADD_FAILURE() << "no ZYLException";
  return {};
}

// Each line guards one way of choosing the code sets, the check value and
// the switches between sets.
TEST(Code128, ValeursDuSymboleEtLigneDeDebogage) {
  struct Cas {
    std::wstring texte;
    std::wstring valeurs;
  };
  Cas const cas[] = {
      {L"", L"105 2 106"},                                      // set C, nothing but the check
      {L"123456", L"105 12 34 56 44 106"},                      // even count of digits: set C
      {L"1234567", L"105 12 34 56 100 23 44 106"},              // odd: C, then the last digit in B
      {L"AB12", L"104 33 34 17 18 19 106"},                     // no run of six digits: B
      {L"A123456B", L"104 33 99 12 34 56 100 34 80 106"},       // B, six digits in C, back to B
      {L"\tAB", L"103 73 33 34 35 106"},                        // leading tab: Start A, stays in A
      {L"A\tB", L"104 33 101 73 34 76 106"},                    // tab in the middle: Code A
      {L"abc", L"104 65 66 67 90 106"},                         // lower case only in B
      {L"ABC", L"104 33 34 35 1 106"},                          // the example of the log line
      {L"LV2024", L"104 44 54 18 16 18 20 69 106"},             // a parcel number, five digits: B
      {L"X1234567", L"104 56 99 12 34 56 100 23 26 106"},       // odd digit run after a letter
      {L"123456\t", L"105 12 34 56 101 73 92 106"},             // six digits first: Start C
      {L"\t123456", L"103 73 99 12 34 56 2 106"},               // A, then six digits to C
      {L"12345a", L"104 17 18 19 20 21 65 68 106"},             // five digits only: B throughout
  };
  code128::Dictionnaire const d;
  for (Cas const& c : cas) {
    zyl::test::JournalDeTest journal;
    EXPECT_EQ(enTexte(d.valeurs(c.texte)), c.valeurs) << c.texte;
    std::vector<barre128> const modules = d.transcode(c.texte);
    EXPECT_EQ(journal.lignes(), std::vector<std::wstring>{L"DEBUG " + c.valeurs}) << c.texte;
    // Eleven modules a value, thirteen for Stop; a symbol starts with a bar
    // and ends with the two-module bar of Stop.
    std::size_t const n = d.valeurs(c.texte).size();
    EXPECT_EQ(modules.size(), 11 * (n - 1) + 13) << c.texte;
    EXPECT_EQ(modules.front(), Barre128);
    EXPECT_EQ(std::vector<barre128>(modules.end() - 2, modules.end()), std::vector<barre128>(2, Barre128));
  }
}

TEST(Code128, MotifsDesValeurs) {
  code128::Dictionnaire const d;
  auto const enChiffres = [](std::vector<barre128> const& m) {
    std::string t;
    for (barre128 b : m) t += b == Barre128 ? '1' : '0';
    return t;
  };
  // Start B, value 0 (space) and Stop, as the standard draws them.
  EXPECT_EQ(enChiffres(d.modules({104})), "11010010000");
  EXPECT_EQ(enChiffres(d.modules({0})), "11011001100");
  EXPECT_EQ(enChiffres(d.modules({106})), "1100011101011");
  EXPECT_EQ(erreur([&] { d.modules({107}); }),
            std::make_pair(std::wstring(L"Erreur"),
                           std::wstring(L"Dessin d'un code128 : impossible de dessiner le motif de valeur 107. La "
                                        L"valeur doit être comprise entre 0 et 106.")));
}

TEST(Code128, ModuleEtMargeGauche) {
  std::vector<barre128> const modules(35, Barre128);
  struct Cas {
    int longueur, module, marge;
  } const cas[] = {{110, 2, 20}, {111, 2, 20}, {112, 2, 21}, {55, 1, 10}, {165, 3, 30}};
  for (auto const& c : cas) {
    int module = -1, marge = -1;
    code128::calculeModule(c.longueur, modules, module, marge);
    EXPECT_EQ(module, c.module) << c.longueur;
    EXPECT_EQ(marge, c.marge) << c.longueur;
  }
  for (int longueur : {50, 0, -10}) {
    int module = 0, marge = 0;
    EXPECT_EQ(erreur([&] { code128::calculeModule(longueur, modules, module, marge); }).second,
              L"Dessin d'un code128 : Impossible de dessiner avec un module égal à 0. Il faut augmenter la largeur "
              L"du code barre.")
        << longueur;
  }
}

// The elements of one symbol character, narrow 'n' and wide 'w', bar first.
std::string enLettres(std::vector<barre39> const& e, std::size_t caractere) {
  std::string t;
  for (std::size_t i = 10 * caractere; i < 10 * caractere + 9; ++i) t += e.at(i) >= BarreLarge ? 'w' : 'n';
  return t;
}

TEST(Code39, CaracteresDuSymbole) {
  code39::Dictionnaire const d;
  struct Cas {
    std::wstring texte;
    std::size_t caracteres;
  } const cas[] = {
      {L"A", 3},  {L"a", 4},      {L"", 2},        {L"LV-2024 .", 11},     {L"!", 4},
      {std::wstring(1, L'\0'), 4}, {L"$%+/", 10}, {L"colis n:7", 18}, {L"\x7F", 4},
  };
  for (auto const& c : cas) {
    std::vector<barre39> const e = d.transcode(c.texte);
    EXPECT_EQ(e.size(), 10 * c.caracteres) << c.texte;
    // Each character: three wide elements of nine, then a narrow space.
    for (std::size_t i = 0; i < e.size(); i += 10) {
      EXPECT_EQ(std::count_if(e.begin() + i, e.begin() + i + 9, [](barre39 b) { return b >= BarreLarge; }), 3);
      EXPECT_EQ(e[i + 9], EspaceEtroit);
    }
  }
  // Start and stop are '*'; 'a' is '+' then 'A'; '+' itself is /K.
  std::vector<barre39> const a = d.transcode(L"a");
  EXPECT_EQ(enLettres(a, 0), "nwnnwnwnn");
  EXPECT_EQ(enLettres(a, 1), "nwnnnwnwn");
  EXPECT_EQ(enLettres(a, 2), enLettres(d.transcode(L"A"), 1));
  EXPECT_EQ(enLettres(a, 2), "wnnnnwnnw");
  EXPECT_EQ(enLettres(a, 3), "nwnnwnwnn");
  std::vector<barre39> const plus = d.transcode(L"+");
  EXPECT_EQ(enLettres(plus, 1), "nwnwnnnwn");
  EXPECT_EQ(enLettres(plus, 2), enLettres(d.transcode(L"K"), 1));
  EXPECT_EQ(enLettres(d.transcode(L"0"), 1), "nnnwwnwnn");
}

TEST(Code39, LargeursEtLigneDeDebogage) {
  struct Cas {
    int longueur;
    std::size_t caracteres;
    int module, large, marge;
  } const cas[] = {
      // First estimate 2 and 6; 3 with 8 is accepted, 4 is not.
      {200, 3, 3, 8, 34},
      {67, 3, 1, 3, 10},
      {1000, 12, 5, 13, 58},
  };
  for (auto const& c : cas) {
    zyl::test::JournalDeTest journal;
    int module = 0, large = 0, marge = 0;
    code39::calculeLargeurs(c.longueur, std::vector<barre39>(10 * c.caracteres), module, large, marge);
    EXPECT_EQ(module, c.module) << c.longueur;
    EXPECT_EQ(large, c.large) << c.longueur;
    EXPECT_EQ(marge, c.marge) << c.longueur;
    EXPECT_EQ(journal.lignes(), std::vector<std::wstring>{L"DEBUG Dessin d'un code39 : module = " +
                                                           std::to_wstring(c.module) + L", barreLarge = " +
                                                           std::to_wstring(c.large) + L", margeGauche = " +
                                                           std::to_wstring(c.marge)});
  }
  // Too short: the debug line, then the error.
  zyl::test::JournalDeTest journal;
  int module = 0, large = 0, marge = 0;
  EXPECT_EQ(erreur([&] { code39::calculeLargeurs(66, std::vector<barre39>(30), module, large, marge); }).second,
            L"Dessin d'un code39 : Impossible de dessiner avec un module égal à 0. Il faut augmenter la largeur du "
            L"code barre.");
  ASSERT_EQ(journal.lignes().size(), 2u);
  EXPECT_EQ(journal.lignes()[0], L"DEBUG Dessin d'un code39 : module = 0, barreLarge = 0, margeGauche = 33");
  // No character at all: nothing to divide by.
  EXPECT_NO_THROW(code39::calculeLargeurs(100, {}, module, large, marge));
}

// A character outside ASCII would be encoded as something else: refused.
TEST(CodesBarres, CaractereNonEncodable) {
  for (std::wstring const texte : {L"é", L"COLIS-é1", L"€", L"\u00A0"}) {
    auto const attendu = std::make_pair(std::wstring(L"Erreur"),
                                        L"Caractère non encodable dans le code à barres : " + texte);
    EXPECT_EQ(erreur([&] { code128::Dictionnaire().transcode(texte); }), attendu);
    EXPECT_EQ(erreur([&] { code128::Dictionnaire().valeurs(texte); }), attendu);
    EXPECT_EQ(erreur([&] { code39::Dictionnaire().transcode(texte); }), attendu);
  }
  // DEL, which Code 39's full ASCII writes as a pair, would be a blank in
  // Code 128.
  for (std::wstring const texte : {L"\x7F", L"COLIS\x7F" L"1", L"123456\x7F"}) {
    auto const attendu = std::make_pair(std::wstring(L"Erreur"),
                                        L"Caractère non encodable dans le code à barres : " + texte);
    EXPECT_EQ(erreur([&] { code128::Dictionnaire().transcode(texte); }), attendu);
    EXPECT_EQ(erreur([&] { code128::Dictionnaire().valeurs(texte); }), attendu);
    EXPECT_NO_THROW(code39::Dictionnaire().transcode(texte));
  }
}

}  // namespace
