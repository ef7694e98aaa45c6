// Picture files and classes: BMP, JPEG and PNG as other programs read
// them, the picture holder's errors, the image list, the metafile as SVG,
// and what each device reports of itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "AppliTest.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/ImageList.h"
#include "vcl/graphics/Jpeg.h"
#include "vcl/graphics/Metafile.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Png.h"
#include "vcl/system/SysUtils.h"
#include "zyltest/DossierTemporaire.h"

using namespace vcl;
namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder. chemin gives the wide path the picture classes take;
// cheminN gives the narrow one for the standard library and external programs.
class Pictures : public ::testing::Test {
 protected:
  zyl::test::DossierTemporaire dossier{"vclimg"};
  std::wstring chemin(const std::string& nom) const { return (dossier.chemin() / nom).wstring(); }
  std::string cheminN(const std::string& nom) const { return (dossier.chemin() / nom).string(); }

  // A 7 x 5 picture: white, a red pixel at (1, 1), a blue one at (6, 4).
  static void dessine(TBitmap& b) {
    b.SetSize(7, 5);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, 7, 5));
    b.Canvas()->SetPixels(1, 1, clRed);
    b.Canvas()->SetPixels(6, 4, clBlue);
  }
};

std::string typeDeFichier(const std::string& chemin) {
  // An empty string stands for an absent file program, so callers that need it skip first.
  if (!test::programmeDisponible("file")) return {};
  // With -b, file prints its description without the file name in front.
  return test::lance({"file", "-b", chemin});
}

TEST_F(Pictures, FileRecognisesTheBmpJpegAndPngWritten) {
  if (!test::programmeDisponible("file")) GTEST_SKIP() << "file is not installed (scripts/setup installs it)";
  TBitmap b;
  dessine(b);
  b.SaveToFile(chemin("image.bmp"));
  TJPEGImage j;
  j.Assign(&b);
  j.SaveToFile(chemin("image.jpg"));
  TPngImage p;
  p.Assign(&b);
  p.SaveToFile(chemin("image.png"));

  // The bitmap is written with 24 bits per pixel and keeps its 7 x 5 size.
  EXPECT_NE(typeDeFichier(cheminN("image.bmp")).find("PC bitmap, Windows 3.x format, 7 x 5 x 24"), std::string::npos)
      << typeDeFichier(cheminN("image.bmp"));
  EXPECT_NE(typeDeFichier(cheminN("image.jpg")).find("JPEG image data"), std::string::npos)
      << typeDeFichier(cheminN("image.jpg"));
  EXPECT_NE(typeDeFichier(cheminN("image.png")).find("PNG image data, 7 x 5"), std::string::npos)
      << typeDeFichier(cheminN("image.png"));
}

TEST_F(Pictures, BitmapFileRoundTripsItsPixels) {
  TBitmap b;
  dessine(b);
  b.SaveToFile(chemin("aller.bmp"));
  // 54 bytes of headers, then 5 rows of 7 x 3 bytes padded to 24.
  EXPECT_EQ(fs::file_size(dossier.chemin() / "aller.bmp"), 54u + 5 * 24);
  TBitmap relu;
  relu.LoadFromFile(chemin("aller.bmp"));
  ASSERT_EQ(relu.Width(), 7);
  ASSERT_EQ(relu.Height(), 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) EXPECT_EQ(relu.Canvas()->Pixels(x, y), b.Canvas()->Pixels(x, y)) << x << "," << y;
  }
}

