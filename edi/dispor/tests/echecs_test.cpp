// What a failed generation leaves: an error naming the file, no new file,
// no provisional file, and the old file of that name as it was. The tests
// run as root, so a folder that cannot be written is a path through a
// regular file; a database failure half-way is a table renamed in this
// suite's own database.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "NotesCloturees.h"
#include "fichierprovisoire.h"
#include "zyl/except.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/textes.h"

namespace zyl::test::dispor {
namespace {

namespace fs = std::filesystem;

// The provisional files of a target (".<name>.XXXXXX.tmp") beside it.
std::vector<fs::path> provisoires(fs::path const& chemin) {
  std::vector<fs::path> r;
  std::error_code sansDossier;
  std::string const debut = "." + chemin.filename().string() + ".";
  for (auto const& f : fs::directory_iterator(chemin.parent_path(), sansDossier)) {
    std::string const nom = f.path().filename().string();
    if (nom.size() == debut.size() + 10 && nom.rfind(debut, 0) == 0 && nom.substr(nom.size() - 4) == ".tmp")
      r.push_back(f.path());
  }
  return r;
}

class Echecs : public AvecNotesCloturees<Echecs> {
 protected:
  // The parcels' table under another name while the object lives.
  class SansConteneurs {
   public:
    SansConteneurs() { execute("ALTER TABLE conteneur RENAME TO conteneur_ailleurs"); }
    ~SansConteneurs() { execute("ALTER TABLE conteneur_ailleurs RENAME TO conteneur"); }
  };

