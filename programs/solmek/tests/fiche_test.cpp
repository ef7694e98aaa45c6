// solmek's hidden form offscreen: its icon in a stand-in notification
// area with the menu of a right click, its timer running one pass at a
// time, passes that fail logged at ERREUR with the timer on again, and no
// pass without a period.
#include "zyl/solmek/FSolmek.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vcl/controls/Messages.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Timer.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Fixture.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/Soutien.h"
#include "zyltest/DossierTemporaire.h"
#include "zylwin/messages.h"

namespace {

namespace fs = std::filesystem;

// The real pass, wrapped: it notes whether the timer was off and how many
// passes were running, lets the event loop run longer than the period (as
// a pass that shows progress would), then runs solmek's pass or throws
// what the test scripted for that pass.
class SolmekObserve : public TFSolmek {
 public:
  using TFSolmek::TFSolmek;

  enum class Issue { Passe, Exception, ExceptionDuCadre, Inconnue };
  std::vector<Issue> issues;  // one per pass, then Passe
  std::vector<bool> minuteurPendant;
  int enCours = 0;
  int maxEnCours = 0;

 protected:
  void Passe() override {
    std::size_t const n = minuteurPendant.size();
    minuteurPendant.push_back(Timer1->Enabled());
    ++enCours;
    maxEnCours = std::max(maxEnCours, enCours);
    vcl::test::Attends([] { return false; }, 40);
    --enCours;
    switch (n < issues.size() ? issues[n] : Issue::Passe) {
      case Issue::Passe: TFSolmek::Passe(); break;
      case Issue::Exception: throw std::runtime_error("disque plein");
      case Issue::ExceptionDuCadre: throw zyl::except::ZYLException(L"Erreur", L"Imprimante absente", L"");
      case Issue::Inconnue: throw 42;
    }
  }
};

class FicheSolmek : public vcl::test::TestVcl {
 protected:
  void TearDown() override {
    vcl::test::TestVcl::TearDown();
    zyl::params::Parametres::reinitialisePourTest();
  }
  static void reglages(std::string const& contenu) { zyl::test::ecritConfiguration("solmek.xml", contenu); }
  // The passes of solmek that started.
  int debuts() const {
    int n = 0;
    for (std::wstring const& l : journal_.lignes())
      if (l.rfind(L"INFO Tentative d'importation automatique du dossier ", 0) == 0) ++n;
    return n;
  }

  zyl::test::Installation installation_;
  zyl::test::JournalDeTest journal_;
  vcl::test::ZoneFactice zone_;
};

TEST_F(FicheSolmek, LIconeEtSonMenu) {
  reglages("");
  auto* fiche = new TFSolmek(nullptr);
  ASSERT_EQ(zone_.Icones().size(), 1u);
  EXPECT_EQ(zone_.Icones().front().tip, L"Solmek");
  EXPECT_EQ(fiche->messageIcone(), zylwin::RegisterWindowMessageW(L"ZYL3SOLMEKICONMESSAGE"));
  EXPECT_NE(fiche->messageIcone(), zylwin::RegisterWindowMessageW(L"ZYL3TARVIKICONMESSAGE"));
  EXPECT_EQ(zone_.Icones().front().callbackMessage, fiche->messageIcone());

  // A left or double click opens nothing; a right click opens the menu.
  zone_.Clic(fiche->Handle(), 0, zylwin::WM_LBUTTONDOWN);
  zone_.Clic(fiche->Handle(), 0, zylwin::WM_LBUTTONDBLCLK);
  vcl::test::Traite();
  EXPECT_EQ(fiche->PopupMenu1->QtMenu(), nullptr);
  zone_.Clic(fiche->Handle(), 0, zylwin::WM_RBUTTONDOWN);
  ASSERT_TRUE(vcl::test::Attends([&] { return fiche->PopupMenu1->QtMenu() != nullptr; }));
  QMenu* menu = fiche->PopupMenu1->QtMenu();
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions().front()->text(), QString("&Quitter"));
  menu->close();

