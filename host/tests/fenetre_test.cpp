// The host's main window and about box against the test server: the
// database switch (refused while a framework form is open, however the
// refusal closes; done otherwise; a base that refuses leaving the default
// in place), the about box's lists, the stray-exception hook, the
// background picture, the log opener, the status line that the modules'
// forms speak to, and the window's destruction.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "FenetrePintral.h"
#include "Hote.h"
#include "Modules.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/label.h"
#include "hurnet/listbox.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Picture.h"
#include "vcl/system/Strings.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Statut.h"
#include "zyl/ihm/VarGlobales.h"
#include "zyl/params/paramsihm.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/Soutien.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using pintral::test::Installation;
using pintral::test::Reglages;

using pintral::test::w;

// Looks up the named component in the form and returns its caption. When the name is missing or is
// not a control, it returns "?", so a comparison fails showing that value instead of dereferencing
// null.
std::wstring texteFiche(vcl::TCustomForm* f, std::wstring const& nom) {
  vcl::TComponent* c = vcl::test::Trouve(f, nom);
  auto* controle = dynamic_cast<vcl::TControl*>(c);
  return controle != nullptr ? controle->Caption() : L"?";
}

// Every test starts with a shown main window, connected to the test database as "principale".
class Fenetre : public zyl::test::AvecBase<Fenetre> {
 protected:
  // The three bases all point at the same test database; "morte" differs from the others only by
  // its "1". Order matters here. The settings are written first. The shared data and IHM settings
  // are reset next, then the paths point at this installation. Only then are the bases created and
  // the default connected, because the window built last shows that list (347 expects 3 entries).
  void SetUp() override {
    Reglages r;
    r.bases = {{"principale", base().nom(), ""}, {"secours", base().nom(), ""}, {"morte", base().nom(), "1"}};
    r.defaut = "principale";
    // Empty in the plain Fenetre tests; ImageDeFond sets it before calling this SetUp.
    r.imageFond = imageFond_;
    installation_.ecritParams(r);
    zyl::test::reinitialiseDonnees();
    zyl::params::ParamsIHM::reinitialisePourTest();
    zyl::chemins::init(w(std::getenv("ZYL_BIN_DIR")), zyl::test::versWide(installation_.racine()));
    zyl::bd::CreeBases();
    zyl::bd::Bdd::BD()->Connecte(L"fenetre_test");
    fenetre_ = new TPintralMainForm(nullptr);
    fenetre_->Show();
    vcl::test::Traite();
  }
  // Tests that Release the window set fenetre_ to null, so this delete then does nothing. The
  // module list and the database are freed only after the window is gone.
  void TearDown() override {
    delete fenetre_;
    zyl::modules::ListeModules::libere();
    vcl::test::Traite();
    zyl::bd::Bdd::Release();
    zyl::test::reinitialiseDonnees();
    zyl::params::ParamsIHM::reinitialisePourTest();
  }
  // Chooses a base in the title bar's list, as the user does.
  void choisit(std::wstring const& nom) {
    // IndexOf gives -1 for a name that is not in the list. Traite lets the list's change handler
    // run before the test checks its effect.
    fenetre_->Bases->SetItemIndex(fenetre_->Bases->GetItems()->IndexOf(nom));
    vcl::test::Traite();
  }
  std::string pidServeur() const {
    // The server process behind the current default connection. The same pid means the same
    // session; a new pid means a reconnection.
    return zylwin::wideVersUtf8(zyl::test::premiere(*zyl::bd::Bdd::BD(), L"SELECT pg_backend_pid()"));
  }

  std::string imageFond_;
  zyl::test::JournalDeTest journal_;
  Installation installation_;
  TPintralMainForm* fenetre_ = nullptr;
};

