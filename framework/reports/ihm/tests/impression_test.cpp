// Printing reports on the virtual PDF printers: the printer's choice, the
// paper, the pages and texts of the PDF, a label's bar codes read back at
// 300 dpi, and the failures that leave no job behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "Dessins.h"
#include "Etiquette.h"
#include "vcl/graphics/Printer.h"
#include "zyl/chemins.h"
#include "zyl/etats/EcranPrinter.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/except.h"
#include "zyl/params/parametres.h"
#include "zyl/test/JournalDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

using namespace zyl::etats;
using zyl::test::erreur;
namespace fs = std::filesystem;

// Records the text of every message the report sends its observer, in order of arrival; progress
// and cancellation are ignored. Message is const, so the list it fills is mutable.
class Messages : public zyl::observateur {
 public:
  void Message(zyl::MsgObs const& m) const override { recus.push_back(m.texte); }
  void Avancement(int) override {}
  void Annule() override {}
  mutable std::vector<std::wstring> recus;
};

// Each test gets a temporary folder with one sub-folder per virtual printer. Printing to "Bureau"
// or "Etiquettes" leaves its PDF in "bureau" or "etiquettes", which pdfs and seulPdf then inspect.
class Impression : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before anything is printed when the PDF tools are missing.
    ASSERT_TRUE(zyl::test::outilsPdfDisponibles());
    fs::create_directories(dossier.chemin() / "bureau");
    fs::create_directories(dossier.chemin() / "etiquettes");
    // The variable lists printers as "Name=folder" pairs separated by semicolons, here two
    // printers each mapped to its own sub-folder.
    std::string const imprimantes = "Bureau=" + (dossier.chemin() / "bureau").string() +
                                    ";Etiquettes=" + (dossier.chemin() / "etiquettes").string();
    ::setenv("ZYL_PDF_PRINTERS", imprimantes.c_str(), 1);
    // Refreshed after the variable is set, so the printer list read by the tests is the one just
    // declared.
    vcl::Printer()->Refresh();
  }
  // ImprimanteDuFichierDeParametres loads parameters and initialises paths; resetting both here
  // keeps them from reaching the next test.
  void TearDown() override {
    zyl::params::Parametres::reinitialisePourTest();
    zyl::chemins::reinitialisePourTest();
  }

  // The PDFs a printer's folder holds.
  std::vector<fs::path> pdfs(std::string const& imprimante) const {
    std::vector<fs::path> trouves;
    // Only the folder's own entries with a ".pdf" extension count; sub-folders are not searched.
    for (auto const& f : fs::directory_iterator(dossier.chemin() / imprimante))
      if (f.path().extension() == ".pdf") trouves.push_back(f.path());
    return trouves;
  }
  // Expects exactly one PDF. On none, the failed check is recorded and an empty path is returned
  // rather than reading front() of an empty vector.
  fs::path seulPdf(std::string const& imprimante) const {
    std::vector<fs::path> const p = pdfs(imprimante);
    EXPECT_EQ(p.size(), 1u);
    return p.empty() ? fs::path() : p.front();
  }

  // A report of `lignes` rows, one band of `hauteur` mm per row holding the
  // row's text.
  std::unique_ptr<EtatVCL> rapport(double largeur, double hauteurPage, std::wstring const& format, int lignes,
                                   double hauteur = 100) {
    // The empty file name builds the report in memory; the fixture's observer collects its
    // messages.
    auto r = std::make_unique<EtatVCL>(L"", &messages);
    r->setLargeurEnMM(largeur);
    r->setHauteurEnMM(hauteurPage);
    r->setFormatPapier(format);
    r->setTitre(L"Journal");
    std::vector<zyl::test::VueMemoire::Ligne> rangees;
    // Row i holds "Colis numéro i", counting from 1, in the single column "texte" of the view.
    for (int i = 0; i < lignes; ++i) rangees.push_back({zyl::Variant(L"Colis numéro " + std::to_wstring(i + 1))});
    r->SetVue(zyl::test::vue({L"texte"}, rangees));
    bande& b = r->AjouteBandeNormale(L"Bande0");
    b.setHauteurEnMM(hauteur);
    // The text object sits 10 mm from the band's top-left corner, 150 x 10 mm in 12 pt Arial, and
    // shows the column "texte" of each row.
    auto* t = zyl::test::ajoute<ObjText>(b, L"texte", 10, 10);
    t->setTailleEnMM(150, 10);
    t->setFont(police(L"Arial", 12, 0));
    t->ReadLine(L"texte");
    return r;
  }

  zyl::test::DossierTemporaire dossier;
  Messages messages;
};

