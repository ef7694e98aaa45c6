// The print preview, the print settings and printing from a form, on the
// virtual PDF printers (and the private scheduler's queue when the run has
// one).
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "Banc.h"
#include "Soutien.h"
#include "hurnet/button.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/combobox.h"
#include "hurnet/label.h"
#include "hurnet/panel.h"
#include "hurnet/spinedit.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyl/chemins.h"
#include "zyl/etats/BarCode.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/police.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/FicheParamImpression.h"
#include "zyl/ihm/GereImpressions.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/params/paramxml.h"
#include "zyl/ratio.h"
#include "zyl/test/Postgres.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

namespace fs = std::filesystem;
using zyl::etats::EtatVCL;

// Sets up a virtual PDF printer named "Bureau" that writes into a temporary folder, named through
// ZYL_PDF_PRINTERS; Refresh lets the printer list take in the new variable.
class Apercu : public zyl::test::AvecFiches {
 protected:
  void SetUp() override {
    zyl::test::AvecFiches::SetUp();
    fs::create_directories(dossier_.chemin() / "bureau");
    std::string const imprimantes = "Bureau=" + (dossier_.chemin() / "bureau").string();
    ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
    vcl::Printer()->Refresh();
  }
  void TearDown() override {
    zyl::test::AvecFiches::TearDown();
    // Runs after the base TearDown, which checks that no framework form is left, so parameters
    // that tests changed do not leak into the next test.
    zyl::params::Parametres::reinitialisePourTest();
  }

  // A report of `lignes` rows, one band of `hauteur` mm per row holding
  // the row's text, on A5 pages (two rows a page with the default height).
  boost::shared_ptr<EtatVCL> rapport(int lignes, double hauteur = 90, double hauteurPage = 210) {
    // The empty file name makes a report that lives only in memory; with the defaults, 5 rows of
    // 90 mm fit two to a 210 mm page, giving 3 pages.
    auto r = boost::make_shared<EtatVCL>(L"", nullptr);
    r->setLargeurEnMM(148);
    r->setHauteurEnMM(hauteurPage);
    r->setFormatPapier(L"A5");
    r->setTitre(L"Journal");
    std::vector<zyl::test::VueMemoire::Ligne> rangees;
    for (int i = 0; i < lignes; ++i) rangees.push_back({zyl::Variant(L"Colis numéro " + std::to_wstring(i + 1))});
    r->SetVue(zyl::test::vue({L"texte"}, rangees));
    zyl::etats::bande& b = r->AjouteBandeNormale(L"Bande0");
    b.setHauteurEnMM(hauteur);
    auto* t = zyl::test::ajoute<zyl::etats::ObjText>(b, L"texte", 10, 10);
    t->setTailleEnMM(120, 10);
    t->setFont(zyl::etats::police(L"Arial", 12, 0));
    t->ReadLine(L"texte");
    return r;
  }
  // Every printed PDF lands in this folder, so its count tells how many print jobs ran.
  std::vector<fs::path> pdfs() const {
    std::vector<fs::path> trouves;
    for (auto const& f : fs::directory_iterator(dossier_.chemin() / "bureau"))
      if (f.path().extension() == ".pdf") trouves.push_back(f.path());
    return trouves;
  }
  static std::vector<std::wstring> items(SComboBox const* c) {
    std::vector<std::wstring> textes;
    for (int i = 0; i < c->GetItems()->Count(); ++i) textes.push_back(c->GetItems()->Strings(i));
    return textes;
  }
  // Traite lets the form be shown before the newest visible preview is looked up.
  TFApercu* ouvre(boost::shared_ptr<EtatVCL> const& r, zyl::ihm::RappelImpression rappel = {}) {
    zyl::ihm::ApercuEtat(parent_.get(), r, L"", std::move(rappel));
    vcl::test::Traite();
    return zyl::test::derniere<TFApercu>();
  }

  zyl::test::DossierTemporaire dossier_;
};