TEST_F(Pictures, JpegIsWrittenAtQuality90) {
  TBitmap b;
  b.SetSize(64, 64);
  for (int y = 0; y < 64; ++y) {
    // Red grows with x and green with y, so pixel (32, 16) should come back near (128, 64). The
    // mask keeps blue within 0 to 255.
    for (int x = 0; x < 64; ++x) b.Canvas()->SetPixels(x, y, RGB(x * 4, y * 4, (x * y) & 0xFF));
  }
  TJPEGImage j;
  EXPECT_EQ(j.CompressionQuality(), 90);
  j.Assign(&b);
  j.SaveToFile(chemin("defaut.jpg"));
  j.SetCompressionQuality(90);
  j.SaveToFile(chemin("q90.jpg"));
  j.SetCompressionQuality(50);
  j.SaveToFile(chemin("q50.jpg"));
  // Byte-identical files show that the default quality is 90, since the same image saved at 50
  // comes out different.
  EXPECT_EQ(zyl::test::litFichier(dossier.chemin() / "defaut.jpg"), zyl::test::litFichier(dossier.chemin() / "q90.jpg"));
  EXPECT_NE(zyl::test::litFichier(dossier.chemin() / "defaut.jpg"), zyl::test::litFichier(dossier.chemin() / "q50.jpg"));

  TJPEGImage relue;
  relue.LoadFromFile(chemin("defaut.jpg"));
  EXPECT_EQ(relue.Width(), 64);
  TBitmap vers;
  vers.Assign(&relue);
  const TColor c = vers.Canvas()->Pixels(32, 16);
  // A tolerance of 12 allows for the loss of JPEG compression.
  EXPECT_NEAR(GetRValue(c), 128, 12);
  EXPECT_NEAR(GetGValue(c), 64, 12);
}

TEST_F(Pictures, PngResizeKeepsTopLeftPixelsAndAddsTransparency) {
  TBitmap b;
  dessine(b);
  TPngImage p;
  p.Assign(&b);
  // Going from 7 x 5 to 9 x 3 keeps the top-left pixels, drops the bottom two rows and adds
  // columns 7 and 8.
  p.Resize(9, 3);
  EXPECT_EQ(p.Width(), 9);
  EXPECT_EQ(p.Pixels(1, 1), clRed);  // not stretched
  p.SaveToFile(chemin("agrandie.png"));
  TPngImage relue;
  relue.LoadFromFile(chemin("agrandie.png"));
  EXPECT_EQ(relue.Pixels(1, 1), clRed);
  // The added columns are transparent: drawn on yellow they show yellow.
  TBitmap fond;
  fond.SetSize(9, 3);
  fond.Canvas()->Brush()->SetColor(clYellow);
  fond.Canvas()->FillRect(TRect(0, 0, 9, 3));
  fond.Canvas()->Draw(0, 0, &relue);
  EXPECT_EQ(fond.Canvas()->Pixels(8, 0), clYellow);
  EXPECT_EQ(fond.Canvas()->Pixels(1, 1), clRed);
  // The original white survives at (0, 0), so only the added columns are transparent.
  EXPECT_EQ(fond.Canvas()->Pixels(0, 0), clWhite);
  // Column 9 is outside the 9-pixel width, and reading it gives -1.
  EXPECT_EQ(relue.Pixels(9, 0), -1);
}

TEST_F(Pictures, PictureFormatFollowsTheExtension) {
  TBitmap b;
  dessine(b);
  b.SaveToFile(chemin("a.bmp"));
  TJPEGImage j;
  j.Assign(&b);
  // The extensions differ in letter case, and the class is still chosen from them.
  j.SaveToFile(chemin("b.JPEG"));
  TPngImage p;
  p.Assign(&b);
  p.SaveToFile(chemin("c.Png"));

  const struct {
    const char* fichier;
    std::function<bool(TGraphic*)> estDeLaClasse;
  } cas[] = {
      {"a.bmp", [](TGraphic* g) { return dynamic_cast<TBitmap*>(g) != nullptr; }},
      {"b.JPEG", [](TGraphic* g) { return dynamic_cast<TJPEGImage*>(g) != nullptr; }},
      {"c.Png", [](TGraphic* g) { return dynamic_cast<TPngImage*>(g) != nullptr; }},
  };
  for (const auto& k : cas) {
    TPicture image;
    int changements = 0;
    image.OnChange = TNotifyEvent::Of([&](TObject*) { ++changements; });
    image.LoadFromFile(chemin(k.fichier));
    EXPECT_TRUE(k.estDeLaClasse(image.Graphic())) << k.fichier;
    EXPECT_EQ(image.Width(), 7) << k.fichier;
    // One load gives exactly one OnChange.
    EXPECT_EQ(changements, 1) << k.fichier;
  }
}

