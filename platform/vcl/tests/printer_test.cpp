// The printer with virtual PDF printers only (CUPS_SERVER is a socket
// nobody listens on): the list, jobs as PDF files that poppler reads, paper
// sizes from the device mode, Abort, and a Code 128 printed at 600 dpi that
// a bar-code reader decodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "AppliTest.h"
#include "Code128.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/Printer.h"
#include "vcl/system/Strings.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Horloge.h"
#include "zylwin/text.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

class Impression : public ::testing::Test {
 protected:
  void SetUp() override {
    quai = dossier.chemin() / "quai2";
    archives = dossier.chemin() / "archives";
    ::setenv("ZYL_PDF_PRINTERS", ("Quai 2=" + quai.string() + ";Archives=" + archives.string()).c_str(), 1);
    ::unsetenv("ZYL_PDF_DIR");
  }
  void TearDown() override { ::unsetenv("ZYL_PDF_PRINTERS"); }

  // The PDF files of a folder.
  static std::vector<fs::path> pdfs(const fs::path& d) {
    std::vector<fs::path> r;
    if (!fs::exists(d)) return r;
    for (const auto& e : fs::directory_iterator(d)) {
      if (e.path().extension() == ".pdf") r.push_back(e.path());
    }
    return r;
  }

  // Spool files left in the temporary folder.
  static int spoolsRestants() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
      const std::string nom = e.path().filename().string();
      if (nom.rfind("zyl", 0) == 0 && e.path().extension() == ".pdf") ++n;
    }
    return n;
  }

  zyl::test::DossierTemporaire dossier{"vclimp"};
  fs::path quai, archives;
};

bool popplerDisponible() { return test::programmeDisponible("pdfinfo") && test::programmeDisponible("pdftotext"); }

using zyl::test::InfosPdf;
InfosPdf infos(const fs::path& pdf) { return zyl::test::infosPdf(pdf); }

TEST_F(Impression, WithoutCupsOnlyTheVirtualPrintersAreListed) {
  TPrinter p;
  TStrings* noms = p.Printers();
  ASSERT_EQ(noms->Count(), 2) << noms->Text().size();
  EXPECT_EQ(noms->Strings(0), L"Quai 2");
  EXPECT_EQ(noms->Strings(1), L"Archives");
  EXPECT_EQ(p.PrinterIndex(), 0);  // the first virtual printer is the default
  EXPECT_EQ(p.IndexOf(L"ARCHIVES"), 1);
  EXPECT_EQ(p.IndexOf(L"Quai 3"), -1);
  EXPECT_THROW(p.SetPrinterIndex(2), EPrinter);
  EXPECT_EQ(Printer(), Printer());  // one per process

  ::unsetenv("ZYL_PDF_PRINTERS");
  ::setenv("ZYL_PDF_DIR", dossier.chemin().c_str(), 1);
  TPrinter seul;
  ASSERT_EQ(seul.Printers()->Count(), 1);
  EXPECT_EQ(seul.Printers()->Strings(0), L"PDF");
  wchar_t device[256], driver[256], port[256];
  THandle mode = nullptr;
  seul.GetPrinter(device, driver, port, mode);
  EXPECT_EQ(std::wstring(port), dossier.chemin().wstring());
  ::unsetenv("ZYL_PDF_DIR");
}

