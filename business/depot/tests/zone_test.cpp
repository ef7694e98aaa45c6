// Zones, cities and closing-time slots of rounds: labels, the statements
// with every quoted text escaped, zones created once, the overlap search
// without regard to accents, the served cities, and the move of a zone to
// another round with its own transaction.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/tournee.h"
#include "zyl/dossan/ville.h"
#include "zyl/dossan/zone.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::tournee;
using dossan::ville;
using dossan::zone;
using Objets = std::vector<boost::shared_ptr<metier::Objet>>;

// A zone of the given parts (country, department, postcode, city, street,
// number); parts left out are not set at all.
boost::shared_ptr<metier::Objet> uneZone(boost::shared_ptr<bd::Sgbd> const& base,
                                         std::vector<std::wstring> const& parties) {
  // The names follow the order of the parts, so the index of a part picks its column. An empty
  // part is skipped, so that column is never set on the zone.
  static wchar_t const* const noms[] = {L"pays", L"departement", L"codepostal", L"ville", L"rue", L"numero"};
  auto z = boost::make_shared<zone>(base, true);
  for (std::size_t i = 0; i < parties.size(); ++i) {
    if (!parties[i].empty()) z->set(noms[i], parties[i]);
  }
  return z;
}

// As the cases show, a department replaces the country ("Dpt : 69"). A postcode brings " - " and
// the postcode with the city. A number is shown only when there is a street. A label without a
// postcode ends with a space.
TEST(Zone, Labels) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  struct Cas {
    std::vector<std::wstring> parties;
    std::wstring label;
  };
  for (Cas const& cas : std::vector<Cas>{
           {{L"FR", L"", L"69003", L"LYON", L"RUE DE LA REPUBLIQUE", L"12"}, L"FR - 69003 LYON, 12 RUE DE LA REPUBLIQUE"},
           {{L"FR", L"69", L"69003", L"LYON"}, L"Dpt : 69 - 69003 LYON"},
           {{L"FR", L"69"}, L"Dpt : 69 "},
           {{L"FR"}, L"FR "},
           {{L"FR", L"", L"", L"LYON", L"", L"12"}, L"FR LYON"},
           {{L"FR", L"", L"", L"LYON", L"QUAI"}, L"FR LYON, QUAI"},
       }) {
    EXPECT_EQ(uneZone(base, cas.parties)->Label(), cas.label);
  }
  // A city's label is its postcode, a space, then the city name.
  EXPECT_EQ(zone(base, false).NomType(), L"zone");
  ville v(base, false);
  v.set(L"codepostal", L"69003");
  v.set(L"ville", L"LYON");
  EXPECT_EQ(v.Label(), L"69003 LYON");
  EXPECT_EQ(v.NomType(), L"ville");
}

