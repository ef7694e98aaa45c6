// What the library sends, seen through the recording connection: empty
// selections send nothing, every script goes in one call, and the texts
// that callers and the schema rely on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/exp/reference.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

using exp::ot;
using exp::um;
using zyl::test::SgbdEnregistreur;
using zyl::test::VueMemoire;

boost::shared_ptr<bd::Vue> ligne(std::wstring const& colonne, int valeur) {
  return boost::shared_ptr<bd::Vue>(new VueMemoire({colonne}, {{Variant(valeur)}}));
}

// rfind with start position 0 can only match at the very beginning, so this is true only when
// texte starts with debut.
bool commencePar(std::wstring const& texte, std::wstring const& debut) { return texte.rfind(debut, 0) == 0; }

// Restarts each search one character past the previous match, so overlapping matches all count:
// "aaa" searched for "aa" finds positions 0 and 1 and gives 2.
std::size_t occurrences(std::wstring const& texte, std::wstring const& morceau) {
  std::size_t n = 0;
  for (auto p = texte.find(morceau); p != std::wstring::npos; p = texte.find(morceau, p + 1)) ++n;
  return n;
}

// Runs with no database: the recording connection keeps every statement text it receives. sgbd_
// keeps the recording type for journal, oublie and repondeur, while base_ is the same object as
// seen by the library. base_ is declared after sgbd_ so that it is initialised from an already
// built pointer; swapping the two declarations would copy an empty pointer.
class Envois : public ::testing::Test {
 protected:
  // A stored record with these fields.
  template <class T>
  boost::shared_ptr<metier::Objet> objet(int id, std::vector<std::pair<std::wstring, Variant>> autres = {}) {
    boost::shared_ptr<metier::Objet> o(new T(base_, false));
    o->set(L"id", Variant(id));
    // The fields in autres are set after the id, so an "id" entry among them replaces the one
    // passed as id.
    for (auto const& [nom, valeur] : autres) o->set(nom, valeur);
    return o;
  }
  std::vector<std::wstring> const& journal() const { return sgbd_->journal(); }

  boost::shared_ptr<SgbdEnregistreur> sgbd_{new SgbdEnregistreur()};
  boost::shared_ptr<bd::Sgbd> base_ = sgbd_;
};

// Each operation gets an empty selection. The journal must stay empty after it, and the
// operation's name is added to the failure message.
TEST_F(Envois, EmptySelectionsSendNothing) {
  std::vector<std::pair<char const*, std::function<void()>>> const operations = {
      {"ot::cloture", [] { ot::cloture({}); }},
      {"ot::eraseListe", [&] { ot::eraseListe(base_, {}); }},
      {"ot::imprime", [&] { ot::imprime(base_, {}); }},
      {"um::AffecteDateImpression", [] { um::AffecteDateImpression({}); }},
      {"um::Liste", [&] { EXPECT_TRUE(um::Liste(base_, metier::ListeObjets{}).empty()); }},
      {"um::eraseListe", [&] { um::eraseListe(base_, {}); }},
      {"um::corrigePoids", [] { um::corrigePoids({}, 10); }},
      {"um::corrigeMarchandise", [] { um::corrigeMarchandise({}, L"x"); }},
      {"um::umPourInovert", [] { EXPECT_TRUE(um::umPourInovert({}).empty()); }},
      {"reference::eraseListe", [&] { exp::reference::eraseListe(base_, {}); }},
      {"consignation::effaceSiVide", [&] { exp::consignation::effaceSiVide(base_, {}); }},
  };
  for (auto const& [nom, operation] : operations) {
    operation();
    EXPECT_TRUE(journal().empty()) << nom;
    // Clearing the journal here keeps a statement sent by one operation from being blamed on the
    // next one.
    sgbd_->oublie();
  }
}

