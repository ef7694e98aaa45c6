// The business-object base: fields, changes, generated statements and the
// transactions of Sauve and Supprime, seen through a recording connection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/Soutien.h"
#include "zyl/test/VueMemoire.h"
#include "zyl/except.h"
#include "zyl/metier/Objet.h"
#include "zyl/valeurphysique.h"

namespace zyl::test {
namespace {

using Textes = std::vector<std::wstring>;
using metier::Objet;

// A business class with three native fields of its own.
class Adresse : public Objet {
 public:
  Adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

  // The base's native names come first, then these three. Sauve writes only native fields: cle and
  // estactif appear in generated statements, estinactif and non-native fields never do.
  void NomsChampsNatifs(std::vector<std::wstring>& noms) const override {
    Objet::NomsChampsNatifs(noms);
    noms.insert(noms.end(), {L"ville", L"nom", L"poids"});
  }
  // Only ville is read here; the Charge tests show other columns, such as nom, still reach the
  // fields.
  void LitChampsNatifs(bd::Vue* vue) override { set(L"ville", vue->ValeurColonne(std::wstring(L"ville"))); }
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"adresse"; }

  using Objet::champs;
};

// A recording connection whose key counter of every table stands at 12.
boost::shared_ptr<SgbdEnregistreur> connexion() {
  // Every query sent to this connection gets one row with valeurcle 12, so each key fetch yields
  // 12.
  auto base = boost::shared_ptr<SgbdEnregistreur>(new SgbdEnregistreur(L"principale"));
  base->repondeur([](std::wstring const&) {
    return boost::shared_ptr<bd::Vue>(new VueMemoire({L"valeurcle"}, {{Variant(12)}}));
  });
  return base;
}

// Loads a stored object with key 7 and no changed field.
void chargeSept(Adresse& objet) {
  objet.Charge(boost::shared_ptr<bd::Vue>(
      new VueMemoire({L"cle", L"estactif", L"ville", L"nom"}, {{Variant(7), Variant(1), Variant(L"Lyon"), Variant(L"Dupont")}})));
}

// The key fetch of a new adresse without a key: the counter is read, giving 12, and then
// incremented.
Textes const cleDouze = {L"SELECT valeurcle FROM cles WHERE nomtable='adresse';",
                         L"UPDATE cles SET valeurcle = valeurcle + 1 WHERE nomtable = 'adresse'"};

// Flattens the parts in order, to build expected journals.
Textes concat(std::initializer_list<Textes> parties) {
  Textes tout;
  for (auto const& p : parties) tout.insert(tout.end(), p.begin(), p.end());
  return tout;
}

// Runs f and returns the message of the ZYLException it raises. If nothing is raised, a failure is
// recorded and the result is empty.
template <class F>
std::wstring message(F&& f) {
  try {
    f();
  } catch (except::ZYLException const& e) {
    return e.getMessage();
  }
  ADD_FAILURE() << "no exception";
  return L"";
}

// A new object starts with a null key, estactif true and estinactif false, none marked changed. A
// stored one has no field until loaded, and keeps the connection it was given.
TEST(Champs, ANewObjectStartsWithItsThreeFieldsAndAStoredOneWithNone) {
  auto base = connexion();
  Adresse nouvelle(base, true);
  EXPECT_TRUE(nouvelle.EstNouveau());
  EXPECT_EQ(nouvelle.NomsChamps(), (std::set<std::wstring>{L"cle", L"estactif", L"estinactif"}));
  EXPECT_EQ(nouvelle.get(L"cle").TypeReel(), Variant::tNul);
  EXPECT_EQ(nouvelle.get(L"estactif").TypeReel(), Variant::tBooleen);
  EXPECT_TRUE(nouvelle.get(L"estactif").Booleen());
  EXPECT_FALSE(nouvelle.get(L"estinactif").Booleen());
  EXPECT_FALSE(nouvelle.EstModifie(L"cle") || nouvelle.EstModifie(L"estactif") || nouvelle.EstModifie(L"estinactif"));

  Adresse vide(base, false);
  EXPECT_FALSE(vide.EstNouveau());
  EXPECT_TRUE(vide.NomsChamps().empty());
  EXPECT_EQ(vide.getBase(), base);
}

// Writing through champs bypasses change tracking. The following set of 5 over "5" is equal in
// text form, so the field stays unchanged and keeps its text type, while 6 differs and marks it.
TEST(Champs, SetOfAValueEqualInTextFormChangesNothing) {
  auto base = connexion();
  Adresse objet(base, false);
  objet.champs[L"n"] = Variant(L"5");
  objet.set(L"n", Variant(5));
  EXPECT_FALSE(objet.EstModifie(L"n"));
  EXPECT_EQ(objet.get(L"n").TypeReel(), Variant::tChaine);
  objet.set(L"n", Variant(6));
  // The upper-case name finds the same field.
  EXPECT_TRUE(objet.EstModifie(L"N"));
  EXPECT_EQ(objet.get(L"n").Entier(), 6);
}

// The second set updates the field first spelled "ville", and the INSERT uses that spelling. The
// key 12 comes from a fetch, since cle was never set.
TEST(Champs, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
  auto base = connexion();
  Adresse objet(base, true);
  objet.set(L"ville", Variant(L"Lyon"));
  objet.set(L"Ville", Variant(L"Paris"));
  EXPECT_TRUE(objet.champExiste(L"VILLE"));
  EXPECT_EQ(objet.NomsChamps().count(L"ville"), 1u);
  EXPECT_EQ(objet.NomsChamps().count(L"Ville"), 0u);
  EXPECT_EQ(objet.get(L"VILLE").Chaine(), L"Paris");
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->validees().back(), L"INSERT INTO adresse(cle, ville) VALUES(12, 'Paris');");
}