TEST_F(Apercu, PagesAreFollowedByBothLinksAndTheTemporaryBitmapGoesWithTheForm) {
  montreParent();
  TFApercu* f = ouvre(rapport(5));
  ASSERT_NE(f, nullptr);
  // The preview disables its parent while open, and closing it enables the parent again.
  EXPECT_FALSE(parent_->Enabled());
  EXPECT_EQ(f->NbPages->Caption(), L" / 3");
  EXPECT_THAT(items(f->Pages), ::testing::ElementsAre(L"1", L"2", L"3"));
  EXPECT_TRUE(f->Precedente->Visible());
  EXPECT_FALSE(f->Precedente->Enabled());
  EXPECT_TRUE(f->Suivante->Enabled());
  std::wstring const temporaire = f->FichierTemporaire();
  EXPECT_EQ(temporaire.substr(temporaire.size() - 4), L".bmp");
  EXPECT_TRUE(fs::exists(temporaire));

  f->Suivante->Click();
  EXPECT_EQ(f->Pages->GetItemIndex(), 1);
  EXPECT_TRUE(f->Precedente->Enabled());
  EXPECT_TRUE(f->Suivante->Enabled());
  f->Suivante->Click();
  EXPECT_EQ(f->Pages->GetItemIndex(), 2);
  EXPECT_FALSE(f->Suivante->Enabled());
  f->Suivante->Click();
  EXPECT_EQ(f->Pages->GetItemIndex(), 2);
  f->Precedente->Click();
  EXPECT_EQ(f->Pages->GetItemIndex(), 1);
  EXPECT_EQ(f->Pages->Text(), L"2");

  vcl::test::Traite();
  // Saves a picture of the form only when ZYL_IHM_PNG names a folder.
  if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(f, fs::path(d) / "apercu.png");
  f->cancel();
  vcl::test::Traite();
  EXPECT_TRUE(parent_->Enabled());
  EXPECT_FALSE(fs::exists(temporaire));
}

TEST_F(Apercu, AOnePageReportHidesTheLinks) {
  TFApercu* f = ouvre(rapport(1));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->NbPages->Caption(), L" / 1");
  EXPECT_FALSE(f->Precedente->Visible());
  EXPECT_FALSE(f->Suivante->Visible());
  f->cancel();
  vcl::test::Traite();
}

TEST_F(Apercu, ZoomStepsAndTheZoomList) {
  TFApercu* f = ouvre(rapport(1));
  ASSERT_NE(f, nullptr);
  int const largeur = f->Image1->Picture()->Width();
  int const hauteur = f->Image1->Picture()->Height();
  // 148 / 25.4 × 96 = 559.37, truncated to 559 pixels.
  EXPECT_EQ(largeur, 559);  // 148 mm at 96 dpi

  f->ZoomPlus->Click();
  EXPECT_EQ(f->Zoom->Text(), L"133.33%");
  EXPECT_NEAR(f->Image1->Picture()->Width(), largeur * 4 / 3, 1);
  f->ZoomMoins->Click();
  EXPECT_EQ(f->Zoom->Text(), L"100.00%");
  EXPECT_EQ(f->Image1->Picture()->Width(), largeur);

  f->Zoom->SetItemIndex(6);  // "25 %"
  EXPECT_EQ(f->ZoomCourant(), zyl::ratio(1, 4));
  EXPECT_NEAR(f->Image1->Picture()->Width(), largeur / 4, 1);
  EXPECT_NEAR(f->Image1->Picture()->Height(), hauteur / 4, 1);

  // The steps stay within the list's range.
  for (int i = 0; i < 12; ++i) f->ZoomMoins->Click();
  EXPECT_EQ(f->ZoomCourant(), zyl::ratio(1, 10));
  EXPECT_EQ(f->Zoom->Text(), L"10.00%");
  f->cancel();
  vcl::test::Traite();
}

