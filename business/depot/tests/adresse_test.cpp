// Addresses: the validation rules in their order, the printable address,
// the statements of insert and update (optional columns, cuts, escaping)
// and the normaliser asked only for long first lines.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/dossan/adresse.h"
#include "zyl/test/Depot.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using dossan::adresse;

// The cases run in rule order, and each uses a fresh address. The all-empty row expects the label
// message, so the label is checked first. The row missing both postal code and city expects the
// postal code message, so that rule comes before the city. An empty expected message marks an
// accepted address.
TEST(AdresseValidation, RulesAreTestedInOrder) {
  Installation installation;
  struct Cas {
    std::wstring libelle, pays, ligne1, codepostal, ville, message;
  };
  std::vector<Cas> const cas = {
      {L"Siège", L"fr", L"1 RUE", L"69007", L"LYON", L""},
      {L"", L"", L"", L"", L"", L"Le libellé de l'adresse est obligatoire"},
      {L"Siège", L"", L"1 RUE", L"69007", L"LYON", L"Le pays de l'adresse est obligatoire"},
      {L"Siège", L"fr", L"", L"69007", L"LYON", L"La première ligne de l'adresse est obligatoire"},
      {L"Siège", L"fr", L"1 RUE", L"", L"", L"Le code postal de l'adresse est obligatoire"},
      // Five digits for France only, and only for "fr" as written.
      {L"Siège", L"fr", L"1 RUE", L"6900", L"LYON", L"Le code postal de l'adresse est incorrect"},
      {L"Siège", L"fr", L"1 RUE", L"2A004", L"AJACCIO", L"Le code postal de l'adresse est incorrect"},
      {L"Siège", L"FR", L"1 RUE", L"B-1000", L"LYON", L""},
      {L"Siège", L"be", L"1 RUE", L"1000", L"BRUXELLES", L""},
      {L"Siège", L"fr", L"1 RUE", L"69007", L"", L"La ville de l'adresse est obligatoire"},
  };
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    // Tags any failure with the case's fields, since all cases share one test.
    SCOPED_TRACE(toUtf8(c.libelle + L"|" + c.pays + L"|" + c.ligne1 + L"|" + c.codepostal + L"|" + c.ville));
    adresse a(base, true);
    a.set(L"libelle", c.libelle);
    a.set(L"pays", c.pays);
    a.set(L"ligne1", c.ligne1);
    a.set(L"codepostal", c.codepostal);
    a.set(L"ville", c.ville);
    EXPECT_EQ(refus([&] { a.ValideContraintesMetier(); }, L"Exception"), c.message);
  }
}

// Empty label and line fields are left out of the printable address. The last line is always
// "postal code, city - country".
TEST(AdressePostale, LabelLinesAndCityLine) {
  Installation installation;
  struct Cas {
    std::wstring libelle, ligne1, ligne2, ligne3, ligne4, attendu;
  };
  std::vector<Cas> const cas = {
      {L"Siège", L"1 RUE", L"", L"", L"", L"Siège\n1 RUE\n69007 LYON - fr"},
      {L"", L"1 RUE", L"", L"BAT C", L"", L"1 RUE\nBAT C\n69007 LYON - fr"},
      {L"Dépôt", L"1 RUE", L"ZI", L"BAT C", L"QUAI 2", L"Dépôt\n1 RUE\nZI\nBAT C\nQUAI 2\n69007 LYON - fr"},
  };
  auto const base = boost::make_shared<SgbdEnregistreur>();
  for (Cas const& c : cas) {
    adresse a(base, true);
    a.set(L"libelle", c.libelle);
    a.set(L"ligne1", c.ligne1);
    a.set(L"ligne2", c.ligne2);
    a.set(L"ligne3", c.ligne3);
    a.set(L"ligne4", c.ligne4);
    a.set(L"codepostal", L"69007");
    a.set(L"ville", L"LYON");
    a.set(L"pays", L"fr");
    // The printable address is a computed field, present only after this call.
    a.CreeChampsCalcules();
    EXPECT_EQ(a.get(L"adressepostale").Chaine(), c.attendu);
  }
}

