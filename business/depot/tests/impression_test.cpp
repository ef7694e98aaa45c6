// The depot's print selections of notes, checked against queries written
// apart on a seeded set (two printing depots, rounds, flows printed at the
// depot or locally, cash on delivery, tracking justifications), the stamp
// that ends the wait, the notes of a subcontracting record and of a batch,
// and the statements as text on the recording connection.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/fluxstatique.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossan/tourneestatique.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::lv;
using metier::tri::ClesTri;
using metier::tri::Croissant;
using metier::tri::Decroissant;

// Joins the notes' ids with commas in the order given, so the result compares with a string_agg of
// the same order; an empty list gives an empty string.
std::string ids(std::vector<boost::shared_ptr<lv>> const& notes) {
  std::string resultat;
  for (auto const& note : notes) {
    if (!resultat.empty()) resultat += ",";
    resultat += std::to_string(note->get(L"id").Entier());
  }
  return resultat;
}

class Impression : public AvecDepot<Impression> {
 protected:
  // Seeding runs in the first SetUp only: seme_ is static, so later tests of the suite skip it and
  // work on the same seeded rows.
  void SetUp() override {
    AvecDepot::SetUp();
    if (seme_) return;
    seme_ = true;
    int const depot1 = creeExpediteur(sgbd_, L"IMP1");
    int const depot2 = creeExpediteur(sgbd_, L"IMP2");
    // The second sender prints at depot 2; the depot cases expect the first sender at depot 1.
    execute("UPDATE expediteur SET depotimpression = 2 WHERE idtiers = " + std::to_string(depot2));
    std::string const destination = adresse("DESTINATAIRE");
    // Quotes are doubled because adresse puts the name inside an SQL literal, so the stored name
    // is L'ATELIER.
    std::vector<std::string> const expediteurs{adresse("L''ATELIER"), adresse("DUPONT")};
    // Three flows: the first two print at the depot and the third locally, so no depot selection
    // ever holds a note of the third.
    std::vector<std::string> const flux{std::to_string(dossan::fluxstatique::id(sgbd_, L"Messagerie", L"Dépôt")),
                                        std::to_string(dossan::fluxstatique::id(sgbd_, L"L'EXPRESS", L"Dépôt")),
                                        std::to_string(dossan::fluxstatique::id(sgbd_, L"Messagerie", L"Locale"))};
    std::vector<std::string> const tournees{
        std::to_string(dossan::tourneestatique::id(sgbd_, L"T1", dossan::tourneestatique::Livraison)),
        std::to_string(dossan::tourneestatique::id(sgbd_, L"T'2", dossan::tourneestatique::Livraison)), "NULL"};
    std::vector<std::string> const justifications{"", "MQP", "MQD", "CFM"};
    // One script, one connection: every note, and for most of them a parcel
    // with a last tracking event.
    std::string script;
    // n numbers the notes from 0 to 35 (2 senders × 3 flows × 3 rounds × 2 amounts = 36) and
    // drives the variations below.
    int n = 0;
    for (int idexpediteur : {depot1, depot2}) {
      for (std::string const& f : flux) {
        for (std::string const& t : tournees) {
          for (char const* cr : {"0", "500"}) {
            // Sender addresses alternate every two notes. n % 7 == 3 leaves a note unclosed (n =
            // 3, 10, 17, 24, 31) and n % 11 == 10 marks it already printed (n = 10, 21, 32);
            // either one keeps the note out of every selection.
            script +=
                "INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, idtournee, "
                "contreremboursement, datecloture, dateimpression) VALUES (" +
                std::to_string(idexpediteur) + ", " + expediteurs[(n / 2) % 2] + ", " + destination + ", " + f + ", " +
                t + ", " + cr + ", " + (n % 7 == 3 ? "NULL" : "now()") + ", " + (n % 11 == 10 ? "now()" : "NULL") +
                ");\n";
            // Justifications cycle by n % 4: n = 0 gets no parcel, 1 gets MQP, 2 gets MQD and 3
            // gets CFM, so both MQ kinds and a non-MQ one are present.
            std::string const& justification = justifications[n % justifications.size()];
            if (!justification.empty()) {
              // currval reads the id just given to the note in this same session. That is why each
              // parcel insert follows its note inside one script sent on one connection.
              script +=
                  "WITH c AS (INSERT INTO conteneur (idlv) VALUES (currval('cle_lv')) RETURNING id) "
                  "INSERT INTO trace (date, situation, justification, idconteneur) SELECT now(), 'LIV', '" +
                  justification + "', id FROM c;\n";
            }
            ++n;
          }
        }
      }
    }
    execute(script);
  }