// AjouteZone inserts the zone with ON CONFLICT DO NOTHING, then links it by matching all six
// columns, an unset column as ''. The country is always in the INSERT, as '' when unset, while
// other unset parts are left out.
TEST(ZoneEnregistre, Instructions) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  tournee t(base, false);
  t.set(L"id", 3);
  t.AjouteZone(L"[08:00,12:00)", uneZone(base, {L"FR"}));
  t.AjouteZone(L"[08:00,12:00)", uneZone(base, {L"", L"", L"69210", L"L'ARBRESLE", L"RUE DE L'EGLISE"}));
  // The ids come out ascending: {9, 4} gives IN (4, 9).
  t.SupprimeZone(L"[08:00,12:00)", {9, 4});
  // SupprimeVilles also deletes from zonetournee, with the same IN list form.
  t.SupprimeVilles(L"[08:00,12:00)", {4});
  tournee lien(base, false);
  lien.set(L"tournee_id", 5);
  lien.set(L"zone_id", 6);
  lien.set(L"plagecloture", L"[08:00:00,12:00:00)");
  // The link object names its own round, zone and slot, which are taken as written.
  lien.SupprimeVillePlage();
  tournee::changePlage(base, 3, L"[08:00,12:00)", L"[09:00,12:00)");
  tournee::supprimePlage(base, 3, L"[09:00,12:00)");
  tournee::dupliquerPlage(base, 3, L"[08:00,12:00)", L"[14:00,18:00)");
  // The slot is matched by overlap (&&). Country and number are compared without case, city and
  // street without case or accents, and department and postcode exactly. Parts not set are
  // compared with ''.
  tournee::ChercheZone(base, L"[10:00,14:00)", L"Livraison", uneZone(base, {L"fr", L"", L"42000", L"Saint-Étienne"}));
  zone::Liste(base, 3, L"[08:00,12:00)", L"");
  // The filter is wrapped in % on both sides (a trailing %% follows the user's own %), its
  // apostrophe is doubled, and it is unaccented like the concatenated columns.
  zone::Liste(base, 3, L"[08:00,12:00)", L"l'arbresle%");
  ville::Liste(base, 3, L"[08:00,12:00)", L"");
  // For cities the filter is matched against postcode and city only, with no UNACCENT.
  ville::Liste(base, 3, L"[08:00,12:00)", L"l'a_b");
  tournee::ListeVillesAffectees(base);
  std::vector<std::wstring> const attendu = {
      L"INSERT INTO tournee.zone(pays)\nVALUES('FR')\nON CONFLICT DO NOTHING;"
      L"\nINSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)"
      L"\nSELECT zone.id, '[08:00,12:00)', 3 FROM tournee.zone"
      L"\nWHERE pays = 'FR' AND departement = '' AND codepostal = '' AND ville = '' AND rue = '' AND numero = '';\n",
      L"INSERT INTO tournee.zone(pays, codepostal, ville, rue)\nVALUES('', '69210', 'L''ARBRESLE', 'RUE DE L''EGLISE')"
      L"\nON CONFLICT DO NOTHING;"
      L"\nINSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)"
      L"\nSELECT zone.id, '[08:00,12:00)', 3 FROM tournee.zone"
      L"\nWHERE pays = '' AND departement = '' AND codepostal = '69210' AND ville = 'L''ARBRESLE' AND rue = 'RUE DE "
      L"L''EGLISE' AND numero = '';\n",
      L"DELETE FROM tournee.zonetournee\nWHERE idtournee = 3\nAND plagecloture = '[08:00,12:00)'\nAND idzone IN (4, 9);",
      L"DELETE FROM tournee.zonetournee\nWHERE idtournee = 3\nAND plagecloture = '[08:00,12:00)'\nAND idzone IN (4);",
      L"DELETE FROM tournee.zonetournee\nWHERE idtournee = 5\nAND plagecloture = '[08:00:00,12:00:00)'\nAND idzone = 6;",
      L"UPDATE tournee.zonetournee SET plagecloture = '[09:00,12:00)' WHERE idtournee = 3 AND plagecloture = "
      L"'[08:00,12:00)';",
      L"DELETE FROM tournee.zonetournee WHERE plagecloture = '[09:00,12:00)' AND idtournee = 3;",
      L"INSERT INTO tournee.zonetournee(idzone, plagecloture, idtournee)\nSELECT idzone, '[14:00,18:00)', idtournee "
      L"FROM tournee.zonetournee\nWHERE idtournee = 3 AND plagecloture = '[08:00,12:00)';",
      L"SELECT *, tournee_groupe AS groupe, tournee_nom AS nom FROM tournee.vuezonetournee WHERE plagecloture && "
      L"'[10:00,14:00)' AND tournee_type = 'Livraison'::tournee.type AND LOWER(pays) = LOWER('fr') AND departement = "
      L"'' AND codepostal = '42000' AND LOWER(UNACCENT(ville)) = LOWER(UNACCENT('Saint-Étienne')) AND "
      L"LOWER(UNACCENT(rue)) = LOWER(UNACCENT('')) AND LOWER(numero) = LOWER('');",
      L"SELECT tournee.zone.* FROM tournee.zonetournee\nJOIN tournee.zone ON zone.id = zonetournee.idzone"
      L"\nWHERE idtournee = 3\n AND plagecloture = '[08:00,12:00)'"
      L"\nORDER BY departement, codepostal, ville, rue, numero;",
      L"SELECT tournee.zone.* FROM tournee.zonetournee\nJOIN tournee.zone ON zone.id = zonetournee.idzone"
      L"\nWHERE idtournee = 3\n AND plagecloture = '[08:00,12:00)'"
      L"\nAND pays || ' ' || departement || ' ' || codepostal || ' ' || UNACCENT(ville) || ' ' || numero || ' ' || "
      L"UNACCENT(rue)  ILIKE UNACCENT('%l''arbresle%%')"
      L"\nORDER BY departement, codepostal, ville, rue, numero;",
      L"SELECT tournee.ville.* FROM tournee.villetournee\nJOIN tournee.ville ON ville.id = villetournee.idville"
      L"\nWHERE idtournee = 3\n AND plagecloture = '[08:00,12:00)'\nORDER BY codepostal, ville;",
      L"SELECT tournee.ville.* FROM tournee.villetournee\nJOIN tournee.ville ON ville.id = villetournee.idville"
      L"\nWHERE idtournee = 3\n AND plagecloture = '[08:00,12:00)'\nAND codepostal || ' ' || ville ILIKE '%l''a_b%'"
      L"\nORDER BY codepostal, ville;",
      L"SELECT UNACCENT(ville) as ville_sans_accent, * FROM tournee.vuezonetournee",
  };
  // The whole list is compared, so any change of spacing or line breaks in a statement fails this
  // test.
  EXPECT_EQ(base->journal(), attendu);
}

