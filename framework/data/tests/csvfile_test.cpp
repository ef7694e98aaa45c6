// CSV tables in memory and on disk, and the line reader of plain delimited
// files: the bytes written, the cells read back, files of older writers.
#include "zyl/CSVFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "zyl/test/LecturePython.h"
#include "zyl/test/Soutien.h"
#include "zyl/CSV.h"
#include "zyl/except.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using Lignes = std::vector<std::vector<std::wstring>>;
using zyl::test::versWide;

// A table whose rows a test sets and reads whole.
class Table : public zyl::CSVFile {
 public:
  // Rows are separated by ';' in every test table.
  Table() : CSVFile(L';') {}
  // Sets the protected rows directly, so tests can build any content without the adding methods.
  explicit Table(Lignes contenu) : CSVFile(L';') { lignes = std::move(contenu); }
  Lignes const& contenu() const { return lignes; }
};

// Every row as read back: what was written, then the empty field after the
// final separator.
Lignes plusChampFinal(Lignes lignes) {
  // The writer ends every row with a separator, so each row read back gains one empty field:
  // {"a","b"} comes back as {"a","b",""}.
  for (auto& ligne : lignes) ligne.push_back(L"");
  return lignes;
}

// Values that an unquoted field cannot hold, or that a reader could take for
// a quoted field.
std::vector<std::wstring> const valeursDifficiles = {
    L"a;b", L"dit \"x\"", L"l1\nl2", L"t\tt", L"\"seul", L"l1\r\nl2", L"cr\r", L"\"", L"\"\"", L"x\"", L"",
    L" espaces ", L"Hélène", L"€uro ÿ", L"a;b\"", L";", L"\n", L"\"a\";\"b\"",
};

class CSVFileTest : public ::testing::Test {
 protected:
  zyl::test::JournalDeTest journal;  // refusals log themselves
  zyl::test::DossierTemporaire dossier;

  // Writes the raw bytes to a file in the test folder and returns its wide path.
  std::wstring fichier(std::string const& nom, std::string const& octets) const {
    return versWide(dossier.ecrit(nom, octets));
  }
  // Loads into a new table, so each read starts with no rows.
  Lignes lit(std::wstring const& chemin) const {
    Table table;
    table.Charge(chemin);
    return table.contenu();
  }
};

TEST_F(CSVFileTest, LitLesLignesDesFichiers) {
  struct Cas {
    std::string octets;
    Lignes attendu;
  };
  // A trailing ';' gives a final empty field, and a last line without an end is still read. Blank
  // lines give no row. TAB, NUL and a lone CR split fields like ';', so "a\tb;\0c;" gives a, b,
  // "", c, "".
  std::vector<Cas> const cas = {
      {"a;b;\r\n", {{L"a", L"b", L""}}},
      {"a;b\n", {{L"a", L"b"}}},
      {"a;b", {{L"a", L"b"}}},
      {"x;y;\r\n\r\n\nz\r\n", {{L"x", L"y", L""}, {L"z"}}},
      {std::string("a\tb;\0c;\r\n", 9), {{L"a", L"b", L"", L"c", L""}}},
      {"a\rb;\r\n", {{L"a", L"b", L""}}},
      // Quoted fields: separators, doubled quotes, line ends and TAB inside.
      {"\"a;b\";\"dit \"\"x\"\"\";\"l1\r\nl2\";\"t\tt\";\"\"\"seul\";\r\n",
       {{L"a;b", L"dit \"x\"", L"l1\r\nl2", L"t\tt", L"\"seul", L""}}},
      {"x;\"a;b\"", {{L"x", L"a;b"}}},
      {"\"a;b\"\r\nc\n", {{L"a;b"}, {L"c"}}},
      // Files of older writers: a quote that opens no proper quoted field is
      // an ordinary character.
      {"dit \"x\";\"seul;fin\r\n", {{L"dit \"x\"", L"\"seul", L"fin"}}},
      {"\"a\"b;c;\r\n", {{L"\"a\"b", L"c", L""}}},
      {"\"ouvert;x\r\n\"a;b\";\r\n", {{L"\"ouvert", L"x"}, {L"a;b", L""}}},
      {"\"\r\n", {{L"\""}}},
      // Each field is UTF-8 when its bytes are, Latin-1 otherwise.
      {"\xe9t\xe9;\xc3\xa9t\xc3\xa9;\r\n", {{L"été", L"été", L""}}},
      {"\xc3\xa9\xe9;\r\n", {{L"Ã©é", L""}}},
      {"", {}},
  };
  // Each case gets its own file, so one bad case cannot affect another.
  for (std::size_t i = 0; i < cas.size(); ++i)
    EXPECT_EQ(lit(fichier("cas" + std::to_string(i) + ".csv", cas[i].octets)), cas[i].attendu) << "case " << i;
}