  // The name is written as an SQL literal's body.
  std::string adresse(std::string const& nom) {
    // Returns the new address's id as text, ready to paste into the note inserts.
    return valeur("INSERT INTO adressestatique (reference, nom, ligne1, codepostal, ville, pays) VALUES ('IMP', '" +
                  nom + "', '1 RUE', '69007', 'LYON', 'fr') RETURNING id");
  }
  // The notes waiting for their print that also meet the condition, by id.
  std::string attendus(std::string const& condition, std::string const& ordre = "v.id") {
    // Builds the expected list in SQL, apart from the code under test: the note must be closed,
    // not yet printed, and meet the condition. The order defaults to id, which matches tries.
    std::string const liste =
        valeur("SELECT string_agg(v.id::text, ',' ORDER BY " + ordre +
               ") FROM vuelv v JOIN expediteur e ON e.idtiers = v.idexpediteur WHERE v.datecloture IS NOT NULL "
               "AND v.dateimpression IS NULL AND " +
               condition);
    // string_agg over no rows gives NULL, which valeur turns into <null>. That becomes an empty
    // string, the same as ids of an empty list.
    return liste == "<null>" ? "" : liste;
  }
  // Takes the notes by value and sorts the copy by id, so a selection made without sort keys
  // compares whatever order the database returned.
  static std::string tries(std::vector<boost::shared_ptr<lv>> notes) {
    std::sort(notes.begin(), notes.end(),
              [](auto const& a, auto const& b) { return a->get(L"id").Entier() < b->get(L"id").Entier(); });
    return ids(notes);
  }

  // The fixture's own link to the database, kept open: the test queries
  // cost no connection each.
  std::string valeur(std::string const& sql) { return lien_.valeur(sql).value_or("<null>"); }
  void execute(std::string const& sql) { lien_.execute(sql); }
  // Throws when the query returns no value, since <null> is not a number.
  int compte(std::string const& sql) { return std::stoi(valeur(sql)); }

  // Opened when the fixture is constructed, before SetUp runs.
  Connexion lien_ = base().connecte();
  static inline bool seme_ = false;
};

