/*
 * Implements what every image format shares. Static helpers create, load or convert an image by
 * choosing its class from the file extension through FabriqueImage. keepRatio shrinks a requested
 * size so that it keeps the image's proportions. ImageRaster does loading, saving, drawing and
 * pixel-range checks on the VCL graphic that each subclass returns from graphique(). Conversions
 * between formats always pass through a TBitmap copy.
 */
#include "zyl/Image.h"

#include <algorithm>
#include <limits>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zylwin/except.h"
#include "zyl/FabriqueImage.h"
#include "zyl/except.h"
#include "zyl/fileutils.h"

namespace zyl {

namespace {

// The path must name a readable regular file: the window layer would wait
// for ever on a FIFO.
void verifieFichier(std::wstring const& fichier) {
  if (!FileUtils::EstFichierLisible(fichier)) throw except::ZYLException(L"Accès fichier impossible", fichier, L"");
}

// Keeps a long long result inside int: a right edge of 2147483000 + 1000 is held at 2147483647
// instead of wrapping to a negative value.
int borne(long long valeur) {
  return static_cast<int>(std::clamp<long long>(valeur, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

Image::Image(std::wstring const& fichier) : fichier_(fichier) {}

Image::~Image() = default;

// The file is checked before the object is made, so an unreadable path fails before the extension
// lookup. Load repeats the check.
std::unique_ptr<Image> Image::load(std::wstring const& fichier) {
  verifieFichier(fichier);
  std::unique_ptr<Image> image = FabriqueImage::CreeImage(fichier);
  image->load();
  return image;
}

// Creates the empty object of the format only; nothing is read.
std::unique_ptr<Image> Image::create(std::wstring const& fichier) { return FabriqueImage::CreeImage(fichier); }

// The destination's extension picks the format: saving a PNG image to "x.jpg" builds an ImageJPEG
// and converts through a bitmap.
void Image::saveAs(Image const* source, std::wstring const& fichier) {
  std::unique_ptr<Image> const cible = FabriqueImage::CreeImage(fichier);
  cible->fromImage(source);
  cible->save(fichier);
}

void Image::save() const { save(fichier_); }

// Fits the box while keeping the image's proportions. A 400x200 image (ratio 2) in a 300x300 box
// gives 300x150, and in a 300x100 box gives 200x100. An image with no size leaves the box as it
// was.
void Image::keepRatio(int& largeur, int& hauteur) const {
  int const l = getWidth();
  int const h = getHeight();
  if (l <= 0 || h <= 0) return;
  float const rapport = static_cast<float>(l) / static_cast<float>(h);
  if (static_cast<float>(hauteur) * rapport > static_cast<float>(largeur)) {
    hauteur = static_cast<int>(static_cast<float>(largeur) / rapport);
  } else {
    largeur = static_cast<int>(static_cast<float>(hauteur) * rapport);
  }
}

void Image::resize(int largeur, int hauteur, bool garderRatio) {
  if (garderRatio) keepRatio(largeur, hauteur);
  // Calls the format's own two-argument resize with the size that was possibly reduced.
  resize(largeur, hauteur);
}

void ImageRaster::load() {
  // Checked again here because load() can be called directly on an object made by create().
  verifieFichier(getFileName());
  graphique()->LoadFromFile(getFileName());
}

void ImageRaster::save(std::wstring const& fichier) const {
  try {
    graphique()->SaveToFile(fichier);
  } catch (vcl::Exception const& e) {
    throw except::ZYLException(L"Erreur", L"Impossible d'enregistrer l'image " + fichier + L" : " + e.Message, L"");
  }
}

void ImageRaster::draw(vcl::TCanvas* canvas, int x, int y) const { canvas->Draw(x, y, graphique()); }

void ImageRaster::draw(vcl::TCanvas* canvas, int x, int y, int largeur, int hauteur, bool garderRatio) const {
  if (garderRatio) keepRatio(largeur, hauteur);
  // Corners are computed in 64 bits and then clamped, so a large x plus a large width cannot
  // overflow.
  canvas->StretchDraw(vcl::TRect(x, y, borne(static_cast<long long>(x) + largeur), borne(static_cast<long long>(y) + hauteur)),
                      graphique());
}

// A new bitmap owned by the caller; changing it leaves this image untouched.
std::unique_ptr<vcl::TBitmap> ImageRaster::asBitmap() const {
  auto bitmap = std::make_unique<vcl::TBitmap>();
  bitmap->Assign(graphique());
  return bitmap;
}

void ImageRaster::fromBitmap(vcl::TBitmap* bitmap) { graphique()->Assign(bitmap); }

int ImageRaster::getWidth() const { return graphique()->Width(); }

int ImageRaster::getHeight() const { return graphique()->Height(); }

// Going through a bitmap lets any format take its pixels from any other.
void ImageRaster::fromImage(Image const* autre) {
  std::unique_ptr<vcl::TBitmap> const bitmap = autre->asBitmap();
  fromBitmap(bitmap.get());
}

void ImageRaster::freeImage() {}

// Valid pixels run from 0 to width-1 and from 0 to height-1, so an empty image rejects every
// pixel.
void ImageRaster::verifiePixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight())
    throw except::ZYLException(L"Erreur", L"Pixel hors de l'image", L"");
}

}  // namespace zyl
