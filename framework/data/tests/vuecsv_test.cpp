// CSV exchange files read and written through their view: the header block,
// columns by name, business objects exported and read back cell for cell.
#include "zyl/bd/VueCSV.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zyl/test/LecturePython.h"
#include "zyl/test/Soutien.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/metier/Objet.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"

namespace {

namespace fs = std::filesystem;
using zyl::Variant;
using zyl::bd::VueCSV;
using zyl::test::versWide;
using Objets = std::vector<boost::shared_ptr<zyl::metier::Objet>>;

// A business object with no database behind it: it holds the fields it is given and reports the
// given type as both its label and its type name, so a test can check an export's type line
// against the string it passed in.
class ObjetDeTest : public zyl::metier::Objet {
 public:
  ObjetDeTest(std::wstring type, std::vector<std::pair<std::wstring, Variant>> const& champs)
      : Objet(boost::shared_ptr<zyl::bd::Sgbd>(), false), type(std::move(type)) {
    // The fields are set in the order listed. The export tests show that the columns come out
    // sorted by name whatever this order is.
    for (auto const& [nom, valeur] : champs) set(nom, valeur);
  }
  std::wstring Label() const override { return type; }
  std::wstring NomType() const override { return type; }

 private:
  std::wstring type;
};

// Wraps an ObjetDeTest in the shared pointer type that Objets holds, so a test can list its
// objects inline.
boost::shared_ptr<zyl::metier::Objet> objet(std::wstring type, std::vector<std::pair<std::wstring, Variant>> champs) {
  return boost::shared_ptr<zyl::metier::Objet>(new ObjetDeTest(std::move(type), champs));
}

// Gives the text that an export is expected to write on its fourth header line, read from
// ZYL_FILE_VERSION. When the variable is unset it gives an empty string, and the export test then
// fails on its own check.
std::string versionAttendue() {
  char const* version = std::getenv("ZYL_FILE_VERSION");
  return version == nullptr ? std::string() : version;
}

// The header block of a file with the given type and column lines.
std::string enTete(std::string const& type, std::string const& colonnes) {
  return "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n" + type + "\r\n" + colonnes +
         "\r\n";
}

class VueCSVTest : public ::testing::Test {
 protected:
  // Points the program's paths at the binary folder from ZYL_BIN_DIR and at this test's temporary
  // folder. dossier is a member, so it is already built when this body runs. The destructor undoes
  // this so that the next test starts over.
  VueCSVTest() {
    zyl::chemins::init(zylwin::utf8VersWide(std::getenv("ZYL_BIN_DIR")), versWide(dossier.chemin()));
  }
  ~VueCSVTest() override { zyl::chemins::reinitialisePourTest(); }

  // Writes the bytes as a file in the temporary folder and returns its path as the wide string
  // VueCSV takes.
  std::wstring fichier(std::string const& nom, std::string const& octets) const {
    return versWide(dossier.ecrit(nom, octets));
  }

