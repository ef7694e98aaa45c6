// Wildcards, listings, attributes, delete/move/copy and temporary files.
#include "zylwin/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "zylwin/except.h"
#include "zylwin/kernel.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

#include "Compagnons.h"

namespace {

namespace fs = std::filesystem;
using namespace zylwin;

using zylwin::test::w;

// Sets both the access and modification times of p to a whole number of seconds with zero
// nanoseconds, following links (flags 0). A failed ASSERT here returns only from this helper, so
// the calling test goes on.
void fixeDate(const fs::path& p, std::int64_t secondes) {
  const struct timespec t[2] = {{secondes, 0}, {secondes, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), t, 0), 0) << p;
}

// Keeps only the entry names, in listing order, so a whole listing can be compared with one
// expected vector.
std::vector<std::wstring> noms(const std::vector<EntreeDossier>& entrees) {
  std::vector<std::wstring> n;
  for (const EntreeDossier& e : entrees) n.push_back(e.nom);
  return n;
}

// Each row says whether correspondMotif must accept the name. The rows pin these rules: a trailing
// ".*" may match nothing ("x" against "x.*"), case is ignored for accented letters too, "*" may
// match an empty run, an empty name matches "*", and an empty pattern matches nothing.
TEST(CorrespondMotif, Table) {
  struct Cas {
    const wchar_t* nom;
    const wchar_t* motif;
    bool correspond;
  };
  const Cas cas[] = {
      {L"LISEZMOI", L"*.*", true},  // "*.*" takes names without a dot
      {L"a.b.c", L"*.*", true},
      {L"A.LOG", L"*.log", true},   // case ignored
      {L"jour.log", L"*.LOG", true},
      {L"Été.TXT", L"été.txt", true},
      {L"a.txt", L"*.log", false},
      {L"a.log.bak", L"*.log", false},
      {L"alog", L"*.log", false},
      {L"x", L"x.*", true},
      {L"x.y", L"x.*", true},
      {L"xy", L"x.*", false},
      {L"abc", L"a?c", true},
      {L"ac", L"a?c", false},      // '?' is one character
      {L"abbc", L"a?c", false},
      {L"journal_2024.log", L"journal_????.log", true},
      {L"journal_24.log", L"journal_????.log", false},
      {L"aXbYc", L"a*b*c", true},
      {L"ab", L"a*b*c", false},
      {L"", L"*", true},
      {L"a", L"", false},
      {L"Postgres.so", L"*.so", true},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(correspondMotif(c.nom, c.motif), c.correspond) << c.nom << " / " << c.motif;
}

// Gives each test a fresh temporary folder d_. chemin joins a relative path to it and passes the
// result through w; with no argument it gives the folder itself.
class Dossier : public ::testing::Test {
 protected:
  std::wstring chemin(const char* relatif = "") const { return w(d_.chemin() / relatif); }
  zyl::test::DossierTemporaire d_;
};

// Expects the matches in the order asserted, folders included. A dot-name reads as archive plus
// hidden, a plain file as archive only, and a folder as directory only. The size comes from the
// content: 5 bytes for "12345".
TEST_F(Dossier, ListeTrieeAvecAttributs) {
  d_.ecrit("b.log", "12345");
  d_.ecrit("A.LOG", "");
  d_.ecrit("c.txt", "c");
  d_.ecrit(".cache.log", "x");
  fs::create_directory(d_.chemin() / "old.log");

  const std::vector<EntreeDossier> logs = listeDossier(chemin(), L"*.log");
  ASSERT_EQ(noms(logs), (std::vector<std::wstring>{L".cache.log", L"A.LOG", L"b.log", L"old.log"}));
  EXPECT_EQ(logs[0].attributs, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(logs[1].attributs, FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(logs[2].taille, 5u);
  EXPECT_EQ(logs[3].attributs, FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(logs[3].estDossier());

  // "*.*" matches every entry, so the count is the four .log entries plus c.txt.
  const std::vector<EntreeDossier> tout = listeDossier(chemin(), L"*.*");
  EXPECT_EQ(tout.size(), 5u);  // neither "." nor ".."
  // listeMotif takes the folder and pattern as one string joined by a backslash; "*.TXT" still
  // finds "c.txt" because case is ignored.
  EXPECT_EQ(noms(listeMotif(chemin() + L"\\*.TXT")), std::vector<std::wstring>{L"c.txt"});
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(listeDossier(chemin("absent"), L"*.*").empty());
}

// A link is listed with what it points to and the link bit, so that a walk
// of the tree can leave it alone; a dangling link is listed as itself.
TEST_F(Dossier, LesLiensSontSignalesCommeLiens) {
  d_.ecrit("cible/f.txt", "12");
  fs::create_directory_symlink(d_.chemin() / "cible", d_.chemin() / "vers_dossier");
  fs::create_symlink(d_.chemin() / "cible" / "f.txt", d_.chemin() / "vers_fichier");
  fs::create_symlink(d_.chemin() / "absent", d_.chemin() / "pendant");
  const std::vector<EntreeDossier> liste = listeDossier(chemin(), L"*.*");
  ASSERT_EQ(noms(liste), (std::vector<std::wstring>{L"cible", L"pendant", L"vers_dossier", L"vers_fichier"}));
  // The target folder itself carries no link bit.
  EXPECT_EQ(liste[0].attributs, FILE_ATTRIBUTE_DIRECTORY);
  // The dangling link cannot be followed, so it reads as a file (archive) plus the link bit.
  EXPECT_EQ(liste[1].attributs, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(liste[2].attributs, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_TRUE(liste[2].estDossier() && liste[2].estLien());
  EXPECT_EQ(liste[3].attributs, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
  // The size of a link to a file is the target's size: 2 bytes for "12".
  EXPECT_EQ(liste[3].taille, 2u);
  // infosEntree, called on one path, reports the link bit the same way the listing does.
  ASSERT_TRUE(infosEntree(chemin("vers_dossier")));
  EXPECT_TRUE(infosEntree(chemin("vers_dossier"))->estLien());
  EXPECT_FALSE(infosEntree(chemin("cible"))->estLien());
}

// The rows hold local times for that zone. ecriture is rounded down to an even second. dateFat
// packs year minus 1980 from bit 9, the month in bits 5-8 and the day in bits 0-4. heureFat packs
// hours from bit 11, minutes in bits 5-10 and halved seconds in bits 0-4. For example, 14:25:37
// becomes 36 s, giving 18 in the low field. The year 2024 gives 44.
TEST_F(Dossier, DatesAuxSecondesPairesEtFormatFat) {
  // TZ=Europe/Paris: winter (UTC+1) and summer (UTC+2) time.
  struct Cas {
    const char* nom;
    std::int64_t instant;
    std::int64_t pair;
    WORD date, heure;
  };
  const Cas cas[] = {
      // 2024-03-10 14:25:37 -> 14:25:36
      {"hiver.log", 1710077137, 1710077136, (44 << 9) | (3 << 5) | 10, (14 << 11) | (25 << 5) | 18},
      // 2023-07-14 09:00:01 -> 09:00:00
      {"ete.log", 1689318001, 1689318000, (43 << 9) | (7 << 5) | 14, (9 << 11) | (0 << 5) | 0},
      // 1975-06-01 12:00:00, before the FAT epoch: held at 1980-01-01 00:00
      {"vieux.log", 170852400, 170852400, (0 << 9) | (1 << 5) | 1, 0},
  };
  // Every file is written and dated before any listing, so each listing must pick out its single
  // file by using the exact name as the pattern.
  for (const Cas& c : cas) fixeDate(d_.ecrit(c.nom, "x"), c.instant);
  for (const Cas& c : cas) {
    const std::vector<EntreeDossier> e = listeDossier(chemin(), nomSystemeVersWide(c.nom));
    ASSERT_EQ(e.size(), 1u) << c.nom;
    EXPECT_EQ(e[0].ecriture, c.pair) << c.nom;
    EXPECT_EQ(e[0].dateFat, c.date) << c.nom;
    EXPECT_EQ(e[0].heureFat, c.heure) << c.nom;
  }
}

// A new file must not read as read-only. Once every write bit is gone, it reads as archive plus
// read-only and nothing else.
TEST_F(Dossier, LectureSeuleQuandRienNePermetDEcrire) {
  const fs::path p = d_.ecrit("fige.txt", "x");
  EXPECT_EQ(GetFileAttributesW(w(p)) & FILE_ATTRIBUTE_READONLY, 0u);
  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(GetFileAttributesW(w(p)), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

TEST_F(Dossier, AttributsEtInfos) {
  const fs::path f = d_.ecrit("f.txt", "abc");
  EXPECT_EQ(GetFileAttributesW(chemin()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(w(f)), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(chemin("absent")), INVALID_FILE_ATTRIBUTES);
  // A failed lookup leaves ERROR_FILE_NOT_FOUND as the last error.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A path that continues through a file also gives INVALID_FILE_ATTRIBUTES.
  EXPECT_EQ(GetFileAttributesW(w(f) + L"\\x"), INVALID_FILE_ATTRIBUTES);  // through a file

  // A doubled backslash between the folder and the name still resolves, and the name reported is
  // the bare file name.
  const auto infos = infosEntree(chemin() + L"\\\\f.txt");
  ASSERT_TRUE(infos);
  EXPECT_EQ(infos->nom, L"f.txt");
  EXPECT_EQ(infos->taille, 3u);
  EXPECT_FALSE(infosEntree(chemin("absent")));
}

// DeleteFileW refuses a folder and leaves the errno value EISDIR as the last error. Deleting a
// file that is already gone fails with ERROR_FILE_NOT_FOUND.
TEST_F(Dossier, SuppressionRefuseLesDossiers) {
  const fs::path f = d_.ecrit("f.txt", "x");
  fs::create_directory(d_.chemin() / "sous");
  EXPECT_EQ(DeleteFileW(chemin("sous")), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EISDIR));
  EXPECT_TRUE(fs::is_directory(d_.chemin() / "sous"));
  EXPECT_EQ(DeleteFileW(w(f)), TRUE);
  EXPECT_FALSE(fs::exists(f));
  EXPECT_EQ(DeleteFileW(w(f)), FALSE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// MoveFileW never replaces a target. A move onto b fails with the errno value EEXIST and leaves
// both contents as they were. A move to a free name, given in backslash form, succeeds.
TEST_F(Dossier, DeplacementSansEcraser) {
  const fs::path a = d_.ecrit("a.txt", "A");
  const fs::path b = d_.ecrit("b.txt", "B");
  EXPECT_EQ(MoveFileW(w(a), w(b)), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(EEXIST));
  EXPECT_EQ(zyl::test::litFichier(a), "A");
  EXPECT_EQ(zyl::test::litFichier(b), "B");
  EXPECT_EQ(MoveFileW(chemin() + L"\\a.txt", chemin() + L"\\c.txt"), TRUE);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(zyl::test::litFichier(d_.chemin() / "c.txt"), "A");
}

// The test only means something if /dev/shm has a different st_dev from the temporary folder, so
// that the move cannot be a plain rename. Otherwise it is skipped.
TEST_F(Dossier, DeplacementEntrePeripheriques) {
  struct stat ici, ailleurs;
  if (::stat(d_.chemin().c_str(), &ici) != 0 || ::stat("/dev/shm", &ailleurs) != 0 ||
      ici.st_dev == ailleurs.st_dev)
    GTEST_SKIP() << "no second device at hand";
  const fs::path cible = fs::path("/dev/shm") / d_.chemin().filename();
  // Removes the target when the test ends, whichever assertion stopped it. The error_code overload
  // keeps the destructor from throwing.
  struct Nettoyage {
    fs::path p;
    ~Nettoyage() {
      std::error_code ec;
      fs::remove(p, ec);
    }
  } nettoyage{cible};
  const fs::path a = d_.ecrit("a.txt", "contenu");
  // The file gets an odd second (…37). It reads back as …36 after the move, which shows the write
  // time went with the file.
  fixeDate(a, 1710077137);
  ASSERT_EQ(MoveFileW(w(a), w(cible)), TRUE);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_EQ(zyl::test::litFichier(cible), "contenu");
  EXPECT_EQ(infosEntree(w(cible))->ecriture, 1710077136);

  const fs::path b = d_.ecrit("b.txt", "b");  // never over an existing file
  // Across devices too, an existing target is left whole and the source stays.
  EXPECT_EQ(MoveFileW(w(b), w(cible)), FALSE);
  EXPECT_EQ(zyl::test::litFichier(cible), "contenu");
  EXPECT_TRUE(fs::exists(b));
}

TEST_F(Dossier, Copie) {
  const fs::path src = d_.ecrit("src.txt", "source");
  // An odd second, 1689318001, is expected to read back as 1689318000 on the copy.
  fixeDate(src, 1689318001);
  const fs::path dst = d_.chemin() / "dst.txt";

  // A third argument of TRUE refuses an existing target, as the step with "ancien" shows. FALSE
  // overwrites it.
  ASSERT_EQ(CopyFileW(w(src), w(dst), TRUE), TRUE);
  EXPECT_EQ(zyl::test::litFichier(dst), "source");
  EXPECT_EQ(infosEntree(w(dst))->ecriture, 1689318000);  // last write kept

  d_.ecrit("dst.txt", "ancien");
  EXPECT_EQ(CopyFileW(w(src), w(dst), TRUE), FALSE);
  EXPECT_EQ(zyl::test::litFichier(dst), "ancien");
  EXPECT_EQ(CopyFileW(w(src), w(dst), FALSE), TRUE);
  EXPECT_EQ(zyl::test::litFichier(dst), "source");

  // Onto itself, from a folder, into a path through a file: refused, and
  // nothing changed or left behind.
  EXPECT_EQ(CopyFileW(w(src), chemin() + L"\\\\src.txt", FALSE), FALSE);
  // A copy onto itself, reached through a doubled backslash, must fail without emptying the
  // source.
  EXPECT_EQ(zyl::test::litFichier(src), "source");
  // A folder as the source is refused.
  EXPECT_EQ(CopyFileW(chemin(), chemin("copie"), FALSE), FALSE);
  EXPECT_EQ(CopyFileW(w(src), w(src / "x.txt"), FALSE), FALSE);
  EXPECT_EQ(CopyFileW(w(src), w(src / "x.txt"), TRUE), FALSE);
  // Only src.txt and dst.txt remain, so no failed copy left a partial or extra file.
  EXPECT_EQ(listeDossier(chemin(), L"*.*").size(), 2u);
}

TEST_F(Dossier, EcritureAtomique) {
  const fs::path f = d_.chemin() / "params.xml";
  ecritAtomiquement(w(f), "un");
  EXPECT_EQ(zyl::test::litFichier(f), "un");
  // The file's mode is changed to 0640 before it is replaced, to show that the replacement keeps
  // the existing permission bits.
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ecritAtomiquement(w(f), "deux");
  EXPECT_EQ(zyl::test::litFichier(f), "deux");
  EXPECT_EQ(fs::status(f).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // The third argument gives the mode of a newly created file: 0600 here.
  ecritAtomiquement(w(d_.chemin() / "prive.xml"), "x", 0600);
  EXPECT_EQ(fs::status(d_.chemin() / "prive.xml").permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write);

  // A folder in the way, a path through a file: an error naming the path,
  // and no temporary file left.
  fs::create_directory(d_.chemin() / "dossier");
  // A folder at the target path makes the write throw.
  EXPECT_THROW(ecritAtomiquement(chemin("dossier"), "x"), vcl::Exception);
  try {
    // A path that runs through a file throws, and the message must contain that path.
    ecritAtomiquement(w(f / "x.xml"), "x");
    ADD_FAILURE() << "no exception";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message.find(w(f / "x.xml")), std::wstring::npos) << e.what();
  }
  // The "*" listing shows only these three entries, so neither failure left a temporary file
  // behind.
  EXPECT_EQ(noms(listeDossier(chemin(), L"*")),
            (std::vector<std::wstring>{L"dossier", L"params.xml", L"prive.xml"}));
}

// The lock of a file written whole: a second holder waits for the first,
// at most the time it was given, and is told then which file is held; a
// link and its target share one lock; the lock file stays out of sight of
// wildcard listings.
TEST_F(Dossier, VerrouDUnFichierEcritEnEntier) {
  const fs::path f = d_.chemin() / "chargeur.xml";
  ecritAtomiquement(w(f), "x");
  fs::create_symlink(f, d_.chemin() / "lien.xml");
  {
    // A wait of zero: the first holder must get the lock at once.
    const VerrouFichier premier(w(f), std::chrono::milliseconds(0));
    const auto debut = std::chrono::steady_clock::now();
    // Tried once by the file's path and once through the link. Each attempt waits its full 200 ms
    // before throwing, so together they take at least 400 ms. The 5 s bound shows that neither
    // waits without end.
    for (const fs::path& p : {f, d_.chemin() / "lien.xml"}) {
      try {
        const VerrouFichier second(w(p), std::chrono::milliseconds(200));
        ADD_FAILURE() << "locked twice: " << p;
      } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message.find(w(p)), std::wstring::npos) << e.what();
        // The message names the path as it was given, which is the link's path on the second pass,
        // plus the fixed French phrase.
        EXPECT_NE(e.Message.find(L"un autre programme l'écrit"), std::wstring::npos) << e.what();
      }
    }
    const auto attendu = std::chrono::steady_clock::now() - debut;
    EXPECT_GE(attendu, std::chrono::milliseconds(400));
    EXPECT_LT(attendu, std::chrono::seconds(5));
  }
  // The temporary lock is built and released at once. This succeeds only because premier was
  // released when its scope ended.
  EXPECT_NO_THROW(VerrouFichier(w(f), std::chrono::milliseconds(0)));
  // The lock file is a dot-name ending in ".lock" beside the file, and it stays after release.
  // Because of its suffix, the "*.xml" listing shows only the file and the link.
  EXPECT_TRUE(fs::exists(d_.chemin() / ".chargeur.xml.lock"));
  EXPECT_EQ(noms(listeDossier(chemin(), L"*.xml")), (std::vector<std::wstring>{L"chargeur.xml", L"lien.xml"}));
  // A folder that is not there: an error naming the file.
  try {
    // With the parent folder missing, locking fails at once and the message names the file.
    const VerrouFichier absent(chemin("absent/x.xml"), std::chrono::milliseconds(0));
    ADD_FAILURE() << "locked";
  } catch (const vcl::Exception& e) {
    EXPECT_NE(e.Message.find(chemin("absent/x.xml")), std::wstring::npos) << e.what();
  }
}

// Gives each test a fresh folder; dossier returns its path through w.
class Temporaires : public ::testing::Test {
 protected:
  std::wstring dossier() const { return w(d_.chemin()); }
  zyl::test::DossierTemporaire d_;
};

TEST_F(Temporaires, DossierTemporaire) {
  // The temporary folder ends with '/'. When TMPDIR is set and not empty, it equals TMPDIR after
  // nativePath with a slash appended.
  const std::wstring tmp = GetTempPathW();
  ASSERT_FALSE(tmp.empty());
  EXPECT_EQ(tmp.back(), L'/');
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir && *tmpdir) {
    EXPECT_EQ(tmp, nativePath(nomSystemeVersWide(tmpdir) + L"/"));
  }
}

TEST_F(Temporaires, NomsUniquesPrivesEtTousSupprimables) {
  std::set<std::wstring> vus;
  for (int i = 0; i < 50; ++i) {
    const std::wstring nom = creeFichierTemporaire(L".csv", dossier());
    EXPECT_TRUE(vus.insert(nom).second) << "name given twice: " << nom;
    const std::wstring seul = nom.substr(nom.rfind(L'/') + 1);
    // The name is "zyl" (3 characters), then six characters, then ".csv" (4), 13 in all. Each file
    // is created empty with mode exactly 0600, and no name repeats across the 50 calls.
    EXPECT_EQ(seul.size(), 3u + 6u + 4u) << nom;
    EXPECT_TRUE(correspondMotif(seul, L"zyl??????.csv")) << nom;
    struct stat st;
    ASSERT_EQ(::stat(nativePathUtf8(nom).c_str(), &st), 0) << nom;
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_size, 0);
  }
  // Every returned path must delete, and the folder is then empty.
  for (const std::wstring& nom : vus) EXPECT_EQ(DeleteFileW(nom), TRUE);
  EXPECT_TRUE(listeDossier(dossier(), L"*").empty());
}

TEST_F(Temporaires, DansLeDossierTemporaireParDefaut) {
  const std::wstring nom = creeFichierTemporaire(L".txt");
  // rfind with position 0 tests whether the name starts with the default temporary folder followed
  // by "zyl".
  EXPECT_EQ(nom.rfind(GetTempPathW() + L"zyl", 0), 0u) << nom;
  EXPECT_EQ(DeleteFileW(nom), TRUE);
}

// The folder given may be a file, or the suffix may hold '/' or '\\'. Each case throws, and the
// folder still holds only "f".
TEST_F(Temporaires, EchecsSansFichierLaisse) {
  const fs::path fichier = d_.ecrit("f", "x");
  EXPECT_THROW(creeFichierTemporaire(L".csv", w(fichier)), vcl::Exception);  // not a folder
  EXPECT_THROW(creeFichierTemporaire(L"/../x", dossier()), vcl::Exception);
  EXPECT_THROW(creeFichierTemporaire(L"\\x", dossier()), vcl::Exception);
  EXPECT_EQ(noms(listeDossier(dossier(), L"*")), std::vector<std::wstring>{L"f"});
}

}  // namespace
