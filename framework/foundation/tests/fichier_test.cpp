/*
 * Tests zyl::utils::Fichier, which describes one file-system entry (name parts, size, attributes,
 * date), and Dossier, which lists and owns entries, against real files in a temporary folder.
 * Dates are set with utimensat and compared after the two-second rounding of the packed stamp. An
 * entry that cannot be found gives an empty object dated by the test clock. Listing tests pass a
 * pattern and option flags to liste, then read entries through nbrFichiers and fichier(i) or the
 * debut/fin positions. Deletion tests check PlusVieuxFichier, efface and Supprime both on disk and
 * in the list, including links that must not be followed.
 */
#include "zyl/fichier.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include <boost/filesystem/exception.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "journal_temporaire.h"
#include "zyl/dossier.h"
#include "zyl/except.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"
#include "zylwin/text.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using zyl::test::versWide;
using zyl::utils::Dossier;
using zyl::utils::Fichier;

// Sets only the modification time, in whole seconds of the given local time; UTIME_OMIT leaves the
// access time alone, and flag 0 follows links.
void dateModification(fs::path const& chemin, std::string const& heureLocale) {
  timespec temps[2]{};
  temps[0].tv_nsec = UTIME_OMIT;
  temps[1].tv_sec = std::chrono::system_clock::to_time_t(zyl::test::instantLocal(heureLocale));
  ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), temps, 0), 0) << chemin;
}

// Arguments go day, month, year, then hour, minute, second.
zyl::datetime dateHeure(int j, int m, int a, int h, int mi, int s) {
  return zyl::datetime(zyl::date(j, static_cast<zyl::date::TypeMois>(m), a), zyl::time(h, mi, s));
}

// The names of a folder's entries, in list order, with a trailing '/' for
// sub-folders.
std::vector<std::wstring> noms(Dossier const& d) {
  std::vector<std::wstring> resultat;
  for (int i = 0; i < d.nbrFichiers(); ++i)
    resultat.push_back(d.fichier(i)->nomFichier() + (d.fichier(i)->estRepertoire() ? L"/" : L""));
  return resultat;
}

// Folders own their entries: a copy would delete them twice.
static_assert(!std::is_copy_constructible_v<Dossier> && !std::is_copy_assignable_v<Dossier>);

class FichierTest : public ::testing::Test {
 protected:
  zyl::test::JournalTemporaire journal;  // failures log themselves
  zyl::test::DossierTemporaire dossier;
  // Initialised after dossier because members are built in declaration order; declaring it above
  // dossier would read a folder not yet made.
  std::wstring racine = versWide(dossier.chemin());
};

// ---- One entry ------------------------------------------------------------------

TEST_F(FichierTest, InformationsDUnFichierAuxDeuxSecondesPres) {
  fs::path const f = dossier.ecrit("lv.csv", "12345");
  // 10:00:03 is an odd second, so the date read back is 10:00:02.
  dateModification(f, "2024-03-10 10:00:03");
  Fichier const fichier(versWide(f));
  EXPECT_EQ(fichier.nomComplet(), versWide(f));
  EXPECT_EQ(fichier.getTaille(), 5u);
  EXPECT_FALSE(fichier.estRepertoire());
  EXPECT_FALSE(fichier.estLectureSeule());
  // A plain writable file reports Archive as its only attribute.
  EXPECT_EQ(fichier.getAttributs(), std::set<Fichier::Attribut>{Fichier::Archive});
  // The packed directory-entry stamp keeps even seconds.
  EXPECT_EQ(fichier.getDate(), dateHeure(10, 3, 2024, 10, 0, 2));
}