TEST_F(Impression, LaSelectionParDepotEstCelleDeLaRequeteIndependante) {
  struct Cas {
    int depot;
    std::wstring nom;
    std::set<std::wstring> tournees, flux;
    int cr;
    bool mq;
    std::string condition;
  };
  // The round and flow sets exclude. Depot 2 with {T1} and {L'EXPRESS} keeps notes on no round or
  // on T'2, on the other flows. Excluding both rounds leaves only notes without a round. Excluding
  // Messagerie leaves L'EXPRESS, the only other depot flow. A cr of 3 adds no cash-on-delivery
  // condition, and depot 3 has no sender, so it selects nothing.
  std::vector<Cas> const cas{
      {1, L"", {}, {}, 0, false, "e.depotimpression = 1 AND v.impression::text = 'Dépôt'"},
      {2,
       L"",
       {L"T1"},
       {L"L'EXPRESS"},
       0,
       false,
       "e.depotimpression = 2 AND v.impression::text = 'Dépôt' AND v.tournee IS DISTINCT FROM 'T1' "
       "AND v.flux <> 'L''EXPRESS'"},
      {1,
       L"L'ATELIER",
       {L"T1", L"T'2"},
       {},
       lv::AvecCR,
       false,
       "e.depotimpression = 1 AND v.impression::text = 'Dépôt' AND v.expediteur_nom = 'L''ATELIER' "
       "AND v.tournee IS NULL AND v.contreremboursement > 0"},
      {2,
       L"",
       {},
       {L"Messagerie"},
       lv::SansCR,
       true,
       "e.depotimpression = 2 AND v.impression::text = 'Dépôt' AND v.flux = 'L''EXPRESS' "
       "AND v.contreremboursement = 0 AND left(v.dernieretrace_justification, 2) = 'MQ'"},
      {1,
       L"DUPONT",
       {},
       {},
       3,
       false,
       "e.depotimpression = 1 AND v.impression::text = 'Dépôt' AND v.expediteur_nom = 'DUPONT'"},
      {3, L"", {}, {}, 0, false, "false"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.condition);
    std::string const attendu = attendus(c.condition);
    // Every case but the false one must select at least one seeded note, so two empty lists cannot
    // pass for a working filter.
    if (c.condition != "false") {
      EXPECT_FALSE(attendu.empty());
    }
    // The int field is cast to impressionCR so the plain numbers of the table, 3 included, reach
    // the call.
    EXPECT_EQ(tries(lv::ListeAImprimerDepot(sgbd_, c.depot, c.nom, c.tournees, c.flux,
                                            static_cast<lv::impressionCR>(c.cr), c.mq, {})),
              attendu);
  }
  // Sort keys order the notes.
  ClesTri const tri{{L"expediteur_nom", Decroissant}, {L"id", Croissant}};
  // With sort keys the result is compared unsorted, which checks the selection's own order: sender
  // names descending, then id.
  EXPECT_EQ(ids(lv::ListeAImprimerDepot(sgbd_, 1, L"", {}, {}, lv::IndifferentCR, false, tri)),
            attendus("e.depotimpression = 1 AND v.impression::text = 'Dépôt'", "v.expediteur_nom DESC, v.id"));
}

TEST_F(Impression, LaSelectionParTourneeEstCelleDeLaRequeteIndependante) {
  struct Cas {
    std::set<std::wstring> tournees;
    int cr;
    bool mq;
    std::wstring nom;
    bool sansTournee;
    std::string condition;
  };
  // Here the round set includes. {T1} selects round T1. Both rounds with sansTournee true cover
  // every round and none, leaving only the amount and name filters. An empty set selects nothing
  // unless sansTournee adds the notes without a round.
  std::vector<Cas> const cas{
      {{L"T1"}, 0, false, L"", false, "v.tournee_nom = 'T1'"},
      {{L"T1", L"T'2"},
       lv::SansCR,
       false,
       L"DUPONT",
       true,
       "v.contreremboursement = 0 AND v.expediteur_nom = 'DUPONT'"},
      {{L"T'2"},
       lv::AvecCR,
       true,
       L"",
       false,
       "v.tournee_nom = 'T''2' AND v.contreremboursement <> 0 AND v.dernieretrace_justification IN ('MQP', 'MQD')"},
      {{}, 0, false, L"", false, "false"},
      {{}, 0, false, L"", true, "v.tournee_nom IS NULL"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.condition);
    std::string const attendu = attendus(c.condition);
    if (c.condition != "false") {
      EXPECT_FALSE(attendu.empty());
    }
    EXPECT_EQ(tries(lv::ListeAImprimerTournee(sgbd_, c.tournees, static_cast<lv::impressionCR>(c.cr), c.mq, c.nom,
                                              c.sansTournee, {})),
              attendu);
  }
}

