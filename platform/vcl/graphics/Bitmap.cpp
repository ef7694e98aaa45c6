/*
 * TBitmap keeps its pixels in one owned QImage. Each setter here leaves that image in RGB32 format
 * or null. The canvas is made on first use and draws into that same image through a raster
 * surface, and each drawing raises the bitmap's Changed. Files are read through the shared image
 * loader and written by bmp24, a 24-bit BMP encoder built byte by byte. Drawing onto another
 * canvas goes through dessineImage, either keying out the transparent colour or combining by the
 * canvas's copy mode.
 */
#include "vcl/graphics/Bitmap.h"

#include <QImage>
#include <QPainter>

#include <cstring>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Fichiers.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

namespace {

// Little-endian, low byte first, as BMP header fields are stored.
void ecrit16(QByteArray& o, unsigned v) {
  o.append(static_cast<char>(v & 0xFF));
  o.append(static_cast<char>((v >> 8) & 0xFF));
}

void ecrit32(QByteArray& o, std::uint32_t v) {
  ecrit16(o, v & 0xFFFF);
  ecrit16(o, v >> 16);
}

// A 24-bit Windows bitmap file: BITMAPFILEHEADER, BITMAPINFOHEADER, then the
// rows from the bottom up, each padded to 4 bytes.
QByteArray bmp24(const QImage& image) {
  const int w = image.width(), h = image.height();
  // Row stride rounded up to a multiple of 4. For w = 5, 15 bytes become (15 + 3) & ~3 = 16.
  const int pas = (w * 3 + 3) & ~3;
  const std::uint32_t tailleImage = static_cast<std::uint32_t>(pas) * static_cast<std::uint32_t>(h);
  QByteArray o;
  o.reserve(static_cast<int>(54 + tailleImage));
  o.append("BM", 2);
  // File size: 54 header bytes (14 of file header, 40 of info header) plus the pixel data, which
  // is also the offset written two fields later.
  ecrit32(o, 54 + tailleImage);
  ecrit32(o, 0);
  ecrit32(o, 54);
  ecrit32(o, 40);
  ecrit32(o, static_cast<std::uint32_t>(w));
  // A positive height means rows are stored bottom-up, hence the loop below starting at h - 1.
  ecrit32(o, static_cast<std::uint32_t>(h));
  ecrit16(o, 1);   // planes
  ecrit16(o, 24);  // bits per pixel
  ecrit32(o, 0);   // BI_RGB
  ecrit32(o, tailleImage);
  ecrit32(o, 3780);  // 96 dpi in pixels per metre
  ecrit32(o, 3780);
  ecrit32(o, 0);
  ecrit32(o, 0);
  // One buffer reused for every row. Its padding bytes stay zero because only the first 3 * w
  // bytes are ever written.
  QByteArray ligne(pas, '\0');
  for (int y = h - 1; y >= 0; --y) {
    // RGB32 scan lines hold one QRgb per pixel. The file wants blue, green, red in that order.
    const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      ligne[3 * x] = static_cast<char>(qBlue(p[x]));
      ligne[3 * x + 1] = static_cast<char>(qGreen(p[x]));
      ligne[3 * x + 2] = static_cast<char>(qRed(p[x]));
    }
    o.append(ligne);
  }
  return o;
}

}  // namespace

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}

TBitmap::~TBitmap() {
  // The canvas points at the pixels: it goes first.
  canvas_.reset();
}

int TBitmap::Width() const { return image_->width(); }
int TBitmap::Height() const { return image_->height(); }

const QImage& TBitmap::Image() const { return *image_; }

void TBitmap::SetImage(const QImage& image) {
  *image_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
  Changed();
}

void TBitmap::SetSize(int width, int height) {
  // Negative sizes clamp to 0, and a 0 in either dimension gives an empty image.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width() && height == Height()) return;
  if (width == 0 || height == 0) {
    *image_ = QImage();
  } else {
    QImage nouvelle(width, height, QImage::Format_RGB32);
    // Qt gives a null image when it cannot allocate one: the bitmap keeps
    // its pixels and says so.
    if (nouvelle.isNull()) {
      throw EOutOfResources(L"Impossible de créer une image de " + std::to_wstring(width) + L" x " +
                            std::to_wstring(height) + L" pixels");
    }
    nouvelle.fill(Qt::white);
    // Only the overlap is copied, 4 bytes per pixel per row. Resizing 10x10 to 20x5 keeps the
    // top-left 10x5 block and leaves the rest white.
    const int w = std::min(width, Width()), h = std::min(height, Height());
    for (int y = 0; y < h; ++y) {
      std::memcpy(nouvelle.scanLine(y), image_->constScanLine(y), static_cast<std::size_t>(w) * 4);
    }
    *image_ = std::move(nouvelle);
  }
  Changed();
}

