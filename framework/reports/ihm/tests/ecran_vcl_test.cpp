// The canvas device on bitmaps: millimetres to pixels, the device line,
// fonts, texts, fills, and the bar codes and QR codes in whole pixels.
#include <gtest/gtest.h>

#include <string>

#include "Dessins.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/Fonts.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/police.h"
#include "zyl/test/JournalDeTest.h"

namespace {

using namespace zyl::etats;
using zyl::test::encre;
using zyl::test::Encre;
using zyl::test::erreur;

// A bitmap device whose conversions run at 600 dpi, as on the printer.
class Ecran600 : public EcranBMP {
 public:
  Ecran600() : EcranBMP(210, 297) {
    pixelsParMM_H = zyl::ratio(6000, 254);
    pixelsParMM_V = zyl::ratio(6000, 254);
  }
};

// A white bitmap of w x h pixels drawn on one pixel per millimetre.
struct Toile {
  Toile(int w, int h) {
    bitmap.SetSize(w, h);
    e = std::make_unique<EcranBMP>(&bitmap);
    e->setPixelsParMM_H(1);
    e->setPixelsParMM_V(1);
    e->ChangeCouleurTrace(0);
    e->ChangeCouleurFond(0);
  }
  vcl::TColor pixel(int x, int y) { return bitmap.Canvas()->Pixels(x, y); }
  vcl::TBitmap bitmap;
  std::unique_ptr<EcranBMP> e;
};

TEST(Conversions, MillimetresEnPixelsTronques) {
  EcranBMP e(210, 297);
  Ecran600 p;
  EXPECT_EQ(e.PointPhysique(10, 0).X, 37);  // 37.79
  EXPECT_EQ(e.ConvertDixiemesDeMMToPixel_H(100), 37u);
  EXPECT_EQ(p.PointPhysique(25.4, 25.4), vcl::TPoint(600, 600));
  EXPECT_EQ(p.ConvertDixiemesDeMMToPixel_V(254), 600u);
  EXPECT_NEAR(p.ConvertPixelToDixiemesDeMM_H(600), 254.0, 1e-9);
  // Toward zero on both sides, to the hundredth of a millimetre first.
  EXPECT_EQ(e.PointPhysique(-10, 0).X, -37);
  EXPECT_EQ(p.PointPhysique(0.0449, 0).X, 0);  // 4 hundredths: 0.94 pixel
  EXPECT_EQ(p.PointPhysique(0.05, 0).X, 1);    // 5 hundredths: 1.18
  EXPECT_EQ(e.ConvertDixiemesDeMMToPixel_H(-5), 0u);

  // The left margin and the origin are part of the point; the zoom scales.
  e.SetMargesEnMM(10, 0, 5, 0);
  e.origine = 100;
  EXPECT_EQ(e.PointPhysique(5, 0), vcl::TPoint(37, 37));
  e.SetMargesEnMM(0, 0, 0, 0);
  e.origine = 0;
  e.Zoome(zyl::ratio(4, 3));
  EXPECT_EQ(e.PointPhysique(10, 10), vcl::TPoint(50, 50));  // 50.39
  EXPECT_EQ(e.RectPhysique(10, 10, 0, 0), vcl::TRect(0, 0, 50, 50));

  // Huge coordinates stay in range instead of wrapping.
  EXPECT_EQ(p.PointPhysique(1e12, 0).X, p.PointPhysique(1e13, 0).X);
  EXPECT_GT(p.PointPhysique(1e12, 0).X, 0);
}

TEST(Conversions, PoliceZoomee) {
  EcranBMP e(10, 10);
  police p(L"Arial", 10, 255);
  p << police::Gras << police::Italique;
  vcl::TFont font;
  e.Police2TFont(&font, p);
  EXPECT_EQ(font.Size(), 10);
  e.Zoome(zyl::ratio(4, 3));
  e.Police2TFont(&font, p);
  EXPECT_EQ(font.Name(), L"Arial");
  EXPECT_EQ(font.Size(), 13);
  EXPECT_EQ(font.Color(), 255);
  EXPECT_TRUE(font.Style().Contains(vcl::fsBold));
  EXPECT_TRUE(font.Style().Contains(vcl::fsItalic));
  EXPECT_FALSE(font.Style().Contains(vcl::fsUnderline));
}

TEST(Peripherique, LigneDuBitmap) {
  zyl::test::JournalDeTest journal;
  EcranBMP e(210, 297);
  EXPECT_TRUE(journal.contient(
      L"INFO Caractéristiques du périphérique de rendu de l'état : Technologie = DT_RASDISPLAY, résolution "
      L"horizontale = 96 dpi, résolution verticale = 96 dpi, offsetX = 0, offsetY = 0, hauteur de la page en px = "
      L"0, largeur de la page en px = 0, hauteur de la zone d'impression en px = 0, largeur de la zone "
      L"d'impression en px = 0, hauteur en mm = 0, largeur en mm = 0, SHADEBLENDCAPS = SB_NONE, RASTERCAPS = "
      L"RC_BITBLT|RC_BITMAP64|RC_DIBTODEV|RC_DI_BITMAP|RC_STRETCHBLT|RC_STRETCHDIB"))
      << journal.brut();
  EXPECT_EQ(e.getPixelsParMM_H(), 3);
  EXPECT_EQ(e.GetPixelsPerMM_V(), zyl::ratio(960, 254));
  // A lent bitmap is drawn on without reading its device.
  vcl::TBitmap b;
  b.SetSize(30, 20);
  EcranBMP lent(&b);
  EXPECT_EQ(lent.largeur, 300);
  EXPECT_EQ(lent.getPixelsParMM_H(), 0);
  EXPECT_EQ(journal.lignes().size(), 1u);
}

TEST(Peripherique, NomsDesCapacites) {
  EXPECT_EQ(ecran_VCL::NomsRasterCaps(1 | 4 | 128), L"RC_BITBLT|RC_DI_BITMAP|RC_SCALING");
  EXPECT_EQ(ecran_VCL::NomsRasterCaps(0), L"");
  EXPECT_EQ(ecran_VCL::NomShadeBlendCaps(3), L"");
  EXPECT_EQ(ecran_VCL::NomShadeBlendCaps(16), L"SB_GRAD_RECT");
  EXPECT_EQ(ecran_VCL::NomTechnologie(vcl::DT_METAFILE), L"DT_METAFILE");
  EXPECT_EQ(ecran_VCL::NomTechnologie(7), L"");
}

TEST(Dessin, FondClNoneNeRemplitPas) {
  Toile t(40, 40);
  t.e->ChangeCouleurFond(clNone);
  EXPECT_EQ(t.e->DonneCouleurFond(), clNone);
  t.e->RectangleEnMM(5, 5, 30, 30);
  EXPECT_EQ(t.pixel(5, 5), vcl::clBlack);
  EXPECT_EQ(t.pixel(15, 15), vcl::clWhite);
  t.e->ChangeCouleurFond(255);
  EXPECT_EQ(t.e->DonneCouleurFond(), 255u);
  t.e->RectangleEnMM(5, 5, 30, 30);
  EXPECT_EQ(t.pixel(15, 15), 255);
  EXPECT_EQ(t.pixel(30, 30), vcl::clWhite);  // right and bottom edges excluded
}

TEST(Dessin, SansCanevasUneErreur) {
  vcl::TBitmap b;
  EcranBMP e(&b);
  e.setBMP(nullptr);
  EXPECT_EQ(erreur([&] { e.RectangleEnMM(0, 0, 1, 1); }),
            L"Erreur | Aucune surface de dessin n'est attachée au périphérique de l'état");
}

// One text in a box, on a fresh bitmap, at an orientation.
vcl::TBitmap* texte(Toile& t, int orientation, AligneTexte a, double largeur) {
  t.e->ChangePolice(police(L"Arial", 20, 0));
  t.e->orientation = orientation;
  t.e->TraceTexteEnMM(100, 60, largeur, 40, L"Zyl&Co", a, false);
  return &t.bitmap;
}

TEST(Dessin, Textes) {
  // A box without width is the text's: centring shows nothing.
  Toile gauche(300, 200), centre0(300, 200);
  EXPECT_EQ(encre(*texte(gauche, 0, AligneGauche, 0)), encre(*texte(centre0, 0, AligneCentre, 0)));
  Encre const e = encre(gauche.bitmap);
  EXPECT_FALSE(e.vide());
  EXPECT_LE(std::abs(e.gauche - 100), 3);
  // With a width, centring moves it.
  Toile centre(300, 200);
  EXPECT_GT(encre(*texte(centre, 0, AligneCentre, 150)).gauche, e.gauche + 30);
  // Upside down, right alignment is not applied.
  Toile droite180(300, 200), gauche180(300, 200);
  Encre const d = encre(*texte(droite180, 180, AligneDroite, 150));
  EXPECT_EQ(d, encre(*texte(gauche180, 180, AligneGauche, 150)));
  EXPECT_LE(d.droite, 101);
  // The ampersand is an ordinary character: more ink than "ZylCo".
  Toile sans(300, 200);
  sans.e->ChangePolice(police(L"Arial", 20, 0));
  sans.e->TraceTexteEnMM(100, 60, 0, 0, L"ZylCo", AligneGauche, false);
  EXPECT_GT(e.droite, encre(sans.bitmap).droite + 5);
  // Nothing for an empty text.
  Toile vide(50, 50);
  vide.e->TraceTexteEnMM(0, 0, 0, 0, L"", AligneGauche, false);
  EXPECT_TRUE(encre(vide.bitmap).vide());
}

// The symbol of a type at an orientation in the box (10, 10)-(190, 70).
std::unique_ptr<Toile> symbole(std::wstring const& type, int orientation, std::wstring const& donnees,
                               bool legende = false) {
  auto t = std::make_unique<Toile>(200, 200);
  t->e->ChangePolice(police(L"Arial", 10, 0));
  t->e->orientation = orientation;
  bool const vertical = orientation == 90 || orientation == 270;
  t->e->CodeBarreEnMM(10, 10, vertical ? 70 : 190, vertical ? 190 : 70, donnees, legende, type);
  return t;
}

TEST(CodesBarres, DemiTourEstLeMiroir) {
  for (std::wstring const type : {L"128", L"39"}) {
    SCOPED_TRACE(std::string(type.begin(), type.end()));
    auto const a0 = symbole(type, 0, L"ZYL2024");
    auto const a180 = symbole(type, 180, L"ZYL2024");
    auto const a90 = symbole(type, 90, L"ZYL2024");
    auto const a270 = symbole(type, 270, L"ZYL2024");
    EXPECT_FALSE(encre(a0->bitmap).vide());
    int differences = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 200; ++x) {
        // The box is [10, 190) along the symbol: x mirrors to 199 - x.
        if (x < 190 && y < 70 && a0->pixel(x, y) != a180->pixel(199 - x, y)) ++differences;
        if (y < 190 && x < 70 && a90->pixel(x, y) != a270->pixel(x, 199 - y)) ++differences;
      }
    }
    EXPECT_EQ(differences, 0);
    // Bars run the full height of the box.
    Encre const e = encre(a0->bitmap);
    EXPECT_EQ(e.haut, 10);
    EXPECT_EQ(e.bas, 70);
    // Turned a quarter, the full width.
    EXPECT_EQ(encre(a90->bitmap).gauche, 10);
    EXPECT_EQ(encre(a90->bitmap).droite, 70);
  }
}

