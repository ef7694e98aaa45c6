// Picture files: the class an extension names, files that are not there or
// are not files, conversions between formats, proportions, resizing,
// copies, drawing, writing failures and pixel access at the edges.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <functional>
#include <typeinfo>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/SysUtils.h"
#include "zyl/FabriqueImage.h"
#include "zyl/Image.h"
#include "zyl/ImageBitmap.h"
#include "zyl/ImageJPEG.h"
#include "zyl/ImagePNG.h"
#include "zyl/except.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"
#include "zyltest/Outils.h"

namespace {

using zyl::FabriqueImage;
using zyl::Image;
using zyl::ImageBitmap;
using zyl::ImageJPEG;
using zyl::ImagePNG;
using zyl::ImageRaster;

std::wstring erreur(std::function<void()> const& f) {
  try {
    f();
  } catch (zyl::except::ZYLException const& e) {
    return std::wstring(e.getTitre()) + L" | " + e.getMessage();
  }
  return L"(rien)";
}

// A bitmap of that size, white, with its first pixel red and its last one
// blue.
std::unique_ptr<vcl::TBitmap> bitmap(int largeur, int hauteur) {
  auto b = std::make_unique<vcl::TBitmap>();
  b->SetSize(largeur, hauteur);
  b->Canvas()->SetPixels(0, 0, vcl::clRed);
  b->Canvas()->SetPixels(largeur - 1, hauteur - 1, vcl::clBlue);
  return b;
}

class Images : public ::testing::Test {
 protected:
  std::wstring chemin(std::string const& nom) const {
    return zylwin::utf8VersWide((dossier.chemin() / nom).string());
  }
  zyl::test::DossierTemporaire dossier;
};

TEST(FabriqueImage, ClasseSelonLExtension) {
  struct Cas {
    std::wstring fichier;
    std::type_info const* classe;  // null: "Extension inconnue" with the message
    std::wstring message;
  } const cas[] = {
      {L"photo.PNG", &typeid(ImagePNG), L""},     {L"/srv/logos/logo.png", &typeid(ImagePNG), L""},
      {L"page.Bmp", &typeid(ImageBitmap), L""},   {L"scan.jpg", &typeid(ImageJPEG), L""},
      {L"photo.jpeg", nullptr, L"jpeg"},          {L"photo", nullptr, L""},
      {L"archive.tar.GZ", nullptr, L"gz"},        {L"dossier.png/photo", nullptr, L""},
      {L"photo.", nullptr, L""},
  };
  for (auto const& c : cas) {
    if (c.classe != nullptr) {
      std::unique_ptr<Image> const i = FabriqueImage::CreeImage(c.fichier);
      EXPECT_TRUE(typeid(*i) == *c.classe) << c.fichier;
      EXPECT_EQ(i->getFileName(), c.fichier);
      std::unique_ptr<Image> const cree = Image::create(c.fichier);
      EXPECT_TRUE(typeid(*cree) == *c.classe) << c.fichier;
    } else {
      EXPECT_EQ(erreur([&] { FabriqueImage::CreeImage(c.fichier); }), L"Extension inconnue | " + c.message)
          << c.fichier;
    }
  }
  EXPECT_EQ(FabriqueImage::NomFormat(L"PNG"), L"Portable Network Graphics");
  EXPECT_EQ(FabriqueImage::NomFormat(L"bmp"), L"Image bitmap windows");
  EXPECT_EQ(erreur([] { FabriqueImage::NomFormat(L"Jpeg"); }), L"Extension inconnue | Jpeg");
  EXPECT_EQ(FabriqueImage::Extensions(), (std::vector<std::wstring>{L"bmp", L"jpg", L"png"}));
  EXPECT_EQ(FabriqueImage::Filtres(), (std::vector<std::pair<std::wstring, std::wstring>>{
                                          {L"Image bitmap windows", L"*.bmp"},
                                          {L"Image JPEG", L"*.jpg"},
                                          {L"Portable Network Graphics", L"*.png"}}));
}

// Missing, a folder, a FIFO (which must not block the reader), a link to a
// folder: never read.
TEST_F(Images, FichierInaccessible) {
  std::filesystem::create_directory(dossier.chemin() / "dossier.png");
  ASSERT_EQ(::mkfifo((dossier.chemin() / "tube.png").c_str(), 0600), 0);
  std::filesystem::create_directory_symlink(dossier.chemin() / "dossier.png", dossier.chemin() / "lien.png");
  for (std::string const nom : {"absent.png", "dossier.png", "tube.png", "lien.png"}) {
    EXPECT_EQ(erreur([&] { Image::load(chemin(nom)); }), L"Accès fichier impossible | " + chemin(nom)) << nom;
    ImagePNG png(chemin(nom));
    EXPECT_EQ(erreur([&] { png.load(); }), L"Accès fichier impossible | " + chemin(nom)) << nom;
  }
  // A damaged picture is the window layer's error.
  std::ofstream(dossier.chemin() / "abime.png") << "pas une image";
  EXPECT_THROW(Image::load(chemin("abime.png")), vcl::EInvalidGraphic);
}

// A picture written in one format and saved as another is a file of that
// other format; its pixels survive.
TEST_F(Images, ConversionEntreFormats) {
  ImagePNG png(chemin("photo.png"));
  png.fromBitmap(bitmap(20, 10).get());
  png.save();
  std::unique_ptr<Image> const lue = Image::load(chemin("photo.png"));
  EXPECT_EQ(lue->getWidth(), 20);
  EXPECT_EQ(lue->getHeight(), 10);

  Image::saveAs(lue.get(), chemin("photo.bmp"));
  Image::saveAs(lue.get(), chemin("photo.jpg"));
  EXPECT_NE(zyl::test::lance({"file", "-b", (dossier.chemin() / "photo.bmp").string()}).find("PC bitmap"),
            std::string::npos);
  EXPECT_NE(zyl::test::lance({"file", "-b", (dossier.chemin() / "photo.jpg").string()}).find("JPEG image data"),
            std::string::npos);
  EXPECT_NE(zyl::test::lance({"file", "-b", (dossier.chemin() / "photo.png").string()}).find("PNG image data"),
            std::string::npos);
  std::unique_ptr<Image> const bmp = Image::load(chemin("photo.bmp"));
  auto const& raster = dynamic_cast<ImageRaster const&>(*bmp);
  EXPECT_EQ(raster.getPixel(0, 0), vcl::clRed);
  EXPECT_EQ(raster.getPixel(19, 9), vcl::clBlue);
  EXPECT_EQ(raster.getPixel(1, 0), vcl::clWhite);
}

TEST_F(Images, UnePhotoQuiNePeutEtreEcriteEstUneErreur) {
  ImageBitmap b(chemin("absent/photo.bmp"));
  b.fromBitmap(bitmap(2, 2).get());
  std::wstring const message = erreur([&] { b.save(); });
  EXPECT_EQ(message.rfind(L"Erreur | Impossible d'enregistrer l'image " + chemin("absent/photo.bmp") + L" : ", 0),
            0u)
      << message;
  // An empty picture cannot be encoded as PNG.
  ImagePNG vide(chemin("vide.png"));
  EXPECT_EQ(erreur([&] { vide.save(); }).rfind(L"Erreur | Impossible d'enregistrer l'image ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "vide.png"));
}

TEST(Image, GarderLesProportions) {
  struct Cas {
    int image[2];
    int rectangle[2];
    int attendu[2];
  } const cas[] = {
      {{200, 100}, {50, 50}, {50, 25}},  {{200, 100}, {100, 20}, {40, 20}}, {{100, 200}, {60, 60}, {30, 60}},
      {{3, 1}, {10, 10}, {10, 3}},       {{1, 3}, {10, 10}, {3, 10}},       {{50, 50}, {20, 30}, {20, 20}},
  };
  for (auto const& c : cas) {
    ImageBitmap i(L"i.bmp");
    i.fromBitmap(bitmap(c.image[0], c.image[1]).get());
    int largeur = c.rectangle[0], hauteur = c.rectangle[1];
    i.keepRatio(largeur, hauteur);
    EXPECT_EQ(largeur, c.attendu[0]) << c.image[0] << "x" << c.image[1];
    EXPECT_EQ(hauteur, c.attendu[1]) << c.image[0] << "x" << c.image[1];
  }
  // An empty picture has no proportions to keep.
  ImageBitmap vide(L"v.bmp");
  int largeur = 40, hauteur = 30;
  vide.keepRatio(largeur, hauteur);
  EXPECT_EQ(largeur, 40);
  EXPECT_EQ(hauteur, 30);
}

// Bitmaps and JPEG pictures are stretched; a PNG keeps its pixels and grows
// a transparent area.
TEST(Image, Redimensionnement) {
  ImageBitmap b(L"b.bmp");
  b.fromBitmap(bitmap(2, 1).get());
  b.resize(4, 2);
  EXPECT_EQ(b.getWidth(), 4);
  EXPECT_EQ(b.getHeight(), 2);
  EXPECT_EQ(b.getPixel(1, 1), vcl::clRed);
  EXPECT_EQ(b.getPixel(2, 0), vcl::clBlue);

  ImageJPEG j(L"j.jpg");
  j.fromBitmap(bitmap(2, 1).get());
  j.resize(4, 1);
  EXPECT_EQ(j.getPixel(1, 0), vcl::clRed);
  EXPECT_EQ(j.getPixel(3, 0), vcl::clBlue);

  ImagePNG p(L"p.png");
  p.fromBitmap(bitmap(2, 1).get());
  p.resize(4, 1, false);
  EXPECT_EQ(p.getWidth(), 4);
  EXPECT_EQ(p.getPixel(0, 0), vcl::clRed);
  EXPECT_EQ(p.getPixel(1, 0), vcl::clBlue);
  // Kept in proportion: 4 x 1 in 8 x 8 is 8 x 2.
  b.resize(8, 8, true);
  EXPECT_EQ(b.getWidth(), 8);
  EXPECT_EQ(b.getHeight(), 4);
}

// Copies carry the pixels; only a copy construction takes the path.
TEST(Image, Copies) {
  ImagePNG source(L"source.png");
  source.fromBitmap(bitmap(3, 2).get());
  ImagePNG copie(source);
  EXPECT_EQ(copie.getFileName(), L"source.png");
  EXPECT_EQ(copie.getPixel(0, 0), vcl::clRed);
  ImagePNG cible(L"cible.png");
  cible = source;
  EXPECT_EQ(cible.getFileName(), L"cible.png");
  EXPECT_EQ(cible.getPixel(2, 1), vcl::clBlue);
  source.setPixel(0, 0, vcl::clLime);
  EXPECT_EQ(copie.getPixel(0, 0), vcl::clRed);

  ImageBitmap b(L"b.bmp");
  b.fromImage(&source);
  EXPECT_EQ(b.getPixel(0, 0), vcl::clLime);
  b.freeImage();
  EXPECT_EQ(b.getWidth(), 0);
}

// Drawn stretched in proportion: a 2 x 1 picture in 50 x 50 covers 50 x 25
// from the corner, and nothing below.
TEST(Image, DessinEtire) {
  ImageBitmap rouge(L"r.bmp");
  vcl::TBitmap modele;
  modele.SetSize(2, 1);
  modele.Canvas()->Brush()->SetColor(vcl::clRed);
  modele.Canvas()->FillRect(vcl::TRect(0, 0, 2, 1));
  rouge.fromBitmap(&modele);
  vcl::TBitmap page;
  page.SetSize(100, 100);
  rouge.draw(page.Canvas(), 10, 10, 50, 50, true);
  EXPECT_EQ(page.Canvas()->Pixels(10, 10), vcl::clRed);
  EXPECT_EQ(page.Canvas()->Pixels(59, 34), vcl::clRed);
  EXPECT_EQ(page.Canvas()->Pixels(59, 35), vcl::clWhite);
  EXPECT_EQ(page.Canvas()->Pixels(60, 34), vcl::clWhite);
  rouge.draw(page.Canvas(), 80, 80);
  EXPECT_EQ(page.Canvas()->Pixels(81, 80), vcl::clRed);
  EXPECT_EQ(page.Canvas()->Pixels(82, 80), vcl::clWhite);
}

// Every pixel inside can be written and read back; every one outside
// throws, whatever the class and its pixel format.
TEST(Image, PixelsAuxBords) {
  std::vector<std::unique_ptr<ImageRaster>> images;
  images.push_back(std::make_unique<ImageBitmap>(L"b.bmp"));
  images.push_back(std::make_unique<ImageJPEG>(L"j.jpg"));
  images.push_back(std::make_unique<ImagePNG>(L"p.png"));
  for (auto& i : images) {
    i->fromBitmap(bitmap(4, 3).get());
    i->setPixel(3, 2, vcl::clGreen);
    EXPECT_EQ(i->getPixel(3, 2), vcl::clGreen) << typeid(*i).name();
    EXPECT_EQ(i->getPixel(0, 0), vcl::clRed) << typeid(*i).name();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {4, 3}, {INT_MAX, 0}, {0, INT_MIN}}) {
      EXPECT_EQ(erreur([&] { i->getPixel(x, y); }), L"Erreur | Pixel hors de l'image") << x << "," << y;
      EXPECT_EQ(erreur([&] { i->setPixel(x, y, vcl::clBlack); }), L"Erreur | Pixel hors de l'image");
    }
    i->freeImage();
    EXPECT_EQ(erreur([&] { i->getPixel(0, 0); }), L"Erreur | Pixel hors de l'image") << typeid(*i).name();
  }
}

}  // namespace
