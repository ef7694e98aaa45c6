/*
 * Stores a list of same-sized ARGB images cut from bitmaps, and draws or copies them out by index.
 * Add, AddMasked and Replace all pass through decoupe, which slices the source into Width-wide
 * tiles and makes masked or key-coloured pixels transparent. The private image() accessor is the
 * shared bounds check: it throws for a bad index before any access. Each change that alters the
 * list raises OnChange, and a size change empties the list because stored tiles keep the size they
 * were cut at.
 */
#include "vcl/graphics/ImageList.h"

#include <QImage>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}
TImageList::~TImageList() = default;

// Sizes below 1 are raised to 1. An unchanged size returns early and keeps the list; otherwise
// Clear drops every tile.
void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  Clear();
}

std::vector<QImage> TImageList::decoupe(TBitmap* image, TBitmap* mask, const TColor* cle) const {
  std::vector<QImage> morceaux;
  if (image == nullptr || image->Empty()) return morceaux;
  const QImage& source = image->Image();
  const QImage masque = mask != nullptr && !mask->Empty() ? mask->Image() : QImage();
  // The tile count is the source width divided by Width, rounded down but at least one. A
  // 40-pixel-wide bitmap with Width 16 gives 2 tiles, and its last 8 columns are dropped. A
  // 10-pixel one gives 1 tile whose right 6 columns stay transparent.
  const int n = std::max(1, source.width() / width_);
  // Only the RGB bits take part in the colour-key comparison; alpha is masked off on both sides.
  const QRgb cleQt = cle != nullptr ? detail::qrgb(*cle) & 0x00FFFFFF : 0;
  for (int i = 0; i < n; ++i) {
    QImage m(width_, height_, QImage::Format_ARGB32);
    m.fill(Qt::transparent);
    for (int y = 0; y < height_ && y < source.height(); ++y) {
      for (int x = 0; x < width_ && i * width_ + x < source.width(); ++x) {
        const int sx = i * width_ + x;
        const QRgb v = source.pixel(sx, y);
        bool transparent = false;
        if (cle != nullptr) transparent = (v & 0x00FFFFFF) == cleQt;
        if (!masque.isNull() && sx < masque.width() && y < masque.height()) {
          // A pixel is left out when it matches the key or its mask pixel is white. Pixels beyond
          // the mask's bounds stay opaque.
          transparent = transparent || (masque.pixel(sx, y) & 0x00FFFFFF) == 0x00FFFFFF;
        }
        // Kept pixels are forced fully opaque, so any alpha in the source is ignored.
        if (!transparent) m.setPixel(x, y, v | 0xFF000000);
      }
    }
    morceaux.push_back(std::move(m));
  }
  return morceaux;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
  // The first new index is the count before adding. A null or empty image adds nothing, yet still
  // returns that index and fires OnChange.
  const int premier = Count();
  for (QImage& m : decoupe(image, mask, nullptr)) images_.push_back(std::make_unique<QImage>(std::move(m)));
  OnChange(this);
  return premier;
}

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  const int premier = Count();
  for (QImage& m : decoupe(image, nullptr, &maskColor)) images_.push_back(std::make_unique<QImage>(std::move(m)));
  OnChange(this);
  return premier;
}

const QImage& TImageList::image(int index) const {
  if (index < 0 || index >= Count()) {
    throw EInvalidOperation(L"Index de liste d'images incorrect (" + std::to_wstring(index) + L")");
  }
  return *images_[static_cast<std::size_t>(index)];
}

void TImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
  // Called only for its bounds check, so a bad index throws before any work.
  this->image(index);
  std::vector<QImage> morceaux = decoupe(image, mask, nullptr);
  // A null or empty image leaves the entry and OnChange untouched. Only the first tile of a wide
  // image is stored.
  if (morceaux.empty()) return;
  *images_[static_cast<std::size_t>(index)] = morceaux.front();
  OnChange(this);
}

void TImageList::Delete(int index) {
  image(index);
  images_.erase(images_.begin() + index);
  OnChange(this);
}

void TImageList::Clear() {
  if (images_.empty()) return;
  images_.clear();
  OnChange(this);
}

void TImageList::GetBitmap(int index, TBitmap* bitmap) const {
  const QImage& m = image(index);
  // The index is checked before the null test, so a bad index throws even without a bitmap.
  if (bitmap == nullptr) return;
  bitmap->SetSize(width_, height_);
  TCanvas& canvas = *bitmap->Canvas();
  detail::dessineImage(canvas, detail::CanvasInterne::boiteDevice(canvas, 0, 0, width_, height_), m,
                       detail::ModeImage::Alpha);
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) const {
  const QImage& m = image(index);
  if (canvas == nullptr) return;
  // The right and bottom edges are computed in 64 bits, so a position near the ends of int does
  // not overflow.
  const detail::Boite boite =
      detail::CanvasInterne::boiteDevice(*canvas, x, y, std::int64_t{x} + width_, std::int64_t{y} + height_);
  if (enabled) {
    detail::dessineImage(*canvas, boite, m, detail::ModeImage::Alpha);
    return;
  }
  // Disabled: a grey version, as the original dims its images.
  QImage gris = m;
  for (int yy = 0; yy < gris.height(); ++yy) {
    auto* l = reinterpret_cast<QRgb*>(gris.scanLine(yy));
    for (int xx = 0; xx < gris.width(); ++xx) {
      // The grey level is averaged with white, which lightens the image: black (0) becomes 127 and
      // white stays 255, while alpha is kept.
      const int g = (qGray(l[xx]) + 255) / 2;
      l[xx] = qRgba(g, g, g, qAlpha(l[xx]));
    }
  }
  detail::dessineImage(*canvas, boite, gris, detail::ModeImage::Alpha);
}

}  // namespace vcl
