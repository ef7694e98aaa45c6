// Queries through the connector against the test server: values typed by
// column type, columns by name, the cursor, column widths and the catalogue
// of the exploration, the schema version, keys, literals and escaping.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>
#include <vector>

#include "zyl/test/Postgres.h"
#include "zyl/log.h"

namespace zyl::test {
namespace {

using Textes = std::vector<std::wstring>;

class Requetes : public AvecBase<Requetes> {
 protected:
  // Runs the base fixture's suite setup first, then creates the objects the tests rely on.
  // Same-named tables in two schemas (double_nom in public and facture, multi_essai in exp and
  // ihm) show which one a bare name resolves to. The sequence cle_sequence_essai feeds the key
  // tests, and textes_essai holds the escaping round trips.
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE SCHEMA IF NOT EXISTS facture; CREATE SCHEMA IF NOT EXISTS exp; CREATE SCHEMA IF NOT EXISTS ihm;"
        "CREATE SCHEMA autre;"
        "CREATE TABLE largeurs_essai (court varchar(50), libre varchar, n integer, code char(3), note text);"
        "CREATE VIEW vue_largeurs AS SELECT court AS court_vue FROM largeurs_essai;"
        "CREATE TABLE autre.hors_champ (x varchar(9));"
        "CREATE TABLE facture.largeurs_fact (texte varchar(12));"
        "CREATE TABLE double_nom (a varchar(5));"
        "CREATE TABLE facture.double_nom (b varchar(7));"
        "CREATE TABLE exp.multi_essai (nom varchar(20));"
        "CREATE TABLE ihm.multi_essai (nom varchar(25));"
        "CREATE SEQUENCE cle_sequence_essai START 41;"
        "CREATE TABLE textes_essai (id serial PRIMARY KEY, texte text);");
  }

  // ASSERT_NO_THROW stops the test at a failed connection before anything uses sgbd_.
  void SetUp() override { ASSERT_NO_THROW(sgbd_->Connecte(L"requetes_test")); }
  // Only a connected object is disconnected. Tests that disconnect it themselves, or that replace
  // sgbd_ with a fresh unconnected one, leave nothing to close here.
  void TearDown() override {
    if (sgbd_->EstConnecte()) sgbd_->Deconnecte();
  }

  Installation installation_;
  // Each test gets a new, unconnected object built on the suite's base; SetUp connects it.
  boost::shared_ptr<bd::Sgbd> sgbd_ = creePostgres(base());
};

TEST_F(Requetes, ObserversHearOfConnectionsAndDisconnections) {
  JournalDeTest journal;
  // A second object, apart from sgbd_, subscribed to the log so the journal records its own
  // messages from the start.
  boost::shared_ptr<bd::Sgbd> const jamais = creePostgres(base(), L"jamais");
  jamais->abonne(log::get());
  EXPECT_FALSE(jamais->EstConnecte());
  // Disconnecting an object that never connected still writes the one INFO line checked below, and
  // leaves it unconnected.
  jamais->Deconnecte();
  EXPECT_FALSE(jamais->EstConnecte());
  std::wstring const deconnexion =
      L"INFO Déconnexion de " + toUtf16(base().nom()) + L" sur " + toUtf16(BaseDeTest::hote());
  EXPECT_EQ(journal.lignes(), (Textes{deconnexion}));

  jamais->Connecte(L"requetes_test");
  EXPECT_TRUE(jamais->EstConnecte());
  Textes messages;
  // Only INFO lines are kept, so debug output written while connecting does not change the
  // comparison.
  for (std::wstring const& ligne : journal.lignes()) {
    if (commencePar(ligne, L"INFO ")) messages.push_back(ligne);
  }
  // The version line is built from the object's own getters, so it matches whatever the server
  // gave. The order checked is the earlier disconnection, then version, connected, exploration.
  EXPECT_EQ(messages, (Textes{deconnexion, L"INFO Version de la base : " + std::to_wstring(jamais->VersionMajeure()) +
                                               L"." + std::to_wstring(jamais->VersionMineure()) + L"." +
                                               std::to_wstring(jamais->VersionRelease()),
                              L"INFO Connecté.", L"INFO Exploration de la base de données..."}));
  jamais->Deconnecte();
  EXPECT_FALSE(jamais->EstConnecte());
}

