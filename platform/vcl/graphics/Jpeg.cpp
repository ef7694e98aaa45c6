/*
 * Holds a JPEG picture as opaque RGB32 pixels and converts it to and from the other graphic
 * classes. Assign takes pixels from each known class and flattens transparency onto white, while
 * AssignTo hands them to a bitmap. Reading and writing go through the shared file helpers, and the
 * quality is used only when encoding. Each change to the pixels ends with Changed, which fires
 * OnChange.
 */
#include "vcl/graphics/Jpeg.h"

#include <QImage>

#include <algorithm>
#include <cstring>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Png.h"
#include "vcl/graphics/Surface.h"

namespace vcl {

namespace {

// An opaque copy of an image: transparent pixels come out white.
QImage opaque(const QImage& source) {
  if (source.isNull()) return {};
  // Without alpha a plain format conversion is enough. With alpha, the image is painted over white
  // so transparent pixels take the white background.
  if (!source.hasAlphaChannel()) return source.convertToFormat(QImage::Format_RGB32);
  QImage r(source.size(), QImage::Format_RGB32);
  r.fill(Qt::white);
  QPainter p(&r);
  p.drawImage(0, 0, source);
  return r;
}

}  // namespace

TJPEGImage::TJPEGImage() : image_(std::make_unique<QImage>()) {}
TJPEGImage::~TJPEGImage() = default;

int TJPEGImage::Width() const { return image_->width(); }
int TJPEGImage::Height() const { return image_->height(); }
const QImage& TJPEGImage::Image() const { return *image_; }

void TJPEGImage::SetSize(int width, int height) {
  // Negative sizes are clamped to zero. A zero side gives a null image, which Empty reports.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  QImage nouvelle;
  if (width > 0 && height > 0) {
    nouvelle = QImage(width, height, QImage::Format_RGB32);
    nouvelle.fill(Qt::white);
    QPainter p(&nouvelle);
    // Old pixels are painted at the top-left: parts beyond the new size are cropped and new parts
    // stay white.
    p.drawImage(0, 0, *image_);
  }
  *image_ = nouvelle;
  Changed();
}

// Out-of-range values are clamped, so 0 becomes 1 and 150 becomes 100. No Changed is raised, as
// the pixels are untouched.
void TJPEGImage::SetCompressionQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void TJPEGImage::Assign(TPersistent* source) {
  if (source == nullptr) {
    *image_ = QImage();
    Changed();
    return;
  }
  if (auto* j = dynamic_cast<TJPEGImage*>(source)) {
    // Assigning a JPEG to itself does nothing and fires no change.
    if (j == this) return;
    *image_ = j->Image();
    quality_ = j->quality_;
  } else if (auto* b = dynamic_cast<TBitmap*>(source)) {
    *image_ = b->Image().convertToFormat(QImage::Format_RGB32);
  } else if (auto* p = dynamic_cast<TPngImage*>(source)) {
    *image_ = opaque(p->Image());
  } else if (auto* pic = dynamic_cast<TPicture*>(source)) {
    // A picture holder hands over its graphic; a null one goes through the null branch and clears
    // the image.
    Assign(pic->Graphic());
    return;
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    // Any other graphic is first drawn into a temporary bitmap, whose pixels are then taken.
    TBitmap intermediaire;
    intermediaire.Assign(g);
    *image_ = intermediaire.Image();
  } else {
    // Non-graphic sources go to the base class, and no Changed is raised here.
    TGraphic::Assign(source);
    return;
  }
  Changed();
}

void TJPEGImage::AssignTo(TPersistent* dest) {
  if (auto* b = dynamic_cast<TBitmap*>(dest)) {
    b->SetImage(*image_);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::LoadFromFile(const std::wstring& fileName) {
  *image_ = detail::litImage(fileName, "JPEG", L"Image JPEG").convertToFormat(QImage::Format_RGB32);
  Changed();
}

void TJPEGImage::SaveToFile(const std::wstring& fileName) const {
  detail::ecritFichier(fileName, detail::encode(*image_, "JPEG", quality_));
}

void TJPEGImage::Draw(TCanvas* canvas, const detail::Boite& boite, bool) {
  // The transparent flag is ignored: the pixels are opaque and are drawn in the plain operation
  // mode.
  if (!Empty()) detail::dessineImage(*canvas, boite, *image_, detail::ModeImage::Operation);
}

}  // namespace vcl
