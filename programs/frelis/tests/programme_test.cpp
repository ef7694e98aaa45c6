// frelis run as a process, offscreen: its exit codes after a complete run,
// after a failure of the selection and with a settings file that does not
// parse, and what the failures print on standard error (nothing when it
// goes through, even without XDG_RUNTIME_DIR).
#include <gtest/gtest.h>

#include "FrelisDeTest.h"
#include "zyl/test/Programme.h"
#include "zyltest/Environnement.h"

namespace zyl::test {
namespace {

namespace fs = std::filesystem;

class FrelisProcessus : public AvecFrelis {
 protected:
  int lanceProcessus() {
    int const code =
        zyl::test::execute(programme("frelis"), {racine_.chemin().string()}, travail_.chemin(), &sorties_, &erreurs_);
    sorties_ = erreurs_ + sorties_;
    return code;
  }
  std::filesystem::path fichierJournal() const { return racine_.chemin() / "logs" / "frelis.log"; }
  DossierTemporaire travail_{"travail"};
  std::string sorties_;
  std::string erreurs_;  // standard error alone
};

TEST_F(FrelisProcessus, ExitCodes) {
  reglagesOrdinaires();
  std::vector<int> const n = notes(10, expediteur(L"PRG", 2));

  EXPECT_EQ(lanceProcessus(), 0) << sorties_;
  EXPECT_TRUE(contient(journal(), L"INFO Fermeture de l'application " +
                                      zylwin::utf8VersWide(programme("frelis").string())));
  EXPECT_EQ(imprimees(n), 10);
  EXPECT_EQ(pdfs(L"NotesClasse2").size(), 1u);

  notes(10, expediteur(L"PRG2", 0));
  execute("ALTER VIEW vuelv RENAME TO vuelv_ailleurs");
  int const code = lanceProcessus();
  execute("ALTER VIEW vuelv_ailleurs RENAME TO vuelv");
  EXPECT_EQ(code, 1) << sorties_;
  // Run from cron, the failure says why on standard error too.
  EXPECT_TRUE(erreursRecopiees(fichierJournal(), erreurs_));
  auto const lignes = journal();
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " +
                                     zylwin::utf8VersWide(programme("frelis").string())),
            1);
  EXPECT_EQ(compteLignes(lignes, L"INFO Chargement des paramètres"), 2);
  EXPECT_TRUE(pdfs(L"Notes").empty());

  // A settings file that does not parse: 1 before the log starts, and the
  // file is left as it was.
  fs::remove_all(racine_.chemin() / "logs");
  std::string const illisible = "<frelis.xml><tailleLotImpression>10</taille";
  racine_.ecrit("conf/frelis.xml", illisible);
  EXPECT_EQ(lanceProcessus(), 1) << sorties_;
  EXPECT_NE(erreurs_.find("ERREUR "), std::string::npos) << sorties_;
  EXPECT_FALSE(contient(journal(), L"Chargement des paramètres"));
  EXPECT_FALSE(contient(journal(), L"Fermeture de l'application"));
  EXPECT_EQ(litFichier(racine_.chemin() / "conf" / "frelis.xml"), illisible);
}

// Run from cron, without XDG_RUNTIME_DIR: a run that goes through prints
// nothing on standard error, not even Qt's word about that folder.
TEST_F(FrelisProcessus, SansDossierDExecutionRienSurLaSortieDErreur) {
  reglagesOrdinaires();
  std::vector<int> const n = notes(10, expediteur(L"PRX", 2));
  SansVariable const sansDossier("XDG_RUNTIME_DIR");
  EXPECT_EQ(lanceProcessus(), 0) << sorties_;
  EXPECT_EQ(imprimees(n), 10);
  EXPECT_EQ(erreurs_, "");
}

}  // namespace
}  // namespace zyl::test
