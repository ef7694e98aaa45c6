// Transport orders: the calculated fields of a loaded order, the grouping
// insert of new parcels, and the closing and deletion of stored orders, on
// a fresh multi-carrier database.
#include "zyl/quirel/exp/ot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "zyl/test/AutrePoste.h"
#include "zyl/test/Expedition.h"
#include "zyl/except.h"
#include "zyl/quirel/exp/consignation.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::quirel::test {
namespace {

using exp::ot;
using zyl::test::VueMemoire;

// An order loaded from one row of these columns.
boost::shared_ptr<ot> charge(std::vector<std::wstring> colonnes, VueMemoire::Ligne ligne) {
  // The order reads its fields only from the in-memory view handed to Charge below, a single row
  // whose values line up with these column names by position.
  boost::shared_ptr<bd::Sgbd> base(new zyl::test::SgbdEnregistreur());
  // Built with false as the second argument, whereas the closing tests build an order in memory
  // with true.
  boost::shared_ptr<ot> commande(new ot(base, false));
  commande->Charge(boost::shared_ptr<bd::Vue>(new VueMemoire(std::move(colonnes), {std::move(ligne)})));
  return commande;
}

// Only an exact "RETOUR" takes the sender's name, postal code and town. "Retour", "retour",
// "RETOUR " with a trailing blank, another round and an empty round all keep the recipient. The
// department is the first two characters of the chosen postal code: 69200 gives 69 and 95290 gives
// 95.
TEST(OtChampsCalcules, CustomerFieldsComeFromTheSenderOnlyOnTheRoundNamedExactlyRetour) {
  struct Cas {
    std::wstring tournee;
    std::wstring client_nom, client_departement;
  };
  // The fault: a round compared without case or blanks sends a pickup's
  // labels to the sender.
  std::vector<Cas> const cas = {
      {L"RETOUR", L"EXPEDITEUR", L"69"},    {L"Retour", L"DESTINATAIRE", L"95"},    {L"retour", L"DESTINATAIRE", L"95"},
      {L"RETOUR ", L"DESTINATAIRE", L"95"}, {L"RAMASSE 1", L"DESTINATAIRE", L"95"}, {L"", L"DESTINATAIRE", L"95"},
  };
  // Each case loads its own order, so no case sees another's fields.
  for (auto const& c : cas) {
    auto const commande =
        charge({L"tournee_nom", L"destinataire_nom", L"destinataire_codepostal", L"destinataire_ville",
                L"expediteur_nom", L"expediteur_codepostal", L"expediteur_ville"},
               {Variant(c.tournee), Variant(L"DESTINATAIRE"), Variant(L"95290"), Variant(L"L'ISLE"),
                Variant(L"EXPEDITEUR"), Variant(L"69200"), Variant(L"VENISSIEUX")});
    // Streaming the round names the failing case in the test output.
    EXPECT_EQ(commande->get(L"client_nom").Chaine(), c.client_nom) << c.tournee;
    EXPECT_EQ(commande->get(L"client_departement").Chaine(), c.client_departement) << c.tournee;
    // The expected postal code and town follow from the expected name, so each case lists only the
    // name and department.
    bool const retour = c.client_nom == L"EXPEDITEUR";
    EXPECT_EQ(commande->get(L"client_codepostal").Chaine(), retour ? L"69200" : L"95290");
    EXPECT_EQ(commande->get(L"client_ville").Chaine(), retour ? L"VENISSIEUX" : L"L'ISLE");
  }
}

// The weight column is divided by 1000: 1500 gives 1.5, 1 gives 0.001, and a null weight gives 0.
// A one-character postal code "7" keeps its only character as the department, and an empty or null
// one gives an empty department. Amounts come back typed as money: 1250 stays 1250, and a null
// cash-on-delivery amount becomes 0.
TEST(OtChampsCalcules, WeightDepartmentTrackingAndAmounts) {
  struct Cas {
    Variant poids;
    Variant codepostal;
    double poidsenkg_float;
    std::wstring departement;
  };
  std::vector<Cas> const cas = {
      {Variant(1500LL), Variant(L"95290"), 1.5, L"95"},
      {Variant(2000LL), Variant(L"7"), 2.0, L"7"},
      {Variant(), Variant(L""), 0.0, L""},
      {Variant(1LL), Variant(), 0.001, L""},
  };
  for (auto const& c : cas) {
    auto const commande = charge({L"poids", L"destinataire_codepostal", L"valeurdeclaree", L"contreremboursement"},
                                 {c.poids, c.codepostal, Variant(1250LL), Variant()});
    // The text form is compared with metier::PoidsEnKg on the weight's integer, so its formatting
    // is whatever that function gives, including for a null weight.
    EXPECT_EQ(commande->get(L"poidsenkg").Chaine(), metier::PoidsEnKg(Variant(c.poids.Entier())).Chaine());
    EXPECT_DOUBLE_EQ(commande->get(L"poidsenkg_float").Flottant(), c.poidsenkg_float);
    EXPECT_EQ(commande->get(L"destinataire_departement").Chaine(), c.departement);
    EXPECT_EQ(commande->get(L"valeurdeclaree").TypeReel(), Variant::tMonnaie);
    EXPECT_EQ(commande->get(L"valeurdeclaree").Monnaie().Valeur(), 1250);
    EXPECT_EQ(commande->get(L"contreremboursement").TypeReel(), Variant::tMonnaie);
    EXPECT_EQ(commande->get(L"contreremboursement").Monnaie().Valeur(), 0);
  }
  // Loaded without a tracking status: the picture name alone.
  EXPECT_EQ(charge({L"numero"}, {Variant(L"O0100001")})->get(L"suiviimage").Chaine(), L"statutsuivi");
  // A status of "3" is appended to the picture name.
  EXPECT_EQ(charge({L"statutsuivi"}, {Variant(L"3")})->get(L"suiviimage").Chaine(), L"statutsuivi3");
  // The label is the order number, and the key is the id column.
  EXPECT_EQ(charge({L"numero", L"id"}, {Variant(L"O0100001"), Variant(42)})->Label(), L"O0100001");
  EXPECT_EQ(charge({L"numero", L"id"}, {Variant(L"O0100001"), Variant(42)})->Cle(), 42);
}

// Each fixture passes itself as the template argument of BaseExpedition.
class Groupage : public BaseExpedition<Groupage> {};

// Two parcels with the same addresses, round and carriage make one order whose amounts are summed:
// 1000+500 gives 1500, and 250+1 gives 251. Each stored parcel adds one unit row pointing at that
// order.
TEST_F(Groupage, AParcelJoinsTheNewestOrderOfTheOpenBatchWithTheSameAddressesRoundAndCarriage) {
  Colis premier;
  premier.valeurdeclaree = 1000;
  premier.contreremboursement = 250;
  int const id = stocke(premier);
  Colis second = premier;
  second.valeurdeclaree = 500;
  second.contreremboursement = 1;
  EXPECT_EQ(stocke(second), id);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "1");
  EXPECT_EQ(valeur("SELECT valeurdeclaree || '/' || contreremboursement FROM exp.ot"), "1500/251");
  // colonne joins the rows with commas, so "id,id" means two units on the same order.
  EXPECT_EQ(colonne("SELECT idot FROM exp.um ORDER BY id"), std::to_string(id) + "," + std::to_string(id));