TEST_F(Fenetre, ChangerDeBaseEstRefuseTantQuUneFicheEstOuverte) {
  EXPECT_EQ(fenetre_->Bases->Text(), L"principale");
  EXPECT_EQ(fenetre_->Bases->GetItems()->Count(), 3);

  vcl::test::RepondeurFiches repondeur;
  // The about box, then the refusal validated, then the refusal closed by
  // its glyph.
  repondeur.Puis([](vcl::TCustomForm*) {})
      .Puis([](vcl::TCustomForm* f) {
        EXPECT_THAT(texteFiche(f, L"Titre"), HasSubstr(L"Impossible de changer de base de données"));
        EXPECT_EQ(texteFiche(f, L"LblMessage"), L"Veuillez fermer les fenêtres ouvertes.");
        vcl::test::CliqueSur(L"OK")(f);
      })
      .Puis(vcl::test::CliqueSur(L"BnClose"));
  fenetre_->AProposDeClick(nullptr);
  vcl::test::Traite();
  ASSERT_EQ(zyl::ihm::VarGlobales::NbFiches(), 1);

  const std::string avant = pidServeur();
  // Two rounds, because the two refusals are closed differently: the first with OK, the second
  // with the BnClose glyph.
  for (int fois = 0; fois < 2; ++fois) {
    choisit(L"secours");
    vcl::test::Traite();
    EXPECT_EQ(fenetre_->Bases->Text(), L"principale") << "the name comes back however the refusal closes";
    EXPECT_EQ(zyl::bd::Bdd::Defaut(), L"principale");
    EXPECT_EQ(pidServeur(), avant);
  }
  // The about box plus the two refusals.
  EXPECT_EQ(repondeur.Vues(), 3);

  // Once the about box is closed the switch goes through: a new backend.
  auto* propos = dynamic_cast<TFichePropos*>(vcl::Screen->Forms(vcl::Screen->FormCount() - 1));
  ASSERT_NE(propos, nullptr);
  propos->cancel();
  vcl::test::Traite();
  ASSERT_EQ(zyl::ihm::VarGlobales::NbFiches(), 0);
  // The old connection is kept, to check that the switch disconnected it (383).
  boost::shared_ptr<zyl::bd::Sgbd> const ancienne = zyl::bd::Bdd::BD();
  choisit(L"secours");
  EXPECT_EQ(zyl::bd::Bdd::Defaut(), L"secours");
  EXPECT_EQ(fenetre_->Bases->Text(), L"secours");
  EXPECT_FALSE(ancienne->EstConnecte());
  EXPECT_NE(pidServeur(), avant);
  EXPECT_EQ(zylwin::wideVersUtf8(zyl::test::premiere(
                *zyl::bd::Bdd::BD(), L"SELECT application_name FROM pg_stat_activity WHERE pid = pg_backend_pid()")),
            "");

  // A later about box shows the new base.
  repondeur.Puis([](vcl::TCustomForm* f) {
    auto* p = dynamic_cast<TFichePropos*>(f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Base->Text(), L"secours");
    EXPECT_EQ(p->Titre->Caption(), L"secours - A propos de...");
    p->cancel();
  });
  fenetre_->AProposDeClick(nullptr);
  vcl::test::Traite();
  EXPECT_TRUE(repondeur.Epuise());
}

// "morte" fails to connect. The failure is shown once, and the default base keeps its own session:
// the pid is unchanged (416).
TEST_F(Fenetre, UneBaseQuiRefuseLaConnexionLaisseLaBaseParDefaut) {
  vcl::test::RepondeurFiches repondeur;
  std::wstring titre;
  repondeur.Puis([&](vcl::TCustomForm* f) {
    titre = texteFiche(f, L"Titre");
    vcl::test::CliqueSur(L"OK")(f);
  });
  const std::string avant = pidServeur();
  choisit(L"morte");
  vcl::test::Traite();
  EXPECT_EQ(repondeur.Vues(), 1) << "the failure is shown";
  EXPECT_FALSE(titre.empty());
  EXPECT_EQ(zyl::bd::Bdd::Defaut(), L"principale");
  EXPECT_EQ(fenetre_->Bases->Text(), L"principale");
  EXPECT_EQ(pidServeur(), avant) << "the default base still answers, on its own session";

  // Its handler is back: another choice goes through.
  choisit(L"secours");
  EXPECT_EQ(zyl::bd::Bdd::Defaut(), L"secours");
}