TEST_F(Envois, ANewOrderCostsFiveFindOrInsertsOneQueryAndOneScript) {
  // Canned answers: 61 for the order insert, and 11, 21, 31 and 41 for the address, carrier, round
  // and open-batch lookups. Any other query gets an empty view.
  sgbd_->repondeur([](std::wstring const& sql) {
    // The insert is matched anywhere in the text rather than as a prefix, because the script
    // starts with the advisory lock. The 61 returned here is what insert() must return.
    if (sql.find(L"INSERT INTO exp.ot(") != std::wstring::npos) return ligne(L"id", 61);
    for (auto const& [debut, id] : std::vector<std::pair<std::wstring, int>>{{L"SELECT id FROM exp.adresse", 11},
                                                                             {L"SELECT id FROM exp.transporteur", 21},
                                                                             {L"SELECT id FROM exp.tournee", 31},
                                                                             {L"SELECT exp.consignation_ouverte(", 41}}) {
      if (commencePar(sql, debut)) return ligne(L"id", id);
    }
    // An id column with no rows: the candidate lookup finds no order to group onto, so a new order
    // is written.
    return boost::shared_ptr<bd::Vue>(new VueMemoire({L"id"}, {}));
  });
  Colis colis;
  // The expected counts follow from these two lines. Three units and two units give 5 unit
  // inserts. Two references on each of the 3 first units and one on each of the 2 others give 8.
  // The 2 units of the line with an empty barcode use the column list without codebarres. C'1 must
  // come out as 'C''1'.
  colis.lignes = {{L"Vin", L"Quai", L"C'1", {L"R1", L"R2"}, 3, 30}, {L"Eau", L"Quai", L"", {L"R3"}, 2, 20}};
  zyl::test::JournalDeTest log;
  EXPECT_EQ(nouvelOT(base_, colis)->insert(), 61);
  EXPECT_TRUE(log.contient(L"INFO Création d'un nouvel OT"));
  // Three addresses, the carrier's insert and lookup, the round, the batch,
  // the candidate, the script.
  ASSERT_EQ(journal().size(), 9u);
  std::wstring const& script = journal().back();
  // Written only into the batch still open, which the script holds first.
  std::wstring const ouvert = L" WHERE EXISTS (SELECT 1 FROM exp.consignation WHERE id = 41 AND datecloture IS NULL)";
  // Before writing, the script takes a shared advisory lock keyed on batch 41, and closing takes
  // the exclusive lock on that same key. Every statement is an INSERT ... SELECT guarded by the
  // batch still being open, so a batch closed meanwhile receives nothing.
  EXPECT_TRUE(commencePar(script,
                          L"SELECT pg_advisory_xact_lock_shared(hashtext('exp.consignation'), 41);\n"
                          L"INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu, "
                          L"contreremboursement, valeurdeclaree)\nSELECT 11, 11, 41, 'f', 0, 0" +
                              ouvert +
                              L";\n\nINSERT INTO exp.um(idot, poids, marchandise, operateur, codebarres) SELECT "
                              L"currval('exp.ot_id_seq'), 10, 'Vin', 'Quai', 'C''1'" +
                              ouvert +
                              L";\nINSERT INTO exp.reference(idum, libelle) SELECT currval('exp.um_id_seq'), 'R1'" +
                              ouvert + L";"))
      << script;
  EXPECT_EQ(occurrences(script, L"INSERT INTO exp.um("), 5u);
  EXPECT_EQ(occurrences(script, L"INSERT INTO exp.reference("), 8u);
  EXPECT_EQ(occurrences(script, L"(idot, poids, marchandise, operateur)"), 2u);
  // 15 guards: 1 for the order, 5 for the units, 8 for the references and 1 for the final SELECT.
  EXPECT_EQ(occurrences(script, ouvert), 15u);
  // The new order's id is read back through the sequence's currval, and only while the batch is
  // still open.
  EXPECT_TRUE(script.ends_with(L"\nSELECT currval('exp.ot_id_seq') AS id" + ouvert + L";"));
  // The candidate lookup, sent just before the script: an order in an open batch with the same
  // addresses, batch and portdu, newest first.
  EXPECT_EQ(journal()[7],
            L"SELECT ot.id FROM exp.ot\nJOIN exp.consignation ON consignation.id = ot.idconsignation WHERE "
            L"consignation.datecloture IS NULL AND\nidadresseexpedition = 11 AND\nidadressedestination = 11 AND\n"
            L"idconsignation = 41 AND\nportdu = 'f'\nORDER BY id DESC;");
}