  struct Cas {
    char const* quoi;
    Colis colis;
  };
  // Each variant copies the first parcel and changes one field, so any new order comes from that
  // field alone.
  Colis portdu = premier;
  portdu.portdu = true;
  Colis autreTournee = premier;
  autreTournee.tournee = L"RAMASSE 2";
  Colis autreDestinataire = premier;
  autreDestinataire.destinataire = L"AUTRE CLIENT";
  Colis autreExpediteur = premier;
  autreExpediteur.expediteur = L"AUTRE DEPOT";
  // Each differs in one thing that makes a new order.
  for (auto const& c : std::vector<Cas>{{"port dû", portdu},
                                        {"tournée", autreTournee},
                                        {"destinataire", autreDestinataire},
                                        {"expéditeur", autreExpediteur}}) {
    // The order is new because of the one changed field.
    int const nouveau = stocke(c.colis);
    EXPECT_NE(nouveau, id) << c.quoi;
    // Stored again, it joins its own new order.
    EXPECT_EQ(stocke(c.colis), nouveau) << c.quoi;
  }
  // The first order plus one per variant gives 1 + 4 = 5.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "5");
  // Another round, another batch.
  EXPECT_EQ(valeur("SELECT count(DISTINCT idconsignation) FROM exp.ot"), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL"), "2");
}

// When two orders match, the parcel goes onto the one with the higher id. Once the batch is
// closed, neither order is used again, and a new order is made in a new open batch.
TEST_F(Groupage, OfTwoMatchingOrdersTheHigherIdIsChosenAndClosedBatchesAreNever) {
  int const premier = stocke();
  // A twin of the first order in the same open batch.
  int const jumeau = nombre(
      "INSERT INTO exp.ot(idadresseexpedition, idadressedestination, idconsignation, portdu)"
      " SELECT idadresseexpedition, idadressedestination, idconsignation, portdu FROM exp.ot RETURNING id");
  // The twin copies the first order's address ids, batch and carriage. Its id must be higher for
  // the choice to be tested.
  ASSERT_GT(jumeau, premier);
  EXPECT_EQ(stocke(), jumeau);

  // Both orders share one batch, so listing that batch and closing it closes the batch holding
  // both.
  ot::cloture(ot::ListeConsignation(sgbd_, static_cast<int>(nombre("SELECT idconsignation FROM exp.ot LIMIT 1")), L""));
  int const apres = stocke();
  // A higher id shows that a new order was made rather than a closed one reused.
  EXPECT_GT(apres, jumeau);
  // PostgreSQL prints a true boolean as "t".
  EXPECT_EQ(valeur("SELECT c.datecloture IS NULL FROM exp.ot o JOIN exp.consignation c ON c.id = o.idconsignation"
                   " WHERE o.id = " +
                   std::to_string(apres)),
            "t");
}

// The line weight is split across its units, and the remainder goes to the first unit: 1001 over 3
// gives 333 each with 2 left over, so 335,333,333. A line with 0 units makes no unit and stores
// none of its references. The single-unit line keeps its 20.
TEST_F(Groupage, UnitsShareTheLineWeightAndCarryTrimmedReferencesEach) {
  Colis colis;
  colis.lignes = {{L"Vin", L"Quai 2", L"3760000000001", {L" CMD-1", L"CMD-1 ", L"   ", L"L'AUTRE"}, 3, 1001},
                  {L"Rien", L"Quai 2", L"", {L"JAMAIS"}, 0, 500},
                  {L"Sans code", L"Quai 3", L"", {}, 1, 20}};
  int const id = stocke(colis);
  EXPECT_EQ(colonne("SELECT poids FROM exp.um ORDER BY id"), "335,333,333,20");
  // Grouping by order id gives a single value, so all four units sit on the one stored order.
  EXPECT_EQ(colonne("SELECT idot FROM exp.um GROUP BY idot"), std::to_string(id));
  // Every unit of the line has its own copies, trimmed; blanks are dropped.
  EXPECT_EQ(colonne("SELECT u.poids || ':' || string_agg(r.libelle, '|' ORDER BY r.libelle) FROM exp.um u"
                    " JOIN exp.reference r ON r.idum = u.id GROUP BY u.id ORDER BY u.id"),
            "335:CMD-1|CMD-1|L'AUTRE,333:CMD-1|CMD-1|L'AUTRE,333:CMD-1|CMD-1|L'AUTRE");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.reference WHERE libelle = 'JAMAIS'"), "0");
  // An empty bar code is left to the column's default: what a unit
  // inserted without it gets.
  execute("BEGIN");
  std::string const defaut = valeur("INSERT INTO exp.um(idot) VALUES(" + std::to_string(id) + ") RETURNING codebarres");
  execute("ROLLBACK");
  EXPECT_EQ(colonne("SELECT codebarres FROM exp.um ORDER BY id"),
            "3760000000001,3760000000001,3760000000001," + defaut);
  // Sorting by descending id and taking one row gives the last unit inserted, the one from the
  // third line.
  EXPECT_EQ(colonne("SELECT marchandise || '/' || operateur FROM exp.um ORDER BY id DESC LIMIT 1"), "Sans code/Quai 3");

  // An order without lines is stored, or grouped onto, without units.
  Colis vide;
  // Clearing the lines and changing the recipient gives an order that groups with nothing stored
  // before.
  vide.lignes.clear();
  vide.destinataire = L"SANS COLIS";
  int const sansColis = stocke(vide);
  // Storing it twice returns the same order, and the order still has no units.
  EXPECT_EQ(stocke(vide), sansColis);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um WHERE idot = " + std::to_string(sansColis)), "0");
}

TEST_F(Groupage, MessageAndInstructionsAreFilledOnlyWhileEmpty) {
  // Each nouvelOT here starts from a default parcel, so all three orders match and group together.
  auto premier = nouvelOT(sgbd_, {});
  premier->set(L"referencedestinataire", Variant(L"REF'DEST"));
  int const id = premier->insert();
  // Fields never set are stored as NULL, shown through coalesce. The doubled quote in the
  // recipient reference is stored as a single quote.
  EXPECT_EQ(valeur("SELECT coalesce(message, 'NULL') || '/' || coalesce(instructions, 'NULL') || '/' ||"
                   " referencedestinataire FROM exp.ot"),
            "NULL/NULL/REF'DEST");

  auto deuxieme = nouvelOT(sgbd_, {});
  deuxieme->set(L"message", Variant(L"Fragile"));
  deuxieme->set(L"instructions", Variant(L"Quai d'en face"));
  deuxieme->set(L"referencedestinataire", Variant(L"AUTRE"));
  // The grouped insert fills message and instructions because they are NULL, and leaves the
  // recipient reference at its first value "REF'DEST".
  EXPECT_EQ(deuxieme->insert(), id);
  auto troisieme = nouvelOT(sgbd_, {});
  troisieme->set(L"message", Variant(L"Urgent"));
  troisieme->set(L"instructions", Variant(L"Ailleurs"));
  // Message and instructions already hold text, so "Urgent" and "Ailleurs" are not written.
  EXPECT_EQ(troisieme->insert(), id);
  EXPECT_EQ(valeur("SELECT message || '/' || instructions || '/' || referencedestinataire FROM exp.ot"),
            "Fragile/Quai d'en face/REF'DEST");

  // A field holding an empty text writes '' (the order then takes the next
  // message).
  Colis autre;
  autre.destinataire = L"AUTRE";
  // A different recipient keeps these two orders apart from the order above.
  auto vide = nouvelOT(sgbd_, autre);
  vide->set(L"message", Variant(L""));
  int const idVide = vide->insert();
  // The empty text is stored as an empty string, not as NULL.
  EXPECT_EQ(valeur("SELECT message FROM exp.ot WHERE id = " + std::to_string(idVide)), "");
  auto suivant = nouvelOT(sgbd_, autre);
  suivant->set(L"message", Variant(L"Suivant"));
  suivant->insert();
  // The empty string counts as empty, so the grouped insert replaces it with "Suivant".
  EXPECT_EQ(valeur("SELECT message FROM exp.ot WHERE id = " + std::to_string(idVide)), "Suivant");
}

TEST_F(Groupage, AnAbsentAmountCountsAsZero) {
  Colis colis;
  colis.valeurdeclaree = 1250;
  colis.contreremboursement = 1250;
  // The stored order starts at 1250 for both amounts.
  int const id = stocke(colis);
  auto sansMontants = nouvelOT(sgbd_, colis);
  // The fault: null added to the order's amount wipes it (or fails).
  sansMontants->set(L"valeurdeclaree", Variant());
  sansMontants->set(L"contreremboursement", Variant());
  // The grouped insert with both amounts null leaves 1250/1250 unchanged.
  EXPECT_EQ(sansMontants->insert(), id);
  EXPECT_EQ(valeur("SELECT valeurdeclaree || '/' || contreremboursement FROM exp.ot"), "1250/1250");

  Colis autre;
  autre.destinataire = L"SANS MONTANT";
  auto nouveau = nouvelOT(sgbd_, autre);
  nouveau->set(L"valeurdeclaree", Variant());
  nouveau->set(L"contreremboursement", Variant());
  // On a new order, null amounts are stored as 0.
  int const idNouveau = nouveau->insert();
  EXPECT_EQ(
      valeur("SELECT valeurdeclaree || '/' || contreremboursement FROM exp.ot WHERE id = " + std::to_string(idNouveau)),
      "0/0");
}

// A text that does not parse as an amount makes insert throw before any address is written, so
// exp.adresse stays empty.
TEST_F(Groupage, AnAmountThatIsNotOneFailsBeforeAnythingIsWritten) {
  auto commande = nouvelOT(sgbd_, {});
  commande->set(L"valeurdeclaree", Variant(L"12,50 ; DROP TABLE exp.ot"));
  EXPECT_THROW(commande->insert(), except::ZYLException);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "0");
}

