// Consignment notes of the depot: the creation script against the server
// (frozen ids, weight split, reference, invoice line, batch, failure at the
// commit) and as text on the recording connection, and the calculated
// fields of a loaded note.
#include <gtest/gtest.h>

#include <set>

#include <boost/make_shared.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/datetime.h"
#include "zyl/dossan/lv.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::lv;

// Expected head of every script that the recording connection captures for a note's creation. It
// defers the two valuation constraint triggers so that they run when the script's transaction
// ends, after the note, its parcels, its order and its invoice line are all written.
constexpr wchar_t const* kEntete =
    L"SET CONSTRAINTS trig_after_insert_lv_03_00_valorise DEFERRED;"
    L"SET CONSTRAINTS trig_insert_or_delete_valorise_conteneur DEFERRED;";

// Each test gets a fresh sender from SetUp. derniere() and the row checks therefore see only the
// notes written by the test that is running.
class LvCree : public AvecDepot<LvCree> {
 protected:
  void SetUp() override {
    AvecDepot::SetUp();
    // The static counter makes each sender's name distinct ("LV1", "LV2", …) across all tests of
    // this fixture in one run.
    idexpediteur_ = creeExpediteur(sgbd_, L"LV" + std::to_wstring(++numero_));
  }

  // A new note of the sender whose addresses and flow are still to freeze.
  boost::shared_ptr<lv> note() {
    // Of the ids, only idexpediteur is set. The sender, recipient and flow texts below are what
    // insert must freeze into rows and turn into idadresseexpedition, idadressedestination and
    // idflux.
    auto n = boost::make_shared<lv>(sgbd_, true);
    n->set(L"idexpediteur", idexpediteur_);
    for (auto const& [nom, valeur] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"expediteur_nom", L"L'ATELIER"},
             {L"expediteur_ligne1", L"1 RUE DES LILAS"},
             {L"expediteur_codepostal", L"69007"},
             {L"expediteur_ville", L"LYON"},
             {L"expediteur_pays", L"fr"},
             {L"destinataire_nom", L"DUPONT"},
             {L"destinataire_ligne1", L"2 RUE DU PORT"},
             {L"destinataire_codepostal", L"13002"},
             {L"destinataire_ville", L"MARSEILLE"},
             {L"destinataire_pays", L"fr"},
             {L"fluxlibelle", L"L'Express"},
             {L"fluximpression", L"Dépôt"},
         }) {
      n->set(nom, Variant(valeur));
    }
    return n;
  }
  std::string derniere() const {
    // Highest note id of this test's sender. The tests compare it with "<null>", which is the text
    // valeur gives when the query yields SQL NULL, meaning no note exists yet.
    return valeur("SELECT max(id) FROM lv WHERE idexpediteur = " + std::to_string(idexpediteur_));
  }

  // Shared by all LvCree tests and never reset, so numbering continues from one test to the next.
  static inline int numero_ = 0;
  int idexpediteur_ = 0;
};

