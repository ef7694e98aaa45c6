// Values of statements with parameters and batches of statements, without a
// server: the bytes each value sends, what a batch keeps of its outcomes,
// the statements it gives to send again, the exception of a failed one,
// and a connection that cannot run them.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "zyl/bd/Lot.h"
#include "zyl/except.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/textes.h"

namespace zyl::test {
namespace {

using bd::Lot;
using bd::Parametre;

// A value is null for a default Parametre, nullopt or an absent optional text. Empty text is not
// null and sends zero bytes, which keeps '' apart from NULL. Text is sent as UTF-8, four bytes for
// a character beyond the basic plane. Integers are sent in decimal, down to LLONG_MIN and up to
// the largest unsigned long long. Booleans are sent as "t" and "f".
TEST(Parametre, EachValueSendsItsMachineForm) {
  struct Cas {
    char const* nom;
    Parametre valeur;
    bool nul;
    std::string octets;
  };
  std::vector<Cas> const cas = {
      {"null", Parametre(), true, ""},
      {"nullopt", std::nullopt, true, ""},
      {"absent text", std::optional<std::wstring>(), true, ""},
      {"empty text", L"", false, ""},
      {"text", std::wstring(L"l'été \\ ✓"), false, "l'\xC3\xA9t\xC3\xA9 \\ \xE2\x9C\x93"},
      {"beyond the basic plane", L"😀", false, "\xF0\x9F\x98\x80"},
      // Kept whole: the connection refuses it, naming the parameter.
      {"NUL", std::wstring(L"a\0b", 3), false, std::string("a\0b", 3)},
      {"int", -42, false, "-42"},
      {"long long", LLONG_MIN, false, "-9223372036854775808"},
      {"unsigned", std::numeric_limits<unsigned long long>::max(), false, "18446744073709551615"},
      {"true", true, false, "t"},
      {"false", false, false, "f"},
      // The shortest text that reads back as the same double, '.' always.
      {"0.29", 0.29, false, "0.29"},
      {"1e20", 1e20, false, "1e+20"},
      {"-0.5", -0.5, false, "-0.5"},
  };
  for (Cas const& c : cas) {
    // The case name is attached to both expectations below.
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(c.valeur.nul(), c.nul);
    EXPECT_EQ(c.valeur.octets(), c.octets);
  }
}

// Of three statements, the first two have a handler. While none has failed, premierEchec equals
// the count, 3, and every outcome reads NonEnvoyee.
TEST(Lot, OutcomesReachTheHandlerOnlyWhenTheServerGaveThem) {
  Lot lot;
  std::vector<Lot::Etat> vus;
  auto const note = [&](Lot::Issue const& issue) { vus.push_back(issue.etat); };
  lot.ajoute(L"SELECT $1", {1}, note);
  lot.ajoute(L"SELECT $1", {2}, note);
  lot.ajoute(L"SELECT $1", {3});
  EXPECT_EQ(lot.premierEchec(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lot.issue(i).etat, Lot::Etat::NonEnvoyee);

  // With false as its third argument, the report for statement 0 reaches no handler, though that
  // statement has one.
  lot.rapporte(0, {}, false);
  EXPECT_TRUE(vus.empty());
  Lot::Issue echec;
  echec.etat = Lot::Etat::Echouee;
  lot.rapporte(1, echec);
  Lot::Issue ignoree;
  ignoree.etat = Lot::Etat::Ignoree;
  // Statement 2 has no handler, so only statement 1's failure is seen; premierEchec now points at
  // it, 1.
  lot.rapporte(2, ignoree);
  EXPECT_EQ(vus, (std::vector<Lot::Etat>{Lot::Etat::Echouee}));
  EXPECT_EQ(lot.premierEchec(), 1u);

  // What follows a failed statement, to send again: texts, values and
  // handlers, outcomes not given.
  Lot reste = lot.reste(1);
  // The rest starting at index 1 holds the failed statement and the one after it, 2 of the 3. Its
  // index 1 is the original third statement, whose value 3 sends "3".
  ASSERT_EQ(reste.taille(), 2u);
  EXPECT_EQ(reste.valeurs(1)[0].octets(), "3");
  EXPECT_EQ(reste.issue(0).etat, Lot::Etat::NonEnvoyee);
  // The handler of the original statement 1 moved with it, so reporting index 0 of the rest
  // reaches note.
  reste.rapporte(0, ignoree);
  EXPECT_EQ(vus.back(), Lot::Etat::Ignoree);
}

// The issue's base and message go into the BDException raised by leve. The log line repeats the
// statement with its quoted literal masked as '********'.
TEST(Lot, AFailedStatementThrowsTheConnectorsExceptionNamingIt) {
  Lot lot;
  // A quoted literal that must never reach the log.
  std::wstring const empreinte = L"0123456789abcdef0123456789abcdef";
  lot.ajoute(L"UPDATE expediteur SET motdepasse = '" + empreinte + L"' WHERE id = $1", {7});
  Lot::Issue issue;
  issue.etat = Lot::Etat::Echouee;
  issue.base = L"Erreur";
  issue.message = L"La requête a échoué.\nPGRES_FATAL_ERROR\nERROR:  deadlock detected\n";
  issue.etatSql = "40P01";
  lot.rapporte(0, issue);

  JournalDeTest journal;
  try {
    lot.leve(0);
    ADD_FAILURE() << "no exception";
  } catch (except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"Erreur");
    EXPECT_EQ(std::wstring(e.getMessage()), issue.message);
  }
  EXPECT_TRUE(journal.contient(L"ERREUR Erreur de base de données : " + issue.message +
                               L" (UPDATE expediteur SET motdepasse = '********' WHERE id = $1)"))
      << journal.brut();
  // brut() holds bytes, hence the search for the literal's UTF-8 form.
  EXPECT_EQ(journal.brut().find(toUtf8(empreinte)), std::string::npos);
}

// All three parametrised entry points of the recording connection raise the same BDException,
// naming the connection "principale". None records a statement, and the batch's outcome stays
// NonEnvoyee.
TEST(Lot, AConnectionWithoutParametersRefusesAndSendsNothing) {
  SgbdEnregistreur base;
  Lot lot;
  lot.ajoute(L"SELECT $1", {1});
  std::wstring const refus = L"Ce connecteur n'exécute pas les instructions avec paramètres.";
  for (auto const& essai : std::vector<std::function<void()>>{
           [&] { base.ExecPrepare(L"SELECT $1", {1}); },
           [&] { base.OpenPrepare(L"SELECT $1", {1}); },
           [&] { base.ExecLot(lot); },
       }) {
    try {
      essai();
      ADD_FAILURE() << "no exception";
    } catch (except::BDException const& e) {
      EXPECT_EQ(e.getBase(), L"principale");
      EXPECT_EQ(std::wstring(e.getMessage()), refus);
    }
  }
  EXPECT_TRUE(base.journal().empty());
  EXPECT_EQ(lot.issue(0).etat, Lot::Etat::NonEnvoyee);
}

}  // namespace
}  // namespace zyl::test