// The server refuses one unit of the script: nothing of the script stays,
// what the find-or-inserts made before it stays.
TEST_F(Groupage, AScriptRefusedByTheServerLeavesNoOrderUnitNorAmount) {
  // The trigger raises an error only for a unit whose goods are "BOOM", so the first line's units
  // pass and the second line fails within the same script.
  execute(
      "CREATE OR REPLACE FUNCTION public.essai_boom() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
      " IF NEW.marchandise = 'BOOM' THEN RAISE EXCEPTION 'marchandise refusée'; END IF; RETURN NEW; END $$;"
      "CREATE TRIGGER boom BEFORE INSERT ON exp.um FOR EACH ROW EXECUTE FUNCTION public.essai_boom();");
  Colis boom;
  boom.valeurdeclaree = 700;
  // The first line has 2 units and one reference. The second line's single unit is the one
  // refused.
  boom.lignes = {{L"Bon", L"Quai", L"", {L"R1"}, 2, 10}, {L"BOOM", L"Quai", L"", {}, 1, 10}};
  EXPECT_THROW(stocke(boom), except::BDException);
  // Concatenating the three counts gives "000" only when no order, unit or reference remains.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot") + valeur("SELECT count(*) FROM exp.um") +
                valeur("SELECT count(*) FROM exp.reference"),
            "000");
  // The three addresses created before the script stay: sender, recipient and the carrier's
  // address.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.adresse"), "3");
  // One carrier, one round and one batch also stay, so "111".
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.transporteur") + valeur("SELECT count(*) FROM exp.tournee") +
                valeur("SELECT count(*) FROM exp.consignation"),
            "111");

  Colis bon;
  bon.valeurdeclaree = 100;
  // A working parcel with the same addresses and round, worth 100, is stored first, so the refused
  // parcel tries to group onto it.
  int const id = stocke(bon);
  EXPECT_THROW(stocke(boom), except::BDException);
  // The refused grouping adds neither its 700 nor any unit, so the order keeps 100 and one unit.
  EXPECT_EQ(valeur("SELECT valeurdeclaree FROM exp.ot WHERE id = " + std::to_string(id)), "100");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), "1");
  execute("DROP TRIGGER boom ON exp.um");
}

