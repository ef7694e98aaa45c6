// The bitmap and metafile devices: page sizes, zoom, pages owned and lent,
// saving by extension, page indexes; a label drawn on a bitmap and read
// back by zbarimg; shapes at the ends of int; the SVG metafile.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Dessins.h"
#include "Etiquette.h"
#include "vcl/graphics/Bitmap.h"
#include "zyl/etats/EcranBMP.h"
#include "vcl/graphics/Metafile.h"
#include "zyl/etats/EcranEMF.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/etats/geometric.h"
#include "zyl/except.h"
#include "zyl/test/JournalDeTest.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

using namespace zyl::etats;
using zyl::test::Encre;
using zyl::test::encre;
using zyl::test::erreur;
namespace fs = std::filesystem;

class Pages : public ::testing::Test {
 protected:
  std::wstring chemin(std::string const& nom) const {
    return zylwin::utf8VersWide((dossier.chemin() / nom).string());
  }
  std::string type(std::string const& nom) const {
    return zyl::test::lance({"file", "-b", (dossier.chemin() / nom).string()});
  }
  zyl::test::DossierTemporaire dossier;
};

TEST_F(Pages, TailleZoomEtPages) {
  zyl::test::JournalDeTest journal;
  EcranBMP e(210, 297);
  ASSERT_EQ(e.NbrBMP(), 1u);
  EXPECT_EQ(e.getBMP(0)->Width(), 793);
  EXPECT_EQ(e.getBMP(0)->Height(), 1122);
  e.Zoome(zyl::ratio(4, 3));
  e.DimsChanged();
  EXPECT_EQ(e.getBMP(0)->Width(), 1058);
  EXPECT_EQ(e.getBMP(0)->Height(), 1496);

  e.Efface();
  e.SetMargesEnMM(10, 0, 0, 0);
  e.SautDePage();
  e.SautDePage();
  EXPECT_EQ(e.NbrBMP(), 3u);
  EXPECT_EQ(e.getPageCourante(), 2);
  EXPECT_EQ(e.origine, 100);
  EXPECT_EQ(e.getBMP(2)->Width(), 1058);
  // One device line per page made.
  int lignes = 0;
  for (auto const& l : journal.lignes()) lignes += l.find(L"Caractéristiques du périphérique") != std::wstring::npos;
  EXPECT_EQ(lignes, 4);
  // The current page is the one drawn on.
  e.ChangeCouleurTrace(0);
  e.ChangeCouleurFond(0);
  e.RectangleEnMM(0, 0, 10, 10);
  EXPECT_TRUE(encre(*e.getBMP(1)).vide());
  EXPECT_FALSE(encre(*e.getBMP(2)).vide());

  EXPECT_EQ(erreur([&] { e.getBMP(3); }), L"Erreur | Page inexistante");
  EXPECT_EQ(erreur([&] { e.Libere(7); }), L"Erreur | Page inexistante");
}