TEST_F(Apercu, AnUnknownPrinterLeavesImprimerDisabledUntilOneIsChosen) {
  auto const r = rapport(1);
  r->setImprimante(L"Quai 9");
  boost::shared_ptr<zyl::etats::etat> recu;
  std::wstring imprimante;
  // The callback receives the report and the chosen printer; the preview hands the printing to it.
  TFApercu* f = ouvre(r, zyl::ihm::RappelImpression::Of([&](boost::shared_ptr<zyl::etats::etat> e,
                                                            std::wstring const& i) {
    recu = std::move(e);
    imprimante = i;
  }));
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->Imprimer->Enabled());
  EXPECT_EQ(f->Imprimantes->GetItemIndex(), -1);

  // The layer's printers: the scheduler's queues, then the virtual ones.
  std::vector<std::wstring> attendues;
  // Each queue line starts with "printer", or with "imprimante" in French output, and the queue's
  // name is the second word.
  std::istringstream lpstat(zyl::test::lance({"lpstat", "-p"}));
  for (std::string ligne; std::getline(lpstat, ligne);) {
    std::istringstream mots(ligne);
    std::string premier, nom;
    if (mots >> premier >> nom && (premier == "printer" || premier == "imprimante"))
      attendues.push_back(zylwin::utf8VersWide(nom));
  }
  attendues.push_back(L"Bureau");
  EXPECT_EQ(items(f->Imprimantes), attendues);

  f->Imprimantes->SetItemIndex(f->Imprimantes->GetItems()->IndexOf(L"Bureau"));
  EXPECT_TRUE(f->Imprimer->Enabled());
  f->Imprimer->Click();
  vcl::test::Traite();
  EXPECT_EQ(recu, r);
  EXPECT_EQ(imprimante, L"Bureau");
  EXPECT_TRUE(pdfs().empty()) << "the preview itself does not print";
}

TEST_F(Apercu, AReportWithAKnownPrinterSelectsIt) {
  auto const r = rapport(1);
  r->setImprimante(L"Bureau");
  TFApercu* f = ouvre(r);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Imprimantes->Text(), L"Bureau");
  EXPECT_TRUE(f->Imprimer->Enabled());
  f->cancel();
  vcl::test::Traite();
}

// The history's details preview kept Imprimer greyed until a printer was
// picked, although the main parameter file names the general printer: a
// report that names no printer of its own opens with the general one
// chosen, the one it would print on; its own printer still comes first.
TEST_F(Apercu, UnEtatSansImprimanteSOuvreSurLImprimanteGenerale) {
  // Writes a general printer into the main parameter file; a report naming no printer then opens
  // with that printer chosen.
  zyl::test::Installation installation;
  zyl::params::param* p = zyl::params::Parametres::get(zyl::chemins::fichierParams());
  p->StartSection(L"General");
  p->AddValue(L"Imprimante", L"Bureau");
  p->EndSection();
  TFApercu* f = ouvre(rapport(1));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Imprimantes->Text(), L"Bureau");
  EXPECT_TRUE(f->Imprimer->Enabled());
  f->cancel();
  vcl::test::Traite();

  auto const r = rapport(1);
  r->setImprimante(L"Quai 9");
  f = ouvre(r);
  ASSERT_NE(f, nullptr);
  // A report that names its own printer does not fall back to the general one, even when its own
  // printer is not installed.
  EXPECT_EQ(f->Imprimantes->GetItemIndex(), -1) << "the report's own printer, not installed";
  EXPECT_FALSE(f->Imprimer->Enabled());
  f->cancel();
  vcl::test::Traite();
}

// --------------------------------------------------------------- settings

class ParametresImpression : public Apercu {
 protected:
  TFPI* ouvre(boost::shared_ptr<EtatVCL> const& r) {
    zyl::ihm::ParamImpression(r, parent_.get());
    vcl::test::Traite();
    return zyl::test::derniere<TFPI>();
  }
  // xmllint prints the string value of the path with a trailing newline, which is trimmed so
  // comparisons use the bare text.
  std::string xpath(fs::path const& fichier, std::string const& chemin) {
    std::string valeur = zyl::test::lance({"xmllint", "--xpath", "string(" + chemin + ")", fichier.string()});
    while (!valeur.empty() && valeur.back() == '\n') valeur.pop_back();
    return valeur;
  }
};

