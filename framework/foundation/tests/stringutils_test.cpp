// The static string operations, with quoting checked against the real
// database server.
#include "zyl/stringutils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zylwin/text.h"

namespace {

using zyl::StringUtils;

TEST(Trim, NulsBecomeBlanksAndOnlyBlanksAreRemoved) {
  struct Cas {
    std::wstring texte, deuxCotes, gauche, droite;
  };
  const std::wstring nul(1, L'\0');
  // NULs are turned into spaces first, then only spaces are stripped. Tabs, CR and LF stay, and an
  // inner NUL becomes an inner space (a, NUL, b gives "a b").
  const std::vector<Cas> cas = {
      {nul + L"  a b " + nul, L"a b", L"a b  ", L"   a b"},
      {L"\ta ", L"\ta", L"\ta ", L"\ta"},
      {L"   ", L"", L"", L""},
      {nul + nul, L"", L"", L""},
      {L"", L"", L"", L""},
      {L" a\r\n", L"a\r\n", L"a\r\n", L" a\r\n"},
      {L"a" + nul + L"b", L"a b", L"a b", L"a b"},
  };
  // trim is checked both as a function returning the result and in place on its argument.
  for (const auto& c : cas) {
    EXPECT_EQ(StringUtils::trim(c.texte), c.deuxCotes);
    std::wstring enPlace = c.texte;
    StringUtils::trim(enPlace);
    EXPECT_EQ(enPlace, c.deuxCotes);
    std::wstring gauche = c.texte;
    StringUtils::left_trim(gauche);
    EXPECT_EQ(gauche, c.gauche);
    std::wstring droite = c.texte;
    StringUtils::right_trim(droite);
    EXPECT_EQ(droite, c.droite);
  }
}

TEST(Case, LowerIsAsciiUpperIsFrench) {
  // LowerString only lowers A-Z, leaving É and È as they are. UpperString also raises accented
  // French letters, œ and ÿ.
  EXPECT_EQ(StringUtils::LowerString(L"ÉLÈVE Nom-1"), L"ÉlÈve nom-1");
  EXPECT_EQ(StringUtils::UpperString(std::wstring(L"élève à l'œuvre, ça déçoit ÿ")), L"ÉLÈVE À L'ŒUVRE, ÇA DÉÇOIT Ÿ");
  std::wstring enPlace = L"rue de la forêt";
  StringUtils::UpperString(enPlace);
  EXPECT_EQ(enPlace, L"RUE DE LA FORÊT");
  EXPECT_EQ(StringUtils::UpperString(std::wstring()), L"");
}

TEST(Case, EqualsIgnoreCaseComparesAsciiLettersOnly) {
  // Only A-Z match their lower case, so é and É compare different, and a length difference alone
  // fails.
  EXPECT_TRUE(StringUtils::EqualsIgnoreCase(L"NomClient", L"nomclient"));
  EXPECT_TRUE(StringUtils::EqualsIgnoreCase(L"", L""));
  EXPECT_FALSE(StringUtils::EqualsIgnoreCase(L"nom", L"noms"));
  EXPECT_FALSE(StringUtils::EqualsIgnoreCase(L"é", L"É"));
}

// The city field spells a typed town as the city files do, with plain
// capitals: a letter left out of the table, or the table shifted by one,
// gives another letter or keeps the accent.
TEST(Case, SansAccentGivesThePlainLettersOfLatinLetters) {
  // SansAccent takes one character, so the text is rebuilt letter by letter.
  auto const sansAccents = [](std::wstring const& texte) {
    std::wstring r;
    for (wchar_t c : texte) r += StringUtils::SansAccent(c);
    return r;
  };
  struct Cas {
    std::wstring texte, attendu;
  } const cas[] = {
      {L"ÀÂÄÇÉÈÊËÎÏÔÖÙÛÜŸŒÆ", L"AAACEEEEIIOOUUUYOEAE"},
      {L"àâäçéèêëîïôöùûüÿœæ", L"aaaceeeeiioouuuyoeae"},
      {L"ÁÃÅÌÍÑÒÓÕÚÝ", L"AAAIINOOOUY"},
      {L"ĀĂĄĆĈĊČĎĒĔĖĘĚĜĞĠĢĤĨĪĬĮİĴĶĹĻĽŃŅŇŌŎŐŔŖŘŚŜŞŠŢŤŨŪŬŮŰŲŴŶŹŻŽ",
       L"AAACCCCDEEEEEGGGGHIIIIIJKLLLNNNOOORRRSSSSTTUUUUUUWYZZZ"},
      // No plain letter under them: as they are.
      {L"ØøßŁłĐđĦħıĲĳĿŀŉŊŋŦŧſÐðÞþ×÷", L"ØøßŁłĐđĦħıĲĳĿŀŉŊŋŦŧſÐðÞþ×÷"},
      {L"Saint-Étienne L'Haÿ-les-Roses 42 ’«»€", L"Saint-Etienne L'Hay-les-Roses 42 ’«»€"},
      {L"ΑΩЖ", L"ΑΩЖ"},
  };
  for (auto const& c : cas) EXPECT_EQ(sansAccents(c.texte), c.attendu) << zyl::toUtf8(c.texte);
  // Each letter and its other case give the same letters in that case.
  for (wchar_t c = 0xC0; c < 0x180; ++c) {
    // Over 0xC0 to 0x17F, upper-casing before or after removing the accent must agree. majuscules
    // takes the whole result because one letter can give two, as œ gives oe.
    EXPECT_EQ(StringUtils::SansAccent(zylwin::majuscule(c)), zylwin::majuscules(StringUtils::SansAccent(c)))
        << static_cast<int>(c);
  }
}

TEST(CompoundName, PivotHeadAndTail) {
  struct Cas {
    std::wstring nom, entete, champ;
    std::uint32_t pivot;
  };
  // TrouvePivot gives the index of the first A-Z capital after index 0, or 0 when there is none.
  // EnteteChamp is the text before it and NomChamp the rest, so with no pivot the head is empty
  // and the field is the whole name.
  const std::vector<Cas> cas = {
      {L"adresse", L"", L"adresse", 0},
      {L"adresseLivraison", L"adresse", L"Livraison", 7},
      {L"montantTotalTTC", L"montant", L"TotalTTC", 7},
      {L"Adresse", L"", L"Adresse", 0},  // index 0 is not looked at
      {L"aB", L"a", L"B", 1},
      {L"A", L"", L"A", 0},
      {L"", L"", L"", 0},
      {L"étéÉté", L"", L"étéÉté", 0},  // accented capitals are not classified
  };
  for (const auto& c : cas) {
    EXPECT_EQ(StringUtils::TrouvePivot(c.nom), c.pivot) << "«" << c.nom << "»";
    EXPECT_EQ(StringUtils::EnteteChamp(c.nom), c.entete) << "«" << c.nom << "»";
    EXPECT_EQ(StringUtils::NomChamp(c.nom), c.champ) << "«" << c.nom << "»";
  }
}

TEST(Numbers, IsIntegerAndIsFloat) {
  struct Cas {
    std::wstring texte;
    bool entier, flottant;
  };
  // IsInteger accepts only ASCII digits, with no sign or blank. IsFloat also allows a single dot
  // or comma, even with no digits ("." passes). Two separators, an exponent or non-ASCII digits
  // are refused.
  const std::vector<Cas> cas = {
      {L"0123", true, true}, {L"", false, false},   {L"-1", false, false},    {L" 1", false, false},
      {L"1.5", false, true}, {L"1,5", false, true}, {L"1.5,2", false, false}, {L"1..5", false, false},
      {L".", false, true},   {L",", false, true},   {L"1e5", false, false},   {L"١٢", false, false},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(StringUtils::IsInteger(c.texte), c.entier) << "«" << c.texte << "»";
    EXPECT_EQ(StringUtils::IsFloat(c.texte), c.flottant) << "«" << c.texte << "»";
  }
}

TEST(Decoupe, SplitsAtTheFirstSeparator) {
  struct Cas {
    std::wstring texte;
    bool resultat;
    std::wstring gauche, droite;
  };
  // Decoupe splits at the first =. With an empty right side it returns false and leaves both
  // outputs untouched. With no = it returns true and copies the whole text to both sides. An empty
  // left side is accepted.
  const std::vector<Cas> cas = {
      {L"a=b=c", true, L"a", L"b=c"}, {L"a=", false, L"<g>", L"<d>"},
      {L"", false, L"<g>", L"<d>"},   {L"=b", true, L"", L"b"},
      {L"a=b=", true, L"a", L"b="},   {L"ab", true, L"ab", L"ab"},  // no separator: both sides whole
  };
  for (const auto& c : cas) {
    std::wstring gauche = L"<g>", droite = L"<d>";
    EXPECT_EQ(StringUtils::Decoupe(c.texte, L'=', gauche, droite), c.resultat) << "«" << c.texte << "»";
    EXPECT_EQ(gauche, c.gauche) << "«" << c.texte << "»";
    EXPECT_EQ(droite, c.droite) << "«" << c.texte << "»";
  }
}

TEST(LeftRight, TheFlagPlacesATextWithoutSeparator) {
  struct Cas {
    std::wstring texte;
    bool entierAGauche;
    std::wstring gauche, droite;
  };
  // Left and Right split at the first =. The flag only decides where a text without = goes: whole
  // on the left when true, whole on the right when false.
  const std::vector<Cas> cas = {
      {L"cle=valeur=x", true, L"cle", L"valeur=x"},
      {L"cle=valeur=x", false, L"cle", L"valeur=x"},
      {L"seul", true, L"seul", L""},
      {L"seul", false, L"", L"seul"},
      {L"", true, L"", L""},
      {L"", false, L"", L""},
      {L"=", true, L"", L""},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(StringUtils::Left(c.texte, L'=', c.entierAGauche), c.gauche) << "«" << c.texte << "»";
    EXPECT_EQ(StringUtils::Right(c.texte, L'=', c.entierAGauche), c.droite) << "«" << c.texte << "»";
  }
}

TEST(EchappePourSQL, DoublesApostrophesOnly) {
  // Only apostrophes are doubled. Backslashes, double quotes, semicolons and dashes pass through
  // unchanged.
  EXPECT_EQ(StringUtils::EchappePourSQL(L"l'eau"), L"l''eau");
  EXPECT_EQ(StringUtils::EchappePourSQL(L"''"), L"''''");
  EXPECT_EQ(StringUtils::EchappePourSQL(L"a\\b\"c;--"), L"a\\b\"c;--");
  EXPECT_EQ(StringUtils::EchappePourSQL(L""), L"");
}

TEST(IsIP, FourPartsBelow256) {
  struct Cas {
    std::wstring texte;
    bool attendu;
  };
  // Four dot-separated parts are needed. A numeric part of 256 or more, a negative part, an empty
  // part, or fewer than four parts are refused.
  const std::vector<Cas> cas = {
      {L"192.168.1.30", true}, {L"192.168.1.300", false}, {L"10.0.0.1", true}, {L"a.b.c.d", true},    {L"1.2.3", false},
      {L"256.1.1.1", false},   {L"-1.0.0.0", false},      {L"0.0.0.0", true},  {L"1.2.3.4.5", true},  {L"", false},
      {L"localhost", false},   {L"1.2.3.", false},        {L"...", false},     {L"1.2.3.4\nx", true},
  };
  for (const auto& c : cas) EXPECT_EQ(StringUtils::isIP(c.texte), c.attendu) << "«" << c.texte << "»";
}

TEST(IsNumeroZYL, ThirteenCapitalsOrDigitsStartingWithTheGivenCharacter) {
  struct Cas {
    std::wstring texte;
    bool attendu;
  };
  // Exactly 13 characters, the first being the given one and the rest A-Z or 0-9. Lower case, a
  // dash or an accented capital fails.
  const std::vector<Cas> cas = {
      {L"A12345678901Z", true},  {L"A12345678901", false},  {L"A12345678901ZZ", false}, {L"A1234567890aZ", false},
      {L"B12345678901Z", false}, {L"A1234567890-Z", false}, {L"AÉ2345678901Z", false},
  };
  for (const auto& c : cas) EXPECT_EQ(StringUtils::isNumeroZYL(c.texte, L'A'), c.attendu) << "«" << c.texte << "»";
}

TEST(IsEmail, FullMatchOfTheAddressPattern) {
  struct Cas {
    std::wstring texte;
    bool attendu;
  };
  // The whole text must match, so a trailing blank or a second address on another line fails. The
  // domain must be lower case with a dot, or a bracketed IPv4 address with parts below 256. A
  // quoted local part may hold a blank, but doubled dots are refused.
  const std::vector<Cas> cas = {
      {L"jean.dupont@transports.fr", true},
      {L"jean.dupont@Transports.fr", false},  // capitals in the domain
      {L"jean@localhost", false},             // no dot in the domain
      {L"Jean.Dupont+tri@exploitation.transports-zyl.fr", true},
      {L"\"jean dupont\"@transports.fr", true},
      {L"jean..dupont@transports.fr", false},
      {L"jean@[192.168.1.30]", true},
      {L"jean@[192.168.1.300]", false},
      {L"jean@transports.fr ", false},
      {L"@transports.fr", false},
      {L"", false},
      {L"jean@transports.fr\njean@autre.fr", false},
  };
  for (const auto& c : cas) EXPECT_EQ(StringUtils::isEmail(c.texte), c.attendu) << "«" << c.texte << "»";
}

TEST(IsEmail, LongTextsAreRefusedBeforeMatching) {
  // Without the cap the regex engine recurses once per character and
  // overflows the stack on a cell this long.
  EXPECT_FALSE(StringUtils::isEmail(std::wstring(100000, L'a') + L"@transports.fr"));
  const std::wstring local64(64, L'a');
  // 64 + 1 + 183 + 6 = 254 characters, the longest accepted; one more character is refused by the
  // length cap.
  const std::wstring adresse254 = local64 + L"@" + std::wstring(183, L'b') + L".fr.fr";
  ASSERT_EQ(adresse254.size(), 254u);
  EXPECT_TRUE(StringUtils::isEmail(adresse254));
  EXPECT_FALSE(StringUtils::isEmail(L"a" + adresse254));
}

// Quoted texts sent to the server come back unchanged.
class EchappementSQL : public zyl::test::AvecBase<EchappementSQL> {};

TEST_F(EchappementSQL, EscapedTextsReadBackUnchangedThroughUtf8) {
  // Needs a live server from AvecBase. The client encoding is set so texts travel as UTF-8 both
  // ways.
  auto connexion = base().connecte();
  connexion.execute("SET client_encoding = 'UTF8'");
  const std::vector<std::wstring> textes = {
      L"l'eau",     L"''", L"'; DROP TABLE x; --", L"C:\\chemin\\fichier", L"\"guillemets\"", L"élève à l'œuvre €", L"",
      L"a\tb\r\nc", L"'",
  };
  for (const auto& texte : textes) {
    // Each escaped text is wrapped as a string literal, sent and read back. Equality shows that
    // the server read the literal exactly, including quotes, backslashes, control characters and
    // the empty text.
    const std::string sql = zyl::toUtf8(L"SELECT '" + StringUtils::EchappePourSQL(texte) + L"'");
    const auto lu = connexion.valeur(sql);
    ASSERT_TRUE(lu.has_value()) << sql;
    EXPECT_EQ(zyl::toUtf16(*lu), texte) << sql;
  }
}

}  // namespace