TEST_F(FichierTest, AttributsDUnDossierDUnFichierCacheEtEnLectureSeule) {
  fs::create_directory(dossier.chemin() / "sous");
  EXPECT_TRUE(Fichier(racine + L"/sous").estRepertoire());

  fs::path const cache = dossier.ecrit(".cache", "");
  // A leading dot in the name makes the entry Cache, alongside Archive.
  EXPECT_EQ(Fichier(versWide(cache)).getAttributs(), (std::set<Fichier::Attribut>{Fichier::Cache, Fichier::Archive}));

  fs::path const protege = dossier.ecrit("protege.txt", "");
  fs::permissions(protege, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // With every write bit cleared, the file reports read-only.
  EXPECT_TRUE(Fichier(versWide(protege)).estLectureSeule());
}

TEST_F(FichierTest, UneEntreeIntrouvableNEstPasUneErreur) {
  // Fixes the current time used as the fallback date.
  zyl::test::HorlogeFixe horloge("2024-06-01 12:34:56");
  dossier.ecrit("ordinaire", "x");
  // Covers a missing name and a path that runs through a regular file; neither throws.
  for (std::wstring const& chemin : {racine + L"/absent.txt", racine + L"/ordinaire/dessous.txt"}) {
    Fichier const fichier(chemin);
    EXPECT_EQ(fichier.nomComplet(), chemin);
    EXPECT_THAT(fichier.getAttributs(), IsEmpty());
    EXPECT_EQ(fichier.getTaille(), 0u);
    // An entry that cannot be read is dated with the current time, here the fixed clock.
    EXPECT_EQ(fichier.getDate(), dateHeure(1, 6, 2024, 12, 34, 56));
  }
}

// One path and every name part expected from it.
struct CasNom {
  const wchar_t* chemin;
  const wchar_t* nomFichier;
  const wchar_t* nomDossier;
  const wchar_t* nomSimple;
  const wchar_t* extension;
  int debutExtension;
  int dernierSlash;
};

class NomTest : public ::testing::TestWithParam<CasNom> {};

TEST_P(NomTest, PartiesDuNom) {
  CasNom const& c = GetParam();
  Fichier const f(c.chemin);
  EXPECT_EQ(f.nomFichier(), c.nomFichier);
  EXPECT_EQ(f.nomDossier(), c.nomDossier);
  EXPECT_EQ(f.nomSimple(), c.nomSimple);
  EXPECT_EQ(f.extension(), c.extension);
  EXPECT_EQ(f.debutExtension(), c.debutExtension);
  EXPECT_EQ(f.dernierSlash(), c.dernierSlash);
}

// debutExtension is the index of the last dot in the whole path, and dernierSlash is the index of
// the last '\' or '/'. In C:\dir\f.txt they are 8 and 6. With no dot debutExtension is -1; with
// neither dot nor slash, as in seul, every part is the whole text.
INSTANTIATE_TEST_SUITE_P(
    Chemins, NomTest,
    ::testing::Values(CasNom{L"C:\\dir\\f.txt", L"f.txt", L"C:\\dir", L"f", L"txt", 8, 6},
                      CasNom{L"C:/dir/f.txt", L"f.txt", L"C:/dir", L"f", L"txt", 8, 6},
                      CasNom{L"C:\\a.b\\fichier", L"fichier", L"C:\\a.b", L"fichier", L"b\\fichier", 4, 6},
                      CasNom{L"C:\\dir\\x.tar.gz", L"x.tar.gz", L"C:\\dir", L"x.tar", L"gz", 12, 6},
                      CasNom{L"C:\\dir\\f", L"f", L"C:\\dir", L"f", L"C:\\dir\\f", -1, 6},
                      CasNom{L"logs/a\\b.log", L"b.log", L"logs/a", L"b", L"log", 8, 6},
                      CasNom{L"seul", L"seul", L"seul", L"seul", L"seul", -1, -1}));

TEST_F(FichierTest, SupprimeEffaceLEntreeEtVideLObjet) {
  fs::path const f = dossier.ecrit("a.txt", "abc");
  Fichier fichier(versWide(f));
  fichier.Supprime();
  EXPECT_FALSE(fs::exists(f));
  // After deletion the object holds an empty name, no attributes and size 0.
  EXPECT_EQ(fichier.nomComplet(), L"");
  EXPECT_THAT(fichier.getAttributs(), IsEmpty());
  EXPECT_EQ(fichier.getTaille(), 0u);

  Fichier absent(racine + L"/absent");
  // Deleting an entry that does not exist does not throw.
  EXPECT_NO_THROW(absent.Supprime());
}

TEST_F(FichierTest, CopieRemplaceLaCibleEtSignaleLesEchecs) {
  fs::path const source = dossier.ecrit("src/lv.csv", "nouveau");
  dossier.ecrit("dst/lv.csv", "ancien contenu");
  // The target is a folder: the copy keeps the source's name and overwrites the lv.csv already
  // there, and a backslash separator is accepted.
  Fichier::copy(versWide(source), racine + L"\\dst");
  EXPECT_EQ(zyl::test::litFichier(dossier.chemin() / "dst" / "lv.csv"), "nouveau");

  // A missing source and a target that is a regular file both surface as boost filesystem_error.
  EXPECT_THROW(Fichier::copy(racine + L"/src/absent.csv", racine + L"/dst"), boost::filesystem::filesystem_error);
  dossier.ecrit("ordinaire", "x");
  EXPECT_THROW(Fichier::copy(versWide(source), racine + L"/ordinaire"), boost::filesystem::filesystem_error);
}

// Copying a file into its own folder, under any spelling of the folder,
// is refused and leaves the file; a link at the target is replaced, never
// what it points to.
TEST_F(FichierTest, CopieSurElleMemeRefuseeSansPerdreLaSource) {
  fs::path const source = dossier.ecrit("src/lv.csv", "précieux");
  // lien_src is a separate real folder, used at the end for the link case.
  fs::create_directory(dossier.chemin() / "lien_src");
  fs::create_directory_symlink(dossier.chemin() / "src", dossier.chemin() / "vers_src");
  // Four spellings of src: with a slash, with backslashes and a trailing separator, through ..,
  // and through a directory link; each one must be recognised as the source's own folder.
  for (std::wstring const& cible : {racine + L"/src", racine + L"\\src\\", racine + L"/src/../src", racine + L"/vers_src"}) {
    try {
      Fichier::copy(versWide(source), cible);
      ADD_FAILURE() << "copie acceptée vers " << zylwin::wideVersUtf8(cible);
    } catch (boost::filesystem::filesystem_error const& e) {
      // The refusal is reported with the file_exists code.
      EXPECT_EQ(e.code(), boost::system::errc::file_exists) << zylwin::wideVersUtf8(cible);
    }
    EXPECT_EQ(zyl::test::litFichier(source), "précieux") << zylwin::wideVersUtf8(cible);
  }
  // A link with the source's name, pointing at the source itself.
  fs::create_symlink(source, dossier.chemin() / "lien_src" / "lv.csv");
  Fichier::copy(versWide(source), racine + L"/lien_src");
  // The copy removes the link and writes a regular file in its place.
  EXPECT_FALSE(fs::is_symlink(dossier.chemin() / "lien_src" / "lv.csv"));
  EXPECT_EQ(zyl::test::litFichier(dossier.chemin() / "lien_src" / "lv.csv"), "précieux");
  EXPECT_EQ(zyl::test::litFichier(source), "précieux");
}

// ---- Listings --------------------------------------------------------------------

struct CasListe {
  const char* nom;
  const wchar_t* motif;
  // Flag value passed as-is to liste; the rows pin what 0, 2 and 4 keep.
  int options;
  std::vector<std::wstring> attendus;
};

class ListeTest : public FichierTest, public ::testing::WithParamInterface<CasListe> {};

TEST_P(ListeTest, EntreesRetenues) {
  // Three files at the top and a sub-folder, old.log, whose name also matches *.log.
  dossier.ecrit("a.log", "a");
  dossier.ecrit("b.txt", "b");
  dossier.ecrit("C.LOG", "c");
  dossier.ecrit("old.log/dedans.log", "d");
  dossier.ecrit("old.log/dedans.txt", "d");
  Dossier d(racine);
  d.liste(GetParam().motif, GetParam().options);
  EXPECT_EQ(noms(d), GetParam().attendus);
}

INSTANTIATE_TEST_SUITE_P(Motifs, ListeTest,
                         ::testing::Values(CasListe{"logs_sans_sous_dossiers", L"*.log", 4, {L"a.log", L"C.LOG"}},
                                           CasListe{"logs", L"*.log", 0, {L"a.log", L"C.LOG", L"old.log/"}},
                                           CasListe{"sous_dossiers_seuls", L"*.log", 2, {L"old.log/"}},
                                           CasListe{"tout", L"*.*", 0, {L"a.log", L"b.txt", L"C.LOG", L"old.log/"}},
                                           CasListe{"rien", L"*.dll", 0, {}}),
                         [](auto const& info) { return std::string(info.param.nom); });

TEST_F(FichierTest, ListeRecursiveEtListesSuccessives) {
  dossier.ecrit("a.log", "a");
  dossier.ecrit("old.log/dedans.log", "d");
  dossier.ecrit("old.log/dedans.txt", "d");
  // A trailing separator on the folder path is accepted, and entry names are built without
  // doubling it, as a.log's full name shows.
  Dossier d(racine + L"/");
  d.liste(L"*.log", Dossier::Recursif);
  ASSERT_THAT(noms(d), ElementsAre(L"a.log", L"old.log/"));
  EXPECT_EQ(d.fichier(0)->nomComplet(), racine + L"/a.log");
  // A recursive listing stores sub-folders as Dossier objects that hold their own matching
  // entries.
  auto const* sous = dynamic_cast<Dossier const*>(d.fichier(1));
  ASSERT_NE(sous, nullptr);
  EXPECT_THAT(noms(*sous), ElementsAre(L"dedans.log"));

  // A second liste appends to the list instead of replacing it, so every entry appears twice.
  d.liste(L"*.log", 0);
  EXPECT_THAT(noms(d), ElementsAre(L"a.log", L"old.log/", L"a.log", L"old.log/"));
}

TEST_F(FichierTest, UnDossierIllisibleDonneUneListeVide) {
  dossier.ecrit("ordinaire", "x");
  // A missing folder, a regular file and a path below a file all give an empty list without
  // throwing.
  for (std::wstring const& chemin : {racine + L"/absent", racine + L"/ordinaire", racine + L"/ordinaire/sous"}) {
    Dossier d(chemin);
    d.liste(L"*.*", 0);
    EXPECT_EQ(d.nbrFichiers(), 0) << zylwin::wideVersUtf8(chemin);
  }
}

// ---- Oldest entry and deletion ------------------------------------------------------

TEST_F(FichierTest, PlusVieuxFichierGardeLePremierListeEnCasDEgalite) {
  // 09:59:59 and 09:59:58 share one packed stamp.
  char const* dates[] = {"2024-05-02 10:00:02", "2024-05-02 09:59:59", "2024-05-02 09:59:58"};
  char const* fichiers[] = {"a.log", "b.log", "c.log"};
  for (int i = 0; i < 3; ++i) dateModification(dossier.ecrit(fichiers[i], "x"), dates[i]);

  Dossier d(racine);
  d.liste(L"*.log", 4);
  // b.log and c.log tie on 09:59:58; b.log comes first in the list, so it is the one returned.
  auto const plusVieux = d.PlusVieuxFichier();
  // fin() is the end position; it is returned when the list is empty.
  ASSERT_NE(plusVieux, d.fin());
  EXPECT_EQ((*plusVieux)->nomFichier(), L"b.log");

  // Deletes the oldest entry from disk and from the list, after which c.log is the oldest.
  d.EffacePlusVieuxFichier();
  EXPECT_FALSE(fs::exists(dossier.chemin() / "b.log"));
  EXPECT_THAT(noms(d), ElementsAre(L"a.log", L"c.log"));
  EXPECT_EQ((*d.PlusVieuxFichier())->nomFichier(), L"c.log");
}

TEST_F(FichierTest, DossierVide) {
  Dossier d(racine);
  d.liste(L"*.*", 0);
  EXPECT_EQ(d.PlusVieuxFichier(), d.fin());
  // With nothing listed, deleting the oldest entry does nothing and does not throw.
  EXPECT_NO_THROW(d.EffacePlusVieuxFichier());
}

TEST_F(FichierTest, EffaceRendLaPositionSuivante) {
  dossier.ecrit("a.txt", "");
  dossier.ecrit("b.txt", "");
  dossier.ecrit("c.txt", "");
  Dossier d(racine);
  d.liste(L"*.txt", 0);
  // efface takes an index or a position and returns the position of the entry that followed the
  // one erased.
  auto const suivante = d.efface(1);
  EXPECT_EQ((*suivante)->nomFichier(), L"c.txt");
  EXPECT_FALSE(fs::exists(dossier.chemin() / "b.txt"));
  // Erasing the first position returns the new first position.
  EXPECT_EQ(d.efface(d.debut()), d.debut());
  EXPECT_THAT(noms(d), ElementsAre(L"c.txt"));
}

TEST_F(FichierTest, EffacerUnSousDossierEstRefuse) {
  fs::create_directory(dossier.chemin() / "sous");
  Dossier d(racine);
  d.liste(L"*.*", 0);
  ASSERT_EQ(d.nbrFichiers(), 1);
  try {
    // Deleting a listed sub-folder as a file throws a ZYLException titled Erreur, logs one line,
    // and keeps both the folder and its list entry.
    d.efface(0);
    FAIL() << "a folder cannot be deleted as a file";
  } catch (zyl::except::ZYLException const& e) {
    EXPECT_STREQ(e.getTitre(), L"Erreur");
    EXPECT_EQ(std::wstring(e.getMessage()), L"Impossible de supprimer " + racine + L"/sous");
  }
  EXPECT_EQ(d.nbrFichiers(), 1);
  EXPECT_TRUE(fs::is_directory(dossier.chemin() / "sous"));
  EXPECT_THAT(journal.lignes(), ElementsAre(L"ERREUR Erreur : Impossible de supprimer " + racine + L"/sous"));
}

TEST_F(FichierTest, SupprimeUnDossierAussiProfondQuIlAEteListe) {
  dossier.ecrit("arbre/a.txt", "");
  dossier.ecrit("arbre/sous/b.txt", "");
  {
    Dossier d(racine + L"/arbre");
    d.liste(L"*.*", 0);  // sous/ is listed but not its content
    // Without the content of sous in the list, Supprime throws filesystem_error and b.txt stays on
    // disk.
    EXPECT_THROW(d.Supprime(), boost::filesystem::filesystem_error);
    EXPECT_TRUE(fs::exists(dossier.chemin() / "arbre/sous/b.txt"));
  }
  Dossier d(racine + L"/arbre");
  d.liste(L"*.*", Dossier::Recursif);
  // After a recursive listing the whole tree is removed and the list is emptied.
  d.Supprime();
  EXPECT_FALSE(fs::exists(dossier.chemin() / "arbre"));
  EXPECT_EQ(d.nbrFichiers(), 0);
}

// A link to a folder outside the tree is listed as a link: deleting the
// tree deletes the link and leaves what it points to, whatever the options.
TEST_F(FichierTest, SupprimeNeSuitPasLesLiensVersUnDossier) {
  fs::path const dehors = dossier.ecrit("dehors/garde.txt", "à garder").parent_path();
  dossier.ecrit("arbre/a.txt", "");
  dossier.ecrit("arbre/sous/b.txt", "");
  // A folder link inside the tree, pointing outside it; the next line adds a link to a file.
  fs::create_directory_symlink(dehors, dossier.chemin() / "arbre" / "sous" / "lien");
  fs::create_symlink(dehors / "garde.txt", dossier.chemin() / "arbre" / "lien.txt");
  Dossier d(racine + L"/arbre");
  d.liste(L"*.*", Dossier::Recursif);
  // lien.txt shows as a file and lien/ as a folder, but lien is not a Dossier, so it is never
  // descended into.
  ASSERT_THAT(noms(d), ElementsAre(L"a.txt", L"lien.txt", L"sous/"));
  auto const* sous = dynamic_cast<Dossier const*>(d.fichier(2));
  ASSERT_NE(sous, nullptr);
  ASSERT_THAT(noms(*sous), ElementsAre(L"b.txt", L"lien/"));
  Fichier const* lien = sous->fichier(1);
  EXPECT_TRUE(lien->estLien());
  EXPECT_EQ(dynamic_cast<Dossier const*>(lien), nullptr);
  EXPECT_TRUE(d.fichier(1)->estLien());
  EXPECT_FALSE(d.fichier(0)->estLien());
  d.Supprime();
  // symlink_status looks at arbre itself, without following any link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dossier.chemin() / "arbre")));
  EXPECT_EQ(zyl::test::litFichier(dehors / "garde.txt"), "à garder");
}

}  // namespace