// Hostile texts through every text column the insertion writes, on a new
// order and grouped onto it: each stored as it stands, byte for byte; a NUL,
// which the server cannot store, refused with its reason.
TEST_F(Groupage, HostileTextsAreStoredByteForByteInEveryColumn) {
  // The texts mix quotes, comment markers, dollar quoting, backslashes, line breaks, percent and
  // underscore signs.
  std::vector<std::wstring> const hostiles = {
      L"l'été",    L"');",       L"PRB6'); z", L"PRB5 -- z", L"a /* z",  L"$$ z $$", L"E'\\x'",
      L"a\\b\\", L"\\'",     L"a\nb\r\nc", L"\"q\";",   L"$zyl1$",  L"%_\\%",  L"a'';--",
  };
  // The builder sets every text field of the three addresses, the carrier, the round and the order
  // to v. The country gets only the first three characters, or all of v when it is shorter. It
  // also adds one line with a single unit of weight 1000 whose goods, operator, bar code and one
  // reference are all v.
  auto const ecrit = [&](std::wstring const& v) {
    auto commande = nouvelOT(sgbd_, Colis{});
    for (std::wstring const prefixe : {L"adresse_expedition_", L"adresse_destination_", L"transporteur_adresse_"}) {
      for (wchar_t const* nom : {L"nom", L"ligne1", L"ligne2", L"ligne3", L"codepostal", L"ville", L"tag",
                                 L"contact_nom", L"contact_telephone", L"contact_email"}) {
        commande->set(prefixe + nom, Variant(v));
      }
      // substr(0, 3) keeps the country code within three characters.
      commande->set(prefixe + L"pays", Variant(v.substr(0, 3)));
    }
    for (wchar_t const* nom : {L"transporteur_nom", L"transporteur_siren", L"transporteur_siret",
                               L"transporteur_numerocontrat", L"tournee_nom", L"message", L"instructions",
                               L"referencedestinataire"}) {
      commande->set(nom, Variant(v));
    }
    commande->lignesUM = {{v, v, v, {v}, 1, 1000}};
    return commande;
  };
  for (std::wstring const& v : hostiles) {
    // The UTF-8 form of v labels each failing expectation in the loop.
    SCOPED_TRACE(toUtf8(v));
    int const id = ecrit(v)->insert();
    // A second order built from the same texts matches every field, so it groups onto the first.
    EXPECT_EQ(ecrit(v)->insert(), id);
    std::string const attendu = toUtf8(v);
    std::string const ordre = std::to_string(id);
    // The sender, recipient and carrier addresses are reached through the order's own ids and
    // through the batch, round and carrier joins.
    for (char const* adresse : {"o.idadresseexpedition", "o.idadressedestination", "t.idadresse"}) {
      for (char const* colonne : {"nom", "ligne1", "ligne2", "ligne3", "codepostal", "ville", "tag", "contact_nom",
                                  "contact_telephone", "contact_email"}) {
        EXPECT_EQ(valeur(std::string("SELECT a.") + colonne +
                         " FROM exp.ot o JOIN exp.consignation c ON c.id = o.idconsignation JOIN exp.tournee r ON "
                         "r.id = c.idtournee JOIN exp.transporteur t ON t.id = r.idtransporteur JOIN exp.adresse a ON "
                         "a.id = " + adresse + " WHERE o.id = " + ordre),
                  attendu)
            << adresse << "." << colonne;
      }
    }
    for (std::string const colonne :
         {"o.message", "o.instructions", "o.referencedestinataire", "r.nom", "t.nom", "t.siren", "t.siret",
          "t.numerocontrat"}) {
      EXPECT_EQ(valeur("SELECT " + colonne +
                       " FROM exp.ot o JOIN exp.consignation c ON c.id = o.idconsignation JOIN exp.tournee r ON "
                       "r.id = c.idtournee JOIN exp.transporteur t ON t.id = r.idtransporteur WHERE o.id = " + ordre),
                attendu)
          << colonne;
    }
    // The grouped second insert adds a second unit with its own reference, so each column reads
    // "v,v".
    for (char const* champ : {"u.marchandise", "u.operateur", "u.codebarres", "f.libelle"}) {
      EXPECT_EQ(colonne(std::string("SELECT ") + champ +
                        " FROM exp.um u JOIN exp.reference f ON f.idum = u.id WHERE u.idot = " + ordre +
                        " ORDER BY u.id"),
                attendu + "," + attendu)
          << champ;
    }
  }

  // The order count is taken before the NUL attempts, to show that none of them adds an order.
  std::string const ordres = valeur("SELECT count(*) FROM exp.ot");
  // A NUL is placed in an address field, in an order field and in a unit's bar code. The explicit
  // length 3 is needed because building a wstring from a bare pointer would stop at the NUL.
  for (std::function<void(exp::ot&)> const& place : std::vector<std::function<void(exp::ot&)>>{
           [](exp::ot& o) { o.set(L"adresse_destination_nom", Variant(std::wstring(L"a\0b", 3))); },
           [](exp::ot& o) { o.set(L"message", Variant(std::wstring(L"a\0b", 3))); },
           [](exp::ot& o) { o.lignesUM[0].codebarres = std::wstring(L"a\0b", 3); },
       }) {
    auto commande = nouvelOT(sgbd_, Colis{});
    commande->set(L"referencedestinataire", Variant(L"NUL"));
    place(*commande);
    // echec runs the call, catches its exception, and gives back the message checked here.
    EXPECT_EQ(zyl::test::echec([&] { commande->insert(); }).message,
              L"Texte refusé : il contient un caractère nul (U+0000), que la base ne peut pas enregistrer.");
  }
  // The count is unchanged, so none of the three refused inserts left an order.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), ordres);
}

