// Handling units: the record's calculated fields and numbering, the label
// selections and print marks, the lists and corrections, and the units
// grouped per order for an INOVERT exchange, on a fresh multi-carrier
// database.
#include "zyl/quirel/exp/um.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zyl/test/Expedition.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

using exp::ot;
using exp::um;
using zyl::test::VueMemoire;

// Builds objects on an SgbdEnregistreur connection, so units can be made without the database; all
// units from unitesDes share one such connection.
boost::shared_ptr<bd::Sgbd> enregistreur() { return boost::shared_ptr<bd::Sgbd>(new zyl::test::SgbdEnregistreur()); }

// Units of these orders, in this order, as a list hands them over.
metier::ListeObjets unitesDes(std::vector<int> const& ordres) {
  // Each unit carries only "idot", which is all that calculePositions reads in these cases.
  auto const base = enregistreur();
  metier::ListeObjets ums;
  for (int const idot : ordres) {
    boost::shared_ptr<metier::Objet> unite(new um(base, false));
    unite->set(L"idot", Variant(idot));
    ums.push_back(unite);
  }
  return ums;
}

// Joins one field of each object as text, separated by commas, so a whole list can be compared in
// one expectation.
std::wstring champ(metier::ListeObjets const& objets, std::wstring const& nom) {
  std::wstring texte;
  for (auto const& objet : objets) {
    if (!texte.empty()) texte += L",";
    texte += objet->get(nom).Chaine();
  }
  return texte;
}

// calculePositions numbers runs of adjacent units with the same idot. For {7,7,9,7}: the first run
// 7,7 gives positions 1,2 with a total of 2, the 9 gives 1 of 1, and the last 7 starts a new run,
// 1 of 1. Every unit's "position" ends up marked as modified.
TEST(UmPositions, EachRunOfOneOrderIsNumberedFromOne) {
  struct Cas {
    std::vector<int> ordres;
    std::wstring positions, totaux;
  };
  // Runs, not orders: units of one order that are not adjacent are
  // numbered apart.
  std::vector<Cas> const cas = {
      {{}, L"", L""},
      {{4}, L"1", L"1"},
      {{7, 7, 9, 7}, L"1,2,1,1", L"2,2,1,1"},
      {{12, 12, 15, 15, 15}, L"1,2,1,2,3", L"2,2,3,3,3"},
  };
  // The empty case checks that an empty list stays empty and the positions step does nothing.
  for (auto const& c : cas) {
    auto ums = unitesDes(c.ordres);
    um::calculePositions(ums);
    EXPECT_EQ(champ(ums, L"position"), c.positions);
    EXPECT_EQ(champ(ums, L"nbumtotal"), c.totaux);
    for (auto const& unite : ums) EXPECT_TRUE(unite->EstModifie(L"position"));
  }
}

// Each case loads one row from memory. The department is the postcode's first two characters
// ("69200" gives "69"); a shorter postcode is kept as it is ("7"), and a missing one gives "". The
// declared value becomes currency: the integer 1250 gives 1250, the real 3.5 gives 350, and a
// missing value gives 0.
TEST(UmChampsCalcules, DepartmentWeightAndOrderAmounts) {
  struct Cas {
    Variant codepostal, poids, valeur;
    std::wstring departement;
    long long montant;
  };
  std::vector<Cas> const cas = {
      {Variant(L"69200"), Variant(2500LL), Variant(1250LL), L"69", 1250},
      {Variant(L"7"), Variant(1000LL), Variant(), L"7", 0},
      {Variant(), Variant(), Variant(3.5), L"", 350},
  };
  for (auto const& c : cas) {
    boost::shared_ptr<um> unite(new um(enregistreur(), false));
    unite->Charge(boost::shared_ptr<bd::Vue>(new VueMemoire(
        {L"destinataire_codepostal", L"poids", L"ot_valeurdeclaree"}, {{c.codepostal, c.poids, c.valeur}})));
    EXPECT_EQ(unite->get(L"destinataire_departement").Chaine(), c.departement);
    // The weight in kg must match metier::PoidsEnKg of the weight read as an integer; for the
    // missing weight this means Entier of an empty Variant.
    EXPECT_EQ(unite->get(L"poidsenkg").Chaine(), metier::PoidsEnKg(Variant(c.poids.Entier())).Chaine());
    EXPECT_EQ(unite->get(L"ot_valeurdeclaree").TypeReel(), Variant::tMonnaie);
    EXPECT_EQ(unite->get(L"ot_valeurdeclaree").Monnaie().Valeur(), c.montant);
    EXPECT_EQ(unite->get(L"ot_contreremboursement").TypeReel(), Variant::tMonnaie);
    EXPECT_FALSE(unite->EstModifie(L"poidsenkg"));
    // The base's "estinactif" is not computed for units.
    EXPECT_FALSE(unite->champExiste(L"estinactif"));
    EXPECT_EQ(unite->Label(), L"");
  }
}

