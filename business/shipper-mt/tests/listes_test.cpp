// Lists of transport orders and consignment batches with filters, closing
// periods, sort keys, totals and pages: the texts through the recording
// connection, the rows and totals on a fresh multi-carrier database against
// hand-written aggregates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

using exp::consignation;
using exp::ot;
using metier::tri::ClesTri;

// The null date used as either end of the closing period; a period with only one end set adds no
// date condition to the query.
datetime const& kNulle = datetime::DateNulle();

// The recorder keeps every SQL text it is sent, and the responder answers any query starting with
// SELECT COUNT with one row, so each count reader finds its totals; every other query gets an
// empty view.
TEST(ListesEnregistrees, TextsOfTheQueries) {
  boost::shared_ptr<zyl::test::SgbdEnregistreur> enregistreur(new zyl::test::SgbdEnregistreur());
  boost::shared_ptr<bd::Sgbd> const base = enregistreur;
  enregistreur->repondeur([](std::wstring const& sql) {
    // For example, nbot 3, a null nbum and poidstotal 2500 leave a, b and c at 3, 0 and 2500 after
    // the first ListeCloturees, so a null sum reads as 0.
    return boost::shared_ptr<bd::Vue>(
        sql.rfind(L"SELECT COUNT", 0) == 0
            ? new zyl::test::VueMemoire({L"nbot", L"nbum", L"poidstotal", L"nbconsignation", L"ot_nb"},
                                        {{Variant(3LL), Variant(), Variant(2500LL), Variant(2LL), Variant(5LL)}})
            : new zyl::test::VueMemoire({}, {}));
  });
  // Starting at 9 shows that each total was written from the count row rather than left as it was.
  unsigned long long a = 9, b = 9, c = 9;
  ClesTri const parNumero = {{L"numero", metier::tri::Decroissant}};
  // The quote in L'Isle comes back doubled in the recorded text, and the code postal becomes a
  // prefix match (LIKE '95%').
  ot::ListeEnCours(base, L"Rapides - RAM", L"95", L"L'Isle", L"A_1", parNumero);
  // With a page size of 0 no LIMIT or OFFSET appears, even though 20 rows are to be skipped.
  ot::ListeCloturees(base, a, b, c, L"", L"", L"", L"", datetime(L"01/02/2026 00:00:00"), kNulle, 0, 20, {});
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(c, 2500u);
  // Both ends set give a BETWEEN condition, and page 10 with skip 30 gives LIMIT 10 OFFSET 30
  // after the ORDER BY.
  ot::ListeCloturees(base, a, b, c, L"R", L"D", L"N", L"M", datetime(L"01/02/2026 00:00:00"),
                     datetime(L"28/02/2026 23:59:59"), 10, 30, parNumero);
  consignation::ListeDernieres(base, 4);
  // The count is read first: nbconsignation 2 and ot_nb 5 overwrite a and b, as checked at the
  // end. A page of 5 with nothing skipped gives LIMIT 5 with no OFFSET.
  consignation::Liste(base, a, b, L"T", L"R", L"K'1", kNulle, kNulle, 5, 0, {});
  // The same WHERE text is shared by the count query and the page query of the second
  // ListeCloturees.
  std::wstring const cloturees =
      L"\n\tconsignation_datecloture IS NOT NULL AND\n\tconsignation_datecloture BETWEEN '2026-02-01 00:00:00' AND "
      L"'2026-02-28 23:59:59' AND (destinataire_nom ILIKE '%D%' OR referencedestinataire ILIKE '%D%') AND\n\t"
      L"transporteur_nom || ' - ' || tournee_nom ILIKE '%R%' AND\n\t(reference_libelles ILIKE '%N%' OR numero ILIKE "
      L"'%N%' OR EXISTS (SELECT * FROM exp.um WHERE exp.um.idot = vueot.id AND numero ILIKE '%N%')) AND marchandises "
      L"ILIKE '%M%'";
  std::vector<std::wstring> const attendu = {
      L"SELECT * FROM exp.vueot WHERE consignation_datecloture IS NULL AND transporteur_nom || ' - ' || tournee_nom "
      L"ILIKE '%Rapides - RAM%' AND destinataire_codepostal LIKE '95%' AND (destinataire_nom ILIKE '%L''Isle%' OR "
      L"referencedestinataire ILIKE '%L''Isle%') AND reference_libelles ILIKE '%A_1%'\nORDER BY numero DESC;",
      // One end of the period alone sets no date condition; page size 0
      // means every row, whatever is skipped.
      L"SELECT COUNT(*) AS nbot, SUM(um_nb) AS nbum, SUM(poids) AS poidstotal FROM exp.vueot WHERE\n\t"
      L"consignation_datecloture IS NOT NULL;",
      L"SELECT * FROM exp.vueot WHERE\n\tconsignation_datecloture IS NOT NULL;",
      L"SELECT COUNT(*) AS nbot, SUM(um_nb) AS nbum, SUM(poids) AS poidstotal FROM exp.vueot WHERE" + cloturees + L";",
      L"SELECT * FROM exp.vueot WHERE" + cloturees + L"\n\tORDER BY numero DESC LIMIT 10 OFFSET 30;",
      L"SELECT * FROM exp.vueconsignation WHERE datecloture IS NOT NULL ORDER BY datecloture DESC LIMIT 4;",
      L"SELECT COUNT(*) AS nbconsignation, SUM(ot_nb) AS ot_nb FROM exp.vueconsignation WHERE\n\tdatecloture IS NOT "
      L"NULL AND\n\ttransporteur_nom ILIKE '%T%' AND\n\ttournee_nom ILIKE '%R%' AND\n\treference ILIKE '%K''1%';",
      L"SELECT * FROM exp.vueconsignation WHERE\n\tdatecloture IS NOT NULL AND\n\ttransporteur_nom ILIKE '%T%' "
      L"AND\n\ttournee_nom ILIKE '%R%' AND\n\treference ILIKE '%K''1%' LIMIT 5",
  };
  // Each ListeCloturees and Liste call sends its count before its page, so the order of calls
  // fixes the order of the journal.
  EXPECT_EQ(enregistreur->journal(), attendu);
  EXPECT_EQ(a, 2u);
  EXPECT_EQ(b, 5u);
}