// Grouping while another workstation closes the round's batch: the units
// and amounts go only into a batch still open, never into one closed.
class GroupageEtCloture : public BaseExpedition<GroupageEtCloture> {
 protected:
  // The base suite setup runs first, then the witness table and trigger are added.
  static void SetUpTestSuite() {
    BaseExpedition::SetUpTestSuite();
    // What each batch held when it was closed, read by the closing itself.
    execute(
        "CREATE TABLE public.temoin_lot (idconsignation integer, nbot bigint, nbum bigint, valeur bigint);"
        "CREATE FUNCTION public.temoin_lot() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "INSERT INTO public.temoin_lot SELECT NEW.id, (SELECT count(*) FROM exp.ot WHERE idconsignation = NEW.id), "
        "(SELECT count(*) FROM exp.um JOIN exp.ot ON ot.id = um.idot WHERE ot.idconsignation = NEW.id), "
        "(SELECT COALESCE(sum(valeurdeclaree), 0) FROM exp.ot WHERE idconsignation = NEW.id); RETURN NULL; END $$;"
        "CREATE TRIGGER temoin_lot AFTER UPDATE OF datecloture ON exp.consignation FOR EACH ROW "
        "WHEN (OLD.datecloture IS NULL AND NEW.datecloture IS NOT NULL) EXECUTE FUNCTION public.temoin_lot()");
  }
};

