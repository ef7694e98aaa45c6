// The shared frame of the unattended programs, through a window program
// built on it and run as a process on a fresh database.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zyl/test/Programme.h"
#include "zyl/version.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::test::compteLignes;
using zyl::test::contient;
using zyl::test::DossierTemporaire;
using zyl::test::lignesJournal;

std::filesystem::path essai() { return zyl::test::programme("cadre_fenetre_essai"); }

std::wstring versionEssai() { return zyl::version(zylwin::utf8VersWide(essai().string())).fileVersion(); }

class CadreFenetre : public zyl::test::AvecBase<CadreFenetre> {
 protected:
  void SetUp() override { unsetenv("ZYL_ESSAI_FIN"); }
  void TearDown() override { unsetenv("ZYL_ESSAI_FIN"); }

  int lance(DossierTemporaire const& racine) {
    return zyl::test::execute(essai(), {racine.chemin().string()}, travail_.chemin());
  }
  static std::vector<std::wstring> journal(DossierTemporaire const& racine) {
    return lignesJournal(racine.chemin() / "logs" / "essai.log");
  }
  // The sessions of the test database opened under that application name.
  static int sessions(std::wstring const& application) {
    return std::stoi(base().connecte().valeur(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = '" + base().nom() +
        "' AND application_name = '" + zylwin::wideVersUtf8(application) + "'").value_or("0"));
  }

  DossierTemporaire travail_{"travail"};
};

TEST_F(CadreFenetre, ARunLogsItsStartTheFolderTableAndItsClosing) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom());
  setenv("ZYL_ESSAI_FIN", "1", 1);

  EXPECT_EQ(lance(racine), 0);

  auto const lignes = journal(racine);
  EXPECT_EQ(compteLignes(lignes, L"INFO Initialisation du moteur de données..."), 1);
  EXPECT_TRUE(contient(lignes, L"INFO Le chemin logs a été résolu en " + zylwin::utf8VersWide(racine.chemin().string()) +
                                   L"/logs"));
  EXPECT_TRUE(contient(lignes, L"INFO Le chemin imports a été résolu en "));
  EXPECT_EQ(compteLignes(lignes, L"INFO Fermeture de l'application " + zylwin::utf8VersWide(essai().string())), 1);
  // No settings file: it is created empty at the end of the run.
  EXPECT_TRUE(std::filesystem::exists(racine.chemin() / "conf" / "essai.xml"));
}

TEST_F(CadreFenetre, TheLogFollowsItsSettingsFromItsFirstLine) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom());
  // No maximum size: 0, and reading the missing key is itself logged
  // before the log has its file.
  racine.ecrit("conf/essai.xml", "<essai.xml><niveauLogMini>1</niveauLogMini></essai.xml>");
  racine.ecrit("logs/essai.log", "une ligne d'un passage précédent\r\n");
  setenv("ZYL_ESSAI_FIN", "1", 1);

  EXPECT_EQ(lance(racine), 0);

  // The log past its maximum size was set aside, the new one starts with
  // the logger's own line and keeps no DEBUG line.
  std::vector<std::filesystem::path> archives;
  for (auto const& e : std::filesystem::directory_iterator(racine.chemin() / "logs"))
    if (e.path().filename() != "essai.log") archives.push_back(e.path());
  ASSERT_EQ(archives.size(), 1U);
  EXPECT_THAT(archives[0].filename().string(), ::testing::MatchesRegex("essai[0-9]{14}\\.log"));
  auto const lignes = journal(racine);
  ASSERT_GE(lignes.size(), 3U);
  EXPECT_EQ(lignes[2].rfind(L"Loggueur démarré le ", 0), 0U);
  EXPECT_FALSE(contient(lignes, L"une ligne"));
  EXPECT_FALSE(contient(lignes, L"] DEBUG "));
  EXPECT_EQ(compteLignes(lignes, L"INFO Initialisation du moteur de données..."), 1);
}

TEST_F(CadreFenetre, ASecondInstanceStopsBeforeAnyDatabaseWorkAndEndsWithOne) {
  DossierTemporaire const racine("racine");
  zyl::test::ecritParams(racine, base().nom());
  zyl::test::ProcessusProgramme premiere(essai(), {racine.chemin().string()}, travail_.chemin());
  ASSERT_TRUE(zyl::test::attendsFichier(racine.chemin() / "fiche.prete")) << premiere.sorties();
  // The running one is connected under its name and version.
  EXPECT_EQ(sessions(L"Essai " + versionEssai()), 1);

  // The second has no database at all: any attempt would leave its error.
  DossierTemporaire const autre("autre");
  EXPECT_EQ(lance(autre), 1);

  auto const lignes = journal(autre);
  EXPECT_EQ(compteLignes(lignes, L"INFO Initialisation du moteur de données..."), 1);
  EXPECT_EQ(compteLignes(lignes, L"ERREUR FATALE Une autre instance est déjà lancée. Arrêt."), 1);
  EXPECT_FALSE(contient(lignes, L"n'existe pas"));
  EXPECT_FALSE(contient(lignes, L"Fermeture de l'application"));
  EXPECT_FALSE(std::filesystem::exists(autre.chemin() / "fiche.prete"));
}

TEST_F(CadreFenetre, AFailedStartShowsItsMessageAndEndsWithOne) {
  struct Cas {
    char const* nom;
    bool connexionRefusee;
    char const* reglages;  // "conf/essai.xml", none when null
    wchar_t const* message;
  };
  Cas const cas[] = {
      {"connexion refusée", true, nullptr,
       L"Un problème a eu lieu lors de la connexion à la base de donnée. L'application va se fermer."},
      {"réglages illisibles", false, "<essai.xml><niveauLogMini>0</niveau",
       L"Impossible de charger le fichier de paramètres (impossible à parser)"},
  };
  for (Cas const& c : cas) {
    SCOPED_TRACE(c.nom);
    DossierTemporaire const racine("racine");
    zyl::test::ecritParams(racine, base().nom(), c.connexionRefusee ? "zyl_personne" : "");
    if (c.reglages != nullptr) racine.ecrit("conf/essai.xml", c.reglages);

    EXPECT_EQ(lance(racine), 1);

    auto const lignes = journal(racine);
    EXPECT_TRUE(contient(lignes, c.message));
    EXPECT_FALSE(std::filesystem::exists(racine.chemin() / "fiche.prete"));
    EXPECT_FALSE(contient(lignes, L"Fermeture de l'application"));
  }
}

}  // namespace
