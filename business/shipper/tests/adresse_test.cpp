// Party addresses: the validation table, what insert and update write, the
// normaliser on every write, and writes limited to the sender's and its
// book's addresses.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/adresse.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::adresse;

// Each case starts from a complete address and removes or changes fields. The expected message is
// the first rule broken: without libelle and ville, only the libelle rule is reported. The
// postcode format is checked only for "fr" in lower case, so "be" and "FR" both accept 1000. A
// blank label passes.
TEST(AdresseRegles, TheFirstBrokenRuleIsReported) {
  struct Cas {
    std::map<std::wstring, std::wstring> champs;
    std::wstring message;  // empty: accepted
  };
  std::map<std::wstring, std::wstring> const bonne = {
      {L"libelle", L"Siège"}, {L"pays", L"fr"}, {L"ligne1", L"1 RUE X"}, {L"codepostal", L"69007"}, {L"ville", L"LYON"}};
  auto sans = [&](std::initializer_list<wchar_t const*> noms) {
    auto champs = bonne;
    for (auto nom : noms) champs.erase(nom);
    return champs;
  };
  auto avec = [&](wchar_t const* nom, std::wstring const& valeur) {
    auto champs = bonne;
    champs[nom] = valeur;
    return champs;
  };
  std::vector<Cas> const cas = {
      {bonne, L""},
      {sans({L"libelle", L"ville"}), L"Le libellé de l'adresse est obligatoire"},
      {avec(L"libelle", L""), L"Le libellé de l'adresse est obligatoire"},
      {avec(L"libelle", L" "), L""},
      {sans({L"pays"}), L"Le pays de l'adresse est obligatoire"},
      {sans({L"ligne1"}), L"La première ligne de l'adresse est obligatoire"},
      {sans({L"codepostal"}), L"Le code postal de l'adresse est obligatoire"},
      {avec(L"codepostal", L"6900"), L"Le code postal de l'adresse est incorrect"},
      {avec(L"codepostal", L"690 7"), L"Le code postal de l'adresse est incorrect"},
      {avec(L"codepostal", L"69007 "), L"Le code postal de l'adresse est incorrect"},
      {[&] { auto c = avec(L"pays", L"be"); c[L"codepostal"] = L"1000"; return c; }(), L""},
      {[&] { auto c = avec(L"pays", L"FR"); c[L"codepostal"] = L"1000"; return c; }(), L""},
      {sans({L"ville"}), L"La ville de l'adresse est obligatoire"},
  };
  for (Cas const& c : cas) {
    // The recording connection lets validation run with no database.
    adresse a(boost::make_shared<SgbdEnregistreur>(), true);
    std::string trace;
    for (auto const& [nom, valeur] : c.champs) {
      a.set(nom, Variant(valeur));
      // The fields go into the trace so that a failure names its case.
      trace += toUtf8(nom + L"=" + valeur + L" ");
    }
    SCOPED_TRACE(trace);
    if (c.message.empty()) {
      EXPECT_NO_THROW(a.ValideContraintesMetier());
      continue;
    }
    try {
      a.ValideContraintesMetier();
      ADD_FAILURE() << "accepted";
    } catch (except::ZYLException const& e) {
      // Rule violations carry the title "Exception".
      EXPECT_EQ(std::wstring(e.getTitre()), L"Exception");
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
    }
  }
}

// Label appends " (par défaut)" once defaut is true; NomType is empty for addresses.
TEST(AdresseRegles, TheDefaultAddressIsLabelledSo) {
  adresse a(boost::make_shared<SgbdEnregistreur>(), false);
  a.set(L"libelle", Variant(L"Siège"));
  EXPECT_EQ(a.Label(), L"Siège");
  a.set(L"defaut", Variant(true));
  EXPECT_EQ(a.Label(), L"Siège (par défaut)");
  EXPECT_EQ(a.NomType(), L"");
}

