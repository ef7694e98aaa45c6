// Encodings, case folding and the text writer.
#include "zylwin/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "zylwin/except.h"
#include "zyltest/DossierTemporaire.h"

#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using namespace zylwin;

using zylwin::test::w;

struct CasDecodage {
  std::string octets;
  std::wstring texte;
};

TEST(Conversions, OemEstUtf8AvecRepliLatin1) {
  // Well-formed UTF-8 decodes as UTF-8. Any byte that cannot start or complete a valid sequence is
  // read as one Latin-1 character, so a truncated or overlong form gives one character per byte.
  // An embedded NUL and empty input pass through.
  const CasDecodage cas[] = {
      {"caf\xC3\xA9", L"café"},             // UTF-8
      {"caf\xE9", L"café"},                 // Latin-1 byte
      {"\xC3\xA9t\xE9 \xE2\x82\xAC", L"été €"},  // both in one text
      {"\xC3", L"Ã"},                       // truncated sequence
      {"\xC0\xAF", L"À¯"},                  // overlong form
      {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
      {"", L""},
  };
  // The raw bytes go into the failure message to show which case failed.
  for (const CasDecodage& c : cas) EXPECT_EQ(oemVersWide(c.octets), c.texte) << c.octets;
}

TEST(Conversions, Utf8VersWideRemplaceLeMalForme) {
  // Strict decoding: each byte of a malformed sequence becomes U+FFFD, so a three-byte surrogate
  // gives three replacements.
  const CasDecodage cas[] = {
      {"\xF0\x9F\x98\x80 \xE2\x82\xAC", L"\U0001F600 €"},
      {"caf\xE9", L"caf\uFFFD"},
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xE2\x82", L"\uFFFD\uFFFD"},
  };
  for (const CasDecodage& c : cas) EXPECT_EQ(utf8VersWide(c.octets), c.texte) << c.octets;
}

TEST(Conversions, WideVersUtf8) {
  EXPECT_EQ(wideVersUtf8(L"Aé€\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A surrogate pair in the wide text joins into one four-byte sequence. A lone high surrogate
  // becomes the three-byte replacement character.
  EXPECT_EQ(wideVersUtf8(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(wideVersUtf8(std::wstring{wchar_t(0xD800), L'a'}), "\xEF\xBF\xBD" "a");
  EXPECT_EQ(utf8VersWide(wideVersUtf8(L"l'été à 12 €")), L"l'été à 12 €");
}

TEST(Conversions, Latin1) {
  // Each character outside Latin-1 becomes one '?', even one beyond the basic plane.
  EXPECT_EQ(wideVersLatin1(L"é€ü\U0001F600!"), "\xE9?\xFC?!");
  EXPECT_EQ(latin1VersWide("\xE9\xFF\x41"), L"éÿA");
  EXPECT_EQ(latin1VersWide(wideVersLatin1(L"Crème brûlée")), L"Crème brûlée");
}

TEST(Conversions, NomsSystemeAllerRetour) {
  for (const std::string octets : {"a\xFF" "b", "\xC3\xA9t\xE9", "plain", "\xED\xA0\x80"}) {
    // Arbitrary bytes, including invalid UTF-8, survive the trip to wide text and back, so system
    // names are never altered.
    EXPECT_EQ(wideVersNomSysteme(nomSystemeVersWide(octets)), octets);
  }
  // Valid UTF-8 names still decode to their characters.
  EXPECT_EQ(nomSystemeVersWide("\xC3\xA9"), L"é");
}

TEST(Conversions, Utf8Valide) {
  EXPECT_TRUE(estUtf8Valide(""));
  EXPECT_TRUE(estUtf8Valide("\xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80"));
  EXPECT_FALSE(estUtf8Valide("\xE9t\xE9"));
  EXPECT_FALSE(estUtf8Valide("\xC0\xAF"));
  EXPECT_FALSE(estUtf8Valide("\xED\xA0\x80"));
}

TEST(Casse, UnicodeCommeWindows) {
  EXPECT_EQ(majuscules(L"façade été"), L"FAÇADE ÉTÉ");
  EXPECT_EQ(minuscules(L"ÉCOLE Ÿ"), L"école ÿ");
  // Case folding covers accented letters, but accents are not stripped and lengths must match.
  EXPECT_TRUE(egauxSansCasse(L"Été.TXT", L"éTÉ.txt"));
  EXPECT_FALSE(egauxSansCasse(L"ete", L"été"));
  EXPECT_FALSE(egauxSansCasse(L"ab", L"abc"));
  // compareSansCasse orders as a case-folded comparison: a shorter prefix sorts first, and texts
  // that differ only in case compare as 0.
  EXPECT_LT(compareSansCasse(L"abc", L"ABD"), 0);
  EXPECT_GT(compareSansCasse(L"b", L"A"), 0);
  EXPECT_LT(compareSansCasse(L"ab", L"ABC"), 0);
  EXPECT_EQ(compareSansCasse(L"Chemins", L"CHEMINS"), 0);
}

class Ecrivain : public ::testing::Test {
 protected:
  // Only builds a path inside the test folder and does not create the file.
  fs::path fichier(const char* nom) const { return d_.chemin() / nom; }
  zyl::test::DossierTemporaire d_;
};

TEST_F(Ecrivain, EncodagesEtFinsDeLigne) {
  struct Cas {
    Encodage encodage;
    FinDeLigne fin;
    std::string attendu;
  };
  // In Latin-1 the euro sign is written as '?', and each line end follows the chosen FinDeLigne.
  const Cas cas[] = {
      {Encodage::Utf8, FinDeLigne::LF, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\n" "b\n"},
      {Encodage::Utf8, FinDeLigne::CRLF, "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\r\n" "b\r\n"},
      {Encodage::Latin1, FinDeLigne::CRLF, "\xE9t\xE9 ?\r\n" "b\r\n"},
      {Encodage::Latin1, FinDeLigne::LF, "\xE9t\xE9 ?\n" "b\n"},
  };
  for (const Cas& c : cas) {
    const fs::path f = fichier("sortie.txt");
    EcrivainTexte e(w(f), c.encodage, c.fin);
    e.ecritLigne(L"été €");
    // ecrit adds no line end; the empty ecritLigne that follows supplies one.
    e.ecrit(L"b");
    e.ecritLigne();
    e.ferme();
    EXPECT_EQ(zyl::test::litFichier(f), c.attendu);
  }
}

TEST_F(Ecrivain, AjoutOuEcrasement) {
  const fs::path f = d_.ecrit("journal.log", "ancien\r\n");
  {
    EcrivainTexte e(w(f), Encodage::Latin1, FinDeLigne::CRLF, ModeOuverture::Ajoute);
    e.ecritLigne(L"nouveau");
  }  // the destructor writes and closes
  EXPECT_EQ(zyl::test::litFichier(f), "ancien\r\nnouveau\r\n");
  {
    // Without ModeOuverture::Ajoute, the file's earlier content is replaced.
    EcrivainTexte e(w(f), Encodage::Latin1, FinDeLigne::CRLF);
    e.ecritLigne(L"seul");
    e.ferme();
  }
  EXPECT_EQ(zyl::test::litFichier(f), "seul\r\n");
}

TEST_F(Ecrivain, EchecsSignales) {
  const fs::path f = d_.ecrit("fichier", "x");
  try {
    // Opening fails in the constructor, and the exception message names the path.
    EcrivainTexte e(w(f / "sous.txt"), Encodage::Utf8, FinDeLigne::LF);
    ADD_FAILURE() << "opened a path through a file";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message.find(w(f / "sous.txt")), std::wstring::npos) << e.what();
  }

  if (fs::exists("/dev/full")) {
    // /dev/full opens but refuses every write, and the error is expected to surface only when
    // ferme is called.
    EcrivainTexte e(L"/dev/full", Encodage::Utf8, FinDeLigne::LF);
    e.ecritLigne(L"perdu");
    EXPECT_THROW(e.ferme(), vcl::Exception);
  }

  EcrivainTexte ferme(w(fichier("ferme.txt")), Encodage::Utf8, FinDeLigne::LF);
  ferme.ferme();
  // Writing after ferme throws instead of being ignored.
  EXPECT_THROW(ferme.ecrit(L"x"), vcl::Exception);
}

}  // namespace
