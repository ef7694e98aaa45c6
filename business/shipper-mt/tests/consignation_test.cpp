// Consignment batches on a fresh multi-carrier database: the open batch of
// a round, closing, and the deletion of emptied batches.
#include "zyl/quirel/exp/consignation.h"

#include <gtest/gtest.h>

#include <string>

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