TEST_F(Requetes, AFailedAttemptLeavesTheObjectUnconnected) {
  // The port text is parsed with stoi and narrowed to 16 bits; the database named does not exist
  // on the server.
  boost::shared_ptr<bd::Sgbd> const sgbd = bd::FabriqueSGBD::Cree(
      L"Postgres", L"absente", toUtf16(BaseDeTest::hote()), static_cast<std::uint16_t>(std::stoi(BaseDeTest::port())),
      L"base_qui_n_existe_pas", toUtf16(BaseDeTest::utilisateur()), L"", L"", L"");
  // The failure carries the object's own name ("absente") as its base, and a message that names
  // the missing database.
  Echec const e = echec([&] { sgbd->Connecte(L"requetes_test"); });
  EXPECT_EQ(e.base, L"absente");
  EXPECT_NE(e.message.find(L"base_qui_n_existe_pas"), std::wstring::npos) << toUtf8(e.message);
  EXPECT_FALSE(sgbd->EstConnecte());
  // Disconnecting after a failed attempt is allowed and changes nothing.
  sgbd->Deconnecte();
  EXPECT_FALSE(sgbd->EstConnecte());
}

TEST_F(Requetes, APortOfZeroLeavesTheChoiceToLibpq) {
  // PGPORT names the test server's port.
  boost::shared_ptr<bd::Sgbd> const sgbd = bd::FabriqueSGBD::Cree(
      L"Postgres", L"sans_port", toUtf16(BaseDeTest::hote()), 0, toUtf16(base().nom()),
      toUtf16(BaseDeTest::utilisateur()), L"", L"", L"");
  sgbd->Connecte(L"requetes_test");
  // The server reached reports, through current_setting, the same port as the test server, though
  // none was given.
  EXPECT_EQ(premiere(*sgbd, L"SELECT current_setting('port')"), toUtf16(BaseDeTest::port()));
  sgbd->Deconnecte();
}