// True when any line contains the piece anywhere in it, not only when a line equals it.
bool contient(std::vector<std::wstring> const& lignes, std::wstring const& morceau) {
  return std::any_of(lignes.begin(), lignes.end(),
                     [&](std::wstring const& l) { return l.find(morceau) != std::wstring::npos; });
}

TEST_F(Impression, DeuxPagesA4) {
  zyl::test::JournalDeTest journal;
  // Four bands of 100 mm on a 297 mm page: two fit (200 mm) and a third would need 300 mm, so four
  // rows make two pages.
  auto const r = rapport(210, 297, L"A4", 4);
  r->Imprime(L"Bureau");
  EXPECT_FALSE(vcl::Printer()->Printing());
  fs::path const pdf = seulPdf("bureau");
  zyl::test::InfosPdf const infos = zyl::test::infosPdf(pdf);
  EXPECT_EQ(infos.pages, 2);
  // A4 in points at 72 per inch: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9.
  EXPECT_NEAR(infos.largeur, 595, 1);
  EXPECT_NEAR(infos.hauteur, 842, 1);
  std::string const texte = zyl::test::textePdf(pdf);
  for (std::string const t : {"Colis numéro 1", "Colis numéro 2", "Colis numéro 4"})
    EXPECT_NE(texte.find(t), std::string::npos) << t << " in " << texte;
  // The first page break after row 1 is also the first after row 2, so both rows are on the same
  // page.
  EXPECT_EQ(texte.find("\f", texte.find("Colis numéro 1")), texte.find("\f", texte.find("Colis numéro 2")));
  // rfind from position 0 checks a prefix: the file name starts with the report's title "Journal".
  EXPECT_NE(fs::path(pdf).filename().string().rfind("Journal_", 0), std::string::npos);

  auto const lignes = journal.lignes();
  EXPECT_TRUE(contient(lignes, L"INFO Caractéristiques du périphérique de rendu de l'état : Technologie = "
                               L"DT_RASPRINTER, résolution horizontale = 600 dpi, résolution verticale = 600 dpi, "
                               L"offsetX = 0, offsetY = 0, hauteur de la page en px = "))
      << journal.brut();
  EXPECT_TRUE(journal.contient(L"DEBUG Impression sur format de papier A4."));
  EXPECT_TRUE(journal.contient(L"INFO Impression de  sur l'imprimante Bureau"));
  // The first message names the printer chosen for the job.
  EXPECT_EQ(messages.recus.at(0), L"Choix de Bureau");
}

TEST_F(Impression, FormatsDePapier) {
  struct Cas {
    wchar_t const* format;
    double largeur, hauteur;  // the report's page, mm
    double ptL, ptH;          // the PDF's page, points
  };
  // 100 x 150 mm gives 100 / 25.4 * 72 = 283.5 and 425.2 points. "a4" in lower case and the empty
  // name end up on the same custom page as "USER".
  for (Cas const c : {Cas{L"USER", 100, 150, 283, 425}, Cas{L"A4_TRANSVERSE", 297, 210, 842, 595},
                      Cas{L"a4", 100, 150, 283, 425}, Cas{L"", 100, 150, 283, 425}}) {
    SCOPED_TRACE(zylwin::wideVersUtf8(c.format));
    zyl::test::JournalDeTest journal;
    auto const r = rapport(c.largeur, c.hauteur, c.format, 1);
    r->Imprime(L"Etiquettes");
    fs::path const pdf = seulPdf("etiquettes");
    zyl::test::InfosPdf const infos = zyl::test::infosPdf(pdf);
    EXPECT_EQ(infos.pages, 1);
    EXPECT_NEAR(infos.largeur, c.ptL, 1);
    EXPECT_NEAR(infos.hauteur, c.ptH, 1);
    if (c.largeur == 100) {
      // The custom size is logged in tenths of a millimetre: 100 mm is 1000, 150 mm is 1500.
      EXPECT_TRUE(journal.contient(L"DEBUG Impression sur format de papier personnalisé. Largeur : 1000, hauteur 1500"));
    }
    fs::remove(pdf);
  }
}