TEST_F(LvCree, UneNoteCompleteEcritSesColisSaReferenceSaLigneEtSonLot) {
  // A batch number taken from the server's own counter, so the lotcloture row checked at the end
  // can be found by it.
  std::string const lot = valeur("SELECT nextnumero('J')");
  auto n = note();
  // Each byte becomes one wide character. This conversion holds only while the server's number is
  // plain ASCII.
  n->set(L"numerolot", Variant(std::wstring(lot.begin(), lot.end())));
  n->set(L"reference", Variant(L"CDE l'été"));
  n->set(L"valeur_tarif", Variant(money(1250LL)));
  n->set(L"libelle_Tarif", Variant(L"Forfait d'essai"));
  n->set(L"nomtourneelivraison", Variant(L"T'1"));
  n->set(L"datecloture", Variant(datetime(date(2, date::Mars, 2026), time(10, 0, 0))));
  // Each entry is goods, parcel count and total weight. The 1000 over 3 parcels gives 333
  // remainder 1, so the first parcel carries 334 and the others 333. The "Vide" entry with 0
  // parcels writes no row, and the single parcel of 500 keeps 500.
  n->detailconteneurs = {{L"Pièces", 3, 1000}, {L"Vide", 0, 700}, {L"Cartons d'œufs", 1, 500}};
  n->insert();

  std::string const id = derniere();
  ASSERT_NE(id, "<null>");
  // insert writes the frozen ids back into the note object. The row's three ids must equal what
  // get returns from it afterwards.
  std::string const ids = valeur("SELECT idadresseexpedition || '/' || idadressedestination || '/' || idflux FROM lv WHERE id = " + id);
  EXPECT_EQ(ids, std::to_string(n->get(L"idadresseexpedition").Entier()) + "/" +
                     std::to_string(n->get(L"idadressedestination").Entier()) + "/" +
                     std::to_string(n->get(L"idflux").Entier()));
  EXPECT_EQ(valeur("SELECT nom FROM adressestatique a JOIN lv ON a.id = lv.idadresseexpedition WHERE lv.id = " + id),
            "L'ATELIER");
  EXPECT_EQ(valeur("SELECT libelle || '/' || impression FROM fluxstatique f JOIN lv ON f.id = lv.idflux WHERE lv.id = " + id),
            "L'Express/Dépôt");
  // A round named through nomtourneelivraison is frozen with the type "Livraison".
  EXPECT_EQ(valeur("SELECT nom || '/' || type FROM tourneestatique t JOIN lv ON t.id = lv.idtourneelivraison WHERE lv.id = " + id),
            "T'1/Livraison");
  EXPECT_EQ(valeur("SELECT string_agg(poidsdeclare || ' ' || marchandise, ',' ORDER BY id) FROM conteneur WHERE idlv = " + id),
            "334 Pièces,333 Pièces,333 Pièces,500 Cartons d'œufs");
  EXPECT_EQ(valeur("SELECT string_agg(reference, ',') FROM commande WHERE idlv = " + id), "CDE l'été");
  // money(1250LL) reaches the invoice line as 1250 in puht, so the amount travels in hundredths
  // without change.
  EXPECT_EQ(valeur("SELECT string_agg(puht || ' ' || libelle, ',') FROM facture.lignefacture WHERE idlv = " + id),
            "1250 Forfait d'essai");
  // The note carrying a batch number creates that batch's closing row, with one note counted and
  // the note's closing date.
  EXPECT_EQ(valeur("SELECT numerolot || ' ' || nblv || ' ' || datecloture FROM lotcloture WHERE numerolot = '" + lot + "'"),
            lot + " 1 2026-03-02 10:00:00");
}

