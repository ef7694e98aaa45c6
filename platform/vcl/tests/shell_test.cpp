// The shell stand-ins: the notification-area icon (its right click reaches
// the window as the registered message with LParam 516), the file and
// folder choosers answered by the test double, and the web view that hands
// http(s) addresses to the desktop's opener.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "vcl/forms/Application.h"
#include "vcl/forms/Form.h"
#include "vcl/forms/WebView.h"
#include "vcl/testing/Doubles.h"
#include "vcl/testing/Fixture.h"
#include "vcl/wingui/FileDialog.h"
#include "vcl/wingui/shellapi.h"
#include "vcl/wingui/user.h"
#include "zylwin/kernel.h"
#include "zyltest/DossierTemporaire.h"

namespace vcl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The automatic import window: a hidden form that lives in the
// notification area and hears its icon's mouse events.
class FenetreImport : public TForm {
 public:
  explicit FenetreImport(TComponent* owner) : TForm(owner) {
    messageIcone = zylwin::RegisterWindowMessageW(L"ZYL3TARVIKICONMESSAGE");
  }
  UINT messageIcone = 0;
  std::vector<std::pair<WPARAM, LPARAM>> recus;

  void WndProc(TMessage& m) override {
    TForm::WndProc(m);
    if (m.Msg == messageIcone) recus.emplace_back(m.WParam, m.LParam);
  }
};

zylwin::NOTIFYICONDATAW donnees(zylwin::HWND fenetre, UINT message, const std::wstring& bulle) {
  zylwin::NOTIFYICONDATAW d;
  d.cbSize = 976;
  d.hWnd = fenetre;
  d.uID = 0;
  d.uFlags = zylwin::NIF_MESSAGE | zylwin::NIF_ICON | zylwin::NIF_TIP;
  d.uCallbackMessage = message;
  bulle.copy(d.szTip, std::min<std::size_t>(bulle.size(), 127));
  return d;
}

class Coquille : public test::TestVcl {};

TEST_F(Coquille, TheIconsRightClickReachesTheWindowAsItsMessage) {
  test::ZoneFactice zone;
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"Tarvik");
  d.hIcon = fiche.Icon()->Handle();
  ASSERT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
  ASSERT_EQ(zone.Icones().size(), 1U);
  EXPECT_EQ(zone.Icones()[0].tip, L"Tarvik");
  EXPECT_EQ(zone.Icones()[0].callbackMessage, fiche.messageIcone);
  // Adding it twice fails.
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));

  zone.Clic(fiche.Handle(), 0, zylwin::WM_RBUTTONDOWN);
  EXPECT_TRUE(fiche.recus.empty());  // posted, not sent
  test::Traite();
  ASSERT_EQ(fiche.recus.size(), 1U);
  EXPECT_EQ(fiche.recus[0].first, 0U);
  EXPECT_EQ(fiche.recus[0].second, 516);

  // Removed once: a second removal (the holder's destructor after Cache)
  // fails quietly.
  EXPECT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  EXPECT_EQ(zone.Suppressions(), 1);
  EXPECT_TRUE(zone.Icones().empty());
}

TEST_F(Coquille, LongTooltipsKeep127Characters) {
  test::ZoneFactice zone;
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"");
  std::fill(std::begin(d.szTip), std::end(d.szTip), L'x');  // no terminating zero at all
  ASSERT_TRUE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
  EXPECT_EQ(zone.Icones()[0].tip, std::wstring(127, L'x'));
  zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d);
}

TEST_F(Coquille, WithoutANotificationAreaNothingIsShown) {
  FenetreImport fiche(nullptr);
  zylwin::NOTIFYICONDATAW d = donnees(fiche.Handle(), fiche.messageIcone, L"Solmek");
  {
    test::ZoneFactice sansZone(false);
    EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
    EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, &d));
  }
  // The desktop's own area, with no display here.
  EXPECT_FALSE(zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, &d));
}

