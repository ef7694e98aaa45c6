// TPicture: holds one graphic whose class follows the file it is read
// from: ".bmp" a bitmap, ".jpg"/".jpeg" a JPEG, ".png" a PNG (case
// ignored). An unknown extension raises EInvalidGraphic, a missing file
// EFOpenError, a file that is not what its extension says EInvalidGraphic.
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Graphic.h"

namespace vcl {

class TBitmap;

class TPicture : public TPersistent {
 public:
  TPicture();
  ~TPicture() override;

  // The graphic held, or null.
  TGraphic* Graphic() const { return graphic_.get(); }
  // Holds a copy of the graphic (null empties the picture).
  void SetGraphic(TGraphic* graphic);
  // The graphic as a bitmap: when it is something else, it is replaced by
  // an empty bitmap first, as the original does.
  TBitmap* Bitmap();

  int Width() const;
  int Height() const;

  void LoadFromFile(const std::wstring& fileName);
  // Written in the format of the graphic held.
  void SaveToFile(const std::wstring& fileName) const;

  // Copies a picture or a graphic; null empties.
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 private:
  void changement(TObject*);
  void remplace(std::unique_ptr<TGraphic> graphic);
  std::unique_ptr<TGraphic> graphic_;
};

// A new, empty graphic of the class registered for a file's extension
// (bmp, jpg, jpeg, png; case ignored); EInvalidGraphic for any other.
std::unique_ptr<TGraphic> GraphicForFile(const std::wstring& fileName);

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TPicture = vcl::TPicture;
}  // namespace Graphics
}  // namespace Vcl