// A count that does not come back as one row is an error, and the totals
// keep their values; a sort key that is not an identifier never reaches a
// query.
TEST(ListesEnregistrees, ACountWithoutItsRowAndABadSortKeyRaiseBeforeThePage) {
  boost::shared_ptr<zyl::test::SgbdEnregistreur> enregistreur(new zyl::test::SgbdEnregistreur());
  boost::shared_ptr<bd::Sgbd> const base = enregistreur;
  unsigned long long a = 7, b = 7, c = 7;
  // With no responder set, the count comes back without its single row, and that raises the error.
  Erreur e = erreurDe([&] { ot::ListeCloturees(base, a, b, c, L"", L"", L"", L"", kNulle, kNulle, 0, 0, {}); });
  EXPECT_EQ(e.titre, L"Erreur");
  EXPECT_EQ(e.message, L"La vue doit contenir une ligne.");
  e = erreurDe([&] { consignation::Liste(base, a, b, L"", L"", L"", kNulle, kNulle, 0, 0, {}); });
  EXPECT_EQ(e.message, L"La vue doit contenir une ligne.");
  // 7 + 7 + 7: none of the three totals was written by the failed calls.
  EXPECT_EQ(a + b + c, 21u);
  // Only the two counts were sent, because the page query is never reached after a failed count.
  EXPECT_EQ(enregistreur->journal().size(), 2u);

  ClesTri mauvaises;
  // The key is pushed straight onto the base list, so it is the list functions themselves that
  // must refuse it.
  static_cast<ClesTri::Base&>(mauvaises).push_back({L"numero; x", metier::tri::Croissant});
  // The journal is cleared so that the final check covers only the three calls below.
  enregistreur->oublie();
  for (auto const& appel : std::vector<std::function<void()>>{
           [&] { ot::ListeEnCours(base, L"", L"", L"", L"", mauvaises); },
           [&] { ot::ListeCloturees(base, a, b, c, L"", L"", L"", L"", kNulle, kNulle, 0, 0, mauvaises); },
           [&] { consignation::Liste(base, a, b, L"", L"", L"", kNulle, kNulle, 0, 0, mauvaises); }}) {
    EXPECT_EQ(erreurDe(appel).message, L"Clé de tri invalide : numero; x");
  }
  // Not even a count is sent: the key is refused before any query is built.
  EXPECT_TRUE(enregistreur->journal().empty());
}