TEST_F(Envois, AGroupedParcelIsOneScriptThatAddsAmountsAndFillsOnlyEmptyTexts) {
  // The candidate lookup answers 51, so the parcel is grouped onto order 51. Every other lookup
  // answers 7, and that 7 becomes the batch.
  sgbd_->repondeur(
      [](std::wstring const& sql) { return commencePar(sql, L"SELECT ot.id") ? ligne(L"id", 51) : ligne(L"id", 7); });
  Colis colis;
  colis.portdu = true;
  colis.valeurdeclaree = 1250;
  colis.contreremboursement = 99;
  auto commande = nouvelOT(base_, colis);
  commande->set(L"message", Variant(L"L'urgent"));
  commande->set(L"instructions", Variant(L"Quai"));
  zyl::test::JournalDeTest log;
  EXPECT_EQ(commande->insert(), 51);
  EXPECT_TRUE(log.contient(L"INFO Groupage sur l'ordre de transport d'id 51"));
  // The import leaves the tags unset: their names are logged.
  EXPECT_TRUE(log.contient(L"INFO adresse_expedition_tag n'a pas été trouvé"));
  ASSERT_EQ(journal().size(), 9u);
  // Every statement writes only while the order is in its batch, still
  // open; the last tells whether it was.
  std::wstring const dansLeLot =
      L" AND idconsignation = 7 AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = 7 AND datecloture IS NULL)";
  // No order is inserted. Amounts are added with COALESCE, so a NULL on either side counts as 0.
  // Message and instructions are written only where the stored text is NULL or empty. The final
  // SELECT yields 51 only while the order is still in open batch 7, and that is what insert()
  // returned.
  EXPECT_EQ(
      journal().back(),
      L"SELECT pg_advisory_xact_lock_shared(hashtext('exp.consignation'), 7);\n"
      L"\nINSERT INTO exp.um(idot, poids, marchandise, operateur) SELECT 51, 1000, 'Épicerie fine', 'Quai 1' "
      L"WHERE EXISTS (SELECT 1 FROM exp.ot WHERE id = 51" +
          dansLeLot +
          L");\nUPDATE exp.ot SET valeurdeclaree = COALESCE(valeurdeclaree, 0) + COALESCE(1250, 0), "
          L"contreremboursement = COALESCE(contreremboursement, 0) + COALESCE(99, 0), instructions = CASE WHEN "
          L"COALESCE(instructions, '') = '' THEN 'Quai' ELSE instructions END, message = CASE WHEN "
          L"COALESCE(message, '') = '' THEN 'L''urgent' ELSE message END WHERE id = 51" +
          dansLeLot + L";\nSELECT id FROM exp.ot WHERE id = 51" + dansLeLot + L";");
}

TEST_F(Envois, ClosingIsOneScriptGuardedByTheBatchStillBeingOpen) {
  // Batch 9 and round 2 are taken from the first record; the second one carries only its id.
  ot::cloture({objet<ot>(4, {{L"consignation_id", Variant(9)}, {L"tournee_id", Variant(2)}}), objet<ot>(6)});
  ASSERT_EQ(journal().size(), 1u);
  // With the exclusive lock and the row lock taken, a new batch for round 2 is created only if
  // batch 9 still holds orders other than 4 and 6 and is still open. Those other orders move to
  // the new batch through currval, and batch 9 is stamped only if it was not already closed.
  EXPECT_EQ(journal()[0],
            L"SELECT pg_advisory_xact_lock(hashtext('exp.consignation'), 9);\n"
            L"SELECT id FROM exp.consignation WHERE id = 9 FOR UPDATE;\n"
            L"INSERT INTO exp.consignation(idtournee)\nSELECT id\nFROM (VALUES(2)) AS tournee(id)\n"
            L"WHERE EXISTS (SELECT * FROM exp.ot WHERE id NOT IN (4, 6) AND idconsignation = 9)"
            L" AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = 9 AND datecloture IS NULL);\n"
            L"UPDATE exp.ot SET idconsignation = currval('exp.consignation_id_seq')\n"
            L"WHERE idconsignation = 9 AND ot.id NOT IN (4, 6)"
            L" AND EXISTS (SELECT 1 FROM exp.consignation WHERE id = 9 AND datecloture IS NULL);"
            L"UPDATE exp.consignation SET datecloture = NOW() WHERE id = 9 AND datecloture IS NULL;");
}