TEST_F(CSVFileTest, EcritLesValeursEnUtf8EtLesLignesEnCRLF) {
  // The writer quotes fields that hold a separator, a line end, a TAB or a NUL, or that start with
  // a quote, doubling the quotes inside. "dit \"x\"" stays unquoted. An empty row writes just
  // CRLF.
  Table const table({{L"a", L"b"},
                     {L"a;b", L"dit \"x\"", L"\"seul"},
                     {L"l1\nl2", L"t\tt", std::wstring(L"n\0l", 3)},
                     {L"é€", L""},
                     {}});
  fs::path const chemin = dossier.chemin() / "sortie.csv";
  table.Sauve(versWide(chemin));
  EXPECT_EQ(zyl::test::litFichier(chemin),
            "a;b;\r\n"
            "\"a;b\";dit \"x\";\"\"\"seul\";\r\n"
            "\"l1\nl2\";\"t\tt\";" + std::string("\"n\0l\";\r\n", 8) +
            "\xc3\xa9\xe2\x82\xac;;\r\n"
            "\r\n");
}

TEST_F(CSVFileTest, UneValeurRelueEstCelleQuiAEteEcrite) {
  Lignes ecrites;
  for (auto const& valeur : valeursDifficiles) ecrites.push_back({valeur, L"apres"});
  ecrites.push_back(valeursDifficiles);
  // A NUL inside a value, and a value that is a lone NUL, must both survive the round trip.
  ecrites.push_back({std::wstring(L"n\0l", 3), std::wstring(1, L'\0')});
  std::wstring const chemin = versWide(dossier.chemin() / "aller-retour.csv");
  Table(ecrites).Sauve(chemin);
  EXPECT_EQ(lit(chemin), plusChampFinal(ecrites));
}

TEST_F(CSVFileTest, PythonLitLesMemesCellules) {
  Lignes ecrites;
  for (auto const& valeur : valeursDifficiles) ecrites.push_back({L"avant", valeur, L"après"});
  ecrites.push_back(valeursDifficiles);
  fs::path const chemin = dossier.chemin() / "python.csv";
  Table(ecrites).Sauve(versWide(chemin));
  // An external reader must find the same cells, including the trailing empty one.
  EXPECT_EQ(zyl::test::cellulesLuesParPython(chemin, 0), plusChampFinal(ecrites));
}

TEST_F(CSVFileTest, UnFichierImpossibleAEcrireEstUneErreur) {
  dossier.ecrit("fichier", "x");
  fs::create_directory(dossier.chemin() / "dossier");
  // The three paths cannot be written: one has a missing parent, one has a file as parent, and one
  // is a directory.
  for (fs::path const& chemin : {dossier.chemin() / "absent" / "x.csv", dossier.chemin() / "fichier" / "x.csv",
                                 dossier.chemin() / "dossier"}) {
    try {
      Table({{L"a"}}).Sauve(versWide(chemin));
      ADD_FAILURE() << chemin << " was written";
    } catch (zyl::except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Impossible d'écrire le fichier " + versWide(chemin));
    }
  }
  // Nothing written, nothing left behind.
  std::vector<std::string> entrees;
  for (auto const& entree : fs::directory_iterator(dossier.chemin()))
    entrees.push_back(entree.path().filename().string());
  // Only the two entries made above remain, so a failed save leaves no partial or temporary file.
  EXPECT_THAT(entrees, ::testing::UnorderedElementsAre("fichier", "dossier"));
  EXPECT_EQ(zyl::test::litFichier(dossier.chemin() / "fichier"), "x");
  EXPECT_TRUE(fs::is_empty(dossier.chemin() / "dossier"));
}

TEST_F(CSVFileTest, UnFichierIlisibleNeDonneAucuneLigne) {
  // A missing file and a directory both give no rows, without an exception.
  EXPECT_EQ(lit(versWide(dossier.chemin() / "absent.csv")), Lignes{});
  EXPECT_EQ(lit(versWide(dossier.chemin())), Lignes{});
  // Loading replaces what the table held.
  Table table({{L"vieux"}});
  // Charge replaces the old rows instead of appending.
  table.Charge(fichier("neuf.csv", "neuf\r\n"));
  EXPECT_EQ(table.contenu(), (Lignes{{L"neuf"}}));
}