TEST_F(Fenetre, LAProposListeModulesConnecteursEtBaseCourante) {
  installation_.installe({{"30", "a.so"}, {"10", "b.so"}});
  // The paths are set again after installing, before the about box reads its module list.
  zyl::chemins::init(w(std::getenv("ZYL_BIN_DIR")), zyl::test::versWide(installation_.racine()));
  // The about box is built directly and never shown, so it is read without a responder and deleted
  // at the end.
  auto* propos = new TFichePropos(nullptr);
  EXPECT_EQ(propos->Titre->Caption(), L"principale - A propos de...");
  EXPECT_FALSE(propos->PiedDeFiche->Visible());
  EXPECT_EQ(propos->SLabel1->Caption(), L"ZYL Suite 3.0");
  ASSERT_EQ(propos->Modules->GetItems()->Count(), 2);
  EXPECT_THAT(propos->Modules->GetItems()->Strings(0), ::testing::StartsWith(L"a.so 3.0.0."));
  EXPECT_THAT(propos->Modules->GetItems()->Strings(1), ::testing::StartsWith(L"b.so 3.0.0."));
  // Any line of the connector list that starts with "vessor.so 3.0.0." is enough.
  bool vessor = false;
  for (int i = 0; i < propos->DLLUtilises->GetItems()->Count(); ++i)
    vessor = vessor || propos->DLLUtilises->GetItems()->Strings(i).rfind(L"vessor.so 3.0.0.", 0) == 0;
  EXPECT_TRUE(vessor);
  EXPECT_EQ(propos->Type->Text(), L"Postgres");
  EXPECT_EQ(propos->Serveur->Text(), w(zyl::test::BaseDeTest::hote()));
  EXPECT_TRUE(propos->Serveur->ReadOnly());
  EXPECT_EQ(propos->Base->Text(), L"principale");
  EXPECT_EQ(propos->TelHotline->Caption(), L"Hotline : 01 23 45 67 89");
  delete propos;
}

TEST_F(Fenetre, UneExceptionDansUnClicEstMontreeEtJournalisee) {
  // The handler is replaced with one that throws, to reach the window's hook for exceptions that
  // escape an event.
  fenetre_->Reduire->OnClick =
      vcl::TNotifyEvent::Of([](vcl::TObject*) { throw std::runtime_error("Panne du bouton"); });
  vcl::test::RepondeurFiches repondeur;
  std::wstring titre, texte;
  repondeur.Puis([&](vcl::TCustomForm* f) {
    titre = texteFiche(f, L"Titre");
    texte = texteFiche(f, L"LblMessage");
    vcl::test::CliqueSur(L"OK")(f);
  });
  // A click at (5, 5), inside the button.
  vcl::test::Clic(fenetre_->Reduire, 5, 5);
  vcl::test::Traite();
  EXPECT_THAT(titre, HasSubstr(L"Exception VCL"));
  EXPECT_EQ(texte, L"Panne du bouton");
  const std::string journal = journal_.brut();
  const auto pos = journal.find("ERREUR **** Exception VCL : Panne du bouton\n");
  ASSERT_NE(pos, std::string::npos) << journal;
  // The matched line is 44 bytes long, including its "\n". So the next CRLF must lie beyond pos +
  // 45, which means text (the stack trace) follows the message line.
  EXPECT_GT(journal.find("\r\n", pos), pos + 45) << "the stack trace follows";
}

TEST_F(Fenetre, MaximiserRestaurePuisAgrandit) {
  // The window opens maximized; MaximiseClick toggles between normal and maximized.
  EXPECT_EQ(fenetre_->WindowState(), vcl::wsMaximized);
  fenetre_->MaximiseClick(nullptr);
  EXPECT_EQ(fenetre_->WindowState(), vcl::wsNormal);
  fenetre_->MaximiseClick(nullptr);
  EXPECT_EQ(fenetre_->WindowState(), vcl::wsMaximized);
}

