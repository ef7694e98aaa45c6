// TJPEGImage: a JPEG picture, usually made from a bitmap (Assign) and
// written with quality 90 (CompressionQuality).
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Graphic.h"

class QImage;

namespace vcl {

class TJPEGImage : public TGraphic {
 public:
  TJPEGImage();
  ~TJPEGImage() override;

  int Width() const override;
  int Height() const override;
  // Keeps the top-left pixels; new pixels are white.
  void SetSize(int width, int height) override;

  // 1..100; used when the picture is written.
  int CompressionQuality() const { return quality_; }
  void SetCompressionQuality(int quality);

  // Takes the pixels of a bitmap, another JPEG, a PNG (made opaque on white)
  // or a picture holder.
  void Assign(TPersistent* source) override;

  void LoadFromFile(const std::wstring& fileName) override;
  void SaveToFile(const std::wstring& fileName) const override;

  // Kept for the suite's code: the picture is always ready.
  void DIBNeeded() {}
  void JPEGNeeded() {}
  void Compress() {}

  // Layer internal: the decoded pixels (RGB32).
  const QImage& Image() const;

 protected:
  void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) override;
  void AssignTo(TPersistent* dest) override;

 private:
  std::unique_ptr<QImage> image_;
  int quality_ = 90;
};

}  // namespace vcl

namespace Vcl {
namespace Imaging {
namespace Jpeg {
using TJPEGImage = vcl::TJPEGImage;
}  // namespace Jpeg
}  // namespace Imaging
}  // namespace Vcl