// The move is one text, which joins the caller's transaction; it needs a
// zone and a round.
TEST(ZoneEnregistre, ReaffectationRefusee) {
  // The texts are only recorded, so the structure of each refusal is checked without a server.
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  auto destination = boost::make_shared<tournee>(base, false);
  destination->set(L"id", 2);
  auto lien = boost::make_shared<tournee>(base, false);
  lien->set(L"zone_id", 8);
  // Holds, in this order, the destination round, the links whose zones move, and the new slot.
  zone::zoneAReaffecter zar{destination, {lien}, L"[08:00,12:00)"};

  // With a transaction already open, the move adds no BEGIN or COMMIT of its own: the journal
  // shows only the caller's BEGIN.
  base->BeginTransaction();
  tournee::reaffecteZone(base, zar);
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{L"BEGIN", L"DELETE FROM tournee.zonetournee WHERE idzone = 8;\nINSERT INTO "
                                                 L"tournee.zonetournee (idzone, idtournee, plagecloture) VALUES (8, 2, "
                                                 L"'[08:00,12:00)');\n"}));
  // The journal is emptied after the rollback, so that the next checks see only what the refusals
  // send.
  base->Rollback();
  base->oublie();

  zone::zoneAReaffecter sansZone{destination, {}, L"[08:00,12:00)"};
  // No link: the move is refused and nothing is sent.
  EXPECT_EQ(refus([&] { tournee::reaffecteZone(base, sansZone); }), L"Aucune zone à réaffecter");
  zone::zoneAReaffecter sansTournee{nullptr, {lien}, L"[08:00,12:00)"};
  // No destination round: a refusal of its own.
  EXPECT_EQ(refus([&] { tournee::reaffecteZone(base, sansTournee); }), L"Aucune tournée à qui réaffecter la zone");
  lien->set(L"zone_id", L"8; DELETE FROM lv");
  // A zone id that is not a number fails when it is read as an integer, before any text is built.
  EXPECT_THROW(tournee::reaffecteZone(base, zar), except::VariantException);
  EXPECT_TRUE(base->journal().empty());

  lien->set(L"zone_id", 8);
  // A slot with an apostrophe is kept in its quotes, the apostrophe doubled. Outside a transaction
  // the journal shows the single text with no BEGIN around it.
  zar.plage = L"[08:00,12:00)'";
  tournee::reaffecteZone(base, zar);
  EXPECT_EQ(base->journal(),
            std::vector<std::wstring>{
                L"DELETE FROM tournee.zonetournee WHERE idzone = 8;\nINSERT INTO tournee.zonetournee (idzone, "
                L"idtournee, plagecloture) VALUES (8, 2, '[08:00,12:00)''');\n"});
}