// The conversion runs before storing. A failed one (a boolean to money) raises and leaves the
// previous 1500 in place.
TEST(Champs, SetWithATypeConvertsFirst) {
  auto base = connexion();
  Adresse objet(base, true);
  objet.set(L"poids", Variant(L"1500"), Variant::tEntier);
  EXPECT_EQ(objet.get(L"poids").TypeReel(), Variant::tEntier);
  EXPECT_THROW(objet.set(L"poids", Variant(true), Variant::tMonnaie), except::VariantException);
  EXPECT_EQ(objet.get(L"poids").Entier(), 1500);
}

// A missing field reads as null and is logged at INFO, without being created.
TEST(Champs, GetOfAMissingFieldIsNullAndLogged) {
  JournalDeTest journal;
  auto base = connexion();
  Adresse objet(base, true);
  EXPECT_EQ(objet.get(L"absent").TypeReel(), Variant::tNul);
  EXPECT_FALSE(objet.champExiste(L"absent"));
  EXPECT_TRUE(journal.contient(L"INFO absent n'a pas été trouvé"));
}

// setValeur takes text and refuses an unknown name with the title "Mauvais nom de champ". "7"
// written to a key already 7 is equal and changes nothing.
TEST(Champs, SetValeurNeedsAnExistingField) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  try {
    objet.setValeur(L"absent", L"x");
    FAIL() << "a missing field was accepted";
  } catch (except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Mauvais nom de champ");
    EXPECT_STREQ(e.getMessage(), L"absent");
  }
  objet.setValeur(L"CLE", L"7");
  EXPECT_FALSE(objet.EstModifie(L"cle"));
  objet.setValeur(L"ville", L"Nîmes");
  EXPECT_TRUE(objet.EstModifie(L"ville"));
  EXPECT_EQ(objet.get(L"ville").Chaine(), L"Nîmes");
}

// The fields were set as ville, nom, cle but are written cle, nom, ville. The key was set, so no
// fetch is sent, and after the save the object is neither new nor changed.
TEST(Insert, WritesTheChangedNativeFieldsInTheComparatorsOrder) {
  auto base = connexion();
  Adresse objet(base, true);
  objet.set(L"ville", Variant(L"Lyon"));
  objet.set(L"nom", Variant(L"Dupont"));
  objet.set(L"cle", Variant(12));
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"INSERT INTO adresse(cle, nom, ville) VALUES(12, 'Dupont', 'Lyon');",
                                     L"COMMIT"}));
  EXPECT_FALSE(objet.EstNouveau());
  EXPECT_FALSE(objet.EstModifie(L"ville"));
}