TEST_F(Pages, SauveSelonLExtension) {
  EcranBMP e(50, 30);
  e.NouvellePage();
  e.ChangeCouleurTrace(255);
  e.ChangeCouleurFond(255);
  e.RectangleEnMM(0, 0, 50, 30);  // page 1 red, page 0 white
  e.Sauve(chemin("page.JPG"), 0);
  e.Sauve(chemin("page.jpegx"), 1);
  e.Sauve(chemin("page.Bmp"), 1);
  EXPECT_NE(type("page.JPG").find("JPEG image data"), std::string::npos) << type("page.JPG");
  EXPECT_NE(type("page.jpegx").find("JPEG image data"), std::string::npos);
  EXPECT_NE(type("page.Bmp").find("PC bitmap"), std::string::npos) << type("page.Bmp");
  vcl::TBitmap relu;
  relu.LoadFromFile(chemin("page.Bmp"));
  EXPECT_EQ(relu.Width(), e.getBMP(1)->Width());
  EXPECT_EQ(relu.Canvas()->Pixels(3, 3), 255);

  try {
    e.Sauve(chemin("page.png"), 0);
    ADD_FAILURE() << "png accepted";
  } catch (zyl::except::MauvaisFormat const& m) {
    EXPECT_EQ(m.getChamp(), L"Type");
    EXPECT_EQ(m.getValeur(), L"png");
    EXPECT_EQ(m.getType(), L"image");
  }
  // The only "." in a folder's name: its four characters after it.
  fs::create_directories(dossier.chemin() / "lot.bmp");
  try {
    e.Sauve(chemin("lot.bmp/page"), 0);
    ADD_FAILURE() << "no extension accepted";
  } catch (zyl::except::MauvaisFormat const& m) {
    EXPECT_EQ(m.getValeur(), L"bmp/");
  }
  EXPECT_FALSE(fs::exists(dossier.chemin() / "page.png"));
  EXPECT_EQ(erreur([&] { e.Sauve(chemin("page.bmp"), 2); }), L"Erreur | Page inexistante");
  EXPECT_EQ(erreur([&] { e.Sauve(chemin("page.bmp"), -1); }), L"Erreur | Page inexistante");
  // A page that cannot be written is an error, not a silence.
  EXPECT_EQ(erreur([&] { e.Sauve(chemin("absent/page.bmp"), 0); }),
            L"Erreur | Impossible d'écrire la page dans le fichier " + chemin("absent/page.bmp"));
  e.SauveJPEG(chemin("courante.bmp"));
  EXPECT_NE(type("courante.bmp").find("JPEG image data"), std::string::npos);
}

// A page of 100 m, or one typed in hundredths of a millimetre, is more than
// a page may hold (2^28 pixels): refused, never an empty page whose
// picture would be a 54-byte file. The device keeps its pages and still
// draws on the current one.
TEST_F(Pages, UnePageTropGrandeEstRefusee) {
  struct Cas {
    double largeur, hauteur;
    std::wstring message;
  } const cas[] = {
      {210, 100000, L"Erreur | Impossible de créer une page de 793 x 377952 pixels"},
      {21000, 29700, L"Erreur | Impossible de créer une page de 79370 x 112251 pixels"},
  };
  for (Cas const& c : cas) {
    EXPECT_EQ(erreur([&] { EcranBMP e(c.largeur, c.hauteur); }), c.message);
  }

  EcranBMP e(210, 297);
  e.Zoome(zyl::ratio(20, 1));
  EXPECT_EQ(erreur([&] { e.DimsChanged(); }), L"Erreur | Impossible de créer une page de 15874 x 22450 pixels");
  e.Zoome(zyl::ratio(1, 1));
  e.setDimensionsEnMM(210, 100000);
  EXPECT_EQ(erreur([&] { e.NouvellePage(); }), L"Erreur | Impossible de créer une page de 793 x 377952 pixels");
  EXPECT_EQ(e.NbrBMP(), 1u);
  EXPECT_EQ(e.getPageCourante(), 0);
  EXPECT_EQ(e.getBMP(0)->Width(), 793);
  EXPECT_EQ(e.getBMP(0)->Height(), 1122);
  e.ChangeCouleurTrace(0);
  e.ChangeCouleurFond(0);
  e.RectangleEnMM(10, 10, 20, 20);
  Encre const trace = encre(*e.getBMP(0));
  EXPECT_EQ(trace.gauche, 37);
  EXPECT_EQ(trace.haut, 37);
  EXPECT_EQ(trace.droite, 75);
  EXPECT_EQ(trace.bas, 75);
}

