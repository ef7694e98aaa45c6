// Rounds: the reference rounds of the ihm schema (lists, a customer site's
// default, lookup by carrier and name) and the shipments' rounds of the exp
// schema (find-or-insert, rounds with an open batch), on a fresh
// multi-carrier database.
#include "zyl/quirel/exp/tournee.h"

#include <gtest/gtest.h>

#include <string>

#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/quirel/exp/transporteur.h"
#include "zyl/quirel/ihm/tournee.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

// Joins each object's Label with "|" in list order, so one expectation can check both the content
// and the order of a list; an empty list gives the empty text.
std::wstring labels(metier::ListeObjets const& tournees) {
  std::wstring texte;
  for (auto const& t : tournees) texte += (texte.empty() ? L"" : L"|") + t->Label();
  return texte;
}

// Runs on an SgbdEnregistreur connection with one row loaded from a VueMemoire. An empty carrier
// name still keeps the " - " separator: "" + " - " + "NORD" gives " - NORD". The ihm and exp
// rounds report different type names.
TEST(TourneeLabel, CarrierNameThenRoundNameBothAlwaysWritten) {
  boost::shared_ptr<bd::Sgbd> base(new zyl::test::SgbdEnregistreur());
  ihm::tournee t(base, false);
  t.Charge(boost::shared_ptr<bd::Vue>(
      new zyl::test::VueMemoire({L"transporteur_nom", L"nom"}, {{Variant(L""), Variant(L"NORD")}})));
  EXPECT_EQ(t.Label(), L" - NORD");
  EXPECT_EQ(t.NomType(), L"ihm_tournee");
  EXPECT_EQ(exp::tournee(base, false).NomType(), L"exp.tournee");
}

class Tournees : public BaseExpedition<Tournees> {};

TEST_F(Tournees, ReferenceRoundsListedByCarrierThenNameWithTheReturnRoundApart) {
  // Adds a second carrier that reuses the existing carrier's address. Its four rounds differ only
  // by case or hold a quote, so the lists below show both the sort order and which spelling counts
  // as the return round.
  execute(
      "INSERT INTO ihm.transporteur(nom, siret, idadresse) SELECT 'Alpha Fret', '11100000000011', idadresse"
      " FROM ihm.transporteur;"
      "INSERT INTO ihm.tournee(nom, idtransporteur) SELECT n, currval('ihm.transporteur_id_seq')"
      " FROM unnest(ARRAY['retour', 'Retour', 'RETOUR', 'L''EST']) AS n;");
  // The list is sorted by carrier name, then by round name, with upper case first: "L'EST", then
  // "RETOUR", "Retour" and "retour".
  EXPECT_EQ(labels(ihm::tournee::Liste(sgbd_)),
            L"Alpha Fret - L'EST|Alpha Fret - RETOUR|Alpha Fret - Retour|Alpha Fret - retour|"
            L"Transports Rapides - RAMASSE 1|Transports Rapides - RETOUR");
  // Only the exact upper-case "RETOUR" is left out of the pickup list; "Retour" and "retour" stay
  // in it.
  EXPECT_EQ(labels(ihm::tournee::ListeRamasse(sgbd_)),
            L"Alpha Fret - L'EST|Alpha Fret - Retour|Alpha Fret - retour|Transports Rapides - RAMASSE 1");
  // The return list is the reverse: only rounds named exactly "RETOUR", one per carrier.
  EXPECT_EQ(labels(ihm::tournee::ListeRetour(sgbd_)), L"Alpha Fret - RETOUR|Transports Rapides - RETOUR");

  // Looks a round up by the carrier's SIRET and the round's exact name, and returns a loaded
  // object, not a new one.
  auto const trouvee = ihm::tournee::id(sgbd_, L"11100000000011", L"L'EST");
  EXPECT_EQ(trouvee->Label(), L"Alpha Fret - L'EST");
  EXPECT_FALSE(trouvee->EstNouveau());
  struct Cas {
    std::wstring siret, nom, message;
  };
  // Three misses: an unknown SIRET, an unknown name under a known carrier, and a name that differs
  // only by case. Each message repeats the given texts as they were passed.
  for (auto const& c : {Cas{L"123", L"NORD", L"La tournée de nom 'NORD' du transporteur de siret '123'n'existe pas !"},
                        Cas{L"11100000000011", L"L'OUEST",
                            L"La tournée de nom 'L'OUEST' du transporteur de siret '11100000000011'n'existe pas !"},
                        Cas{L"11100000000011", L"l'est",
                            L"La tournée de nom 'l'est' du transporteur de siret '11100000000011'n'existe pas !"}}) {
    try {
      ihm::tournee::id(sgbd_, c.siret, c.nom);
      // Reached only if id returned instead of throwing.
      ADD_FAILURE() << "no exception";
    } catch (except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur");
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
      EXPECT_STREQ(e.getDebug(), L"");
    }
  }
}