// Same start as the round tests: the shared database begins each test without rounds, zones or
// cities.
class Zones : public AvecDepot<Zones> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    execute("DELETE FROM tournee.tournee; DELETE FROM tournee.zone; DELETE FROM tournee.ville");
  }
  // The id that insert() returns is set back on the round, so that AjouteZone and later calls link
  // to the row written.
  boost::shared_ptr<tournee> uneTournee(std::wstring const& nom, std::wstring const& type = L"Livraison") {
    auto t = boost::make_shared<tournee>(sgbd_, true);
    t->set(L"nom", nom);
    t->set(L"groupe", L"G");
    t->set(L"type", type);
    t->set(L"id", t->insert());
    return t;
  }
  static std::string id(tournee const& t) { return std::to_string(t.get(L"id").Entier()); }
  // With the default condition, every link of every round is counted.
  static int liens(std::string const& condition = "true") {
    return compte("SELECT count(*) FROM tournee.zonetournee WHERE " + condition);
  }
};

TEST_F(Zones, UneZoneEstCreeeUneFois) {
  auto const t = uneTournee(L"T1");
  auto const pays = uneZone(sgbd_, {L"FR"});
  t->AjouteZone(L"[08:00,12:00)", pays);
  // The second call finds the zone through ON CONFLICT DO NOTHING and adds no zone row, but it
  // links it a second time.
  t->AjouteZone(L"[08:00,12:00)", pays);
  EXPECT_EQ(compte("SELECT count(*) FROM tournee.zone"), 1);
  EXPECT_EQ(valeur("SELECT pays || '|' || departement || '|' || codepostal || '|' || ville || '|' || rue || '|' || "
                   "numero FROM tournee.zone"),
            "FR|||||");
  // The link is inserted again: the database keeps twins.
  EXPECT_EQ(liens(), 2);
  // The slot as written and as the server writes it are one slot.
  EXPECT_EQ(tournee::ListePlages(sgbd_, static_cast<int>(t->get(L"id").Entier())),
            std::set<std::wstring>{L"[08:00:00,12:00:00)"});
  // Listing with the slot in the server's form matches the slot written in short form.
  auto const zones = zone::Liste(sgbd_, static_cast<int>(t->get(L"id").Entier()), L"[08:00:00,12:00:00)", L"");
  // One row per link: the twin link shows the zone twice.
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0]->Label(), L"FR ");
  // Both rows carry the one zone id.
  EXPECT_EQ(zones[1]->get(L"id").Entier(), zones[0]->get(L"id").Entier());

  Objets suivantes = {uneZone(sgbd_, {L"FR", L"", L"69210", L"L'ARBRESLE", L"RUE DE L'ÉGLISE", L"2"}),
                      uneZone(sgbd_, {L"FR", L"69"})};
  t->AjouteZones(L"[08:00,12:00)", suivantes);
  // The two new zones make three rows; the country-only zone is not written again.
  EXPECT_EQ(compte("SELECT count(*) FROM tournee.zone"), 3);
  // A search text with an apostrophe, without accents, in lower case.
  int const idt = static_cast<int>(t->get(L"id").Entier());
  // The search runs ILIKE over the unaccented parts, so "eglise" finds "ÉGLISE", "_" stands for
  // any one character (here the apostrophe), and the user's own "%" is kept.
  for (std::wstring const recherche : {L"l'arbresle", L"rue de l'eglise", L"69210 L_ARB", L"%arbr%"}) {
    auto const trouvees = zone::Liste(sgbd_, idt, L"[08:00,12:00)", recherche);
    ASSERT_EQ(trouvees.size(), 1u) << toUtf8(recherche);
    EXPECT_EQ(trouvees[0]->Label(), L"FR - 69210 L'ARBRESLE, 2 RUE DE L'ÉGLISE");
  }
  EXPECT_EQ(zone::Liste(sgbd_, idt, L"[08:00,12:00)", L"lyon").size(), 0u);
  // Another slot of the same round has no zones.
  EXPECT_EQ(zone::Liste(sgbd_, idt, L"[14:00,18:00)", L"").size(), 0u);
  // The order: department first (the empty one before "69").
  auto const toutes = zone::Liste(sgbd_, idt, L"[08:00,12:00)", L"");
  // Four rows: the twin link, the street zone and the department zone.
  ASSERT_EQ(toutes.size(), 4u);
  EXPECT_EQ(toutes.back()->Label(), L"Dpt : 69 ");
}

