// TPngImage: a PNG picture with an alpha channel. Changing its size does
// not stretch it: the top-left pixels are kept and the added area is
// transparent.
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Color.h"
#include "vcl/graphics/Graphic.h"

class QImage;

namespace vcl {

class TPngImage : public TGraphic {
 public:
  TPngImage();
  ~TPngImage() override;

  int Width() const override;
  int Height() const override;
  void SetSize(int width, int height) override;
  void Resize(int width, int height) { SetSize(width, height); }

  // The colour of a pixel (its alpha left aside); -1 outside the picture.
  TColor Pixels(int x, int y) const;
  // Writes an opaque pixel; outside the picture nothing happens.
  void SetPixels(int x, int y, TColor color);
  // Row y: Width() 32-bit values 0xAARRGGBB. Throws EInvalidGraphic for a
  // row outside the picture.
  void* ScanLine(int y);

  // Takes a bitmap (opaque), a JPEG, another PNG or a picture holder.
  void Assign(TPersistent* source) override;

  void LoadFromFile(const std::wstring& fileName) override;
  void SaveToFile(const std::wstring& fileName) const override;

  // Layer internal: the pixels (ARGB32).
  const QImage& Image() const;

 protected:
  void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) override;
  void AssignTo(TPersistent* dest) override;

 private:
  std::unique_ptr<QImage> image_;
};

}  // namespace vcl

namespace Vcl {
namespace Imaging {
namespace Pngimage {
using TPngImage = vcl::TPngImage;
}  // namespace Pngimage
}  // namespace Imaging
}  // namespace Vcl