TEST_F(Tournees, ACustomerSitesDefaultRoundOrNothing) {
  // Takes any site that has a default round. In the fixture that is the RAMASSE 1 round of
  // Transports Rapides. The id -1 names no site and gives the empty text, with no exception.
  int const site = static_cast<int>(nombre("SELECT id FROM ihm.site_client WHERE idtourneedefaut IS NOT NULL LIMIT 1"));
  EXPECT_EQ(ihm::tournee::LabelByIdSiteClient(sgbd_, site), L"Transports Rapides - RAMASSE 1");
  EXPECT_EQ(ihm::tournee::LabelByIdSiteClient(sgbd_, -1), L"");
}

TEST_F(Tournees, ShipmentRoundsAreFoundByExactNameUnderOneCarrier) {
  // The two carriers differ only by SIRET; every other text is empty.
  auto const transporteur = [&](std::wstring const& siret) {
    return exp::transporteur::insertOrSelect(sgbd_, L"T", L"", siret, L"", L"", L"", L"", L"", L"", L"", L"", L"", L"",
                                             L"", L"");
  };
  int const un = transporteur(L"1");
  int const deux = transporteur(L"2");
  // Find-or-insert needs an exact match on the name and the carrier. Another carrier, a lower-case
  // name and a trailing blank each make a new row, so the table holds 4 rows: the first L'NORD
  // plus the three variants.
  int const nord = exp::tournee::insertOrSelect(sgbd_, L"L'NORD", un);
  EXPECT_EQ(exp::tournee::insertOrSelect(sgbd_, L"L'NORD", un), nord);
  EXPECT_NE(exp::tournee::insertOrSelect(sgbd_, L"L'NORD", deux), nord);
  EXPECT_NE(exp::tournee::insertOrSelect(sgbd_, L"l'nord", un), nord);
  EXPECT_NE(exp::tournee::insertOrSelect(sgbd_, L"L'NORD ", un), nord);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.tournee"), "4");
  // Every shipment round under its own id in base.tournee.
  EXPECT_EQ(valeur("SELECT nom FROM base.tournee WHERE id = " + std::to_string(nord)), "L'NORD");

  // Rounds with an open batch, once each even with two open batches.
  int const sud = exp::tournee::insertOrSelect(sgbd_, L"SUD", un);
  int const ferme = exp::tournee::insertOrSelect(sgbd_, L"FERME", un);
  // getIdEnCours is called only for its effect: afterwards the round has an open batch. The direct
  // INSERT gives NORD a second open batch, and NORD must still be listed only once.
  exp::consignation::getIdEnCours(sgbd_, nord);
  execute("INSERT INTO exp.consignation(idtournee) VALUES(" + std::to_string(nord) + ")");
  exp::consignation::getIdEnCours(sgbd_, sud);
  // FERME's batch is closed by cloture, so only NORD and SUD remain in ListeEnCours.
  exp::consignation::cloture(sgbd_, exp::consignation::getIdEnCours(sgbd_, ferme));
  EXPECT_EQ(labels(exp::tournee::ListeEnCours(sgbd_)), L"T - L'NORD|T - SUD");
}

// Two imports meeting a new round at once would make two rounds of one
// name, each with its own open batch: the second waits for the first's
// transaction and finds its round.
TEST_F(Tournees, ASecondSessionFindsTheRoundTheFirstInserted) {
  int const transporteur = exp::transporteur::insertOrSelect(sgbd_, L"T", L"", L"1", L"", L"", L"", L"", L"", L"",
                                                             L"", L"", L"", L"", L"", L"");
  // A separate connection, outside both transactions, used only to see that the second session is
  // waiting on a lock.
  zyl::test::Connexion observatrice = base().connecte();
  // Keeps the first insertion uncommitted, so the second session's insertOrSelect must block on
  // the first one's lock.
  sgbd_->BeginTransaction();
  int const premiere = exp::tournee::insertOrSelect(sgbd_, L"L'EST", transporteur);
  auto seconde = enAutreSession(
      [transporteur](auto const& autre) { return exp::tournee::insertOrSelect(autre, L"L'EST", transporteur); });
  // Proves the second session really blocked before the commit; without this check, the test could
  // pass just because the first session finished first.
  EXPECT_TRUE(zyl::test::attendUneAttenteDeVerrou(observatrice)) << "the second session did not wait";
  // The commit releases the lock. The second session then finds the committed row and returns its
  // id, so only one L'EST exists.
  sgbd_->Commit();
  EXPECT_EQ(seconde.get(), premiere);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.tournee WHERE nom = 'L''EST'"), "1");
}

}  // namespace
}  // namespace zyl::quirel::test