// Desactive on a new object sends nothing. The save then fetches key 12 and writes estactif as 0,
// and estinactif reads as its opposite.
TEST(Insert, ANewObjectWhoseOnlyChangeIsEstactifFetchesAKey) {
  auto base = connexion();
  Adresse objet(base, true);
  objet.Desactive();
  EXPECT_TRUE(base->journal().empty());
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(),
            concat({{L"BEGIN"}, cleDouze, {L"INSERT INTO adresse(cle, estactif) VALUES(12, 0);", L"COMMIT"}}));
  EXPECT_EQ(objet.Cle(), 12);
  EXPECT_TRUE(objet.get(L"estinactif").Booleen());
}

// A save whose only changes are non-native still brackets an empty transaction. A later change to
// nom writes that field alone, by the loaded key 7.
TEST(Insert, FieldsThatAreNotNativeAreNeverWritten) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.set(L"estinactif", Variant(true));
  objet.set(L"libre", Variant(L"x"));
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"COMMIT"}));
  objet.set(L"libre", Variant(L"y"));
  objet.set(L"nom", Variant(L"Martin"));
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal().back(), L"COMMIT");
  EXPECT_EQ(base->journal()[base->journal().size() - 2], L"UPDATE adresse SET nom = 'Martin'\nWHERE cle =7;");
}

struct CasTexte {
  std::wstring valeur;
  std::wstring litteral;
};

// Each text is quoted with its single quotes doubled. Backslashes, double quotes and newlines pass
// unchanged, both in INSERT and in UPDATE. The key is set to 3 so that no fetch precedes the
// INSERT.
TEST(Statements, EveryTextIsEscapedByTheConnectionAndQuoted) {
  std::vector<CasTexte> const cas = {
      {L"l'été", L"'l''été'"},
      {L"'; DROP TABLE x; --", L"'''; DROP TABLE x; --'"},
      {L"a\\b", L"'a\\b'"},
      {L"\\'", L"'\\'''"},
      {L"''", L"''''''"},
      {L"\"guillemets\"", L"'\"guillemets\"'"},
      {L"Hélène\nligne 2", L"'Hélène\nligne 2'"},
      {L"", L"''"},
  };
  for (auto const& c : cas) {
    auto base = connexion();
    Adresse nouvelle(base, true);
    nouvelle.set(L"cle", Variant(3));
    nouvelle.set(L"nom", Variant(c.valeur));
    // Without its own transaction the last journal entry is the statement itself.
    nouvelle.Sauve(Objet::SansTransaction);
    EXPECT_EQ(base->journal().back(), L"INSERT INTO adresse(cle, nom) VALUES(3, " + c.litteral + L");") << c.valeur;

    Adresse objet(base, false);
  chargeSept(objet);
    objet.set(L"ville", Variant(c.valeur));
    objet.Sauve(Objet::SansTransaction);
    EXPECT_EQ(base->journal().back(), L"UPDATE adresse SET ville = " + c.litteral + L"\nWHERE cle =7;") << c.valeur;
  }
}

// Changing cle to 8 also moves the WHERE to 8. False is written 0, null as null, the double 2.5 as
// 2.500000, and money(1250) as 1250. The fields appear in name order in one statement, with no
// BEGIN or COMMIT.
TEST(Statements, OtherValuesAreWrittenAsTheirSQLLiteral) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.set(L"cle", Variant(8));
  objet.set(L"estactif", Variant(false));
  objet.set(L"nom", Variant());
  objet.set(L"poids", Variant(2.5));
  objet.set(L"ville", Variant(money(1250)));
  objet.Sauve(Objet::SansTransaction);
  EXPECT_EQ(base->journal(),
            (Textes{L"UPDATE adresse SET cle = 8, estactif = 0, nom = null, poids = 2.500000, ville = 1250\n"
                    L"WHERE cle =8;"}));
}

// Even with nothing to write, its own mode sends BEGIN and COMMIT, while SansTransaction sends
// nothing.
TEST(Sauve, AStoredObjectWithoutChangeStillBracketsAnEmptyTransaction) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"COMMIT"}));
  objet.Sauve(Objet::SansTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"COMMIT"}));
}