class Listes : public BaseExpedition<Listes> {
 protected:
  // Three orders are stored on the default round and share one batch, which is then closed. OUVERT
  // is stored after the closing, so it lands in an open batch of round NORD.
  void SetUp() override {
    BaseExpedition<Listes>::SetUp();
    // Two rounds: three consignees on RAMASSE 1, whose batch is closed
    // then, and one on NORD, left open.
    for (auto const& [nom, cp, poids] : std::vector<std::tuple<std::wstring, std::wstring, int>>{
             {L"L'ISLE GOURMANDE", L"95290", 1000}, {L"BOULANGERIE", L"75011", 2500}, {L"CAVE", L"69003", 750}}) {
      Colis colis;
      colis.destinataire = nom;
      colis.codepostal = cp;
      // Each line has 2 units, so the totals are 6 units and 1000 + 2500 + 750 = 4250.
      colis.lignes = {{L"Vin", L"Quai 1", L"", {L"REF-" + nom.substr(0, 3)}, 2, poids}};
      stocke(colis);
    }
    // The lowest batch id is the one the three orders share.
    consignation::cloture(sgbd_, static_cast<int>(nombre("SELECT min(idconsignation) FROM exp.ot")));
    Colis ouvert;
    ouvert.tournee = L"NORD";
    ouvert.destinataire = L"OUVERT";
    stocke(ouvert);
  }

  // Destination names joined with ';' in the order returned, so a single comparison also checks
  // the sort.
  static std::wstring noms(metier::ListeObjets const& ots) {
    std::wstring texte;
    for (auto const& o : ots) texte += o->get(L"destinataire_nom").Chaine() + L";";
    return texte;
  }
  // Sorted by destinataire_nom ascending, with the carrier and goods filters left empty.
  metier::ListeObjets cloturees(unsigned long long& nbot, unsigned long long& nbum, unsigned long long& poids,
                                std::wstring const& destinataire, std::wstring const& referenceNumero,
                                datetime const& debut, datetime const& fin, unsigned long long page,
                                unsigned long long sauter) {
    return ot::ListeCloturees(sgbd_, nbot, nbum, poids, L"", destinataire, referenceNumero, L"", debut, fin, page,
                              sauter, {{L"destinataire_nom", metier::tri::Croissant}});
  }
};

