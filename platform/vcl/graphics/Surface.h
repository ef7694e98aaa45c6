// Internal to the layer: what a canvas draws on, and the conversions
// between the layer's types and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <cstdint>
#include <memory>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Color.h"
#include "vcl/graphics/Raster.h"

namespace vcl::detail {

// The fixed characteristics of a device (GetDeviceCaps).
struct Caracteristiques {
  int technologie = 1;
  int dpiX = 96;
  int dpiY = 96;
  int largeurPhysique = 0;  // PHYSICALWIDTH, pixels
  int hauteurPhysique = 0;
  int largeur = 0;  // HORZRES, pixels
  int hauteur = 0;
};

class Surface {
 public:
  virtual ~Surface();
  virtual Caracteristiques caracteristiques() const = 0;
  // The device pixels that exist: (0, 0, width, height).
  virtual TRect limites() const = 0;
  // The pixels of a raster surface (RGB32); null on a vector surface.
  virtual QImage* image() { return nullptr; }
  // A painter in device pixels, its state saved; fin() restores it.
  virtual QPainter* debut() = 0;
  virtual void fin() = 0;
};

// A bitmap: the pixels of a QImage owned by someone else.
class SurfaceRaster : public Surface {
 public:
  explicit SurfaceRaster(QImage* image) : image_(image) {}
  ~SurfaceRaster() override;
  Caracteristiques caracteristiques() const override;
  TRect limites() const override;
  QImage* image() override { return image_; }
  QPainter* debut() override;
  void fin() override;

 private:
  QImage* image_;
  std::unique_ptr<QPainter> peintre_;
};

// A printer page or a metafile: a painter owned by the device.
class SurfaceVecteur : public Surface {
 public:
  SurfaceVecteur(QPainter* peintre, const Caracteristiques& caracteristiques)
      : peintre_(peintre), caracteristiques_(caracteristiques) {}
  ~SurfaceVecteur() override;
  Caracteristiques caracteristiques() const override { return caracteristiques_; }
  TRect limites() const override { return {0, 0, caracteristiques_.largeur, caracteristiques_.hauteur}; }
  QPainter* debut() override;
  void fin() override;

 private:
  QPainter* peintre_;
  Caracteristiques caracteristiques_;
};

// A painter for the length of a scope.
class Peintre {
 public:
  explicit Peintre(Surface& surface) : surface_(surface), p_(surface.debut()) {}
  ~Peintre() { surface_.fin(); }
  Peintre(const Peintre&) = delete;
  Peintre& operator=(const Peintre&) = delete;
  QPainter* operator->() const { return p_; }
  QPainter& operator*() const { return *p_; }

 private:
  Surface& surface_;
  QPainter* p_;
};

// A box of device pixels in 64 bits, normalised (gauche <= droite,
// haut <= bas), right and bottom excluded: canvas coordinates near the
// ends of int, moved by an origin, and their differences leave the range
// of int.
struct Boite {
  std::int64_t gauche = 0, haut = 0, droite = 0, bas = 0;
  std::int64_t largeur() const { return droite - gauche; }
  std::int64_t hauteur() const { return bas - haut; }
  bool vide() const { return droite <= gauche || bas <= haut; }
};

// Gives the layer's own classes access to a canvas's device.
struct CanvasInterne {
  static void fixeSurface(TCanvas& canvas, std::unique_ptr<Surface> surface);
  static Surface* surface(const TCanvas& canvas) { return canvas.surface_.get(); }
  // The canvas's clip rectangle in device pixels.
  static TRect clipDevice(const TCanvas& canvas);
  static raster::Point64 versDevice(const TCanvas& canvas, TPoint p) {
    return {std::int64_t{p.X} + canvas.origine_.X, std::int64_t{p.Y} + canvas.origine_.Y};
  }
  // The device box of a rectangle of the canvas's coordinates, given in 64
  // bits (a picture's right edge at x + width), normalised.
  static Boite boiteDevice(const TCanvas& canvas, std::int64_t gauche, std::int64_t haut, std::int64_t droite,
                           std::int64_t bas);
  static Boite boiteDevice(const TCanvas& canvas, const TRect& r) {
    return boiteDevice(canvas, r.Left, r.Top, r.Right, r.Bottom);
  }
  // Text whose cell's top-left corner is (x, y) in the canvas's
  // coordinates (in 64 bits: a centred or right-aligned line may start
  // beyond int), turned by the font's orientation, clipped to the clip
  // rectangle and to `clip` when given, on the brush colour when `opaque`;
  // the character at `souligne` (an index of the text) is underlined.
  static void texte(TCanvas& canvas, std::int64_t x, std::int64_t y, const std::wstring& texte, const TRect* clip,
                    bool opaque, int souligne = -1);
  // Whether text gets the brush colour behind it.
  static bool fondOpaque(const TCanvas& canvas);
};

// How a picture's pixels go onto a canvas: by the canvas's copy mode, all
// but a key colour, or blended by their alpha.
enum class ModeImage { Operation, Cle, Alpha };

// Draws (stretching by nearest neighbour) an image into a box of the
// canvas's device.
void dessineImage(TCanvas& canvas, const Boite& boite, const QImage& image, ModeImage mode, TColor cle = 0);

// Copies a part of a raster canvas onto a canvas (both boxes on their
// canvas's device), by the raster operation `rop` (the operation index,
// bits 16..23 of a ROP code), or leaving out the pixels of the key colour
// when `cle` is given. False when the source has no pixels to read.
bool copieCanvas(TCanvas& dest, const Boite& destBoite, const TCanvas& source, const Boite& sourceBoite,
                 std::uint8_t rop, const TColor* cle = nullptr);

inline QRgb qrgb(TColor c) {
  const TColor v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}
inline QColor qcouleur(TColor c) { return QColor::fromRgb(qrgb(c)); }
inline TColor depuisQrgb(QRgb v) { return RGB(qRed(v), qGreen(v), qBlue(v)); }
inline QRect qrect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The Qt font of a TFont: the face of the layer's table, the pixel size
// from Height, no kerning (widths add up as on Windows), greyscale
// smoothing.
QFont qfont(const TFont& font);

}  // namespace vcl::detail
