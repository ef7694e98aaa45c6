// The follow-up of depot notes: corrections and automatic valuation,
// batches, consignations, invoice lines, deletion requests, dispute steps,
// tracking events and delivery-delay kinds, against the server and as
// statements on the recording connection.
#include <gtest/gtest.h>

#include <set>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/dossan/consignation.h"
#include "zyl/dossan/delaislivraison.h"
#include "zyl/dossan/demandesuppressionlv.h"
#include "zyl/dossan/etapelitige.h"
#include "zyl/dossan/lignefacture.h"
#include "zyl/dossan/lotlv.h"
#include "zyl/dossan/lv.h"
#include "zyl/dossan/trace.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using dossan::lv;
using metier::ListeObjets;
using metier::tri::ClesTri;

// Joins the field named `nom` of each object as UTF-8, in list order and separated by commas. For
// example, values "A" and "B" give "A,B", and an empty list gives "".
template <class T>
std::string champs(std::vector<boost::shared_ptr<T>> const& objets, std::wstring const& nom) {
  std::string resultat;
  // The ternary adds a comma only once `resultat` holds a value, so there is never a leading or
  // trailing comma.
  for (auto const& o : objets) resultat += (resultat.empty() ? "" : ",") + toUtf8(o->get(nom).Chaine());
  return resultat;
}

// A note object that only carries its id, as the corrections take them.
boost::shared_ptr<metier::Objet> noteId(boost::shared_ptr<bd::Sgbd> const& sgbd, Variant const& id) {
  // The note is bound to the connection it is given. A note built on a recording connection
  // therefore logs the statements that its corrections would send.
  auto n = boost::make_shared<lv>(sgbd, false);
  n->set(L"id", id);
  return n;
}

// Tests the follow-up of notes on the shared test depot. Every note made through note() belongs to
// the one sender kept in expediteur_.
class Suivi : public AvecDepot<Suivi> {
 protected:
  // Sets expediteur_ back to 0, so the first SetUp of this suite creates the sender again rather
  // than reusing an id left over from earlier.
  static void SetUpTestSuite() {
    AvecDepot::SetUpTestSuite();
    expediteur_ = 0;
  }
  void SetUp() override {
    AvecDepot::SetUp();
    // One sender of the suite's own notes, made by the first test.
    if (expediteur_ == 0) expediteur_ = creeExpediteur(sgbd_, L"SUIVI");
  }
  // Formats an id as decimal text so it can be spliced into the SQL of the checks.
  static std::string s(int id) { return std::to_string(id); }
  // Creates a note of the suite's sender in base() and returns its id.
  int note() { return creeLv(base(), expediteur_); }

  // Zero means the sender has not been created yet; SetUp tests for it.
  static inline int expediteur_ = 0;
};

// --- Corrections and valuation ------------------------------------------------

TEST_F(Suivi, LesCorrectionsDUneNote) {
  // A fresh note; only its id is set on the object below.
  int const id = note();
  auto n = boost::static_pointer_cast<lv>(noteId(sgbd_, Variant(id)));
  // The corrected cash-on-delivery amount is written as 1250, and vuelv reports it as the note's
  // cash-on-delivery amount.
  n->modifieContreremboursementcorrige(money(1250LL));
  EXPECT_EQ(valeur("SELECT contreremboursementcorrige FROM lv WHERE id = " + s(id)), "1250");
  EXPECT_EQ(valeur("SELECT contreremboursement FROM vuelv WHERE id = " + s(id)), "1250");
  // Zero is stored as 0, not cleared.
  n->modifieContreremboursementcorrige(money(0LL));
  EXPECT_EQ(valeur("SELECT contreremboursementcorrige FROM lv WHERE id = " + s(id)), "0");
  // The apostrophe in each text reaches the column unchanged, so it is escaped on the way.
  n->modifieMessage(L"Sonner chez l'gardien");
  n->modifieInstructions(L"Étage 2 d'abord");
  EXPECT_EQ(valeur("SELECT message || '/' || instructions FROM lv WHERE id = " + s(id)),
            "Sonner chez l'gardien/Étage 2 d'abord");
  // An empty message reads back as empty.
  n->modifieMessage(L"");
  EXPECT_EQ(valeur("SELECT message FROM lv WHERE id = " + s(id)), "");
  // The object in memory is left as it was.
  EXPECT_FALSE(n->champExiste(L"message"));

  // On the recording connection each correction becomes one UPDATE of lv by id, sent in call
  // order, with the apostrophe doubled.
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  auto e = boost::static_pointer_cast<lv>(noteId(enregistreur, Variant(42)));
  e->modifieContreremboursementcorrige(money(1250LL));
  e->modifieInstructions(L"L'étage");
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{L"UPDATE lv SET contreremboursementcorrige = 1250 WHERE id = 42;\n",
                                       L"UPDATE lv SET instructions = 'L''étage' WHERE id = 42;\n"}));
}

TEST_F(Suivi, LeFluxDePlusieursNotes) {
  // Three notes; only a and c get the new flux.
  int const a = note(), b = note(), c = note();
  // The flux is given as a label and a printing kind. Note b keeps the flux it was created with,
  // "Messagerie" printed at "Dépôt".
  lv::modifieFlux({noteId(sgbd_, Variant(a)), noteId(sgbd_, Variant(c))}, L"L'Express", L"Locale");
  EXPECT_EQ(valeur("SELECT string_agg(lv.id || ' ' || f.libelle || ' ' || f.impression, ',' ORDER BY lv.id) FROM lv "
                   "JOIN fluxstatique f ON f.id = lv.idflux WHERE lv.id IN (" + s(a) + ", " + s(b) + ", " + s(c) + ")"),
            s(a) + " L'Express Locale," + s(b) + " Messagerie Dépôt," + s(c) + " L'Express Locale");

  // Nothing is sent for no note, nor for an id that is not a number.
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Empty lists return without error, and there is no note to take a connection from.
  lv::modifieFlux({}, L"X", L"Dépôt");
  lv::eraseListe({});
  // An id that is not a number raises VariantException before any statement is sent, so the
  // journal stays empty.
  EXPECT_THROW(lv::modifieFlux({noteId(enregistreur, Variant(L"1) OR (1=1"))}, L"X", L"Dépôt"),
               except::VariantException);
  EXPECT_TRUE(enregistreur->journal().empty());
}

