// The cipher tool: both edits kept in step as the user types, the stored
// form that the configuration code writes read back, the refusal of what
// the cipher cannot store, and the key taken from the environment.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FenCrypte.h"
#include "hurnet/edit.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"
#include "vcl/testing/Pixels.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/secrets.h"
#include "zyltest/DossierTemporaire.h"

namespace {

using zyl::params::param;

// Where the pictures of the window go: ZYL_CAPTURES when set, to look at
// them, else the test's temporary folder.
std::filesystem::path capture(std::string const& nom) {
  // When ZYL_CAPTURES is set the pictures go there so they can be kept and looked at. Otherwise
  // they go to gtest's temporary folder.
  const char* dossier = std::getenv("ZYL_CAPTURES");
  return std::filesystem::path(dossier != nullptr ? dossier : ::testing::TempDir()) / nom;
}

class Decrypteur : public vcl::test::TestVcl {
 protected:
  void SetUp() override {
    // Each test starts with no key in the environment and calls reinitialisePourTest before
    // building the window. The window then enciphers with the default key, whatever a previous
    // test set.
    unsetenv("ZYL_CLE_CHIFFREMENT");
    zyl::secrets::reinitialisePourTest();
    fiche_ = std::make_unique<TDecrypteur>(nullptr);
    fiche_->Show();
    vcl::test::Traite();
  }
  void TearDown() override {
    // The window goes first, while the environment it was built under still holds. Then the key is
    // cleared again for the next test.
    fiche_.reset();
    unsetenv("ZYL_CLE_CHIFFREMENT");
    zyl::secrets::reinitialisePourTest();
    TestVcl::TearDown();
  }
  // Clicks into the edit, then types.
  void tapeDans(SEdit* champ, std::wstring const& texte) {
    vcl::test::Clic(champ, 5, 5);
    // End puts the cursor after any text already there, so the typed characters are appended
    // wherever the click landed.
    vcl::test::Touche(Qt::Key_End);
    vcl::test::Tape(texte);
  }
  void vide(SEdit* champ) {
    vcl::test::Clic(champ, 5, 5);
    vcl::test::Touche(Qt::Key_End);
    // The length is read once, before any key is pressed. So Backspace is pressed exactly as many
    // times as the edit held characters, which leaves it empty.
    for (std::size_t i = champ->Text().size(); i > 0; --i) vcl::test::Touche(Qt::Key_Backspace);
  }
  std::unique_ptr<TDecrypteur> fiche_;
};

TEST_F(Decrypteur, LaDispositionDeLaFenetre) {
  EXPECT_EQ(fiche_->Caption(), L"Décrypteur");
  EXPECT_EQ(fiche_->ClientWidth(), 554);
  EXPECT_EQ(fiche_->Label2->Caption(), L"Chaine en clair :");
  EXPECT_EQ(fiche_->Label1->Caption(), L"Chaine cryptée :");
  // From the top: the clear text's label and edit, then the stored form's.
  EXPECT_LT(fiche_->Label2->Top(), fiche_->ChaineEnClair->Top());
  EXPECT_LT(fiche_->ChaineEnClair->Top(), fiche_->Label1->Top());
  EXPECT_LT(fiche_->Label1->Top(), fiche_->ChaineCryptee->Top());
  EXPECT_EQ(fiche_->ChaineEnClair->TabOrder(), 0);
  EXPECT_EQ(fiche_->ChaineCryptee->TabOrder(), 1);
  tapeDans(fiche_->ChaineEnClair, L"Mot de passe");
  vcl::test::EnregistrePng(fiche_.get(), capture("ulmac.png"));
}

TEST_F(Decrypteur, LaSaisieEnClairRemplitLaFormeStockeeEtInversement) {
  // The text is typed one key at a time, so each intermediate text goes through the stored form.
  // The expected stored form is what param::ValeurEnClair gives for the same clear text.
  tapeDans(fiche_->ChaineEnClair, L"secret à 27+ caractères, Latin-1 ÿ");
  const std::wstring stocke = param::ValeurEnClair(L"secret à 27+ caractères, Latin-1 ÿ");
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), stocke);
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"secret à 27+ caractères, Latin-1 ÿ") << "not rewritten by its own echo";

  // Emptying also goes key by key, so the stored form must follow each shorter text down to empty.
  vide(fiche_->ChaineEnClair);
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"");
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), L"") << "emptying the clear text empties the stored form";

  // The same stored form typed into the other edit must give back the clear text.
  tapeDans(fiche_->ChaineCryptee, stocke);
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"secret à 27+ caractères, Latin-1 ÿ");
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), stocke) << "not rewritten by its own echo";
  vide(fiche_->ChaineCryptee);
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"") << "emptying the stored form empties the clear text";
}