TEST_F(Pages, PagesPreteesEtLiberees) {
  auto lent = std::make_unique<vcl::TBitmap>();
  lent->SetSize(20, 20);
  {
    EcranBMP e(10, 10);
    e.setBMP(lent.get());
    EXPECT_EQ(e.getBMP(0), lent.get());
    e.ChangeCouleurTrace(0);
    e.ChangeCouleurFond(0);
    e.RectangleEnMM(0, 0, 1, 1);
    EXPECT_EQ(lent->Canvas()->Pixels(1, 1), vcl::clBlack);
    // Cleared, the device owns its pages again; the lent bitmap lives on.
    e.Efface();
    EXPECT_NE(e.getBMP(0), lent.get());
    e.setBMP(lent.get());
  }
  EXPECT_EQ(lent->Width(), 20);

  EcranBMP e(10, 10);
  e.NouvellePage();
  e.Libere(0);
  EXPECT_EQ(e.getBMP(0), nullptr);
  EXPECT_EQ(erreur([&] { e.Sauve(chemin("p.bmp"), 0); }), L"Erreur | Page inexistante");
  e.Libere(0);
  e.Libere();
  EXPECT_EQ(e.NbrBMP(), 0u);
  EXPECT_EQ(erreur([&] { e.RectangleEnMM(0, 0, 1, 1); }),
            L"Erreur | Aucune surface de dessin n'est attachée au périphérique de l'état");
  e.Efface();
  EXPECT_EQ(e.NbrBMP(), 1u);
}

TEST_F(Pages, EtiquetteLueParZbarimg) {
  ASSERT_TRUE(zyl::test::programmeDisponible("zbarimg"));
  zyl::test::JournalDeTest journal;
  zyl::test::EtatTest r;
  zyl::test::etiquette(r, zyl::test::logo(dossier.chemin()));
  EcranBMP e(100, 150);
  e.Zoome(zyl::ratio(2, 1));
  e.Efface();
  r.Affiche(e);
  ASSERT_EQ(e.NbrBMP(), 1u);
  e.Sauve(chemin("etiquette.bmp"), 0);

  std::vector<std::string> lus = zyl::test::decodeImage(dossier.chemin() / "etiquette.bmp");
  std::vector<std::string> attendus = zyl::test::symbolesEtiquette();
  std::sort(lus.begin(), lus.end());
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(lus, attendus);

  // The QR box too small for its symbol: logged with its shape, the rest
  // of the label drawn.
  EXPECT_TRUE(journal.contient(L"ERREUR Exception levée lors du dessin de la forme qrpetit(bande Bande0)"));
  vcl::TBitmap& page = *e.getBMP(0);
  // Pixels of a length at 96 dpi and zoom 2.
  auto px = [](int mm) { return mm * 100 * 2 * 960 / (100 * 254); };
  // The logo, stretched to 20 mm from (5, 108) mm: red rim, blue middle.
  EXPECT_EQ(page.Canvas()->Pixels(px(6), px(109)), vcl::clRed);
  EXPECT_EQ(page.Canvas()->Pixels(px(15), px(118)), vcl::clBlue);
  // The turned text runs up from its corner, along the right edge.
  zyl::test::Encre const fragile = encre(page, vcl::clWhite, px(95), 0, page.Width(), px(148) + 1);
  EXPECT_FALSE(fragile.vide());
  EXPECT_GT(fragile.bas - fragile.haut, 3 * (fragile.droite - fragile.gauche));
}