  // Runs the generation, which must fail with the error naming the file.
  static void echoue(::zyl::dispor::Groupes const& groupes, fs::path const& chemin) {
    try {
      ::zyl::dispor::genere(groupes, chemin.wstring());
      ADD_FAILURE() << "no error for " << chemin;
    } catch (except::ZYLException const& e) {
      EXPECT_STREQ(e.getTitre(), L"Erreur");
      EXPECT_EQ(std::wstring(e.getMessage()), L"Impossible d'écrire le fichier DISPOR " + chemin.wstring());
    }
  }
  static bool existe(fs::path const& chemin) { return fs::exists(fs::symlink_status(chemin)); }
  // Whether a provisional file of the target (".<name>.XXXXXX.tmp") is left
  // beside it.
  static bool resteProvisoire(fs::path const& chemin) { return !provisoires(chemin).empty(); }
};

TEST_F(Echecs, AFolderThatCannotHoldTheFile) {
  fs::path const fichier = dossier_.ecrit("fichier", "ordinaire");
  fs::path const dossier = dossier_.chemin() / "dispor.edi";
  fs::create_directory(dossier);
  for (fs::path const& chemin : {fichier / "dispor.edi", dossier}) {
    SCOPED_TRACE(chemin);
    echoue(deuxGroupes(), chemin);
    EXPECT_FALSE(resteProvisoire(chemin));
  }
  EXPECT_FALSE(existe(fichier / "dispor.edi"));
  EXPECT_TRUE(fs::is_directory(dossier));
  EXPECT_TRUE(fs::is_empty(dossier));
  EXPECT_EQ(litFichier(fichier), "ordinaire");
}

TEST_F(Echecs, ADatabaseFailureHalfWayLeavesNothing) {
  auto const groupes = deuxGroupes();
  fs::path const chemin = dossier_.chemin() / "dispor.edi";
  JournalDeTest journal;
  {
    SansConteneurs sans;
    echoue(groupes, chemin);
  }
  EXPECT_TRUE(journal.contient(L"INFO Génération du fichier dispor " + chemin.wstring()));
  EXPECT_FALSE(existe(chemin));
  EXPECT_FALSE(resteProvisoire(chemin));
  EXPECT_TRUE(fs::is_empty(dossier_.chemin()));
}

TEST_F(Echecs, AnExistingFileStaysUntilAGenerationSucceeds) {
  auto const groupes = deuxGroupes();
  fs::path const chemin = dossier_.ecrit("dispor.edi", "ANCIEN");
  {
    SansConteneurs sans;
    echoue(groupes, chemin);
  }
  EXPECT_EQ(litFichier(chemin), "ANCIEN");
  EXPECT_FALSE(resteProvisoire(chemin));

  genere(groupes);
  EXPECT_EQ(litFichier(chemin).substr(0, 11), "UNA:+,? '\r\n");
  EXPECT_FALSE(resteProvisoire(chemin));
}

// A note the business layer refuses half-way: an id that is not a whole
// number, an amount that is not one.
TEST_F(Echecs, ABusinessErrorHalfWayLeavesNothing) {
  fs::path const chemin = dossier_.ecrit("dispor.edi", "ANCIEN");
  struct Cas {
    wchar_t const* champ;
    wchar_t const* valeur;
  } const cas[] = {{L"id", L"201 OR 1=1"}, {L"contreremboursement", L"beaucoup"}};
  for (Cas const& c : cas) {
    SCOPED_TRACE(toUtf8(c.champ));
    auto groupes = deuxGroupes();
    groupes.rbegin()->second.back()->set(c.champ, Variant(c.valeur));
    echoue(groupes, chemin);
    EXPECT_EQ(litFichier(chemin), "ANCIEN");
    EXPECT_FALSE(resteProvisoire(chemin));
  }
}

// A link planted beside the target (under the name the provisional file
// had once) is never written through, and a file left there is neither
// used nor in the way.
TEST_F(Echecs, AFilePlantedBesideTheTargetIsNeverFollowed) {
  fs::path const victime = dossier_.ecrit("victime", "INTACT");
  fs::path const chemin = dossier_.chemin() / "dispor.edi";
  fs::path const ancien = chemin.string() + ".tmp";
  fs::create_symlink(victime, ancien);
  genere(seule(201));
  EXPECT_EQ(litFichier(victime), "INTACT");
  EXPECT_TRUE(fs::is_symlink(ancien));
  EXPECT_FALSE(resteProvisoire(chemin));
  EXPECT_EQ(litFichier(chemin).substr(0, 11), "UNA:+,? '\r\n");

  fs::remove(ancien);
  dossier_.ecrit("dispor.edi.tmp", "UNA:+,? '\r\nUNB+ interrompu");
  genere(seule(201));
  EXPECT_FALSE(resteProvisoire(chemin));
  EXPECT_NE(litFichier(chemin).find("UNZ+1+J0000051'"), std::string::npos);
}

// Two closings of the same second write the same file at once: each has a
// provisional file of its own, both publish, and the file is one of them
// whole, at the mode any new file gets.
TEST(FichierProvisoire, DeuxEcrituresDeLaMemeCibleNePartagentRien) {
  DossierTemporaire dossier{"dispor"};
  fs::path const chemin = dossier.chemin() / "dispor20240305103000.edi";
  ::zyl::dispor::FichierProvisoire premier(chemin.wstring());
  ::zyl::dispor::FichierProvisoire second(chemin.wstring());
  EXPECT_EQ(provisoires(chemin).size(), 2u);
  premier.ecrit("PREMIER");
  second.ecrit("SECOND");
  premier.publie();
  EXPECT_EQ(litFichier(chemin), "PREMIER");
  second.publie();
  EXPECT_EQ(litFichier(chemin), "SECOND");
  EXPECT_TRUE(provisoires(chemin).empty());
  mode_t const masque = ::umask(0);
  ::umask(masque);
  EXPECT_EQ(static_cast<unsigned>(fs::status(chemin).permissions()), 0666u & ~masque);
}

TEST_F(Echecs, AGroupWithoutNotesIsRefusedBeforeAnything) {
  fs::path const chemin = dossier_.chemin() / "dispor.edi";
  JournalDeTest journal;
  struct Cas {
    ::zyl::dispor::Groupes groupes;
    std::wstring raison;
  } const cas[] = {
      {{{{2, 10}, charge({101, 102})}, {{4, 11}, {}}},
       L" : le groupe (flux 4, adresse 11) n'a aucune lettre de voiture."},
      {{{{2, 10}, {charge({101}).front(), nullptr}}},
       L" : le groupe (flux 2, adresse 10) a une lettre de voiture vide."},
      {{{{2, 10}, charge({101})}, {{4, 11}, {boost::make_shared<bavrin::lv>(nullptr, false)}}},
       L" : le groupe (flux 4, adresse 11) a une lettre de voiture sans connexion."},
  };
  for (Cas const& c : cas) {
    try {
      ::zyl::dispor::genere(c.groupes, chemin.wstring());
      ADD_FAILURE() << "no error";
    } catch (except::ZYLException const& e) {
      EXPECT_EQ(std::wstring(e.getMessage()), L"Impossible d'écrire le fichier DISPOR " + chemin.wstring() + c.raison);
    }
  }
  for (std::wstring const& ligne : journal.lignes()) EXPECT_EQ(ligne.find(L"Génération"), std::wstring::npos);
  EXPECT_TRUE(fs::is_empty(dossier_.chemin()));
}

TEST_F(Echecs, NoGroupWritesAndLogsNothing) {
  JournalDeTest journal;
  fs::path const chemin = dossier_.chemin() / "dispor.edi";
  ::zyl::dispor::genere({}, chemin.wstring());
  EXPECT_TRUE(journal.lignes().empty());
  EXPECT_TRUE(fs::is_empty(dossier_.chemin()));
}

}  // namespace
}  // namespace zyl::test::dispor
