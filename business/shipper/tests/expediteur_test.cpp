// The logged-in sender: found by the filter, its profile written back, its
// default address limited to its own and its book's addresses, its
// address lists and its text lists.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/adresse.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"

namespace zyl::test {
namespace {

using bavrin::expediteur;

// Fixture for the logged-in sender. On top of the shared test data, the suite adds a second
// sender, "autre", with one address, "Ailleurs". The helpers read results straight from the
// database, so the tests check what was stored rather than what the object holds.
class Expediteur : public AvecChargeur<Expediteur> {
 protected:
  // The base setup must run first so that the database exists. The "Ailleurs" address belongs to
  // autre_ and never to demo, which lets the tests check that a foreign address is refused and
  // that each sender lists only its own addresses.
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
    execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville) VALUES (" + std::to_string(autre_) +
            ", 'Ailleurs', '1 RUE X', '75001', 'PARIS')");
  }
  // Builds the SQL by concatenation, so it is meant only for the fixed labels of the test data. It
  // returns the id as text; callers apply std::stoi when they need an int.
  static std::string idAdresse(std::string const& libelle) {
    return valeur("SELECT id FROM adresse WHERE libelle = '" + libelle + "'");
  }
  // Reads demo's stored default address from the table, so a setAdresseDefaut call that is
  // silently ignored shows up as an unchanged value.
  static std::string defaut() { return valeur("SELECT idadressedefaut FROM expediteur WHERE login = 'demo'"); }
  // Keeps the order of the list, so tests can check how entries are sorted and not just which ones
  // are present.
  static std::vector<std::wstring> labels(metier::ListeObjets const& liste) {
    std::vector<std::wstring> resultat;
    for (auto const& objet : liste) resultat.push_back(objet->Label());
    return resultat;
  }

  // Id of the second sender. It is set once per suite and stays 0 until SetUpTestSuite has run.
  static inline int autre_ = 0;
};

TEST_F(Expediteur, MoiLoadsTheConnectedSender) {
  auto const moi = expediteur::Moi(sgbd_);
  EXPECT_EQ(moi->get(L"id").Entier(), demo());
  EXPECT_EQ(moi->get(L"nomcomplet").Chaine(), L"Démo Expéditions");
  EXPECT_EQ(moi->get(L"limitecolis").Entier(), 99);
  EXPECT_TRUE(moi->get(L"lvplanifiable").Booleen());
  // The label joins the sender's code and full name with " - ".
  EXPECT_EQ(moi->Label(), L"EXP001 - Démo Expéditions");
  EXPECT_EQ(moi->NomType(), L"");
  EXPECT_FALSE(moi->EstNouveau());
}

// Both a wrong password and a login that ends in a quote and a comment marker find no sender. The
// login is compared as literal text.
TEST_F(Expediteur, BadCredentialsThrowOutOfRange) {
  ecritChargeur(L"demo", L"pas le bon");
  EXPECT_THROW(expediteur::Moi(sgbd_), std::out_of_range);
  ecritChargeur(L"demo' --", L"demo");
  EXPECT_THROW(expediteur::Moi(sgbd_), std::out_of_range);
}

TEST_F(Expediteur, UpdateWritesTheProfileBack) {
  auto const moi = expediteur::Moi(sgbd_);
  // The restore statement is built before any change. Every test shares the database, so demo's
  // profile must go back to its seeded values.
  std::string const sauvegarde = "UPDATE tiers SET fax = '', mail = 'contact@demo-expeditions.example' WHERE id = " +
                                 std::to_string(demo()) +
                                 "; UPDATE expediteur SET nomcomplet = 'Démo Expéditions', tagadresse = false "
                                 "WHERE login = 'demo'";
  moi->set(L"nomcomplet", Variant(L"L'Expéditeur d'essai"));
  moi->set(L"mail", Variant(L"o'brien@example.org"));
  // A null Variant comes back as an empty fax, shown by "[]" below. telfixe is never set, so it
  // keeps its stored value.
  moi->set(L"fax", Variant());
  moi->set(L"tagadresse", Variant(true));
  moi->ValideContraintesMetier();
  moi->update();
  EXPECT_EQ(valeur("SELECT nomcomplet || '|' || tagadresse FROM expediteur WHERE login = 'demo'"),
            "L'Expéditeur d'essai|true");
  EXPECT_EQ(valeur("SELECT '[' || fax || ']' || mail || '|' || telfixe FROM tiers WHERE id = " +
                   std::to_string(demo())),
            "[]o'brien@example.org|0472000001");
  // EXPECT failures do not stop the test, so this restore runs even when a check above fails.
  execute(sauvegarde);
}

