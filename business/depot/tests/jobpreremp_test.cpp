// Pre-filled print jobs: the rules in order, copies written as a whole
// number only, the list's filter and keys, and deletion by ids.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/jobpreremp.h"
#include "zyl/test/Depot.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using dossan::jobpreremp;

// Fills every field the validation checks with a valid value, so a case that changes one field
// meets only that field's rule.
void remplit(jobpreremp& j, std::wstring const& reference, std::wstring const& nom, Variant const& exemplaires) {
  j.set(L"reference", reference);
  j.set(L"nom", nom);
  j.set(L"ligne1", L"4 PLACE BELLECOUR");
  j.set(L"codepostal", L"69002");
  j.set(L"ville", L"LYON");
  j.set(L"nbexemplaires", exemplaires);
}

TEST(JobPrerempValidation, RulesAreTestedInOrder) {
  Installation installation;
  struct Cas {
    std::wstring champ;
    Variant valeur;
    std::wstring refus;
  };
  // The first case changes nothing and passes. A blank reference passes; only an empty one fails.
  // Each field's rule has its own message, and 0, -2 and an empty copy count all get the one about
  // at least one copy.
  std::vector<Cas> const cas = {
      {L"", Variant(), L""},
      {L"reference", Variant(L" "), L""},
      {L"reference", Variant(L""), L"Il faut spécifier une référence."},
      {L"nom", Variant(L""), L"Il faut spécifier un nom."},
      {L"ligne1", Variant(L""), L"Il faut spécifier au moins une ligne d'adresse."},
      {L"codepostal", Variant(L""), L"Il faut spécifier un code postal."},
      {L"ville", Variant(L""), L"Il faut spécifier une ville."},
      {L"nbexemplaires", Variant(0), L"Le nombre d'exemplaires doit être supérieur ou égal à 1."},
      {L"nbexemplaires", Variant(-2), L"Le nombre d'exemplaires doit être supérieur ou égal à 1."},
      {L"nbexemplaires", Variant(), L"Le nombre d'exemplaires doit être supérieur ou égal à 1."},
  };
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.champ));
    jobpreremp j(base, true);
    remplit(j, L"R1", L"DUPONT", 1);
    // An empty field name leaves the filled job as it is.
    if (!c.champ.empty()) j.set(c.champ, c.valeur);
    // refus returns the message of the refusal, empty when valide accepts.
    EXPECT_EQ(refus([&] { j.valide(); }), c.refus);
  }
}

// A copy count is written only when it is wholly a number: a text such as
// "2, nom = 'x'" never reaches the statement.
TEST(JobPrerempEnregistre, CopiesThatAreNotANumberSendNothing) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  jobpreremp j(base, false);
  // The text has a comma and more after the 2, so it is not wholly a number.
  remplit(j, L"R1", L"DUPONT", Variant(L"2, nom = 'x'"));
  j.set(L"id", 3);
  // Both insert and update throw before sending anything, as the empty journal shows.
  EXPECT_THROW(j.insert(), except::VariantException);
  EXPECT_THROW(j.update(), except::VariantException);
  EXPECT_TRUE(base->journal().empty());

  // A text of digits only is accepted and written unquoted as 2. Fields never set are written as
  // empty strings.
  j.set(L"nbexemplaires", L"2");
  j.update();
  ASSERT_EQ(base->journal().size(), 1u);
  EXPECT_EQ(base->journal()[0],
            L"UPDATE jobpreremp SET reference = 'R1', nom = 'DUPONT', ligne1 = '4 PLACE BELLECOUR', ligne2 = '', "
            L"ligne3 = '', ligne4 = '', codepostal = '69002', ville = 'LYON', pays = '', telephone = '', "
            L"nbexemplaires = 2 WHERE id = 3;");
}

TEST(JobPrerempEnregistre, ListAndDeletionStatements) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // An empty filter adds no WHERE and empty keys add no ORDER BY. A filter is matched as a
  // substring of reference or name, with its quote doubled.
  jobpreremp::Liste(base, L"", metier::tri::ClesTri{});
  jobpreremp::Liste(base, L"l'a", metier::tri::ClesTri{{L"nom", metier::tri::Decroissant}});
  // efface sends nothing for no ids, = for one id, and IN in ascending order for several.
  jobpreremp::efface(base, {});
  jobpreremp::efface(base, {4});
  jobpreremp::efface(base, {9, 4});
  EXPECT_EQ(base->journal(),
            (std::vector<std::wstring>{L"SELECT * FROM jobpreremp ;",
                                       L"SELECT * FROM jobpreremp WHERE reference LIKE '%l''a%' OR nom LIKE '%l''a%' "
                                       L"\nORDER BY nom DESC;",
                                       L"DELETE FROM jobpreremp WHERE id = 4;",
                                       L"DELETE FROM jobpreremp WHERE id IN (4, 9);"}));
}

class JobsEnBase : public AvecDepot<JobsEnBase> {};

TEST_F(JobsEnBase, CreatedListedChangedAndDeleted) {
  jobpreremp j(sgbd_, true);
  remplit(j, L"R'7", L"L'ATELIER", 3);
  // insert returns 0 for this new job.
  EXPECT_EQ(j.insert(), 0);
  // The filter '7 finds the job through its reference R'7.
  auto liste = jobpreremp::Liste(sgbd_, L"'7", metier::tri::ClesTri{});
  ASSERT_EQ(liste.size(), 1u);
  EXPECT_EQ(liste[0]->Label(), L"L'ATELIER");
  EXPECT_EQ(liste[0]->get(L"nbexemplaires").Entier(), 3);
  EXPECT_EQ(liste[0]->get(L"ligne2").Chaine(), L"");
  // The change is written with update, then read back through the fixture's own query.
  liste[0]->set(L"nbexemplaires", 5);
  liste[0]->update();
  int const id = static_cast<int>(liste[0]->get(L"id").Entier());
  EXPECT_EQ(valeur("SELECT nbexemplaires FROM jobpreremp WHERE id = " + std::to_string(id)), "5");
  liste[0]->erase();  // the base's: jobs go by efface only
  EXPECT_EQ(compte("SELECT count(*) FROM jobpreremp"), 1);
  // efface removes the row that erase left in place.
  jobpreremp::efface(sgbd_, {id});
  EXPECT_EQ(compte("SELECT count(*) FROM jobpreremp"), 0);
}

}  // namespace
}  // namespace zyl::test
