// The text lists edited as a whole: the statements writeStrings sends, its
// transaction ended on failure, and the table names it accepts.
#include <gtest/gtest.h>

#include <functional>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/libelles.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::maxLengthStrings;
using bavrin::readStrings;
using bavrin::writeStrings;

// A recording connection whose stored texts are these.
boost::shared_ptr<SgbdEnregistreur> avecTextes(std::vector<std::wstring> const& textes) {
  // Answers every query with a one-column libelle view holding the given texts in order,
  // duplicates included, so writeStrings sees them as the stored list.
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  enregistreur->repondeur([textes](std::wstring const&) {
    std::vector<VueMemoire::Ligne> lignes;
    for (auto const& t : textes) lignes.push_back({Variant(t)});
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"libelle"}, lignes);
  });
  return enregistreur;
}

// Stored a, b, b against wanted b and c'd: after one read, only c'd is inserted with its quote
// doubled and only a is deleted, inserts before deletes, between BEGIN and COMMIT; b is left
// untouched although stored twice.
TEST(Libelles, OnlyChangedTextsAreWrittenInOneTransaction) {
  auto enregistreur = avecTextes({L"a", L"b", L"b"});
  writeStrings(L"marchandise", enregistreur, 4, {L"b", L"c'd"});
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{L"SELECT libelle FROM marchandise WHERE idexpediteur = 4;", L"BEGIN",
                                       L"INSERT INTO marchandise(libelle, idexpediteur) VALUES('c''d', 4);",
                                       L"DELETE FROM marchandise WHERE libelle = 'a' AND idexpediteur = 4;",
                                       L"COMMIT"}));
}

// An empty wanted set skips the read and the transaction: the journal holds only a DELETE of every
// row of the sender.
TEST(Libelles, AnEmptySetDeletesEverythingInOneStatement) {
  auto enregistreur = avecTextes({L"a"});
  writeStrings(L"operateur", enregistreur, 4, {});
  EXPECT_EQ(enregistreur->journal(), std::vector<std::wstring>{L"DELETE FROM operateur WHERE idexpediteur = 4;"});
}

TEST(Libelles, AFailingStatementEndsTheTransaction) {
  auto enregistreur = avecTextes({L"a"});
  // Makes the recorder fail the INSERT; the exception still reaches the caller, but only after
  // ROLLBACK, so no transaction stays open and nothing counts as committed.
  enregistreur->echec(L"INSERT");
  EXPECT_THROW(writeStrings(L"instructions", enregistreur, 4, {L"x"}), except::BDException);
  EXPECT_FALSE(enregistreur->EnTransaction());
  EXPECT_EQ(enregistreur->journal().back(), L"ROLLBACK");
  EXPECT_TRUE(enregistreur->validees().empty());
}

TEST(Libelles, OnlyTheThreeTablesAreAccepted) {
  auto enregistreur = avecTextes({});
  // Each bad name, the empty one and one carrying extra SQL included, is refused by all four entry
  // points with the same titled error naming the table.
  for (std::wstring const table : {L"lv", L"expediteur", L"operateur WHERE 1=1; --", L""}) {
    SCOPED_TRACE(toUtf8(table));
    for (auto const& appel : std::vector<std::function<void()>>{
             [&] { readStrings(table, enregistreur, 1); }, [&] { writeStrings(table, enregistreur, 1, {L"x"}); },
             [&] { writeStrings(table, enregistreur, 1, {}); }, [&] { maxLengthStrings(table, enregistreur); }}) {
      try {
        appel();
        ADD_FAILURE() << "accepted";
      } catch (except::ZYLException const& e) {
        EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
        EXPECT_EQ(std::wstring(e.getMessage()), L"Table non autorisée : " + table);
      }
    }
  }
  // No statement at all was sent, so the name is checked before any query is built.
  EXPECT_TRUE(enregistreur->journal().empty());
}

class LibellesEnBase : public AvecChargeur<LibellesEnBase> {};

TEST_F(LibellesEnBase, ListsAreReplacedAndAFailureLeavesNoTransaction) {
  int const id = demo();
  // Against the real base the list replaces the sender's texts, and an apostrophe is stored and
  // read back unchanged.
  writeStrings(L"operateur", sgbd_, id, {L"Quai 1", L"Quai 2", L"L'équipe de nuit"});
  EXPECT_EQ(readStrings(L"operateur", sgbd_, id),
            (std::set<std::wstring>{L"L'équipe de nuit", L"Quai 1", L"Quai 2"}));

  // A text wider than the column (35) is refused by the server: nothing of
  // the edit stays and the connection is usable at once.
  EXPECT_THROW(writeStrings(L"operateur", sgbd_, id, {L"Quai 3", std::wstring(40, L'x')}), except::BDException);
  // After the refused edit no transaction is left, and the stored set is unchanged: Quai 3, valid
  // on its own, was not kept either.
  EXPECT_FALSE(sgbd_->EnTransaction());
  EXPECT_EQ(readStrings(L"operateur", sgbd_, id),
            (std::set<std::wstring>{L"L'équipe de nuit", L"Quai 1", L"Quai 2"}));
  writeStrings(L"operateur", sgbd_, id, {});
  EXPECT_TRUE(readStrings(L"operateur", sgbd_, id).empty());

  // The limits are the widths of each table's text column.
  EXPECT_EQ(maxLengthStrings(L"marchandise", sgbd_), 35);
  EXPECT_EQ(maxLengthStrings(L"instructions", sgbd_), 70);
  EXPECT_EQ(maxLengthStrings(L"operateur", sgbd_), 35);
}

// A transaction already open on the connection makes writeStrings throw and leaves that
// transaction open for its owner; after the owner's rollback the text is absent.
TEST_F(LibellesEnBase, AnOpenTransactionIsRefusedBeforeAnyChange) {
  int const id = demo();
  sgbd_->BeginTransaction();
  EXPECT_THROW(writeStrings(L"marchandise", sgbd_, id, {L"Nouveau"}), except::BDException);
  EXPECT_TRUE(sgbd_->EnTransaction());
  sgbd_->Rollback();
  EXPECT_FALSE(readStrings(L"marchandise", sgbd_, id).count(L"Nouveau"));
}

}  // namespace
}  // namespace zyl::test
