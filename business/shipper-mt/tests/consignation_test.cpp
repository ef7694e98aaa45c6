// Consignment batches on a fresh multi-carrier database: the open batch of
// a round, also under two sessions at once, closing, and the deletion of
// emptied batches.
#include "zyl/quirel/exp/consignation.h"

#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/tournee.h"
#include "zyl/quirel/exp/transporteur.h"

namespace zyl::quirel::test {
namespace {

using exp::consignation;

class Consignations : public BaseExpedition<Consignations> {
 protected:
  int tournee(std::wstring const& nom) {
    int const transporteur = exp::transporteur::insertOrSelect(sgbd_, L"T", L"", L"1", L"", L"", L"", L"", L"", L"",
                                                               L"", L"", L"", L"", L"", L"");
    return exp::tournee::insertOrSelect(sgbd_, nom, transporteur);
  }
};

TEST_F(Consignations, ARoundHasOneOpenBatchMadeWhenNeeded) {
  int const t = tournee(L"NORD");
  int const ouverte = consignation::getIdEnCours(sgbd_, t);
  EXPECT_EQ(consignation::getIdEnCours(sgbd_, t), ouverte);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation"), "1");

  consignation::cloture(sgbd_, ouverte);
  std::string const premiere = valeur("SELECT datecloture FROM exp.consignation WHERE id = " + std::to_string(ouverte));
  EXPECT_NE(premiere, "NULL");
  int const suivante = consignation::getIdEnCours(sgbd_, t);
  EXPECT_NE(suivante, ouverte);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL"), "1");
  // Closed again: stamped again.
  consignation::cloture(sgbd_, ouverte);
  EXPECT_EQ(
      valeur("SELECT datecloture > '" + premiere + "' FROM exp.consignation WHERE id = " + std::to_string(ouverte)),
      "t");
}

// Two sessions that find no open batch for a round would open one each,
// and the round's orders would reach the carrier as two consignments: the
// second waits for the first's transaction and takes its batch.
TEST_F(Consignations, ASecondSessionTakesTheBatchTheFirstOpened) {
  int const t = tournee(L"NORD");
  zyl::test::Connexion observatrice = base().connecte();
  sgbd_->BeginTransaction();
  int const premiere = consignation::getIdEnCours(sgbd_, t);
  auto seconde = enAutreSession([t](auto const& autre) { return consignation::getIdEnCours(autre, t); });
  EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second session did not wait";
  sgbd_->Commit();
  EXPECT_EQ(seconde.get(), premiere);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE idtournee = " + std::to_string(t)), "1");
}

// The parcel import's own statement, from two sessions started together,
// each in its transaction, over fifty rounds without an open batch.
TEST_F(Consignations, TwoImportsStartedTogetherOpenOneBatchPerRound) {
  int const ordre = stocke();
  std::string const adresses =
      colonne("SELECT idadresseexpedition || ', ' || idadressedestination FROM exp.ot WHERE id = " +
              std::to_string(ordre));
  int const tours = 50;
  for (int i = 0; i < tours; ++i) {
    std::string const t = std::to_string(tournee(L"TOUR " + std::to_wstring(i)));
    std::latch depart(2);
    std::vector<std::future<void>> imports;
    for (int session = 0; session < 2; ++session) {
      imports.push_back(std::async(std::launch::async, [&, session] {
        zyl::test::Connexion c = base().connecte();
        c.execute("BEGIN");
        depart.arrive_and_wait();
        c.execute("SELECT * FROM exp.importe_um(" + adresses + ", " + t +
                  ", false, 0, 0, NULL, NULL, 1000, 'Épicerie', '', 'CB" + std::to_string(session) + "')");
        c.execute("COMMIT");
      }));
    }
    for (auto& import : imports) import.get();
  }
  EXPECT_EQ(colonne("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL AND idtournee IN "
                    "(SELECT id FROM exp.tournee WHERE nom LIKE 'TOUR %') GROUP BY idtournee HAVING count(*) > 1"),
            "");
  EXPECT_EQ(valeur("SELECT count(DISTINCT c.idtournee) || ' ' || count(*) FROM exp.um u JOIN exp.ot o ON o.id = "
                   "u.idot JOIN exp.consignation c ON c.id = o.idconsignation JOIN exp.tournee t ON t.id = "
                   "c.idtournee WHERE t.nom LIKE 'TOUR %'"),
            std::to_string(tours) + " " + std::to_string(2 * tours));
}

TEST_F(Consignations, OnlyTheBatchesWithoutOrdersAreDeleted) {
  int const pleine = stocke();
  std::string const avecOrdre = valeur("SELECT idconsignation FROM exp.ot WHERE id = " + std::to_string(pleine));
  int const t = tournee(L"VIDE");
  int const vide = consignation::getIdEnCours(sgbd_, t);
  consignation::cloture(sgbd_, vide);
  int const videOuverte = consignation::getIdEnCours(sgbd_, t);
  consignation::effaceSiVide(sgbd_, {std::stoi(avecOrdre), vide, videOuverte, 999999});
  EXPECT_EQ(colonne("SELECT id FROM exp.consignation ORDER BY id"), avecOrdre);
}

// A database that drops the inserted batch or round: one insertion, then
// the system's error instead of an endless loop.
TEST_F(Consignations, AnInsertionTheDatabaseSkipsEndsInAnError) {
  execute(
      "CREATE OR REPLACE FUNCTION public.essai_ignore() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " RETURN NULL; END $$;"
      "CREATE TRIGGER ignore BEFORE INSERT ON exp.consignation FOR EACH ROW EXECUTE FUNCTION public.essai_ignore();");
  int const t = tournee(L"SANS LOT");
  try {
    consignation::getIdEnCours(sgbd_, t);
    ADD_FAILURE() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_STREQ(e.getMessage(), L"Consignation en cours introuvable après insertion");
  }
  execute(
      "DROP TRIGGER ignore ON exp.consignation;"
      "CREATE TRIGGER ignore BEFORE INSERT ON exp.tournee FOR EACH ROW EXECUTE FUNCTION public.essai_ignore();");
  try {
    tournee(L"SANS TOURNEE");
    ADD_FAILURE() << "no exception";
  } catch (except::ZYLException const& e) {
    EXPECT_STREQ(e.getMessage(), L"Tournée introuvable après insertion");
  }
  execute("DROP TRIGGER ignore ON exp.tournee");
}

}  // namespace
}  // namespace zyl::quirel::test
