// The pickup control code: base-36 parcel numbers, the 8-bit groups, the
// worked examples, and codes read back by an independent decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "zyl/bavrin/conteneur.h"
#include "zyl/test/JournalDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace zyl::test {
namespace {

using bavrin::conteneur;

// Turns each wide character of a code into its integer value, so a code compares as a list of
// numbers such as {11, 14, 139, 32, 17}.
std::vector<int> codes(std::wstring const& texte) { return {texte.begin(), texte.end()}; }

// The first three characters are skipped and the rest is read in base 36, either case: "XYZ0010"
// gives 0*36^3 + 0*36^2 + 1*36 + 0 = 36. An empty tail, or any character outside 0-9 and A-Z,
// gives 0.
TEST(CodeControle, NumbersInBase36) {
  std::pair<std::wstring, int> const cas[] = {
      {L"XYZ0010", 36}, {L"XYZZZ", 1295}, {L"XYZzz", 1295}, {L"XYZ000", 0},
      {L"XYZ", 0},      {L"XYZ1-2", 0},   {L"C01000A", 10}, {L"C01ÉA", 0},
      // 36^6 is above 2^31: a negative int; 36^7 and 36^9 - 1 wrap.
      {L"XYZ1000000", -2118184960}, {L"XYZ10000000", 1054752768}, {L"XYZZZZZZZZZZ", 1159987199}, {L"XYZ0000ZZZZZZZZZ", 1159987199},
  };
  for (auto const& [numero, valeur] : cas) EXPECT_EQ(conteneur::numeroEnBase10(numero), valeur) << toUtf8(numero);
  // A number shorter than three characters throws std::out_of_range.
  EXPECT_THROW(conteneur::numeroEnBase10(L"XY"), std::out_of_range);
}

// The first character carries weight 1, so "11010000" gives 1 + 2 + 8 = 11. A character other than
// '1' counts as 0, so "1x010000" gives 9. A length other than eight gives 0.
TEST(CodeControle, EightBitsFirstLeastSignificant) {
  std::pair<std::wstring, int> const cas[] = {
      {L"11010000", 11}, {L"00000001", 128}, {L"11111111", 255}, {L"1101000", 0}, {L"110100000", 0}, {L"1x010000", 9}};
  for (auto const& [bits, valeur] : cas) EXPECT_EQ(conteneur::binaireVersEntier(bits), valeur) << toUtf8(bits);
}

TEST(CodeControle, TheWorkedExamples) {
  JournalDeTest journal;
  // The 40 logged bits split into five 8-bit groups, and each is read first bit least significant.
  // "11010000" gives 11 and "01110000" gives 14.
  EXPECT_EQ(codes(conteneur::codesControleEnlevement({L"P12000A", L"P12000B", L"P12000C", L"P12000F"})),
            (std::vector<int>{11, 14, 139, 32, 17}));
  EXPECT_TRUE(journal.contient(L"DEBUG Création d'un code de contrôle à l'enlèvement..."));
  EXPECT_TRUE(journal.contient(L"DEBUG Compression ZYL : 1210*2*3*0"));
  EXPECT_TRUE(journal.contient(L"DEBUG Binaire résultant : 1101000001110000110100010000010010001000"));

  EXPECT_EQ(codes(conteneur::codesControleEnlevement({L"ABC12"})), (std::vector<int>{11, 121, 8}));
  EXPECT_TRUE(journal.contient(L"DEBUG Compression ZYL : BC38*0"));
  // Text order is not value order: the gap is negative, its sign has no bit.
  conteneur::codesControleEnlevement({L"XYZ10", L"XYZ9"});
  EXPECT_TRUE(journal.contient(L"DEBUG Compression ZYL : YZ36*0*-27*0"));
  // "XYZ01" and "XYZ1" are distinct texts with the same value 1, so the gap between them is 0.
  conteneur::codesControleEnlevement({L"XYZ01", L"XYZ1"});
  EXPECT_TRUE(journal.contient(L"DEBUG Compression ZYL : YZ1*0*0*0"));
}

TEST(CodeControle, EmptyAndShortNumbers) {
  JournalDeTest journal;
  // An empty set gives an empty code and writes no log line at all.
  EXPECT_EQ(conteneur::codesControleEnlevement({}), L"");
  EXPECT_TRUE(journal.lignes().empty());
  EXPECT_THROW(conteneur::codesControleEnlevement({L"AB"}), std::out_of_range);
  // One short number anywhere in the set makes the whole call throw.
  EXPECT_THROW(conteneur::codesControleEnlevement({L"ABC1", L"Z"}), std::out_of_range);
}

// Random sets of parcel numbers of the carrier's form (prefix "C01", base-36
// tail on 4 characters), with runs and gaps, go through the code and come
// back whole from a decoder written from the code's description alone.
TEST(CodeControle, AnIndependentDecoderReadsTheNumbersBack) {
  // The test is skipped, not failed, when python3 cannot be run.
  if (!programmeDisponible("python3")) GTEST_SKIP() << "python3 is not installed";
  // A fixed seed makes the 60 sets the same on every run.
  std::mt19937 aleas(20261214);
  // Builds the four-digit tail most significant first by inserting each digit at the front. The
  // largest value used, 36^4 - 60 + 11, still fits in four digits.
  auto const numero = [](unsigned valeur) {
    std::wstring queue;
    for (int i = 0; i < 4; ++i, valeur /= 36) queue.insert(queue.begin(), L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[valeur % 36]);
    return L"C01" + queue;
  };
  std::vector<std::set<std::wstring>> ensembles;
  nlohmann::json entrees = nlohmann::json::array();
  for (int n = 0; n < 60; ++n) {
    std::set<std::wstring> numeros;
    int const runs = std::uniform_int_distribution<int>(1, 6)(aleas);
    // Runs may overlap; the set drops the repeated numbers.
    for (int r = 0; r < runs; ++r) {
      unsigned const debut = std::uniform_int_distribution<unsigned>(0, 36 * 36 * 36 * 36 - 60)(aleas);
      int const longueur = std::uniform_int_distribution<int>(1, 12)(aleas);
      for (int k = 0; k < longueur; ++k) numeros.insert(numero(debut + static_cast<unsigned>(k)));
    }
    // The width of 7 is the three-character prefix plus the four-digit tail.
    entrees.push_back({{"prefixe", "C01"}, {"largeur", 7}, {"code", codes(conteneur::codesControleEnlevement(numeros))}});
    ensembles.push_back(std::move(numeros));
  }
  DossierTemporaire dossier("codes");
  auto const fichier = dossier.chemin() / "codes.json";
  std::ofstream(fichier) << entrees.dump();

  char const* source = std::getenv("ZYL_SOURCE_DIR");
  // Without ZYL_SOURCE_DIR the decoder script cannot be found, so the test fails.
  ASSERT_NE(source, nullptr);
  int code = -1;
  std::string const sortie =
      lance({"python3", std::string(source) + "/business/shipper/tests/decode_controle.py", fichier.string()}, &code);
  ASSERT_EQ(code, 0) << sortie;
  // The decoder's output is expected to be one array of number strings per input set, in the same
  // order as the input.
  auto const lus = nlohmann::json::parse(sortie);
  ASSERT_EQ(lus.size(), ensembles.size());
  for (std::size_t i = 0; i < ensembles.size(); ++i) {
    std::set<std::wstring> relus;
    // Comparing sets makes the order in which the decoder lists the numbers irrelevant.
    for (auto const& n : lus[i]) relus.insert(toUtf16(n.get<std::string>()));
    EXPECT_EQ(relus, ensembles[i]) << "set " << i;
  }
}

}  // namespace
}  // namespace zyl::test
