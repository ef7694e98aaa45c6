// The address book: validation, label and full address, the statements of
// the lists and deletions, the insertion of persons and companies (one key
// across their four rows, numbers in their French form, the first line
// through the normaliser) and their update (numbers as typed, an empty
// title as NULL), and writes that reach only the logged-in sender's book.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "zyl/bavrin/destinataire.h"
#include "zyl/bavrin/session.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/SgbdEnregistreur.h"
#include "zyl/test/VueMemoire.h"

namespace zyl::test {
namespace {

using bavrin::destinataire;
using Champs = std::map<std::wstring, std::wstring>;

// Builds an entry on the given connection and sets each field as a string Variant; the map is
// iterated in key order, so fields are set alphabetically by name, not in the order the caller
// wrote them.
boost::shared_ptr<destinataire> entree(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau, Champs const& champs) {
  auto d = boost::make_shared<destinataire>(base, nouveau);
  for (auto const& [nom, valeur] : champs) d->set(nom, Variant(valeur));
  return d;
}

// Each case expects either no exception or a ZYLException titled "Exception" with that message.
// The cases that drop two fields at once show which rule is checked first: without reference and
// raisonsociale, the reference message is the one reported.
TEST(DestinataireRegles, TheFirstBrokenRuleIsReported) {
  struct Cas {
    bool nouveau;
    Champs champs;
    std::wstring message;  // empty: accepted
  };
  // A company entry that passes every rule; every other company case is derived from it.
  Champs const societe = {{L"reference", L"R1"}, {L"raisonsociale", L"ACME"}, {L"libelle", L"Siège"},
                          {L"ligne1", L"1 RUE X"}, {L"codepostal", L"69007"}, {L"ville", L"LYON"},
                          {L"pays", L"fr"}};
  // Works on a copy and returns it; erasing a field that is absent does nothing.
  auto sans = [](Champs c, std::initializer_list<wchar_t const*> noms) {
    for (auto nom : noms) c.erase(nom);
    return c;
  };
  // Returns a copy with the field added or replaced.
  auto avec = [](Champs c, wchar_t const* nom, std::wstring const& valeur) {
    c[nom] = valeur;
    return c;
  };
  // A person differs from the company by type "particulier" and by a nom in place of
  // raisonsociale.
  Champs const personne = avec(avec(sans(societe, {L"raisonsociale"}), L"type", L"particulier"), L"nom", L"DUPONT");
  // A reference of a single space is accepted, so the reference rule rejects only an empty or
  // absent value, not a blank one.
  std::vector<Cas> const cas = {
      {true, societe, L""},
      {true, sans(societe, {L"reference", L"raisonsociale"}), L"La référence est obligatoire"},
      {true, avec(societe, L"reference", L""), L"La référence est obligatoire"},
      {true, avec(societe, L"reference", L" "), L""},
      {true, sans(societe, {L"raisonsociale"}), L"La raisonsociale est obligatoire"},
      // Any type but "particulier" exactly is a company.
      {true, avec(avec(societe, L"type", L"Particulier"), L"nom", L"X"), L""},
      {true, avec(sans(societe, {L"raisonsociale"}), L"type", L"Particulier"), L"La raisonsociale est obligatoire"},
      {true, personne, L""},
      {true, sans(personne, {L"nom"}), L"Le nom est obligatoire"},
      {true, sans(societe, {L"libelle", L"ligne1"}), L"Le libellé de l'adresse est obligatoire"},
      {true, avec(societe, L"ligne1", L""), L"La première ligne de l'adresse est obligatoire"},
      {true, sans(societe, {L"codepostal", L"ville"}), L"Le code postal est obligatoire"},
      {true, sans(societe, {L"ville"}), L"la ville est obligatoire"},
      {true, sans(societe, {L"pays"}), L"Le pays est obligatoire"},
      // A listed entry keeps its address through another form.
      {false, sans(societe, {L"libelle", L"ligne1", L"codepostal", L"ville", L"pays"}), L""},
      {false, sans(personne, {L"nom"}), L"Le nom est obligatoire"},
  };
  for (Cas const& c : cas) {
    // The recording connection is enough here, because the test only calls validation and never
    // runs a statement.
    auto const d = entree(boost::make_shared<SgbdEnregistreur>(), c.nouveau, c.champs);
    // The trace lists the new/loaded flag and every field, so a failing case can be told apart
    // from the others.
    std::string trace = c.nouveau ? "nouveau " : "chargé ";
    for (auto const& [nom, valeur] : c.champs) trace += toUtf8(nom + L"=" + valeur + L" ");
    SCOPED_TRACE(trace);
    if (c.message.empty()) {
      EXPECT_NO_THROW(d->ValideContraintesMetier());
      continue;
    }
    try {
      d->ValideContraintesMetier();
      // Reached only when validation did not throw although a message was expected.
      ADD_FAILURE() << "accepted";
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getTitre()), L"Exception");
      EXPECT_EQ(std::wstring(e.getMessage()), c.message);
    }
  }
}