TEST_F(CSVFileTest, UneCelluleHorsDuTableauEstUneErreurStandard) {
  Table table({{L"a", L"b"}, {L"c"}});
  zyl::CSVFile const& constante = table;
  // The positions lie past the last column, past the last row, or are negative. Each must throw
  // std::out_of_range.
  for (auto [ligne, colonne] : std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 0}, {-1, 0}, {0, -1}}) {
    try {
      table.Chaine(ligne, colonne);
      ADD_FAILURE() << ligne << "," << colonne;
    } catch (std::out_of_range const& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
    EXPECT_THROW(constante.Chaine(ligne, colonne), std::out_of_range);
  }
  // The non-const Chaine returns a reference, so the assignment changes the cell.
  table.Chaine(1, 0) = L"d";
  EXPECT_EQ(constante.Chaine(1, 0), L"d");
  EXPECT_EQ(table.NbColonnes(0), 2);
  // Unlike Chaine, NbColonnes gives 0 for a row out of range instead of throwing.
  EXPECT_EQ(table.NbColonnes(2), 0);
  EXPECT_EQ(table.NbColonnes(-1), 0);
}

TEST_F(CSVFileTest, ChangeTailleEtSupprimeLigne) {
  Table table({{L"a", L"b", L"c"}, {L"d"}, {L"e"}});
  // Every row is cut or padded to the given width, and added rows are padded too: (3, 1) turns the
  // new third row into {""}.
  table.ChangeTaille(2, 2);
  EXPECT_EQ(table.contenu(), (Lignes{{L"a", L"b"}, {L"d", L""}}));
  table.ChangeTaille(3, 1);
  EXPECT_EQ(table.contenu(), (Lignes{{L"a"}, {L"d"}, {L""}}));
  table.SupprimeLigne(0);
  EXPECT_EQ(table.contenu(), (Lignes{{L"d"}, {L""}}));
  EXPECT_THROW(table.SupprimeLigne(2), std::out_of_range);
  EXPECT_THROW(table.SupprimeLigne(-1), std::out_of_range);
  EXPECT_EQ(table.NbLignes(), 2);
  // A negative row count empties the table.
  table.ChangeTaille(-1, 4);
  EXPECT_EQ(table.NbLignes(), 0);
}

TEST_F(CSVFileTest, ExtraitLitUnChampDUnFlux) {
  struct Cas {
    std::wstring texte;
    std::vector<std::wstring> champs;
  };
  // Extrait reads one field per call and stops at ';' or TAB. A quote that never closes is an
  // ordinary character: "\"seul;x" gives "\"seul" and "x".
  std::vector<Cas> const cas = {
      {L"a;b;", {L"a", L"b", L""}},
      {L"a;b", {L"a", L"b"}},
      {L"a;\"b;c\";\"\"\"d\";e\tf", {L"a", L"b;c", L"\"d", L"e", L"f"}},
      {L"\"l1\nl2\";x", {L"l1\nl2", L"x"}},
      {L"\"a;b\"", {L"a;b"}},
      {L"\"seul;x", {L"\"seul", L"x"}},
  };
  Table const table;
  for (auto const& c : cas) {
    std::wistringstream flux(c.texte);
    std::vector<std::wstring> champs;
    while (flux.good()) champs.push_back(table.Extrait(flux));
    EXPECT_EQ(champs, c.champs) << c.texte;
  }
}

TEST_F(CSVFileTest, LeLecteurDeLignesCompteLitEtDecode) {
  struct Cas {
    std::string octets;
    std::vector<std::wstring> lignes;
  };
  // Unlike Charge, the line reader keeps blank lines as empty lines. A final line end adds no
  // line. Each line is decoded as UTF-8 when valid, Latin-1 otherwise.
  std::vector<Cas> const cas = {
      {"l1;a\r\nl2\n\nl4", {L"l1;a", L"l2", L"", L"l4"}},
      {"x\n", {L"x"}},
      {"", {}},
      {"\xe9t\xe9\r\n\xc3\xa9t\xc3\xa9\n", {L"été", L"été"}},
  };
  for (std::size_t i = 0; i < cas.size(); ++i) {
    zyl::CSV csv(fichier("lignes" + std::to_string(i) + ".txt", cas[i].octets), L';');
    // TotalLignes is known before the first read, so a caller can size its loop.
    ASSERT_EQ(csv.TotalLignes(), static_cast<int>(cas[i].lignes.size())) << i;
    EXPECT_EQ(csv.LigneCourante(), 0);
    for (auto const& attendue : cas[i].lignes) EXPECT_EQ(csv.LitLigne(), attendue) << i;
    EXPECT_EQ(csv.LitLigne(), L"") << i;
    // The read past the end is counted too: four lines read plus one empty read give 5.
    EXPECT_EQ(csv.LigneCourante(), static_cast<int>(cas[i].lignes.size()) + 1);
  }
  for (fs::path const& illisible : {dossier.chemin() / "absent.txt", dossier.chemin()}) {
    zyl::CSV csv(versWide(illisible), L';');
    // An unreadable path gives an empty reader, not an error.
    EXPECT_EQ(csv.TotalLignes(), 0) << illisible;
    EXPECT_EQ(csv.LitLigne(), L"") << illisible;
  }
}