// Hostile texts through every text column of the creation script and of
// what it freezes first: each stored as it stands, byte for byte; a NUL,
// which the server cannot store, refused with its reason.
TEST_F(LvCree, LesTextesHostilesSontEcritsOctetPourOctet) {
  std::vector<std::wstring> const hostiles = {
      L"l'été",    L"');",       L"PRB6'); z", L"PRB5 -- z", L"a /* z",  L"$$ z $$", L"E'\\x'",
      L"a\\b\\", L"\\'",     L"a\nb\r\nc", L"\"q\";",   L"$zyl1$",  L"%_\\%",  L"a'';--",
  };
  // Suffix counter that makes each batch number unique even when two hostile texts were equal.
  int n = 0;
  for (std::wstring const& v : hostiles) {
    SCOPED_TRACE(toUtf8(v));
    // One batch number per note: the batch table keys on it.
    std::wstring const lot = v + std::to_wstring(++n);
    auto note = boost::make_shared<lv>(sgbd_, true);
    note->set(L"idexpediteur", idexpediteur_);
    // Both address prefixes get every text column, so each frozen address row receives the hostile
    // text in all of its checked columns.
    for (std::wstring const prefixe : {L"expediteur_", L"destinataire_"}) {
      for (wchar_t const* nom : {L"reference", L"nom", L"ligne1", L"ligne2", L"ligne3", L"ligne4", L"codepostal",
                                 L"ville", L"telephone", L"libelle"}) {
        note->set(prefixe + nom, Variant(v));
      }
      // The country gets only the first three characters. It is not among the columns checked
      // below.
      note->set(prefixe + L"pays", Variant(v.substr(0, 3)));
    }
    note->set(L"fluxlibelle", Variant(v));
    note->set(L"fluximpression", Variant(L"Dépôt"));
    note->set(L"nomtourneelivraison", Variant(v));
    note->set(L"nomtourneeenlevement", Variant(v));
    for (wchar_t const* nom : {L"numero", L"instructions", L"message", L"createur", L"reference", L"libelle_Tarif"}) {
      note->set(nom, Variant(v));
    }
    note->set(L"numerolot", Variant(lot));
    note->set(L"valeur_tarif", Variant(money(100LL)));
    // Two parcels whose goods are the hostile text. The last check counts them by comparing
    // marchandise with the note's message column, which holds the same text.
    note->detailconteneurs = {{v, 2, 1000}};
    note->insert();

    // valeur returns UTF-8, so the expected value is the UTF-8 form of the wide text.
    std::string const attendu = toUtf8(v);
    std::string const id = derniere();
    for (char const* adresse : {"idadresseexpedition", "idadressedestination"}) {
      for (char const* colonne : {"reference", "nom", "ligne1", "ligne2", "ligne3", "ligne4", "codepostal", "ville",
                                  "telephone", "libelle"}) {
        EXPECT_EQ(valeur(std::string("SELECT a.") + colonne + " FROM adressestatique a JOIN lv ON a.id = lv." +
                         adresse + " WHERE lv.id = " + id),
                  attendu)
            << adresse << "." << colonne;
      }
    }
    // The columns reached through subqueries check the rows frozen or written beside the note:
    // flow, both rounds, order reference and invoice line label.
    for (std::string const colonne :
         {"numero", "instructions", "message", "createur", "(SELECT libelle FROM fluxstatique WHERE id = lv.idflux)",
          "(SELECT nom FROM tourneestatique WHERE id = lv.idtourneelivraison)",
          "(SELECT nom FROM tourneestatique WHERE id = lv.idtourneeenlevement)",
          "(SELECT reference FROM commande WHERE idlv = lv.id)",
          "(SELECT libelle FROM facture.lignefacture WHERE idlv = lv.id)"}) {
      EXPECT_EQ(valeur("SELECT " + colonne + " FROM lv WHERE id = " + id), attendu) << colonne;
    }
    // The batch number is the text plus its counter, so it is checked apart from the others.
    EXPECT_EQ(valeur("SELECT numerolot FROM lv WHERE id = " + id), toUtf8(lot));
    EXPECT_EQ(valeur("SELECT count(*) FROM lotcloture WHERE numerolot = (SELECT numerolot FROM lv WHERE id = " +
                     id + ")"),
              "1");
    EXPECT_EQ(valeur("SELECT count(*) FROM conteneur WHERE idlv = " + id + " AND marchandise = (SELECT message "
                     "FROM lv WHERE id = " + id + ")"),
              "2");
  }

  // A NUL, in a text of the note or of what it freezes: refused with its
  // reason, no note written.
  std::string const avant = derniere();
  // The length argument keeps the embedded NUL. Built from the literal alone, the string would
  // stop after "a".
  std::wstring const nul(L"a\0b", 3);
  // One field of a frozen address, one column of the note itself and the order reference. The NUL
  // must be caught wherever it sits.
  for (wchar_t const* champ : {L"destinataire_nom", L"message", L"reference"}) {
    SCOPED_TRACE(toUtf8(champ));
    auto n = note();
    n->set(champ, Variant(nul));
    n->detailconteneurs = {{L"Pièces", 1, 1000}};
    try {
      n->insert();
      ADD_FAILURE() << "stored";
    } catch (except::BDException const& e) {
      std::wstring const message = e.getMessage();
      // Either refusal is accepted: the one given for a text value, or the one given for a whole
      // request. They depend on which layer meets the NUL first.
      EXPECT_TRUE(message == L"Texte refusé : il contient un caractère nul (U+0000), que la base ne peut pas "
                             L"enregistrer." ||
                  message == L"La requête contient un caractère nul (U+0000) : elle n'est pas envoyée.")
          << toUtf8(message);
    }
    // An unchanged highest id proves the refused note left no row.
    EXPECT_EQ(derniere(), avant);
  }
}