TEST_F(Requetes, EachTypeFamilyReadsBackAsItsKindOfValue) {
  struct Cas {
    std::wstring expression;
    Variant::Type type;
    std::wstring texte;  // Chaine() of the value
  };
  // Notable cases: bit gives null because its text is neither t nor f. A numeric array reads as
  // integer 0, and any other array reads as text. A NULL int or bool is tNul, but a NULL float or
  // numeric is a tFlottant 0.000000, and a NULL date is a tDate with empty text. char(3) keeps its
  // padding ("ab "). Fractions of a second are dropped from the text (58.75 shows as 58).
  // 9007199254740993 is 2^53+1, which a double cannot hold, so it must stay an integer.
  std::vector<Cas> const cas = {
      {L"true", Variant::tBooleen, L"1"},
      {L"'f'::bool", Variant::tBooleen, L"0"},
      {L"NULL::bool", Variant::tNul, L""},
      {L"B'1'", Variant::tNul, L""},  // bit: its text is 1 or 0, neither t nor f
      {L"12::int2", Variant::tEntier, L"12"},
      {L"(-2147483648)::int4", Variant::tEntier, L"-2147483648"},
      {L"9007199254740993::int8", Variant::tEntier, L"9007199254740993"},
      {L"NULL::int4", Variant::tNul, L""},
      {L"ARRAY[1.5]::numeric[]", Variant::tEntier, L"0"},
      {L"1234.50::numeric", Variant::tFlottant, L"1234.500000"},
      {L"0.25::float4", Variant::tFlottant, L"0.250000"},
      {L"-1e-3::float8", Variant::tFlottant, L"-0.001000"},
      {L"NULL::float8", Variant::tFlottant, L"0.000000"},
      {L"NULL::numeric", Variant::tFlottant, L"0.000000"},
      {L"'31/12/2024'::date", Variant::tDate, L"31/12/2024 00:00:00"},  // read day first
      {L"'2024-02-29 23:59:58.75'::timestamp", Variant::tDate, L"29/02/2024 23:59:58"},
      {L"'2024-06-01 10:00:00+02'::timestamptz", Variant::tDate, L"01/06/2024 10:00:00"},
      {L"NULL::timestamp", Variant::tDate, L""},
      {L"'l''été'::text", Variant::tChaine, L"l'été"},
      {L"'abc'::varchar(50)", Variant::tChaine, L"abc"},
      {L"'ab'::char(3)", Variant::tChaine, L"ab "},
      {L"NULL::varchar", Variant::tChaine, L""},
      {L"'{1,2}'::int4[]", Variant::tChaine, L"{1,2}"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.expression));
    boost::shared_ptr<bd::Vue> vue;
    try {
      // A statement that throws is recorded as one failure and the loop goes on, so one bad
      // expression does not hide the rest.
      vue = sgbd_->OpenSQL(L"SELECT " + c.expression + L" AS v");
    } catch (except::ZYLException const& e) {
      ADD_FAILURE() << toUtf8(e.getMessage());
      continue;
    }
    Variant const valeur = vue->ValeurColonne(0);
    EXPECT_EQ(valeur.TypeReel(), c.type);
    EXPECT_EQ(valeur.Chaine(), c.texte);
    // Reading by name must give the same text as reading by index.
    EXPECT_EQ(vue->ValeurColonne(L"v").Chaine(), c.texte);
  }
  // The exact values behind two of the texts above: the numeric as a double, and the int8 without
  // rounding.
  EXPECT_DOUBLE_EQ(sgbd_->OpenSQL(L"SELECT 1234.50::numeric")->ValeurColonne(0).Flottant(), 1234.5);
  EXPECT_EQ(sgbd_->OpenSQL(L"SELECT 9007199254740993::int8")->ValeurColonne(0).Entier(), 9007199254740993LL);
}

// A list loader reads each cell into the field it creates: whatever that
// value held, it becomes the column's value, of the same kind.
TEST_F(Requetes, ACellReadIntoAValueGivesTheColumnsValue) {
  // Twelve columns: one value and one NULL for each kind, a text with characters outside the BMP,
  // an empty varchar and a padded char.
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(
      L"SELECT true, NULL::bool, 42::int8, NULL::int4, 2.5::numeric, NULL::float8, '2024-02-29 10:00'::timestamp,"
      L" NULL::date, 'Saint-Étienne 🚚'::text, ''::varchar, NULL::varchar, 'ab'::char(3)");
  ASSERT_EQ(vue->NombreColonnes(), 12);
  // Starting values of every kind, including a long text; each must be fully replaced by the
  // column's value and kind.
  for (Variant const& avant : {Variant(), Variant(L"un texte assez long pour le tas"), Variant(7), Variant(true)}) {
    for (int c = 0; c < vue->NombreColonnes(); ++c) {
      SCOPED_TRACE(toUtf8(avant.Chaine() + L" / colonne " + std::to_wstring(c)));
      // A fresh copy for each column, so every read starts from the same value.
      Variant valeur = avant;
      vue->LitColonne(c, valeur);
      Variant const attendue = vue->ValeurColonne(c);
      EXPECT_EQ(valeur.TypeReel(), attendue.TypeReel());
      EXPECT_EQ(valeur.Chaine(), attendue.Chaine());
    }
  }
  Variant texte;
  vue->LitColonne(8, texte);
  EXPECT_EQ(texte.Chaine(), L"Saint-Étienne 🚚");
  // Outside the row the value becomes null, as ValeurColonne gives.
  vue->Suivant();
  Variant dehors(L"x");
  vue->LitColonne(8, dehors);
  EXPECT_EQ(dehors.TypeReel(), Variant::tNul);
}