  // Collects the log lines written during a test; contient searches them.
  zyl::test::JournalDeTest journal;
  zyl::test::DossierTemporaire dossier;
  // Fixes the time. Exports write it on their date line in day/month/year form, which keeps the
  // expected bytes stable.
  zyl::test::HorlogeFixe horloge{"2024-01-05 14:05:09"};
};

TEST_F(VueCSVTest, LitLEnTeteEtLesColonnes) {
  std::wstring const chemin = fichier("a.csv", enTete("Conteneur", "a;b;") + "x;y;\r\n");
  VueCSV const vue(chemin, L';');
  EXPECT_EQ(vue.NomType(), L"conteneur");
  EXPECT_EQ(vue.getEntete(), L"FORMAT CSV ZYL3\n2.0\nZYL3_METIER.DLL\n3.0.0.1\n05/01/2024 14:05:09\nConteneur\na;b;\n");
  EXPECT_EQ(vue.NombreLignes(), 1);
  // The name line "a;b;" gives two names, but the row "x;y;" gives x, y and an empty third field.
  EXPECT_EQ(vue.NombreColonnes(), 3);  // the fields of the first row
  EXPECT_EQ(vue.NomColonne(0), L"a");
  EXPECT_EQ(vue.NomColonne(1), L"b");
  EXPECT_EQ(vue.ValeurColonne(L"b").Chaine(), L"y");
  EXPECT_EQ(vue.ValeurColonne(L"b").TypeReel(), Variant::tChaine);
  // Each of the three fields is followed by the separator, the empty third one included.
  EXPECT_EQ(vue.LigneCouranteComplete(), L"x;y;;");
  EXPECT_TRUE(vue.ColonneExiste(L"a"));
  // ColonneExiste compares names case for case.
  EXPECT_FALSE(vue.ColonneExiste(L"A"));
  // Every column reports 9999, whether it is asked for by position or by name.
  EXPECT_EQ(vue.TailleColonne(0), 9999);
  EXPECT_EQ(vue.TailleColonne(L"a"), 9999);
  // Only the two names have positions, so 2 and -1 are both out of range for NomColonne, even
  // though the row has a third field.
  for (int colonne : {2, -1}) {
    try {
      vue.NomColonne(colonne);
      ADD_FAILURE() << colonne;
    } catch (std::out_of_range const& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
  }
  // 3 is past the row's three fields (0 to 2).
  EXPECT_THROW(vue.ValeurColonne(3), std::out_of_range);
}

// The empty name takes no position, so b becomes name 1. Values, however, are read by field
// position: b reads the empty middle field, and y can only be reached by index 2.
TEST_F(VueCSVTest, LesNomsVidesNePrennentAucunePosition) {
  VueCSV const vue(fichier("a.csv", enTete("lv", "a;;b;") + "x;;y;\r\n"), L';');
  EXPECT_EQ(vue.NomColonne(1), L"b");
  EXPECT_EQ(vue.ValeurColonne(L"a").Chaine(), L"x");
  EXPECT_EQ(vue.ValeurColonne(L"b").Chaine(), L"");  // the empty middle field
  EXPECT_EQ(vue.ValeurColonne(2).Chaine(), L"y");
}

// An unknown name throws BDException with base "CSV" and a message that names the column.
TEST_F(VueCSVTest, UneColonneInconnueEstUneErreurDeBase) {
  VueCSV const vue(fichier("a.csv", enTete("lv", "a;") + "x;\r\n"), L';');
  try {
    vue.ValeurColonne(L"zz");
    FAIL();
  } catch (zyl::except::BDException const& e) {
    EXPECT_EQ(e.getBase(), L"CSV");
    EXPECT_EQ(std::wstring(e.getMessage()), L"La colonne zz est introuvable");
  }
}

TEST_F(VueCSVTest, RefuseUnFichierQuiNEstPasAuFormat) {
  // Each case pairs the bytes of a file with the first line the exception must report as found. A
  // trailing space or lower case is enough for a refusal. Bytes that are not valid UTF-8 are
  // reported one character per byte.
  std::vector<std::pair<std::string, std::wstring>> const cas = {
      {"FORMAT CSV ZYL3 \r\n2.0\r\n", L"FORMAT CSV ZYL3 "},
      {"format csv zyl3\r\n2.0\r\n", L"format csv zyl3"},
      {"\xef\xbb\xbf" "FORMAT CSV ZYL3\r\n", L"\u00ef\u00bb\u00bfFORMAT CSV ZYL3"},
      {"", L""},
  };
  std::vector<std::pair<std::wstring, std::wstring>> fichiers;
  for (std::size_t i = 0; i < cas.size(); ++i)
    fichiers.emplace_back(fichier("refus" + std::to_string(i) + ".csv", cas[i].first), cas[i].second);
  // A file that does not exist is refused the same way, with nothing found.
  fichiers.emplace_back(versWide(dossier.chemin() / "absent.csv"), L"");
  for (auto const& [chemin, trouvee] : fichiers) {
    try {
      VueCSV const vue(chemin, L';');
      ADD_FAILURE() << chemin << " was accepted";
    } catch (zyl::except::MauvaisFormat const& e) {
      EXPECT_EQ(e.getChamp(), chemin);
      EXPECT_EQ(e.getValeur(), trouvee);
      EXPECT_EQ(e.getType(), L"CSV ZYL3");
      // The message is the path, the type in parentheses, '=' and the text found.
      EXPECT_EQ(std::wstring(e.getMessage()), chemin + L"(CSV ZYL3)=" + trouvee);
    }
  }
}

TEST_F(VueCSVTest, ParcourtLesLignesSansBornes) {
  // Rows on lines 8 and 10, an empty line 9; a file from a Latin-1 converter.
  VueCSV const vue(fichier("a.csv", enTete("lv", "nom;") + "un;\r\n\r\n\xe9t\xe9;\r\n"), L';');
  ASSERT_EQ(vue.NombreLignes(), 2);
  std::vector<std::wstring> noms;
  for (vue.Premier(); !vue.EstFini(); vue.Suivant()) noms.push_back(vue.ValeurColonne(L"nom").Chaine());
  EXPECT_THAT(noms, ::testing::ElementsAre(L"un", L"été"));
  vue.Premier();
  // Moving back from the first row leaves the view before the start. It is not finished there, yet
  // there is no row to read, so reading throws.
  vue.Precedent();
  EXPECT_FALSE(vue.EstFini());
  EXPECT_THROW(vue.ValeurColonne(L"nom"), std::out_of_range);
  vue.DeplaceSur(1);
  EXPECT_EQ(vue.ValeurColonne(0).Chaine(), L"été");
  // Moving to the position equal to NombreLignes puts the view at the end.
  vue.DeplaceSur(2);
  EXPECT_TRUE(vue.EstFini());
}

// Files written before values were quoted: a quote that opens no proper
// quoted field is an ordinary character.
TEST_F(VueCSVTest, UnFichierAncienAvecDesGuillemetsSeulsSeLitCommeAvant) {
  // Tracing row one: `dit "x"` does not begin with a quote. `"seul` opens a quote that never
  // closes before a separator. Both therefore keep their quotes as ordinary characters. In row
  // two, `"a"b` closes its quote before the b rather than before the separator, so it stays as it
  // is. The final lone `"` is the third cell.
  VueCSV const vue(fichier("a.csv", enTete("lv", "a;b;c;") + "dit \"x\";\"seul;fin;\r\n\"a\"b;;\"\r\n"), L';');
  ASSERT_EQ(vue.NombreLignes(), 2);
  EXPECT_EQ(vue.ValeurColonne(L"a").Chaine(), L"dit \"x\"");
  EXPECT_EQ(vue.ValeurColonne(L"b").Chaine(), L"\"seul");
  EXPECT_EQ(vue.ValeurColonne(L"c").Chaine(), L"fin");
  vue.Suivant();
  EXPECT_EQ(vue.ValeurColonne(L"a").Chaine(), L"\"a\"b");
  EXPECT_EQ(vue.ValeurColonne(L"b").Chaine(), L"");
  EXPECT_EQ(vue.ValeurColonne(L"c").Chaine(), L"\"");
}

TEST_F(VueCSVTest, RenommeUneColonneEnGardantSaPosition) {
  VueCSV vue(fichier("a.csv", enTete("lv", "ref;poids;") + "R1;12;\r\n"), L';');
  // The new name takes the old name's position 0, and the old name stops existing.
  vue.RenommerChamp(L"ref", L"numero");
  EXPECT_EQ(vue.NomColonne(0), L"numero");
  EXPECT_EQ(vue.ValeurColonne(L"numero").Chaine(), L"R1");
  EXPECT_FALSE(vue.ColonneExiste(L"ref"));
  EXPECT_EQ(vue.ValeurColonne(L"poids").Chaine(), L"12");
  try {
    // Renaming a name that is not there, here the one just replaced, throws ZYLException with the
    // import error title.
    vue.RenommerChamp(L"ref", L"autre");
    FAIL();
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur à l'importation");
    EXPECT_STREQ(e.getMessage(), L"Le nom du champs à modifier \"ref\"n'est pas présent");
  }
}

TEST_F(VueCSVTest, UneLigneCouranteCompleteSeRelitEnLesMemesCellules) {
  // The first field is quoted and holds the separator, so it reads as x;y. The second field's
  // doubled quotes stand for single ones, so it reads as dit "z".
  VueCSV const vue(fichier("a.csv", enTete("lv", "a;b;") + "\"x;y\";\"dit \"\"z\"\"\";\r\n"), L';');
  EXPECT_EQ(vue.ValeurColonne(L"a").Chaine(), L"x;y");
  std::wstring const ligne = vue.LigneCouranteComplete();
  // Only x;y is quoted again, because it holds the separator. dit "z" does not begin with a quote,
  // so it is written as it stands. Reading it back still gives the same cells.
  EXPECT_EQ(ligne, L"\"x;y\";dit \"z\";;");
  std::wstring const relu = fichier("relu.csv", enTete("lv", "a;b;") + zylwin::wideVersUtf8(ligne) + "\r\n");
  VueCSV const relue(relu, L';');
  EXPECT_EQ(relue.ValeurColonne(L"a").Chaine(), L"x;y");
  EXPECT_EQ(relue.ValeurColonne(L"b").Chaine(), L"dit \"z\"");
}

// A short row (fewer cells than the header's names) is told apart, and its
// copy for a rejection file gives the missing cells empty instead of
// failing as LigneCouranteComplete does.
TEST_F(VueCSVTest, UneLigneCourteSeCopieAvecSesCellulesManquantesVides) {
  // The name line has no final separator and still gives three names. The three rows hold 3, 1 and
  // 4 cells.
  VueCSV const vue(fichier("a.csv", enTete("conteneur", "a;b;c") + "1;2;3\r\n\"x;y\"\r\n4;5;6;7\r\n"), L';');
  EXPECT_EQ(vue.NombreColonnesEnTete(), 3);
  struct Cas {
    int cellules;
    std::wstring ligne;
  };
  // LigneCouranteCompletee always writes the header's three cells. It pads "x;y" (re-quoted) with
  // two empty cells and drops the fourth cell 7.
  std::vector<Cas> const cas = {{3, L"1;2;3;"}, {1, L"\"x;y\";;;"}, {4, L"4;5;6;"}};
  vue.Premier();
  for (auto const& c : cas) {
    EXPECT_EQ(vue.NombreCellulesLigneCourante(), c.cellules);
    EXPECT_EQ(vue.LigneCouranteCompletee(), c.ligne);
    vue.Suivant();
  }
  // Past the last row, the count of cells is 0.
  EXPECT_EQ(vue.NombreCellulesLigneCourante(), 0);
  vue.DeplaceSur(1);
  // The one-cell row is short, so LigneCouranteComplete throws where LigneCouranteCompletee
  // padded.
  EXPECT_THROW(vue.LigneCouranteComplete(), std::out_of_range);
}

// An export of business objects, then the same file read back by the suite
// and by Python.
TEST_F(VueCSVTest, ExporteDesObjetsEtLesRelitChampPourChamp) {
  // The values cover the quoting rules. The separator, CR LF, LF with TAB, and a leading quote
  // each force quotes. Inner quotes that do not begin the value are written as they stand.
  Objets const objets = {
      objet(L"adresse", {{L"cle", Variant(12)},
                         {L"nom", Variant(L"Hélène \"la grande\"")},
                         {L"rue", Variant(L"3; rue des Lilas")},
                         {L"complement", Variant(L"bât. A\r\nporte 2")},
                         {L"ville", Variant(L"Orléans")},
                         {L"note", Variant(L"\"seul")}}),
      objet(L"adresse", {{L"cle", Variant(13)},
                         {L"nom", Variant(L"Ève")},
                         {L"rue", Variant(L"")},
                         {L"complement", Variant(L"l1\nl2\tt")},
                         {L"ville", Variant(L"Saint-Étienne")},
                         {L"note", Variant(L"dit \"x\"")}}),
  };
  fs::path const chemin = dossier.chemin() / "export.csv";
  // An empty field list exports every field of the objects.
  VueCSV const export_(objets, versWide(chemin), {}, L';');
  export_.Sauve();

  // The columns are in name order, each cell is followed by ';', and non-ASCII letters appear as
  // their UTF-8 bytes. `"seul` is quoted with its quote doubled. The empty rue of the second
  // object is written as nothing between two separators.
  std::string const attendu =
      "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n" + versionAttendue() +
      "\r\n05/01/2024 14:05:09\r\nadresse\r\n"
      "cle;complement;nom;note;rue;ville;\r\n"
      "12;\"b\xc3\xa2t. A\r\nporte 2\";H\xc3\xa9l\xc3\xa8ne \"la grande\";\"\"\"seul\";"
      "\"3; rue des Lilas\";Orl\xc3\xa9" "ans;\r\n"
      "13;\"l1\nl2\tt\";\xc3\x88ve;dit \"x\";;Saint-\xc3\x89tienne;\r\n";
  EXPECT_EQ(zyl::test::litFichier(chemin), attendu);
  // Makes sure the version line was compared against real text, not against an empty string from
  // an unset variable.
  EXPECT_FALSE(versionAttendue().empty());

  VueCSV const relue(versWide(chemin), L';');
  EXPECT_EQ(relue.NomType(), L"adresse");
  ASSERT_EQ(relue.NombreLignes(), 2);
  std::vector<std::vector<std::wstring>> lues;
  for (relue.Premier(); !relue.EstFini(); relue.Suivant()) {
    lues.emplace_back();
    // The names come from the first object; both objects have the same fields.
    for (auto const& nom : objets.front()->NomsChamps()) lues.back().push_back(relue.ValeurColonne(nom).Chaine());
  }
  std::vector<std::vector<std::wstring>> ecrites;
  for (auto const& o : objets) {
    ecrites.emplace_back();
    for (auto const& nom : objets.front()->NomsChamps()) ecrites.back().push_back(o->get(nom).Chaine());
  }
  EXPECT_EQ(lues, ecrites);

  // Python's csv module, past the header block, reads the column names and
  // the same cells.
  auto const python = zyl::test::cellulesLuesParPython(chemin, 6);
  ASSERT_EQ(python.size(), 3u);
  // To Python, the final separator of each line is one more, empty, field. The expected rows below
  // get that extra "" too.
  EXPECT_THAT(python[0], ::testing::ElementsAre(L"cle", L"complement", L"nom", L"note", L"rue", L"ville", L""));
  for (std::size_t i = 0; i < ecrites.size(); ++i) {
    ecrites[i].push_back(L"");
    EXPECT_EQ(python[i + 1], ecrites[i]);
  }
}

TEST_F(VueCSVTest, NExporteQueLesChampsDemandes) {
  Objets const objets = {
      objet(L"adresse", {{L"ville", Variant(L"Lyon")}, {L"cle", Variant(1)}, {L"rue", Variant(L"x")}}),
      objet(L"adresse", {{L"ville", Variant(L"Metz")}, {L"cle", Variant(2)}}),
  };
  fs::path const chemin = dossier.chemin() / "export.csv";
  // The field absent from both objects is dropped. The columns are in name order, not in the order
  // requested.
  VueCSV const vue(objets, versWide(chemin), {L"ville", L"cle", L"absent"}, L';');
  ASSERT_EQ(vue.NombreColonnes(), 2);
  EXPECT_EQ(vue.NomColonne(0), L"cle");
  EXPECT_EQ(vue.NomColonne(1), L"ville");
  // Position 1 is the second object.
  vue.DeplaceSur(1);
  EXPECT_EQ(vue.ValeurColonne(L"ville").Chaine(), L"Metz");
  EXPECT_EQ(vue.ValeurColonne(1).Chaine(), L"Metz");
  vue.Sauve();
  std::string const fichierEcrit = zyl::test::litFichier(chemin);
  // Only the tail is checked, so the version and date lines do not matter here.
  EXPECT_THAT(fichierEcrit, ::testing::EndsWith("\r\nadresse\r\ncle;ville;\r\n1;Lyon;\r\n2;Metz;\r\n"));
}

TEST_F(VueCSVTest, UnObjetNulEstRefuse) {
  // The null object is refused when the view is built, not when it is saved.
  Objets const objets = {objet(L"adresse", {{L"cle", Variant(1)}}), nullptr};
  EXPECT_THROW(VueCSV(objets, versWide(dossier.chemin() / "e.csv"), {}, L';'), zyl::except::ZYLException);
}

TEST_F(VueCSVTest, UnChampAbsentDUnObjetDonneUnTexteVide) {
  Objets const objets = {
      objet(L"adresse", {{L"cle", Variant(1)}, {L"rue", Variant(L"x")}}),
      objet(L"adresse", {{L"cle", Variant(2)}}),
  };
  VueCSV const vue(objets, versWide(dossier.chemin() / "e.csv"), {}, L';');
  // The second object has no rue. Its cell is empty text, and the object logs an information line.
  vue.DeplaceSur(1);
  EXPECT_EQ(vue.ValeurColonne(L"rue").Chaine(), L"");
  EXPECT_TRUE(journal.contient(L"INFO rue n'a pas été trouvé"));
}

TEST_F(VueCSVTest, UneListeVideDonneSixLignes) {
  fs::path const chemin = dossier.chemin() / "vide.csv";
  VueCSV const vue(Objets{}, versWide(chemin), {}, L';');
  EXPECT_EQ(vue.NombreColonnes(), 0);
  EXPECT_EQ(vue.NombreLignes(), 0);
  EXPECT_TRUE(vue.EstFini());
  vue.Sauve();
  // Only one line, an empty one, follows the date: there is no type and no column line.
  EXPECT_EQ(zyl::test::litFichier(chemin),
            "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n" + versionAttendue() + "\r\n05/01/2024 14:05:09\r\n\r\n");
  // Read back: seven header lines, the last two empty, and no row.
  VueCSV const relue(versWide(chemin), L';');
  EXPECT_EQ(relue.NomType(), L"");
  EXPECT_EQ(relue.NombreLignes(), 0);
}

TEST_F(VueCSVTest, UnFichierImpossibleAEcrireEstUneErreur) {
  // A regular file named "fichier" stands where the export expects a folder, so the path below
  // cannot be written.
  dossier.ecrit("fichier", "x");
  std::wstring const chemin = versWide(dossier.chemin() / "fichier" / "export.csv");
  VueCSV const vue(Objets{objet(L"lv", {{L"cle", Variant(1)}})}, chemin, {}, L';');
  try {
    vue.Sauve();
    FAIL();
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    // The message ends with the full path that was given.
    EXPECT_EQ(std::wstring(e.getMessage()), L"Impossible d'écrire le fichier " + chemin);
  }
}

}  // namespace
