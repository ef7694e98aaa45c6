// Order references of a note: listing, adding (quotes kept), the note number
// of a reference, deleting, and writes that reach only the logged-in
// sender's notes.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/commande.h"
#include "zyl/bavrin/session.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using bavrin::commande;

// Fixture on the shared test database, adding a second sender whose notes the logged-in demo
// session may read but not write.
class Commande : public AvecChargeur<Commande> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    // Made once for the whole suite; its id stays in autre_ so tests can give notes to that
    // sender.
    autre_ = creeExpediteur(base(), "autre", L"autre");
  }

  static std::string references(int idlv) {
    // Gives a note's references sorted and joined by '|', for example "CDE-1|L'ordre 2". coalesce
    // turns string_agg's NULL on no rows into "", so an empty note compares as an empty string.
    return valeur("SELECT coalesce(string_agg(reference, '|' ORDER BY reference), '') FROM commande WHERE idlv = " +
                  std::to_string(idlv));
  }

  static inline int autre_ = 0;
};

TEST_F(Commande, ReferencesAreAddedListedFoundAndDeleted) {
  NoteDeTest note;
  int const idlv = creeNote(connexion(), note);
  // A new note starts with no references.
  EXPECT_TRUE(commande::Liste(sgbd_, idlv).empty());

  commande::ajoute(sgbd_, idlv, L"CDE-1");
  // The apostrophe checks that the reference is quoted when the statement is built.
  commande::ajoute(sgbd_, idlv, L"L'ordre 2");
  EXPECT_EQ(references(idlv), "CDE-1|L'ordre 2");
  // The same reference twice on one note is the database's refusal.
  EXPECT_THROW(commande::ajoute(sgbd_, idlv, L"CDE-1"), except::BDException);

  auto const liste = commande::Liste(sgbd_, idlv);
  ASSERT_EQ(liste.size(), 2u);
  std::set<std::wstring> labels;
  for (auto const& c : liste) labels.insert(c->Label());
  EXPECT_EQ(labels, (std::set<std::wstring>{L"CDE-1", L"L'ordre 2"}));
  EXPECT_EQ(liste[0]->NomType(), L"commande");

  // The note's number is read straight from lv and turned into UTF-16, to compare with what
  // numeroLV writes.
  std::wstring const numeroNote = toUtf16(valeur("SELECT numero FROM lv WHERE id = " + std::to_string(idlv)));
  // This marker must survive any lookup that finds nothing.
  std::wstring numero = L"inchangé";
  EXPECT_TRUE(commande::numeroLV(sgbd_, L"L'ordre 2", numero));
  EXPECT_EQ(numero, numeroNote);
  numero = L"inchangé";
  // Matching is exact: a change of case here and a trailing space below both fail.
  EXPECT_FALSE(commande::numeroLV(sgbd_, L"l'ordre 2", numero));
  EXPECT_FALSE(commande::numeroLV(sgbd_, L"CDE-1 ", numero));
  EXPECT_EQ(numero, L"inchangé");

  // Deletes by a listed object, then the rest through a fresh listing.
  commande::eraseListe(sgbd_, {liste[0]});
  EXPECT_EQ(commande::Liste(sgbd_, idlv).size(), 1u);
  commande::eraseListe(sgbd_, commande::Liste(sgbd_, idlv));
  EXPECT_EQ(references(idlv), "");
}

// Another sender's note takes no reference from us and loses none.
TEST_F(Commande, AnotherSendersNoteIsLeftAlone) {
  NoteDeTest note;
  note.expediteur = autre_;
  note.references = {"A-1", "A-2"};
  int const idlv = creeNote(connexion(), note);
  // Neither this call nor the deletion below throws; both simply change nothing on this note.
  commande::ajoute(sgbd_, idlv, L"INTRUS");
  commande::eraseListe(sgbd_, commande::Liste(sgbd_, idlv));
  EXPECT_EQ(references(idlv), "A-1|A-2");
  // Reading by note id and by reference stays open to every note.
  EXPECT_EQ(commande::Liste(sgbd_, idlv).size(), 2u);
  std::wstring numero;
  EXPECT_TRUE(commande::numeroLV(sgbd_, L"A-1", numero));
}

// No database here: SgbdEnregistreur records each statement, so the exact SQL text can be checked.
TEST(CommandeSansBase, StatementsAsSent) {
  Installation installation;
  // Logs in as demo, so the session can supply the sender filter compared below.
  ecritChargeur(L"demo", L"demo");
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  // An empty list sends no statement.
  commande::eraseListe(enregistreur, {});
  EXPECT_TRUE(enregistreur->journal().empty());

  // Two unsaved objects carrying only ids 7 and 12, enough for eraseListe.
  auto deux = [&] {
    metier::ListeObjets liste;
    for (int id : {7, 12}) {
      auto c = boost::make_shared<commande>(enregistreur, false);
      c->set(L"id", Variant(id));
      liste.push_back(c);
    }
    return liste;
  }();
  commande::eraseListe(enregistreur, deux);
  commande::ajoute(enregistreur, 42, L"O'Neil");
  commande::Liste(enregistreur, 42);
  // One statement per call: both ids go into a single IN list.
  ASSERT_EQ(enregistreur->journal().size(), 3u);
  std::wstring const filtre = bavrin::session::instance().sqlIdExpediteur();
  EXPECT_EQ(enregistreur->journal()[0], L"DELETE FROM commande WHERE id IN (7, 12) AND idlv IN (SELECT id FROM lv "
                                        L"WHERE idexpediteur = " + filtre + L");");
  EXPECT_EQ(enregistreur->journal()[1],
            L"\nINSERT INTO commande(idlv, reference) SELECT 42, 'O''Neil' WHERE EXISTS (SELECT 1 FROM lv WHERE id = "
            L"42 AND idexpediteur = " + filtre + L");");
  EXPECT_EQ(enregistreur->journal()[2], L"SELECT * FROM commande WHERE idlv = 42;");

  // An id that is not a whole number stops the call before anything is sent.
  enregistreur->oublie();
  // The first id is still valid, yet the whole call fails and sends nothing, not even for id 7.
  deux[1]->set(L"id", Variant(L"1) OR (1=1"));
  EXPECT_THROW(commande::eraseListe(enregistreur, deux), except::VariantException);
  EXPECT_TRUE(enregistreur->journal().empty());
}

}  // namespace
}  // namespace zyl::test