class Adresse : public AvecChargeur<Adresse> {
 protected:
  // A second sender with one address, made once for the suite, lets the tests try writes across
  // senders.
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
    execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, tag) VALUES (" +
            std::to_string(autre_) + ", 'Ailleurs', '1 RUE X', '75001', 'PARIS', 'etiquette')");
  }

  boost::shared_ptr<adresse> nouvelle(int idtiers, std::wstring const& libelle) {
    auto a = boost::make_shared<adresse>(sgbd_, true);
    a->set(L"idtiers", Variant(idtiers));
    a->set(L"libelle", Variant(libelle));
    a->set(L"ligne1", Variant(L"8 rue de l'église"));
    a->set(L"codepostal", Variant(L"69003"));
    a->set(L"ville", Variant(L"LYON"));
    a->set(L"pays", Variant(L"fr"));
    return a;
  }
  // The stored address of that label, loaded as the forms load it.
  boost::shared_ptr<metier::Objet> chargee(int idtiers, std::wstring const& libelle) {
    for (auto const& a : adresse::Liste(sgbd_, idtiers)) {
      if (a->get(L"libelle").Chaine() == libelle) return a;
    }
    return nullptr;
  }
  static std::string ligne(std::string const& colonnes, std::string const& libelle) {
    return valeur("SELECT " + colonnes + " FROM adresse WHERE libelle = '" + libelle + "'");
  }
  // Counts the normaliser calls that the database records in appelroutine; tests compare the count
  // before and after.
  static int appels() {
    return std::stoi(valeur("SELECT count(*) FROM appelroutine WHERE routine = 'ban.normalizedline'"));
  }

  static inline int autre_ = 0;
};

// Insert makes one normaliser call, upper-cases ligne1 and drops its accent, and cuts tag from 60
// to 50 and nom from 45 to 38. The object stays new with a null id afterwards.
TEST_F(Adresse, InsertNormalisesLineOneAndCutsTagAndName) {
  int const avant = appels();
  auto a = nouvelle(demo(), L"Bureau");
  a->set(L"tag", Variant(std::wstring(60, L't')));
  a->set(L"nom", Variant(std::wstring(45, L'n')));
  EXPECT_EQ(a->insert(), 0);
  EXPECT_EQ(appels() - avant, 1);
  EXPECT_EQ(ligne("ligne1 || '|' || length(tag) || '|' || length(nom)", "Bureau"), "8 RUE DE L'EGLISE|50|38");
  EXPECT_TRUE(a->EstNouveau());
  EXPECT_EQ(a->get(L"id").TypeReel(), Variant::tNul);

  // An empty tag and an unset nom are both stored as empty texts.
  auto b = nouvelle(demo(), L"Annexe");
  b->set(L"tag", Variant(L""));
  b->insert();
  EXPECT_EQ(ligne("'[' || tag || '][' || nom || ']'", "Annexe"), "[][]");
}

// The recorder answers the normaliser with "1 RUE X". The journal then shows the normalisation,
// BEGIN, the guarded INSERT and COMMIT. Unset texts are sent empty, and an empty tag and an absent
// nom leave their columns out.
TEST(AdresseRegles, AnInsertWithoutTagNorNameNamesNineColumns) {
  Installation installation;
  ecritChargeur(L"demo", L"demo");
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  enregistreur->repondeur([](std::wstring const& requete) {
    std::vector<VueMemoire::Ligne> lignes = {{Variant(L"1 RUE X")}};
    return boost::make_shared<VueMemoire>(std::vector<std::wstring>{L"normalizedline"}, lignes);
  });
  adresse a(enregistreur, true);
  a.set(L"idtiers", Variant(7));
  a.set(L"ligne1", Variant(L"1 rue x"));
  a.set(L"tag", Variant(L""));
  a.insert();
  // The line is normalised first; the insertion runs in a transaction of
  // its own, so that a lost answer does not send it again.
  ASSERT_EQ(enregistreur->journal().size(), 4u);
  EXPECT_EQ(enregistreur->journal()[0], L"SELECT * FROM ban.normalizedline('1 rue x');");
  EXPECT_EQ(enregistreur->journal()[1], L"BEGIN");
  EXPECT_EQ(enregistreur->journal()[3], L"COMMIT");
  // Only for the sender itself or a party of its address book.
  std::wstring const& insertion = enregistreur->journal()[2];
  // The INSERT … SELECT … WHERE inserts nothing unless idtiers is the logged-in sender or one of
  // its contacts.
  EXPECT_TRUE(commencePar(insertion,
                          L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, "
                          L"pays) SELECT 7, '', '1 RUE X', '', '', '', '', '', '' WHERE 7 = idexpediteur('demo', '"))
      << toUtf8(insertion);
  EXPECT_NE(insertion.find(L"') OR 7 IN (SELECT idtiers FROM contact WHERE idexpediteur = idexpediteur('demo', '"),
            std::wstring::npos)
      << toUtf8(insertion);
  EXPECT_TRUE(insertion.ends_with(L"'));")) << toUtf8(insertion);
}