// The other workstation: its own connection, closing the open batches
// with all their orders again and again.
void fermeEnBoucle(zyl::test::BaseDeTest const& base, std::function<bool()> const& continuer) {
  // A separate connection lets the closing run beside the test's own inserts.
  auto sgbd = zyl::test::creePostgres(base, L"cloture");
  sgbd->Connecte(L"quirel_test cloture");
  while (continuer()) {
    // Each pass reads the batches that are still open at that moment.
    auto const lots = sgbd->OpenSQL(L"SELECT id FROM exp.consignation WHERE datecloture IS NULL;");
    for (lots->Premier(); !lots->EstFini(); lots->Suivant()) {
      auto const ordres = ot::ListeConsignation(sgbd, static_cast<int>(lots->ValeurColonne(L"id").Entier()), L"");
      // A batch that lists no orders is skipped.
      if (!ordres.empty()) ot::cloture(ordres);
    }
  }
}

TEST_F(GroupageEtCloture, AClosedBatchNeverGainsAUnitOrAnAmount) {
  // AutrePoste runs the closing loop while the continuer callback keeps returning true.
  zyl::test::AutrePoste autre([](std::function<bool()> const& continuer) { fermeEnBoucle(base(), continuer); });
  // Each of the 200 parcels adds one unit and 100 to its order's declared value.
  constexpr int kTours = 200;
  int echecs = 0;
  Colis colis;
  colis.valeurdeclaree = 100;
  for (int i = 0; i < kTours; ++i) {
    try {
      stocke(colis);
    } catch (std::exception const&) {
      ++echecs;
    }
  }
  // arrete stops the loop and reports whether the closing workstation ran without failing.
  EXPECT_TRUE(autre.arrete()) << "the closing workstation failed";
  EXPECT_EQ(echecs, 0);

  // More than 10 closings show that closing really overlapped the inserts.
  EXPECT_GT(nombre("SELECT count(*) FROM public.temoin_lot"), 10);
  // One unit per parcel means no unit was lost or doubled.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um"), std::to_string(kTours));
  // Any batch whose current counts or value differ from what the trigger saw at its closing gained
  // an order, unit or amount after it closed.
  EXPECT_EQ(valeur("SELECT count(*) FROM public.temoin_lot t WHERE "
                   "t.nbot <> (SELECT count(*) FROM exp.ot WHERE idconsignation = t.idconsignation) OR "
                   "t.nbum <> (SELECT count(*) FROM exp.um JOIN exp.ot ON ot.id = um.idot "
                   "WHERE ot.idconsignation = t.idconsignation) OR "
                   "t.valeur <> (SELECT COALESCE(sum(valeurdeclaree), 0) FROM exp.ot WHERE idconsignation = "
                   "t.idconsignation)"),
            "0");
  // Each order's value equals 100 times its units, so amounts and units always landed together.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot WHERE valeurdeclaree <> 100 * (SELECT count(*) FROM exp.um "
                   "WHERE idot = ot.id)"),
            "0");
  execute("DROP TRIGGER temoin_lot ON exp.consignation");
}