TEST_F(Suivi, LaTourneeDePlusieursNotes) {
  // A subcontracting needs an issuer and a receiver; one intervenant serves as both.
  std::string const intervenant = valeur("INSERT INTO intervenant (qualifiant, nom1) VALUES ('DP', 'Sous-traitant') RETURNING id");
  std::string const soustraitance = valeur("INSERT INTO soustraitance (type, idemetteur, idrecepteur) VALUES ('Scontr', " +
                                           intervenant + ", " + intervenant + ") RETURNING id");
  std::string const nord = valeur("INSERT INTO tourneestatique (nom, type) VALUES ('L''Isle Nord', 'Livraison') RETURNING id");
  std::string const sud = valeur("INSERT INTO tourneestatique (nom, type) VALUES ('Sud', 'Livraison') RETURNING id");
  // All four notes are subcontracted. deja is already on the Nord round and autre on Sud; sans has
  // no round, and dehors is left out of the call.
  int const deja = note(), autre = note(), sans = note(), dehors = note();
  execute("UPDATE lv SET idsoustraitance = " + soustraitance + " WHERE id IN (" + s(deja) + ", " + s(autre) + ", " +
          s(sans) + ", " + s(dehors) + "); UPDATE lv SET idtourneelivraison = " + nord + " WHERE id = " + s(deja) +
          "; UPDATE lv SET idtourneelivraison = " + sud + " WHERE id = " + s(autre));
  ListeObjets const notes = {noteId(sgbd_, Variant(deja)), noteId(sgbd_, Variant(autre)), noteId(sgbd_, Variant(sans))};
  // The Nord delivery round already exists, so the call below must find it by name and type and
  // create no frozen round.
  std::string const avant = valeur("SELECT count(*) FROM tourneestatique");
  lv::modifieTournee(notes, L"L'Isle Nord", dossan::tournee::Livraison);
  EXPECT_EQ(valeur("SELECT count(*) FROM tourneestatique"), avant);
  auto const etat = [&](int id) {
    return valeur("SELECT COALESCE(idtourneelivraison::text, '-') || '/' || COALESCE(idtourneeenlevement::text, '-') || "
                  "'/' || COALESCE(idsoustraitance::text, '-') FROM lv WHERE id = " + s(id));
  };
  // Only notes whose delivery round actually changes lose their subcontracting. deja stayed on
  // Nord and keeps it; autre and sans were moved and lose it; dehors was not in the list and is
  // untouched.
  EXPECT_EQ(etat(deja), nord + "/-/" + soustraitance);
  EXPECT_EQ(etat(autre), nord + "/-/-");
  EXPECT_EQ(etat(sans), nord + "/-/-");
  EXPECT_EQ(etat(dehors), "-/-/" + soustraitance);

  // A pickup round: its own frozen round, of type 'Enlèvement', in the
  // pickup column.
  lv::modifieTournee({noteId(sgbd_, Variant(deja))}, L"L'Isle Nord", dossan::tournee::Enlevement);
  // Only a delivery round of that name existed, so the pickup call made the single 'Enlèvement'
  // row found here.
  std::string const enlevement =
      valeur("SELECT id FROM tourneestatique WHERE nom = 'L''Isle Nord' AND type = 'Enlèvement'");
  // The pickup column changed from empty, so deja now loses its subcontracting too, while its
  // delivery round stays.
  EXPECT_EQ(etat(deja), nord + "/" + enlevement + "/-");

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // An empty list sends nothing; a non-numeric id throws before anything is sent.
  lv::modifieTournee({}, L"X", dossan::tournee::Livraison);
  EXPECT_THROW(lv::modifieTournee({noteId(enregistreur, Variant(L"7; DELETE FROM lv"))}, L"X", dossan::tournee::Livraison),
               except::VariantException);
  EXPECT_TRUE(enregistreur->journal().empty());
}

TEST_F(Suivi, LaSuppressionSuitLeCreateurEtLeTypeDExpediteur) {
  // Two more senders, given the types Import and Sous traitance just below.
  int const import = creeExpediteur(sgbd_, L"IMPORT");
  int const soustraitance = creeExpediteur(sgbd_, L"SOUSTRAITANCE");
  execute("UPDATE expediteur SET type = 'Import' WHERE idtiers = " + s(import) +
          "; UPDATE expediteur SET type = 'Sous traitance' WHERE idtiers = " + s(soustraitance));
  struct Cas {
    int expediteur;
    char const* createur;
    bool supprimee;
  };
  // A note created by the depot is always deleted. A note created by the sender is deleted only
  // when the sender's type is Import or Sous traitance, so the suite's own sender's note survives.
  std::vector<Cas> const cas = {{import, "Expéditeur", true},         {soustraitance, "Expéditeur", true},
                                {expediteur_, "Expéditeur", false},  {expediteur_, "Dépôt", true},
                                {import, "Dépôt", true}};
  ListeObjets notes;
  std::vector<int> ids;
  for (Cas const& c : cas) {
    ids.push_back(creeLv(base(), c.expediteur));
    execute("UPDATE lv SET createur = '" + std::string(c.createur) + "' WHERE id = " + s(ids.back()));
    notes.push_back(noteId(sgbd_, Variant(ids.back())));
  }
  // A note outside the list, which must survive the deletion.
  int const autre = note();
  lv::eraseListe(notes);
  for (std::size_t i = 0; i < cas.size(); ++i) {
    SCOPED_TRACE(i);
    // SCOPED_TRACE(i) names the failing case by its index in `cas`.
    EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE id = " + s(ids[i])), cas[i].supprimee ? 0 : 1);
  }
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE id = " + s(autre)), 1);

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // One DELETE carries the rule and the ids, in the order they were given: 9 then 4.
  lv::eraseListe({noteId(enregistreur, Variant(9)), noteId(enregistreur, Variant(4))});
  EXPECT_EQ(enregistreur->journal(),
            std::vector<std::wstring>{L"DELETE FROM lv\nWHERE (lv.createur <> 'Expéditeur' OR (SELECT expediteur.type "
                                      L"FROM expediteur WHERE expediteur.idtiers = lv.idexpediteur) IN ('Import', "
                                      L"'Sous traitance')) AND lv.id IN (9, 4);\n"});
}