// The recording connection's column widths are the lengths of the table and
// column names: 10 for adresse.nom, 10 for adresse.tag.
TEST(AdresseEnregistree, OptionalColumnsAndCutsBeforeEscaping) {
  // The tag is empty, so the INSERT omits the tag column while the UPDATE still writes tag = ''.
  // The name is cut to 10 characters, "ABCDEFGHI'", before the quote is doubled, which leaves a
  // well-formed "''" at the end. idtiers appears only in the INSERT, and the id only in the WHERE
  // clause.
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  adresse a(base, true);
  a.set(L"idtiers", 12);
  a.set(L"libelle", L"L'entrepôt");
  a.set(L"ligne1", L"1 RUE");
  a.set(L"pays", L"fr");
  a.set(L"tag", L"");
  a.set(L"nom", L"ABCDEFGHI'JKL");
  a.set(L"id", 7);
  a.insert();
  a.update();
  // The insertion in a transaction of its own: a lost answer does not
  // send it again.
  ASSERT_EQ(base->journal().size(), 4u);
  EXPECT_EQ(base->journal()[0], L"BEGIN");
  EXPECT_EQ(base->journal()[2], L"COMMIT");
  EXPECT_EQ(base->journal()[1],
            L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, nom) "
            L"VALUES(12, 'L''entrepôt', '1 RUE', '', '', '', '', '', 'fr', 'ABCDEFGHI''');");
  EXPECT_EQ(base->journal()[3],
            L"UPDATE adresse SET libelle = 'L''entrepôt', ligne1 = '1 RUE', ligne2 = '', ligne3 = '', ligne4 = '', "
            L"codepostal = '', ville = '', tag = '', nom = 'ABCDEFGHI''' WHERE id = 7;");
}

// An id that is not wholly a number never reaches a statement.
TEST(AdresseEnregistree, AnIdThatIsNotANumberSendsNothing) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // The object is not new, so erase() builds a statement by id. The non-numeric id throws while
  // converting, before any text reaches the journal.
  adresse a(base, false);
  a.set(L"id", L"1 OR 1=1");
  EXPECT_THROW(a.erase(), except::VariantException);
  EXPECT_TRUE(base->journal().empty());
}

// A normaliser answering null, or nothing, or an empty line, normalises
// nothing: the line goes as typed, never emptied.
TEST(AdresseEnregistree, ANormaliserAnsweringNullKeepsTheLine) {
  Installation installation;
  std::wstring const ligne = L"12 avenue du marechal de lattre de tassigny";
  // The line is at least 39 characters long, so the normaliser is asked.
  ASSERT_GE(ligne.size(), 39u);
  struct Cas {
    char const* quoi;
    std::vector<VueMemoire::Ligne> lignes;
  };
  // Three empty answers: a null cell, an empty string, and no row at all.
  std::vector<Cas> const cas = {
      {"null", {{Variant()}}}, {"empty", {{Variant(L"")}}}, {"no row", {}},
  };
  for (Cas const& c : cas) {
    auto const base = boost::make_shared<SgbdEnregistreur>();
    // The responder answers every query with the same view, whatever the statement.
    base->repondeur([&](std::wstring const&) -> boost::shared_ptr<bd::Vue> {
      return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"normalizedline"}, c.lignes);
    });
    adresse a(base, true);
    a.set(L"idtiers", 12);
    a.set(L"ligne1", ligne);
    a.insert();
    ASSERT_EQ(base->journal().size(), 4u) << c.quoi;
    // The insertion sits at index 2, one later than without normalisation. Its text must still
    // contain the line as typed.
    EXPECT_NE(base->journal()[2].find(L", '" + ligne + L"', "), std::wstring::npos) << c.quoi;
  }
}

