/*
 * Holds an icon as a single ARGB32 QImage. SetSize, Assign and LoadFromFile all change the pixels
 * through SetImage, which converts the format and calls Changed; SetSize instead builds its image
 * directly and then calls Changed. Files are read with QImageReader. Saving tries the ICO encoder
 * and falls back to PNG.
 */
#include "vcl/forms/Icon.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Picture.h"
#include "vcl/graphics/Png.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

TIcon::TIcon() : image_(std::make_unique<QImage>()) {}
TIcon::~TIcon() = default;

int TIcon::Width() const { return image_->width(); }
int TIcon::Height() const { return image_->height(); }
const QImage& TIcon::Image() const { return *image_; }

void TIcon::SetImage(const QImage& image) {
  *image_ = image.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

void TIcon::SetSize(int width, int height) {
  // Negative sizes count as 0, and a zero side gives a null image. Example: resizing 32x32 to
  // 48x16 keeps the top 16 rows of 32 columns and fills the rest with transparent pixels.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  QImage nouvelle;
  if (width > 0 && height > 0) {
    nouvelle = QImage(width, height, QImage::Format_ARGB32);
    nouvelle.fill(Qt::transparent);
    QPainter p(&nouvelle);
    p.drawImage(0, 0, *image_);
  }
  *image_ = nouvelle;
  Changed();
}

void TIcon::Assign(TPersistent* source) {
  // Null clears the icon, and assigning an icon to itself does nothing. A picture holder recurses
  // into its graphic. Other graphics are first drawn into a bitmap. Any other source goes to the
  // base class.
  if (source == nullptr) {
    SetImage(QImage());
  } else if (auto* i = dynamic_cast<TIcon*>(source)) {
    if (i != this) SetImage(i->Image());
  } else if (auto* p = dynamic_cast<TPngImage*>(source)) {
    SetImage(p->Image());
  } else if (auto* pic = dynamic_cast<TPicture*>(source)) {
    Assign(pic->Graphic());
  } else if (auto* g = dynamic_cast<TGraphic*>(source)) {
    TBitmap b;
    b.Assign(g);
    SetImage(b.Image());
  } else {
    TGraphic::Assign(source);
  }
}

void TIcon::LoadFromFile(const std::wstring& fileName) {
  AssureGui();
  detail::verifieLecture(fileName);
  QImageReader lecteur(detail::cheminQt(fileName));
  QImage image = lecteur.read();
  // An unreadable file throws EInvalidGraphic and leaves the icon unchanged.
  if (image.isNull()) throw EInvalidGraphic(L"Icône incorrecte : " + fileName);
  SetImage(image);
}

void TIcon::SaveToFile(const std::wstring& fileName) const {
  QByteArray octets;
  try {
    octets = detail::encode(*image_, "ICO");
  } catch (const EInvalidGraphic&) {
    // Without the ICO writer the icon is kept as PNG, which Qt reads back.
    octets = detail::encode(*image_, "PNG");
  }
  detail::ecritFichier(fileName, octets);
}

void TIcon::Draw(TCanvas* canvas, const detail::Boite& boite, bool) {
  // An empty icon draws nothing. The transparent flag is not used; alpha blending always applies.
  if (!Empty()) detail::dessineImage(*canvas, boite, *image_, detail::ModeImage::Alpha);
}

}  // namespace vcl