TEST_F(Impression, ApresLeTamponLaSelectionEstVide) {
  auto const notes = lv::ListeAImprimerTournee(sgbd_, {L"T'2"}, lv::IndifferentCR, false, L"", false, {});
  // Round T'2 needs at least two waiting notes so that stamping one still leaves some.
  ASSERT_GT(notes.size(), 1u);
  std::set<unsigned int> tous;
  for (auto const& note : notes) tous.insert(static_cast<unsigned int>(note->get(L"id").Entier()));
  // Stamps only the smallest id, so the selection shrinks by exactly one.
  lv::setDateImpressionMaintenant(sgbd_, {*tous.begin()});
  EXPECT_EQ(lv::ListeAImprimerTournee(sgbd_, {L"T'2"}, lv::IndifferentCR, false, L"", false, {}).size(),
            notes.size() - 1);
  // Stamping the whole set again, the already stamped note included, empties the selection.
  lv::setDateImpressionMaintenant(sgbd_, tous);
  EXPECT_TRUE(lv::ListeAImprimerTournee(sgbd_, {L"T'2"}, lv::IndifferentCR, false, L"", false, {}).empty());
  EXPECT_EQ(attendus("v.tournee_nom = 'T''2'"), "");
  // Every note of the set got a print date within ten minutes of now, counted on the fixture's
  // link.
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE id IN (" + ids(notes) +
                   ") AND abs(extract(epoch FROM now() - dateimpression)) < 600"),
            static_cast<int>(notes.size()));
}

// Printing claims the notes: a claim stamps only what no one stamped, in
// the claimer's transaction, and a rolled back claim gives them back.
TEST_F(Impression, UneReservationNeDonneQueLesNotesEncoreAImprimer) {
  std::string const tournee =
      std::to_string(dossan::tourneestatique::id(sgbd_, L"RESERVE", dossan::tourneestatique::Livraison));
  // Adds three new closed, unprinted notes copied from the first three, on a round of their own so
  // that the seeded notes stay out of this selection.
  execute("INSERT INTO lv (idexpediteur, idadresseexpedition, idadressedestination, idflux, idtournee, datecloture) "
          "SELECT idexpediteur, idadresseexpedition, idadressedestination, idflux, " + tournee +
          ", now() FROM lv ORDER BY id LIMIT 3");
  auto const notes = lv::ListeAImprimerTournee(sgbd_, {L"RESERVE"}, lv::IndifferentCR, false, L"", false, {});
  ASSERT_EQ(notes.size(), 3u);
  std::set<unsigned int> tous;
  for (auto const& note : notes) tous.insert(static_cast<unsigned int>(note->get(L"id").Entier()));
  unsigned int const premiere = *tous.begin();
  // A claim made inside a transaction returns the note. The rollback undoes its stamp, so the
  // claim after it returns the same note again.
  sgbd_->BeginTransaction();
  EXPECT_EQ(lv::reserveImpression(sgbd_, {premiere}), std::set<unsigned int>{premiere});
  sgbd_->Rollback();
  EXPECT_EQ(lv::reserveImpression(sgbd_, {premiere}), std::set<unsigned int>{premiere});
  std::set<unsigned int> autres = tous;
  autres.erase(premiere);
  // With premiere now stamped, claiming all three gives back only the two others, and a repeat
  // claim gives nothing.
  EXPECT_EQ(lv::reserveImpression(sgbd_, tous), autres);
  EXPECT_TRUE(lv::reserveImpression(sgbd_, tous).empty());
  // An empty set claims nothing.
  EXPECT_TRUE(lv::reserveImpression(sgbd_, {}).empty());
  // Every claimed note is stamped, so the round's selection is empty.
  EXPECT_TRUE(lv::ListeAImprimerTournee(sgbd_, {L"RESERVE"}, lv::IndifferentCR, false, L"", false, {}).empty());
}