TEST_F(Expediteur, OnlyAnEmptyNameIsRefused) {
  // Uses a recording connection, so no database is touched. Empty and null names are refused,
  // while blanks only and "X" pass, which shows the check does not trim.
  expediteur moi(boost::make_shared<SgbdEnregistreur>(), false);
  for (auto const& [nom, refuse] : std::vector<std::pair<Variant, bool>>{
           {Variant(L""), true}, {Variant(), true}, {Variant(L"   "), false}, {Variant(L"X"), false}}) {
    // Both the empty and the null case print as empty text, so "null" is appended to tell them
    // apart in the trace.
    SCOPED_TRACE(toUtf8(nom.Chaine()) + (nom.TypeReel() == Variant::tNul ? "null" : ""));
    moi.set(L"nomcomplet", nom);
    if (!refuse) {
      EXPECT_NO_THROW(moi.ValideContraintesMetier());
      continue;
    }
    try {
      moi.ValideContraintesMetier();
      ADD_FAILURE() << "accepted";
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Exception");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Le nom est obligatoire");
      EXPECT_EQ(std::wstring(e.getDebug()), L"");
    }
  }
}

// setAdresseDefaut ignores any id that is neither one of the sender's own addresses nor one of its
// book's. Another sender's address and a nonexistent id both leave "Siège" in place.
TEST_F(Expediteur, TheDefaultAddressIsOneOfTheSendersOrOfItsBook) {
  auto const moi = expediteur::Moi(sgbd_);
  std::string const siege = idAdresse("Siège");
  ASSERT_EQ(defaut(), siege);

  moi->setAdresseDefaut(std::stoi(idAdresse("Ailleurs")));  // another sender's
  EXPECT_EQ(defaut(), siege);
  moi->setAdresseDefaut(999999);
  EXPECT_EQ(defaut(), siege);

  moi->setAdresseDefaut(std::stoi(idAdresse("Entrepôt")));
  EXPECT_EQ(defaut(), idAdresse("Entrepôt"));
  moi->setAdresseDefaut(std::stoi(idAdresse("Domicile")));  // of its address book
  EXPECT_EQ(defaut(), idAdresse("Domicile"));
  moi->setAdresseDefaut(std::stoi(siege));
  EXPECT_EQ(defaut(), siege);
}

// adresses() puts the default first with the " (par défaut)" suffix and sorts the rest by label.
// "Domicile" sits in the book under DEST001, so it appears only through adressesDest.
TEST_F(Expediteur, AddressesComeDefaultFirstThenByLabel) {
  auto const moi = expediteur::Moi(sgbd_);
  // "Siège" sorts after "Entrepôt", yet it is the default.
  EXPECT_EQ(labels(moi->adresses()), (std::vector<std::wstring>{L"Siège (par défaut)", L"Entrepôt"}));
  moi->setAdresseDefaut(std::stoi(idAdresse("Entrepôt")));
  EXPECT_EQ(labels(moi->adresses()), (std::vector<std::wstring>{L"Entrepôt (par défaut)", L"Siège"}));
  // Restores "Siège" as the default, because the checks and tests that follow expect it.
  moi->setAdresseDefaut(std::stoi(idAdresse("Siège")));

  EXPECT_EQ(labels(moi->adressesDest(L"DEST001")), std::vector<std::wstring>{L"Domicile"});
  EXPECT_TRUE(moi->adressesDest(L"DEST001' OR ''='").empty());

  // Switching the loader's credentials makes the next Moi call load "autre" instead of demo.
  ecritChargeur(L"autre", L"autre");
  auto const lui = expediteur::Moi(sgbd_);
  EXPECT_EQ(labels(lui->adresses()), std::vector<std::wstring>{L"Ailleurs"});
  EXPECT_TRUE(lui->adressesDest(L"DEST001").empty());
}

