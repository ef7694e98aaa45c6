// TBitmap: a picture held as 32-bit pixels (0x00RRGGBB; pf24bit is
// accepted and stored the same way), with a canvas drawing on it, and read
// from / written to Windows bitmap files (written as 24-bit BMP).
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Color.h"
#include "vcl/graphics/Graphic.h"

class QImage;

namespace vcl {

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

class TCanvas;

class TBitmap : public TGraphic {
 public:
  TBitmap();
  ~TBitmap() override;

  int Width() const override;
  int Height() const override;
  // Keeps the top-left pixels; new pixels are white. A size the memory
  // cannot hold raises EOutOfResources and changes nothing.
  void SetSize(int width, int height) override;

  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }

  // The canvas drawing on the pixels; every drawing raises OnChange.
  TCanvas* Canvas();

  // With tmAuto the transparent colour is the bottom-left pixel's; setting
  // TransparentColor switches to tmFixed.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  TTransparentMode TransparentMode() const { return transparentMode_; }
  void SetTransparentMode(TTransparentMode mode) { transparentMode_ = mode; }

  // Row y of the pixels: Width() 32-bit values 0xAARRGGBB (alpha ignored).
  // Throws EInvalidGraphic for a row outside the bitmap.
  void* ScanLine(int y);

  // Copies another bitmap, a JPEG or PNG picture (made opaque), a picture
  // holder or any graphic (drawn on white).
  void Assign(TPersistent* source) override;

  void LoadFromFile(const std::wstring& fileName) override;
  void SaveToFile(const std::wstring& fileName) const override;

  // Releases the pixels (the bitmap becomes empty).
  void FreeImage();

  // Layer internal: the pixels.
  const QImage& Image() const;
  void SetImage(const QImage& image);

 protected:
  void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) override;

 private:
  void canvasChange(TObject*);
  std::unique_ptr<QImage> image_;
  std::unique_ptr<TCanvas> canvas_;
  TPixelFormat pixelFormat_ = pfDevice;
  TTransparentMode transparentMode_ = tmAuto;
  TColor transparentColor_ = clDefault;
};

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TBitmap = vcl::TBitmap;
}  // namespace Graphics
}  // namespace Vcl