TEST_F(Suivi, LaValorisationAutomatique) {
  int const id = note();
  // A priced sender: its notes are valued (1) unless excluded (2).
  execute("UPDATE valo.expediteur SET tarifable = true WHERE idtiers = " + s(expediteur_) +
          "; INSERT INTO valo.tarif (reference, valeur, idexpediteur) VALUES ('T', 900, " + s(expediteur_) +
          "); SELECT valo.valorise(" + s(id) + ")");
  EXPECT_EQ(valeur("SELECT statutvalo FROM lv WHERE id = " + s(id)), "1");
  // Automatic valuation is on while the note has no row in valo.lvexclue.
  EXPECT_TRUE(lv::valorisationAutomatique(sgbd_, id));
  // Turning it off adds one exclusion row and moves statutvalo to 2.
  lv::setValorisationAutomatique(sgbd_, id, false);
  EXPECT_FALSE(lv::valorisationAutomatique(sgbd_, id));
  EXPECT_EQ(valeur("SELECT count(*) || '/' || (SELECT statutvalo FROM lv WHERE id = " + s(id) +
                   ") FROM valo.lvexclue WHERE idlv = " + s(id)),
            "1/2");
  // Off twice: the database keeps one exclusion per note.
  EXPECT_THROW(lv::setValorisationAutomatique(sgbd_, id, false), except::BDException);
  // Turning it back on removes the exclusion and returns statutvalo to 1.
  lv::setValorisationAutomatique(sgbd_, id, true);
  EXPECT_TRUE(lv::valorisationAutomatique(sgbd_, id));
  EXPECT_EQ(valeur("SELECT count(*) || '/' || (SELECT statutvalo FROM lv WHERE id = " + s(id) +
                   ") FROM valo.lvexclue WHERE idlv = " + s(id)),
            "0/1");

  // The reset drops the automatic lines not yet invoiced.
  execute("INSERT INTO facture.lignefacture (idlv, reference, puht, automatique) VALUES (" + s(id) + ", 'A', 100, true), (" +
          s(id) + ", 'M', 200, false)");
  // Line A (automatic) goes and line M (manual) stays. The call is logged once in appelroutine
  // with the note id as argument.
  lv::razValorisationAutomatique(sgbd_, id);
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',') FROM facture.lignefacture WHERE idlv = " + s(id)), "M");
  EXPECT_EQ(compte("SELECT count(*) FROM appelroutine WHERE routine = 'valo.raz_valorisation' AND argument = '" + s(id) +
                   "'"),
            1);
}

// --- Batches and consignations -------------------------------------------------------

TEST_F(Suivi, LesLotsDUnDepot) {
  // Empties lv so the listings below see only this test's notes.
  execute("DELETE FROM lv");
  // The name given here is the one matched by the name filter and returned as a batch's label.
  int const atelier = creeExpediteur(sgbd_, L"ATELIER", L"L'Atelier du Bois");
  int const ailleurs = creeExpediteur(sgbd_, L"AILLEURS", L"L'Atelier d'ailleurs");
  // The second argument of Liste separates senders by this column. With 1 the ailleurs sender is
  // absent, and with 2 it is the only one.
  execute("UPDATE expediteur SET depotimpression = 2 WHERE idtiers = " + s(ailleurs));
  std::string const locale = valeur("INSERT INTO fluxstatique (libelle, impression) VALUES ('Local', 'Locale') RETURNING id");
  // Makes one closed note in a batch. When `local` is set, it points the note at a flux printed
  // 'Locale'; otherwise it keeps its default 'Dépôt' printing.
  auto const lot = [&](int expediteur, std::string const& numerolot, std::string const& cloture, bool local) {
    int const id = creeLv(base(), expediteur);
    execute("UPDATE lv SET numerolot = '" + numerolot + "', datecloture = '" + cloture + "'" +
            (local ? ", idflux = " + locale : "") + " WHERE id = " + s(id));
  };
  lot(atelier, "J1", "2026-01-05 10:00", false);
  lot(atelier, "J1", "2026-01-05 10:00", false);
  lot(atelier, "J1", "2026-01-05 11:00", false);
  lot(atelier, "J2", "2026-01-06 10:00", true);
  lot(ailleurs, "J3", "2026-01-07 10:00", false);
  // Two J4 notes of the suite's sender, one without a closing date; the listing shows a single J4
  // group.
  execute("UPDATE lv SET numerolot = 'J4' WHERE id = " + s(note()) + "; UPDATE lv SET numerolot = 'J4', datecloture = NULL WHERE id = " + s(note()));

  // The groups as "batch:count:printing", and the batch numbers in their
  // order: groups of one batch come in no given order among themselves.
  struct Lots {
    std::multiset<std::string> groupes;
    std::string ordre;
  };
  // Runs one listing and records each group as "batch:count:printing" plus the batch numbers in
  // the order returned.
  auto const liste = [&](dossan::lotlv::Impression impression, int nombre, std::wstring const& nom) {
    Lots r;
    for (auto const& l : dossan::lotlv::Liste(sgbd_, 1, impression, nombre, nom)) {
      r.groupes.insert(toUtf8(l->get(L"numerolot").Chaine()) + ":" + toUtf8(l->get(L"nblv").Chaine()) + ":" +
                       toUtf8(l->get(L"impression").Chaine()));
      r.ordre += toUtf8(l->get(L"numerolot").Chaine()) + " ";
    }
    return r;
  };
  using G = std::multiset<std::string>;
  // One J1 group per closing time; J4 is of another sender.
  Lots l = liste(dossan::lotlv::Toutes, 10, L"atelier");
  // Three groups: J2 with one note, J1 closed at 10:00 with two, J1 closed at 11:00 with one.
  EXPECT_EQ(l.groupes, (G{"J2:1:Locale", "J1:2:Dépôt", "J1:1:Dépôt"}));
  // J2, closed later, comes before both J1 groups.
  EXPECT_EQ(l.ordre, "J2 J1 J1 ");
  // An impression value of 3 lists the same groups as Toutes. The name filter ignores case and
  // keeps the apostrophe.
  EXPECT_EQ(liste(static_cast<dossan::lotlv::Impression>(3), 10, L"L'ATELIER").groupes, l.groupes);
  // Depot keeps only the groups printed at 'Dépôt', and Locale below keeps only 'Locale'; an empty
  // name filters nothing.
  EXPECT_EQ(liste(dossan::lotlv::Depot, 10, L"atelier").groupes, (G{"J1:2:Dépôt", "J1:1:Dépôt"}));
  EXPECT_EQ(liste(dossan::lotlv::Locale, 10, L"").groupes, G{"J2:1:Locale"});
  EXPECT_EQ(liste(dossan::lotlv::Toutes, 10, L"").ordre, "J4 J2 J1 J1 ");
  // The limit counts groups.
  EXPECT_EQ(liste(dossan::lotlv::Toutes, 2, L"Bo_s").ordre, "J2 J1 ");
  // A limit of 0 returns no group.
  EXPECT_EQ(liste(dossan::lotlv::Toutes, 0, L"").ordre, "");
  // The matching sender is excluded by the first argument, so nothing is listed.
  EXPECT_EQ(liste(dossan::lotlv::Toutes, 10, L"d'ailleurs").ordre, "");
  auto const lots = dossan::lotlv::Liste(sgbd_, 2, dossan::lotlv::Toutes, 10, L"");
  ASSERT_EQ(lots.size(), 1u);
  // A batch is labelled by its sender's name, and its closing time keeps seconds in SQL form.
  EXPECT_EQ(lots.front()->Label(), L"L'Atelier d'ailleurs");
  EXPECT_EQ(lots.front()->NomType(), L"lotlv");
  EXPECT_EQ(lots.front()->get(L"datecloture").DateTime().PourSQL(), L"'2026-01-07 10:00:00'");
  // A negative limit is refused by the database with a BDException.
  EXPECT_THROW(dossan::lotlv::Liste(sgbd_, 1, dossan::lotlv::Toutes, -1, L""), except::BDException);
}