// Each order is stored with one line of n units and a total weight of 1000*n, so each unit weighs
// 1000, as the correction test reads back.
class Etiquettes : public BaseExpedition<Etiquettes> {
 protected:
  // An order of n units, of one line.
  int ordre(std::wstring const& destinataire, int n, Colis colis = {}) {
    colis.destinataire = destinataire;
    colis.lignes = {{L"Vin", L"Quai", L"", {}, n, 1000 * n}};
    return stocke(colis);
  }
  // "position/nbumtotal" of each unit, as a label reads them.
  static std::wstring rangs(metier::ListeObjets const& ums) {
    std::wstring texte;
    for (auto const& unite : ums) {
      if (!texte.empty()) texte += L",";
      texte += unite->get(L"position").Chaine() + L"/" + unite->get(L"nbumtotal").Chaine();
    }
    return texte;
  }
  // Unit ids, comma-separated, in the same form as colonne(), so lists can be compared to queries.
  static std::string ids(metier::ListeObjets const& ums) {
    std::string texte;
    for (auto const& unite : ums) texte += (texte.empty() ? "" : ",") + std::to_string(unite->get(L"id").Entier());
    return texte;
  }
};

// Positions count across the whole order, not only across the units selected. 90000000400012 is
// the SIRET the fixture's orders are stored under.
TEST_F(Etiquettes, UnitsToPrintAreNumberedAmongTheWholeOrder) {
  int const douze = ordre(L"DOUZE", 2);
  int const quinze = ordre(L"QUINZE", 3);
  auto const tous = um::nonImprimes(sgbd_, std::wstring(L"90000000400012"));
  EXPECT_EQ(champ(tous, L"position"), L"1,2,1,2,3");
  EXPECT_EQ(champ(tous, L"nbumtotal"), L"2,2,3,3,3");
  EXPECT_EQ(champ(tous, L"idot"), std::to_wstring(douze) + L"," + std::to_wstring(douze) + L"," +
                                      std::to_wstring(quinze) + L"," + std::to_wstring(quinze) + L"," +
                                      std::to_wstring(quinze));
  // No SIRET: every carrier; another carrier's SIRET: none of these.
  EXPECT_EQ(um::nonImprimes(sgbd_, std::wstring()).size(), 5u);
  EXPECT_TRUE(um::nonImprimes(sgbd_, std::wstring(L"11111111111111")).empty());

  // Units 1, 2 and 4 of five already printed.
  int const cinq = ordre(L"CINQ", 5);
  std::string const c = std::to_string(cinq);
  // Stamps the first two units by id and the fourth. The third and fifth keep their ranks 3/5 and
  // 5/5, both when selected by order and when selected by SIRET.
  execute("UPDATE exp.um SET dateimpression = now() WHERE id IN (SELECT id FROM exp.um WHERE idot = " + c +
          " ORDER BY id LIMIT 2) OR id = (SELECT id FROM exp.um WHERE idot = " + c + " ORDER BY id OFFSET 3 LIMIT 1)");
  auto const parOrdre = um::nonImprimes(sgbd_, cinq);
  EXPECT_EQ(champ(parOrdre, L"position"), L"3,5");
  EXPECT_EQ(champ(parOrdre, L"nbumtotal"), L"5,5");
  auto const parSiret = um::nonImprimes(sgbd_, std::wstring(L"90000000400012"));
  // 7 = the 2 + 3 units of the first two orders, plus CINQ's 2 unprinted units, which come last.
  ASSERT_EQ(parSiret.size(), 7u);
  EXPECT_EQ(champ({parSiret[5], parSiret[6]}, L"position"), L"3,5");
  EXPECT_EQ(champ({parSiret[5], parSiret[6]}, L"nbumtotal"), L"5,5");

  // Units of a closed batch are no longer to print by SIRET, still by order.
  execute("UPDATE exp.consignation SET datecloture = now()");
  // Closing every batch removes units from the SIRET selection, but the by-order selection still
  // returns CINQ's two units.
  EXPECT_TRUE(um::nonImprimes(sgbd_, std::wstring(L"90000000400012")).empty());
  EXPECT_EQ(um::nonImprimes(sgbd_, cinq).size(), 2u);
}