TEST_F(LvCree, LeTarifEstFactureEnCentiemesQuelQueSoitSonType) {
  struct Cas {
    Variant tarif;
    std::string lignes;
  };
  // Money and double give the same hundredths: money(1250) and 12.5 both give 1250, and 0.50 and
  // money(50) both give 50. An empty Variant writes no invoice line, so string_agg over no rows
  // yields NULL, read as "<null>".
  for (Cas const& cas : std::vector<Cas>{{Variant(money(1250LL)), "1250"},
                                         {Variant(12.5), "1250"},
                                         {Variant(0.50), "50"},
                                         {Variant(money(50LL)), "50"},
                                         {Variant(), "<null>"}}) {
    SCOPED_TRACE(cas.tarif.Chaine());
    auto n = note();
    n->set(L"valeur_tarif", cas.tarif);
    n->insert();
    EXPECT_EQ(valeur("SELECT string_agg(puht::text, ',') FROM facture.lignefacture WHERE idlv = " + derniere()),
              cas.lignes);
  }
}

TEST_F(LvCree, UnRefusAuCommitNeLaisseQueLesLignesFigees) {
  // Refuses, at the commit only, any parcel of these goods.
  execute(
      "CREATE OR REPLACE FUNCTION public.refus_test() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF NEW.marchandise = 'Refusée' THEN RAISE EXCEPTION 'colis refusé'; END IF; RETURN NULL; END $$;"
      "CREATE CONSTRAINT TRIGGER refus_test AFTER INSERT ON conteneur DEFERRABLE INITIALLY DEFERRED "
      "FOR EACH ROW EXECUTE FUNCTION public.refus_test();");
  auto n = note();
  n->set(L"reference", Variant(L"REFUS"));
  n->set(L"fluxlibelle", Variant(L"Flux d'un refus"));
  n->detailconteneurs = {{L"Refusée", 2, 10}};
  EXPECT_THROW(n->insert(), except::BDException);
  // Dropped before the checks so that the later insert in this test, and other tests, are not
  // refused.
  execute("DROP TRIGGER refus_test ON conteneur; DROP FUNCTION public.refus_test();");

  // The commit failed, so no note, parcel or order of the script remains.
  EXPECT_EQ(derniere(), "<null>");
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE marchandise = 'Refusée'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM commande WHERE reference = 'REFUS'"), 0);
  // The flow and address rows frozen before the script survive its rollback. Their ids are still
  // in the note object.
  EXPECT_EQ(compte("SELECT count(*) FROM fluxstatique WHERE id = " + std::to_string(n->get(L"idflux").Entier())), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM adressestatique WHERE id = " +
                   std::to_string(n->get(L"idadressedestination").Entier())),
            1);
  // The connection is usable at once, outside any transaction block.
  auto suivante = note();
  // A plain insert right after the failure succeeds. The failed commit left no open transaction
  // behind.
  suivante->insert();
  EXPECT_NE(derniere(), "<null>");
}

// Inside a piece of work isolated in the caller's transaction (a row of an
// imported file) the script goes without BEGIN and runs its deferred checks
// at its end: a refusal fails that piece, and the transaction goes on.
TEST_F(LvCree, DansUnePieceIsoleeLesControlesDifferesJouentALaFinDuScript) {
  // The parcels' valuation, which the script defers, refuses these goods.
  std::string const valorisation = valeur("SELECT pg_get_functiondef('valo.valorise_conteneur'::regproc)");
  // The replacement raises on the inserted parcels of the refused goods. Since the script defers
  // its trigger, the error comes at the script's end.
  execute(
      "CREATE OR REPLACE FUNCTION valo.valorise_conteneur() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "IF TG_OP = 'INSERT' AND NEW.marchandise = 'Refusée' THEN RAISE EXCEPTION 'colis refusé'; END IF; "
      "RETURN NULL; END $$;");
  auto refusee = note();
  refusee->set(L"reference", Variant(L"REFUS"));
  refusee->detailconteneurs = {{L"Refusée", 2, 10}};
  auto acceptee = note();
  acceptee->set(L"reference", Variant(L"ACCEPTE"));
  acceptee->detailconteneurs = {{L"Pièces", 1, 10}};

  // The caller's transaction stays open across both pieces of work and is committed once at the
  // end.
  sgbd_->BeginTransaction();
  // Outside an isolated piece, the script is refused before it is sent.
  EXPECT_THROW(acceptee->insert(), except::BDException);
  sgbd_->DebutIsolement();
  EXPECT_THROW(refusee->insert(), except::BDException);
  // The refused piece is cancelled before it is closed. The outer transaction is still usable for
  // the next piece.
  sgbd_->AnnuleIsolement();
  sgbd_->FinIsolement();
  sgbd_->DebutIsolement();
  acceptee->insert();
  sgbd_->FinIsolement();
  sgbd_->Commit();
  // Restored after the commit, from the saved definition, so that later tests value parcels
  // normally.
  execute(valorisation);

  // Only the accepted piece survives the commit. The refused note's order and parcels are gone.
  EXPECT_EQ(compte("SELECT count(*) FROM commande WHERE reference = 'REFUS'"), 0);
  EXPECT_EQ(compte("SELECT count(*) FROM commande WHERE reference = 'ACCEPTE'"), 1);
  EXPECT_EQ(compte("SELECT count(*) FROM conteneur WHERE marchandise = 'Refusée'"), 0);
}