TEST_F(Suivi, LesConsignations) {
  execute("DELETE FROM lv");
  int const bois = creeExpediteur(sgbd_, L"BOIS", L"L'Atelier du Bois");
  // A name with a percent sign, to run through the name filter.
  int const fer = creeExpediteur(sgbd_, L"FER", L"Forges 50% Fer");
  // Only Forges is of type Import and asks for the consignation report.
  execute("UPDATE expediteur SET type = 'Import', rapportconsignation = true WHERE idtiers = " + s(fer));
  int n = 0;
  auto const lot = [&](int expediteur, std::string const& numerolot, std::string const& cloture, int poids) {
    int const id = creeLv(base(), expediteur);
    // Notes are numbered N1 to N5 in creation order. Each note gets one container with the
    // declared weight, which the batch weight sums.
    execute("UPDATE lv SET numerolot = '" + numerolot + "', datecloture = '" + cloture + "', numero = 'N" + s(++n) +
            "' WHERE id = " + s(id) + "; INSERT INTO conteneur (idlv, poidsdeclare) VALUES (" + s(id) + ", " +
            s(poids) + ")");
  };
  // Both K_A1 notes together weigh 1500 + 250 = 1750.
  lot(bois, "K_A1", "2026-01-05 10:00", 1500);
  lot(bois, "K_A1", "2026-01-05 11:00", 250);
  lot(bois, "KXA2", "2026-01-10 10:00", 1000);
  // The doubled quote is SQL escaping, so the stored batch number is K'F3.
  lot(fer, "K''F3", "2026-01-15 10:00", 2000);
  lot(fer, "KF4", "2026-01-20 10:00", 3000);
  // A note that is in no batch and must not appear.
  note();  // not in a batch

  struct Cas {
    char const* nom;
    datetime debut, fin;
    std::wstring expediteur, numero, type;
    bool rapport;
    std::string page, total;
  };
  datetime const nulle = datetime::DateNulle();
  datetime const dix(date(10, date::Janvier, 2026), time(0, 0, 0));
  datetime const seize(date(16, date::Janvier, 2026), time(0, 0, 0));
  // From 10 January drops K_A1, closed 5 January; up to 16 January drops KF4, closed 20 January.
  // The type filter matches "Import" but not "import". The report filter keeps the Forges batches.
  std::vector<Cas> const cas = {
      {"aucun", nulle, nulle, L"", L"", L"", false, "K'F3,KF4,KXA2,K_A1", "4"},
      {"depuis", dix, nulle, L"", L"", L"", false, "K'F3,KF4,KXA2", "3"},
      {"jusqu'à", nulle, seize, L"", L"", L"", false, "K'F3,KXA2,K_A1", "3"},
      {"entre", dix, seize, L"", L"", L"", false, "K'F3,KXA2", "2"},
      {"nom avec apostrophe", nulle, nulle, L"l'ATELIER", L"", L"", false, "KXA2,K_A1", "2"},
      {"nom et pourcentage", nulle, nulle, L"50%", L"", L"", false, "K'F3,KF4", "2"},
      {"type exact", nulle, nulle, L"", L"", L"Import", false, "K'F3,KF4", "2"},
      {"type sans casse", nulle, nulle, L"", L"", L"import", false, "", "0"},
      {"rapport", nulle, nulle, L"", L"", L"", true, "K'F3,KF4", "2"},
      // The count looks at note numbers, the page at batch numbers.
      {"numéro", nulle, nulle, L"", L"k_a", L"", false, "KXA2,K_A1", "0"},
      {"numéro de note", nulle, nulle, L"", L"n1", L"", false, "", "1"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    int total = -1;
    // `total` is written by the call; it is preset to -1 so a missing write shows.
    auto const liste = dossan::consignation::Liste(sgbd_, total, c.debut, c.fin, c.expediteur, c.numero, c.type,
                                                   c.rapport, 0, 40, ClesTri{{L"numero", metier::tri::Croissant}});
    EXPECT_EQ(champs(liste, L"numero"), c.page);
    EXPECT_EQ(std::to_string(total), c.total);
  }
  // Without a filter the total is the number of batches listed.
  int total = 0;
  auto const toutes =
      dossan::consignation::Liste(sgbd_, total, nulle, nulle, L"", L"", L"", false, 0, 0, ClesTri{});
  // Without a filter, the total equals the rows returned and the rows of vueconsignation.
  EXPECT_EQ(static_cast<std::size_t>(total), toutes.size());
  EXPECT_EQ(total, compte("SELECT count(*) FROM vueconsignation"));
  // One page; the total still counts all.
  auto const page = dossan::consignation::Liste(sgbd_, total, nulle, nulle, L"", L"", L"", false, 2, 1,
                                                ClesTri{{L"numero", metier::tri::Decroissant}});
  EXPECT_EQ(champs(page, L"numero"), "KXA2,KF4");
  // Each row's weight is the sum of its containers, formatted as metier::PoidsEnKg formats it.
  EXPECT_EQ(champs(page, L"poidstotalenkg"),
            toUtf8(metier::PoidsEnKg(Variant(1000)).Chaine() + L"," + metier::PoidsEnKg(Variant(3000)).Chaine()));
  EXPECT_EQ(total, 4);
  auto const a1 = dossan::consignation::Liste(sgbd_, total, nulle, nulle, L"", L"K_A1", L"", false, 1, 0, ClesTri{});
  ASSERT_EQ(a1.size(), 1u);
  EXPECT_EQ(a1.front()->Label(), L"K_A1");
  // K_A1 sums its two notes' containers: 1500 + 250 = 1750.
  EXPECT_EQ(a1.front()->get(L"poidstotalenkg").Chaine(), metier::PoidsEnKg(Variant(1750)).Chaine());
  EXPECT_EQ(a1.front()->NomType(), L"consignation");

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Preset to 7 so the check after the failure shows `total` left untouched.
  total = 7;
  // The recording connection returns no row for the count, and the listing is refused with this
  // message.
  EXPECT_EQ(refus([&] {
              dossan::consignation::Liste(enregistreur, total, nulle, nulle, L"", L"", L"", false, 0, 0, ClesTri{});
            }),
            L"La vue doit contenir une ligne.");
  EXPECT_EQ(total, 7);
  // Only the count is journaled, so the count runs first and a failed count stops the listing.
  EXPECT_EQ(enregistreur->journal(),
            std::vector<std::wstring>{L"SELECT COUNT(DISTINCT numerolot) nbconsignations FROM lv\nJOIN expediteur ON "
                                      L"expediteur.idtiers = lv.idexpediteur;"});
}

// --- Invoice lines -------------------------------------------------------------

boost::shared_ptr<metier::Objet> ligne(std::wstring const& reference, std::wstring const& libelle, Variant const& puht,
                                       int quantite) {
  // Each line has its own recording connection, so grouping needs no database.
  auto l = boost::make_shared<dossan::lignefacture>(boost::make_shared<SgbdEnregistreur>(), false);
  l->set(L"reference", Variant(reference));
  l->set(L"libelle", Variant(libelle));
  l->set(L"puht", puht);
  l->set(L"quantite", Variant(quantite));
  return l;
}

// Lines with the same reference, label and price merge and their quantities add up. For example, 1
// + 2 + 3 = 6 at 12.50 gives 75. A "FORFAIT-1" reference is charged once at quantity 1, while
// lowercase "forfait" is summed like any other line. Different prices or labels stay apart, in
// order of first appearance. A float price 0.29 × 3 gives 0.87.
TEST(LignesFacture, LeGroupementDesLignes) {
  struct Cas {
    char const* nom;
    ListeObjets lignes;
    std::string groupes;  // reference quantity amount, per line
  };
  Variant const douze(money(1250LL));
  std::vector<Cas> const cas = {
      {"mêmes services",
       {ligne(L"TR", L"Transport", douze, 1), ligne(L"TR", L"Transport", douze, 2), ligne(L"TR", L"Transport", douze, 3)},
       "TR 6 75"},
      {"forfait une fois",
       {ligne(L"FORFAIT-1", L"Forfait", douze, 1), ligne(L"FORFAIT-1", L"Forfait", douze, 2),
        ligne(L"FORFAIT-1", L"Forfait", douze, 3)},
       "FORFAIT-1 1 12,50"},
      {"forfait en minuscules",
       {ligne(L"forfait", L"Forfait", douze, 1), ligne(L"forfait", L"Forfait", douze, 2)}, "forfait 3 37,50"},
      {"prix différents",
       {ligne(L"TR", L"Transport", Variant(money(1000LL)), 1), ligne(L"TR", L"Transport", Variant(money(1200LL)), 1),
        ligne(L"TR", L"Transport", Variant(money(1000LL)), 2)},
       "TR 3 30,TR 1 12"},
      {"ordre de première apparition",
       {ligne(L"B", L"Bis", douze, 1), ligne(L"A", L"Transport", douze, 1), ligne(L"B", L"Bis", douze, 1),
        ligne(L"A", L"Autre", douze, 1)},
       "B 2 25,A 1 12,50,A 1 12,50"},
      {"décimales d'un prix flottant", {ligne(L"P", L"Petit", Variant(0.29), 3)}, "P 3 0,87"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    // Whole amounts print without decimals ("75", "12"), others with two ("12,50").
    ListeObjets const groupes = dossan::lignefacture::groupe(c.lignes);
    std::string texte;
    for (auto const& g : groupes) {
      texte += (texte.empty() ? "" : ",") + toUtf8(g->get(L"reference").Chaine()) + " " +
               toUtf8(g->get(L"quantite").Chaine()) + " " + toUtf8(g->get(L"montantht").Monnaie().ToString());
    }
    EXPECT_EQ(texte, c.groupes);
    // The groups are the caller's own objects.
    EXPECT_EQ(groupes.front(), c.lignes.front());
  }
}

TEST(LignesFacture, LesAppelsDesProcedures) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // The pairs are sent in sorted order, (2, 9) before (7, 3). The empty list still sends a call,
  // with an empty array.
  dossan::lignefacture::eraseListe(enregistreur, {{7, 3}, {2, 9}});
  dossan::lignefacture::eraseListe(enregistreur, {});
  // The line is given its note with lv_id, its own key with id, and a value that is sent in
  // hundredths.
  dossan::lignefacture l(enregistreur, true);
  l.set(L"lv_id", Variant(5));
  l.set(L"id", Variant(8));
  l.set(L"reference", Variant(L"L'OPT"));
  l.set(L"libelle", Variant(L"Livraison d'étage"));
  l.set(L"quantite", Variant(2));
  l.set(L"valeur", Variant(12.5));
  // The float 12.5 is sent as 1250, and insert returns 0 on the recording connection.
  EXPECT_EQ(l.insert(), 0);
  // A money value of 50 is sent as 50, and an empty Variant as null, in each update call.
  l.set(L"valeur", Variant(money(50LL)));
  l.update();
  l.set(L"valeur", Variant());
  l.update();
  // With no sort keys the listing orders by libelle ascending.
  dossan::lignefacture::Liste(enregistreur, 5, ClesTri{});
  dossan::lignefacture::Liste(enregistreur, 5, ClesTri{{L"quantite", metier::tri::Decroissant}});
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{
                L"CALL facture.suppression_lignefacture('{{2, 9}, {7, 3}}'::INTEGER[]);",
                L"CALL facture.suppression_lignefacture('{}'::INTEGER[]);",
                L"CALL facture.insere_lignefacture(5, 'L''OPT'::character varying, 'Livraison d''étage'::character "
                L"varying, 2, 1250);",
                L"CALL facture.modification_lignefacture(5, 8, 'L''OPT'::character varying, 'Livraison "
                L"d''étage'::character varying, 2, 50);",
                L"CALL facture.modification_lignefacture(5, 8, 'L''OPT'::character varying, 'Livraison "
                L"d''étage'::character varying, 2, null);",
                L"SELECT * FROM facture.vuelignefacture WHERE facture.vuelignefacture.lv_id = 5 ORDER BY libelle ASC;",
                L"SELECT * FROM facture.vuelignefacture WHERE facture.vuelignefacture.lv_id = 5 ORDER BY quantite "
                L"DESC"}));

  // FixeTypeReels adds no field to an empty line. Once set, an integer puht is typed as money,
  // while a text quantite stays text.
  dossan::lignefacture vide(enregistreur, false);
  vide.FixeTypeReels();
  EXPECT_FALSE(vide.champExiste(L"puht"));
  vide.set(L"puht", Variant(1250));
  vide.set(L"quantite", Variant(L"3"));
  vide.FixeTypeReels();
  EXPECT_EQ(vide.get(L"puht").TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(vide.get(L"quantite").TypeReel(), Variant::tChaine);
  EXPECT_EQ(vide.NomType(), L"lignefacture");
}