TEST_F(Coquille, TheChoosersAreAnsweredByTheDouble) {
  test::ChoixScriptes choix;
  choix.Puis(L"/tmp/emarge.jpg").Puis(std::nullopt).Puis(L"/tmp/exports");
  zylwin::FileDialog enregistrer(zylwin::FileDialog::Kind::Save);
  enregistrer.SetTitle(L"Enregistrer l'émargé");
  enregistrer.SetFileTypes({{L"Fichiers JPEG", L"*.jpg"}, {L"Tous", L"*.*"}});
  enregistrer.SetFileTypeIndex(1);
  enregistrer.SetDefaultExtension(L"jpg");
  enregistrer.SetOptions(enregistrer.GetOptions() | zylwin::FOS_FORCEFILESYSTEM);
  EXPECT_EQ(enregistrer.Show(), std::optional<std::wstring>(L"/tmp/emarge.jpg"));
  EXPECT_EQ(enregistrer.Show(), std::nullopt);
  zylwin::FileDialog dossier(zylwin::FileDialog::Kind::Open);
  dossier.SetOptions(zylwin::FOS_PICKFOLDERS);
  dossier.SetFolder(L"/tmp");
  EXPECT_EQ(dossier.Show(), std::optional<std::wstring>(L"/tmp/exports"));

  ASSERT_EQ(choix.Demandes().size(), 3U);
  const auto& d = choix.Demandes()[0];
  EXPECT_EQ(d.kind, zylwin::FileDialog::Kind::Save);
  EXPECT_EQ(d.title, L"Enregistrer l'émargé");
  ASSERT_EQ(d.fileTypes.size(), 2U);
  EXPECT_EQ(d.fileTypes[0].pszSpec, L"*.jpg");
  EXPECT_EQ(d.defaultExtension, L"jpg");
  EXPECT_EQ(d.options, zylwin::FOS_FORCEFILESYSTEM);
  EXPECT_EQ(choix.Demandes()[2].options, zylwin::FOS_PICKFOLDERS);
}

// The dialog the chooser shows on a desktop: Qt's own texts in French,
// and, with no folder given (or one that does not exist), the user's
// documents folder, else the home folder; never the program's working
// folder.
TEST_F(Coquille, TheChoosersDialogSpeaksFrenchAndOpensInTheDocuments) {
  const fs::path maison = zylwin::GetEnv(L"HOME").value();
  const fs::path documents = maison / "Documents";
  zyl::test::DossierTemporaire ailleurs("ailleurs");
  const fs::path ici = fs::current_path();
  fs::current_path(ailleurs.chemin());
  fs::create_directories(documents);

  zylwin::FileDialog::Request enregistrer;
  enregistrer.kind = zylwin::FileDialog::Kind::Save;
  enregistrer.title = L"Exporte des utilisateurs";
  enregistrer.fileName = L"lettresdevoiture";
  enregistrer.fileTypes = {{L"Fichiers CSV", L"*.csv"}};
  enregistrer.defaultExtension = L"csv";
  enregistrer.options = zylwin::FOS_FORCEFILESYSTEM;
  const test::VueSelecteur vue = test::VueDuSelecteur(enregistrer);
  EXPECT_EQ(vue.titre, L"Exporte des utilisateurs");
  EXPECT_EQ(vue.voirDans, L"Voir dans :");
  EXPECT_EQ(vue.nomDeFichier, L"Nom de fichier :");
  EXPECT_EQ(vue.typeDeFichier, L"Fichiers de type :");
  EXPECT_THAT(vue.boutons, ::testing::UnorderedElementsAre(L"Enregistrer", L"Annuler"));

  zylwin::FileDialog::Request ouvrir;
  EXPECT_THAT(test::VueDuSelecteur(ouvrir).boutons, ::testing::UnorderedElementsAre(L"Ouvrir", L"Annuler"));

  struct Cas {
    std::wstring dossierDonne;
    bool documentsExiste;
    fs::path attendu;
  };
  const Cas cas[] = {
      {L"", true, documents},
      {(ailleurs.chemin() / "absent").wstring(), true, documents},
      {L"/tmp", true, "/tmp"},
      {L"", false, maison},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.attendu.string());
    if (!c.documentsExiste) fs::remove(documents);
    enregistrer.folder = c.dossierDonne;
    EXPECT_EQ(test::VueDuSelecteur(enregistrer).dossier, c.attendu.wstring());
  }
  fs::current_path(ici);
}