TEST_F(LvCree, UnLotSeNumeroteSeFermeEtSAnnonce) {
  std::wstring const lot = lv::nextNumeroLot(sgbd_);
  ASSERT_FALSE(lot.empty());
  // Each call returns a new batch number.
  EXPECT_NE(lv::nextNumeroLot(sgbd_), lot);
  std::set<std::wstring> numeros;
  // One number from the server's note counter and one containing a quote and a non-ASCII sign, so
  // the lookups below are tested with both.
  for (std::wstring numero : {lv::nextNumero(sgbd_), std::wstring(L"N'°2")}) {
    auto n = note();
    n->set(L"numerolot", Variant(lot));
    n->set(L"numero", Variant(numero));
    n->set(L"reference", Variant(L"CDE-" + lot));
    n->insert();
    numeros.insert(numero);
  }
  // numerolot2numeros returns the set of note numbers in the batch. A batch number that is unknown
  // and contains a quote gives an empty set.
  EXPECT_EQ(lv::numerolot2numeros(sgbd_, lot), numeros);
  EXPECT_TRUE(lv::numerolot2numeros(sgbd_, L"inconnu'").empty());
  EXPECT_TRUE(lv::numeroExiste(sgbd_, L"N'°2"));
  // The match is exact: a difference in case or a trailing space finds nothing.
  EXPECT_FALSE(lv::numeroExiste(sgbd_, L"n'°2"));
  EXPECT_FALSE(lv::numeroExiste(sgbd_, L"N'°2 "));
  auto const trouvees = lv::Cherche(sgbd_, L"N'°2");
  ASSERT_EQ(trouvees.size(), 1u);
  EXPECT_EQ(trouvees[0]->Label(), L"N'°2");
  // Notes returned by Cherche carry the calculated fields, here carbonation.
  EXPECT_TRUE(trouvees[0]->champExiste(L"carbonation"));
  EXPECT_TRUE(lv::Cherche(sgbd_, L"n'°2").empty());

  std::wstring numero = L"inchangé";
  // On failure numeroLV leaves its output argument as it was. On success it sets it to the number
  // of the note carrying that order reference.
  EXPECT_FALSE(dossan::commande::numeroLV(sgbd_, L"CDE-inconnue'", numero));
  EXPECT_EQ(numero, L"inchangé");
  EXPECT_TRUE(dossan::commande::numeroLV(sgbd_, L"CDE-" + lot, numero));
  EXPECT_EQ(numeros.count(numero), 1u);

  // Each character narrowed to one byte, for use inside SQL literals. This holds only for ASCII
  // batch numbers.
  std::string const lotSQL(lot.begin(), lot.end());
  // A null date makes cloture stamp the server's current time. All notes of the batch share one
  // closing date within ten minutes of now.
  lv::cloture(sgbd_, lot, datetime::DateNulle());
  EXPECT_EQ(valeur("SELECT count(DISTINCT datecloture) || '/' || bool_and(abs(extract(epoch FROM now() - datecloture)) < 600) "
                   "FROM lv WHERE numerolot = '" + lotSQL + "'"),
            "1/true");
  datetime const debut(date(1, date::Fevrier, 2026), time(8, 0, 0));
  datetime const fin(date(3, date::Fevrier, 2026), time(18, 30, 0));
  lv::cloture(sgbd_, lot, fin);
  EXPECT_EQ(valeur("SELECT string_agg(DISTINCT datecloture::text, ',') FROM lv WHERE numerolot = '" + lotSQL + "'"),
            "2026-02-03 18:30:00");
  // A closing exactly at the end bound is included. One second earlier as the end excludes it, so
  // the upper bound is inclusive.
  EXPECT_EQ(lv::idsExpediteurEntreDeuxDates(sgbd_, debut, fin), std::set<int>{idexpediteur_});
  EXPECT_TRUE(lv::idsExpediteurEntreDeuxDates(sgbd_, debut, datetime(date(3, date::Fevrier, 2026), time(18, 29, 59))).empty());
  lv::cloture(sgbd_, lot, debut);
  // After the batch is closed again exactly at the start bound, the sender is still found, so the
  // lower bound is inclusive too.
  EXPECT_EQ(lv::idsExpediteurEntreDeuxDates(sgbd_, debut, fin), std::set<int>{idexpediteur_});
  // A null start gives an empty result here.
  EXPECT_TRUE(lv::idsExpediteurEntreDeuxDates(sgbd_, datetime::DateNulle(), fin).empty());

  lv::nouveaulotlv(sgbd_, lot);
  // The batch row counts both notes, is marked complete and takes the last closing date set (1
  // February 08:00).
  EXPECT_EQ(valeur("SELECT nblv || ' ' || complet || ' ' || datecloture FROM lotcloture WHERE numerolot = '" + lotSQL + "'"),
            "2 true 2026-02-01 08:00:00");
}