// Texts are decoded by blocks of bytes: a character of two, three or four
// bytes at every place around the blocks' edges, in texts of every length
// up to three blocks, reads back as the general decoder reads its bytes.
TEST_F(Requetes, TextsReadBackWhereverTheirCharactersOfSeveralBytesFall) {
  // Each text is avant 'a's, then one character of 0, 2, 3 or 4 bytes, then apres 'z's. That gives
  // 4 × 35 × 10 = 1400 texts, the longest 34 + 4 + 17 = 55 bytes.
  std::vector<std::string> textes;
  for (std::string const autre : {"", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x9A\x9A"}) {
    for (int avant = 0; avant <= 34; ++avant) {
      for (int apres : {0, 1, 3, 4, 7, 8, 9, 15, 16, 17}) {
        textes.push_back(std::string(static_cast<std::size_t>(avant), 'a') + autre +
                         std::string(static_cast<std::size_t>(apres), 'z'));
      }
    }
  }
  // Nine two-byte characters and an x: 19 bytes with every second byte continuing a character.
  textes.push_back("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9x");
  // One VALUES list numbered by position, so ORDER BY n returns the rows in the vector's order.
  // The texts contain no quote, so none needs escaping.
  std::wstring sql = L"SELECT t FROM (VALUES ";
  for (std::size_t i = 0; i < textes.size(); ++i) {
    sql += (i == 0 ? L"(" : L", (") + std::to_wstring(i) + L", '" + toUtf16(textes[i]) + L"')";
  }
  sql += L") AS essai (n, t) ORDER BY n";
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(sql);
  ASSERT_EQ(vue->NombreLignes(), static_cast<int>(textes.size()));
  // Reused for every row: each read decodes into a value that held a longer text before.
  Variant avant(L"un texte plus long que chacun des essais, de loin, vraiment");
  for (std::string const& texte : textes) {
    SCOPED_TRACE(texte);
    Variant nouvelle;
    vue->LitColonne(0, nouvelle);
    EXPECT_EQ(nouvelle.Chaine(), toUtf16(texte));
    vue->LitColonne(0, avant);
    EXPECT_EQ(avant.Chaine(), toUtf16(texte));
    vue->Suivant();
  }
}

// Integers are read digit by digit up to 18 digits, and by the general
// reader beyond: both give the server's value.
TEST_F(Requetes, IntegersOfEveryWidthReadBackExactly) {
  // 999999999999999999 has 18 digits and 10^18 has 19, one on each side of the digit-by-digit
  // reader, with the limits of long long at the ends.
  std::vector<long long> const entiers = {0,
                                          -1,
                                          7,
                                          -32768,
                                          999999999999999999LL,
                                          -999999999999999999LL,
                                          1000000000000000000LL,
                                          -1000000000000000000LL,
                                          std::numeric_limits<long long>::max(),
                                          std::numeric_limits<long long>::min()};
  for (long long const entier : entiers) {
    SCOPED_TRACE(entier);
    Variant valeur(L"un texte plus long que la place d'une valeur");
    // The parentheses make the cast apply to the signed literal. Without them the minimum would be
    // read as -(9223372036854775808::int8), which is out of range.
    sgbd_->OpenSQL(L"SELECT (" + std::to_wstring(entier) + L")::int8")->LitColonne(0, valeur);
    EXPECT_EQ(valeur.TypeReel(), Variant::tEntier);
    EXPECT_EQ(valeur.Entier(), entier);
  }
}

TEST_F(Requetes, ColumnsAreReadByNameInAnyCaseButKnownOnlyAsTheServerNamesThem) {
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(L"SELECT 'x' AS nom, 2 AS \"Total\"");
  EXPECT_EQ(vue->ValeurColonne(L"nom").Chaine(), L"x");
  // Reading by name ignores case, so NOM finds nom. ColonneExiste compares the name exactly, as
  // the server gives it.
  EXPECT_EQ(vue->ValeurColonne(L"NOM").Chaine(), L"x");
  EXPECT_TRUE(vue->ColonneExiste(L"nom"));
  EXPECT_FALSE(vue->ColonneExiste(L"NOM"));
  EXPECT_TRUE(vue->ColonneExiste(L"Total"));
  // "Total" exists under that exact name, yet reading it by name fails, as a folded lookup would
  // for total; the index still reaches it.
  Echec const e = echec([&] { vue->ValeurColonne(L"Total"); });
  EXPECT_EQ(e.base, L"PostgreSQL");
  EXPECT_EQ(e.message, L"Le champ Total n'existe pas.");
  EXPECT_EQ(vue->ValeurColonne(1).Entier(), 2);

  // A repeated name: every column counts, the name reads the first.
  boost::shared_ptr<bd::Vue> const doublon = sgbd_->OpenSQL(L"SELECT 1 AS id, 2 AS id, 3 AS n");
  EXPECT_EQ(doublon->NombreColonnes(), 3);
  EXPECT_EQ(doublon->NomColonne(1), L"id");
  EXPECT_EQ(doublon->NomColonne(2), L"n");
  EXPECT_EQ(doublon->ValeurColonne(L"id").Entier(), 1);
  EXPECT_EQ(doublon->ValeurColonne(1).Entier(), 2);
}

TEST_F(Requetes, AnEmptyResultStillDescribesItsColumns) {
  // WHERE false gives no row, but the columns are still described, and a read by name gives null
  // instead of throwing.
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(L"SELECT 1 AS a, 'x' AS b WHERE false");
  EXPECT_EQ(vue->NombreLignes(), 0);
  EXPECT_TRUE(vue->EstFini());
  EXPECT_EQ(vue->NombreColonnes(), 2);
  EXPECT_EQ(vue->NomColonne(1), L"b");
  EXPECT_TRUE(vue->ColonneExiste(L"a"));
  EXPECT_EQ(vue->ValeurColonne(L"a").TypeReel(), Variant::tNul);
}

TEST_F(Requetes, TheCursorMovesFreelyAndReadsNothingOutsideTheRows) {
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(L"SELECT generate_series(1, 3) AS n");
  std::vector<long long> lus;
  // Premier, EstFini and Suivant walk the three rows in order.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) lus.push_back(vue->ValeurColonne(L"n").Entier());
  EXPECT_EQ(lus, (std::vector<long long>{1, 2, 3}));
  // Another Suivant past the end stays finished and reads null.
  vue->Suivant();
  EXPECT_TRUE(vue->EstFini());
  EXPECT_EQ(vue->ValeurColonne(0).TypeReel(), Variant::tNul);
  vue->Premier();
  // Precedent on the first row keeps it there, since value 1 is read. DeplaceSur(-1) below does
  // leave the rows.
  vue->Precedent();
  EXPECT_EQ(vue->ValeurColonne(0).Entier(), 1);
  vue->DeplaceSur(2);
  EXPECT_EQ(vue->ValeurColonne(0).Entier(), 3);
  vue->DeplaceSur(-1);
  EXPECT_EQ(vue->ValeurColonne(0).TypeReel(), Variant::tNul);
  vue->DeplaceSur(0);
  // Column 7 of a one-column result gives null and an empty name, not an exception.
  EXPECT_EQ(vue->ValeurColonne(7).TypeReel(), Variant::tNul);
  EXPECT_EQ(vue->NomColonne(7), L"");
}

TEST_F(Requetes, AViewOutlivesItsConnection) {
  boost::shared_ptr<bd::Vue> const vue = sgbd_->OpenSQL(L"SELECT n, 'ligne ' || n AS texte FROM generate_series(1, 3) AS n");
  // The connection is closed and the object released before the rows are read; the view still
  // holds all three.
  sgbd_->Deconnecte();
  sgbd_.reset();
  Textes lus;
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) lus.push_back(vue->ValeurColonne(L"texte").Chaine());
  EXPECT_EQ(lus, (Textes{L"ligne 1", L"ligne 2", L"ligne 3"}));
  // A new object, so TearDown and the next steps have one to use.
  sgbd_ = creePostgres(base());
}