TEST_F(Suivi, LesLignesDUneNote) {
  int const id = note();
  int const autre = note();
  // Inserts a line with quantity 2 through the stored procedure of the real server.
  auto const nouvelle = [&](int idlv, std::wstring const& reference, std::wstring const& libelle, Variant valeur) {
    dossan::lignefacture l(sgbd_, true);
    l.set(L"lv_id", Variant(idlv));
    l.set(L"reference", Variant(reference));
    l.set(L"libelle", Variant(libelle));
    l.set(L"quantite", Variant(2));
    l.set(L"valeur", valeur);
    l.insert();
  };
  // 12.5 is stored as 1250 and shown as "12,50". A money value of 50 shows as "0,50". The other
  // note's 0.5 is stored as 50.
  nouvelle(id, L"ETG", L"Livraison d'étage", Variant(12.5));
  nouvelle(id, L"ATT", L"Attente", Variant(money(50LL)));
  nouvelle(autre, L"ATT", L"Attente", Variant(0.5));
  auto lignes = dossan::lignefacture::Liste(sgbd_, id, ClesTri{});
  // The default order is by label, so Attente comes before Livraison d'étage.
  EXPECT_EQ(champs(lignes, L"libelle"), "Attente,Livraison d'étage");
  EXPECT_EQ(champs(lignes, L"puht"), "0,50,12,50");
  EXPECT_EQ(lignes.front()->get(L"puht").TypeReel(), Variant::tMonnaie);
  // A line is labelled by its reference.
  EXPECT_EQ(lignes.front()->Label(), L"ATT");
  EXPECT_EQ(valeur("SELECT puht FROM facture.lignefacture WHERE idlv = " + s(autre)), "50");

  // A changed line keeps its key; the value still goes in hundredths.
  lignes.back()->set(L"quantite", Variant(5));
  lignes.back()->set(L"valeur", Variant(money(1300LL)));
  lignes.back()->update();
  // Sorting by quantity descending puts the changed line first.
  lignes = dossan::lignefacture::Liste(sgbd_, id, ClesTri{{L"quantite", metier::tri::Decroissant}});
  EXPECT_EQ(champs(lignes, L"quantite"), "5,2");
  EXPECT_EQ(champs(lignes, L"puht"), "13,0,50");

  // Deleted as (note, line) pairs, except a line of an invoice issued.
  std::string const facture = valeur("INSERT INTO facture.facture (numero, etat, idexpediteur) VALUES ('F1', 'Émise', " +
                                     s(expediteur_) + ") RETURNING id");
  // The other note's single line is attached to an issued invoice.
  int const facturee = std::stoi(valeur("SELECT id FROM facture.lignefacture WHERE idlv = " + s(autre)));
  execute("UPDATE facture.lignefacture SET idfacture = " + facture + " WHERE id = " + s(facturee));
  std::set<std::pair<int, int>> paires = {{autre, facturee}};
  for (auto const& l : lignes) paires.insert({id, static_cast<int>(l->get(L"id").Entier())});
  // The pairs mix both notes. All of this note's lines are removed, while the invoiced line stays.
  dossan::lignefacture::eraseListe(sgbd_, paires);
  EXPECT_EQ(compte("SELECT count(*) FROM facture.lignefacture WHERE idlv = " + s(id)), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM facture.lignefacture WHERE id = " + s(facturee)), 1);
  // An empty list still calls the procedure, which logs "{}" as its argument.
  dossan::lignefacture::eraseListe(sgbd_, {});
  EXPECT_EQ(valeur("SELECT argument FROM appelroutine WHERE routine = 'facture.suppression_lignefacture' ORDER BY id "
                   "DESC LIMIT 1"),
            "{}");
}

// --- Deletion requests and dispute steps ------------------------------------------------

TEST_F(Suivi, LesDemandesDeSuppression) {
  int const a = note(), b = note(), c = note();
  for (int id : {a, b, c}) {
    // Each note gets a deletion request and two containers, 1500 and 250.
    execute("INSERT INTO demandesuppressionlv (idlv, motif) VALUES (" + s(id) + ", 'Doublon'); "
            "INSERT INTO conteneur (idlv, poidsdeclare) VALUES (" + s(id) + ", 1500), (" + s(id) + ", 250)");
  }
  auto const demandes = dossan::demandesuppressionlv::Liste(sgbd_, ClesTri{{L"idlv", metier::tri::Croissant}});
  ASSERT_EQ(demandes.size(), 3u);
  // A request shows its note's total weight, 1500 + 250 = 1750, and is labelled by the note's
  // number.
  EXPECT_EQ(demandes.front()->get(L"poidstotalenkg").Chaine(), metier::PoidsEnKg(Variant(1750)).Chaine());
  EXPECT_EQ(demandes.front()->Label(), toUtf16(valeur("SELECT numero FROM lv WHERE id = " + s(a))));
  EXPECT_EQ(demandes.front()->NomType(), L"");

  // Refusing drops only the request; the note stays.
  dossan::demandesuppressionlv::Refuser(sgbd_, {b});
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE id = " + s(b)), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM demandesuppressionlv WHERE idlv = " + s(b)), 0);
  // Accepting removes the notes, and with them their containers and requests, while note b's two
  // containers remain.
  dossan::demandesuppressionlv::Accepter(sgbd_, {a, c});
  EXPECT_EQ(compte("SELECT count(*) FROM lv WHERE id IN (" + s(a) + ", " + s(c) + ")"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE idlv IN (" + s(a) + ", " + s(c) + ")"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM demandesuppressionlv"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE idlv = " + s(b)), 2);

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Empty id lists send no statement.
  dossan::demandesuppressionlv::Accepter(enregistreur, {});
  dossan::demandesuppressionlv::Refuser(enregistreur, {});
  EXPECT_TRUE(enregistreur->journal().empty());
  // Accepter sends one DELETE on lv and Refuser one on the requests, each with the ids sorted as
  // 4, 7, 9.
  dossan::demandesuppressionlv::Accepter(enregistreur, {9, 4, 7});
  dossan::demandesuppressionlv::Refuser(enregistreur, {9, 4, 7});
  // With no sort keys the listing has no ORDER BY.
  dossan::demandesuppressionlv::Liste(enregistreur, ClesTri{});
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{L"DELETE FROM lv WHERE id IN (4, 7, 9);",
                                       L"DELETE FROM demandesuppressionlv WHERE idlv IN (4, 7, 9);",
                                       L"SELECT * FROM vuedemandesuppressionlv;"}));
}