// The recording connection: the script as text.
class LvScript : public ::testing::Test {
 protected:
  // The recording connection only keeps the texts it is given, in journal(), so the tests compare
  // the exact script sent.
  boost::shared_ptr<SgbdEnregistreur> sgbd_ = boost::make_shared<SgbdEnregistreur>();

  // A note whose frozen ids are known: nothing is looked up.
  boost::shared_ptr<lv> note() {
    auto n = boost::make_shared<lv>(sgbd_, true);
    n->set(L"idexpediteur", Variant(L"42"));
    n->set(L"idadresseexpedition", Variant(7));
    n->set(L"idadressedestination", Variant(L"8"));
    n->set(L"idflux", Variant(9));
    return n;
  }
};

TEST_F(LvScript, UneNoteNueEstUnSeulScriptSansRecherche) {
  note()->insert();
  ASSERT_EQ(sgbd_->journal().size(), 1u);
  // The columns come in alphabetical order, which is why idadressedestination precedes
  // idadresseexpedition.
  EXPECT_EQ(sgbd_->journal()[0], std::wstring(kEntete) +
                                     L"INSERT INTO lv(idadressedestination, idadresseexpedition, idexpediteur, "
                                     L"idflux) VALUES(8, 7, 42, 9);\n");
}

TEST_F(LvScript, UneNoteCompleteSuitLOrdreDesColonnesEtDesAppels) {
  auto n = note();
  n->set(L"portdu", Variant(true));
  n->set(L"valeurdeclaree", Variant(12.5));
  n->set(L"contreremboursement", Variant(money(300LL)));
  n->set(L"numero", Variant(L"N1"));
  n->set(L"numerolot", Variant(L"L'1"));
  n->set(L"message", Variant(L"Sonner"));
  n->set(L"reference", Variant(L"R'1"));
  n->set(L"valeur_tarif", Variant(0.5));
  n->set(L"libelle_Tarif", Variant(L""));
  n->set(L"sansrapport", Variant(L"jamais écrit"));
  // Negative and odd values go through unchanged. -5 over 2 parcels gives -2 remainder -1, so the
  // first parcel carries -3 and the second -2. A count of -1 writes no parcel.
  n->detailconteneurs = {{L"A'b", 2, -5}, {L"X", -1, 10}};
  n->insert();
  ASSERT_EQ(sgbd_->journal().size(), 1u);
  // Expected translation of each set field. true becomes 't' and 12.5 becomes 1250. Quotes are
  // doubled. The unknown field sansrapport is left out. reference adds an order row and
  // valeur_tarif 0.5 adds an invoice call with 50. The empty libelle_Tarif becomes a typed NULL,
  // and numerolot ends the script with the batch's closing call.
  EXPECT_EQ(sgbd_->journal()[0],
            std::wstring(kEntete) +
                L"INSERT INTO lv(contreremboursement, idadressedestination, idadresseexpedition, idexpediteur, idflux, "
                L"message, numero, numerolot, portdu, valeurdeclaree) VALUES(300, 8, 7, 42, 9, 'Sonner', 'N1', 'L''1', "
                L"'t', 1250);\n"
                L"\nINSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(currval('cle_lv'), -3, 'A''b');"
                L"\nINSERT INTO conteneur(idlv, poidsdeclare, marchandise) VALUES(currval('cle_lv'), -2, 'A''b');"
                L"INSERT INTO commande(idlv, reference) VALUES(currval('cle_lv'), 'R''1');"
                L"CALL facture.insere_lignedefacture(42, currval('cle_lv'), 50, NULL::character varying);"
                L"CALL cloture('L''1');");
}