// The full address is built when a row is loaded. Lines that are empty or null are skipped, as
// ligne2 and ligne4 are in the second case. Then comes "codepostal ville - pays" and a newline,
// then the tag. With no address columns at all, the third case gives "  - " and a newline.
TEST(DestinataireRegles, LabelAndFullAddress) {
  struct Cas {
    std::vector<std::wstring> colonnes;
    std::vector<Variant> valeurs;
    std::wstring adresse;
  };
  std::vector<Cas> const cas = {
      {{L"ligne1", L"codepostal", L"ville", L"pays", L"tag"},
       {Variant(L"1 RUE X"), Variant(L"69007"), Variant(L"LYON"), Variant(L"fr"), Variant(L"")},
       L"1 RUE X\n69007 LYON - fr\n"},
      {{L"ligne1", L"ligne2", L"ligne3", L"ligne4", L"codepostal", L"ville", L"pays", L"tag"},
       {Variant(L"A"), Variant(L""), Variant(L"C"), Variant(), Variant(L"1000"), Variant(L"BRUXELLES"),
        Variant(L"be"), Variant(L"quai 2")},
       L"A\nC\n1000 BRUXELLES - be\nquai 2"},
      {{L"reference"}, {Variant(L"R")}, L"  - \n"},
  };
  for (Cas const& c : cas) {
    destinataire d(boost::make_shared<SgbdEnregistreur>(), false);
    // A one-row view; Premier positions it on that row so that Charge has a current row to read.
    auto vue = boost::make_shared<VueMemoire>(c.colonnes, std::vector<VueMemoire::Ligne>{c.valeurs});
    vue->Premier();
    d.Charge(vue);
    EXPECT_EQ(d.get(L"adressecomplete").Chaine(), c.adresse);
  }
  // The label is "reference - nomcomplet", with the dash even when nomcomplet is not set yet.
  destinataire d(boost::make_shared<SgbdEnregistreur>(), true);
  d.set(L"reference", Variant(L"DEST9"));
  EXPECT_EQ(d.Label(), L"DEST9 - ");
  d.set(L"nomcomplet", Variant(L"ACME"));
  EXPECT_EQ(d.Label(), L"DEST9 - ACME");
  EXPECT_EQ(d.NomType(), L"");
  // Expected to be 0 on the recording connection.
  EXPECT_EQ(d.insert(), 0);
}

// The columns come out in the map's alphabetical order. Values are quoted with each single quote
// doubled, a null Variant becomes null, and an empty string becomes ''. For example, R'1 becomes
// 'R''1'.
TEST(DestinataireRegles, ColumnListsOfAnInsertion) {
  struct Cas {
    std::map<std::wstring, Variant> valeurs;
    std::wstring attendu;
  };
  std::vector<Cas> const cas = {
      {{{L"reference", Variant(L"R'1")}}, L"(reference) VALUES('R''1')"},
      {{{L"telfixe", Variant(L"01 23")}, {L"reference", Variant()}, {L"fax", Variant(L"")}},
       L"(fax, reference, telfixe) VALUES('', null, '01 23')"},
      {{}, L"() VALUES()"},
  };
  for (Cas const& c : cas) EXPECT_EQ(destinataire::transformePourInsert(c.valeurs), c.attendu);
}

