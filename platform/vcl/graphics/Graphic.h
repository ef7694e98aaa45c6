// TGraphic: what every picture (bitmap, JPEG, PNG, metafile) offers: size,
// transparency, files, change notification, and drawing on a canvas.
#pragma once

#include <string>

#include "vcl/system/Classes.h"

namespace vcl {

class TCanvas;
namespace detail {
struct Boite;
}  // namespace detail

class TGraphic : public TPersistent {
 public:
  ~TGraphic() override;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  virtual void SetSize(int width, int height) = 0;
  // No pixel at all.
  bool Empty() const { return Width() <= 0 || Height() <= 0; }

  // A transparent graphic drawn with TCanvas::Draw leaves out its
  // transparent parts.
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool transparent);

  // Throw EFOpenError when the file cannot be opened and EInvalidGraphic
  // when its contents are not a picture of the class's format; writing
  // failures throw EFCreateError.
  virtual void LoadFromFile(const std::wstring& fileName) = 0;
  virtual void SaveToFile(const std::wstring& fileName) const = 0;

  TNotifyEvent OnChange;

 protected:
  friend class TCanvas;
  friend class TPicture;
  friend class TBitmap;
  friend class TImageList;
  // Draws the picture into a box of the canvas's device pixels (stretched
  // when sizes differ), leaving its transparent parts out when asked. The
  // box is in 64 bits: a picture drawn near the ends of int ends beyond.
  virtual void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) = 0;
  void Changed();

 private:
  bool transparent_ = false;
};

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TGraphic = vcl::TGraphic;
}  // namespace Graphics
}  // namespace Vcl