TEST_F(ParametresImpression, CopiesAreAtLeastOneAndAPrinterMustBeChosen) {
  montreParent();
  auto const r = rapport(1);
  r->setNbCopies(3);
  TFPI* f = ouvre(r);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(parent_->Enabled());
  // The form shows the report's own values, 3 copies and A5's 148 × 210, not the form's defaults.
  EXPECT_EQ(f->TxtNbCopies->GetValue(), 3);
  EXPECT_EQ(f->TxtLargeur->GetValue(), 148);
  EXPECT_EQ(f->TxtHauteur->GetValue(), 210);
  EXPECT_EQ(f->Imprimantes->GetItemIndex(), -1);
  f->TxtNbCopies->SetText(L"0");
  // Setting "0" fires OnChange, which raises the count to 1.
  EXPECT_EQ(f->TxtNbCopies->GetValue(), 1);
  vcl::test::Traite();
  if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(f, fs::path(d) / "parametres.png");

  f->Imprimer->Click();
  vcl::test::Traite();
  auto* message = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Titre->Caption(), L"Erreur");
  EXPECT_EQ(message->LblMessage->Caption(), L"Vous devez choisir une imprimante.");
  message->validate();
  vcl::test::Traite();
  // After the error message is dismissed, the settings form is still open.
  EXPECT_TRUE(f->Visible());
  f->cancel();
  vcl::test::Traite();
  EXPECT_TRUE(parent_->Enabled());
}

TEST_F(ParametresImpression, ValidationWritesTheSettingsIntoTheDefinition) {
  fs::path const fichier = dossier_.chemin() / "journal.xml";
  auto const r = rapport(1);
  r->Sauve(fichier.wstring());
  TFPI* f = ouvre(r);
  ASSERT_NE(f, nullptr);
  f->Imprimantes->SetItemIndex(f->Imprimantes->GetItems()->IndexOf(L"Bureau"));
  f->TxtNbCopies->SetText(L"2");
  f->TxtLargeur->SetText(L"100");
  f->TxtHauteur->SetText(L"150");
  f->Imprimer->Click();
  vcl::test::Traite();
  // A successful write closes the form, so no visible TFPI remains.
  EXPECT_EQ(zyl::test::derniere<TFPI>(), nullptr);
  EXPECT_EQ(r->getImprimante(), L"Bureau");
  EXPECT_EQ(xpath(fichier, "//Parametres/Imprimante"), "Bureau");
  EXPECT_EQ(xpath(fichier, "//Parametres/NbCopies"), "2");
  EXPECT_DOUBLE_EQ(std::stod(xpath(fichier, "//Parametres/Largeur")), 100);
  EXPECT_DOUBLE_EQ(std::stod(xpath(fichier, "//Parametres/Hauteur")), 150);
  EXPECT_TRUE(pdfs().empty());
}

// The settings open over a report read from its file while another
// program stores its copies and its title there: the printer chosen and the
// height changed go into the file, the rest stays as the other program
// left it.
TEST_F(ParametresImpression, ValidationKeepsWhatAnotherProgramStoredMeanwhile) {
  fs::path const fichier = dossier_.chemin() / "journal.xml";
  // The report below is read back from this file, so ecritReglages merges into the file instead of
  // saving the report whole.
  rapport(1)->Sauve(fichier.wstring());
  auto const r = boost::make_shared<EtatVCL>(fichier.wstring(), nullptr);
  TFPI* f = ouvre(r);
  ASSERT_NE(f, nullptr);
  {
    // Runs after the form has recorded its shown values, as another program writing to the file
    // meanwhile would.
    zyl::params::ParamXml autre;
    autre.Load(fichier.wstring());
    autre.StartSection(L"Parametres");
    autre.AddValue(L"NbCopies", L"4");
    autre.AddValue(L"Titre", L"Journal du quai");
    autre.EndSection();
    autre.Save();
  }
  f->Imprimantes->SetItemIndex(f->Imprimantes->GetItems()->IndexOf(L"Bureau"));
  f->TxtHauteur->SetText(L"150");
  f->Imprimer->Click();
  vcl::test::Traite();
  EXPECT_EQ(zyl::test::derniere<TFPI>(), nullptr);
  EXPECT_EQ(xpath(fichier, "//Parametres/Imprimante"), "Bureau");
  EXPECT_DOUBLE_EQ(std::stod(xpath(fichier, "//Parametres/Hauteur")), 150);
  EXPECT_DOUBLE_EQ(std::stod(xpath(fichier, "//Parametres/Largeur")), 148);
  // Copies were left as shown, so the form writes no NbCopies key and the other program's 4 stays.
  EXPECT_EQ(xpath(fichier, "//Parametres/NbCopies"), "4");
  EXPECT_EQ(xpath(fichier, "//Parametres/Titre"), "Journal du quai");
  EXPECT_EQ(xpath(fichier, "//Bande0/texte/NomChamp"), "texte") << "the layout stays";
}