TEST_F(Pictures, PictureErrors) {
  TBitmap b;
  dessine(b);
  TPngImage p;
  p.Assign(&b);
  // PNG bytes under a .bmp name must be refused rather than loaded.
  p.SaveToFile(chemin("deguise.bmp"));
  std::ofstream(cheminN("texte.gif")) << "GIF89a";

  TPicture image;
  try {
    image.LoadFromFile(chemin("absent.png"));
    ADD_FAILURE() << "missing file loaded";
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message.find(L"absent.png"), std::wstring::npos);
  }
  try {
    image.LoadFromFile(chemin("texte.gif"));
    ADD_FAILURE() << "unknown format loaded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message, L"Extension de fichier graphique inconnue (.gif)");
  }
  EXPECT_THROW(image.LoadFromFile(chemin("deguise.bmp")), EInvalidGraphic);
  EXPECT_THROW(image.LoadFromFile(chemin("sans_extension")), EInvalidGraphic);
  // After all four failures the holder still has no graphic.
  EXPECT_EQ(image.Graphic(), nullptr);  // nothing half-loaded
}

// Damaged and truncated pictures, as a half-copied logo: EInvalidGraphic,
// nothing half-loaded; a FIFO is refused without waiting for a writer.
TEST_F(Pictures, DamagedOrTruncatedPicturesAreInvalid) {
  TBitmap b;
  b.SetSize(64, 48);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect(0, 0, 64, 48));
  // The red diagonal runs from (0, 0) to (47, 47), so damage anywhere in the pixel data changes
  // something visible.
  for (int i = 0; i < 48; ++i) b.Canvas()->SetPixels(i, i, clRed);
  b.SaveToFile(chemin("entier.bmp"));
  TJPEGImage j;
  j.Assign(&b);
  j.SaveToFile(chemin("entier.jpg"));
  TPngImage p;
  p.Assign(&b);
  p.SaveToFile(chemin("entier.png"));

  struct Abime {
    const char* nom;
    std::string formats;
    std::function<void(std::string&)> abime;
  } const abimes[] = {
      {"moitie", "bmp jpg png", [](std::string& o) { o.resize(o.size() / 2); }},
      {"dernier_octet", "bmp jpg png", [](std::string& o) { o.pop_back(); }},
      {"huit_derniers", "bmp jpg png", [](std::string& o) { o.resize(o.size() - 8); }},
      // Sizes in the header (BMP: pixel offset, width; PNG: the first chunk).
      {"entete", "bmp png", [](std::string& o) { std::fill(o.begin() + 12, o.begin() + 40, '\xFF'); }},
      {"signature", "bmp jpg png", [](std::string& o) { o[1] = 'x'; }},
      {"vide", "bmp jpg png", [](std::string& o) { o.clear(); }},
  };
  // Each literal is copied into a std::string so it can be joined with "." and the file names.
  for (const std::string ext : {"bmp", "jpg", "png"}) {
    TPicture intact;
    intact.LoadFromFile(chemin("entier." + ext));
    // The intact file must load first, so any later failure comes from the damage alone.
    ASSERT_NE(intact.Graphic(), nullptr) << ext;
    const std::string octets = zyl::test::litFichier(dossier.chemin() / ("entier." + ext));
    for (const Abime& a : abimes) {
      // Formats not named in a case's list are skipped.
      if (a.formats.find(ext) == std::string::npos) continue;
      std::string copie = octets;
      a.abime(copie);
      const std::string nom = std::string(a.nom) + "." + ext;
      dossier.ecrit(nom, copie);
      TPicture image;
      EXPECT_THROW(image.LoadFromFile(chemin(nom)), EInvalidGraphic) << nom;
      EXPECT_EQ(image.Graphic(), nullptr) << nom;
    }
    // mkfifo returns 0 on success, so the FIFO is known to exist before the load is tried.
    ASSERT_EQ(::mkfifo(cheminN("tube." + ext).c_str(), 0600), 0);
    TPicture image;
    EXPECT_THROW(image.LoadFromFile(chemin("tube." + ext)), EFOpenError) << ext;
  }
}