TEST_F(Listes, ClosedOrdersTotalsMatchTheViewAndCoverEveryPage) {
  unsigned long long nbot = 0, nbum = 0, poids = 0;
  // A page size of 0 returns every row even though 20 are to be skipped, so all three orders come
  // back.
  metier::ListeObjets const tous = cloturees(nbot, nbum, poids, L"", L"", kNulle, kNulle, 0, 20);
  EXPECT_EQ(noms(tous), L"BOULANGERIE;CAVE;L'ISLE GOURMANDE;");
  auto const agregat = execute(
      "SELECT COUNT(*), SUM(um_nb), SUM(poids) FROM exp.vueot WHERE consignation_datecloture IS NOT NULL")[0];
  EXPECT_EQ(std::to_string(nbot), *agregat[0]);
  EXPECT_EQ(std::to_string(nbum), *agregat[1]);
  EXPECT_EQ(std::to_string(poids), *agregat[2]);
  EXPECT_EQ(poids, 4250u);
  EXPECT_EQ(nbum, 6u);

  // One page: the totals stay those of every matching order.
  unsigned long long n2 = 0, u2 = 0, p2 = 0;
  // Page size 1 skipping 1 gives the second name in sorted order; the totals still count all three
  // orders.
  EXPECT_EQ(noms(cloturees(n2, u2, p2, L"", L"", kNulle, kNulle, 1, 1)), L"CAVE;");
  EXPECT_EQ(n2, nbot);
  EXPECT_EQ(p2, poids);

  // A quote in a filter is escaped and matches a quote.
  EXPECT_EQ(noms(cloturees(n2, u2, p2, L"l'isle", L"", kNulle, kNulle, 0, 0)), L"L'ISLE GOURMANDE;");
  EXPECT_EQ(n2, 1u);
  // A unit's number finds its order.
  std::wstring const numero = toUtf16(valeur(
      "SELECT u.numero FROM exp.um u JOIN exp.ot o ON o.id = u.idot JOIN exp.adresse a ON a.id = "
      "o.idadressedestination WHERE a.nom = 'CAVE' LIMIT 1"));
  EXPECT_EQ(noms(cloturees(n2, u2, p2, L"", numero, kNulle, kNulle, 0, 0)), L"CAVE;");
  EXPECT_EQ(noms(cloturees(n2, u2, p2, L"", L"ref-bou", kNulle, kNulle, 0, 0)), L"BOULANGERIE;");
}

TEST_F(Listes, TheClosingPeriodCountsOnlyWithBothEnds) {
  datetime const hier(L"01/01/2000 00:00:00");
  datetime const demain(L"31/12/2099 00:00:00");
  unsigned long long n = 9, u = 9, p = 9;
  // Both ends wide enough to cover the closing date, so all three closed orders match.
  EXPECT_EQ(cloturees(n, u, p, L"", L"", hier, demain, 0, 0).size(), 3u);
  EXPECT_EQ(n, 3u);
  // Start after end matches nothing: null sums read as 0.
  EXPECT_TRUE(cloturees(n, u, p, L"", L"", demain, hier, 0, 0).empty());
  EXPECT_EQ(n + u + p, 0u);
  // A null end drops the date condition, so all three orders match again.
  EXPECT_EQ(cloturees(n, u, p, L"", L"", demain, kNulle, 0, 0).size(), 3u);
}

TEST_F(Listes, OpenOrdersAndBatches) {
  ClesTri const parNom = {{L"destinataire_nom", metier::tri::Croissant}};
  EXPECT_EQ(noms(ot::ListeEnCours(sgbd_, L"", L"", L"", L"", parNom)), L"OUVERT;");
  // The carrier and round filter matches regardless of case.
  EXPECT_EQ(noms(ot::ListeEnCours(sgbd_, L"rapides - nord", L"95", L"ouv", L"", parNom)), L"OUVERT;");
  // BOULANGERIE is in 75011 but its batch is closed, so the list of orders in progress is empty.
  EXPECT_TRUE(ot::ListeEnCours(sgbd_, L"", L"75", L"", L"", parNom).empty());

  unsigned long long nb = 0, nbot = 0;
  // Only the closed RAMASSE 1 batch is counted, and it holds the three orders.
  metier::ListeObjets const lots = consignation::Liste(sgbd_, nb, nbot, L"rapides", L"ramasse", L"", kNulle, kNulle,
                                                       0, 0, {{L"id", metier::tri::Croissant}});
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(nb, 1u);
  EXPECT_EQ(nbot, 3u);
  EXPECT_EQ(consignation::ListeDernieres(sgbd_, 5).size(), 1u);
  EXPECT_TRUE(consignation::ListeDernieres(sgbd_, 0).empty());
  // A negative count reaches the query's LIMIT, which the database refuses.
  EXPECT_THROW(consignation::ListeDernieres(sgbd_, -1), except::BDException);
}

}  // namespace
}  // namespace zyl::quirel::test