// A damaged definition puts shapes 200,000 km away: at a strong zoom their
// device coordinates saturate at the ends of int. The page shows what
// reaches it (a picture around the whole page fills it with its middle),
// a text beyond it draws nothing, and the report goes on.
TEST_F(Pages, FormesAuxBoutsDeIntDessineesSansDebordement) {
  zyl::test::JournalDeTest journal;
  zyl::test::EtatTest r;
  r.setLargeurEnMM(5);
  r.setHauteurEnMM(5);
  r.SetVue(zyl::test::vue({L"n"}, {{zyl::Variant(L"1")}}));
  bande& b = r.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(5);
  constexpr double loin = 2e8;  // mm: 2 × 10^9 tenths, near the end of int
  auto* fond = zyl::test::ajoute<zyl::etats::Image>(b, L"fond", -loin, -loin);
  fond->setTailleEnMM(2 * loin, 2 * loin);
  fond->setTransparent(true);
  fond->setFichier(zylwin::utf8VersWide(zyl::test::logo(dossier.chemin()).string()));
  auto* texte = zyl::test::ajoute<Fixed>(b, L"texte", -loin, loin);
  texte->setTailleEnMM(2 * loin, 10);
  texte->setAlignement(AligneCentre);
  texte->setValue(L"Hors de la page");
  auto* repere = zyl::test::ajoute<zyl::etats::Rectangle>(b, L"repere", 1, 1);
  repere->setTailleEnMM(1, 1);
  repere->setBackColor(vcl::clRed);
  repere->setLineColor(vcl::clRed);
  repere->setTransparent(false);
  EcranBMP e(5, 5);
  e.Zoome(zyl::ratio(40, 1));
  e.Efface();
  r.Affiche(e);

  vcl::TCanvas* page = e.getBMP(0)->Canvas();
  int const cote = e.getBMP(0)->Width();
  ASSERT_GT(cote, 700);
  for (auto [x, y] : {std::pair{0, 0}, {cote - 1, 0}, {0, cote - 1}, {cote - 1, cote - 1}, {cote / 2, cote - 1}})
    EXPECT_EQ(page->Pixels(x, y), vcl::clBlue) << x << ", " << y;
  EXPECT_EQ(page->Pixels(cote / 4, cote / 4), vcl::clRed);
  for (auto const& l : journal.lignes()) EXPECT_EQ(l.find(L"ERREUR"), std::wstring::npos) << zylwin::wideVersUtf8(l);
}

TEST_F(Pages, MetafileSvg) {
  zyl::test::JournalDeTest journal;
  EcranEMF e(100, 150);
  EXPECT_TRUE(journal.lignes().at(0).find(L"Technologie = DT_METAFILE") != std::wstring::npos);
  e.ChangePolice(police(L"Arial", 12, 0));
  e.TraceTexteEnMM(10, 10, 0, 0, L"Bordereau d'expédition", AligneGauche, false);
  e.NouvellePage();
  e.TraceTexteEnMM(10, 20, 0, 0, L"Page deux", AligneGauche, false);
  e.Sauve(chemin("etat.svg"));
  EXPECT_EQ(e.getMetafile().MMWidth(), 10000);
  EXPECT_EQ(e.getMetafile().MMHeight(), 15000);

  int code = -1;
  std::string const sortie = zyl::test::lance({"xmllint", "--noout", (dossier.chemin() / "etat.svg").string()}, &code);
  EXPECT_EQ(code, 0) << sortie;
  std::string const svg = zyl::test::litFichier(dossier.chemin() / "etat.svg");
  EXPECT_NE(svg.find("Bordereau d"), std::string::npos);
  EXPECT_NE(svg.find("Page deux"), std::string::npos);
  EXPECT_NE(svg.find("ZYL_EDIT"), std::string::npos);
  EXPECT_NE(svg.find("Ecran EMF"), std::string::npos);

  // The next recording starts empty; Efface starts another.
  e.TraceTexteEnMM(10, 10, 0, 0, L"Brouillon", AligneGauche, false);
  e.Efface();
  e.Sauve(chemin("vide.svg"));
  std::string const vide = zyl::test::litFichier(dossier.chemin() / "vide.svg");
  EXPECT_EQ(vide.find("Bordereau"), std::string::npos);
  EXPECT_EQ(vide.find("Brouillon"), std::string::npos);
  EXPECT_EQ(erreur([&] { e.Sauve(chemin("absent/etat.svg")); }),
            L"Erreur | Impossible d'écrire le métafichier " + chemin("absent/etat.svg"));
  // Still recording after a failed write.
  e.TraceTexteEnMM(10, 10, 0, 0, L"Reprise", AligneGauche, false);
}

}  // namespace
