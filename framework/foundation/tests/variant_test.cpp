/*
 * Tests Variant, a value that holds nothing or one of a text, integer, double, date-time, boolean
 * or money amount, and converts between these on demand. The table built by matrice gives, for
 * each starting value, the expected result or failure of every accessor; verifie runs one accessor
 * and checks either its result or the kind of exception thrown. Two tests replay the table, one
 * through the accessors and Convertit, one through the Devient setters on reused values. Others
 * cover SQL literals, accumulation with +=, equality, copies and moves, and the log line of a
 * failed conversion.
 */
#include "zyl/variant.h"

#include <climits>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/except.h"
#include "zyl/textes.h"

namespace {

using zyl::Variant;

// An impossible conversion: except::VariantException naming the kind asked
// for and the kind held.
struct Echec {
  // The kind asked for, spelled exactly as the exception gives it, such as entier or booléen.
  wchar_t const* cible;
  // The kind the value held; the spelling is exact, so Booléen as a source and booléen as a target
  // are different texts.
  wchar_t const* source;
};
// Another failure of the family (the money or date reader of a text), of
// any title when titre is null.
struct Refus {
  // Left null for the date reader, whose title these tests do not pin down.
  wchar_t const* titre;
};
// Which alternative is held decides how verifie checks: a T is a result to compare, Echec and
// Refus are exceptions to expect.
template <class T>
using Attendu = std::variant<T, Echec, Refus>;

template <class T, class Lecture>
void verifie(char const* conversion, std::wstring const& quoi, Attendu<T> const& attendu, Lecture lecture) {
  SCOPED_TRACE(std::string(conversion));
  if (auto const* valeur = std::get_if<T>(&attendu)) {
    EXPECT_EQ(lecture(), *valeur) << quoi;
    return;
  }
  try {
    (void)lecture();
    // Reached only when lecture returned although a failure was expected.
    ADD_FAILURE() << "pas d'exception pour " << quoi;
  } catch (zyl::except::VariantException const& e) {
    auto const* echec = std::get_if<Echec>(&attendu);
    // An ASSERT inside a helper returns from verifie only, so the caller's remaining checks still
    // run.
    ASSERT_NE(echec, nullptr) << "VariantException inattendue pour " << quoi;
    EXPECT_EQ(e.getCible(), echec->cible) << quoi;
    EXPECT_EQ(e.getSource(), echec->source) << quoi;
    // Every impossible conversion carries the same fixed title and message; only cible and source
    // tell them apart.
    EXPECT_STREQ(e.getTitre(), L"Erreur de conversion Variant");
    EXPECT_STREQ(e.getMessage(), L"La conversion demandée est impossible");
  } catch (zyl::except::ZYLException const& e) {
    auto const* refus = std::get_if<Refus>(&attendu);
    ASSERT_NE(refus, nullptr) << "exception inattendue pour " << quoi << " : " << e.getTitre();
    // A null title accepts any ZYLException that is not a VariantException.
    if (refus->titre != nullptr) {
      EXPECT_STREQ(e.getTitre(), refus->titre) << quoi;
    }
  }
}

// The shared sample date-time; its ToString is 05/01/2024 14:05:09 and its SQL literal '2024-01-05
// 14:05:09'.
zyl::datetime leCinqJanvier() { return zyl::datetime(zyl::date(5, zyl::date::Janvier, 2024), zyl::time(14, 5, 9)); }

// One row per starting value; each Attendu column is the outcome of one accessor, read by both
// table-driven tests.
struct Ligne {
  wchar_t const* nom;
  Variant valeur;
  Attendu<std::wstring> chaine;
  Attendu<long long> entier;
  Attendu<double> flottant;
  Attendu<long long> monnaie;  // hundredths
  Attendu<std::wstring> date;  // the date-time's ToString, empty for the null one
  Attendu<bool> booleen;
};

// The title the money reader gives for a text it cannot read as an amount.
Refus const refusMonetaire{L"Mauvais format monétaire"};
Refus const refusDate{nullptr};

// A fresh table on each call. Texts yield their leading number (12,50 gives 12 as an integer but
// 1250 hundredths as money), a text of only spaces has no integer or double yet reads as 0 money,
// doubles truncate toward zero (-0.29 gives 0) and money rows read in units (1250 gives 12 and
// 12.5).
std::vector<Ligne> matrice() {
  return {
      {L"nul", Variant(), L"", 0LL, 0.0, 0LL, L"", false},
      {L"texte 12,50", Variant(L"12,50"), L"12,50", 12LL, 12.0, 1250LL, refusDate, true},
      {L"texte vide", Variant(L""), L"", 0LL, 0.0, 0LL, L"", false},
      {L"texte blanc", Variant(L"  "), L"  ", Echec{L"entier", L"chaîne"}, Echec{L"flottant", L"chaîne"}, 0LL, L"",
       false},
      {L"texte date", Variant(L"2024-01-05 14:05:09"), L"2024-01-05 14:05:09", 2024LL, 2024.0, refusMonetaire,
       L"05/01/2024 14:05:09", false},
      {L"texte date française", Variant(L"05/01/2024"), L"05/01/2024", 5LL, 5.0, refusMonetaire, L"05/01/2024 00:00:00",
       false},
      {L"texte abc", Variant(L"abc"), L"abc", Echec{L"entier", L"chaîne"}, Echec{L"flottant", L"chaîne"},
       refusMonetaire, refusDate, false},
      {L"entier 12", Variant(12), L"12", 12LL, 12.0, 12LL, Echec{L"date", L"entier"}, true},
      {L"entier -3", Variant(-3LL), L"-3", -3LL, -3.0, -3LL, Echec{L"date", L"entier"}, true},
      {L"entier 0", Variant(0L), L"0", 0LL, 0.0, 0LL, Echec{L"date", L"entier"}, false},
      {L"entier long", Variant(LLONG_MIN), L"-9223372036854775808", LLONG_MIN, -9223372036854775808.0, LLONG_MIN,
       Echec{L"date", L"entier"}, true},
      {L"flottant 2.5", Variant(2.5), L"2.500000", 2LL, 2.5, 250LL, Echec{L"date", L"flottant"}, true},
      {L"flottant -0.29", Variant(-0.29), L"-0.290000", 0LL, -0.29, -29LL, Echec{L"date", L"flottant"}, true},
      {L"flottant 12.0", Variant(12.0), L"12.000000", 12LL, 12.0, 1200LL, Echec{L"date", L"flottant"}, true},
      {L"flottant 0", Variant(0.0), L"0.000000", 0LL, 0.0, 0LL, Echec{L"date", L"flottant"}, false},
      {L"date", Variant(leCinqJanvier()), L"05/01/2024 14:05:09", Echec{L"entier", L"date"},
       Echec{L"flottant", L"date"}, Echec{L"monnaie", L"date"}, L"05/01/2024 14:05:09", true},
      {L"date nulle", Variant(zyl::datetime::DateNulle()), L"", Echec{L"entier", L"date"}, Echec{L"flottant", L"date"},
       Echec{L"monnaie", L"date"}, L"", false},
      {L"vrai", Variant(true), L"1", 1LL, 1.0, Echec{L"monnaie", L"Booléen"}, Echec{L"date", L"Booléen"}, true},
      {L"faux", Variant(false), L"0", 0LL, 0.0, Echec{L"monnaie", L"Booléen"}, Echec{L"date", L"Booléen"}, false},
      {L"monnaie 12,50", Variant(zyl::money(1250)), L"12,50", 12LL, 12.5, 1250LL, Echec{L"date", L"monnaie"},
       Echec{L"booléen", L"monnaie"}},
      {L"monnaie -1,50", Variant(zyl::money(-150)), L"-1,50", -1LL, -1.5, -150LL, Echec{L"date", L"monnaie"},
       Echec{L"booléen", L"monnaie"}},
  };
}

TEST(Variant, MatriceDesConversions) {
  for (Ligne const& l : matrice()) {
    SCOPED_TRACE(zyl::toUtf8(l.nom));
    // The kind is kept to check that a failed Convertit leaves it as it was.
    Variant::Type const type = l.valeur.TypeReel();
    verifie<std::wstring>("Chaine", l.nom, l.chaine, [&] { return l.valeur.Chaine(); });
    verifie<long long>("Entier", l.nom, l.entier, [&] { return l.valeur.Entier(); });
    verifie<double>("Flottant", l.nom, l.flottant, [&] { return l.valeur.Flottant(); });
    verifie<long long>("Monnaie", l.nom, l.monnaie, [&] { return l.valeur.Monnaie().Valeur(); });
    verifie<std::wstring>("DateTime", l.nom, l.date, [&] { return l.valeur.DateTime().ToString(); });
    verifie<bool>("Booleen", l.nom, l.booleen, [&] { return l.valeur.Booleen(); });
    // The same through Convertit, which keeps the value when it throws.
    struct Cible {
      Variant::Type type;
      // Calls std::get on the matrix column, which would throw std::bad_variant_access if no value
      // were expected, so it is used only when attendueReussie is true.
      std::function<bool(Variant const&)> conforme;
      // Success is expected exactly when the matrix gives a value rather than a failure for that
      // accessor.
      bool attendueReussie;
    } const cibles[] = {
        {Variant::tChaine, [&](Variant const& v) { return v.Chaine() == std::get<std::wstring>(l.chaine); },
         std::holds_alternative<std::wstring>(l.chaine)},
        {Variant::tEntier, [&](Variant const& v) { return v.Entier() == std::get<long long>(l.entier); },
         std::holds_alternative<long long>(l.entier)},
        {Variant::tMonnaie, [&](Variant const& v) { return v.Monnaie().Valeur() == std::get<long long>(l.monnaie); },
         std::holds_alternative<long long>(l.monnaie)},
        {Variant::tBooleen, [&](Variant const& v) { return v.Booleen() == std::get<bool>(l.booleen); },
         std::holds_alternative<bool>(l.booleen)},
    };
    for (auto const& c : cibles) {
      // A fresh copy for each target, so one conversion cannot change the start of the next.
      Variant v = l.valeur;
      if (c.attendueReussie) {
        v.Convertit(c.type);
        EXPECT_EQ(v.TypeReel(), c.type);
        EXPECT_TRUE(c.conforme(v));
      } else {
        // A refused conversion must leave both the kind and the text of the value unchanged.
        EXPECT_THROW(v.Convertit(c.type), zyl::except::ZYLException);
        EXPECT_EQ(v.TypeReel(), type);
        EXPECT_EQ(v.Chaine(), l.valeur.Chaine());
      }
    }
  }
}

// Text reads its leading integer like from_wstring, except that no digit is a failure here, unless
// the text is empty, which gives 0; a value out of the 64-bit range fails too.
TEST(Variant, TexteVersEntier) {
  struct Cas {
    wchar_t const* texte;
    Attendu<long long> entier;
  } const cas[] = {
      {L"", 0LL},
      {L"abc", Echec{L"entier", L"chaîne"}},
      {L"12abc", 12LL},
      {L"  42", 42LL},
      {L"-7", -7LL},
      {L"12.9", 12LL},
      {L"2147483647", 2147483647LL},
      {L"9223372036854775806", 9223372036854775806LL},
      {L"-9223372036854775808", LLONG_MIN},
      // The largest value marks «nothing read».
      {L"9223372036854775807", Echec{L"entier", L"chaîne"}},
      {L"99999999999999999999", Echec{L"entier", L"chaîne"}},
      {L"-99999999999999999999", Echec{L"entier", L"chaîne"}},
  };
  for (auto const& c : cas) verifie<long long>("Entier", c.texte, c.entier, [&] { return Variant(c.texte).Entier(); });
}

// Booleen of a text is not the test Flottant != 0: 1, 10 and 1e999 read as true, while 3,5,
// -1e999, true and oui read as false; 1e999 and -1e999 overflow a double and fail as floats.
TEST(Variant, TexteVersFlottantEtBooleen) {
  struct Cas {
    wchar_t const* texte;
    Attendu<double> flottant;
    bool booleen;
  } const cas[] = {
      {L"", 0.0, false},
      {L"0.5", 0.5, false},
      {L"3,5", 3.0, false},
      {L"1e999", Echec{L"flottant", L"chaîne"}, true},
      {L"-1e999", Echec{L"flottant", L"chaîne"}, false},
      {L"abc", Echec{L"flottant", L"chaîne"}, false},
      {L"1", 1.0, true},
      {L"10", 10.0, true},
      {L"0", 0.0, false},
      {L"true", Echec{L"flottant", L"chaîne"}, false},
      {L"oui", Echec{L"flottant", L"chaîne"}, false},
  };
  for (auto const& c : cas) {
    verifie<double>("Flottant", c.texte, c.flottant, [&] { return Variant(c.texte).Flottant(); });
    EXPECT_EQ(Variant(c.texte).Booleen(), c.booleen) << c.texte;
  }
}

TEST(Variant, FlottantsSansEntier) {
  // NaN and doubles far beyond the 64-bit range have no integer and no count of hundredths, so
  // both accessors fail with flottant as the source; NaN still counts as true.
  for (double x : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
    verifie<long long>("Entier", L"", Attendu<long long>(Echec{L"entier", L"flottant"}),
                       [&] { return Variant(x).Entier(); });
    verifie<long long>("Monnaie", L"", Attendu<long long>(Echec{L"monnaie", L"flottant"}),
                       [&] { return Variant(x).Monnaie().Valeur(); });
  }
  EXPECT_TRUE(Variant(std::numeric_limits<double>::quiet_NaN()).Booleen());
}

// The amount is scaled to hundredths, rounded to the millionth, then truncated: 0.29 × 100 is
// 28.999999999999996 in binary, rounded to 29; 1.15 × 100 gives 115 the same way, and 0.0001 gives
// 0.01, truncated to 0.
TEST(Variant, FlottantVersMonnaieArrondiAuMillioniemeAvantDeTronquer) {
  struct Cas {
    double x;
    long long centiemes;
  } const cas[] = {{0.29, 29}, {1.15, 115}, {12.5, 1250}, {-0.5, -50}, {0.0001, 0}};
  for (auto const& c : cas) {
    EXPECT_EQ(Variant(c.x).Monnaie().Valeur(), c.centiemes) << c.x;
    Variant v(c.x);
    v.Convertit(Variant::tMonnaie);
    // After Convertit the SQL literal is the plain count of hundredths.
    EXPECT_EQ(v.SQL(), std::to_wstring(c.centiemes));
  }
}

// Texts are quoted with apostrophes doubled and backslashes left as they are, doubles keep six
// decimals, dates are quoted in year-month-day order, the null date gives null like an empty
// value, booleans give 1 or 0 and money its hundredths.
TEST(Variant, LitterauxSQL) {
  struct Cas {
    Variant valeur;
    wchar_t const* sql;
  } const cas[] = {
      {Variant(), L"null"},
      {Variant(L"l'eau"), L"'l''eau'"},
      {Variant(L"''"), L"''''''"},
      {Variant(L"C:\\dossier\\"), L"'C:\\dossier\\'"},
      {Variant(L"été"), L"'été'"},
      {Variant(L""), L"''"},
      {Variant(-42), L"-42"},
      {Variant(2.5), L"2.500000"},
      {Variant(12.5), L"12.500000"},
      {Variant(-0.001), L"-0.001000"},
      {Variant(leCinqJanvier()), L"'2024-01-05 14:05:09'"},
      {Variant(zyl::datetime::DateNulle()), L"null"},
      {Variant(true), L"1"},
      {Variant(false), L"0"},
      {Variant(zyl::money(1250)), L"1250"},
      {Variant(zyl::money(-5)), L"-5"},
  };
  for (auto const& c : cas) EXPECT_EQ(c.valeur.SQL(), c.sql) << c.valeur.Chaine();
}

// Only money gets a currency sign from Imprime; its Chaine has none.
TEST(Variant, TexteAffiche) {
  EXPECT_EQ(Variant(zyl::money(1250)).Imprime(), L"12,50 €");
  EXPECT_EQ(Variant(zyl::money(1250)).Chaine(), L"12,50");
  EXPECT_EQ(Variant().Imprime(), L"");
  EXPECT_EQ(Variant(true).Imprime(), L"1");
  EXPECT_EQ(Variant(2.5).Imprime(), L"2.500000");
  EXPECT_EQ(Variant(leCinqJanvier()).Imprime(), L"05/01/2024 14:05:09");
  EXPECT_EQ(Variant(L"x").Imprime(), L"x");
}

// The predicates say whether a value can be read as a kind, not which kind it holds: any text
// answers true to all six, even an empty one, and an empty value answers false to all.
TEST(Variant, PredicatsEtDonneesPresentes) {
  struct Cas {
    wchar_t const* nom;
    Variant valeur;
    // EstChaine, EstEntier, EstFlottant, EstBooleen, EstMonnaie, EstDate
    bool predicats[6];
    // Empty text, the empty value and the null date report no data.
    bool donnees;
  } const cas[] = {
      {L"nul", Variant(), {false, false, false, false, false, false}, false},
      {L"texte", Variant(L"x"), {true, true, true, true, true, true}, true},
      {L"texte vide", Variant(L""), {true, true, true, true, true, true}, false},
      {L"entier", Variant(0), {true, true, true, true, true, false}, true},
      {L"flottant", Variant(0.0), {true, true, true, true, true, false}, true},
      {L"booléen", Variant(false), {true, true, true, true, false, false}, true},
      {L"monnaie", Variant(zyl::money(0)), {true, true, true, false, true, false}, true},
      {L"date", Variant(leCinqJanvier()), {true, true, true, false, false, false}, true},
      {L"date nulle", Variant(zyl::datetime::DateNulle()), {true, true, true, false, false, false}, false},
  };
  for (auto const& c : cas) {
    Variant const& v = c.valeur;
    // Kept in the order of the comment on predicates, so index i names the same predicate in both
    // arrays.
    bool const obtenus[6] = {v.EstChaine(),  v.EstEntier(),  v.EstFlottant(),
                             v.EstBooleen(), v.EstMonnaie(), v.EstDate()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(obtenus[i], c.predicats[i]) << zyl::toUtf8(c.nom) << " prédicat " << i;
    EXPECT_EQ(v.DonneesPresentes(), c.donnees) << zyl::toUtf8(c.nom);
  }
}

// A sum beyond the 64-bit range has no integer (nor count of hundredths):
// refused as a conversion is, with the value's usual error, the value
// unchanged; up to the last integer it adds.
TEST(Variant, AccumulationRefusesToOverflow) {
  // Named bounds of the 64-bit range the cases add up to.
  constexpr long long max = std::numeric_limits<long long>::max();
  constexpr long long min = std::numeric_limits<long long>::min();
  const struct {
    Variant depart;
    Variant ajout;
    bool refus;
    long long attendu;  // the value's integer (hundredths for money) afterwards
  } cas[] = {
      {Variant(max - 1), Variant(1), false, max},
      {Variant(max), Variant(1), true, max},
      {Variant(max), Variant(L"1"), true, max},
      {Variant(min + 1), Variant(-1), false, min},
      {Variant(min), Variant(-1), true, min},
      {Variant(min), Variant(max), false, -1},
      {Variant(max), Variant(1.0e19), true, max},
      {Variant(zyl::money(max - 5)), Variant(zyl::money(5)), false, max},
      {Variant(zyl::money(max)), Variant(zyl::money(1)), true, max},
      {Variant(zyl::money(min)), Variant(-1), true, min},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(zyl::toUtf8(c.depart.Chaine() + L" + " + c.ajout.Chaine()));
    Variant v = c.depart;
    if (c.refus) {
      // A refused sum throws VariantException, as a failed conversion does.
      EXPECT_THROW(v += c.ajout, zyl::except::VariantException);
    } else {
      EXPECT_NO_THROW(v += c.ajout);
    }
    // The kind never changes, and after a refusal the value is still the starting one.
    EXPECT_EQ(v.TypeReel(), c.depart.TypeReel());
    EXPECT_EQ(v.TypeReel() == Variant::tMonnaie ? v.Monnaie().Valeur() : v.Entier(), c.attendu);
  }
}

TEST(Variant, Accumulation) {
  Variant nul;
  // A value holding nothing stays empty whatever is added, even a text that is not a number.
  nul += Variant(2);
  nul += Variant(L"abc");
  EXPECT_EQ(nul.TypeReel(), Variant::tNul);

  Variant texte(L"a");
  // Adding to a text appends the addend's text, so a + 2 + 12,50 in money gives a21,50.
  texte += Variant(2);
  texte += Variant(zyl::money(150));
  EXPECT_EQ(texte.Chaine(), L"a21,50");

  Variant vrai(true);
  // true plus false stays true, and false plus 1 becomes true.
  vrai += Variant(false);
  EXPECT_TRUE(vrai.Booleen());
  Variant faux(false);
  faux += Variant(L"1");
  EXPECT_TRUE(faux.Booleen());

  Variant entier(5);
  // The text 7 adds 7 and 2.9 adds 2, truncated, so 5 + 7 + 2 = 14.
  entier += Variant(L"7");
  entier += Variant(2.9);
  EXPECT_EQ(entier.Entier(), 14);
  // A text with no number is refused and the total stays 14, still an integer.
  EXPECT_THROW(entier += Variant(L"abc"), zyl::except::VariantException);
  EXPECT_EQ(entier.Entier(), 14);
  EXPECT_EQ(entier.TypeReel(), Variant::tEntier);

  Variant flottant(1.5);
  flottant += Variant(2);
  EXPECT_DOUBLE_EQ(flottant.Flottant(), 3.5);

  Variant somme(zyl::money(100));
  somme += Variant(zyl::money(50));
  // An integer added to money counts as hundredths: 100 + 50 + 12 = 162.
  somme += Variant(12);  // hundredths
  EXPECT_EQ(somme.Monnaie().Valeur(), 162);
  // A boolean cannot be added to money; the amount stays 162.
  EXPECT_THROW(somme += Variant(true), zyl::except::VariantException);
  EXPECT_EQ(somme.Monnaie().Valeur(), 162);

  // Adding to a date is the framework's error, which the handlers catch.
  Variant date(leCinqJanvier());
  try {
    date += Variant(1);
    ADD_FAILURE() << "pas d'exception";
  } catch (zyl::except::ZYLException const& e) {
    // The title and message are checked exactly, lowercase n included.
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"non implémenté");
  }
  EXPECT_EQ(date.Chaine(), L"05/01/2024 14:05:09");
}

// A refused conversion keeps the text; a text date becomes a real date with the date SQL literal;
// a double goes to text and back through 2.500000; and each of the codes tried leaves the value
// empty with a null literal.
TEST(Variant, ConversionsEnPlace) {
  Variant v(L"abc");
  EXPECT_THROW(v.Convertit(Variant::tEntier), zyl::except::VariantException);
  EXPECT_EQ(v.TypeReel(), Variant::tChaine);
  EXPECT_EQ(v.Chaine(), L"abc");

  Variant date(L"05/01/2024 14:05:09");
  date.Convertit(Variant::tDate);
  EXPECT_EQ(date.TypeReel(), Variant::tDate);
  EXPECT_EQ(date.SQL(), L"'2024-01-05 14:05:09'");

  Variant flottant(2.5);
  flottant.Convertit(Variant::tChaine);
  EXPECT_EQ(flottant.SQL(), L"'2.500000'");
  flottant.Convertit(Variant::tFlottant);
  EXPECT_EQ(flottant.TypeReel(), Variant::tFlottant);
  EXPECT_DOUBLE_EQ(flottant.Flottant(), 2.5);

  for (int code : {0, 7, -1, 42}) {
    Variant x(12);
    x.Convertit(static_cast<Variant::Type>(code));
    EXPECT_EQ(x.TypeReel(), Variant::tNul) << code;
    EXPECT_EQ(x.SQL(), L"null");
  }
}

// Gives the value the kind and value of the model through the setter of
// its kind, as a reader of cells does.
void poseComme(Variant& v, Variant const& modele) {
  // The switch has no default, so a kind outside these seven leaves v as it was.
  switch (modele.TypeReel()) {
    case Variant::tNul:
      v.DevientNul();
      break;
    case Variant::tChaine:
      v.DevientChaine(modele.Chaine());
      break;
    case Variant::tEntier:
      v.DevientEntier(modele.Entier());
      break;
    case Variant::tFlottant:
      v.DevientFlottant(modele.Flottant());
      break;
    case Variant::tDate:
      v.DevientDate(modele.DateTime());
      break;
    case Variant::tBooleen:
      v.DevientBooleen(modele.Booleen());
      break;
    case Variant::tMonnaie:
      v.DevientMonnaie(modele.Monnaie());
      break;
  }
}

// A value given its kind in place is the value a constructor builds, with
// every conversion, whatever it held before: each line of the matrix is
// set over a value of every kind, then over the result of the line before
// (one value reused across every kind, as a field is from row to row).
TEST(Variant, AffectationsEnPlace) {
  // Every matrix value plus a 300-character text serve as the starting points each row is set
  // over.
  std::vector<Ligne> const lignes = matrice();
  std::vector<Variant> departs;
  for (Ligne const& l : lignes) departs.push_back(l.valeur);
  departs.push_back(Variant(std::wstring(300, L'x')));
  Variant reutilisee;
  for (Ligne const& l : lignes) {
    SCOPED_TRACE(zyl::toUtf8(l.nom));
    // A fresh copy of the starting values for each row, so one row's setters cannot change the
    // next row's starting points.
    std::vector<Variant> valeurs = departs;
    for (Variant& v : valeurs) poseComme(v, l.valeur);
    // reutilisee is never reset: it goes into each row still holding the result of the row before.
    poseComme(reutilisee, l.valeur);
    valeurs.push_back(reutilisee);
    for (Variant const& v : valeurs) {
      // An ASSERT here ends the test at the first wrong kind, since the checks that follow would
      // then mostly fail for the same cause.
      ASSERT_EQ(v.TypeReel(), l.valeur.TypeReel());
      EXPECT_EQ(v.SQL(), l.valeur.SQL());
      verifie<std::wstring>("Chaine", l.nom, l.chaine, [&] { return v.Chaine(); });
      verifie<long long>("Entier", l.nom, l.entier, [&] { return v.Entier(); });
      verifie<double>("Flottant", l.nom, l.flottant, [&] { return v.Flottant(); });
      verifie<long long>("Monnaie", l.nom, l.monnaie, [&] { return v.Monnaie().Valeur(); });
      verifie<std::wstring>("DateTime", l.nom, l.date, [&] { return v.DateTime().ToString(); });
      verifie<bool>("Booleen", l.nom, l.booleen, [&] { return v.Booleen(); });
      EXPECT_EQ(v.DonneesPresentes(), l.valeur.DonneesPresentes());
    }
  }
}

// A value of the same kind is overwritten where it lies: a text keeps its
// room, and setting a value from its own text is sound; copies made before
// keep their own value.
TEST(Variant, AffectationsEnPlaceDuMemeGenre) {
  Variant texte(std::wstring(100, L'a'));
  Variant const copie = texte;
  // The address of the text's storage, to check that a shorter text of the same kind is written
  // into the same room.
  wchar_t const* const place = texte.ChaineEnPlace().data();
  texte.DevientChaine(L"court");
  EXPECT_EQ(texte.Chaine(), L"court");
  EXPECT_EQ(texte.ChaineEnPlace().data(), place);
  texte.DevientChaine(std::wstring(100, L'b'));
  std::wstring const propre = texte.Chaine();
  // The new text is a view of the first 10 characters of a copy, taken before the call.
  texte.DevientChaine(std::wstring_view(propre).substr(0, 10));
  EXPECT_EQ(texte.Chaine(), std::wstring(10, L'b'));
  EXPECT_EQ(copie.Chaine(), std::wstring(100, L'a'));

  Variant date(leCinqJanvier());
  Variant const avant = date;
  // Setting the null date keeps the kind date, but the SQL literal becomes null and no data is
  // reported, while the earlier copy keeps its date.
  date.DevientDate(zyl::datetime::DateNulle());
  EXPECT_EQ(date.SQL(), L"null");
  EXPECT_FALSE(date.DonneesPresentes());
  EXPECT_EQ(avant.SQL(), L"'2024-01-05 14:05:09'");

  Variant n(1);
  n.DevientEntier(LLONG_MAX);
  EXPECT_EQ(n.Entier(), LLONG_MAX);
  // LLONG_MAX plus -1 stays in range, so the sum is accepted.
  n += Variant(-1);
  EXPECT_EQ(n.Entier(), LLONG_MAX - 1);
  n.DevientNul();
  // Clearing an already empty value is accepted and changes nothing.
  n.DevientNul();
  EXPECT_EQ(n.SQL(), L"null");
  // ChaineC follows the value's changes.
  n.DevientFlottant(0.5);
  EXPECT_STREQ(n.ChaineC(), L"0.500000");
  n.DevientMonnaie(zyl::money(-7));
  // Money text uses a decimal comma, and -7 hundredths gives -0,07.
  EXPECT_STREQ(n.ChaineC(), L"-0,07");
}

// These cases agree with comparing the values' texts: 1.0 is 1.000000 and differs from 1, money
// 1250 is 12,50, case counts, and the null date and the empty value both give empty text.
TEST(Variant, EgaliteDesTextes) {
  EXPECT_TRUE(Variant(1) == Variant(L"1"));
  EXPECT_TRUE(Variant(true) == Variant(1));
  EXPECT_TRUE(Variant() == Variant(L""));
  EXPECT_TRUE(Variant(1.0) != Variant(1));
  EXPECT_TRUE(Variant(zyl::money(1250)) == Variant(L"12,50"));
  EXPECT_TRUE(Variant(L"a") != Variant(L"A"));
  EXPECT_TRUE(Variant(zyl::datetime::DateNulle()) == Variant());
}

TEST(Variant, ConstructeursEtOperateursDeConversion) {
  EXPECT_EQ(Variant(7L).TypeReel(), Variant::tEntier);
  EXPECT_EQ(Variant(-7).Entier(), -7);
  EXPECT_EQ(Variant(true).TypeReel(), Variant::tBooleen);
  EXPECT_EQ(Variant(std::wstring(L"x")).TypeReel(), Variant::tChaine);
  // A null pointer gives an empty text, not a crash.
  EXPECT_EQ(Variant(static_cast<wchar_t const*>(nullptr)).Chaine(), L"");
  EXPECT_EQ(Variant(zyl::money(5)).TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(Variant(leCinqJanvier()).TypeReel(), Variant::tDate);
  EXPECT_EQ(Variant(0.5).TypeReel(), Variant::tFlottant);

  Variant const v(L"70000");
  std::wstring const texte = v;
  long long const grand = v;
  long const moyen = v;
  int const entier = v;
  short const court = v;  // narrowed
  double const d = v;
  float const f = v;
  // Money read from text counts hundredths, so 70000 gives 7000000.
  zyl::money const m = v;
  bool const b = v;
  wchar_t const* c = v;
  EXPECT_EQ(texte, L"70000");
  EXPECT_EQ(grand, 70000);
  EXPECT_EQ(moyen, 70000);
  EXPECT_EQ(entier, 70000);
  // 70000 does not fit a short, so the expected value is the same narrowing cast.
  EXPECT_EQ(court, static_cast<short>(70000));
  EXPECT_DOUBLE_EQ(d, 70000.0);
  EXPECT_FLOAT_EQ(f, 70000.0f);
  EXPECT_EQ(m.Valeur(), 7000000);
  // The text 70000 reads as false.
  EXPECT_FALSE(b);
  EXPECT_STREQ(c, L"70000");
  zyl::datetime const dt = Variant(leCinqJanvier());
  EXPECT_TRUE(dt == leCinqJanvier());
}

TEST(Variant, CopiesEtAffectations) {
  Variant original(L"a");
  Variant copie(original);
  // The copy's text is its own: appending to it leaves the original a.
  copie += Variant(L"b");
  EXPECT_EQ(original.Chaine(), L"a");
  EXPECT_EQ(copie.Chaine(), L"ab");

  Variant cible(12);
  cible = original;
  EXPECT_EQ(cible.TypeReel(), Variant::tChaine);
  cible += Variant(L"c");
  EXPECT_EQ(original.Chaine(), L"a");

  Variant& meme = cible;
  // Self-assignment keeps the value ac.
  cible = meme;
  EXPECT_EQ(cible.Chaine(), L"ac");

  Variant source(zyl::money(5));
  cible = std::move(source);
  EXPECT_EQ(cible.TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(cible.SQL(), L"5");

  EXPECT_EQ(Variant::VARNUL().TypeReel(), Variant::tNul);
  // VARNUL returns the same object on every call.
  EXPECT_EQ(&Variant::VARNUL(), &Variant::VARNUL());
}

// Values keep their bodies inside themselves: moving, exchanging and
// copying every kind must carry the value whole and leave the source sound.
TEST(Variant, DeplacementsDeChaqueSorte) {
  zyl::datetime const jour(std::wstring(L"14/12/2026 08:30:00"));
  std::vector<Variant> const valeurs{Variant(),          Variant(std::wstring(200, L'é')), Variant(42LL),
                                     Variant(2.5),       Variant(jour),                    Variant(true),
                                     Variant(zyl::money(1234))};
  for (Variant const& valeur : valeurs) {
    SCOPED_TRACE(valeur.SQL());
    Variant source(valeur);
    // A moved-from value is left empty and still usable.
    Variant pris(std::move(source));
    EXPECT_EQ(pris.SQL(), valeur.SQL());
    EXPECT_EQ(pris.TypeReel(), valeur.TypeReel());
    EXPECT_EQ(source.TypeReel(), Variant::tNul);

    Variant autre(L"autre");
    // Move assignment leaves the source holding the target's old value, autre.
    autre = std::move(pris);
    EXPECT_EQ(autre.SQL(), valeur.SQL());
    EXPECT_EQ(pris.Chaine(), L"autre");

    std::vector<Variant> rangee;
    // Twenty copies make the vector grow and relocate its elements, which must carry every kind
    // whole.
    for (int i = 0; i < 20; ++i) rangee.push_back(autre);
    for (Variant const& v : rangee) EXPECT_EQ(v.SQL(), valeur.SQL());
  }
}

TEST(Variant, ChaineCResteValable) {
  Variant v(42);
  // The pointer from ChaineC must stay readable across the later Chaine and SQL calls.
  wchar_t const* c = v.ChaineC();
  (void)v.Chaine();
  (void)v.SQL();
  EXPECT_STREQ(c, L"42");
  v += Variant(1);
  // After += the text is read again through ChaineC, which gives 43.
  EXPECT_STREQ(v.ChaineC(), L"43");
}

TEST(Variant, FluxDeTexte) {
  std::wostringstream sortie;
  // Writing to a stream uses the value's text, so money gives 12,50 with no sign and an empty
  // value writes nothing.
  sortie << Variant(zyl::money(1250)) << L'|' << Variant(2.5) << L'|' << Variant();
  EXPECT_EQ(sortie.str(), L"12,50|2.500000|");

  Variant v(1);
  std::wistringstream entree(L"2");
  try {
    // Reading a Variant from a stream is refused and leaves the value at 1.
    entree >> v;
    ADD_FAILURE() << "pas d'exception";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_STREQ(e.getMessage(), L"Non implémenté");
  }
  EXPECT_EQ(v.Entier(), 1);
}

TEST(Variant, ValeursPhysiques) {
  // From an integer the count is taken as is, 12500 at 3 decimals being 12.500 kg, written with
  // '.' as the class-wide separator.
  EXPECT_EQ(Variant(12500).Valeur(L"kg", 3).ToString(), L"12.500 kg");
  EXPECT_EQ(Variant(1.005).Valeur(L"kg", 3).Valeur(), 1005);
  EXPECT_EQ(Variant(zyl::money(1250)).Valeur(L"", 2).ToString(), L"12.50");
  // A text keeps its own unit and decimals; the unit and decimals passed in do not replace them.
  zyl::ValeurPhysique const lue = Variant(L"12,5 kg").Valeur(L"g", 0);
  EXPECT_EQ(lue.Valeur(), 125);
  EXPECT_EQ(lue.Decimales(), 1);
  EXPECT_EQ(lue.Unite(), L"kg");
  // An empty value gives 0 with no unit and 0 decimals, whatever is passed in.
  zyl::ValeurPhysique const vide = Variant().Valeur(L"g", 3);
  EXPECT_EQ(vide.Valeur(), 0);
  EXPECT_EQ(vide.Unite(), L"");
  EXPECT_EQ(vide.Decimales(), 0);
  // Booleans and dates have no physical value; the target is spelled Valeur and the sources are
  // capitalised.
  verifie<long long>("Valeur", L"booléen", Attendu<long long>(Echec{L"Valeur", L"Booléen"}),
                     [] { return Variant(true).Valeur(L"kg", 3).Valeur(); });
  verifie<long long>("Valeur", L"date", Attendu<long long>(Echec{L"Valeur", L"Date"}),
                     [] { return Variant(leCinqJanvier()).Valeur(L"kg", 3).Valeur(); });
}

TEST(Variant, UneConversionImpossibleEstJournalisee) {
  zyl::test::JournalTemporaire journal;
  EXPECT_THROW((void)Variant(true).DateTime(), zyl::except::ZYLException);
  auto const lignes = journal.lignes();
  ASSERT_EQ(lignes.size(), 1u);
  // rfind from position 0 is a starts-with test: the line must open with the level, then the title
  // and the message of the exception.
  EXPECT_EQ(lignes[0].rfind(L"ERREUR Erreur de conversion Variant : La conversion demandée est impossible", 0), 0u)
      << lignes[0];
}

}  // namespace
