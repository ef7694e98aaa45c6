/*
 * Tests zyl::secrets, which serves the encryption key and the password salt from the
 * ZYL_CLE_CHIFFREMENT and ZYL_SEL_MOTDEPASSE environment variables, or from the zyl::defauts
 * values when they are unset. The fixture clears both variables and resets the module before and
 * after each test, so every test starts with nothing read. Values are read on first use and then
 * kept. Malformed values throw ZYLException on every use. A temporary journal captures each logged
 * line so the tests can check that no refused key or salt, and no salt used for hashing, ever
 * reaches the log.
 */
#include "zyl/secrets.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/defauts.h"
#include "zyl/except.h"
#include "zylwin/kernel.h"
#include "zylwin/text.h"

namespace {

using zyl::except::ZYLException;

constexpr wchar_t kCle[] = L"ZYL_CLE_CHIFFREMENT";
constexpr wchar_t kSel[] = L"ZYL_SEL_MOTDEPASSE";

class SecretsTest : public ::testing::Test {
 protected:
  void SetUp() override { definit(std::nullopt, std::nullopt); }
  void TearDown() override { definit(std::nullopt, std::nullopt); }

  // nullopt unsets a variable. The reset comes after both SetEnv calls so that the next use reads
  // the new environment.
  static void definit(std::optional<std::wstring> const& cle, std::optional<std::wstring> const& sel) {
    zylwin::SetEnv(kCle, cle);
    zylwin::SetEnv(kSel, sel);
    zyl::secrets::reinitialisePourTest();
  }

  // Every line logged since the fixture started, joined.
  std::wstring toutLeJournal() const {
    std::wstring texte;
    for (auto const& ligne : journal.lignes()) texte += ligne + L"\n";
    return texte;
  }

  // Collects the logged lines for the life of the fixture, for toutLeJournal to search.
  zyl::test::JournalTemporaire journal;
};

TEST_F(SecretsTest, SansVariableLesValeursParDefautDuFichierDeDefautsServent) {
  // The narrow default key is widened one char per char16_t code unit before comparing.
  std::string const defaut = zyl::defauts::cleChiffrement;
  EXPECT_EQ(zyl::secrets::cleChiffrement(), std::u16string(defaut.begin(), defaut.end()));
  EXPECT_EQ(zyl::secrets::selMotDePasse(), zyl::defauts::selMotDePasse);
}

TEST_F(SecretsTest, LesVariablesRemplacentLesDefautsALaPremiereUtilisation) {
  // Accepted forms per the tests below: a key of exactly 27 capitals A-Z, and a salt of 30 ASCII
  // characters without blank, quote, apostrophe, backslash or control character.
  definit(L"ABCDEFGHIJKLMNOPQRSTUVWXYZA", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  EXPECT_EQ(zyl::secrets::cleChiffrement(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZA");
  EXPECT_EQ(zyl::secrets::selMotDePasse(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

  // Read once: a later change of the environment does not move them.
  zylwin::SetEnv(kCle, L"ZZZZZZZZZZZZZZZZZZZZZZZZZZZ");
  EXPECT_EQ(zyl::secrets::cleChiffrement(), u"ABCDEFGHIJKLMNOPQRSTUVWXYZA");
}

TEST_F(SecretsTest, UneCleMalFormeeEstRefuseeSansEtreJamaisEcrite) {
  std::wstring const refusees[] = {
      L"",                              // set but empty
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ",    // 26 letters
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZAB",  // 28 letters
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZa",   // a lower-case letter
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ1",   // a digit
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZÉ",   // a letter beyond A-Z
  };
  // Each refused key throws on first use with a message naming the variable, and again on the next
  // use, so a refusal never leaves a value behind.
  for (auto const& valeur : refusees) {
    definit(valeur, std::nullopt);
    try {
      zyl::secrets::cleChiffrement();
      ADD_FAILURE() << "acceptée : " << zylwin::wideVersUtf8(valeur);
    } catch (ZYLException const& e) {
      EXPECT_NE(std::wstring(e.getMessage()).find(L"ZYL_CLE_CHIFFREMENT"), std::wstring::npos);
    }
    // Still refused at the next use.
    EXPECT_THROW(zyl::secrets::cleChiffrement(), ZYLException);
  }
  // The empty value is skipped because find of an empty text always matches. Every other refused
  // value must be absent from all logged lines.
  for (auto const& valeur : refusees) {
    if (!valeur.empty()) {
      EXPECT_EQ(toutLeJournal().find(valeur), std::wstring::npos) << zylwin::wideVersUtf8(valeur);
    }
  }
}

TEST_F(SecretsTest, UnSelMalFormeEstRefuseSansEtreJamaisEcrit) {
  std::wstring const refuses[] = {
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ012",     // 29 characters
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",   // 31 characters
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ 123",    // a blank
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ'123",    // an apostrophe
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"123",   // a quote
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ\\123",   // a backslash
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZ\t123",   // a control character
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZé123",    // beyond ASCII
  };
  for (auto const& valeur : refuses) {
    definit(std::nullopt, valeur);
    EXPECT_THROW(zyl::secrets::selMotDePasse(), ZYLException) << zylwin::wideVersUtf8(valeur);
    // Hashing needs the salt, so it throws as soon as the salt is malformed.
    EXPECT_THROW(zyl::secrets::empreinteMotDePasse(L"demo"), ZYLException);
  }
  for (auto const& valeur : refuses)
    EXPECT_EQ(toutLeJournal().find(valeur), std::wstring::npos) << zylwin::wideVersUtf8(valeur);
}

TEST_F(SecretsTest, LEmpreinteEstLeMd5HexadecimalDuSelSuiviDuMotDePasseEnUtf8) {
  // Expected digests computed apart: printf '%s' "$sel$motdepasse" | md5sum
  struct Cas {
    std::wstring sel;
    std::wstring motDePasse;
    std::wstring empreinte;
  } const cas[] = {
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", L"", L"2b1f468fbb6f23893ca4bc004521210f"},
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", L"demo", L"4a8c67ba5889a3df6310213b9772f817"},
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", L"l'apostrophe", L"08447679837f604abe17dd2202058a5e"},
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", L"mot de passé", L"ccfe0bd7d42539f0ffb7a1b1c917ec53"},
      {L"!#$%&()*+,-./:;<=>?@[]^_`{|}~0", L"demo", L"01300897f9567ab3b81f22d1e0c01e5b"},
  };
  // The accented password checks the UTF-8 conversion, and the punctuation salt checks that every
  // accepted salt character is hashed as is.
  for (auto const& c : cas) {
    definit(std::nullopt, c.sel);
    EXPECT_EQ(zyl::secrets::empreinteMotDePasse(c.motDePasse), c.empreinte) << zylwin::wideVersUtf8(c.motDePasse);
  }
  // Hashing must not log the salt it used.
  EXPECT_EQ(toutLeJournal().find(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), std::wstring::npos);
}

}  // namespace