// ligne1 comes back as loaded, so no normaliser call is made. nom is cut to 38, but a 60-character
// tag is sent whole; the server refuses it with BDException and the stored tag stays empty.
TEST_F(Adresse, UpdateRewritesTheRowAndSendsTheTagWhole) {
  nouvelle(demo(), L"Quai")->insert();
  auto a = chargee(demo(), L"Quai");
  ASSERT_TRUE(a);
  int const avant = appels();
  a->set(L"ligne2", Variant(L"Porte 3"));
  a->set(L"tag", Variant(L""));
  a->set(L"nom", Variant(std::wstring(40, L'n')));
  a->update();
  EXPECT_EQ(appels() - avant, 0) << "line 1 sent as stored";
  EXPECT_EQ(ligne("ligne2 || '|[' || tag || ']|' || length(nom)", "Quai"), "Porte 3|[]|38");

  // A tag longer than its column reaches the server whole and is refused.
  a->set(L"tag", Variant(std::wstring(60, L't')));
  EXPECT_THROW(a->update(), except::BDException);
  EXPECT_EQ(ligne("tag", "Quai"), "");
}

// JournalDeTest captures log lines. A line already normal logs nothing, while a changed one logs
// "old -> new".
TEST_F(Adresse, AnUnchangedLineIsNotLogged) {
  JournalDeTest journal;
  auto a = nouvelle(demo(), L"Court");
  a->set(L"ligne1", Variant(L"4 RUE HUGO"));
  a->insert();
  for (std::wstring const& l : journal.lignes()) EXPECT_FALSE(commencePar(l, L"INFO Ligne d'adresse")) << toUtf8(l);
  auto b = nouvelle(demo(), L"Long");
  b->insert();
  EXPECT_TRUE(journal.contient(L"INFO Ligne d'adresse normalisée : 8 rue de l'église -> 8 RUE DE L'EGLISE"));
}

// A first line sent as the row holds it was left alone: the normaliser
// rewrote it at every save all the same (small letters, blanks doubled or
// around it), so an address whose label alone changed came back otherwise.
// A line changed is normalised as before.
TEST_F(Adresse, AFirstLineSentAsStoredIsKeptByteForByte) {
  // Inserted by plain SQL, so ligne1 keeps spacing and lower case that the normaliser would
  // change.
  execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville, pays) VALUES (" + std::to_string(demo()) +
          ", 'Atelier', ' 8  rue de l''église ', '69003', 'LYON', 'fr')");
  auto a = chargee(demo(), L"Atelier");
  ASSERT_TRUE(a);
  int const avant = appels();
  a->set(L"libelle", Variant(L"Atelier 2"));
  a->update();
  EXPECT_EQ(appels() - avant, 0);
  EXPECT_EQ(ligne("'[' || ligne1 || ']'", "Atelier 2"), "[ 8  rue de l'église ]");

  // Changing ligne1 brings exactly one normaliser call and the normalised text.
  a->set(L"ligne1", Variant(L"9 rue de l'église"));
  a->update();
  EXPECT_EQ(appels() - avant, 1);
  EXPECT_EQ(ligne("ligne1", "Atelier 2"), "9 RUE DE L'EGLISE");
  a->erase();
}