TCanvas* TBitmap::Canvas() {
  if (!canvas_) {
    canvas_ = std::make_unique<TCanvas>();
    // The surface holds a raw pointer to the QImage owned by image_. The other members assign into
    // *image_ rather than replacing it, which keeps that pointer valid.
    detail::CanvasInterne::fixeSurface(*canvas_, std::make_unique<detail::SurfaceRaster>(image_.get()));
    // Drawing through the canvas raises the bitmap's own Changed.
    canvas_->OnChange = TNotifyEvent(this, &TBitmap::canvasChange);
  }
  return canvas_.get();
}

void TBitmap::canvasChange(TObject*) { Changed(); }

TColor TBitmap::TransparentColor() const {
  // tmFixed returns the stored colour even for an empty bitmap. tmAuto reads the bottom-left
  // pixel, or gives clDefault when there are no pixels.
  if (transparentMode_ == tmFixed) return transparentColor_;
  if (Empty()) return clDefault;
  return detail::depuisQrgb(image_->pixel(0, Height() - 1));
}

void TBitmap::SetTransparentColor(TColor color) {
  transparentColor_ = color;
  // Setting clDefault switches back to the automatic mode.
  transparentMode_ = color == clDefault ? tmAuto : tmFixed;
  Changed();
}

void* TBitmap::ScanLine(int y) {
  // Row 0 is the top row, the reverse of the file's row order.
  if (y < 0 || y >= Height()) {
    throw EInvalidGraphic(L"Index de ligne hors limites (" + std::to_wstring(y) + L")");
  }
  return image_->scanLine(y);
}

void TBitmap::Assign(TPersistent* source) {
  if (source == nullptr) {
    FreeImage();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(source)) {
    if (b == this) return;
    *image_ = b->Image().copy();
    pixelFormat_ = b->pixelFormat_;
    transparentMode_ = b->transparentMode_;
    transparentColor_ = b->transparentColor_;
    TGraphic::SetTransparent(b->Transparent());
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(source)) {
    // Other graphics give a white image of their size, then draw onto it through this bitmap's
    // canvas with cmSrcCopy. The copy mode in force is restored afterwards.
    QImage blanche;
    if (!g->Empty()) {
      blanche = QImage(g->Width(), g->Height(), QImage::Format_RGB32);
      blanche.fill(Qt::white);
    }
    *image_ = blanche;
    if (!g->Empty()) {
      TCanvas* c = Canvas();
      const TCopyMode mode = c->CopyMode();
      c->SetCopyMode(cmSrcCopy);
      // boiteDevice maps the rectangle through the canvas origin into device pixels.
      g->Draw(c, detail::CanvasInterne::boiteDevice(*c, TRect(0, 0, g->Width(), g->Height())), false);
      c->SetCopyMode(mode);
    }
    Changed();
    return;
  }
  // Sources that are not graphics go to the base class.
  TGraphic::Assign(source);
}

void TBitmap::FreeImage() {
  *image_ = QImage();
  Changed();
}

void TBitmap::LoadFromFile(const std::wstring& fileName) {
  SetImage(detail::litImage(fileName, "BMP", L"Image bitmap"));
}

void TBitmap::SaveToFile(const std::wstring& fileName) const { detail::ecritFichier(fileName, bmp24(*image_)); }

void TBitmap::Draw(TCanvas* canvas, const detail::Boite& boite, bool transparent) {
  if (Empty()) return;
  // Transparent drawing leaves out TransparentColor. Otherwise the target canvas's copy mode
  // decides how pixels combine.
  if (transparent) {
    detail::dessineImage(*canvas, boite, *image_, detail::ModeImage::Cle, TransparentColor());
  } else {
    detail::dessineImage(*canvas, boite, *image_, detail::ModeImage::Operation);
  }
}

}  // namespace vcl