TEST_F(Suivi, LesEtapesDUnLitige) {
  int const id = note();
  auto const etape = [&]() {
    auto e = boost::make_shared<dossan::etapelitige>(sgbd_, true);
    e->set(L"idlv", Variant(id));
    e->set(L"observation", Variant(L"Colis d'abord abîmé"));
    return e;
  };
  auto e = etape();
  // insert returns the new step's id. The reporter and date not set are stored as NULL.
  int const premiere = e->insert();
  EXPECT_EQ(valeur("SELECT observation || '/' || COALESCE(rapporteur, '<null>') || '/' || COALESCE(dateobservation::text, "
                   "'<null>') FROM etapelitige WHERE id = " + s(premiere)),
            "Colis d'abord abîmé/<null>/<null>");
  e = etape();
  e->set(L"dateobservation", Variant(datetime(date(3, date::Fevrier, 2026), time(9, 30, 0))));
  // The null reporter is stored as an empty string. With NULL the concatenation below would give
  // NULL, not "/2026-…".
  e->set(L"rapporteur", Variant());
  int const seconde = e->insert();
  EXPECT_GT(seconde, premiere);
  // The returned id is not written back into the object.
  EXPECT_EQ(e->get(L"id"), Variant::VARNUL());
  EXPECT_EQ(valeur("SELECT rapporteur || '/' || dateobservation FROM etapelitige WHERE id = " + s(seconde)),
            "/2026-02-03 09:30:00");

  // The reporter is cut to the column's width before it is escaped.
  auto f = boost::make_shared<dossan::etapelitige>(sgbd_, false);
  f->set(L"idlv", Variant(id));
  std::wstring const long_ = L"Agence de L'Isle-d'Abeau, quai numéro 12 et suivants";
  f->set(L"rapporteur", Variant(long_));
  // fermer inserts a step with the fixed closing observation; the test expects the reporter cut to
  // its first 38 characters.
  f->fermer();
  EXPECT_EQ(toUtf16(valeur("SELECT rapporteur FROM etapelitige WHERE observation = 'Fermeture du dossier litige'")),
            long_.substr(0, 38));
  EXPECT_EQ(valeur("SELECT etatlitige FROM vuelv WHERE id = " + s(id)), "3");

  // The default order is by creation date descending, so the closing step comes first.
  auto const etapes = dossan::etapelitige::Liste(sgbd_, id, ClesTri{});
  ASSERT_EQ(etapes.size(), 3u);
  EXPECT_EQ(etapes.front()->get(L"observation").Chaine(), L"Fermeture du dossier litige");
  EXPECT_EQ(etapes.front()->Label(), toUtf16(valeur("SELECT numero FROM lv WHERE id = " + s(id))));
  // Sorted by id ascending: the two steps inserted, then the closing one.
  EXPECT_EQ(champs(dossan::etapelitige::Liste(sgbd_, id, ClesTri{{L"id", metier::tri::Croissant}}), L"id"),
            s(premiere) + "," + s(seconde) + "," + std::to_string(etapes.front()->get(L"id").Entier()));

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  dossan::etapelitige g(enregistreur, true);
  g.set(L"idlv", Variant(6));
  // An empty reporter is left out of the insert's columns, while a set one is included with its
  // quote doubled.
  g.set(L"rapporteur", Variant(L""));
  g.fermer();
  g.set(L"rapporteur", Variant(L"L'agent"));
  g.fermer();
  dossan::etapelitige::Liste(enregistreur, 6, ClesTri{});
  // insert sends the object's own observation, empty here, with RETURNING, and gets 0 from the
  // recorder.
  EXPECT_EQ(g.insert(), 0);
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{
                // Each insertion in a transaction of its own: a lost answer
                // does not send it again.
                L"BEGIN",
                L"INSERT INTO etapelitige(idlv, observation)\nVALUES(6, 'Fermeture du dossier litige');\n",
                L"COMMIT",
                L"BEGIN",
                L"INSERT INTO etapelitige(idlv, observation, rapporteur)\nVALUES(6, 'Fermeture du dossier litige', "
                L"'L''agent');\n",
                L"COMMIT",
                L"SELECT * FROM vueetapelitige WHERE vueetapelitige.idlv = 6 ORDER BY datecreation DESC;",
                L"BEGIN",
                L"INSERT INTO etapelitige(idlv, observation, rapporteur)\nVALUES(6, '', 'L''agent') RETURNING "
                L"etapelitige.id;\n",
                L"COMMIT"}));
}