// A driver reads a label's "N/M" as unit N of the M of its order. A unit
// grouped onto an order whose first two units were printed is its third of
// three in every label selection (it read "1/1"), and the selection by
// reference counts the units of the order without that reference.
TEST_F(Etiquettes, AUnitGroupedOntoAPrintedOrderKeepsItsPlaceInEveryLabelSelection) {
  // GROUPE is stored with two units, and both are stamped. Storing GROUPE again with a "CMD"
  // reference groups a third unit onto the same order. AUTRE then adds one unit without a
  // reference and one with "CMD".
  Colis groupe;
  groupe.destinataire = L"GROUPE";
  groupe.lignes = {{L"Vin", L"Quai", L"", {}, 2, 2000}};
  int const g = stocke(groupe);
  execute("UPDATE exp.um SET dateimpression = now() WHERE idot = " + std::to_string(g));
  groupe.lignes = {{L"Vin", L"Quai", L"", {L"CMD"}, 1, 1000}};
  ASSERT_EQ(stocke(groupe), g) << "grouped onto the printed order";
  Colis autre;
  autre.destinataire = L"AUTRE";
  autre.lignes = {{L"Eau", L"Quai", L"", {}, 1, 1000}, {L"Eau", L"Quai", L"", {L"CMD"}, 1, 1000}};
  ASSERT_GT(stocke(autre), g);

  // The expected ids are every unprinted unit in order, then id order: GROUPE's third unit, then
  // AUTRE's two.
  std::string const aImprimer = colonne("SELECT id FROM exp.um WHERE dateimpression IS NULL ORDER BY idot, id");
  // Only the unprinted units that carry some reference: GROUPE's third unit and AUTRE's second.
  std::string const parReference = colonne(
      "SELECT id FROM exp.um WHERE dateimpression IS NULL AND id IN (SELECT idum FROM exp.reference) "
      "ORDER BY idot, id");
  struct Cas {
    char const* selection;
    std::function<metier::ListeObjets()> liste;
    std::string ids;
    std::wstring rangs;
  };
  // In every selection the grouped unit reads 3/3. Selected by reference, AUTRE's second unit
  // still reads 2/2, because its sibling without a reference still counts toward the total.
  Cas const cas[] = {
      {"nonImprimes by SIRET", [&] { return um::nonImprimes(sgbd_, std::wstring(L"90000000400012")); }, aImprimer,
       L"3/3,1/2,2/2"},
      {"nonImprimes, every carrier", [&] { return um::nonImprimes(sgbd_, std::wstring()); }, aImprimer,
       L"3/3,1/2,2/2"},
      {"ListeAImprimer", [&] { return um::ListeAImprimer(sgbd_, false); }, aImprimer, L"3/3,1/2,2/2"},
      {"ListeAImprimer without RETOUR", [&] { return um::ListeAImprimer(sgbd_, true); }, aImprimer, L"3/3,1/2,2/2"},
      {"ListeAImprimer by reference", [&] { return um::ListeAImprimer(sgbd_, L"CMD", false); }, parReference,
       L"3/3,2/2"},
      {"ListeAImprimer by reference without RETOUR", [&] { return um::ListeAImprimer(sgbd_, L"CMD", true); },
       parReference, L"3/3,2/2"},
  };
  for (Cas const& c : cas) {
    metier::ListeObjets const ums = c.liste();
    EXPECT_EQ(ids(ums), c.ids) << c.selection;
    EXPECT_EQ(rangs(ums), c.rangs) << c.selection;
    // The fields of any list of units, nothing of how they were chosen.
    ASSERT_FALSE(ums.empty()) << c.selection;
    // Whatever the selection, the units carry the same field names as um::Liste gives.
    EXPECT_EQ(ums.front()->NomsChamps(), um::Liste(sgbd_, g).front()->NomsChamps()) << c.selection;
  }
}