TEST_F(Zones, VillesDUneTournee) {
  auto const t = uneTournee(L"T1");
  std::string const idt = id(*t);
  // VILLEURBANNE is written but not linked, so it must not be listed.
  execute("INSERT INTO tournee.ville (codepostal, ville) VALUES ('69210', 'L''ARBRESLE'), ('69003', 'LYON'), "
          "('69100', 'VILLEURBANNE')");
  execute("INSERT INTO tournee.villetournee (idville, idtournee, plagecloture) SELECT id, " + idt +
          ", '[08:00,12:00)' FROM tournee.ville WHERE ville <> 'VILLEURBANNE'");
  auto const villes = ville::Liste(sgbd_, std::stoi(idt), L"[08:00,12:00)", L"");
  ASSERT_EQ(villes.size(), 2u);
  // Ordered by postcode: 69003 comes before 69210.
  EXPECT_EQ(villes[0]->Label(), L"69003 LYON");
  EXPECT_EQ(villes[1]->Label(), L"69210 L'ARBRESLE");
  auto const arbresle = ville::Liste(sgbd_, std::stoi(idt), L"[08:00,12:00)", L"l'arbresle");
  ASSERT_EQ(arbresle.size(), 1u);
  EXPECT_EQ(arbresle[0]->Label(), L"69210 L'ARBRESLE");
  // The same round in another slot has no cities.
  EXPECT_TRUE(ville::Liste(sgbd_, std::stoi(idt), L"[14:00,18:00)", L"").empty());
}

TEST_F(Zones, RechercheDesChevauchements) {
  auto const t1 = uneTournee(L"T1");
  auto const e1 = uneTournee(L"E1", L"Enlèvement");
  // Both rounds link the same zone row, which was created once.
  t1->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"42000", L"SAINT-ÉTIENNE"}));
  e1->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"42000", L"SAINT-ÉTIENNE"}));
  // A second zone of the same city, this one with a street.
  t1->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"42000", L"SAINT-ÉTIENNE", L"RUE D'ARMÉNIE"}));
  struct Cas {
    std::wstring plage, type;
    std::vector<std::wstring> zone;
    std::size_t trouves;
  };
  // Half-open slots: [12:00,14:00) only touches [08:00,12:00) and does not overlap it. "42 000"
  // fails the exact postcode match, and department "42" fails against the stored ''. Without a
  // street only the city zone matches (rue = ''), so one link is found, not two.
  for (Cas const& cas : std::vector<Cas>{
           {L"[10:00,14:00)", L"Livraison", {L"fr", L"", L"42000", L"Saint-Etienne"}, 1},
           {L"[12:00,14:00)", L"Livraison", {L"fr", L"", L"42000", L"Saint-Etienne"}, 0},
           {L"[10:00,14:00)", L"Enlèvement", {L"fr", L"", L"42000", L"saint-étienne"}, 1},
           {L"[10:00,14:00)", L"Livraison", {L"fr", L"", L"42 000", L"Saint-Etienne"}, 0},
           {L"[10:00,14:00)", L"Livraison", {L"fr", L"", L"42000", L"Saint-Etienne", L"rue d'armenie"}, 1},
           {L"[10:00,14:00)", L"Livraison", {L"fr", L"42", L"42000", L"Saint-Etienne"}, 0},
       }) {
    auto const trouves = tournee::ChercheZone(sgbd_, cas.plage, cas.type, uneZone(sgbd_, cas.zone));
    EXPECT_EQ(trouves.size(), cas.trouves) << toUtf8(cas.plage + L" " + cas.type + L" " + cas.zone[2]);
  }
  auto const trouves =
      tournee::ChercheZone(sgbd_, L"[11:00,13:00)", L"Livraison", uneZone(sgbd_, {L"FR", L"", L"42000", L"Saint-Etienne"}));
  ASSERT_EQ(trouves.size(), 1u);
  // A found link's label is its round's name and group, read through the aliases the search adds.
  EXPECT_EQ(trouves[0]->Label(), L"T1 - G");
  EXPECT_EQ(trouves[0]->get(L"tournee_id").Entier(), t1->get(L"id").Entier());
  // A type the enumeration does not know is the server's refusal.
  EXPECT_THROW(tournee::ChercheZone(sgbd_, L"[11:00,13:00)", L"Autre'", uneZone(sgbd_, {L"FR"})),
               except::BDException);

  // The link found is removed, and only it.
  EXPECT_EQ(liens(), 3);
  // Only the link found is removed: the link of t1 to the street zone and e1's link stay.
  trouves[0]->SupprimeVillePlage();
  EXPECT_EQ(liens(), 2);
  EXPECT_EQ(liens("idtournee = " + id(*t1)), 1);
}

