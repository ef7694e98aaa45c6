// tarvik's whole run in this process offscreen, as its entry point makes
// it: the start-up on a test database, the hidden form's message loop with
// the passes of its timer, "Quitter" chosen in the icon's menu as a user
// chooses it, the loop returning and the program's shutdown after it; the
// icon goes with the form at the program's end. (A tarvik process started
// offscreen has no notification area a click could come from.)
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/controls/Messages.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Timer.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Fixture.h"
#include "zyl/cadre/CadreFenetre.h"
#include "zyl/tarvik/FTarvik.h"
#include "zyl/test/Programme.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

namespace fs = std::filesystem;
using zyl::test::compteLignes;
using zyl::test::DossierTemporaire;

// The position of the last line that is that text after its date, or -1.
int derniere(std::vector<std::wstring> const& lignes, std::wstring const& niveauEtTexte) {
  int trouvee = -1;
  for (int i = 0; i < static_cast<int>(lignes.size()); ++i)
    if (compteLignes({lignes[static_cast<std::size_t>(i)]}, niveauEtTexte) == 1) trouvee = i;
  return trouvee;
}

class QuitterTarvik : public vcl::test::TestVcl {
 protected:
  static void SetUpTestSuite() {
    vcl::test::TestVcl::SetUpTestSuite();
    base_ = std::make_unique<zyl::test::BaseDeTest>("QuitterTarvik", zyl::test::Saveur::MultiTransporteur);
  }
  static void TearDownTestSuite() { base_.reset(); }

  void SetUp() override {
    zyl::test::ecritParams(racine_, base_->nom());
    // A pass every 10 ms over a folder it refuses: each pass logs it.
    racine_.ecrit("conf/tarvik.xml", "<tarvik.xml><periode>10</periode><chemin>.</chemin></tarvik.xml>");
    // The test program does not stand beside the connectors: the
    // installation's own override file names their folder.
    fs::path const connecteurs = fs::path(std::getenv("ZYL_BIN_DIR")) / "connecteurs";
    travail_.ecrit("chemins.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<chemins.xml><Connecteurs>" +
                                      connecteurs.string() + "/</Connecteurs></chemins.xml>\n");
  }

  std::vector<std::wstring> journal() const {
    return zyl::test::lignesJournal(racine_.chemin() / "logs" / "tarvik.log");
  }
  int passes() const { return compteLignes(journal(), L"INFO Tentative d'importation..."); }
  int sessions() const {
    return std::stoi(base_->connecte()
                         .valeur("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database()"
                                 " AND application_name LIKE 'Tarvik %'")
                         .value_or("0"));
  }
  // tarvik's entry point, run from the working folder.
  int lance(std::function<void(TFTarvik*)> const& apresCreation) {
    fs::path const ici = fs::current_path();
    fs::current_path(travail_.chemin());
    int const code = zyl::cadre::lanceFenetre({L"tarvik", L"Tarvik "}, zylwin::utf8VersWide(racine_.chemin().string()), L"TFTarvik",
                                              [&](zyl::cadre::Cadre&) {
                                                TFTarvik* fiche = nullptr;
                                                vcl::Application->CreateForm(fiche);
                                                apresCreation(fiche);
                                              });
    fs::current_path(ici);
    return code;
  }

  static inline std::unique_ptr<zyl::test::BaseDeTest> base_;
  DossierTemporaire racine_{"racine"};
  DossierTemporaire travail_{"travail"};
  vcl::test::ZoneFactice zone_;
};

TEST_F(QuitterTarvik, QuitterFinitLaBoucleParLaFermetureDuProgramme) {
  // What the user does, from inside the loop: once two passes have run, a
  // right click on the icon, then a click on "Quitter" in the menu it
  // opens. The user's steps come at the period of the form's timer, so that
  // a tick of it is often due with the click.
  enum class Etape { Attente, MenuDemande, Quitte };
  Etape etape = Etape::Attente;
  int sessionsPendant = 0;
  int passesAvantQuitter = 0;
  TFTarvik* fiche = nullptr;
  QTimer utilisateur;
  utilisateur.setInterval(10);
  QObject::connect(&utilisateur, &QTimer::timeout, [&] {
    if (etape == Etape::Attente && passes() >= 2) {
      sessionsPendant = sessions();
      ASSERT_EQ(zone_.Icones().size(), 1u);
      zone_.Clic(fiche->Handle(), 0, zylwin::WM_RBUTTONDOWN);
      etape = Etape::MenuDemande;
    } else if (etape == Etape::MenuDemande) {
      QMenu* menu = fiche->PopupMenu1->QtMenu();
      if (menu == nullptr) return;
      utilisateur.stop();
      ASSERT_EQ(menu->actions().size(), 1);
      QAction* quitter = menu->actions().front();
      EXPECT_EQ(quitter->text(), QString("Quitter"));
      passesAvantQuitter = passes();
      etape = Etape::Quitte;
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(quitter).center());
    }
  });
  // A loop that would not end fails the test instead of hanging it.
  QTimer garde;
  garde.setSingleShot(true);
  QObject::connect(&garde, &QTimer::timeout, [&] {
    ADD_FAILURE() << "the loop did not end";
    vcl::Application->Terminate();
  });

  int const code = lance([&](TFTarvik* f) {
    fiche = f;
    EXPECT_EQ(vcl::Application->MainForm(), f);
    utilisateur.start();
    garde.start(60000);
  });
  garde.stop();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(etape, Etape::Quitte);
  EXPECT_EQ(sessionsPendant, 1) << "connected while the loop ran";
  EXPECT_FALSE(fiche->Visible()) << "never shown";

  std::vector<std::wstring> const lignes = journal();
  std::wstring const fermeture = L"INFO Fermeture de l'application " + vcl::Application->ExeName();
  EXPECT_EQ(compteLignes(lignes, fermeture), 1);
  EXPECT_GT(derniere(lignes, fermeture), derniere(lignes, L"INFO Tentative d'importation..."));
  // The tick due when "Quitter" was chosen started no pass: the timer
  // stopped with it.
  EXPECT_EQ(passes(), passesAvantQuitter);
  EXPECT_FALSE(fiche->Timer1->Enabled());
  EXPECT_EQ(sessions(), 0) << "disconnected by the shutdown";
  EXPECT_EQ(compteLignes(lignes, L"ERREUR Dossier d'import invalide : ."), passes());

  // The program's end frees the form, and the icon goes with it.
  ASSERT_EQ(zone_.Icones().size(), 1u);
  vcl::detail::LibereFichesRestantes();
  EXPECT_TRUE(zone_.Icones().empty());
  EXPECT_EQ(zone_.Suppressions(), 1);
  EXPECT_EQ(vcl::Application->MainForm(), nullptr);
}

}  // namespace