// ---------------------------------------------------------------- printing

TEST_F(ParametresImpression, AnUnknownPrinterOpensTheSettingsAndAKnownOnePrints) {
  montreParent();
  auto const r = rapport(3);
  // "Quai 9" is not a known printer, so printing raises BadPrinter and the helper opens the
  // settings instead.
  zyl::ihm::GereImpressions::Imprime(parent_.get(), r, L"Quai 9");
  vcl::test::Traite();
  TFPI* f = zyl::test::derniere<TFPI>();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(parent_->Enabled());
  f->cancel();
  vcl::test::Traite();
  EXPECT_TRUE(pdfs().empty());

  zyl::ihm::GereImpressions::Imprime(parent_.get(), r, L"Bureau");
  vcl::test::Traite();
  ASSERT_EQ(pdfs().size(), 1u);
  // Row 3 is on the second page, so finding its text shows that both pages were printed.
  std::string const texte = zyl::test::textePdf(pdfs().front());
  EXPECT_THAT(texte, ::testing::HasSubstr("Colis numéro 3"));
  EXPECT_EQ(zyl::test::derniere<zyl::ihm::CadreFiche>(), nullptr);
}

TEST_F(ParametresImpression, AReportThatCannotBePaginatedShowsWhy) {
  // A 300 mm band cannot fit on a 210 mm page, so the report cannot be split into pages.
  auto const r = rapport(1, 300);
  zyl::ihm::GereImpressions::Imprime(nullptr, r, L"Bureau");
  vcl::test::Traite();
  auto* message = zyl::test::derniere<TFZYLMessage>();
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Titre->Caption(), L"Impossible d'imprimer");
  EXPECT_FALSE(message->LblMessage->Caption().empty());
  message->validate();
  vcl::test::Traite();
  EXPECT_TRUE(pdfs().empty());
}

TEST_F(ParametresImpression, AShapeThatFailsOnlyReachesTheLog) {
  auto const r = rapport(1);
  // The bar code reads the row's text; failing to draw it is only logged, and the page still
  // prints.
  auto* code = zyl::test::ajoute<zyl::etats::BarCode>(r->Bande(0), L"ean", 10, 30);
  code->setTailleEnMM(40, 10);
  code->ReadLine(L"texte");
  code->setTypeCB(L"EAN");
  zyl::ihm::GereImpressions::Imprime(nullptr, r, L"Bureau");
  vcl::test::Traite();
  EXPECT_EQ(zyl::test::derniere<zyl::ihm::CadreFiche>(), nullptr);
  EXPECT_TRUE(journal.contient(L"ERREUR Exception levée lors du dessin de la forme ean(bande Bande0)"));
  ASSERT_EQ(pdfs().size(), 1u);
}

TEST_F(ParametresImpression, TheBaseFormsPrintThroughTheSameHelper) {
  auto* fiche = new TFicheZYL(nullptr);
  fiche->Show();
  vcl::test::Traite();
  // The base form's Imprime goes through GereImpressions, so an unknown printer opens the settings
  // over this form and disables it.
  fiche->Imprime(rapport(1), L"Quai 9");
  vcl::test::Traite();
  TFPI* f = zyl::test::derniere<TFPI>();
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(fiche->Enabled());
  f->cancel();
  vcl::test::Traite();
  EXPECT_TRUE(fiche->Enabled());
  fiche->Imprime(rapport(2), L"Bureau");
  EXPECT_EQ(pdfs().size(), 1u);
  fiche->cancel();
  vcl::test::Traite();
}

}  // namespace