// Runs against the test database. A second sender, "autre", is created once per suite so that
// entries outside the session's book exist.
class Carnet : public AvecChargeur<Carnet> {
 protected:
  static void SetUpTestSuite() {
    AvecChargeur::SetUpTestSuite();
    autre_ = creeExpediteur(base(), "autre", L"autre");
  }
  void SetUp() override {
    AvecChargeur::SetUp();
    // The session's sender key as SQL text; the recorded statements are expected to embed it
    // verbatim.
    filtre_ = bavrin::session::instance().sqlIdExpediteur();
  }

  // A book entry of another sender, written without the library.
  static int entreeAutre(std::string const& reference) {
    // Writes the four rows directly. currval('cle_tiers') gives the key of the tiers row just
    // inserted on this connection, which the adresse, contact and entreprise rows then use as
    // their link.
    execute("INSERT INTO tiers (reference, telfixe) VALUES ('" + reference + "', '0400000000')");
    std::string const id = valeur("SELECT currval('cle_tiers')");
    execute("INSERT INTO adresse (idtiers, libelle, ligne1, codepostal, ville) VALUES (" + id +
            ", 'défaut', '1 RUE', '59100', 'ROUBAIX');"
            "INSERT INTO contact (idtiers, idexpediteur) VALUES (" + id + ", " + std::to_string(autre_) + ");"
            "INSERT INTO entreprise (idcontact, raisonsociale) VALUES (" + id + ", 'AUTRE SA')");
    // The key of the new entry, usable with lignes().
    return std::stoi(id);
  }
  int cle(std::string const& reference) {
    return std::stoi(valeur("SELECT id FROM tiers WHERE reference = '" + reference + "'"));
  }
  // The rows of the entry in the four tables, as "tiers|adresse|contact|
  // particulier|entreprise" counts.
  static std::string lignes(int id) {
    // For example, "1|1|1|0|1" is a company with one row in each table except particulier.
    std::string const i = std::to_string(id);
    return valeur("SELECT (SELECT count(*) FROM tiers WHERE id = " + i + ") || '|' || (SELECT count(*) FROM adresse "
                  "WHERE idtiers = " + i + ") || '|' || (SELECT count(*) FROM contact WHERE idtiers = " + i +
                  ") || '|' || (SELECT count(*) FROM particulier WHERE idcontact = " + i +
                  ") || '|' || (SELECT count(*) FROM entreprise WHERE idcontact = " + i + ")");
  }

  std::wstring filtre_;
  static inline int autre_ = 0;
};

