// A Windows bitmap picture (".bmp"), held as a 24-bit bitmap of the window
// layer. Resizing stretches it.
#pragma once

#include <memory>
#include <string>

#include "zyl/Image.h"

namespace zyl {

class ImageBitmap : public ImageRaster {
 public:
  explicit ImageBitmap(std::wstring const& fichier);
  // Copies the pixels and the path; assignment copies the pixels only.
  ImageBitmap(ImageBitmap const& autre);
  ImageBitmap& operator=(ImageBitmap const& autre);
  ~ImageBitmap() override;

  // A new bitmap of that size with the picture stretched into it.
  void resize(int largeur, int hauteur) override;
  using ImageRaster::resize;
  void freeImage() override;
  vcl::TColor getPixel(int x, int y) const override;
  void setPixel(int x, int y, vcl::TColor couleur) override;

 protected:
  vcl::TGraphic* graphique() const override;

 private:
  std::unique_ptr<vcl::TBitmap> bitmap_;
};

}  // namespace zyl