TEST_F(Impression, ModeDuPeripherique) {
  vcl::TPrinter* const p = vcl::Printer();
  int const index = p->IndexOf(L"Bureau");
  {
    // Constructing the device starts a print job on the printer at that index, with three copies
    // and A4 (GDI code 9).
    EcranPrinter e(index, 210, 297, L"A4", 3);
    EXPECT_EQ(e.nomImprimante(), L"Bureau");
    EXPECT_TRUE(p->Printing());
    vcl::DEVMODEW const* mode = p->DeviceMode();
    EXPECT_EQ(mode->dmCopies, 3);
    EXPECT_EQ(mode->dmPaperSize, 9);
    EXPECT_EQ(mode->dmFields, vcl::DM_COPIES | vcl::DM_PAPERSIZE);
    struct Cas {
      wchar_t const* nom;
      int code;
    };
    // Paper names are matched case-sensitively; any name not known, "a4" and the empty one
    // included, gives 256, the custom size.
    for (Cas const c : {Cas{L"LETTER", 1}, Cas{L"A3", 8}, Cas{L"A4", 9}, Cas{L"A5", 11}, Cas{L"A4_TRANSVERSE", 55},
                        Cas{L"A2", 66}, Cas{L"A6", 70}, Cas{L"PENV_10_ROTATED", 118}, Cas{L"USER", 256},
                        Cas{L"a4", 256}, Cas{L"", 256}, Cas{L"RIEN_TRANSVERSE", 256}})
      EXPECT_EQ(e.NumeroGDI(c.nom), c.code) << zylwin::wideVersUtf8(c.nom);
  }
  // Each block's job is aborted before the next device is built, so every block starts a fresh job
  // and no PDF is ever written (checked at the end).
  p->Abort();
  {
    EcranPrinter e(index, 100, 150, L"RIEN_TRANSVERSE", 1);
    vcl::DEVMODEW const* mode = p->DeviceMode();
    // A custom size sets width and length in tenths of a millimetre instead of a paper code.
    EXPECT_EQ(mode->dmFields, vcl::DM_COPIES | vcl::DM_PAPERLENGTH | vcl::DM_PAPERWIDTH);
    EXPECT_EQ(mode->dmPaperWidth, 1000);
    EXPECT_EQ(mode->dmPaperLength, 1500);
  }
  p->Abort();
  {
    EcranPrinter e(index, 297, 210, L"A4_TRANSVERSE", 1);
    vcl::DEVMODEW const* mode = p->DeviceMode();
    // A "_TRANSVERSE" paper also sets the landscape orientation.
    EXPECT_EQ(mode->dmFields, vcl::DM_COPIES | vcl::DM_PAPERSIZE | vcl::DM_ORIENTATION);
    EXPECT_EQ(mode->dmOrientation, vcl::DMORIENT_LANDSCAPE);
    EXPECT_EQ(mode->dmPaperSize, 55);
  }
  p->Abort();
  EXPECT_TRUE(pdfs("bureau").empty());
}

TEST_F(Impression, EtiquetteLueA300Dpi) {
  zyl::test::JournalDeTest journal;
  EtatVCL r(L"", nullptr);
  zyl::test::etiquette(r, zyl::test::logo(dossier.chemin()), true);
  r.setFormatPapier(L"USER");
  r.Imprime(L"Etiquettes");
  fs::path const pdf = seulPdf("etiquettes");
  // The PDF is rasterised at 300 dpi and its symbols decoded; both lists are sorted because only
  // their contents, not their order, are compared.
  std::vector<std::string> lus = zyl::test::decodePdf(pdf, 300);
  std::vector<std::string> attendus = zyl::test::symbolesEtiquette();
  std::sort(lus.begin(), lus.end());
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(lus, attendus);
  // The unknown symbology and the QR box too small are logged; the rest of
  // the label is printed.
  EXPECT_TRUE(journal.contient(L"ERREUR Exception levée lors du dessin de la forme ean(bande Bande0)"));
  EXPECT_TRUE(journal.contient(L"ERREUR Exception levée lors du dessin de la forme qrpetit(bande Bande0)"));
  EXPECT_NE(zyl::test::textePdf(pdf).find("Transports Zyl"), std::string::npos);
}