TEST_F(Carnet, APersonAndACompanyAreInsertedUnderOneKeyEach) {
  auto const personne = entree(
      sgbd_, true,
      {{L"type", L"particulier"}, {L"reference", L"P1"}, {L"nom", L"MARTIN"}, {L"prenom", L"Zoé"},
       {L"civilite", L""}, {L"telfixe", L"+33 1 23 45 67 89"}, {L"telport", L""}, {L"mail", L"z@x.fr"},
       {L"libelle", L"Maison"}, {L"ligne1", L"3 place d'Italie"}, {L"codepostal", L"75013"}, {L"ville", L"PARIS"},
       {L"pays", L"fr"}});
  int const p = personne->insert();
  auto const societe = entree(
      sgbd_, true,
      {{L"reference", L"E1"}, {L"raisonsociale", L"L'ATELIER"}, {L"statut", L"SARL"}, {L"siren", L"123456789"},
       {L"fax", L"04.78.00.00.01"}, {L"libelle", L"Quai"}, {L"ligne1", L"9 RUE"}, {L"ligne2", L"Bât B"},
       {L"codepostal", L"69002"}, {L"ville", L"LYON"}, {L"pays", L"fr"}, {L"tag", L"T"}});
  int const e = societe->insert();
  // Each insertion gives its entry's key, which the entry keeps.
  EXPECT_EQ(p, cle("P1"));
  EXPECT_EQ(e, cle("E1"));
  // Insertion also stores the new key in the entry's own id field.
  EXPECT_EQ(personne->get(L"id").Entier(), p);
  EXPECT_EQ(societe->get(L"id").Entier(), e);
  // A person gets a particulier row and no entreprise row; a company gets the reverse.
  EXPECT_EQ(lignes(p), "1|1|1|1|0");
  EXPECT_EQ(lignes(e), "1|1|1|0|1");
  std::string const i = std::to_string(p);
  // The contact row ties the entry to the logged-in demo sender.
  EXPECT_EQ(valeur("SELECT idexpediteur FROM contact WHERE idtiers = " + i), std::to_string(demo()));
  // On insertion, "+33 1 23 45 67 89" is expected to be stored in its French form, "01 23 45 67
  // 89".
  EXPECT_EQ(valeur("SELECT concat_ws('|', telfixe, telport, fax, mail) FROM tiers WHERE id = " + i),
            "01 23 45 67 89|||z@x.fr");
  // On insertion, an empty title is expected to be stored as NULL.
  EXPECT_EQ(valeur("SELECT concat_ws('|', nom, prenom, coalesce(civilite, 'NULL')) FROM particulier WHERE idcontact = " + i),
            "MARTIN|Zoé|NULL");
  EXPECT_EQ(valeur("SELECT concat_ws('|', libelle, ligne1, codepostal, ville, pays) FROM adresse WHERE idtiers = " + i),
            "Maison|3 place d'Italie|75013|PARIS|fr");
  std::string const j = std::to_string(e);
  EXPECT_EQ(valeur("SELECT concat_ws('|', statut, raisonsociale, siren) FROM entreprise WHERE idcontact = " + j),
            "SARL|L'ATELIER|123456789");
  // The dots of the fax number are expected to become spaces.
  EXPECT_EQ(valeur("SELECT fax FROM tiers WHERE id = " + j), "04 78 00 00 01");
  EXPECT_EQ(valeur("SELECT ligne2 || '|' || tag FROM adresse WHERE idtiers = " + j), "Bât B|T");

  // As the forms see them.
  auto const liste = destinataire::Liste(sgbd_, {}, L"fr", L"PARIS", L"75");
  ASSERT_EQ(liste.size(), 1u);
  // A person's nomcomplet is expected to be "nom prenom".
  EXPECT_EQ(liste[0]->Label(), L"P1 - MARTIN Zoé");
  EXPECT_EQ(liste[0]->get(L"adressecomplete").Chaine(), L"3 place d'Italie\n75013 PARIS - fr\n");
  EXPECT_TRUE(destinataire::ListeVilles(sgbd_).count(L"LYON"));
}