TEST_F(Impression, LesNotesDUnSousTraitantEtDUnLot) {
  std::string const intervenant =
      valeur("INSERT INTO intervenant (qualifiant, nom1) VALUES ('ZZ', 'SOUS''TRAITANT') RETURNING id");
  // One intervenant is both sender and receiver of the record; only the record's id matters to the
  // lists.
  std::string const fiche = valeur("INSERT INTO soustraitance (type, idemetteur, idrecepteur) VALUES ('Scontr', " +
                                   intervenant + ", " + intervenant + ") RETURNING id");
  // The first three notes by id join the record and a batch whose name holds a quote.
  execute("UPDATE lv SET idsoustraitance = " + fiche +
          ", numerolot = 'LOT''1' WHERE id IN (SELECT id FROM lv ORDER BY id LIMIT 3)");
  // The expected order for Liste with an explicit order clause, built in SQL on vuelv.
  std::string const parNom = valeur(
      "SELECT string_agg(id::text, ',' ORDER BY expediteur_nom ASC, id DESC) FROM vuelv WHERE idsoustraitance = " +
      fiche);

  // The order text given to Liste is applied as written.
  EXPECT_EQ(ids(lv::Liste(sgbd_, std::stoi(fiche), L"expediteur_nom ASC, id DESC")), parNom);
  // With no order asked, the result is sorted by id before comparing.
  EXPECT_EQ(tries(lv::Liste(sgbd_, std::stoi(fiche), L"")),
            valeur("SELECT string_agg(id::text, ',' ORDER BY id) FROM lv WHERE idsoustraitance = " + fiche));
  // An id 1000 above the record's names no record, so the list is empty.
  EXPECT_TRUE(lv::Liste(sgbd_, std::stoi(fiche) + 1000, L"id").empty());

  std::string const parId = valeur("SELECT string_agg(id::text, ',' ORDER BY id) FROM lv WHERE numerolot = 'LOT''1'");
  // Without sort keys a batch comes back by id ascending, as the recorded text in the script test
  // also shows.
  EXPECT_EQ(ids(lv::ListeLot(sgbd_, L"LOT'1", {})), parId);
  EXPECT_EQ(ids(lv::ListeLot(sgbd_, L"LOT'1", {{L"id", Decroissant}})),
            valeur("SELECT string_agg(id::text, ',' ORDER BY id DESC) FROM lv WHERE numerolot = 'LOT''1'"));
  // A batch name no note has gives nothing.
  EXPECT_TRUE(lv::ListeLot(sgbd_, L"LOT'2", {}).empty());
}

// The recording connection: statement texts.
class ImpressionScript : public ::testing::Test {
 protected:
  // Records each statement's text; journal() lists the texts in call order.
  boost::shared_ptr<SgbdEnregistreur> sgbd_ = boost::make_shared<SgbdEnregistreur>();
};