// A date-time of the program is its local time: it leaves with its zone,
// so that a server whose session runs in another zone stores that moment.
TEST_F(LvScript, UneDateHeureDuProgrammePartAvecSonFuseau) {
  auto n = note();
  n->set(L"datecloture", Variant(datetime(date(10, date::Mars, 2026), zyl::time(9, 15, 0))));
  n->set(L"dateimpression", Variant(L"09/03/2026 19:00:00"));  // a text read from a file goes as it is
  n->insert();
  ASSERT_EQ(sgbd_->journal().size(), 1u);
  // Searched for inside the script rather than compared whole, so the deferred-constraint head
  // does not matter. The expected +01:00 offset is the local zone of a March date in the test's
  // environment.
  EXPECT_NE(sgbd_->journal()[0].find(L"INSERT INTO lv(datecloture, dateimpression, idadressedestination, "
                                     L"idadresseexpedition, idexpediteur, idflux) VALUES(TIMESTAMP WITH TIME ZONE "
                                     L"'2026-03-10 09:15:00+01:00', '09/03/2026 19:00:00', 8, 7, 42, 9);"),
            std::wstring::npos)
      << toUtf8(sgbd_->journal()[0]);
}

TEST_F(LvScript, UnIdExpediteurQuiNEstPasUnEntierNEnvoieRien) {
  auto n = note();
  // A text that does not parse as an integer is refused as a Variant error before any text reaches
  // the connection.
  n->set(L"idexpediteur", Variant(L"1) OR (1=1"));
  EXPECT_THROW(n->insert(), except::VariantException);
  EXPECT_TRUE(sgbd_->journal().empty());
}

TEST_F(LvScript, DansUneTransactionOuverteRienNEstEnvoye) {
  sgbd_->BeginTransaction();
  auto n = boost::make_shared<lv>(sgbd_, true);  // ids to look up: nothing may be sent either
  n->set(L"idexpediteur", Variant(42));
  try {
    n->insert();
    FAIL() << "insert dans une transaction";
  } catch (except::BDException const& e) {
    EXPECT_NE(std::wstring(e.getMessage()).find(L"Une transaction est déjà en cours"), std::wstring::npos);
  }
  // The journal holds only the test's own BEGIN. Even the lookups for the ids to freeze were not
  // sent.
  EXPECT_EQ(sgbd_->journal(), std::vector<std::wstring>{L"BEGIN"});
  // Closes the transaction the test opened.
  sgbd_->Rollback();
}