TEST_F(Fenetre, LeJournalSOuvreParLOuvreurDuBureau) {
  zyl::test::DossierTemporaire dossier;
  const fs::path trace = dossier.chemin() / "ouvert.txt";
  // The fake opener writes the argument it received into `trace`. owner_all makes it executable.
  const fs::path ouvreur = dossier.ecrit("ouvreur", "#!/bin/sh\nprintf '%s' \"$1\" > '" + trace.string() + "'\n");
  fs::permissions(ouvreur, fs::perms::owner_all);
  setenv("ZYL_OPENER", ouvreur.c_str(), 1);
  fenetre_->AfficherLogClick(nullptr);
  // The opener may finish after the click has returned, so the test polls: up to 300 × 10 ms, 3
  // seconds. ZYL_OPENER is then unset so that later tests are unaffected.
  for (int i = 0; i < 300 && !fs::exists(trace); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  unsetenv("ZYL_OPENER");
  std::ifstream f(trace);
  std::string ouvert((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The opener must have been given the log file's path.
  EXPECT_EQ(ouvert, journal_.fichier().string());
}

// What a module's form says it has done shows in the status line and is
// logged, while the window lives.
TEST_F(Fenetre, LaLigneDEtatMontreCeQueDisentLesFiches) {
  EXPECT_EQ(fenetre_->LblMessage->Caption(), L"Initialisation terminée.");
  zyl::ihm::statut::annonce(L"Lettre de voiture 123 enregistrée.");
  EXPECT_EQ(fenetre_->LblMessage->Caption(), L"Lettre de voiture 123 enregistrée.");
  EXPECT_TRUE(journal_.contient(L"INFO Lettre de voiture 123 enregistrée."));
  // Release followed by Traite destroys the window. fenetre_ is nulled so TearDown does not delete
  // it a second time.
  fenetre_->Release();
  fenetre_ = nullptr;
  vcl::test::Traite();
  // Once the window is gone, an announcement is no longer logged.
  zyl::ihm::statut::annonce(L"Après la fenêtre");
  EXPECT_FALSE(journal_.contient(L"INFO Après la fenêtre"));
}

TEST_F(Fenetre, LaDestructionSansCommandeDeFermetureNExecuteRien) {
  fenetre_->Release();
  fenetre_ = nullptr;
  vcl::test::Traite();
  // The settings have no closing command, so the destruction is logged but no "Exécution de" line
  // appears.
  EXPECT_TRUE(journal_.contient(L"INFO Fermeture de la fiche principale"));
  for (std::wstring const& l : journal_.lignes()) EXPECT_EQ(l.find(L"Exécution de"), std::wstring::npos);
}

// The background picture, with the settings each case gives.
class ImageDeFond : public Fenetre, public ::testing::WithParamInterface<std::pair<std::string, bool>> {
 protected:
  // Writes a 40 × 30 bitmap into a temporary folder and publishes that folder as ZYL_TEST_IMAGES.
  // The parameter's path can then name it through %ZYL_TEST_IMAGES%. All of this must happen
  // before Fenetre::SetUp writes the settings and builds the window.
  void SetUp() override {
    auto image = std::make_unique<vcl::TBitmap>();
    image->SetSize(40, 30);
    image->Canvas()->Brush()->SetColor(0x00A000);
    image->Canvas()->FillRect(vcl::TRect(0, 0, 40, 30));
    image->SaveToFile(w((images_.chemin() / "fond.bmp").string()));
    setenv("ZYL_TEST_IMAGES", images_.chemin().c_str(), 1);
    imageFond_ = GetParam().first;
    Fenetre::SetUp();
  }
  void TearDown() override {
    Fenetre::TearDown();
    unsetenv("ZYL_TEST_IMAGES");
  }
  zyl::test::DossierTemporaire images_;
};

TEST_P(ImageDeFond, SeChargeOuLaisseLeFondVide) {
  const bool chargee = GetParam().second;
  vcl::TGraphic* image = fenetre_->Image1->Picture()->Graphic();
  // A width of 40 is how the test tells that the written bitmap was loaded.
  EXPECT_EQ(image != nullptr && image->Width() == 40, chargee);
  const bool erreur = journal_.contient(L"ERREUR Impossible de charger l'image de fond");
  // An error is expected only when a path was given but failed to load. An empty path loads
  // nothing and logs nothing.
  EXPECT_EQ(erreur, !chargee && !GetParam().first.empty());
  EXPECT_TRUE(fenetre_->Visible()) << "the window opens either way";
}

// No picture; an existing file; a missing file; and an unknown variable in the path.
INSTANTIATE_TEST_SUITE_P(Cas, ImageDeFond,
                         ::testing::Values(std::make_pair(std::string(), false),
                                           std::make_pair(std::string("%ZYL_TEST_IMAGES%/fond.bmp"), true),
                                           std::make_pair(std::string("%ZYL_TEST_IMAGES%/absente.bmp"), false),
                                           std::make_pair(std::string("%ZYL_INCONNUE_DU_TEST%/fond.bmp"), false)));

}  // namespace
