/*
 * BMP image held as a 24-bit TBitmap. Copying takes the other image's pixels through a temporary
 * bitmap. Resizing draws the old picture stretched into a new bitmap. Pixel reads and writes go
 * through the bitmap's canvas once the position has been checked.
 */
#include "zyl/ImageBitmap.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"

namespace zyl {

namespace {

std::unique_ptr<vcl::TBitmap> nouveauBitmap() {
  auto bitmap = std::make_unique<vcl::TBitmap>();
  bitmap->SetPixelFormat(vcl::pf24bit);
  return bitmap;
}

}  // namespace

ImageBitmap::ImageBitmap(std::wstring const& fichier) : ImageRaster(fichier), bitmap_(nouveauBitmap()) {}

// The copy first gets its own 24-bit bitmap and then takes the other's pixels, so later edits to
// one image do not reach the other.
ImageBitmap::ImageBitmap(ImageBitmap const& autre) : ImageRaster(autre), bitmap_(nouveauBitmap()) {
  fromBitmap(autre.asBitmap().get());
}

ImageBitmap& ImageBitmap::operator=(ImageBitmap const& autre) {
  // Self-assignment is skipped because it would copy the bitmap onto itself.
  if (this != &autre) fromBitmap(autre.asBitmap().get());
  return *this;
}

ImageBitmap::~ImageBitmap() = default;

vcl::TGraphic* ImageBitmap::graphique() const { return bitmap_.get(); }

void ImageBitmap::resize(int largeur, int hauteur) {
  // The new bitmap is also 24-bit. Replacing bitmap_ at the end releases the old picture only
  // after it has been drawn.
  std::unique_ptr<vcl::TBitmap> nouveau = nouveauBitmap();
  nouveau->SetSize(largeur, hauteur);
  // A zero-size target is left empty instead of being drawn into.
  if (!nouveau->Empty()) nouveau->Canvas()->StretchDraw(vcl::TRect(0, 0, largeur, hauteur), bitmap_.get());
  bitmap_ = std::move(nouveau);
}

void ImageBitmap::freeImage() { bitmap_->FreeImage(); }

vcl::TColor ImageBitmap::getPixel(int x, int y) const {
  verifiePixel(x, y);
  return bitmap_->Canvas()->Pixels(x, y);
}

void ImageBitmap::setPixel(int x, int y, vcl::TColor couleur) {
  verifiePixel(x, y);
  bitmap_->Canvas()->SetPixels(x, y, couleur);
}

}  // namespace zyl
