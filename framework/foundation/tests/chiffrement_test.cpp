// The parameter cipher: the static transforms of param and the enciphered
// values of a set.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zyl/params/parametres.h"
#include "zyl/params/paramxml.h"
#include "zyl/secrets.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/kernel.h"
#include "zylwin/text.h"

namespace {

using zyl::except::ZYLException;
namespace fs = std::filesystem;
using zyl::params::param;
using zyl::params::Parametres;
using zyl::params::ParamXml;
using zyl::test::versWide;

// A key whose letter i is 'A' + i, then 'A' again at 26: easy to work by hand.
constexpr wchar_t kCleDeTest[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZA";

// Sets the key variable, or removes it with nullopt, and then resets secrets so that the next
// cipher call reads the new value.
void definitCle(std::optional<std::wstring> const& cle) {
  zylwin::SetEnv(L"ZYL_CLE_CHIFFREMENT", cle);
  zyl::secrets::reinitialisePourTest();
}

std::string u8(std::wstring const& texte) { return zylwin::wideVersUtf8(texte); }

// Each test starts under the hand-workable key. `TearDown` drops cached parameter sets and removes
// the key again.
class ChiffrementTest : public ::testing::Test {
 protected:
  void SetUp() override { definitCle(kCleDeTest); }
  void TearDown() override {
    Parametres::reinitialisePourTest();
    definitCle(std::nullopt);
  }

  // Captures log lines written during a test.
  zyl::test::JournalTemporaire journal;
};

// Each UTF-16 unit is XORed with key letter i mod 27 and stored as two upper-case hex digits, with
// a leading zero shown as a blank. For example, 'C' is 0x43 ^ 0x41 = 0x02, stored as " 2". In the
// last case, unit 27 is 'B' ^ key[0] 'A' = 0x03, stored as " 3".
TEST_F(ChiffrementTest, VecteursConnusCalculesALaMain) {
  struct Cas {
    std::wstring clair;
    std::wstring stocke;
  } const cas[] = {
      {L"", L""},
      {L"A", L" 0"},         // 'A' ^ 'A': a unit equal to its key letter gives 0
      {L"AB", L" 0 0"},      // 'B' ^ 'B'
      {L"C", L" 2"},         // 0x43 ^ 0x41, below 0x10: blank-filled
      {L"a", L"20"},         // 0x61 ^ 0x41
      {L"Zyl", L"1B3B2F"},   // 5A^41, 79^42, 6C^43
      {L"é", L"A8"},         // E9 ^ 41
      {L"\u00FF", L"BE"},    // FF ^ 41, the last storable character
      // Units 26 and 27: the key's last letter, then its first again.
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZAB",
       L" 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 3"},
  };
  for (auto const& c : cas) {
    EXPECT_EQ(param::ValeurEnClair(c.clair), c.stocke) << u8(c.clair);
    EXPECT_EQ(param::Decrypte(param::ValeurCryptee(c.stocke)), c.clair) << u8(c.clair);
  }
  // `Crypte` returns the raw XORed units before hex encoding, so "A" becomes a single NUL unit.
  EXPECT_EQ(param::Crypte(L"A"), std::wstring(1, L'\0'));
}

// The stored form is always twice the text length, and hex-decoding it gives exactly `Crypte`'s
// output. The explicit length 13 keeps the embedded NUL in the text.
TEST_F(ChiffrementTest, AllerRetourDesTextesLongsEtAccentues) {
  std::wstring const textes[] = {
      L"un mot de passe nettement plus long que les vingt-sept lettres de la clé",
      L"àâäçéèêëîïôöùûüÿ ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜ ñß¤µ°²«»",
      L"'\"\\<>&;% \t\n\r",
      std::wstring(L"nul\0au milieu", 13),
  };
  for (auto const& texte : textes) {
    std::wstring const stocke = param::ValeurEnClair(texte);
    EXPECT_EQ(stocke.size(), 2 * texte.size()) << u8(texte);
    EXPECT_EQ(param::ValeurCryptee(stocke), param::Crypte(texte)) << u8(texte);
    EXPECT_EQ(param::Decrypte(param::Crypte(texte)), texte) << u8(texte);
  }
}

// Here `wchar_t` holds one code point per unit, but `Crypte` works in UTF-16. The emoji therefore
// becomes two units, at indexes 5 and 6 with key letters 'F' and 'G', which is why the output is
// one unit longer.
TEST_F(ChiffrementTest, CrypteEtDecrypteTravaillentSurLesUnitesUtf16) {
  // U+20AC is one unit, U+1F600 two (a surrogate pair): the pair is
  // enciphered unit by unit and joined again on the way back.
  std::wstring const texte = L"€ et \U0001F600";
  std::wstring const chiffre = param::Crypte(texte);
  ASSERT_EQ(chiffre.size(), texte.size() + 1);
  EXPECT_EQ(chiffre[0], static_cast<wchar_t>(0x20AC ^ 'A'));
  EXPECT_EQ(chiffre[5], static_cast<wchar_t>(0xD83D ^ 'F'));
  EXPECT_EQ(chiffre[6], static_cast<wchar_t>(0xDE00 ^ 'G'));
  EXPECT_EQ(param::Decrypte(chiffre), texte);
}

// Anything above U+00FF is refused with that message. `WriteCrypted` throws before writing, so the
// old Password value survives and no Nouveau entry is created.
TEST_F(ChiffrementTest, UnCaractereAuDelaDeU00FFEstRefuseEtRienNEstEcrit) {
  zyl::test::DossierTemporaire dossier;
  ParamXml jeu;
  jeu.Load(versWide(dossier.chemin() / "chargeur.xml"));
  jeu.AddValue(L"Password", L"ancien");

  for (std::wstring const texte : {L"prix 5 €", L"\u0100", L"\U0001F600"}) {
    try {
      param::ValeurEnClair(texte);
      ADD_FAILURE() << "accepté : " << u8(texte);
    } catch (ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur");
      EXPECT_STREQ(e.getMessage(), L"Caractère non autorisé dans une valeur chiffrée");
    }
    EXPECT_THROW(jeu.WriteCrypted(L"Password", texte), ZYLException);
    EXPECT_THROW(jeu.WriteCrypted(L"Nouveau", texte), ZYLException);
  }
  EXPECT_EQ(jeu.ReadValue(L"Password"), L"ancien");
  EXPECT_FALSE(jeu.SectionExists(L"Nouveau"));
}

// Parsing takes digits in pairs and stops at a line feed. A non-hex character ends its pair with
// the value read so far, so "G1" gives 0 and "1G" gives 1. An odd trailing digit becomes a unit of
// its own: "123" gives 0x12 and 0x03.
TEST_F(ChiffrementTest, LectureDeLaFormeStockee) {
  struct Cas {
    std::wstring stocke;
    std::wstring chiffre;
  } const cas[] = {
      {L"", L""},
      {L" 0", std::wstring(1, L'\0')},
      {L"4a", L"\x4A"},
      {L"4A\n20", L"\x4A"},           // reading stops at a line feed
      {L"4\n20", L"\x04"},            // which cuts a group short
      {L"\n20", L""},
      {L"G1", std::wstring(1, L'\0')},  // no digit first: 0
      {L"1G", L"\x01"},
      {L" 7 8", L"\x07\x08"},
      {L"123", L"\x12\x03"},          // digits regrouped by two
      {L"ABC", L"\xAB\x0C"},
  };
  for (auto const& c : cas) EXPECT_EQ(param::ValeurCryptee(c.stocke), c.chiffre) << u8(c.stocke);
}

// `ReadValue` sees the stored hex form, and after `Save` and a reload `ReadCrypted` gives back the
// clear text. A missing value reads as empty.
TEST_F(ChiffrementTest, ValeursChiffreesDUnJeuDeParametres) {
  zyl::test::DossierTemporaire dossier;
  std::wstring const fichier = versWide(dossier.chemin() / "chargeur.xml");
  {
    ParamXml jeu;
    jeu.Load(fichier);
    jeu.StartSection(L"Connexion");
    jeu.WriteCrypted(L"Password", L"Zyl");
    EXPECT_EQ(jeu.ReadValue(L"Password"), L"1B3B2F");
    jeu.Save();
  }
  ParamXml relu;
  relu.Load(fichier);
  relu.StartSection(L"Connexion");
  EXPECT_EQ(relu.ReadCrypted(L"Password"), L"Zyl");
  EXPECT_EQ(relu.ReadCrypted(L"Absent"), L"");
}

// `Parametres::get` loads the main file. Nested sections are entered one `StartSection` call at a
// time, with the base's name taken from General/Defaut.
TEST_F(ChiffrementTest, UnMotDePasseChiffreALaMainSeLitDansLeFichierPrincipal) {
  zyl::test::DossierTemporaire dossier;
  // "Zyl" under the test key, worked by hand above; " 0 6" is "AD"
  // (0x41 ^ 0x41, 0x44 ^ 0x42).
  fs::path const fichier = dossier.ecrit("conf/params.xml",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                         "<params.xml>\n"
                                         "  <BDD>\n"
                                         "    <General><Defaut>B</Defaut></General>\n"
                                         "    <Bases><B><Login>zyl</Login><Password>1B3B2F</Password>"
                                         "<Autre> 0 6</Autre></B></Bases>\n"
                                         "  </BDD>\n"
                                         "</params.xml>\n");
  param* jeu = Parametres::get(versWide(fichier));
  jeu->StartSection(L"BDD");
  std::wstring const base = jeu->ReadValue(L"General", L"Defaut");
  jeu->StartSection(L"Bases");
  jeu->StartSection(base);
  EXPECT_EQ(jeu->ReadCrypted(L"Password"), L"Zyl");
  EXPECT_EQ(jeu->ReadCrypted(L"Autre"), L"AD");
}

// With no key variable set, a default key is used, which reads its own values back after a reset.
// Switching to the test key deciphers the same stored form into different text.
TEST_F(ChiffrementTest, LaCleParDefautRelitSesValeursEtUneAutreCleLesLitAutrement) {
  definitCle(std::nullopt);
  std::wstring const clair = L"mot de passé très long, bien plus que la clé";
  std::wstring const stocke = param::ValeurEnClair(clair);
  ASSERT_EQ(stocke.size(), 2 * clair.size());
  definitCle(std::nullopt);
  EXPECT_EQ(param::Decrypte(param::ValeurCryptee(stocke)), clair);
  definitCle(kCleDeTest);
  EXPECT_NE(param::Decrypte(param::ValeurCryptee(stocke)), clair);
}

// A ten-letter key makes both enciphering and deciphering throw, instead of running with that key.
TEST_F(ChiffrementTest, UneCleMalFormeeArreteLeChiffrement) {
  definitCle(L"TROPCOURTE");
  EXPECT_THROW(param::ValeurEnClair(L"x"), ZYLException);
  EXPECT_THROW(param::Decrypte(L"x"), ZYLException);
}

}  // namespace