TEST_F(Pictures, PictureBitmapReplacesAnotherGraphic) {
  TBitmap b;
  dessine(b);
  TJPEGImage j;
  j.Assign(&b);
  TPicture image;
  // The holder keeps a copy of the graphic, not the JPEG object itself.
  image.SetGraphic(&j);
  EXPECT_NE(image.Graphic(), &j);  // a copy
  EXPECT_EQ(image.Width(), 7);
  TBitmap* bitmap = image.Bitmap();
  // On a holder that held a JPEG, Bitmap() gives an empty bitmap, and the test then fills it and
  // saves it as BMP.
  EXPECT_TRUE(bitmap->Empty());
  image.Bitmap()->Assign(&b);
  image.SaveToFile(chemin("holder.bmp"));
  TBitmap relue;
  relue.LoadFromFile(chemin("holder.bmp"));
  EXPECT_EQ(relue.Canvas()->Pixels(1, 1), clRed);
}

TEST_F(Pictures, ImageListOfThree32x32Pictures) {
  TImageList liste(nullptr);
  liste.SetSize(32, 32);
  TBitmap bande;
  bande.SetSize(96, 32);
  bande.Canvas()->Brush()->SetColor(clFuchsia);
  // The strip is 96 pixels wide, so it cuts into three 32-pixel pictures. The first third is all
  // fuchsia and therefore entirely transparent.
  bande.Canvas()->FillRect(TRect(0, 0, 96, 32));
  bande.Canvas()->Brush()->SetColor(RGB(255, 128, 0));
  bande.Canvas()->Ellipse(32, 0, 64, 32);
  bande.Canvas()->Ellipse(64, 0, 96, 32);
  // AddMasked returns the index of the first picture it added.
  EXPECT_EQ(liste.AddMasked(&bande, clFuchsia), 0);
  ASSERT_EQ(liste.Count(), 3);

  TBitmap image;
  liste.GetBitmap(1, &image);
  EXPECT_EQ(image.Width(), 32);
  // (16, 16) is the centre of the circle drawn between x 32 and 64 of the strip.
  EXPECT_EQ(image.Canvas()->Pixels(16, 16), RGB(255, 128, 0));
  EXPECT_EQ(image.Canvas()->Pixels(0, 0), clWhite);  // transparent corner

  TBitmap fond;
  fond.SetSize(40, 40);
  fond.Canvas()->Brush()->SetColor(clNavy);
  fond.Canvas()->FillRect(TRect(0, 0, 40, 40));
  liste.Draw(fond.Canvas(), 4, 4, 2);
  // Picture 2 drawn at (4, 4) has its transparent corner there, so the navy shows through. Its
  // centre lands at (20, 20).
  EXPECT_EQ(fond.Canvas()->Pixels(4, 4), clNavy);
  EXPECT_EQ(fond.Canvas()->Pixels(20, 20), RGB(255, 128, 0));
  liste.Draw(fond.Canvas(), 4, 4, 0);  // picture 0 is empty
  EXPECT_EQ(fond.Canvas()->Pixels(20, 20), RGB(255, 128, 0));
  // Index 3 is one past the last of the three pictures.
  EXPECT_THROW(liste.GetBitmap(3, &image), EInvalidOperation);
}