TEST(LvChamps, LesChampsCalculesSuiventLesValeursDeLaVue) {
  struct Cas {
    std::map<std::wstring, Variant> vue;
    std::map<std::wstring, std::wstring> attendus;
    std::vector<std::wstring> absents;
  };
  // Option strings hold name#value pairs. A value of 1 shows the bare name in detailoptions,
  // another value shows name:value, and an empty value shows "Z:". A trailing name with no value
  // field ("EF#", "XY#") creates no option field. ges below 1000 shows grams, from 1000 it shows
  // kilograms with a decimal comma (1234 gives "1,234 kgCo2"), and 0 gives "". The department is
  // the postal code's first two characters, or empty.
  std::vector<Cas> const cas{
      {{{L"options", Variant(L"AB#1#CD#2#EF#")}, {L"ges", Variant(-20)}, {L"destinataire_codepostal", Variant(L"75011")}},
       {{L"detailoptions", L"AB, CD:2"},
        {L"optionAB", L"1"},
        {L"optionCD", L"2"},
        {L"carbonation", L"-20 gCo2"},
        {L"destinataire_departement", L"75"}},
       {L"optionEF", L"etatdelaislivraisonimage"}},
      {{{L"options", Variant(L"XY#")}, {L"ges", Variant(999)}, {L"destinataire_codepostal", Variant(L"2A004")}},
       {{L"detailoptions", L""}, {L"carbonation", L"999 gCo2"}, {L"destinataire_departement", L"2A"}},
       {L"optionXY"}},
      {{{L"options", Variant(L"Z##")}, {L"ges", Variant(1000)}, {L"destinataire_codepostal", Variant(L"")}},
       {{L"detailoptions", L"Z:"}, {L"optionZ", L""}, {L"carbonation", L"1 kgCo2"}, {L"destinataire_departement", L""}},
       {}},
      {{{L"ges", Variant(1234)}, {L"statutsuivi", Variant(3)}, {L"statutvalo", Variant(1)},
        {L"etatdelaislivraison", Variant(2)}, {L"etatlitige", Variant(2)}, {L"createur", Variant(L"Dépôt")}},
       {{L"carbonation", L"1,234 kgCo2"},
        {L"suiviimage", L"statutsuivi3"},
        {L"imagetarif", L"statutvalo1"},
        {L"etatdelaislivraisonimage", L"etatdelaislivraison2"},
        {L"etatlitige", L"etatlitige2"},
        {L"initialecreateur", L"D"}},
       {}},
      {{{L"ges", Variant(0)}, {L"etatlitige", Variant(0)}, {L"valeurdeclaree", Variant(money(50LL))},
        {L"contreremboursement", Variant(money(100LL))}, {L"poidstotal", Variant(1500)}},
       {{L"carbonation", L""},
        {L"etatlitige", L"0"},
        {L"valeurdeclareenonnulle", L"0"},
        {L"contreremboursementnonnul", L"1"},
        {L"contreremboursementcorrige_existe", L"0"},
        {L"poidstotalenkg", metier::PoidsEnKg(Variant(1500)).Chaine()},
        {L"poidstotalconstateenkg", metier::PoidsEnKg(Variant(0)).Chaine()},
        {L"suiviimage", L"statutsuivi"}},
       {}},
  };
  auto sgbd = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    // Built with false as the second argument and then filled as a row read from the view would
    // be.
    lv n(sgbd, false);
    for (auto const& [nom, valeur] : c.vue) n.set(nom, valeur);
    // Types are fixed first, so the calculated fields below read amounts already turned into
    // money.
    n.FixeTypeReels();
    n.CreeChampsCalcules();
    n.CreeChampsCalcules();  // a second run changes nothing
    for (auto const& [nom, attendu] : c.attendus) EXPECT_EQ(n.get(nom).Chaine(), attendu) << nom;
    for (auto const& nom : c.absents) EXPECT_FALSE(n.champExiste(nom)) << nom;
  }
}

TEST(LvChamps, LesMontantsDevienentDeLaMonnaie) {
  lv n(boost::make_shared<SgbdEnregistreur>(), false);
  // 12.5 becomes money worth 1250 hundredths. contreremboursement, which was never set, is created
  // as zero money. The empty corrected amount stays text.
  n.set(L"valeurdeclaree", Variant(12.5));
  n.set(L"contreremboursementcorrige", Variant(L""));
  n.set(L"numero", Variant(L"N'7"));
  n.FixeTypeReels();
  EXPECT_EQ(n.get(L"valeurdeclaree").TypeReel(), Variant::tMonnaie);
  EXPECT_EQ(n.get(L"valeurdeclaree").Monnaie().Valeur(), 1250);
  EXPECT_EQ(n.get(L"contreremboursement").Monnaie().Valeur(), 0);
  EXPECT_EQ(n.get(L"contreremboursementcorrige").TypeReel(), Variant::tChaine);
  EXPECT_TRUE(n.champExiste(L"puht"));
  // The label is the note's number, quotes included.
  EXPECT_EQ(n.Label(), L"N'7");
  EXPECT_EQ(n.NomType(), L"lv");
}

}  // namespace
}  // namespace zyl::test