TEST_F(Decrypteur, UneValeurEcriteParLaConfigurationSeDechiffre) {
  zyl::test::DossierTemporaire dossier;
  const std::wstring fichier = (dossier.chemin() / "params.xml").wstring();
  param* p = zyl::params::Parametres::get(fichier);
  p->StartSection(L"BDD");
  // The value holds quotes, an ampersand and angle brackets, which an XML file must escape.
  // Reading it back shows whether the stored form survives the file unchanged.
  p->WriteCrypted(L"Password", L"Pâté du \"JOUR\" & <ABCDEFGHIJKLMNOPQRSTUVWXYZ>");
  const std::wstring stocke = p->ReadValue(L"Password");
  zyl::params::Parametres::release();
  ASSERT_FALSE(stocke.empty());

  tapeDans(fiche_->ChaineCryptee, stocke);
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"Pâté du \"JOUR\" & <ABCDEFGHIJKLMNOPQRSTUVWXYZ>");
}

TEST_F(Decrypteur, UnCaractereQueLeChiffreNePeutStockerEstRefuse) {
  tapeDans(fiche_->ChaineEnClair, L"ab");
  // avant is the stored form of "ab", the value that must survive the refused character.
  const std::wstring avant = fiche_->ChaineCryptee->Text();
  EXPECT_EQ(fiche_->Refus->Caption(), L"");

  vcl::test::Tape(L"€");
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), L"ab€");
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), avant) << "the stored form is left as it was";
  EXPECT_EQ(fiche_->Refus->Caption(), L"Erreur : Caractère non autorisé dans une valeur chiffrée");
  vcl::test::EnregistrePng(fiche_.get(), capture("ulmac-refus.png"));

  // Deleting the character gives back "ab", a change the cipher accepts. The stored form is
  // recomputed and the message is cleared.
  vcl::test::Touche(Qt::Key_Backspace);
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), param::ValeurEnClair(L"ab"));
  EXPECT_EQ(fiche_->Refus->Caption(), L"") << "the refusal goes with the next change that succeeds";
}

// Two characters per unit: 32,767 fit the stored form's 65,535, one more
// would be cut and decipher to another text.
TEST_F(Decrypteur, UneFormeStockeeTropLonguePourSonChampEstRefusee) {
  // SetText puts the whole text in with one change instead of 32,767 keystrokes. Doubled, 32,767
  // gives 65,534, within 65,535. Appending b gives 32,768 characters and a stored form of 65,536,
  // the number the message quotes.
  const std::wstring limite(32767, L'a');
  fiche_->ChaineEnClair->SetText(limite);
  const std::wstring avant = fiche_->ChaineCryptee->Text();
  ASSERT_EQ(avant.size(), 65534u);
  // Read back through ValeurCryptee and Decrypte, the stored form must give the whole clear text,
  // showing nothing was cut at the limit.
  EXPECT_EQ(param::Decrypte(param::ValeurCryptee(avant)), limite);

  tapeDans(fiche_->ChaineEnClair, L"b");
  EXPECT_EQ(fiche_->ChaineEnClair->Text(), limite + L"b");
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), avant) << "the stored form is left as it was";
  EXPECT_EQ(fiche_->Refus->Caption(),
            L"Erreur : Texte trop long : sa forme chiffrée ferait 65536 caractères, 65535 au plus");
  vcl::test::EnregistrePng(fiche_.get(), capture("ulmac-trop-long.png"));

  // Back at 32,767 characters, the stored form equals the one before and the refusal is gone.
  vcl::test::Touche(Qt::Key_Backspace);
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), avant);
  EXPECT_EQ(fiche_->Refus->Caption(), L"");
}

TEST_F(Decrypteur, LaCleDeLEnvironnementChangeLaFormeStockee) {
  tapeDans(fiche_->ChaineEnClair, L"demo");
  const std::wstring parDefaut = fiche_->ChaineCryptee->Text();
  vide(fiche_->ChaineEnClair);

  setenv("ZYL_CLE_CHIFFREMENT", "QWERTYUIOPASDFGHJKLZXCVBNMQ", 1);
  // As in SetUp, reinitialisePourTest is called after the variable changes, before typing again.
  zyl::secrets::reinitialisePourTest();
  tapeDans(fiche_->ChaineEnClair, L"demo");
  EXPECT_NE(fiche_->ChaineCryptee->Text(), parDefaut);
  // The stored form differs from the default one, yet it is what param::ValeurEnClair gives, so
  // the tool and that function follow the same key.
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), param::ValeurEnClair(L"demo"));

  // A key of the wrong form is refused by the cipher; the tool says so.
  vide(fiche_->ChaineEnClair);
  setenv("ZYL_CLE_CHIFFREMENT", "courte", 1);
  zyl::secrets::reinitialisePourTest();
  tapeDans(fiche_->ChaineEnClair, L"x");
  // With a key the cipher refuses, no stored form is shown and the message names the variable to
  // check.
  EXPECT_EQ(fiche_->ChaineCryptee->Text(), L"");
  EXPECT_NE(fiche_->Refus->Caption().find(L"ZYL_CLE_CHIFFREMENT"), std::wstring::npos) << fiche_->Refus->Caption();
}

}  // namespace