// A definition that totals a column of dates: the sum is the framework's
// error, logged at each row, and the job goes on to its last row and its
// PDF.
TEST_F(Impression, UneSommeDeDatesEstJournaliseeEtLImpressionContinue) {
  // The definition is saved to XML, then loaded by a second report, so the printed report is the
  // one read back from the file.
  std::wstring const fichier = zyl::test::versWide(dossier.chemin() / "dates.xml");
  {
    EtatVCL modele(L"", nullptr);
    modele.setLargeurEnMM(210);
    modele.setHauteurEnMM(297);
    modele.setFormatPapier(L"A4");
    bande& b = modele.AjouteBandeNormale(L"Bande0");
    b.setHauteurEnMM(12);
    auto* numero = zyl::test::ajoute<ObjText>(b, L"numero", 10, 1);
    numero->setTailleEnMM(60, 8);
    numero->ReadLine(L"numero");
    auto* quand = zyl::test::ajoute<ObjText>(b, L"quand", 80, 1);
    quand->setTailleEnMM(60, 8);
    quand->ReadLine(L"datecloture");
    // The total accumulates the form "quand", which shows the date column, so each row adds a date
    // to the sum.
    auto* total = zyl::test::ajoute<Accumulate>(b, L"total", 150, 1);
    total->setTailleEnMM(40, 8);
    total->setFormName(L"quand");
    modele.Sauve(fichier);
  }
  zyl::test::JournalDeTest journal;
  EtatVCL r(fichier, nullptr);
  std::vector<zyl::test::VueMemoire::Ligne> rangees;
  for (int i = 1; i <= 3; ++i) {
    rangees.push_back({zyl::Variant(L"Note " + std::to_wstring(i)), zyl::Variant(zyl::datetime(zyl::date(i, zyl::date::Mars, 2026), zyl::time()))});
  }
  r.SetVue(zyl::test::vue({L"numero", L"datecloture"}, rangees));
  EXPECT_NO_THROW(r.Imprime(L"Bureau"));
  EXPECT_FALSE(vcl::Printer()->Printing());
  std::string const texte = zyl::test::textePdf(seulPdf("bureau"));
  for (std::string const t : {"Note 1", "Note 2", "Note 3"}) EXPECT_NE(texte.find(t), std::string::npos) << texte;
  // One logged error per row: three rows, three errors, and no exception escapes Imprime.
  EXPECT_EQ(journal.compte(L"ERREUR Erreur : non implémenté"), 3) << journal.brut();
}

TEST_F(Impression, EchecsSansTravail) {
  // A printer the machine does not know: refused after the message.
  auto const r = rapport(210, 297, L"A4", 1);
  try {
    // An unknown printer throws BadPrinter carrying the requested name.
    r->Imprime(L"Quai 9");
    ADD_FAILURE() << "printed";
  } catch (zyl::except::BadPrinter const& e) {
    EXPECT_EQ(e.getImprimante(), L"Quai 9");
    EXPECT_STREQ(e.getTitre(), L"Mauvaise imprimante");
  }
  // The choice message is sent before the refusal, and it is the only message.
  EXPECT_EQ(messages.recus, std::vector<std::wstring>{L"Choix de Quai 9"});
  EXPECT_FALSE(vcl::Printer()->Printing());

  // A band taller than the page: the job is aborted.
  auto const haut = rapport(100, 150, L"USER", 1, 200);
  EXPECT_EQ(erreur([&] { haut->Imprime(L"Bureau"); }).rfind(L"Impossible d'imprimer | ", 0), 0u);
  EXPECT_FALSE(vcl::Printer()->Printing());
  // Neither printer folder holds a PDF after the aborted job.
  EXPECT_TRUE(pdfs("bureau").empty());
  EXPECT_TRUE(pdfs("etiquettes").empty());
}

TEST_F(Impression, ImprimanteDuFichierDeParametres) {
  zyl::test::DossierTemporaire racine;
  racine.ecrit("conf/params.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<params.xml><General><Imprimante>Etiquettes</Imprimante></General></params.xml>\n");
  // Paths are initialised with the test folder and a separate root whose conf/params.xml names the
  // printer.
  zyl::chemins::init(zylwin::utf8VersWide(dossier.chemin().string()), zylwin::utf8VersWide(racine.chemin().string()));
  auto const r = rapport(100, 150, L"USER", 1);
  // With an empty argument and no printer set on the report, the one in the parameters file is
  // used.
  r->Imprime(L"");
  EXPECT_EQ(messages.recus.at(0), L"Choix de Etiquettes");
  EXPECT_EQ(zyl::test::infosPdf(seulPdf("etiquettes")).pages, 1);

  // The report's own printer comes before it, the argument before both.
  r->setImprimante(L"Bureau");
  r->Imprime(L"");
  EXPECT_EQ(pdfs("bureau").size(), 1u);
  r->Imprime(L"Etiquettes");
  EXPECT_EQ(pdfs("etiquettes").size(), 2u);

  // No name anywhere.
  zyl::params::Parametres::reinitialisePourTest();
  racine.ecrit("conf/params.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params.xml><General/></params.xml>\n");
  r->setImprimante(L"");
  // With no name found, the empty name leaves two spaces in the message.
  EXPECT_EQ(erreur([&] { r->Imprime(L""); }),
            L"Mauvaise imprimante | L'imprimante  n'existe pas sur ce système.");
}

}  // namespace