TEST_F(ImpressionScript, LesSelectionsSuiventLeTexteAttendu) {
  lv::ListeAImprimerDepot(sgbd_, 3, L"", {L"T1"}, {L"EXPRESS"}, lv::IndifferentCR, false, {});
  lv::ListeAImprimerDepot(sgbd_, 1, L"", {}, {}, lv::IndifferentCR, false, {});
  // Names in the excluded sets come out in set order, A before T'1, with their quotes doubled. The
  // MQ filter lists MQP, MQT and MQD.
  lv::ListeAImprimerDepot(sgbd_, 2, L"O'B", {L"T'1", L"A"}, {L"F'1"}, lv::AvecCR, true,
                          {{L"expediteur_nom", Decroissant}});
  lv::ListeAImprimerTournee(sgbd_, {}, lv::SansCR, false, L"", false, {});
  lv::ListeAImprimerTournee(sgbd_, {L"T2", L"T'1"}, lv::IndifferentCR, true, L"O'B", true, {{L"id", Croissant}});
  // Both an empty and a blank order add no ORDER BY.
  lv::Liste(sgbd_, 5, L"");
  lv::Liste(sgbd_, 5, L"  ");
  lv::Liste(sgbd_, 5, L"expediteur_nom ASC, id DESC");
  // Without keys a batch is ordered by id ascending; a key replaces that order.
  lv::ListeLot(sgbd_, L"J'1", {});
  lv::ListeLot(sgbd_, L"J1", {{L"numero", Decroissant}});
  // Every print selection starts with this head: not printed and closed.
  std::wstring const tete = L"SELECT * FROM vuelv WHERE dateimpression IS NULL AND datecloture IS NOT NULL ";
  EXPECT_EQ(sgbd_->journal(),
            (std::vector<std::wstring>{
                tete + L"AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE depotImpression = 3) AND impression "
                       L"= 'Dépôt'::impression AND (tournee IS NULL OR tournee NOT IN ('T1')) AND flux NOT IN "
                       L"('EXPRESS');",
                tete + L"AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE depotImpression = 1) AND impression "
                       L"= 'Dépôt'::impression;",
                tete + L" AND contreremboursement <> 0  AND idexpediteur IN (SELECT idtiers FROM expediteur WHERE "
                       L"depotImpression = 2) AND impression = 'Dépôt'::impression AND expediteur_nom = 'O''B' AND "
                       L"(tournee IS NULL OR tournee NOT IN ('A', 'T''1')) AND flux NOT IN ('F''1') AND "
                       L"dernieretrace_justification IN ('MQP', 'MQT', 'MQD')\nORDER BY expediteur_nom DESC;",
                tete + L" AND contreremboursement = 0 AND (tournee_nom IN (''));",
                tete + L" AND expediteur_nom = 'O''B'AND (tournee_nom IN ('T''1', 'T2') OR tournee_nom IS NULL) AND "
                       L"dernieretrace_justification IN ('MQP', 'MQT', 'MQD')\nORDER BY id ASC;",
                L"SELECT * FROM vuelvsoustraitance WHERE idsoustraitance = 5",
                L"SELECT * FROM vuelvsoustraitance WHERE idsoustraitance = 5",
                L"SELECT * FROM vuelvsoustraitance WHERE idsoustraitance = 5 ORDER BY expediteur_nom ASC, id DESC",
                L"SELECT * FROM vuelv WHERE numerolot = 'J''1' ORDER BY id ASC",
                L"SELECT * FROM vuelv WHERE numerolot = 'J1' ORDER BY numero DESC",
            }));
}

TEST_F(ImpressionScript, LeTamponVisePileLesNotesDonnees) {
  // An empty set sends no statement. One id is matched with =, several with IN in ascending order,
  // so {9, 7} gives IN (7, 9).
  lv::setDateImpressionMaintenant(sgbd_, {});
  lv::setDateImpressionMaintenant(sgbd_, {7});
  lv::setDateImpressionMaintenant(sgbd_, {9, 7});
  EXPECT_EQ(sgbd_->journal(), (std::vector<std::wstring>{L"UPDATE lv SET dateimpression = NOW() WHERE id = 7",
                                                         L"UPDATE lv SET dateimpression = NOW() WHERE id IN (7, 9)"}));
}

TEST_F(ImpressionScript, UnOrdreQuiNEstPasUneListeDeColonnesNEnvoieRien) {
  // Each order carries something besides column names and directions: a statement separator, a
  // comment, a literal or a subquery. Each one is refused with a message that repeats it.
  for (std::wstring ordre : {L"nom; DELETE FROM lv", L"nom -- commentaire", L"'a'", L"id ASC, (SELECT 1)"}) {
    EXPECT_EQ(refus([&] { lv::Liste(sgbd_, 5, ordre); }), L"Clé de tri invalide : " + ordre);
  }
  // The refusal comes before any statement is sent.
  EXPECT_TRUE(sgbd_->journal().empty());
}

}  // namespace
}  // namespace zyl::test