// --- Tracking events and delay kinds ---------------------------------------------------

TEST_F(Suivi, LesEvenementsDUneNote) {
  int const id = note();
  // A note with no container has no events.
  EXPECT_TRUE(dossan::trace::Liste(sgbd_, id).empty());
  // Sets the closing and creation dates and adds containers C2 and C1, inserted in that order.
  execute("UPDATE lv SET datecloture = '2026-01-05 08:00', datecreation = '2026-01-04 08:00' WHERE id = " + s(id) +
          "; INSERT INTO conteneur (idlv, numero) VALUES (" + s(id) + ", 'C2'), (" + s(id) + ", 'C1')");
  // Attaches events to the containers found by number within this note.
  execute("INSERT INTO trace (date, situation, justification, idconteneur) SELECT d::timestamp, si, ju, c.id "
          "FROM (VALUES ('2026-01-06 10:00', 'ECH', 'CFM', 'C1'), ('2026-01-07 10:00', 'LIV', 'CFM', 'C1'), "
          "('2026-01-06 11:00', 'LIV', 'ABS', 'C2')) v(d, si, ju, n) JOIN conteneur c ON c.numero = v.n AND c.idlv = " +
          s(id));
  auto const evenements = dossan::trace::Liste(sgbd_, id);
  std::string texte;
  for (auto const& e : evenements) {
    texte += toUtf8(e->get(L"conteneur_numero").Chaine()) + " " + toUtf8(e->Label()) + " " +
             toUtf8(e->get(L"suiviimage").Chaine()) + "\n";
  }
  // Events are grouped by container number, newest first. Each container also gets a closing (CLO)
  // and a creation (CRE) event from the note's dates. The label joins the date and time with the
  // situation and justification.
  EXPECT_EQ(texte,
            "C1 07/01/2026 10:00:00 LIVCFM conteneur_livré\n"
            "C1 06/01/2026 10:00:00 ECHCFM conteneur_livraisonencours\n"
            "C1 05/01/2026 08:00:00 CLO conteneur_pasdetraces\n"
            "C1 04/01/2026 08:00:00 CRE conteneur_pasdetraces\n"
            "C2 06/01/2026 11:00:00 LIVABS conteneur_livraisonpb\n"
            "C2 05/01/2026 08:00:00 CLO conteneur_pasdetraces\n"
            "C2 04/01/2026 08:00:00 CRE conteneur_pasdetraces\n");
  EXPECT_EQ(evenements.front()->NomType(), L"trace");

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // Events come from four views joined by UNION ALL, each filtered on the note, with one order
  // over the whole.
  dossan::trace::Liste(enregistreur, 3);
  EXPECT_EQ(enregistreur->journal(),
            std::vector<std::wstring>{L"SELECT * FROM vuetrace WHERE vuetrace.lv_id = 3\nUNION ALL\nSELECT * FROM "
                                      L"vuetracecreation WHERE vuetracecreation.lv_id = 3\nUNION ALL\nSELECT * FROM "
                                      L"vuetraceimpression WHERE vuetraceimpression.lv_id = 3\nUNION ALL\nSELECT * "
                                      L"FROM vuetracecloture WHERE vuetracecloture.lv_id = 3 ORDER BY "
                                      L"conteneur_numero ASC, date DESC"});
}