TEST(CodesBarres, AngleIncorrectJournaliseEtNeDessineRien) {
  zyl::test::JournalDeTest journal;
  auto const t = symbole(L"128", 45, L"ZYL", true);
  EXPECT_TRUE(encre(t->bitmap).vide());
  EXPECT_TRUE(journal.contient(
      L"ERREUR L'angle donné en paramètre pour l'orientation du code barre est incorrect."));
}

TEST(CodesBarres, LegendeSousLeSymbole) {
  auto const t = symbole(L"128", 0, L"ZYL", true);
  EXPECT_FALSE(encre(t->bitmap, vcl::clWhite, 0, 70, 200, 200).vide());
  auto const sans = symbole(L"128", 0, L"ZYL", false);
  EXPECT_TRUE(encre(sans->bitmap, vcl::clWhite, 0, 70, 200, 200).vide());
}

TEST(CodesBarres, TypesInconnus) {
  for (std::wstring const type : {L"QR", L"EAN", L"", L"128 "}) {
    Toile t(50, 50);
    EXPECT_EQ(erreur([&] { t.e->CodeBarreEnMM(0, 0, 40, 40, L"1", false, type); }),
              L"Code barre | Impossible de générer le code barre car le type est incorrect");
    EXPECT_TRUE(encre(t.bitmap).vide());
  }
}