class Cloture : public BaseExpedition<Cloture> {
 protected:
  // Three orders in one batch, loaded as the lists load them.
  metier::ListeObjets troisOrdres() {
    // Only the recipient differs, so the three parcels make three orders in the same batch.
    for (wchar_t const* destinataire : {L"UN", L"DEUX", L"TROIS"}) {
      Colis colis;
      colis.destinataire = destinataire;
      stocke(colis);
    }
    // All three orders share one batch, so max gives that batch.
    consignation_ = static_cast<int>(nombre("SELECT max(idconsignation) FROM exp.ot"));
    // Ascending id keeps the list in creation order.
    return ot::ListeConsignation(sgbd_, consignation_, L"id ASC");
  }
  // Holds 0 until troisOrdres sets it.
  int consignation_ = 0;
};

TEST_F(Cloture, TheOrdersLeftOutMoveToANewOpenBatchOfTheSameRound) {
  auto const ordres = troisOrdres();
  ASSERT_EQ(ordres.size(), 3u);
  // Closing the first two of the three orders closes their batch. The third order moves to a new
  // open batch of the same round.
  ot::cloture({ordres[0], ordres[1]});
  std::string const c = std::to_string(consignation_);
  EXPECT_EQ(valeur("SELECT datecloture IS NOT NULL FROM exp.consignation WHERE id = " + c), "t");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot WHERE idconsignation = " + c), "2");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL"), "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation n JOIN exp.consignation c ON c.id = " + c +
                   " WHERE n.datecloture IS NULL AND n.idtournee = c.idtournee"),
            "1");
  std::string const troisieme = std::to_string(ordres[2]->get(L"id").Entier());
  EXPECT_EQ(valeur("SELECT c.datecloture IS NULL FROM exp.ot o JOIN exp.consignation c ON c.id = o.idconsignation"
                   " WHERE o.id = " +
                   troisieme),
            "t");

  // Closing again, with fewer orders: nothing moves, the closing time stays.
  std::string const heure = valeur("SELECT datecloture FROM exp.consignation WHERE id = " + c);
  // Snapshot of every order's batch, compared after the second closing.
  std::string const avant = colonne("SELECT id || ':' || idconsignation FROM exp.ot ORDER BY id");
  // The batch is already closed, so closing it again with one order moves nothing and keeps the
  // closing time.
  ot::cloture({ordres[0]});
  EXPECT_EQ(valeur("SELECT datecloture FROM exp.consignation WHERE id = " + c), heure);
  EXPECT_EQ(colonne("SELECT id || ':' || idconsignation FROM exp.ot ORDER BY id"), avant);
  // Still the original batch and the one made by the first closing.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation"), "2");
}