// Nothing reaches the database: the statements are only recorded and compared as text.
TEST_F(Carnet, InsertStatementsAsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  entree(enregistreur, true,
         {{L"type", L"particulier"}, {L"reference", L"P'2"}, {L"nom", L"O'HARA"}, {L"prenom", L""},
          {L"civilite", L"Mme"}, {L"fax", L"aucun"}, {L"telfixe", L""}, {L"libelle", L"l"}, {L"ligne1", L"1 rue"},
          {L"codepostal", L"1"}, {L"ville", L"V"}, {L"pays", L"be"}, {L"tag", L""}})
      ->insert();
  entree(enregistreur, true, {{L"reference", L"E2"}, {L"statut", L""}, {L"raisonsociale", L"R"}})->insert();
  // Each entry's text in a transaction of its own.
  ASSERT_EQ(enregistreur->journal().size(), 6u);
  // Each entry's statements are sent as BEGIN, a single text, COMMIT, which gives six journal
  // lines for two entries.
  for (std::size_t i : {0u, 3u}) EXPECT_EQ(enregistreur->journal()[i], L"BEGIN");
  for (std::size_t i : {2u, 5u}) EXPECT_EQ(enregistreur->journal()[i], L"COMMIT");
  // Every insertion after tiers takes its link from this sequence value, and the text ends by
  // selecting it as the new key.
  std::wstring const cle = L"currval('cle_tiers')";
  // A number without any digit is present: its French form is empty.
  EXPECT_EQ(enregistreur->journal()[1],
            L"INSERT INTO tiers(fax, reference) VALUES('', 'P''2');\n"
            L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag)\n"
            L"VALUES(" + cle + L", 'l', '1 rue', '', '', '', '1', 'V', 'be', '');\n"
            L"INSERT INTO contact(idtiers, idexpediteur) VALUES(" + cle + L", " + filtre_ + L");\n"
            L"INSERT INTO particulier(idcontact, nom, prenom, civilite) VALUES(" + cle + L", 'O''HARA', '', 'Mme');\n"
            L"SELECT " + cle + L" AS id;\n");
  // The adresse insert always lists all ten columns, with '' for any unset value. The empty
  // telfixe and tag of the first entry and the empty statut here are left out of their own tables,
  // while an unset siren is still written as ''.
  EXPECT_EQ(enregistreur->journal()[4],
            L"INSERT INTO tiers(reference) VALUES('E2');\n"
            L"INSERT INTO adresse(idtiers, libelle, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag)\n"
            L"VALUES(" + cle + L", '', '', '', '', '', '', '', '', '');\n"
            L"INSERT INTO contact(idtiers, idexpediteur) VALUES(" + cle + L", " + filtre_ + L");\n"
            L"INSERT INTO entreprise(idcontact, raisonsociale, siren) VALUES(" + cle + L", 'R', '');\n"
            L"SELECT " + cle + L" AS id;\n");
}

// The first line goes to the normaliser from 39 characters, whatever the
// country, and is stored as it answers.
TEST_F(Carnet, TheFirstLineIsNormalisedFromItsThreshold) {
  // Counts the normaliser calls logged in appelroutine.
  auto const appels = [] {
    return std::stoi(valeur("SELECT count(*) FROM appelroutine WHERE routine = 'ban.normalizedline'"));
  };
  // One character below the threshold, so no normaliser call is expected.
  std::wstring const courte(38, L'a');
  std::wstring const longue = L"12 avenue du general de gaulle prolongee";  // 40
  // Captures the log, so that the line reporting the normalisation can be checked.
  JournalDeTest journal;
  for (auto const& [reference, ligne] : {std::pair{L"N1", courte}, std::pair{L"N2", longue}}) {
    int const avant = appels();
    entree(sgbd_, true, {{L"reference", reference}, {L"raisonsociale", L"R"}, {L"ligne1", ligne}, {L"pays", L"be"}})
        ->insert();
    // Exactly one call is expected when the line has 39 characters or more, and none otherwise.
    EXPECT_EQ(appels() - avant, ligne.size() >= 39 ? 1 : 0);
  }
  // The short line is stored exactly as given.
  EXPECT_EQ(valeur("SELECT ligne1 FROM adresse WHERE idtiers = " + std::to_string(cle("N1"))), toUtf8(courte));
  EXPECT_EQ(valeur("SELECT ligne1 FROM adresse WHERE idtiers = " + std::to_string(cle("N2"))),
            "12 AV DU GENERAL DE GAULLE PROLONGEE");
  EXPECT_TRUE(journal.contient(L"INFO Ligne d'adresse normalisée : " + longue +
                               L" -> 12 AV DU GENERAL DE GAULLE PROLONGEE"));
}