TEST(Traces, LesImagesDesEvenements) {
  struct Cas {
    Variant situation, justification;
    std::wstring image;
  };
  // The image depends on situation and justification joined: "LI" + "VCFM" reads like "LIV" +
  // "CFM". A null or empty situation gives conteneur_pasdetraces.
  for (Cas const& c : std::vector<Cas>{{Variant(L"LIV"), Variant(L"CFM"), L"conteneur_livré"},
                                       {Variant(L"ECH"), Variant(L"CFM"), L"conteneur_livraisonencours"},
                                       {Variant(L"LIV"), Variant(L"ABS"), L"conteneur_livraisonpb"},
                                       {Variant(L"LI"), Variant(L"VCFM"), L"conteneur_livré"},
                                       {Variant(), Variant(L"CRE"), L"conteneur_pasdetraces"},
                                       {Variant(L""), Variant(L"CFM"), L"conteneur_pasdetraces"}}) {
    // One in-memory row holding the two columns; Charge loads it and works out suiviimage.
    auto vue = boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"situation", L"justification"},
                                              std::vector<VueMemoire::Ligne>{{c.situation, c.justification}});
    dossan::trace t(boost::make_shared<SgbdEnregistreur>(), false);
    t.Charge(vue);
    EXPECT_EQ(t.get(L"suiviimage").Chaine(), c.image) << toUtf8(c.situation.Chaine() + c.justification.Chaine());
  }
}

TEST_F(Suivi, LesDelaisDeLivraison) {
  auto const delais = [&](std::wstring const& ordre) {
    return champs(dossan::delaislivraison::Liste(sgbd_, ordre), L"delaislivraison");
  };
  // An empty or blank order adds no ORDER BY, so the kinds come in the enum's own order.
  EXPECT_EQ(delais(L""), "J+1,J+2,J+3,J+5");
  EXPECT_EQ(delais(L"  "), "J+1,J+2,J+3,J+5");
  EXPECT_EQ(delais(L"delaislivraison DESC"), "J+5,J+3,J+2,J+1");
  auto const un = dossan::delaislivraison::Liste(sgbd_, L"");
  EXPECT_EQ(un.front()->Label(), L"J+1");
  EXPECT_EQ(un.front()->NomType(), L"delaislivraison");

  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  dossan::delaislivraison::Liste(enregistreur, L"");
  dossan::delaislivraison::Liste(enregistreur, L"delaislivraison ASC");
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{
                L"SELECT unnest(enum_range(null, null::delaislivraison.delaislivraison)) AS delaislivraison;",
                L"SELECT unnest(enum_range(null, null::delaislivraison.delaislivraison)) AS delaislivraison ORDER BY "
                L"delaislivraison ASC;"}));
  // Empties the journal, so the check below sees only what the refused keys would have sent.
  enregistreur->oublie();
  // Each key other than a field name with an optional direction is refused with this message
  // before any statement is sent.
  for (std::wstring const ordre : {L"nom; DELETE FROM lv", L"delaislivraison -- x", L"(SELECT 1)", L"'J+1'"}) {
    EXPECT_EQ(refus([&] { dossan::delaislivraison::Liste(enregistreur, ordre); }), L"Clé de tri invalide : " + ordre);
  }
  EXPECT_TRUE(enregistreur->journal().empty());
}

}  // namespace
}  // namespace zyl::test