// Order r is on round "RETOUR", p has two units referenced REF'1 on the default round, and q is on
// "Retour". Excluding the return round drops only r, because only the exact upper-case name
// counts.
TEST_F(Etiquettes, TheReturnRoundIsLeftOutOnRequest) {
  Colis retour;
  retour.tournee = L"RETOUR";
  int const r = ordre(L"RETOUR CLIENT", 1, retour);
  Colis ramasse;
  ramasse.lignes = {{L"Vin", L"Quai", L"", {L"REF'1"}, 2, 10}};
  ramasse.destinataire = L"RAMASSE";
  int const p = stocke(ramasse);
  Colis presque;
  presque.tournee = L"Retour";
  int const q = ordre(L"PRESQUE", 1, presque);

  auto const avec = um::ListeAImprimer(sgbd_, false);
  EXPECT_EQ(champ(avec, L"idot"),
            std::to_wstring(r) + L"," + std::to_wstring(p) + L"," + std::to_wstring(p) + L"," + std::to_wstring(q));
  EXPECT_EQ(champ(avec, L"position"), L"1,1,2,1");
  EXPECT_EQ(champ(avec, L"nbumtotal"), L"1,2,2,1");
  auto const sans = um::ListeAImprimer(sgbd_, true);
  EXPECT_EQ(champ(sans, L"idot"), std::to_wstring(p) + L"," + std::to_wstring(p) + L"," + std::to_wstring(q));

  // By reference, a quote included.
  EXPECT_EQ(um::ListeAImprimer(sgbd_, L"REF'1", false).size(), 2u);
  EXPECT_EQ(um::ListeAImprimer(sgbd_, L"REF'1", true).size(), 2u);
  EXPECT_TRUE(um::ListeAImprimer(sgbd_, L"REF", false).empty());
  // Once r's unit also carries REF'1, the count without exclusion rises to 3, while excluding
  // RETOUR still gives 2.
  execute("INSERT INTO exp.reference(idum, libelle) SELECT id, 'REF''1' FROM exp.um WHERE idot = " + std::to_string(r));
  EXPECT_EQ(um::ListeAImprimer(sgbd_, L"REF'1", false).size(), 3u);
  EXPECT_EQ(um::ListeAImprimer(sgbd_, L"REF'1", true).size(), 2u);
}