TEST_F(Envois, DeletionNamesEachEmptiedBatchOnceInAscendingOrder) {
  // The order DELETE ... RETURNING yields batches 8, 3 and 8.
  sgbd_->repondeur([](std::wstring const&) {
    return boost::shared_ptr<bd::Vue>(new VueMemoire({L"idconsignation"}, {{Variant(8)}, {Variant(3)}, {Variant(8)}}));
  });
  ot::eraseListe(base_, {objet<ot>(5), objet<ot>(2), objet<ot>(7)});
  ASSERT_EQ(journal().size(), 4u);
  EXPECT_EQ(journal()[0], L"BEGIN");
  EXPECT_EQ(journal()[1], L"DELETE FROM exp.ot WHERE id IN (5, 2, 7) RETURNING idconsignation;");
  // The batches are named once each and in ascending order, (3, 8), while the orders keep the
  // order given, (5, 2, 7). A batch is deleted only when no order still points to it.
  EXPECT_EQ(journal()[2],
            L"DELETE FROM exp.consignation WHERE id IN (3, 8) AND NOT EXISTS (SELECT * FROM exp.ot WHERE "
            L"ot.idconsignation = consignation.id);");
  EXPECT_EQ(journal()[3], L"COMMIT");
  sgbd_->oublie();
  // Given as {7, 3}, the batches still come out ascending.
  exp::consignation::effaceSiVide(base_, {7, 3});
  ASSERT_EQ(journal().size(), 1u);
  EXPECT_NE(journal()[0].find(L"IN (3, 7)"), std::wstring::npos);
}

TEST_F(Envois, CorrectionsAreOneScriptOnTheFirstUnitsConnection) {
  // No connection is passed: the statements go to the one the records were built with. There is
  // one UPDATE per unit, in the order given.
  um::corrigePoids({objet<um>(4), objet<um>(9)}, 2500);
  um::corrigeMarchandise({objet<um>(4), objet<um>(9)}, L"Vin d'Alsace");
  EXPECT_EQ(journal(),
            (std::vector<std::wstring>{
                L"UPDATE exp.um SET poids = 2500 WHERE id = 4;\nUPDATE exp.um SET poids = 2500 WHERE id = 9;\n",
                L"UPDATE exp.um SET marchandise = 'Vin d''Alsace' WHERE id = 4;\n"
                L"UPDATE exp.um SET marchandise = 'Vin d''Alsace' WHERE id = 9;\n"}));
}

TEST_F(Envois, SelectionTexts) {
  // The siret is quoted as '123''4'. An empty siret drops that condition altogether.
  um::nonImprimes(base_, std::wstring(L"123'4"));
  um::nonImprimes(base_, std::wstring());
  um::AffecteDateImpression({objet<um>(3), objet<um>(1)});
  // The units chosen come with the other units of their orders.
  std::wstring const ordres =
      L")\nSELECT vueum.*, vueum.id IN (SELECT id FROM choisies) AS choisie FROM exp.vueum\n"
      L"WHERE vueum.idot IN (SELECT idot FROM choisies)\nORDER BY vueum.idot ASC, vueum.id ASC;";
  EXPECT_EQ(journal(), (std::vector<std::wstring>{
                           L"WITH choisies AS (SELECT id, idot FROM exp.vueum\nWHERE dateimpression IS NULL\nAND "
                           L"consignation_datecloture IS NULL\nAND transporteur_siret = '123''4'" +
                               ordres,
                           L"WITH choisies AS (SELECT id, idot FROM exp.vueum\nWHERE dateimpression IS NULL\nAND "
                           L"consignation_datecloture IS NULL" +
                               ordres,
                           L"UPDATE exp.um SET dateimpression = NOW() WHERE id IN (3, 1);"}));
}

TEST_F(Envois, ASortTextThatIsNotASortListIsRefusedBeforeAnyQuery) {
  // Texts with a statement separator, a comment, a subquery or a stray quote are all refused. The
  // empty journal afterwards shows that nothing was sent for any of them.
  for (std::wstring const tri : {L"numero; DELETE FROM exp.ot", L"numero -- x", L"(SELECT 1)", L"nom'"}) {
    EXPECT_THROW(ot::ListeConsignation(base_, 3, tri), except::ZYLException) << tri.size();
  }
  EXPECT_TRUE(journal().empty());
  ot::ListeConsignation(base_, 3, L"tournee_nom ASC, id DESC");
  // An empty sort text leaves out ORDER BY, as the second expected statement shows.
  ot::ListeConsignation(base_, 3, L"");
  EXPECT_EQ(journal(), (std::vector<std::wstring>{
                           L"SELECT * FROM exp.vueot WHERE idconsignation = 3\nORDER BY tournee_nom ASC, id DESC;",
                           L"SELECT * FROM exp.vueot WHERE idconsignation = 3;"}));
}

}  // namespace
}  // namespace zyl::quirel::test
