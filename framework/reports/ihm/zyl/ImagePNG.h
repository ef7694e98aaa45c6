// A PNG picture (".png"), with its transparency. Resizing does not stretch
// it: the top-left pixels are kept and the added area is transparent.
#pragma once

#include <memory>
#include <string>

#include "zyl/Image.h"

namespace vcl {
class TPngImage;
}

namespace zyl {

class ImagePNG : public ImageRaster {
 public:
  explicit ImagePNG(std::wstring const& fichier);
  // Copies the pixels and the path; assignment copies the pixels only.
  ImagePNG(ImagePNG const& autre);
  ImagePNG& operator=(ImagePNG const& autre);
  ~ImagePNG() override;

  void resize(int largeur, int hauteur) override;
  using ImageRaster::resize;
  void freeImage() override;
  // The colour of the pixel, its transparency left aside; setPixel writes
  // an opaque pixel.
  vcl::TColor getPixel(int x, int y) const override;
  void setPixel(int x, int y, vcl::TColor couleur) override;

 protected:
  vcl::TGraphic* graphique() const override;

 private:
  std::unique_ptr<vcl::TPngImage> png_;
};

}  // namespace zyl