TEST_F(Carnet, UpdateWritesNumbersAsTypedAndAnEmptyTitleAsNull) {
  entree(sgbd_, true,
         {{L"type", L"particulier"}, {L"reference", L"U1"}, {L"nom", L"A"}, {L"civilite", L"M."},
          {L"telfixe", L"0102030405"}, {L"mail", L"a@b.c"}, {L"libelle", L"L"}, {L"ligne1", L"1 RUE"}})
      ->insert();
  int const id = cle("U1");
  std::string const i = std::to_string(id);
  EXPECT_EQ(valeur("SELECT coalesce(civilite, 'NULL') FROM particulier WHERE idcontact = " + i), "M.");
  // Empty filters list the whole book. The entry is found by its key, so it is one loaded from the
  // database rather than a new one.
  auto const listee = destinataire::Liste(sgbd_, {}, L"", L"", L"");
  boost::shared_ptr<destinataire> d;
  for (auto const& e : listee) {
    if (e->get(L"id").Entier() == id) d = e;
  }
  ASSERT_TRUE(d);
  // Unlike insertion, update is expected to keep the number as typed, keep an empty mail as an
  // empty string and store an empty title as NULL.
  d->set(L"telfixe", Variant(L"+33 1 23 45 67 89"));
  d->set(L"mail", Variant(L""));
  d->set(L"civilite", Variant(L""));
  d->set(L"nom", Variant(L"D'ARC"));
  d->update();
  EXPECT_EQ(valeur("SELECT concat_ws('|', reference, telfixe, mail) FROM tiers WHERE id = " + i),
            "U1|+33 1 23 45 67 89|");
  EXPECT_EQ(valeur("SELECT nom || '|' || coalesce(civilite, 'NULL') FROM particulier WHERE idcontact = " + i),
            "D'ARC|NULL");
  // A company whose status is empty keeps the stored one.
  int const atelier = cle("DEST002");
  std::string const statut = valeur("SELECT statut FROM entreprise WHERE idcontact = " + std::to_string(atelier));
  auto e = entree(sgbd_, false, {{L"id", std::to_wstring(atelier)}, {L"type", L"entreprise"}, {L"reference", L"DEST002"},
                                 {L"statut", L""}, {L"raisonsociale", L"ATELIER"}, {L"siren", L"1"}});
  // An empty statut is expected to leave the stored status unchanged.
  e->update();
  EXPECT_EQ(valeur("SELECT concat_ws('|', statut, raisonsociale, siren) FROM entreprise WHERE idcontact = " +
                   std::to_string(atelier)),
            statut + "|ATELIER|1");
}

TEST_F(Carnet, ErasingOneOrSeveralEntriesTakesTheirRowsAlong) {
  for (wchar_t const* reference : {L"X1", L"X2", L"X3", L"X4"}) {
    // Only X2 is a person; an empty type makes the others companies.
    entree(sgbd_, true, {{L"reference", reference}, {L"type", reference == std::wstring(L"X2") ? L"particulier" : L""},
                         {L"nom", L"N"}, {L"raisonsociale", L"R"}, {L"ligne1", L"1 RUE"}})
        ->insert();
  }
  destinataire::eraseListe(sgbd_, {cle("X1")});
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference = 'X1'"), "0");
  std::set<int> const trois = {cle("X2"), cle("X3"), cle("X4")};
  // Deleting a tiers row is expected to take its adresse, contact, particulier and entreprise rows
  // along with it.
  destinataire::eraseListe(sgbd_, trois);
  for (int const id : trois) EXPECT_EQ(lignes(id), "0|0|0|0|0");
  // Called with an empty set; the test expects no failure and checks nothing else.
  destinataire::eraseListe(sgbd_, {});
}

// With another sender's keys, neither update nor deletion changes anything.
TEST_F(Carnet, AnotherSendersEntriesAreLeftAlone) {
  int const a = entreeAutre("AUTRE1");
  int const b = entreeAutre("AUTRE2");
  // A loaded entry that carries another sender's key.
  auto const e = entree(sgbd_, false, {{L"id", std::to_wstring(a)}, {L"reference", L"VOLE"}, {L"telfixe", L""},
                                       {L"raisonsociale", L"VOLE"}});
  // Updated first as a company, then as a person. The counts below show that no particulier row is
  // added and that the stored values stay as they were.
  e->update();
  e->set(L"type", Variant(L"particulier"));
  e->update();
  destinataire::eraseListe(sgbd_, {a});
  // The list mixes two foreign keys with one of our own; only our own entry is expected to go.
  destinataire::eraseListe(sgbd_, {a, b, cle("DEST001")});
  EXPECT_EQ(lignes(a), "1|1|1|0|1");
  EXPECT_EQ(lignes(b), "1|1|1|0|1");
  EXPECT_EQ(valeur("SELECT reference || '|' || telfixe FROM tiers WHERE id = " + std::to_string(a)), "AUTRE1|0400000000");
  EXPECT_EQ(valeur("SELECT raisonsociale FROM entreprise WHERE idcontact = " + std::to_string(a)), "AUTRE SA");
  // Our own entry among them went.
  EXPECT_EQ(valeur("SELECT count(*) FROM tiers WHERE reference = 'DEST001'"), "0");
  // The listing is expected never to include the other sender's entries.
  for (auto const& d : destinataire::Liste(sgbd_, {}, L"", L"", L"")) EXPECT_NE(d->get(L"idexpediteur").Entier(), autre_);
}

