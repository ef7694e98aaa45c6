// Frozen flows and rounds: found again by exact texts, created once, also
// when two connections ask for the same flow at the same moment.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/tourneestatique.h"
#include "zyl/test/Depot.h"

namespace zyl::test {
namespace {

using dossan::fluxstatique;
using dossan::tourneestatique;

class Figes : public AvecDepot<Figes> {};

// Asking twice for the same label and printing place gives the same id, and the row keeps its
// apostrophes; an empty label is accepted as well.
TEST_F(Figes, UnFluxEstCreeUneFoisEtRetrouveAvecSesApostrophes) {
  struct Cas {
    std::wstring libelle, impression;
    std::string ligne;
  };
  for (Cas const& cas : std::vector<Cas>{{L"L'Express d'été", L"Dépôt", "L'Express d'été/Dépôt"},
                                         {L"L'Express d'été", L"Locale", "L'Express d'été/Locale"},
                                         {L"", L"Dépôt", "/Dépôt"}}) {
    int const id = fluxstatique::id(sgbd_, cas.libelle, cas.impression);
    EXPECT_EQ(fluxstatique::id(sgbd_, cas.libelle, cas.impression), id);
    EXPECT_EQ(valeur("SELECT libelle || '/' || impression FROM fluxstatique WHERE id = " + std::to_string(id)),
              cas.ligne);
  }
  // One label with two printing places gives two rows, one for each place.
  EXPECT_EQ(valeur("SELECT string_agg(impression::text, ',' ORDER BY impression::text) FROM fluxstatique "
                   "WHERE libelle = 'L''Express d''été'"),
            "Dépôt,Locale");
  // A printing place the enumeration does not know is the server's refusal.
  EXPECT_THROW(fluxstatique::id(sgbd_, L"X", L"Ailleurs"), except::BDException);
}

// Two connections asking for the same flow at the same time end up with one row and one id.
TEST_F(Figes, DeuxConnexionsQuiCreentLeMemeFluxLaissentUneLigne) {
  auto autre = creePostgres(base());
  autre->Connecte(L"dossan_test");
  sgbd_->BeginTransaction();
  // This row is created inside a transaction that is still open, so the other connection cannot
  // see it yet.
  int const premier = fluxstatique::id(sgbd_, L"Concurrent'", L"Dépôt");
  // The second creator meets the first one's row, still uncommitted: it
  // waits for the commit, then finds it.
  auto second = std::async(std::launch::async, [&] { return fluxstatique::id(autre, L"Concurrent'", L"Dépôt"); });
  // Waits up to 500 × 10 ms, about five seconds, until a lock in this database is shown as not
  // granted, so the commit comes after the second call has blocked.
  for (int i = 0; i < 500 && compte("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid IN "
                                     "(SELECT pid FROM pg_stat_activity WHERE datname = current_database())") == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sgbd_->Commit();
  EXPECT_EQ(second.get(), premier);
  EXPECT_EQ(compte("SELECT count(*) FROM fluxstatique WHERE libelle = 'Concurrent'''"), 1);
  autre->Deconnecte();
}

// The same name with the two types gives two ids, and asking again with a type gives that type's
// id again; a type value of 2 is refused by the server.
TEST_F(Figes, UneTourneeParNomEtParType) {
  int const livraison = tourneestatique::id(sgbd_, L"T'1", tourneestatique::Livraison);
  int const enlevement = tourneestatique::id(sgbd_, L"T'1", tourneestatique::Enlevement);
  EXPECT_NE(livraison, enlevement);
  EXPECT_EQ(tourneestatique::id(sgbd_, L"T'1", tourneestatique::Livraison), livraison);
  EXPECT_EQ(valeur("SELECT nom || '/' || type FROM tourneestatique WHERE id = " + std::to_string(enlevement)),
            "T'1/Enlèvement");
  EXPECT_EQ(compte("SELECT count(*) FROM tourneestatique WHERE nom = 'T''1'"), 2);
  EXPECT_THROW(tourneestatique::id(sgbd_, L"T'1", static_cast<tourneestatique::Type>(2)), except::BDException);
}

TEST(TourneeStatique, LibellesDesTypes) {
  EXPECT_EQ(tourneestatique::typeToWstring(tourneestatique::Livraison), L"Livraison");
  EXPECT_EQ(tourneestatique::typeToWstring(tourneestatique::Enlevement), L"Enlèvement");
  // A type value outside the two known ones is given an empty label.
  EXPECT_EQ(tourneestatique::typeToWstring(static_cast<tourneestatique::Type>(2)), L"");
}

}  // namespace
}  // namespace zyl::test
