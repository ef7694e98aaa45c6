// Frozen round lists and the two corrections of notes' rounds: the whole
// last day moved, the end of a recomputation kept to its own time, the
// dates checked before anything is sent.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/tourneestatique.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::tourneestatique;

// Builds a time on the given day of the month the tests use, with zero seconds: le(5, 10, 0)
// appears in the statements as day 05 at 10:00:00.
datetime le(int jour, int heures, int minutes) { return datetime(date(jour, date::Mars, 2026), time(heures, minutes, 0)); }

// Null bounds leave out every date condition. corrigeLV stretches its end to the last second of
// its last day, while recalcul keeps the end time it was given. Round 0 in recalcul adds no round
// condition.
TEST(TourneeStatiqueEnregistre, Instructions) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  tourneestatique::Liste(base);
  tourneestatique::ListeDistinct(base, tourneestatique::Enlevement);
  // Both bounds null: the UPDATE keeps only the round condition. The recording base gives 0.
  EXPECT_EQ(tourneestatique::corrigeLV(base, 4, 9, datetime::DateNulle(), datetime::DateNulle()), 0);
  // The end le(5, 10, 0) is written as day 05 at 23:59:59, so every note of the last day is moved.
  // The start keeps its 06:30:00.
  tourneestatique::corrigeLV(base, 4, 9, le(2, 6, 30), le(5, 10, 0));
  // Round 0 sends no idtournee condition; the recording base gives 0.
  EXPECT_EQ(tourneestatique::recalcul(base, 0, le(2, 6, 30), le(5, 10, 0)), 0);
  // A round adds "AND idtournee = 4", and the end stays at 10:00:00.
  tourneestatique::recalcul(base, 4, le(2, 6, 30), le(5, 10, 0));
  // The journal keeps the order of the calls, one statement each.
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM tourneestatique ORDER BY nom ASC",
                L"SELECT DISTINCT nom FROM tourneestatique WHERE tourneestatique.type = 'Enlèvement'::tournee.type "
                L"ORDER BY nom;",
                L"UPDATE lv SET idtournee = 9 WHERE idtournee = 4;",
                L"UPDATE lv SET idtournee = 9 WHERE idtournee = 4 AND datecloture >= '2026-03-02 06:30:00' AND "
                L"datecloture <= '2026-03-05 23:59:59';",
                L"SELECT synctourneelv(id) FROM lv WHERE datecloture >= '2026-03-02 06:30:00' AND datecloture <= "
                L"'2026-03-05 10:00:00';",
                L"SELECT synctourneelv(id) FROM lv WHERE datecloture >= '2026-03-02 06:30:00' AND datecloture <= "
                L"'2026-03-05 10:00:00' AND idtournee = 4;",
            }));
}

// Each refusal comes before anything is sent, so the journal stays empty. The start is checked
// first, whatever the round.
TEST(TourneeStatiqueEnregistre, RecalculSansDates) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  datetime const nulle = datetime::DateNulle();
  // Both dates missing: the message names the start, not the end.
  EXPECT_EQ(refus([&] { tourneestatique::recalcul(base, 0, nulle, nulle); }), L"Il faut spécifier une date de début.");
  EXPECT_EQ(refus([&] { tourneestatique::recalcul(base, 0, nulle, le(5, 0, 0)); }),
            L"Il faut spécifier une date de début.");
  // Only the end missing, and the round is not 0: the message names the end.
  EXPECT_EQ(refus([&] { tourneestatique::recalcul(base, 3, le(5, 0, 0), nulle); }),
            L"Il faut spécifier une date de fin.");
  EXPECT_TRUE(base->journal().empty());
}

// Notes need a sender. It is created on the first call of note() and reused for the rest of the
// test.
class TourneesFigees : public AvecDepot<TourneesFigees> {
 protected:
  // A closed note of frozen round "tournee", whose delivery round is
  // "livraison" (0: none), closed on that day of March 2026 at that time.
  int note(int tournee, int livraison, int jour, std::string const& heure) {
    // expediteur_ at 0 means not created yet, so the sender is made only once per test.
    if (expediteur_ == 0) expediteur_ = creeExpediteur(sgbd_, L"FIGEES");
    int const id = creeLv(base(), expediteur_);
    // The day is padded to two digits (5 gives "05") so the closing date text is well formed. A
    // delivery round of 0 is written as NULL.
    execute("UPDATE lv SET idtournee = " + std::to_string(tournee) + ", idtourneelivraison = " +
            (livraison == 0 ? std::string("NULL") : std::to_string(livraison)) + ", datecloture = '2026-03-" +
            (jour < 10 ? "0" : "") + std::to_string(jour) + " " + heure + "' WHERE id = " + std::to_string(id));
    return id;
  }
  // Reads the round a note is on now, through the count helper.
  static int tourneeDe(int lv) { return compte("SELECT idtournee FROM lv WHERE id = " + std::to_string(lv)); }

  int expediteur_ = 0;
};