// Filter values are quoted with quotes doubled; "7'" becomes '7''' and is compared with the first
// two characters of the postal code. The sort keys become ORDER BY clauses in the order they were
// pushed.
TEST_F(Carnet, ListStatementsAsSent) {
  auto enregistreur = boost::make_shared<SgbdEnregistreur>();
  destinataire::Liste(enregistreur, {}, L"", L"", L"");
  metier::tri::ClesTri tri;
  tri.push_back({L"nomcomplet", metier::tri::Croissant});
  tri.push_back({L"ville", metier::tri::Decroissant});
  destinataire::Liste(enregistreur, tri, L"b'e", L"L'ISLE", L"7'");
  destinataire::ListeVilles(enregistreur);
  destinataire::ListePays(enregistreur);
  destinataire::eraseListe(enregistreur, {5});
  destinataire::eraseListe(enregistreur, {12, 3, 7});
  std::wstring const f = filtre_;
  // Every deletion is restricted to the tiers rows of the session sender's contacts.
  std::wstring const carnet = L" AND id IN (SELECT idtiers FROM contact WHERE idexpediteur = " + f + L");";
  EXPECT_EQ(enregistreur->journal(),
            (std::vector<std::wstring>{
                L"SELECT * FROM vuecarnet WHERE idexpediteur = " + f + L";",
                L"SELECT * FROM vuecarnet WHERE idexpediteur = " + f +
                    L"\nAND pays = 'b''e'\nAND ville = 'L''ISLE'\nAND SUBSTR(codepostal, 1, 2) = '7'''\nORDER BY "
                    L"nomcomplet ASC, ville DESC;",
                L"SELECT DISTINCT(ville) FROM vuecarnet\nWHERE idexpediteur = " + f + L"\nORDER BY ville ASC",
                L"SELECT DISTINCT(pays) FROM vuecarnet\nWHERE idexpediteur = " + f + L"\nORDER BY pays ASC",
                L"DELETE FROM tiers WHERE id  = 5" + carnet,
                L"DELETE FROM tiers WHERE id  IN (3,7,12)" + carnet,
            }));
}

// A city stored as empty is expected to appear among the cities. ROUBAIX, which is only in the
// other sender's book, is expected not to appear.
TEST_F(Carnet, CitiesAndCountriesOfTheBook) {
  entree(sgbd_, true, {{L"reference", L"V1"}, {L"raisonsociale", L"R"}, {L"ville", L""}, {L"pays", L"be"}})->insert();
  entree(sgbd_, true, {{L"reference", L"V2"}, {L"raisonsociale", L"R"}, {L"ville", L"MÂCON"}, {L"pays", L"fr"}})
      ->insert();
  entreeAutre("AUTRE3");
  auto const villes = destinataire::ListeVilles(sgbd_);
  EXPECT_TRUE(villes.count(L""));
  EXPECT_TRUE(villes.count(L"MÂCON"));
  EXPECT_FALSE(villes.count(L"ROUBAIX"));
  auto const pays = destinataire::ListePays(sgbd_);
  EXPECT_TRUE(pays.count(L"be"));
  EXPECT_TRUE(pays.count(L"fr"));
}

}  // namespace
}  // namespace zyl::test