// Only the sender's addresses and its book's can be changed or deleted.
TEST_F(Adresse, AnotherSendersAddressIsNeitherChangedNorDeleted) {
  // Update and erase on another sender's address return without error and change nothing.
  auto ailleurs = chargee(autre_, L"Ailleurs");
  ASSERT_TRUE(ailleurs);
  ailleurs->set(L"ville", Variant(L"VOLEE"));
  ailleurs->update();
  ailleurs->erase();
  EXPECT_EQ(ligne("ville", "Ailleurs"), "PARIS");

  // The seed's consignee DEST001: its addresses can be added, changed and deleted, as a party of
  // demo's book.
  int const dupont = std::stoi(valeur("SELECT id FROM tiers WHERE reference = 'DEST001'"));
  nouvelle(dupont, L"Bureau Dupont")->insert();
  auto livre = chargee(dupont, L"Bureau Dupont");
  ASSERT_TRUE(livre);
  livre->set(L"ville", Variant(L"VILLEURBANNE"));
  livre->update();
  EXPECT_EQ(ligne("ville", "Bureau Dupont"), "VILLEURBANNE");
  livre->erase();
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Bureau Dupont'"), "0");

  nouvelle(demo(), L"Temporaire")->insert();
  chargee(demo(), L"Temporaire")->erase();
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Temporaire'"), "0");
}

// An address is added only to the sender or to a party of its address
// book: another sender's party gets none.
TEST_F(Adresse, NoAddressIsAddedToAnotherSendersParty) {
  std::string const avant = valeur("SELECT count(*) FROM adresse WHERE idtiers = " + std::to_string(autre_));
  // An insert for another sender's party is dropped without an error.
  nouvelle(autre_, L"Intruse")->insert();
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE idtiers = " + std::to_string(autre_)), avant);
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle = 'Intruse'"), "0");

  int const dupont = std::stoi(valeur("SELECT id FROM tiers WHERE reference = 'DEST001'"));
  nouvelle(dupont, L"Livraison Dupont")->insert();
  nouvelle(demo(), L"Dépôt Est")->insert();
  EXPECT_EQ(valeur("SELECT count(*) FROM adresse WHERE libelle IN ('Livraison Dupont', 'Dépôt Est')"), "2");
}

// A change or a deletion of an address without an id is refused before
// anything is sent.
TEST_F(Adresse, AWriteWithoutAnIdIsRefused) {
  // refus returns the refusal's message; the unchanged count shows that no normaliser call was
  // made.
  auto a = nouvelle(demo(), L"Sans id");
  int const appelsAvant = appels();
  EXPECT_EQ(refus([&] { a->update(); }), L"adresse::update impossible : l'objet n'a pas d'identifiant");
  EXPECT_EQ(refus([&] { a->erase(); }), L"adresse::erase impossible : l'objet n'a pas d'identifiant");
  EXPECT_EQ(appels(), appelsAvant);
}

// Liste orders by ascending id, and demo's default address comes first; a party without addresses
// gives an empty list.
TEST_F(Adresse, ListGivesAPartysAddressesById) {
  auto const liste = adresse::Liste(sgbd_, demo());
  ASSERT_GE(liste.size(), 2u);
  for (std::size_t i = 1; i < liste.size(); ++i) {
    EXPECT_LT(liste[i - 1]->get(L"id").Entier(), liste[i]->get(L"id").Entier());
  }
  EXPECT_EQ(liste[0]->Label(), L"Siège (par défaut)");
  EXPECT_TRUE(adresse::Liste(sgbd_, 999999).empty());
}

}  // namespace
}  // namespace zyl::test