TEST_F(Etiquettes, PrintMarksTakeTheServersTimeAndOnlyTheListedUnits) {
  ordre(L"UN", 2);
  Colis quote;
  // A SIRET and a carrier name with quotes put the order under a second carrier. Selecting by that
  // SIRET finds only this order, so the quote is passed through escaping intact.
  quote.siret = L"123'4567890123";
  quote.transporteur = L"L'EXPRESS";
  int const autre = ordre(L"DEUX", 1, quote);
  auto const cote = um::nonImprimes(sgbd_, std::wstring(L"123'4567890123"));
  ASSERT_EQ(cote.size(), 1u);
  EXPECT_EQ(cote[0]->get(L"idot").Entier(), autre);
  EXPECT_EQ(cote[0]->get(L"transporteur_siret").Chaine(), L"123'4567890123");

  auto const liste = um::nonImprimes(sgbd_, std::wstring(L"90000000400012"));
  ASSERT_EQ(liste.size(), 2u);
  // The server-clock readings just before and after bracket the stamp, which shows it uses the
  // server's time. Only the listed unit is stamped, and the in-memory object keeps an empty date.
  std::string const avant = valeur("SELECT clock_timestamp()::timestamp");
  um::AffecteDateImpression({liste[0]});
  std::string const apres = valeur("SELECT clock_timestamp()::timestamp");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um WHERE dateimpression BETWEEN '" + avant + "' AND '" + apres + "'"),
            "1");
  EXPECT_EQ(valeur("SELECT id FROM exp.um WHERE dateimpression IS NOT NULL"), ids({liste[0]}));
  EXPECT_TRUE(liste[0]->get(L"dateimpression").DateTime().EstNulle());
  // Stamped again later: the later time.
  std::string const premiere = valeur("SELECT dateimpression FROM exp.um WHERE dateimpression IS NOT NULL");
  // Stamping the same unit again replaces the date with a later one; it does not keep the first.
  um::AffecteDateImpression({liste[0]});
  EXPECT_EQ(valeur("SELECT dateimpression > '" + premiere + "' FROM exp.um WHERE dateimpression IS NOT NULL"), "t");
  EXPECT_EQ(um::nonImprimes(sgbd_, std::wstring(L"90000000400012")).size(), 1u);

  // A claim stamps only what no one stamped, and gives it in the list's
  // order; a rolled back claim gives it back.
  sgbd_->BeginTransaction();
  EXPECT_EQ(ids(um::reserveImpression(liste)), ids({liste[1]}));
  sgbd_->Rollback();
  EXPECT_EQ(ids(um::reserveImpression({liste[1], liste[0]})), ids({liste[1]}));
  EXPECT_TRUE(um::reserveImpression(liste).empty());
  EXPECT_TRUE(um::nonImprimes(sgbd_, std::wstring(L"90000000400012")).empty());
}

TEST_F(Etiquettes, ListsOfUnitsAndCorrections) {
  int const a = ordre(L"A", 3);
  int const b = ordre(L"B", 1);
  // By order, units come numbered within their order; the id -1 gives an empty list.
  auto const parOrdre = um::Liste(sgbd_, a);
  EXPECT_EQ(champ(parOrdre, L"position"), L"1,2,3");
  EXPECT_EQ(champ(parOrdre, L"nbumtotal"), L"3,3,3");
  EXPECT_TRUE(um::Liste(sgbd_, -1).empty());

  auto const ordres =
      ot::ListeConsignation(sgbd_, static_cast<int>(nombre("SELECT max(idconsignation) FROM exp.ot")), L"id");
  // Given a list of orders, the units come in id order and without the "position" field.
  auto const parOrdres = um::Liste(sgbd_, ordres);
  EXPECT_EQ(ids(parOrdres), colonne("SELECT id FROM exp.um ORDER BY id"));
  EXPECT_FALSE(parOrdres[0]->champExiste(L"position"));

  execute("UPDATE exp.um SET dateimpression = now() WHERE idot = " + std::to_string(b));
  // ListeEnCours still includes order B's unit after it was stamped. It gives "position" and
  // "nbum", but not "nbumtotal".
  auto const enCours = um::ListeEnCours(sgbd_);
  EXPECT_EQ(champ(enCours, L"position"), L"1,2,3,1");
  EXPECT_EQ(champ(enCours, L"nbum"), L"3,3,3,1");
  EXPECT_FALSE(enCours[0]->champExiste(L"nbumtotal"));

  // The corrections change only the database rows. The loaded objects keep their old values, as
  // the 1000 read back shows.
  um::corrigePoids({parOrdre[0], parOrdre[2]}, 2500);
  EXPECT_EQ(colonne("SELECT poids FROM exp.um WHERE idot = " + std::to_string(a) + " ORDER BY id"), "2500,1000,2500");
  EXPECT_EQ(parOrdre[0]->get(L"poids").Entier(), 1000);
  um::corrigeMarchandise({parOrdre[1]}, L"Vin d'Alsace");
  EXPECT_EQ(colonne("SELECT marchandise FROM exp.um WHERE idot = " + std::to_string(a) + " ORDER BY id"),
            "Vin,Vin d'Alsace,Vin");

  // Removing one unit of order A leaves 3 units and both orders.
  um::eraseListe(sgbd_, {parOrdre[0]});
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "3");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "2");
}