TEST_F(CSVFileTest, LeLecteurDeLignesRelitCelluleParCelluleCeQueLEcrivainQuote) {
  Lignes ecrites;
  for (auto const& valeur : valeursDifficiles) ecrites.push_back({valeur, L"apres"});
  ecrites.push_back(valeursDifficiles);
  // Values holding CRLF and quotes, then a row with one empty field and an empty row.
  ecrites.push_back({L"fin\r\n", L"\r\n;\"\r\n", L"é\r\nè"});
  ecrites.push_back({L""});
  ecrites.push_back({});
  std::wstring const chemin = versWide(dossier.chemin() / "lignes-citees.csv");
  Table(ecrites).Sauve(chemin);
  zyl::CSV csv(chemin, L';');
  ASSERT_EQ(csv.TotalLignes(), static_cast<int>(ecrites.size()));
  // LitLigne returns each quoted multi-line record as a single line, and Eclate splits it back
  // into the cells written, so the line count equals the number of rows written.
  for (std::size_t i = 0; i < ecrites.size(); ++i) EXPECT_EQ(csv.Eclate(csv.LitLigne()), ecrites[i]) << "row " << i;
  EXPECT_EQ(csv.LitLigne(), L"");
}

TEST_F(CSVFileTest, UneGuillemetQuiNeFermeJamaisResteUnCaractereOrdinaire) {
  struct Cas {
    std::string octets;
    std::vector<std::wstring> lignes;
  };
  std::vector<Cas> const cas = {
      {"\"seul;x\r\na;b\r\n", {L"\"seul;x", L"a;b"}},
      // A stray quote further on: the field opened before it reaches no line.
      {"\"ouvert;x\nmilieu\nfin\"y;z\nsuite\n", {L"\"ouvert;x", L"milieu", L"fin\"y;z", L"suite"}},
      {"\"jamais\nx\n\"non plus\ny\n", {L"\"jamais", L"x", L"\"non plus", L"y"}},
      // Two quoted fields across lines, the second opening where the first
      // closes; then one that does not close.
      {"\"a\r\nb\";\"c\nd\";e\n", {L"\"a\r\nb\";\"c\nd\";e"}},
      {"\"a\nb\";\"ouvert\nx\"y\nfin\n", {L"\"a\nb\";\"ouvert", L"x\"y", L"fin"}},
      // An old-style file with a bare quote in a value.
      {"dit \"x\";y\r\n\"\r\n", {L"dit \"x\";y", L"\""}},
  };
  for (std::size_t i = 0; i < cas.size(); ++i) {
    zyl::CSV csv(fichier("guillemets" + std::to_string(i) + ".txt", cas[i].octets), L';');
    EXPECT_EQ(csv.TotalLignes(), static_cast<int>(cas[i].lignes.size())) << i;
    std::vector<std::wstring> lues;
    for (int n = 0; n < csv.TotalLignes(); ++n) lues.push_back(csv.LitLigne());
    EXPECT_EQ(lues, cas[i].lignes) << i;
    EXPECT_EQ(csv.LitLigne(), L"") << i;
  }
  zyl::CSV const csv(versWide(dossier.chemin() / "absent.txt"), L';');
  // Eclate needs no file, and a reader on a missing path works for splitting.
  EXPECT_EQ(csv.Eclate(L"\"a\r\nb\";\"c\nd\";e"), (std::vector<std::wstring>{L"a\r\nb", L"c\nd", L"e"}));
}

TEST_F(CSVFileTest, EclateCoupeAuSeparateurSeulement) {
  struct Cas {
    std::wstring ligne;
    std::vector<std::wstring> champs;
  };
  // Only ';' splits, while TAB and CR stay in the field. Unlike Charge, a trailing ';' adds no
  // empty field: "a;b;" gives a, b, ";" gives one empty field and an empty line gives none.
  std::vector<Cas> const cas = {
      {L"a;;b", {L"a", L"", L"b"}},
      {L"a;b;", {L"a", L"b"}},
      {L"", {}},
      {L";", {L""}},
      {L"a", {L"a"}},
      {L"a\tb;c\r", {L"a\tb", L"c\r"}},
      {L"\"a;b\";c", {L"a;b", L"c"}},
      {L"\"x;\"\"y\"\"\"", {L"x;\"y\""}},
      {L"\"seul;x", {L"\"seul", L"x"}},
      {L"dit \"x\";y;", {L"dit \"x\"", L"y"}},
  };
  zyl::CSV const csv(versWide(dossier.chemin() / "absent.txt"), L';');
  for (auto const& c : cas) EXPECT_EQ(csv.Eclate(c.ligne), c.champs) << c.ligne;
}

}  // namespace
