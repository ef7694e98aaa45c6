/*
 * JPEG image held as a TJPEGImage, which offers no canvas. Resizing and pixel access therefore go
 * through a TBitmap and are assigned back. Each setPixel copies the whole image into a bitmap and
 * back, and each getPixel makes a full bitmap copy.
 */
#include "zyl/ImageJPEG.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Jpeg.h"

namespace zyl {

ImageJPEG::ImageJPEG(std::wstring const& fichier)
    : ImageRaster(fichier), jpeg_(std::make_unique<vcl::TJPEGImage>()) {}

ImageJPEG::ImageJPEG(ImageJPEG const& autre) : ImageRaster(autre), jpeg_(std::make_unique<vcl::TJPEGImage>()) {
  fromBitmap(autre.asBitmap().get());
}

ImageJPEG& ImageJPEG::operator=(ImageJPEG const& autre) {
  if (this != &autre) fromBitmap(autre.asBitmap().get());
  return *this;
}

ImageJPEG::~ImageJPEG() = default;

vcl::TGraphic* ImageJPEG::graphique() const { return jpeg_.get(); }

void ImageJPEG::resize(int largeur, int hauteur) {
  vcl::TBitmap etire;
  etire.SetSize(largeur, hauteur);
  // A zero-size result skips the drawing, and the JPEG then receives the empty bitmap.
  if (!etire.Empty()) etire.Canvas()->StretchDraw(vcl::TRect(0, 0, largeur, hauteur), jpeg_.get());
  jpeg_->Assign(&etire);
}

// Assigning null empties the picture, so width and height then fail verifiePixel for every
// position.
void ImageJPEG::freeImage() { jpeg_->Assign(nullptr); }

vcl::TColor ImageJPEG::getPixel(int x, int y) const {
  verifiePixel(x, y);
  return asBitmap()->Canvas()->Pixels(x, y);
}

void ImageJPEG::setPixel(int x, int y, vcl::TColor couleur) {
  verifiePixel(x, y);
  std::unique_ptr<vcl::TBitmap> const copie = asBitmap();
  copie->Canvas()->SetPixels(x, y, couleur);
  // The changed copy replaces the whole picture.
  jpeg_->Assign(copie.get());
}

}  // namespace zyl
