// TIcon: a window or notification-area icon. It reads ICO files (and any
// picture format Qt knows, PNG and BMP included), is written as ICO, and
// draws with its transparency.
#pragma once

#include <memory>
#include <string>

#include "vcl/graphics/Graphic.h"

class QImage;

namespace vcl {
class TIcon;
}  // namespace vcl

namespace zylwin {
using HICON = vcl::TIcon*;
}  // namespace zylwin

namespace vcl {

class TIcon : public TGraphic {
 public:
  TIcon();
  ~TIcon() override;

  int Width() const override;
  int Height() const override;
  // Keeps the top-left pixels; new pixels are transparent.
  void SetSize(int width, int height) override;

  // Copies another icon or any graphic (a picture holder included).
  void Assign(TPersistent* source) override;

  void LoadFromFile(const std::wstring& fileName) override;
  void SaveToFile(const std::wstring& fileName) const override;

  zylwin::HICON Handle() { return this; }

  // Layer internal: the pixels (ARGB32).
  const QImage& Image() const;
  void SetImage(const QImage& image);

 protected:
  void Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) override;

 private:
  std::unique_ptr<QImage> image_;
};

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TIcon = vcl::TIcon;
}  // namespace Graphics
}  // namespace Vcl