TEST(AdresseEnregistree, ConsigneeSearchIsEscapedThenLowered) {
  Installation installation;
  auto const base = boost::make_shared<SgbdEnregistreur>();
  // The search is escaped and lowered, so "D'ARt" becomes "d''art". The sort key becomes the ORDER
  // BY clause. An empty search and no sort keys leave only the base query.
  adresse::ListeAdressesDestinataires(base, 5, L"D'ARt", metier::tri::ClesTri{{L"nomcomplet", metier::tri::Croissant}});
  adresse::ListeAdressesDestinataires(base, 5, L"", metier::tri::ClesTri{});
  ASSERT_EQ(base->journal().size(), 2u);
  EXPECT_EQ(base->journal()[0],
            L"SELECT * FROM vueadresse WHERE idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = 5)"
            L"\nAND LOWER(nomcomplet) LIKE '%d''art%'\nORDER BY nomcomplet ASC;");
  EXPECT_EQ(base->journal()[1],
            L"SELECT * FROM vueadresse WHERE idtiers IN (SELECT idtiers FROM contact WHERE idexpediteur = 5);");
}

class AdresseEnBase : public AvecDepot<AdresseEnBase> {
 protected:
  // Counts the recorded calls to the normaliser routine. The tests compare the count before and
  // after each step.
  static int appels() {
    return compte("SELECT count(*) FROM appelroutine WHERE routine = 'ban.normalizedline'");
  }
};

// Lines of 39 characters or more are normalised, shorter ones never queried;
// the row is written, changed and deleted.
TEST_F(AdresseEnBase, WrittenChangedAndDeleted) {
  // The returned sender id serves as the address's party.
  int const idtiers = creeExpediteur(sgbd_, L"ADR1");
  std::wstring const l38 = L"12 avenue de la republique bat b esc 4";   // 38
  std::wstring const l39 = L"12 avenue de la republique bat b esc 4x";  // 39
  ASSERT_EQ(l38.size(), 38u);

  JournalDeTest journal;
  int avant = appels();
  adresse a(sgbd_, true);
  a.set(L"idtiers", idtiers);
  a.set(L"libelle", L"Quai");
  a.set(L"ligne1", l39);
  a.set(L"codepostal", L"69007");
  a.set(L"ville", L"LYON");
  a.set(L"pays", L"fr");
  a.set(L"tag", L"T1");
  EXPECT_EQ(a.insert(), 0);
  EXPECT_EQ(appels() - avant, 1);
  EXPECT_TRUE(journal.contient(L"INFO Ligne d'adresse normalisée : " + l39 + L" -> 12 AV DE LA REPUBLIQUE BAT B ESC 4X"));

  // Relies on the list order: the sender's default address comes first and the new one second.
  auto liste = adresse::Liste(sgbd_, idtiers);
  ASSERT_EQ(liste.size(), 2u);  // the default one and the new one
  auto const nouvelle = boost::static_pointer_cast<adresse>(liste[1]);
  EXPECT_EQ(nouvelle->get(L"ligne1").Chaine(), L"12 AV DE LA REPUBLIQUE BAT B ESC 4X");
  EXPECT_EQ(nouvelle->get(L"tag").Chaine(), L"T1");
  EXPECT_EQ(nouvelle->Label(), L"Quai");
  EXPECT_FALSE(nouvelle->EstNouveau());

  avant = appels();
  // The 38-character line is not sent to the normaliser. The country change is not stored, as the
  // stored row below still reads "fr".
  nouvelle->set(L"ligne1", l38);
  nouvelle->set(L"pays", L"be");
  nouvelle->update();
  EXPECT_EQ(appels() - avant, 0);
  std::string const id = std::to_string(nouvelle->get(L"id").Entier());
  EXPECT_EQ(valeur("SELECT ligne1 || '|' || pays FROM adresse WHERE id = " + id), toUtf8(l38) + "|fr");

  // After erase() the row is gone from the database, checked through a separate connection.
  nouvelle->erase();
  EXPECT_EQ(compte("SELECT count(*) FROM adresse WHERE id = " + id), 0);
}

}  // namespace
}  // namespace zyl::test