TEST_F(Requetes, ColumnWidthsComeFromTheExploration) {
  struct Cas {
    std::wstring table;
    std::wstring colonne;
    int largeur;
  };
  // Table names ignore case. An unlimited varchar gives 0 and char(3) gives 3. Anything not found
  // (a non-text column, text, a view, a table of schema autre even when qualified) gives 32. A
  // bare name is looked up in public first, then facture, and exp before ihm.
  std::vector<Cas> const cas = {
      {L"largeurs_essai", L"court", 50},
      {L"LARGEURS_ESSAI", L"Court", 50},
      {L"largeurs_essai", L"libre", 0},  // varchar without a limit
      {L"largeurs_essai", L"code", 3},
      {L"largeurs_essai", L"n", 32},     // not a text column
      {L"largeurs_essai", L"note", 32},  // text: no declared width
      {L"vue_largeurs", L"court_vue", 32},
      {L"hors_champ", L"x", 32},
      {L"autre.hors_champ", L"x", 32},
      {L"facture.largeurs_fact", L"texte", 12},
      {L"largeurs_fact", L"texte", 12},  // no table of that name in "public"
      {L"facture.double_nom", L"b", 7},
      {L"double_nom", L"a", 5},
      {L"double_nom", L"b", 32},  // the name is public's
      {L"exp.multi_essai", L"nom", 20},
      {L"ihm.multi_essai", L"nom", 25},
      {L"multi_essai", L"nom", 20},  // "exp" before "ihm"
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(sgbd_->largeurMax(c.table, c.colonne), c.largeur) << toUtf8(c.table + L"." + c.colonne);
  }
  // Only when base().aLeSchema() holds; the expected width is read from information_schema instead
  // of being fixed here.
  if (base().aLeSchema()) {
    // A table of schema "valo", known by its bare name.
    int const declaree = std::stoi(*base().connecte().valeur(
        "SELECT character_maximum_length FROM information_schema.columns"
        " WHERE table_schema = 'valo' AND table_name = 'tarif' AND column_name = 'reference'"));
    EXPECT_EQ(sgbd_->largeurMax(L"tarif", L"reference"), declaree);
  }
}