// Statements containing "INSERT" fail: the save rolls back its own transaction, and the object
// stays new with its change kept.
TEST(Sauve, AFailureInItsOwnTransactionRollsBackKeepsTheStateAndReusesTheKey) {
  auto base = connexion();
  base->echec(L"INSERT");
  Adresse objet(base, true);
  objet.set(L"ville", Variant(L"Lyon"));
  EXPECT_EQ(message([&] { objet.Sauve(Objet::AvecTransaction); }), L"La requête a échoué.");
  EXPECT_EQ(base->journal(),
            concat({{L"BEGIN"}, cleDouze, {L"INSERT INTO adresse(cle, ville) VALUES(12, 'Lyon');", L"ROLLBACK"}}));
  EXPECT_TRUE(objet.EstNouveau());
  EXPECT_TRUE(objet.EstModifie(L"ville"));
  EXPECT_FALSE(base->EnTransaction());

  base->oublie();
  base->echec(L"");
  // The key 12 fetched by the failed attempt stayed in the object, so the retry sends no key
  // statements.
  objet.Sauve(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"INSERT INTO adresse(cle, ville) VALUES(12, 'Lyon');", L"COMMIT"}));
}

// In the caller's transaction a failure sends no ROLLBACK. The transaction stays open and the
// change stays marked.
TEST(Sauve, AFailureInTheCallersTransactionLeavesItToTheCaller) {
  auto base = connexion();
  base->echec(L"UPDATE adresse");
  Adresse objet(base, false);
  chargeSept(objet);
  objet.set(L"nom", Variant(L"Martin"));
  base->BeginTransaction();
  EXPECT_THROW(objet.Sauve(Objet::SansTransaction), except::BDException);
  EXPECT_TRUE(base->EnTransaction());
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"UPDATE adresse SET nom = 'Martin'\nWHERE cle =7;"}));
  EXPECT_TRUE(objet.EstModifie(L"nom"));
}

// Its own mode is refused while a transaction is open, before anything is sent. The caller's
// INSERT is still the only statement committed.
TEST(Sauve, InItsOwnModeWhileTheCallersTransactionIsOpenItNeverRollsThatBack) {
  auto base = connexion();
  base->BeginTransaction();
  base->ExecSQL(L"INSERT INTO adresse(cle) VALUES(1);");
  Adresse autre(base, true);
  autre.set(L"ville", Variant(L"Lyon"));
  EXPECT_EQ(message([&] { autre.Sauve(Objet::AvecTransaction); }), L"Une transaction est déjà en cours");
  EXPECT_TRUE(base->EnTransaction());
  base->Commit();
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"INSERT INTO adresse(cle) VALUES(1);", L"COMMIT"}));
  EXPECT_EQ(base->validees(), (Textes{L"INSERT INTO adresse(cle) VALUES(1);"}));
  EXPECT_TRUE(autre.EstNouveau());
}

// A mode value other than its own, here 7, sends the statement with no BEGIN or COMMIT.
TEST(Sauve, AnyModeOtherThanItsOwnLeavesTheTransactionToTheCaller) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.set(L"nom", Variant(L"Martin"));
  objet.Sauve(static_cast<Objet::modeTransaction>(7));
  EXPECT_EQ(base->journal(), (Textes{L"UPDATE adresse SET nom = 'Martin'\nWHERE cle =7;"}));
}

// A new object sends nothing and loses every field, cle and estactif included.
TEST(Supprime, ANewObjectIsOnlyEmptied) {
  auto base = connexion();
  Adresse objet(base, true);
  objet.set(L"ville", Variant(L"Lyon"));
  objet.Supprime(Objet::AvecTransaction);
  EXPECT_TRUE(base->journal().empty());
  EXPECT_TRUE(objet.NomsChamps().empty());
  EXPECT_FALSE(objet.EstModifie(L"ville"));
}

// The DELETE uses the loaded key 7. Afterwards the object is new, has no fields, and Cle gives 0.
TEST(Supprime, AStoredObjectIsDeletedThenEmptiedAndNew) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.set(L"nom", Variant(L"Martin"));
  objet.Supprime(Objet::AvecTransaction);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"DELETE FROM adresse WHERE cle=7;", L"COMMIT"}));
  EXPECT_TRUE(objet.EstNouveau());
  EXPECT_TRUE(objet.NomsChamps().empty());
  EXPECT_FALSE(objet.EstModifie(L"nom"));
  EXPECT_EQ(objet.Cle(), 0);
}