// Touching bars and modules drawn as one cover the very pixels they cover
// one by one (a pen of another colour keeps them apart).
TEST(CodesBarres, FusionDesBarresMemesPixels) {
  for (std::wstring const type : {L"128", L"39", L"qr"}) {
    SCOPED_TRACE(std::string(type.begin(), type.end()));
    Toile uni(200, 200), separe(200, 200);
    separe.e->ChangeCouleurTrace(0x000001);
    for (Toile* t : {&uni, &separe}) t->e->CodeBarreEnMM(10, 10, 190, 190, L"ZYL24", false, type);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x)
        ASSERT_EQ(uni.pixel(x, y) == vcl::clWhite, separe.pixel(x, y) == vcl::clWhite) << x << "," << y;
  }
}

TEST(QrCode, ModulesEntiersCentresSansZoneCalme) {
  Toile t(120, 120);
  t.e->QrCodeEnPx(0, 0, 100, 100, L"ZYL");  // version 1: 21 modules
  EXPECT_EQ(encre(t.bitmap), (Encre{8, 8, 92, 92}));
  // The top-left finder: seven dark modules of 4 pixels, then the light
  // separator.
  for (int x = 8; x < 36; ++x) EXPECT_EQ(t.pixel(x, 8), vcl::clBlack) << x;
  EXPECT_EQ(t.pixel(36, 8), vcl::clWhite);
  EXPECT_EQ(t.pixel(12, 12), vcl::clWhite);
  EXPECT_EQ(t.pixel(16, 16), vcl::clBlack);

  // Upright whatever the orientation, and without caption.
  Toile tourne(120, 120);
  tourne.e->orientation = 90;
  tourne.e->CodeBarreEnMM(0, 0, 100, 100, L"ZYL", true, L"qr");
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(tourne.pixel(x, y), t.pixel(x, y)) << x << "," << y;
}

TEST(QrCode, Erreurs) {
  Toile t(120, 120);
  EXPECT_EQ(erreur([&] { t.e->QrCodeEnPx(0, 0, 100, 100, std::wstring(3000, L'x')); }),
            L"Erreur | Erreur lors du dessin d'un QRcode");
  EXPECT_EQ(erreur([&] { t.e->QrCodeEnPx(0, 0, 100, 100, L""); }), L"Erreur | Erreur lors du dessin d'un QRcode");
  zyl::test::JournalDeTest journal;
  EXPECT_EQ(erreur([&] { t.e->QrCodeEnPx(0, 0, 20, 100, L"ZYL"); }),
            L"Erreur | Dessin d'un QRcode : Impossible de dessiner avec un module égal à 0. Il faut augmenter la "
            L"taille du code.");
  EXPECT_TRUE(journal.contient(
      L"ERREUR Erreur : Dessin d'un QRcode : Impossible de dessiner avec un module égal à 0. Il faut augmenter la "
      L"taille du code. (boîte de 20 x 100 px, symbole de 21 x 21 modules)"))
      << journal.brut();
  EXPECT_TRUE(encre(t.bitmap).vide());
}

}  // namespace
