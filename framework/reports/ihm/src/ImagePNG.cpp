/*
 * PNG image held as a TPngImage, which resizes itself and gives direct pixel access. Only copying
 * goes through a bitmap.
 */
#include "zyl/ImagePNG.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Png.h"

namespace zyl {

ImagePNG::ImagePNG(std::wstring const& fichier) : ImageRaster(fichier), png_(std::make_unique<vcl::TPngImage>()) {}

ImagePNG::ImagePNG(ImagePNG const& autre) : ImageRaster(autre), png_(std::make_unique<vcl::TPngImage>()) {
  fromBitmap(autre.asBitmap().get());
}

ImagePNG& ImagePNG::operator=(ImagePNG const& autre) {
  if (this != &autre) fromBitmap(autre.asBitmap().get());
  return *this;
}

ImagePNG::~ImagePNG() = default;

vcl::TGraphic* ImagePNG::graphique() const { return png_.get(); }

// Resizing is delegated entirely to TPngImage.
void ImagePNG::resize(int largeur, int hauteur) { png_->Resize(largeur, hauteur); }

void ImagePNG::freeImage() { png_->Assign(nullptr); }

vcl::TColor ImagePNG::getPixel(int x, int y) const {
  verifiePixel(x, y);
  return png_->Pixels(x, y);
}

void ImagePNG::setPixel(int x, int y, vcl::TColor couleur) {
  verifiePixel(x, y);
  // Writes in place, unlike ImageJPEG, which rewrites the whole picture.
  png_->SetPixels(x, y, couleur);
}

}  // namespace zyl