// On failure its own transaction is rolled back and the object keeps its key 7. In the caller's
// transaction no ROLLBACK is sent and the transaction stays open.
TEST(Supprime, AFailureRollsBackItsOwnTransactionAndEmptiesNothing) {
  auto base = connexion();
  base->echec(L"DELETE");
  Adresse objet(base, false);
  chargeSept(objet);
  EXPECT_THROW(objet.Supprime(Objet::AvecTransaction), except::BDException);
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"DELETE FROM adresse WHERE cle=7;", L"ROLLBACK"}));
  EXPECT_FALSE(objet.EstNouveau());
  EXPECT_EQ(objet.Cle(), 7);

  base->oublie();
  base->BeginTransaction();
  EXPECT_THROW(objet.Supprime(Objet::SansTransaction), except::BDException);
  EXPECT_TRUE(base->EnTransaction());
  EXPECT_EQ(base->journal(), (Textes{L"BEGIN", L"DELETE FROM adresse WHERE cle=7;"}));
}

// The columns "CLE" and "Estactif" reach the fields "cle" and "estactif". The 0 is read as a
// boolean false, estinactif is derived as true, and nothing is marked changed.
TEST(Charge, CopiesTheRowIgnoringCaseAndComputesTheCalculatedFields) {
  auto base = connexion();
  Adresse objet(base, false);
  objet.Charge(boost::shared_ptr<bd::Vue>(new VueMemoire({L"CLE", L"Estactif"}, {{Variant(9), Variant(0)}})));
  EXPECT_EQ(objet.Cle(), 9);
  EXPECT_EQ(objet.get(L"estactif").TypeReel(), Variant::tBooleen);
  EXPECT_FALSE(objet.get(L"estactif").Booleen());
  EXPECT_TRUE(objet.get(L"estinactif").Booleen());
  EXPECT_FALSE(objet.EstModifie(L"cle") || objet.EstModifie(L"estactif") || objet.EstModifie(L"estinactif"));
  EXPECT_FALSE(objet.EstNouveau());
}

TEST(Charge, WhereANameRepeatsTheFirstColumnGivesTheField) {
  struct Cas {
    std::vector<std::wstring> colonnes;
    std::vector<Variant> valeurs;
    std::wstring champ;
    std::wstring attendu;
  };
  std::vector<Cas> const cas = {
      // A join repeating a name: the trailing columns are loaded too.
      {{L"cle", L"cle", L"ville", L"nom"}, {Variant(1), Variant(2), Variant(L"Lyon"), Variant(L"Dupont")}, L"nom",
       L"Dupont"},
      {{L"cle", L"cle", L"ville", L"nom"}, {Variant(1), Variant(2), Variant(L"Lyon"), Variant(L"Dupont")}, L"cle",
       L"1"},
      // Names differing in case only are one field, named as the first.
      {{L"ville", L"VILLE"}, {Variant(L"a"), Variant(L"b")}, L"ville", L"a"},
  };
  // Loaded empty (as the list loaders do), new, and reloaded over fields
  // already there.
  enum Depart { Vide, Nouveau, Recharge };
  auto base = connexion();
  for (Cas const& c : cas) {
    for (Depart const depart : {Vide, Nouveau, Recharge}) {
      // Loaded empty, new, or over key 7: the first matching column gives the field in all three
      // starts.
      Adresse objet(base, depart == Nouveau);
      if (depart == Recharge) chargeSept(objet);
      objet.Charge(boost::shared_ptr<bd::Vue>(new VueMemoire(c.colonnes, {c.valeurs})));
      EXPECT_EQ(objet.get(c.champ).Chaine(), c.attendu) << toUtf8(c.champ) << " " << depart;
      EXPECT_FALSE(objet.EstModifie(c.champ));
    }
  }
  Adresse objet(base, false);
  objet.Charge(boost::shared_ptr<bd::Vue>(new VueMemoire({L"ville", L"VILLE"}, {{Variant(L"a"), Variant(L"b")}})));
  // Even from a view without them, estactif and estinactif are added, but no cle.
  EXPECT_EQ(objet.NomsChamps(), (std::set<std::wstring>{L"estactif", L"estinactif", L"ville"}));
}

// b is never loaded and a has no key column, so both keys are 0 and they compare equal; against
// key 7 they differ.
TEST(Cle, IsZeroWithoutTheFieldSoTwoSuchObjectsCompareEqual) {
  auto base = connexion();
  Adresse a(base, false);
  Adresse b(base, false);
  a.Charge(boost::shared_ptr<bd::Vue>(new VueMemoire({L"nom"}, {{Variant(L"x")}})));
  EXPECT_EQ(a.Cle(), 0);
  EXPECT_TRUE(a.Compare(&b));
  Adresse c(base, false);
  chargeSept(c);
  EXPECT_FALSE(a.Compare(&c));
}