TEST_F(Requetes, AnUnknownColumnWritesItsDebugLine) {
  JournalDeTest journal;
  // An unknown column gives the default width 32 and writes the DEBUG line that names table and
  // column.
  EXPECT_EQ(sgbd_->largeurMax(L"largeurs_essai", L"absente"), 32);
  EXPECT_TRUE(journal.contient(L"DEBUG largeurs_essai.absente non trouvé"));
}

TEST_F(Requetes, TheCatalogueListsPublicAndFactureTablesOnce) {
  // Tables of public and facture are listed once each, with double_nom counted once though it
  // exists in both. Tables of autre, exp and ihm, and views, are not listed.
  Textes const tables = sgbd_->NomsTables();
  std::multiset<std::wstring> const comptes(tables.begin(), tables.end());
  EXPECT_EQ(comptes.count(L"largeurs_essai"), 1u);
  EXPECT_EQ(comptes.count(L"double_nom"), 1u);
  EXPECT_EQ(comptes.count(L"largeurs_fact"), 1u);
  EXPECT_EQ(comptes.count(L"hors_champ"), 0u);
  EXPECT_EQ(comptes.count(L"multi_essai"), 0u);
  EXPECT_EQ(comptes.count(L"vue_largeurs"), 0u);

  // Columns come in declaration order, and the table name ignores case.
  EXPECT_EQ(sgbd_->NomsColonnes(L"Largeurs_Essai"), (Textes{L"court", L"libre", L"n", L"code", L"note"}));
  Textes const deux = sgbd_->NomsColonnes(L"double_nom");
  // double_nom gives the columns of both schemas, a from public and b from facture.
  EXPECT_EQ(std::set<std::wstring>(deux.begin(), deux.end()), (std::set<std::wstring>{L"a", L"b"}));
  EXPECT_TRUE(sgbd_->NomsColonnes(L"absente").empty());

  // A new connection explores again, without adding to what it held.
  sgbd_->Deconnecte();
  // After reconnecting, the same table list and five columns show that the new exploration
  // replaced the old one instead of adding to it.
  sgbd_->Connecte(L"requetes_test");
  EXPECT_EQ(sgbd_->NomsColonnes(L"largeurs_essai").size(), 5u);
  EXPECT_EQ(sgbd_->NomsTables(), tables);
}