// Each link to a zone with a city gives one entry, so a city linked in two slots appears twice.
// The city is unaccented, and a zone without a city gives a postcode followed by a space. The list
// is sorted first, as its order is not checked.
TEST_F(Zones, VillesAffectees) {
  EXPECT_TRUE(tournee::ListeVillesAffectees(sgbd_).empty());
  auto const t1 = uneTournee(L"T1");
  t1->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"42000", L"SAINT-ÉTIENNE"}));
  t1->AjouteZone(L"[14:00,18:00)", uneZone(sgbd_, {L"FR", L"", L"42000", L"SAINT-ÉTIENNE"}));
  t1->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"69000"}));
  auto villes = tournee::ListeVillesAffectees(sgbd_);
  std::sort(villes.begin(), villes.end());
  EXPECT_EQ(villes, (std::vector<std::wstring>{L"42000 SAINT-ETIENNE", L"42000 SAINT-ETIENNE", L"69000 "}));
}

TEST_F(Zones, OperationsSurLesPlages) {
  auto const t1 = uneTournee(L"T1");
  auto const t2 = uneTournee(L"T2");
  int const idt1 = static_cast<int>(t1->get(L"id").Entier());
  // The three zones are shared by both rounds, which gives six links.
  Objets zones = {uneZone(sgbd_, {L"FR", L"69"}), uneZone(sgbd_, {L"FR", L"42"}), uneZone(sgbd_, {L"FR", L"01"})};
  t1->AjouteZones(L"[08:00,12:00)", zones);
  t2->AjouteZones(L"[08:00,12:00)", zones);
  std::string const matin = "plagecloture = '[08:00,12:00)' AND idtournee = " + id(*t1);
  std::string const soir = "plagecloture = '[14:00,18:00)' AND idtournee = " + id(*t1);

  // Copies t1's three morning links to the afternoon, for nine links in all.
  tournee::dupliquerPlage(sgbd_, idt1, L"[08:00,12:00)", L"[14:00,18:00)");
  EXPECT_EQ(liens(matin), 3);
  EXPECT_EQ(liens(soir), 3);
  // Duplicating an empty slot adds nothing: still nine.
  tournee::dupliquerPlage(sgbd_, idt1, L"[20:00,21:00)", L"[21:00,22:00)");
  EXPECT_EQ(liens(), 9);
  // Changing a slot to itself keeps its three links.
  tournee::changePlage(sgbd_, idt1, L"[14:00,18:00)", L"[14:00,18:00)");
  EXPECT_EQ(liens(soir), 3);
  tournee::changePlage(sgbd_, idt1, L"[14:00,18:00)", L"[15:00,19:00)");
  EXPECT_EQ(liens(soir), 0);
  EXPECT_EQ(liens("plagecloture = '[15:00,19:00)'"), 3);
  // The slot given in the server's long form still matches the rows written in short form, which
  // removes t1's three links.
  tournee::supprimePlage(sgbd_, idt1, L"[15:00:00,19:00:00)");
  EXPECT_EQ(liens(), 6);

  // Zone ids linked elsewhere or not at all remove nothing; an empty set is
  // the server's refusal.
  std::set<int> ids;
  // t1's morning zones: the three shared zones.
  for (auto const& z : zone::Liste(sgbd_, idt1, L"[08:00,12:00)", L"")) ids.insert(static_cast<int>(z->get(L"id").Entier()));
  ASSERT_EQ(ids.size(), 3u);
  // t1 no longer has an afternoon slot, so these ids remove nothing.
  t1->SupprimeZone(L"[14:00,18:00)", ids);
  t1->SupprimeZone(L"[08:00,12:00)", {-1});
  EXPECT_EQ(liens(), 6);
  t1->SupprimeZone(L"[08:00,12:00)", {*ids.begin()});
  EXPECT_EQ(liens(matin), 2);
  t1->SupprimeVilles(L"[08:00,12:00)", ids);
  EXPECT_EQ(liens(matin), 0);
  EXPECT_EQ(liens(), 3);
  // An empty set builds "IN ()", which the server refuses.
  EXPECT_THROW(t1->SupprimeZone(L"[08:00,12:00)", {}), except::BDException);
  // A slot with an apostrophe is escaped: the server refuses it as a slot.
  EXPECT_THROW(tournee::supprimePlage(sgbd_, idt1, L"x' OR true --"), except::BDException);
  EXPECT_EQ(liens(), 3);
}

