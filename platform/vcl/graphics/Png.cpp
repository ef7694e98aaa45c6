/*
 * Holds a PNG picture as ARGB32 pixels with per-pixel transparency, and offers pixel and scanline
 * access and conversion to and from the other graphic classes. Assign brings each known class into
 * ARGB32, and AssignTo flattens onto white for a bitmap. Reading and writing go through the shared
 * file helpers. Each change made through these methods ends with Changed, so OnChange fires.
 */
#include "vcl/graphics/Png.h"

#include <QImage>

#include <algorithm>
#include <cstring>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Jpeg.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

TPngImage::TPngImage() : image_(std::make_unique<QImage>()) {}
TPngImage::~TPngImage() = default;

int TPngImage::Width() const { return image_->width(); }
int TPngImage::Height() const { return image_->height(); }
const QImage& TPngImage::Image() const { return *image_; }

void TPngImage::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  QImage nouvelle;
  if (width > 0 && height > 0) {
    nouvelle = QImage(width, height, QImage::Format_ARGB32);
    nouvelle.fill(Qt::transparent);
    // Only the overlapping top-left rectangle is copied, row by row, at 4 bytes per ARGB32 pixel,
    // and new parts stay transparent. Going from 10x10 to 20x5 copies 10 pixels in each of 5 rows.
    const int w = std::min(width, Width()), h = std::min(height, Height());
    for (int y = 0; y < h; ++y) {
      std::memcpy(nouvelle.scanLine(y), image_->constScanLine(y), static_cast<std::size_t>(w) * 4);
    }
  }
  *image_ = nouvelle;
  Changed();
}

TColor TPngImage::Pixels(int x, int y) const {
  // Coordinates outside the picture give -1.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return -1;
  return detail::depuisQrgb(image_->pixel(x, y));
}

void TPngImage::SetPixels(int x, int y, TColor color) {
  // Writes outside the picture are ignored and fire no change.
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
  image_->setPixel(x, y, detail::qrgb(color));
  Changed();
}

void* TPngImage::ScanLine(int y) {
  // Unlike Pixels, a bad row throws. The pointer gives raw ARGB32 bytes, and writes through it
  // fire no change.
  if (y < 0 || y >= Height()) throw EInvalidGraphic(L"Index de ligne hors limites (" + std::to_wstring(y) + L")");
  return image_->scanLine(y);
}

void TPngImage::Assign(TPersistent* source) {
  if (source == nullptr) {
    *image_ = QImage();
    Changed();
    return;
  }
  if (auto* p = dynamic_cast<TPngImage*>(source)) {
    // Assigning a PNG to itself is skipped.
    if (p == this) return;
    *image_ = p->Image();
  } else if (auto* b = dynamic_cast<TBitmap*>(source)) {
    *image_ = b->Image().convertToFormat(QImage::Format_ARGB32);
  } else if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    *image_ = j->Image().convertToFormat(QImage::Format_ARGB32);
  } else if (auto* pic = dynamic_cast<TPicture*>(source)) {
    // A picture holder hands over its graphic; a null one clears the image.
    Assign(pic->Graphic());
    return;
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    // Other graphics pass through a temporary bitmap first.
    TBitmap intermediaire;
    intermediaire.Assign(g);
    *image_ = intermediaire.Image().convertToFormat(QImage::Format_ARGB32);
  } else {
    TGraphic::Assign(source);
    return;
  }
  Changed();
}

void TPngImage::AssignTo(TPersistent* dest) {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    // Transparent parts come out white, as drawn on a new bitmap.
    QImage r(image_->size(), QImage::Format_RGB32);
    r.fill(Qt::white);
    // A null image gives a null bitmap, and the white canvas goes unused.
    if (!image_->isNull()) {
      QPainter p(&r);
      p.drawImage(0, 0, *image_);
    }
    b->SetImage(image_->isNull() ? QImage() : r);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TPngImage::LoadFromFile(const std::wstring& fileName) {
  *image_ = detail::litImage(fileName, "PNG", L"Image PNG").convertToFormat(QImage::Format_ARGB32);
  Changed();
}

void TPngImage::SaveToFile(const std::wstring& fileName) const {
  detail::ecritFichier(fileName, detail::encode(*image_, "PNG"));
}

void TPngImage::Draw(TCanvas* canvas, const detail::Boite& boite, bool) {
  // The flag is ignored: drawing always blends by alpha.
  if (!Empty()) detail::dessineImage(*canvas, boite, *image_, detail::ModeImage::Alpha);
}

}  // namespace vcl