TEST_F(Impression, TwoPageA4JobGivesTwoA4PagesWithTheirTexts) {
  zyl::test::HorlogeFixe horloge("2024-06-03 14:05:09");
  TPrinter p;
  p.SetPrinterIndex(p.IndexOf(L"Quai 2"));
  p.SetTitle(L"Journal 12/03");
  p.SetCopies(1);
  // The page before the job as during it: millimetres at 600 dpi, each side
  // rounded to the nearest pixel.
  EXPECT_EQ(p.PageWidth(), 4961);
  EXPECT_EQ(p.PageHeight(), 7016);
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  TCanvas* c = p.Canvas();
  const struct {
    int index, valeur;
  } caps[] = {{LOGPIXELSX, 600}, {LOGPIXELSY, 600}, {PHYSICALOFFSETX, 0}, {PHYSICALOFFSETY, 0},
              {TECHNOLOGY, DT_RASPRINTER}, {SHADEBLENDCAPS, 0}, {RASTERCAPS, 10889}};
  for (const auto& k : caps) EXPECT_EQ(c->DeviceCaps(k.index), k.valeur) << "index " << k.index;
  // The paper at 600 dpi: 210 x 297 mm.
  EXPECT_EQ(c->DeviceCaps(PHYSICALWIDTH), 4961);
  EXPECT_EQ(c->DeviceCaps(PHYSICALHEIGHT), 7016);
  EXPECT_EQ(c->DeviceCaps(HORZRES), c->DeviceCaps(PHYSICALWIDTH));
  EXPECT_EQ(c->DeviceCaps(VERTRES), c->DeviceCaps(PHYSICALHEIGHT));
  EXPECT_EQ(p.PageWidth(), c->DeviceCaps(HORZRES));
  EXPECT_EQ(c->Pixels(10, 10), -1);

  c->Font()->SetName(L"Arial");
  c->Font()->SetSize(8);
  EXPECT_EQ(c->Font()->Height(), -67);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(600, 600, L"Lettre de voiture LV2024");
  c->Rectangle(600, 800, 1800, 1000);
  p.NewPage();
  EXPECT_EQ(p.PageNumber(), 2);
  c->Font()->SetSize(12);
  c->TextOut(600, 600, L"Deuxième page");
  p.EndDoc();
  EXPECT_FALSE(p.Printing());

  const fs::path attendu = quai / "Journal 12_03_20240603140509_1.pdf";
  ASSERT_TRUE(fs::exists(attendu)) << "files: " << pdfs(quai).size();
  EXPECT_EQ(p.LastOutputFile(), attendu.wstring());
  EXPECT_EQ(spoolsRestants(), 0);
  if (!popplerDisponible()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";
  const InfosPdf i = infos(attendu);
  EXPECT_EQ(i.pages, 2);
  EXPECT_EQ(i.largeur, 595);
  EXPECT_EQ(i.hauteur, 842);
  const std::string texte = zyl::test::textePdf(attendu);
  EXPECT_NE(texte.find("Lettre de voiture LV2024"), std::string::npos) << texte;
  EXPECT_NE(texte.find("Deuxième page"), std::string::npos) << texte;

  // A second job in the same second gets the next number.
  p.BeginDoc();
  p.EndDoc();
  EXPECT_TRUE(fs::exists(quai / "Journal 12_03_20240603140509_2.pdf"));
}

// A title from data, however long: the job is delivered under a name the
// file system holds (cut between two characters), the text inside; a font
// size set before the job prints at its point size.
TEST_F(Impression, ALongAccentedTitleNeverLosesTheJob) {
  zyl::test::HorlogeFixe horloge("2024-06-03 14:05:09");
  std::wstring titre;
  for (int i = 0; i < 100; ++i) titre += L"Éé/";
  ASSERT_EQ(titre.size(), 300u);
  TPrinter p;
  p.SetPrinterIndex(p.IndexOf(L"Quai 2"));
  p.SetTitle(titre);
  TCanvas* c = p.Canvas();
  c->Font()->SetName(L"Arial");
  c->Font()->SetSize(10);
  p.BeginDoc();
  EXPECT_EQ(c->Font()->Size(), 10);
  EXPECT_EQ(c->Font()->Height(), -83);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(600, 600, L"Bordereau de départ");
  p.EndDoc();

  const std::vector<fs::path> fichiers = pdfs(quai);
  ASSERT_EQ(fichiers.size(), 1u);
  EXPECT_EQ(p.LastOutputFile(), zylwin::nomSystemeVersWide(fichiers[0].string()));
  const std::string nom = fichiers[0].filename().string();
  EXPECT_LE(nom.size(), 255u);
  EXPECT_EQ(nom.rfind("\xC3\x89\xC3\xA9_\xC3\x89", 0), 0u) << nom;
  EXPECT_NE(nom.find("_20240603140509_1.pdf"), std::string::npos) << nom;
  EXPECT_EQ(spoolsRestants(), 0);
  if (!popplerDisponible()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";
  const std::string texte = zyl::test::textePdf(fichiers[0]);
  EXPECT_NE(texte.find("Bordereau de départ"), std::string::npos) << texte;
}

// The font is set at another density before the job (a screen's): the job
// prints it at its size in points, not at its height in the screen's
// pixels, which would make 8 points about 1.
TEST_F(Impression, TheFontKeepsItsPointSizeWhenTheJobChangesItsDensity) {
  const struct {
    int hauteur;  // at 96 dpi
    int points, hauteurImprimee;
  } cas[] = {
      {-11, 8, -67},   // 8 points
      {-16, 12, -100},  // 12 points
      {14, -11, 92},   // a cell height: the same size, as a cell
      {0, 0, 0},       // no size: the default
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.hauteur);
    TPrinter p;
    p.SetPrinterIndex(p.IndexOf(L"Quai 2"));
    TFont* police = p.Canvas()->Font();
    police->SetPixelsPerInch(96);
    police->SetHeight(k.hauteur);
    EXPECT_EQ(police->Size(), k.points);
    p.BeginDoc();
    EXPECT_EQ(police->PixelsPerInch(), 600);
    EXPECT_EQ(police->Size(), k.points);
    EXPECT_EQ(police->Height(), k.hauteurImprimee);
    p.Abort();
  }
}

TEST_F(Impression, PaperFromTheDeviceModeAsTheReportDeviceEditsIt) {
  if (!popplerDisponible()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";
  const struct {
    const wchar_t* quoi;
    std::uint32_t champs;
    short code, largeur, longueur, orientation;
    double l, h;  // whole points, as the PDF holds them
  } cas[] = {
      {L"label USER 100 x 150 mm", DM_COPIES | DM_PAPERLENGTH | DM_PAPERWIDTH, 9, 1000, 1500, DMORIENT_PORTRAIT, 283, 425},
      {L"A4", DM_COPIES | DM_PAPERSIZE, DMPAPER_A4, 0, 0, DMORIENT_PORTRAIT, 595, 842},
      {L"A4_TRANSVERSE comes out landscape", DM_COPIES | DM_PAPERSIZE | DM_ORIENTATION, DMPAPER_A4_TRANSVERSE, 0, 0,
       DMORIENT_LANDSCAPE, 842, 595},
      {L"A4_ROTATED is A4 turned", DM_COPIES | DM_PAPERSIZE, DMPAPER_A4_ROTATED, 0, 0, DMORIENT_PORTRAIT, 842, 595},
      {L"A6", DM_COPIES | DM_PAPERSIZE, DMPAPER_A6, 0, 0, DMORIENT_PORTRAIT, 297, 420},
      {L"LETTER", DM_COPIES | DM_PAPERSIZE, DMPAPER_LETTER, 0, 0, DMORIENT_PORTRAIT, 612, 792},
      {L"a code without size takes the record's", DM_COPIES | DM_PAPERSIZE, 48, 1000, 1500, DMORIENT_PORTRAIT, 283,
       425},
      {L"a code without size nor record is A4", DM_COPIES | DM_PAPERSIZE, 48, 0, 0, DMORIENT_PORTRAIT, 595, 842},
  };
  for (const auto& k : cas) {
    TPrinter p;
    p.SetTitle(k.quoi);
    wchar_t device[256], driver[256], port[256];
    THandle h = nullptr;
    p.GetPrinter(device, driver, port, h);
    auto* mode = static_cast<DEVMODEW*>(h);
    mode->dmCopies = 1;
    mode->dmPaperSize = k.code;
    mode->dmPaperWidth = k.largeur;
    mode->dmPaperLength = k.longueur;
    mode->dmOrientation = k.orientation;
    mode->dmFields = k.champs;
    p.SetPrinter(device, driver, port, h);
    p.BeginDoc();
    p.Canvas()->Rectangle(0, 0, 100, 100);
    p.EndDoc();
    const InfosPdf i = infos(fs::path(p.LastOutputFile()));
    EXPECT_EQ(i.pages, 1) << std::wstring(k.quoi).size();
    EXPECT_NEAR(i.largeur, k.l, 0.01) << std::wstring(k.quoi).size();
    EXPECT_NEAR(i.hauteur, k.h, 0.01) << std::wstring(k.quoi).size();
  }
}

TEST_F(Impression, AbortLeavesNoFile) {
  TPrinter p;
  p.SetTitle(L"EAN");
  p.Abort();  // no job: nothing happens
  p.BeginDoc();
  p.Canvas()->TextOut(100, 100, L"jamais imprimé");
  p.NewPage();
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  EXPECT_TRUE(pdfs(quai).empty());
  EXPECT_EQ(spoolsRestants(), 0);
  EXPECT_THROW(p.NewPage(), EPrinter);
  EXPECT_THROW(p.EndDoc(), EPrinter);
  EXPECT_THROW(p.Canvas()->TextOut(0, 0, L"x"), EInvalidOperation);
}

TEST_F(Impression, UndeliverableJobFailsAndLeavesNoSpoolFile) {
  // The printer's folder cannot be made: a file holds its name.
  fs::create_directories(dossier.chemin());
  std::ofstream(quai.string()) << "occupé";
  TPrinter p;
  p.BeginDoc();
  EXPECT_THROW(p.EndDoc(), EPrinter);
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(spoolsRestants(), 0);
}

TEST_F(Impression, Code128PrintedAt600DpiIsDecoded) {
  if (!popplerDisponible() || !test::programmeDisponible("pdftoppm") || !test::programmeDisponible("zbarimg")) {
    GTEST_SKIP() << "poppler-utils and zbar-tools are not installed (scripts/setup installs them)";
  }
  TPrinter p;
  wchar_t device[256], driver[256], port[256];
  THandle h = nullptr;
  p.GetPrinter(device, driver, port, h);
  auto* mode = static_cast<DEVMODEW*>(h);
  mode->dmPaperWidth = 1000;  // a 100 x 50 mm label
  mode->dmPaperLength = 500;
  mode->dmFields = DM_COPIES | DM_PAPERLENGTH | DM_PAPERWIDTH;
  p.SetPrinter(device, driver, port, h);
  p.SetTitle(L"Etiquette");
  p.BeginDoc();
  TCanvas* c = p.Canvas();
  c->Pen()->SetColor(clBlack);
  c->Brush()->SetColor(clBlack);
  // Modules of 5 pixels (0.21 mm) after a 10-module quiet zone, bars 15 mm high.
  const int module = 5;
  int x = 200;
  bool barre = true;
  for (const char* l = test::largeursCode128; *l != '\0'; ++l) {
    const int largeur = (*l - '0') * module;
    if (barre) c->Rectangle(x, 300, x + largeur, 300 + 354);
    x += largeur;
    barre = !barre;
  }
  p.EndDoc();

  const fs::path pdf(p.LastOutputFile());
  const fs::path png = dossier.chemin() / "etiquette";
  int code = -1;
  test::lance({"pdftoppm", "-r", "300", "-gray", "-png", "-singlefile", pdf.string(), png.string()}, &code);
  ASSERT_EQ(code, 0);
  const std::string lu = test::lance({"zbarimg", "--quiet", "--raw", png.string() + ".png"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lu, std::string(test::texteCode128) + "\n");
}

}  // namespace