TEST_F(Pictures, MetafileIsWrittenAsSvgThatXmllintAccepts) {
  TMetafile metafile;
  // The units are hundredths of a millimetre: 10000 is 100 mm and 15000 is 150 mm, as the SVG's
  // width, height and viewBox then show.
  metafile.SetMMWidth(10000);
  metafile.SetMMHeight(15000);
  {
    TMetafileCanvas canvas(&metafile, nullptr, L"ZYL_EDIT", L"Ecran EMF");
    EXPECT_EQ(canvas.DeviceCaps(TECHNOLOGY), DT_METAFILE);
    EXPECT_EQ(canvas.DeviceCaps(LOGPIXELSX), 96);
    // 100 mm at 96 dpi is 100 / 25.4 x 96 = 377.95, rounded to 378; 150 mm likewise gives 567.
    EXPECT_EQ(canvas.DeviceCaps(HORZRES), 378);
    EXPECT_EQ(canvas.DeviceCaps(VERTRES), 567);
    EXPECT_EQ(canvas.DeviceCaps(PHYSICALWIDTH), 0);
    // A recording canvas has no pixels to read back, so Pixels gives -1.
    EXPECT_EQ(canvas.Pixels(1, 1), -1);
    canvas.Font()->SetName(L"Arial");
    canvas.Font()->SetSize(10);
    canvas.Brush()->SetStyle(bsClear);
    canvas.TextOut(20, 20, L"Lettre de voiture n° 42");
    canvas.Brush()->SetColor(clBlack);
    canvas.Rectangle(20, 60, 24, 120);
  }
  metafile.SaveToFile(chemin("page.svg"));
  const std::string svg = zyl::test::litFichier(dossier.chemin() / "page.svg");
  EXPECT_NE(svg.find("width=\"100mm\""), std::string::npos) << svg.substr(0, 400);
  EXPECT_NE(svg.find("height=\"150mm\""), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 10000 15000\""), std::string::npos);
  EXPECT_NE(svg.find("<title>ZYL_EDIT</title>"), std::string::npos);
  EXPECT_NE(svg.find("<desc>Ecran EMF</desc>"), std::string::npos);
  EXPECT_NE(svg.find("Lettre de voiture n° 42"), std::string::npos);
  // The content checks above run even when xmllint is missing; only the validation is skipped.
  if (!test::programmeDisponible("xmllint")) GTEST_SKIP() << "xmllint is not installed (scripts/setup installs it)";
  int code = -1;
  test::lance({"xmllint", "--noout", cheminN("page.svg")}, &code);
  EXPECT_EQ(code, 0);

  // The recording plays back on a bitmap: the bar lands where it was drawn.
  TBitmap b;
  b.SetSize(metafile.Width(), metafile.Height());
  b.Canvas()->Draw(0, 0, &metafile);
  // The bar covers x 20 to 24 and y 60 to 120. (21, 90) is inside it and (25, 90) just to its
  // right.
  EXPECT_EQ(b.Canvas()->Pixels(21, 90), clBlack);
  EXPECT_EQ(b.Canvas()->Pixels(25, 90), clWhite);
}

TEST(DeviceCaps, BitmapLine) {
  TBitmap b;
  b.SetSize(300, 200);
  TCanvas* c = b.Canvas();
  const struct {
    int index, valeur;
  } cas[] = {{LOGPIXELSX, 96}, {LOGPIXELSY, 96}, {PHYSICALOFFSETX, 0}, {PHYSICALOFFSETY, 0},
             {PHYSICALWIDTH, 0}, {PHYSICALHEIGHT, 0}, {HORZRES, 300}, {VERTRES, 200},
             {TECHNOLOGY, DT_RASDISPLAY}, {SHADEBLENDCAPS, 0}, {RASTERCAPS, 10889}};
  // HORZRES and VERTRES follow the bitmap's 300 x 200, and the physical values are 0 for a bitmap.
  for (const auto& k : cas) EXPECT_EQ(c->DeviceCaps(k.index), k.valeur) << "index " << k.index;
  // A canvas with nothing behind it reports 0 and refuses to draw.
  EXPECT_EQ(TCanvas().DeviceCaps(LOGPIXELSX), 0);
  EXPECT_THROW(TCanvas().LineTo(1, 1), EInvalidOperation);
}

}  // namespace
