// A closing's DISPOR file put into its folder under the name of its second,
// never over another file or a link: a name taken moves it to the next
// free second, whichever way the folder's file system lets a file be put
// under a name that must be free (a second link, a rename that refuses a
// taken name, or the name claimed first); the fault points of test builds
// stand for the file systems that refuse the first ways.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "NotesCloturees.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/textes.h"

namespace zyl::test::dispor {
namespace {

namespace fs = std::filesystem;

class Publication : public AvecNotesCloturees<Publication> {
 protected:
  void TearDown() override {
    ::unsetenv("ZYL_PANNE");
    AvecNotesCloturees::TearDown();
  }
};

TEST_F(Publication, UnNomPrisPasseALaSecondeLibreSuivanteSansRienRemplacer) {
  auto const groupes = deuxGroupes();
  std::string const attendu = litFichier(genere(groupes, "reference.edi"));
  fs::path const victime = dossier_.ecrit("victime", "INTACT");
  for (char const* pannes : {"", "dispor-sans-lien", "dispor-sans-lien,dispor-sans-renommage-exclusif"}) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossier_.chemin() / (std::string("sortie") + pannes);
    fs::create_directory(dossier);
    // The clock stands at 17:05:00: that second's name is a file, the next
    // one's a link.
    std::ofstream(dossier / "dispor20261214170500.edi", std::ios::binary) << "ANCIEN";
    fs::create_symlink(victime, dossier / "dispor20261214170501.edi");
    JournalDeTest journal;

    std::wstring const premier = ::zyl::dispor::genereDansDossier(groupes, dossier.wstring());
    EXPECT_EQ(premier, (dossier / "dispor20261214170502.edi").wstring());
    std::wstring const second = ::zyl::dispor::genereDansDossier(groupes, dossier.wstring());
    EXPECT_EQ(second, (dossier / "dispor20261214170503.edi").wstring());
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + premier)) << journal.brut();
    EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + second)) << journal.brut();

    for (std::wstring const& f : {premier, second}) {
      EXPECT_EQ(litFichier(fs::path(f)), attendu);
      mode_t const masque = ::umask(0);
      ::umask(masque);
      EXPECT_EQ(static_cast<unsigned>(fs::status(fs::path(f)).permissions()), 0666u & ~masque);
    }
    EXPECT_EQ(litFichier(dossier / "dispor20261214170500.edi"), "ANCIEN");
    EXPECT_TRUE(fs::is_symlink(dossier / "dispor20261214170501.edi"));
    EXPECT_EQ(litFichier(victime), "INTACT");
    // Nothing else: no provisional file, no claim left over.
    int fichiers = 0;
    for ([[maybe_unused]] auto const& f : fs::directory_iterator(dossier)) ++fichiers;
    EXPECT_EQ(fichiers, 4);
  }

  // No group: nothing written, no name.
  EXPECT_EQ(::zyl::dispor::genereDansDossier({}, dossier_.chemin().wstring()), L"");
}

// Whoever picks up "dispor*" files meets only whole ones: until the file is
// published, under each way of publishing, nothing in the folder has a
// name that is not hidden, neither the provisional file nor a claim of the
// final name. A file refused just before it is published leaves nothing.
// Before, the provisional file was "dispor<second>.edi.XXXXXX.tmp", and
// the last way created the final name empty before renaming onto it.
TEST_F(Publication, RienNeSeVoitAvantQueLeFichierSoitPublie) {
  auto const groupes = deuxGroupes();
  for (char const* pannes : {"", "dispor-sans-lien", "dispor-sans-lien,dispor-sans-renommage-exclusif"}) {
    SCOPED_TRACE(pannes);
    ::setenv("ZYL_PANNE", pannes, 1);
    fs::path const dossier = dossier_.chemin() / (std::string("cache") + pannes);
    fs::create_directory(dossier);
    auto const visibles = [&dossier] {
      std::vector<std::string> noms;
      for (auto const& f : fs::directory_iterator(dossier)) {
        if (f.path().filename().string().front() != '.') noms.push_back(f.path().filename().string());
      }
      return noms;
    };
    for (bool const publier : {false, true}) {
      std::vector<std::string> avant{"?"};
      std::wstring const chemin = ::zyl::dispor::genereDansDossier(groupes, dossier.wstring(), [&] {
        avant = visibles();
        return publier;
      });
      EXPECT_TRUE(avant.empty()) << avant.front();
      EXPECT_EQ(chemin.empty(), !publier);
      std::vector<std::string> const apres = visibles();
      EXPECT_EQ(apres.size(), publier ? 1u : 0u);
      int fichiers = 0;
      for ([[maybe_unused]] auto const& f : fs::directory_iterator(dossier)) ++fichiers;
      EXPECT_EQ(fichiers, publier ? 1 : 0);
      if (publier) fs::remove(fs::path(chemin));
    }
  }
}

// What the check before publication throws goes on as it is, nothing
// published.
TEST_F(Publication, UnRefusAvantLaPublicationPasseTelQuel) {
  fs::path const dossier = dossier_.chemin() / "refus";
  fs::create_directory(dossier);
  EXPECT_THROW(::zyl::dispor::genereDansDossier(deuxGroupes(), dossier.wstring(),
                                                []() -> bool { throw std::out_of_range("lien perdu"); }),
               std::out_of_range);
  EXPECT_TRUE(fs::is_empty(dossier));
}

}  // namespace
}  // namespace zyl::test::dispor