// The expected order is read from the server with the same ORDER BY nom ASC rather than written
// out, because where "Zèbre", "abeille" and "L'Est" fall depends on the server's collation.
TEST_F(TourneesFigees, ListesParNomEtParType) {
  tourneestatique::id(sgbd_, L"Zèbre", tourneestatique::Livraison);
  tourneestatique::id(sgbd_, L"abeille", tourneestatique::Enlevement);
  tourneestatique::id(sgbd_, L"L'Est", tourneestatique::Livraison);
  // The same name with another type: it shows in the list of each type.
  tourneestatique::id(sgbd_, L"L'Est", tourneestatique::Enlevement);
  auto const liste = tourneestatique::Liste(sgbd_);
  std::string attendu = valeur("SELECT string_agg(nom, '|' ORDER BY nom ASC) FROM tourneestatique");
  std::wstring lu;
  for (auto const& t : liste) lu += (lu.empty() ? L"" : L"|") + t->Label();
  EXPECT_EQ(toUtf8(lu), attendu);
  EXPECT_EQ(liste.front()->NomType(), L"tourneestatique");
  auto const livraisons = tourneestatique::ListeDistinct(sgbd_, tourneestatique::Livraison);
  EXPECT_TRUE(livraisons.count(L"L'Est") && livraisons.count(L"Zèbre") && !livraisons.count(L"abeille"));
  auto const enlevements = tourneestatique::ListeDistinct(sgbd_, tourneestatique::Enlevement);
  EXPECT_TRUE(enlevements.count(L"L'Est") && enlevements.count(L"abeille") && !enlevements.count(L"Zèbre"));
  // Type 2 is outside the enumeration, and the server refuses the cast.
  EXPECT_THROW(tourneestatique::ListeDistinct(sgbd_, static_cast<tourneestatique::Type>(2)), except::BDException);
}

TEST_F(TourneesFigees, CorrectionJusquALaFinDuDernierJour) {
  int const a = tourneestatique::id(sgbd_, L"CA", tourneestatique::Livraison);
  int const b = tourneestatique::id(sgbd_, L"CB", tourneestatique::Livraison);
  int const avant = note(a, 0, 1, "23:00");
  int const premier = note(a, 0, 2, "06:30");
  int const soir = note(a, 0, 5, "18:30");
  int const lendemain = note(a, 0, 6, "00:00");
  int const ailleurs = note(b, 0, 5, "12:00");

  // Moving a round onto itself leaves the evening note where it was.
  tourneestatique::corrigeLV(sgbd_, a, a, le(2, 0, 0), le(5, 10, 0));
  EXPECT_EQ(tourneeDe(soir), a);
  // The window from day 2 at 06:30 is stretched to the end of day 5. Day 1 at 23:00 stays on a,
  // day 2 at exactly 06:30 moves (the start is inclusive), day 5 at 18:30 moves, and day 6 at
  // 00:00 stays. The note already on b is not touched.
  tourneestatique::corrigeLV(sgbd_, a, b, le(2, 6, 30), le(5, 10, 0));
  EXPECT_EQ(tourneeDe(avant), a);
  EXPECT_EQ(tourneeDe(premier), b);
  EXPECT_EQ(tourneeDe(soir), b);
  EXPECT_EQ(tourneeDe(lendemain), a);
  EXPECT_EQ(tourneeDe(ailleurs), b);
  // Without bounds, every note of the round.
  tourneestatique::corrigeLV(sgbd_, a, b, datetime::DateNulle(), datetime::DateNulle());
  // Unbounded, the notes outside the window move as well.
  EXPECT_EQ(tourneeDe(avant), b);
  EXPECT_EQ(tourneeDe(lendemain), b);
}

// The tests show each note brought back to its delivery round, but only inside the window and,
// unless the round is 0, only on the given round.
TEST_F(TourneesFigees, RecalculDansLaFenetre) {
  int const a = tourneestatique::id(sgbd_, L"RA", tourneestatique::Livraison);
  int const b = tourneestatique::id(sgbd_, L"RB", tourneestatique::Livraison);
  int const c = tourneestatique::id(sgbd_, L"RC", tourneestatique::Livraison);
  // Each note sits on a round other than its delivery round.
  int const matin = note(a, c, 5, "09:00");
  int const soir = note(a, c, 5, "18:30");
  int const autre = note(b, c, 5, "08:00");

  // The window ends at 10:00 and is not stretched: the 09:00 note goes to c, the 18:30 note stays
  // on a, and the note on b is outside the round filter.
  tourneestatique::recalcul(sgbd_, a, le(5, 0, 0), le(5, 10, 0));
  EXPECT_EQ(tourneeDe(matin), c);
  EXPECT_EQ(tourneeDe(soir), a);
  EXPECT_EQ(tourneeDe(autre), b);
  // Round 0: every round.
  tourneestatique::recalcul(sgbd_, 0, le(5, 0, 0), le(5, 23, 59));
  EXPECT_EQ(tourneeDe(soir), c);
  EXPECT_EQ(tourneeDe(autre), c);
}

}  // namespace
}  // namespace zyl::test