TEST_F(Coquille, WithoutDisplayNorDoubleAChooserReturnsNothingAtOnce) {
  std::vector<std::wstring> journal;
  TApplication::SetLogSink([&](TLogLevel, const std::wstring& t) { journal.push_back(t); });
  zylwin::FileDialog d(zylwin::FileDialog::Kind::Open);
  d.SetTitle(L"Choix d'un dossier");
  EXPECT_EQ(d.Show(), std::nullopt);
  TApplication::SetLogSink(nullptr);
  ASSERT_EQ(journal.size(), 1U);
  EXPECT_NE(journal[0].find(L"Choix d'un dossier"), std::wstring::npos);
}

class VueWeb : public test::TestVcl {
 protected:
  void SetUp() override {
    script_ = dossier_.ecrit("ouvreur.sh",
                             "#!/bin/sh\n"
                             "printf '%s\\n' \"$1\" >> \"$(dirname \"$0\")/ouverts.txt\"\n");
    fs::permissions(script_, fs::perms::owner_all);
    ASSERT_TRUE(zylwin::SetEnv(L"ZYL_OPENER", script_.wstring()));
  }
  void TearDown() override {
    zylwin::SetEnv(L"ZYL_OPENER", std::nullopt);
    test::TestVcl::TearDown();
  }
  std::vector<std::string> ouverts(std::size_t attendus) const {
    std::vector<std::string> lignes;
    const auto limite = std::chrono::steady_clock::now() + 20s;
    do {
      lignes.clear();
      std::ifstream f(dossier_.chemin() / "ouverts.txt");
      for (std::string l; std::getline(f, l);) lignes.push_back(l);
      if (lignes.size() >= attendus) break;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < limite);
    return lignes;
  }
  zyl::test::DossierTemporaire dossier_;
  fs::path script_;
};

TEST_F(VueWeb, NavigateOpensWebAddressesInTheBrowserAndRaisesBothEvents) {
  struct Cas {
    const wchar_t* adresse;
    bool ouvert;
  };
  const Cas cas[] = {
      {L"https://carte.exemple.fr/lv/id/12", true},
      {L"HTTP://exemple.fr", true},
      {L"file:///etc/passwd", false},
      {L"javascript:alert(1)", false},
      {L"/tmp/page.html", false},
  };
  TForm fiche(nullptr);
  auto* vue = new TEdgeBrowser(&fiche);
  vue->SetParent(&fiche);
  vue->SetUserDataFolder(L"/tmp/zyl/");
  std::vector<std::string> evenements;
  vue->OnContentLoading = TContentLoadingEvent::Of([&](TCustomEdgeBrowser*, bool, std::uint64_t) {
    evenements.push_back("chargement");
  });
  vue->OnNavigationCompleted = TNavigationCompletedEvent::Of([&](TCustomEdgeBrowser*, bool reussi, int) {
    evenements.push_back(reussi ? "reussie" : "echouee");
  });
  std::size_t ouvertures = 0;
  for (const Cas& c : cas) {
    evenements.clear();
    EXPECT_EQ(vue->Navigate(c.adresse), c.ouvert);
    EXPECT_TRUE(evenements.empty());  // raised from the event loop
    test::Traite();
    EXPECT_EQ(evenements, (std::vector<std::string>{"chargement", c.ouvert ? "reussie" : "echouee"}));
    EXPECT_EQ(vue->LocationURL(), c.adresse);
    if (c.ouvert) ++ouvertures;
  }
  // The openers run detached, in any order.
  EXPECT_THAT(ouverts(ouvertures),
              ::testing::UnorderedElementsAre("https://carte.exemple.fr/lv/id/12", "HTTP://exemple.fr"));
}

}  // namespace
}  // namespace vcl
