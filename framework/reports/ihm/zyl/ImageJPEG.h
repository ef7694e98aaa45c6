// A JPEG picture (".jpg"). Resizing stretches it and encodes it again;
// pixels are read and written through a bitmap copy.
#pragma once

#include <memory>
#include <string>

#include "zyl/Image.h"

namespace vcl {
class TJPEGImage;
}

namespace zyl {

class ImageJPEG : public ImageRaster {
 public:
  explicit ImageJPEG(std::wstring const& fichier);
  // Copies the pixels and the path; assignment copies the pixels only.
  ImageJPEG(ImageJPEG const& autre);
  ImageJPEG& operator=(ImageJPEG const& autre);
  ~ImageJPEG() override;

  void resize(int largeur, int hauteur) override;
  using ImageRaster::resize;
  void freeImage() override;
  vcl::TColor getPixel(int x, int y) const override;
  // Writes the pixel in a bitmap copy, which then replaces the picture.
  void setPixel(int x, int y, vcl::TColor couleur) override;

 protected:
  vcl::TGraphic* graphique() const override;

 private:
  std::unique_ptr<vcl::TJPEGImage> jpeg_;
};

}  // namespace zyl