// The lists are std::set values ordered by wchar_t value. For example, 'P' (0x50) < 'T' (0x54) <
// 'p' (0x70) < 'É' (0xC9), so "Écrous" sorts last and both casings of "pièces détachées" are kept
// as distinct entries.
TEST_F(Expediteur, TextListsAreSetsInCodeUnitOrder) {
  std::string const id = std::to_string(demo());
  execute("DELETE FROM marchandise WHERE idexpediteur = " + id + "; INSERT INTO marchandise (idexpediteur, libelle) "
          "VALUES (" + id + ", 'Pièces détachées'), (" + id + ", 'Textile'), (" + id + ", 'pièces détachées'), (" +
          id + ", 'Écrous')");
  auto const moi = expediteur::Moi(sgbd_);
  EXPECT_EQ(moi->marchandises(),
            (std::set<std::wstring>{L"Pièces détachées", L"Textile", L"pièces détachées", L"Écrous"}));
  auto const ordre = moi->marchandises();
  EXPECT_EQ(*ordre.begin(), L"Pièces détachées");
  EXPECT_EQ(*ordre.rbegin(), L"Écrous");
  EXPECT_EQ(moi->operateurs(), std::set<std::wstring>{L"Quai 1"});
  EXPECT_EQ(moi->instructions(), std::set<std::wstring>{L"Livrer avant 12h"});
}

// A text of blanks only adds no row. A text with outer spaces is stored exactly as given, and
// adding it a second time adds nothing.
TEST_F(Expediteur, AddingATextKeepsItsBlanksAndAddsItOnce) {
  auto const moi = expediteur::Moi(sgbd_);
  std::string const compte = "SELECT count(*) FROM operateur WHERE idexpediteur = " + std::to_string(demo());
  std::string const avant = valeur(compte);
  moi->ajouteOperateur(L"   ");
  EXPECT_EQ(valeur(compte), avant);
  moi->ajouteOperateur(L" Quai d'en face ");
  moi->ajouteOperateur(L" Quai d'en face ");
  EXPECT_EQ(std::stoi(valeur(compte)), std::stoi(avant) + 1);
  EXPECT_TRUE(moi->operateurs().count(L" Quai d'en face "));
  moi->ajouteInstruction(L"Appeler avant");
  moi->ajouteMarchandise(L"Vis");
  EXPECT_TRUE(moi->instructions().count(L"Appeler avant"));
  EXPECT_TRUE(moi->marchandises().count(L"Vis"));
}

// Only the three list tables are accepted. "lv", a name carrying a second statement, and the
// wrongly cased "Marchandise" are all refused with title "Erreur". The empty journal shows that no
// SQL is sent before the refusal.
TEST_F(Expediteur, OnlyTheThreeListTablesAreAccepted) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  expediteur moi(enregistreur, false);
  moi.set(L"id", Variant(1));
  // Each literal is copied into a std::wstring, so it can be joined to the expected message and
  // passed by reference.
  for (std::wstring const table : {L"lv", L"marchandise; DELETE FROM lv", L"Marchandise"}) {
    SCOPED_TRACE(toUtf8(table));
    for (auto const& appel : std::vector<std::function<void()>>{[&] { moi.listeLibelles(table); },
                                                                 [&] { moi.ajouteLibelle(table, L"x"); }}) {
      try {
        appel();
        ADD_FAILURE() << "accepted";
      } catch (except::ZYLException const& e) {
        EXPECT_EQ(std::wstring(e.getTitre()), L"Erreur");
        EXPECT_EQ(std::wstring(e.getMessage()), L"Table non autorisée : " + table);
      }
    }
  }
  EXPECT_TRUE(enregistreur->journal().empty());
}

}  // namespace
}  // namespace zyl::test