TEST_F(Cloture, WithEveryOrderSelectedNoBatchIsCreated) {
  auto const ordres = troisOrdres();
  // No order is left out, so the batch closes without a new one being made.
  ot::cloture(ordres);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation"), "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL"), "0");
  EXPECT_EQ(valeur("SELECT count(DISTINCT idconsignation) FROM exp.ot"), "1");
}

TEST_F(Cloture, AnOrderBuiltInMemoryNamesNoBatchAndIsRefused) {
  troisOrdres();
  // Built with true, in memory, with only an id set. It names no batch, so cloture throws, and the
  // batch from troisOrdres stays open.
  boost::shared_ptr<metier::Objet> enMemoire(new ot(sgbd_, true));
  enMemoire->set(L"id", Variant(1));
  EXPECT_THROW(ot::cloture({enMemoire}), except::ZYLException);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE datecloture IS NULL"), "1");
}

TEST_F(Cloture, DeletingOrdersDeletesTheBatchesTheyEmptyAndCascadesToUnitsAndReferences) {
  Colis colis;
  // Each stored parcel gives 2 units with 2 references each.
  colis.lignes = {{L"Vin", L"Quai", L"", {L"R1", L"R2"}, 2, 10}};
  stocke(colis);
  Colis autre = colis;
  autre.destinataire = L"AUTRE";
  // A different recipient makes a second order in the same batch.
  stocke(autre);
  Colis seul = colis;
  seul.tournee = L"RAMASSE 2";
  // Another round puts this order alone in a second batch.
  int const idSeul = stocke(seul);
  std::string const batchSeul = valeur("SELECT idconsignation FROM exp.ot WHERE id = " + std::to_string(idSeul));

  // The lower batch id is the batch holding the first two orders.
  auto const premier =
      ot::ListeConsignation(sgbd_, static_cast<int>(nombre("SELECT min(idconsignation) FROM exp.ot")), L"id ASC");
  auto const second = ot::ListeConsignation(sgbd_, std::stoi(batchSeul), L"");
  // Deleting one of the two orders leaves the first batch, while deleting the only order of the
  // second batch removes that batch.
  ot::eraseListe(sgbd_, {premier[0], second[0]});
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "1");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation WHERE id = " + batchSeul), "0");
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.consignation"), "1");
  // No unit or reference points at a deleted order or unit.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um u WHERE NOT EXISTS (SELECT 1 FROM exp.ot o WHERE o.id = u.idot)"), "0");
  EXPECT_EQ(
      valeur("SELECT count(*) FROM exp.reference r WHERE NOT EXISTS (SELECT 1 FROM exp.um u WHERE u.id = r.idum)"),
      "0");
  // The remaining order keeps its 2 units and 4 references.
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.um") + "/" + valeur("SELECT count(*) FROM exp.reference"), "2/4");
}

TEST_F(Cloture, TheOrdersOfABatchAreListedInTheCheckedSortOrder) {
  auto const ordres = troisOrdres();
  // All three orders share one round, so the second key alone reverses the id order.
  auto const inverse = ot::ListeConsignation(sgbd_, consignation_, L"tournee_nom ASC, id DESC");
  ASSERT_EQ(inverse.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(inverse[i]->Cle(), ordres[2 - i]->Cle());
  // An empty sort text still lists the whole batch.
  EXPECT_EQ(ot::ListeConsignation(sgbd_, consignation_, L"").size(), 3u);
  // Each default parcel gives one unit, on the round "RAMASSE 1", weighing "1 kg".
  EXPECT_EQ(inverse[0]->get(L"um_nb").Entier(), 1);
  EXPECT_EQ(inverse[0]->get(L"tournee_nom").Chaine(), L"RAMASSE 1");
  EXPECT_EQ(inverse[0]->get(L"poidsenkg").Chaine(), L"1 kg");

  // A sort text that is not a sort list never reaches the server.
  EXPECT_THROW(ot::ListeConsignation(sgbd_, consignation_, L"numero; DELETE FROM exp.ot"), except::ZYLException);
  EXPECT_EQ(valeur("SELECT count(*) FROM exp.ot"), "3");

  // imprime sets dateimpression only on the listed order, the second one, so "f,t,f".
  ot::imprime(sgbd_, {ordres[1]});
  EXPECT_EQ(colonne("SELECT dateimpression IS NOT NULL FROM exp.ot ORDER BY id"), "f,t,f");
}

}  // namespace
}  // namespace zyl::quirel::test