TEST_F(Zones, ReaffectationDUneZone) {
  auto const t1 = uneTournee(L"T1");
  auto const t2 = uneTournee(L"T2");
  auto const t3 = uneTournee(L"T3");
  auto const lyon = uneZone(sgbd_, {L"FR", L"", L"69003", L"LYON"});
  // Four links to Lyon (three mornings and t1's afternoon) plus t2's second zone make five.
  for (auto const& t : {t1, t2, t3}) t->AjouteZone(L"[08:00,12:00)", lyon);
  t1->AjouteZone(L"[14:00,18:00)", lyon);
  t2->AjouteZone(L"[08:00,12:00)", uneZone(sgbd_, {L"FR", L"", L"69100"}));
  // [09:00,10:00) overlaps the three morning links only; t1's afternoon link is not found.
  auto const trouves =
      tournee::ChercheZone(sgbd_, L"[09:00,10:00)", L"Livraison", uneZone(sgbd_, {L"FR", L"", L"69003", L"LYON"}));
  ASSERT_EQ(trouves.size(), 3u);

  // A failed move changes nothing and leaves the connection working.
  zone::zoneAReaffecter zar{t2, Objets(trouves.begin(), trouves.end()), L"pas une plage"};
  // The server refuses the text as a slot: no link changes, and no transaction is left open.
  EXPECT_THROW(tournee::reaffecteZone(sgbd_, zar), except::BDException);
  EXPECT_EQ(liens(), 5);
  EXPECT_FALSE(sgbd_->EnTransaction());

  zar.plage = L"[07:00,09:00)";
  // Each of the three links deletes every link of the zone, t1's afternoon one included, and then
  // inserts one link to t2 in the new slot. The zone ends with one link.
  tournee::reaffecteZone(sgbd_, zar);
  std::string const zone = std::to_string(trouves[0]->get(L"zone_id").Entier());
  EXPECT_EQ(valeur("SELECT string_agg(idtournee || ' ' || plagecloture, ',') FROM tournee.zonetournee WHERE idzone = " +
                   zone),
            id(*t2) + " [07:00:00,09:00:00)");
  // The Lyon zone's single link plus t2's other zone.
  EXPECT_EQ(liens(), 2);

  // Inside the caller's transaction it is part of it: rolled back with
  // the caller's work.
  sgbd_->BeginTransaction();
  // Adds a link to t3, which the rollback must undo together with the move.
  t3->AjouteZone(L"[08:00,12:00)", lyon);
  tournee::reaffecteZone(sgbd_, zar);
  sgbd_->Rollback();
  // Both the added link and the move are undone: the count is back to two.
  EXPECT_EQ(liens(), 2);
}

}  // namespace
}  // namespace zyl::test