// A stored object loaded without its key (a view without "cle", or a null
// one) names no row: every write by key is refused before anything is
// sent, instead of targeting the key 0 and looking like a success.
TEST(Cle, AWriteByKeyOnAnObjectWithoutOneIsRefusedAndSendsNothing) {
  struct Cas {
    char const* ecriture;
    std::wstring operation;
    void (*ecrit)(Adresse&);
  };
  // Each write names its own operation in the refusal: Update, Delete, changeActif. Each is tried
  // with a null key and an empty text key.
  std::vector<Cas> const cas = {
      {"Sauve", L"Update", [](Adresse& o) { o.Sauve(Objet::SansTransaction); }},
      {"Supprime", L"Delete", [](Adresse& o) { o.Supprime(Objet::SansTransaction); }},
      {"Desactive", L"changeActif", [](Adresse& o) { o.Desactive(); }},
  };
  for (Cas const& c : cas) {
    for (Variant const& cle : {Variant(), Variant(L"")}) {
      auto base = connexion();
      Adresse objet(base, false);
      objet.Charge(boost::shared_ptr<bd::Vue>(new VueMemoire({L"cle", L"nom"}, {{cle, Variant(L"x")}})));
      objet.set(L"nom", Variant(L"Martin"));
      EXPECT_EQ(message([&] { c.ecrit(objet); }),
                L"adresse::" + c.operation + L" impossible : l'objet n'a pas d'identifiant")
          << c.ecriture;
      EXPECT_TRUE(base->journal().empty()) << c.ecriture;
    }
  }
}

// For a stored object the change is sent at once, outside any transaction, yet estactif is still
// marked changed.
TEST(ChangeActif, AStoredObjectSendsTheChangeAtOnce) {
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.Desactive();
  EXPECT_EQ(base->journal(), (Textes{L"UPDATE adresse SET estactif = 0 WHERE cle = 7"}));
  EXPECT_TRUE(objet.EstModifie(L"estactif"));
  EXPECT_FALSE(objet.get(L"estactif").Booleen());
  objet.Active();
  EXPECT_EQ(base->journal().back(), L"UPDATE adresse SET estactif = 1 WHERE cle = 7");
}

TEST(Importe, SavesInTheImportersTransactionAndLogsIt) {
  JournalDeTest journal;
  auto base = connexion();
  Adresse objet(base, true);
  VueMemoire ligne({L"ville"}, {{Variant(L"Lille")}});
  // The view is placed on its row before Importe reads it.
  ligne.Premier();
  objet.Importe(&ligne);
  // The key fetch and the INSERT are sent with no BEGIN or COMMIT around them, and the import is
  // logged at INFO with key 12.
  EXPECT_EQ(base->journal(), concat({cleDouze, {L"INSERT INTO adresse(cle, ville) VALUES(12, 'Lille');"}}));
  EXPECT_TRUE(journal.contient(L"INFO L'objet adresse de clé 12 a été importé avec succès."));
}

TEST(Divers, LogdumpWritesOneLinePerFieldAndWidthsComeFromTheConnection) {
  JournalDeTest journal;
  auto base = connexion();
  Adresse objet(base, false);
  chargeSept(objet);
  objet.logdump();
  // Each field gives one DEBUG line: its name, a number fixed per field here, and its value.
  EXPECT_TRUE(journal.contient(L"DEBUG cle 2 7"));
  EXPECT_TRUE(journal.contient(L"DEBUG estactif 5 1"));
  EXPECT_TRUE(journal.contient(L"DEBUG ville 1 Lyon"));
  EXPECT_EQ(objet.largeurMax(L"ville"), 7 + 5);  // the recording connection answers the two lengths
  EXPECT_EQ(objet.NomTable(), L"adresse");
  // The table name is the type name, and the export names are the field names.
  EXPECT_EQ(objet.NomsChampsExport(), objet.NomsChamps());
  EXPECT_EQ(objet.insert(), 0);
}