TEST_F(Requetes, KeysFollowTheTablesSequence) {
  // Key SQL uses the sequence named cle_ followed by the table name.
  EXPECT_EQ(sgbd_->SQLCleSuivante(L"lv"), L"nextval('cle_lv')");
  EXPECT_EQ(sgbd_->SQLCleCourante(L"lv"), L"currval('cle_lv')");
  // Reading the current key before any nextval in this session fails on the server, as currval
  // does. That error is reported with base "Erreur" and the result status in its message.
  Echec const avant = echec([&] { sgbd_->readCle(L"sequence_essai"); });  // no nextval yet in this session
  EXPECT_EQ(avant.base, L"Erreur");
  EXPECT_TRUE(commencePar(avant.message, L"La requête a échoué.\nPGRES_FATAL_ERROR\n")) << toUtf8(avant.message);

  int const premiere = sgbd_->getCle(L"sequence_essai");
  EXPECT_EQ(sgbd_->getCle(L"sequence_essai"), premiere + 1);
  EXPECT_EQ(sgbd_->readCle(L"sequence_essai"), premiere + 1);
  // A separate connection sees the same last value, so getCle really advanced the sequence.
  EXPECT_EQ(*base().connecte().valeur("SELECT last_value FROM cle_sequence_essai"), std::to_string(premiere + 1));

  // Each name is refused with the object's base ("essai") before anything is sent: a quote, an
  // empty name, a space.
  for (std::wstring const table : {L"x'); DROP TABLE lv; --", L"", L"a b"}) {
    Echec const e = echec([&] { sgbd_->getCle(table); });
    EXPECT_EQ(e.message, L"Nom de table invalide : " + table);
    EXPECT_EQ(e.base, L"essai");
  }
}

TEST_F(Requetes, BooleanLiteralsAndEscapedTexts) {
  // Booleans are written as quoted t and f.
  EXPECT_EQ(sgbd_->LitteralBooleen(true), L"'t'");
  EXPECT_EQ(sgbd_->LitteralBooleen(false), L"'f'");

  struct Cas {
    std::wstring texte;
    std::wstring echappe;
  };
  // Only single quotes are doubled. Backslashes, percent signs, underscores, newlines and
  // characters outside the BMP pass unchanged.
  std::vector<Cas> const cas = {
      {L"l'été", L"l''été"},
      {L"a\\b\\'", L"a\\b\\''"},
      {L"''", L"''''"},
      {L"100 % _x_", L"100 % _x_"},
      {L"Ça 😀 ✓ \"guillemets\"\nligne", L"Ça 😀 ✓ \"guillemets\"\nligne"},
      {L"", L""},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.texte));
    std::wstring const echappe = sgbd_->EchappeChaine(c.texte);
    EXPECT_EQ(echappe, c.echappe);
    // Each escaped text is stored and read back, so the server must read it as the original.
    sgbd_->ExecSQL(L"DELETE FROM textes_essai");
    sgbd_->ExecSQL(L"INSERT INTO textes_essai(texte) VALUES ('" + echappe + L"')");
    EXPECT_EQ(premiere(*sgbd_, L"SELECT texte FROM textes_essai"), c.texte);
  }
}