// numeroOT returns false and leaves the output text unchanged for an unknown bar code. For a bar
// code containing a quote, it returns true and writes the order's number.
TEST_F(Etiquettes, TheOrderNumberOfAParcelIsFoundByItsBarCode) {
  Colis colis;
  colis.lignes = {{L"Vin", L"Quai", L"3760'0001", {}, 1, 10}};
  int const id = stocke(colis);
  std::wstring numero = L"inchangé";
  EXPECT_FALSE(um::numeroOT(sgbd_, L"INCONNU", numero));
  EXPECT_EQ(numero, L"inchangé");
  EXPECT_TRUE(um::numeroOT(sgbd_, L"3760'0001", numero));
  EXPECT_EQ(toUtf8(numero), valeur("SELECT numero FROM exp.ot WHERE id = " + std::to_string(id)));
}

// VIDE has no units. The orders are passed in descending id order, yet the map is keyed by order
// id in ascending order and leaves out orders that have no units. Within an order, units follow
// unit id. The units carry weight in kg and no "id" field, and an empty input gives an empty map.
TEST_F(Etiquettes, UnitsForAnInovertExchangeAreGroupedByOrderId) {
  int const petit = ordre(L"PETIT", 1);
  Colis deuxLignes;
  deuxLignes.destinataire = L"GRAND";
  deuxLignes.lignes = {{L"Vin", L"Quai", L"C1", {}, 1, 1000}, {L"Eau", L"Quai", L"C2", {}, 1, 2000}};
  int const grand = stocke(deuxLignes);
  int const vide = ordre(L"VIDE", 0);
  auto const ordres =
      ot::ListeConsignation(sgbd_, static_cast<int>(nombre("SELECT max(idconsignation) FROM exp.ot")), L"id DESC");
  ASSERT_EQ(ordres.size(), 3u);
  auto const parOrdre = um::umPourInovert(ordres);
  ASSERT_EQ(parOrdre.size(), 2u);
  EXPECT_EQ(parOrdre.begin()->first, petit);
  EXPECT_EQ(parOrdre.rbegin()->first, grand);
  EXPECT_EQ(parOrdre.count(vide), 0u);
  auto const& unites = parOrdre.at(grand);
  ASSERT_EQ(unites.size(), 2u);
  // By unit id within an order.
  EXPECT_EQ(champ(unites, L"codebarres"), L"C1,C2");
  EXPECT_EQ(champ(unites, L"marchandise"), L"Vin,Eau");
  EXPECT_EQ(champ(unites, L"poidsenkg"), L"1 kg,2 kg");
  EXPECT_EQ(champ(unites, L"idot"), std::to_wstring(grand) + L"," + std::to_wstring(grand));
  EXPECT_FALSE(unites[0]->champExiste(L"id"));
  EXPECT_TRUE(um::umPourInovert({}).empty());
}

}  // namespace
}  // namespace zyl::quirel::test