TEST(PoidsEnKg, ShowsGramsAsKilograms) {
  // The defaults are set on the class, so they are set back at the end for the other tests. With
  // three decimals and a comma, 2000 g shows as "2 kg" and 1500 g as "1,500 kg".
  ValeurPhysique::setDefauts(L"kg", 3, L',');
  EXPECT_EQ(metier::PoidsEnKg(Variant(2000)).Chaine(), L"2 kg");
  EXPECT_EQ(metier::PoidsEnKg(Variant(1500)).Chaine(), L"1,500 kg");
  // A text input is not converted and stays text.
  EXPECT_EQ(metier::PoidsEnKg(Variant(L"250")).TypeReel(), Variant::tChaine);
  ValeurPhysique::setDefauts(L"", 0, L'.');
}

// Field names: one shared copy of each text for the whole process, keys in
// the order of field names, and a copy of its own once the table is full.
TEST(NomChamp, ATextGivesTheOneSharedCopyOrderedAsFieldNames) {
  metier::NomChamp const a(L"codepostal");
  metier::NomChamp const b(std::wstring(L"code") + L"postal");
  metier::NomChamp const c(L"CodePostal");
  EXPECT_TRUE(a.EstPartage());
  // Equal texts built differently share one copy; a different case gets its own, and a copy shares
  // its source's.
  EXPECT_EQ(&a.texte(), &b.texte());
  EXPECT_NE(&a.texte(), &c.texte());  // a spelling of its own
  metier::NomChamp const copie = a;
  EXPECT_EQ(&copie.texte(), &a.texte());

  metier::OrdreNoms const avant;
  // The ordering ignores case, and it places "IDADRESSE" before "ID", unlike plain lexicographic
  // order, where the prefix comes first.
  EXPECT_FALSE(avant(a, c) || avant(c, a));
  EXPECT_TRUE(avant(metier::NomChamp(L"IDADRESSE"), L"ID"));
  EXPECT_TRUE(avant(std::wstring(L"a"), metier::NomChamp(L"B")));
  EXPECT_EQ(metier::NomChamp().texte(), L"");
  EXPECT_EQ(a + L"=" + c, L"codepostal=CodePostal");
}

TEST(NomChamp, PastTheCapANameKeepsACopyOfItsOwnAndWorksTheSame) {
  metier::NomChamp const deja(L"ville");
  // Each temporary name adds a shared copy that outlives it, until the count reaches the cap; the
  // table stays full for the rest of the process.
  for (std::size_t i = 0; metier::NomChamp::NombrePartages() < metier::NomChamp::NombreMaxPartages; ++i) {
    metier::NomChamp const plein(L"plein" + std::to_wstring(i));
  }
  metier::NomChamp const propre(L"audela");
  EXPECT_FALSE(propre.EstPartage());
  EXPECT_EQ(propre.texte(), L"audela");
  // A name shared before the cap is still found, and the count stays at the cap.
  EXPECT_EQ(&metier::NomChamp(L"ville").texte(), &deja.texte());
  EXPECT_EQ(metier::NomChamp::NombrePartages(), metier::NomChamp::NombreMaxPartages);

  metier::NomChamp copie = propre;
  // A copy of an unshared name gets its own text but compares equal; move and both assignments
  // keep the text.
  EXPECT_NE(&copie.texte(), &propre.texte());
  EXPECT_EQ(copie, propre);
  metier::NomChamp deplace = std::move(copie);
  EXPECT_EQ(deplace.texte(), L"audela");
  deplace = metier::NomChamp::Propre(L"autre");
  EXPECT_EQ(deplace.texte(), L"autre");
  deplace = propre;
  EXPECT_EQ(deplace.texte(), L"audela");

  auto base = connexion();
  Adresse objet(base, true);
  objet.set(L"AuDela", Variant(3));
  objet.champs[L"autreAuDela"] = Variant(4);
  // Both spellings of the left name reach one entry, which keeps its first spelling "autreAuDela"
  // and now holds 3.
  objet.champs[L"AUTREAUDELA"] = objet.champs[L"audela"];
  EXPECT_EQ(objet.get(L"audela"), Variant(3));
  EXPECT_EQ(objet.get(L"autreaudela"), Variant(3));
  EXPECT_EQ(objet.NomsChamps(), (std::set<std::wstring>{L"AuDela", L"autreAuDela", L"cle", L"estactif", L"estinactif"}));
}

}  // namespace
}  // namespace zyl::test
