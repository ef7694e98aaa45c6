// What the module's form tests share: a fresh copy of the test database
// with the demo sender logged in through "chargeur.xml" and its connection
// registered as the default base "essai", the address-service stand-in,
// the window layer offscreen, a parent form to open forms over, and small
// helpers to write the city files and read the database.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fiches.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/ihm/CadreFiche.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/VarGlobales.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Chargeur.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Veille.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/Outils.h"

namespace zyl::test {

// The layer's start-up, reached from a fixture that is not a TestVcl.
struct DemarrageVcl : vcl::test::TestVcl {
  using vcl::test::TestVcl::SetUpTestSuite;
};

template <class Suite>
class AvecFichesChargeur : public AvecImport<Suite> {
 public:
  static void SetUpTestSuite() {
    AvecImport<Suite>::SetUpTestSuite();
    DemarrageVcl::SetUpTestSuite();
  }

 protected:
  using AvecChargeur<Suite>::sgbd_;

  void SetUp() override {
    AvecImport<Suite>::SetUp();
    bd::Bdd::reinitialisePourTest();
    bd::Bdd::InitBD(sgbd_, L"essai");
    // As the host sets its connections up.
    bd::BornePostesDeTravail();
    parent_ = std::make_unique<vcl::TForm>(nullptr);
    parent_->SetBorderStyle(vcl::bsNone);
    parent_->SetBounds(0, 0, 200, 100);
    parent_->Show();
    vcl::test::Traite();
  }
  void TearDown() override {
    // Forms closed by the test are freed first: moving the pointer out of
    // them handles events, which would free them under its feet.
    vcl::test::Traite();
    vcl::test::SortDesFenetres();
    vcl::test::Traite();
    parent_.reset();
    vcl::test::Traite();
    if (ihm::VarGlobales::NbFiches() != 0) {
      std::string restantes;
      for (int i = 0; i < vcl::Screen->FormCount(); ++i) restantes += toUtf8(vcl::Screen->Forms(i)->Name()) + " ";
      ADD_FAILURE() << "forms left open: " << restantes;
      // The next tests start clean all the same.
      while (vcl::Screen->FormCount() > 0) delete vcl::Screen->Forms(0);
    }
    bd::Bdd::reinitialisePourTest();
    AvecImport<Suite>::TearDown();
  }

  // "chargeur.xml" as scripts/run writes it for the demo (every key the
  // module reads, the demo sender's login and enciphered password), in
  // place of the test's own, read again at the next look.
  static void reglagesDeLaDemo() {
    std::string const fichier = toUtf8(chemins::fichierConfiguration(L"chargeur.xml"));
    params::Parametres::reinitialisePourTest();
    int code = -1;
    std::string const sortie = lance(
        {"bash", "-c",
         "source \"$ZYL_SOURCE_DIR/scripts/lib/common.sh\" && source \"$ZYL_SOURCE_DIR/scripts/lib/demo.sh\" && "
         "zyl_demo_chargeur \"$1\" \"$ZYL_BIN_DIR/zylchiffre\" \"$2\"",
         "demo", fichier, std::filesystem::path(fichier).parent_path().string()},
        &code);
    ASSERT_EQ(code, 0) << sortie;
  }

  // Sets a key of "chargeur.xml" (section empty: a key of the root).
  static void regle(std::wstring const& section, std::wstring const& cle, std::wstring const& valeur) {
    params::param* p = params::Parametres::get(chemins::fichierConfiguration(L"chargeur.xml"));
    if (!section.empty()) p->StartSection(section);
    p->AddValue(cle, valeur);
  }

  // Gives the list layout of that name in the "listes" folder one sort
  // choice, "Essai" on that field.
  static void cleTriDisposition(std::string const& nom, std::string const& champ) {
    std::filesystem::path const fichier = std::filesystem::path(toUtf8(chemins::get(L"listes"))) / nom;
    std::string texte;
    {
      std::ifstream in(fichier, std::ios::binary);
      texte.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::size_t const debut = texte.find("<ClesTri>");
    std::size_t const fin = texte.find("</ClesTri>");
    ASSERT_TRUE(debut != std::string::npos && fin != std::string::npos) << fichier;
    texte.replace(debut, fin - debut, "<ClesTri><Cle0><label>Essai</label><champ>" + champ + "</champ></Cle0>");
    std::ofstream(fichier, std::ios::binary) << texte;
  }

  // Saves what a form shows as a PNG file of the test's temporary folder,
  // or of the folder ZYL_PNG names (to look at it after the run).
  static void png(vcl::TWinControl* fiche, std::string const& nom) {
    char const* dossier = std::getenv("ZYL_PNG");
    vcl::test::EnregistrePng(fiche, (dossier != nullptr ? std::string(dossier) : ::testing::TempDir()) + "/" + nom);
  }

  // Clicks the middle of a control, then handles the events.
  static void clique(vcl::TControl* c) {
    vcl::test::Clic(c, c->Width() / 2, c->Height() / 2);
    vcl::test::Traite();
  }
  // Puts the keyboard in a windowed control.
  static void focus(vcl::TWinControl* c) {
    c->SetFocus();
    vcl::test::Traite();
  }
  // Pastes a text into the control that has the keyboard, through the
  // clipboard and Ctrl+V, as a user pastes.
  static void colle(std::wstring const& texte) {
    vcl::Clipboard()->SetAsText(texte);
    vcl::test::Touche(Qt::Key_V, Qt::ControlModifier);
    vcl::test::Traite();
  }

  // The message shown last over a form: its title and text, then closes it.
  std::pair<std::wstring, std::wstring> fermeMessage() {
    auto* m = vcl::test::Derniere<TFZYLMessage>();
    if (m == nullptr) return {};
    std::pair<std::wstring, std::wstring> const vu{m->Titre->Caption(), m->LblMessage->Caption()};
    m->validate();
    vcl::test::Traite();
    return vu;
  }

  // Runs a clerk's action that may wait for rows another session holds,
  // under a watch that ends whatever waits after 15 seconds, so that a
  // wait without a bound fails the test instead of hanging it: whether the
  // action returned by itself.
  static bool rendLaMain(std::function<void()> const& action) {
    Veille garde(std::chrono::seconds(15), [] { termineCeQuiEstAttendu(AvecImport<Suite>::base()); });
    action();
    return !garde.arrete();
  }

  JournalDeTest journal;
  std::unique_ptr<vcl::TForm> parent_;
};

}  // namespace zyl::test