// The server stores no NUL in a text, and libpq would send a statement
// only up to one. Such a text is refused with its reason, never cut: cut,
// the rest of the value, or of the script, would be lost without a word.
TEST_F(Requetes, ATextHoldingANulIsRefusedNotCut) {
  // The explicit length keeps the NUL: 5 + 1 + 5 = 11 characters. Built from the literal alone,
  // the text would stop at "avant".
  std::wstring const nul = std::wstring(L"avant\0après", 11);
  Echec const echappe = echec([&] { sgbd_->EchappeChaine(nul); });
  EXPECT_EQ(echappe.message,
            L"Texte refusé : il contient un caractère nul (U+0000), que la base ne peut pas enregistrer.");

  // The sequence's last value is read before the sends and compared after them, proving that
  // neither statement, not even the part before the NUL, ran.
  int const avant = std::stoi(*base().connecte().valeur("SELECT last_value FROM cle_sequence_essai"));
  std::wstring const script =
      L"SELECT nextval('cle_sequence_essai');" + nul + L"; SELECT nextval('cle_sequence_essai');";
  // Both ExecSQL and OpenSQL must refuse the script with the same message.
  for (auto const& envoi : {std::function<void()>([&] { sgbd_->ExecSQL(script); }),
                            std::function<void()>([&] { sgbd_->OpenSQL(script); })}) {
    Echec const e = echec(envoi);
    EXPECT_EQ(e.message, L"La requête contient un caractère nul (U+0000) : elle n'est pas envoyée.");
  }
  EXPECT_EQ(std::stoi(*base().connecte().valeur("SELECT last_value FROM cle_sequence_essai")), avant);
  // After the refusals the connection still runs queries.
  EXPECT_EQ(premiere(*sgbd_, L"SELECT 'encore'"), L"encore");
}

// The schema version read at each connection, on a database of its own.
class Version : public AvecBase<Version> {
 protected:
  // Creates parametres if missing and deletes its version row, so the first case starts with the
  // table but no version.
  static void SetUpTestSuite() {
    AvecBase::SetUpTestSuite();
    base().connecte().execute(
        "CREATE TABLE IF NOT EXISTS parametres (cle varchar(40) PRIMARY KEY, valeur text);"
        "DELETE FROM parametres WHERE cle = 'version';");
  }
  Installation installation_;
};

TEST_F(Version, TheVersionFollowsTheTableParametresAndItsVersionRow) {
  struct Cas {
    char const* preparation;
    std::wstring ligne;
    int mineure;
    int release;
  };
  // The cases run in order, each on the state the one before left: no row gives 2.7.0, a version
  // row of 12 gives 2.7.12, and dropping the table gives 2.6.0.
  std::vector<Cas> const cas = {
      {"SELECT 1", L"INFO Version de la base : 2.7.0", 7, 0},
      {"INSERT INTO parametres VALUES ('version', '12')", L"INFO Version de la base : 2.7.12", 7, 12},
      {"DROP TABLE parametres CASCADE", L"INFO Version de la base : 2.6.0", 6, 0},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.preparation);
    base().connecte().execute(c.preparation);
    // A new object for each case, so the version is read afresh at its own connection.
    boost::shared_ptr<bd::Sgbd> const sgbd = creePostgres(base());
    // The journal exists before Connecte, so it records the version line written while connecting.
    JournalDeTest journal;
    sgbd->Connecte(L"requetes_test");
    EXPECT_TRUE(journal.contient(c.ligne));
    EXPECT_EQ(sgbd->VersionMajeure(), 2);
    EXPECT_EQ(sgbd->VersionMineure(), c.mineure);
    EXPECT_EQ(sgbd->VersionRelease(), c.release);
    sgbd->Deconnecte();
  }
}

}  // namespace
}  // namespace zyl::test