  delete fiche;
  EXPECT_TRUE(zone_.Icones().empty());
  EXPECT_EQ(zone_.Suppressions(), 1);
}

TEST_F(FicheSolmek, SansPeriodeAucunePasse) {
  zyl::test::DossierTemporaire const dossier("import");
  for (std::string const periode : {"", "<periode>0</periode>", "<periode>-20</periode>"}) {
    SCOPED_TRACE(periode);
    reglages(periode + "<chemin>" + dossier.chemin().string() + "</chemin>");
    int const avant = debuts();
    auto* fiche = new TFSolmek(nullptr);
    EXPECT_EQ(fiche->Timer1->Interval(), 0u);
    EXPECT_FALSE(vcl::test::Attends([&] { return debuts() > avant; }, 100)) << journal_.brut();
    // "Lancer" runs one pass; the timer, on again, still never fires.
    fiche->Lancer->Click();
    EXPECT_EQ(debuts(), avant + 1);
    EXPECT_TRUE(fiche->Timer1->Enabled());
    EXPECT_FALSE(vcl::test::Attends([&] { return debuts() > avant + 1; }, 100)) << journal_.brut();
    delete fiche;
  }
}

TEST_F(FicheSolmek, UnePasseALaFoisEtLeMinuteurRepartApresUnEchec) {
  // An import folder of its own and labels printed by flow, with no
  // database: each of solmek's passes fails.
  zyl::test::DossierTemporaire const dossier("import");
  std::wstring const chemin = zyl::toUtf16(dossier.chemin().string());
  reglages("<periode>10</periode><chemin>" + dossier.chemin().string() +
           "</chemin><impressionEtiquettes>1</impressionEtiquettes>"
           "<imprimanteDansConteneurTag>0</imprimanteDansConteneurTag><flux>F1</flux>");
  auto* fiche = new SolmekObserve(nullptr);
  using Issue = SolmekObserve::Issue;
  fiche->issues = {Issue::Passe, Issue::Exception, Issue::ExceptionDuCadre, Issue::Inconnue};
  EXPECT_EQ(fiche->Timer1->Interval(), 10u);
  ASSERT_TRUE(vcl::test::Attends([&] { return fiche->minuteurPendant.size() >= 6; }, 10000)) << journal_.brut();
  EXPECT_TRUE(fiche->Timer1->Enabled());
  std::vector<bool> const minuteurPendant = fiche->minuteurPendant;
  int const maxEnCours = fiche->maxEnCours;
  delete fiche;

  // Each pass ran with the timer off, alone, even while it let the loop
  // run for longer than the period.
  EXPECT_EQ(std::count(minuteurPendant.begin(), minuteurPendant.end(), true), 0);
  EXPECT_EQ(maxEnCours, 1);

  std::vector<std::wstring> const l = journal_.lignes();
  auto const compte = [&](std::wstring const& ligne) { return static_cast<int>(std::count(l.begin(), l.end(), ligne)); };
  std::wstring const echecPasse = L"ERREUR Erreur lors de l'import automatique du dossier " + chemin;
  // solmek's own passes (the first and from the fifth on) end at ERREUR.
  EXPECT_GE(compte(echecPasse), 3) << journal_.brut();
  EXPECT_EQ(compte(echecPasse), debuts()) << journal_.brut();
  // What escapes a pass is logged once, whatever it is.
  EXPECT_EQ(compte(L"ERREUR Erreur lors de l'import automatique : disque plein"), 1) << journal_.brut();
  EXPECT_EQ(compte(L"ERREUR Erreur : Imprimante absente"), 1) << journal_.brut();
  EXPECT_EQ(compte(L"ERREUR Une erreur inconnue s'est produite"), 1) << journal_.brut();
}

}  // namespace
