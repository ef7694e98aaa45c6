/*
 * Implements the pen, the brush and a canvas drawing on a Surface that is either a QImage or a
 * device painted through QPainter. Thin-pen lines, rectangles, polygons and single pixels go
 * through Dessin::remplit. It runs a scanline rasteriser cut to the device clip, then writes runs
 * straight into the image with a raster operation, or gathers rectangles and paints them in one
 * QPainter call. Wide pens, ellipses, rounded rectangles and text are handed to QPainter. Logical
 * coordinates are shifted by origine_ into 64-bit device coordinates and brought back to int only
 * once cut near the clip. Drawing calls raise Changing before and Changed after.
 */
#include "vcl/graphics/Canvas.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/Graphic.h"
#include "vcl/graphics/Raster.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

// ------------------------------------------------------------ pen, brush

TPen::TPen() = default;
TPen::~TPen() = default;
void TPen::changed() { OnChange(this); }

void TPen::SetColor(TColor color) {
  // Each setter raises OnChange only when the value actually changes.
  if (color == color_) return;
  color_ = color;
  changed();
}

void TPen::SetWidth(int width) {
  // Negative widths become 0. Widths 0 and 1 both count as thin pens in Dessin::penFin.
  if (width < 0) width = 0;
  if (width == width_) return;
  width_ = width;
  changed();
}

void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  changed();
}

void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  changed();
}

// Copies all four fields, then raises a single OnChange.
void TPen::Assign(TPersistent* source) {
  if (auto* p = dynamic_cast<TPen*>(source)) {
    color_ = p->color_;
    width_ = p->width_;
    style_ = p->style_;
    mode_ = p->mode_;
    changed();
    return;
  }
  TPersistent::Assign(source);
}

TBrush::TBrush() = default;
TBrush::~TBrush() = default;
void TBrush::changed() { OnChange(this); }

void TBrush::SetColor(TColor color) {
  // Choosing a colour makes a clear brush solid again, as in the original.
  if (color == color_ && style_ != bsClear) return;
  color_ = color;
  if (style_ == bsClear) style_ = bsSolid;
  // When the brush was clear, the style change alone makes this raise OnChange, even for the same
  // colour.
  changed();
}

void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  changed();
}

void TBrush::Assign(TPersistent* source) {
  if (auto* b = dynamic_cast<TBrush*>(source)) {
    color_ = b->color_;
    style_ = b->style_;
    changed();
    return;
  }
  TPersistent::Assign(source);
}

// ------------------------------------------------------------------ canvas

namespace detail {

namespace {

// Windows R2_* code of a pen mode.
int codeRop2(TPenMode mode) {
  static constexpr int codes[] = {1, 16, 11, 6, 13, 4, 14, 5, 12, 3, 15, 2, 9, 8, 7, 10};
  return codes[mode];
}

// Pixel lengths of the dash pattern used by the rasteriser for thin pens. Every other style gets
// an empty pattern.
raster::Motif motifDuStyle(TPenStyle style) {
  switch (style) {
    case psDot:
    case psAlternate: return {1, 1};
    case psDash: return {18, 6};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// Styles for pens wider than 1, drawn by Qt. psSolid and psInsideFrame stroke solid.
Qt::PenStyle styleQt(TPenStyle style) {
  switch (style) {
    case psClear: return Qt::NoPen;
    case psDot:
    case psAlternate: return Qt::DotLine;
    case psDash: return Qt::DashLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Whether a hatch brush covers a pixel (8-pixel patterns aligned on the
// device origin).
bool hachure(TBrushStyle style, int x, int y) {
  // Example: bsFDiagonal at (10, 2) gives mx = 2, my = 2, and (2 - 2) & 7 = 0, so the pixel is
  // covered. bsBDiagonal covers (3, 4) because 3 + 4 = 7.
  const int mx = x & 7, my = y & 7;
  switch (style) {
    case bsHorizontal: return my == 0;
    case bsVertical: return mx == 0;
    case bsFDiagonal: return ((mx - my) & 7) == 0;
    case bsBDiagonal: return ((mx + my) & 7) == 7;
    case bsCross: return mx == 0 || my == 0;
    case bsDiagCross: return ((mx - my) & 7) == 0 || ((mx + my) & 7) == 7;
    // bsSolid, bsClear and any other style cover every pixel.
    default: return true;
  }
}

// Writes runs into an RGB32 image.
class PuitsImage : public raster::Puits {
 public:
  PuitsImage(QImage& image, QRgb couleur, int rop) : image_(image), couleur_(couleur), rop_(rop) {}
  // x1 is exclusive. With code 13 the colour simply replaces the pixels. Any other code combines
  // it with the pixel already there through raster::rop2.
  void run(int y, int x0, int x1) override {
    auto* ligne = reinterpret_cast<QRgb*>(image_.scanLine(y));
    if (rop_ == 13) {
      std::fill(ligne + x0, ligne + x1, couleur_);
    } else {
      for (int x = x0; x < x1; ++x) ligne[x] = raster::rop2(rop_, couleur_, ligne[x]);
    }
  }

 private:
  QImage& image_;
  QRgb couleur_;
  int rop_;
};

// Keeps only the pixels of a hatch pattern.
class PuitsHachure : public raster::Puits {
 public:
  PuitsHachure(raster::Puits& suite, TBrushStyle style) : suite_(suite), style_(style) {}
  // Splits each run into one-pixel runs so the pattern is tested pixel by pixel.
  void run(int y, int x0, int x1) override {
    for (int x = x0; x < x1; ++x) {
      if (hachure(style_, x, y)) suite_.run(y, x, x + 1);
    }
  }

 private:
  raster::Puits& suite_;
  TBrushStyle style_;
};

}  // namespace

// A new surface drops the clip flag, the saved states and the origin, so nothing set for an
// earlier device carries over.
void CanvasInterne::fixeSurface(TCanvas& canvas, std::unique_ptr<Surface> surface) {
  canvas.surface_ = std::move(surface);
  canvas.clipFixe_ = false;
  canvas.pileDC_.clear();
  canvas.origine_ = {};
}

// No surface gives an empty clip. Without an IntersectClipRect the surface bounds are the clip;
// with one, the clip is their intersection.
TRect CanvasInterne::clipDevice(const TCanvas& canvas) {
  if (canvas.surface_ == nullptr) return {};
  const TRect limites = canvas.surface_->limites();
  return canvas.clipFixe_ ? IntersectRect(canvas.clip_, limites) : limites;
}

// Adds the origin in 64 bits and sorts the corners. Example: (10, 0, 2, 5) with origin (100, 0)
// gives (102, 0, 110, 5).
Boite CanvasInterne::boiteDevice(const TCanvas& canvas, std::int64_t gauche, std::int64_t haut, std::int64_t droite,
                                 std::int64_t bas) {
  const std::int64_t x0 = gauche + canvas.origine_.X, x1 = droite + canvas.origine_.X;
  const std::int64_t y0 = haut + canvas.origine_.Y, y1 = bas + canvas.origine_.Y;
  return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

// The drawing steps shared by the primitives.
struct Dessin {
  // Paints what `forme` rasterises in one colour. With `stylo` the pen mode
  // applies (pixels combined with what is there) and hatch styles do not.
  template <class Forme>
  static void remplit(TCanvas& c, TColor couleur, bool stylo, TBrushStyle hachures, Forme&& forme) {
    Surface& s = c.surface();
    // Brush fills pass stylo = false and are always written with code 13. Pen drawing uses the
    // code of the pen mode.
    const int rop = stylo ? codeRop2(c.pen_->Mode()) : 13;
    if (rop == 11) return;  // R2_NOP
    const TRect clip = CanvasInterne::clipDevice(c);
    if (clip.IsEmpty()) return;
    if (QImage* image = s.image()) {
      PuitsImage puits(*image, qrgb(couleur), rop);
      PuitsHachure hachure(puits, hachures);
      // bsSolid and bsClear pass every rasterised pixel. Hatch styles pass runs through
      // PuitsHachure first.
      raster::Puits& cible = hachures == bsSolid || hachures == bsClear ? static_cast<raster::Puits&>(puits) : hachure;
      raster::Rasteriseur r(clip, cible);
      forme(r);
    } else {
      // On a surface without an image, rasterised runs are gathered as rectangles. The rop chosen
      // above is only used on the image branch.
      raster::CollecteurRectangles collecteur;
      PuitsHachure hachure(collecteur, hachures);
      raster::Puits& cible =
          hachures == bsSolid || hachures == bsClear ? static_cast<raster::Puits&>(collecteur) : hachure;
      raster::Rasteriseur r(clip, cible);
      forme(r);
      if (collecteur.vide()) return;
      // One fill of all the rectangles (they may overlap: the non-zero rule
      // makes their union).
      std::vector<QRect> rects;
      for (const TRect& rect : collecteur.rectangles()) rects.push_back(qrect(rect));
      Peintre p(s);
      p->setPen(Qt::NoPen);
      p->setBrush(qcouleur(couleur));
      p->drawRects(rects.data(), static_cast<int>(rects.size()));
    }
  }

  static QPen penQt(const TCanvas& c) {
    const TPen& pen = *c.pen_;
    if (pen.Style() == psClear) return QPen(Qt::NoPen);
    QPen q(qcouleur(pen.Color()));
    q.setWidth(largeurPen(c));
    q.setStyle(styleQt(pen.Style()));
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    return q;
  }

  static QBrush brushQt(const TCanvas& c) {
    const TBrush& b = *c.brush_;
    switch (b.Style()) {
      case bsClear: return QBrush(Qt::NoBrush);
      case bsHorizontal: return QBrush(qcouleur(b.Color()), Qt::HorPattern);
      case bsVertical: return QBrush(qcouleur(b.Color()), Qt::VerPattern);
      case bsFDiagonal: return QBrush(qcouleur(b.Color()), Qt::FDiagPattern);
      case bsBDiagonal: return QBrush(qcouleur(b.Color()), Qt::BDiagPattern);
      case bsCross: return QBrush(qcouleur(b.Color()), Qt::CrossPattern);
      case bsDiagCross: return QBrush(qcouleur(b.Color()), Qt::DiagCrossPattern);
      default: return QBrush(qcouleur(b.Color()));
    }
  }

  // Widths 0 and 1 are rasterised here. Wider pens are stroked by Qt.
  static bool penFin(const TCanvas& c) { return c.pen_->Width() <= 1; }
  // The pen's width as Qt draws it: Qt refuses 32768 pixels or more (with
  // a warning, keeping a width of 1), so a wider pen draws at 32767.
  static int largeurPen(const TCanvas& c) { return std::clamp(c.pen_->Width(), 1, (1 << 15) - 1); }

  // The outline of a path of device points with the pen.
  static void contour(TCanvas& c, const std::vector<raster::Point64>& points, bool ferme) {
    // A clear pen or no points draws nothing.
    if (c.pen_->Style() == psClear || points.empty()) return;
    if (penFin(c)) {
      const raster::Motif motif = motifDuStyle(c.pen_->Style());
      remplit(c, c.pen_->Color(), true, bsSolid, [&](raster::Rasteriseur& r) {
        // Each segment joins point i to point i + 1. A closed path adds the segment from the last
        // point back to the first.
        for (std::size_t i = 0; i + 1 < points.size(); ++i) r.ligne(points[i], points[i + 1], motif);
        if (ferme && points.size() > 1) r.ligne(points.back(), points.front(), motif);
      });
      return;
    }
    // A path that comes nowhere near the clip is not handed to Qt.
    Boite boite{points[0].X, points[0].Y, points[0].X + 1, points[0].Y + 1};
    // The box covers each point's pixel, so a single point gives a 1x1 box.
    for (const raster::Point64& pt : points) {
      boite.gauche = std::min(boite.gauche, pt.X);
      boite.haut = std::min(boite.haut, pt.Y);
      boite.droite = std::max(boite.droite, pt.X + 1);
      boite.bas = std::max(boite.bas, pt.Y + 1);
    }
    if (!approche(c, boite, marge(c))) return;
    Peintre p(c.surface());
    p->setClipRect(qrect(CanvasInterne::clipDevice(c)));
    p->setPen(penQt(c));
    p->setBrush(Qt::NoBrush);
    QPolygonF poly;
    for (const raster::Point64& pt : points)
      poly << QPointF(static_cast<double>(pt.X) + 0.5, static_cast<double>(pt.Y) + 0.5);
    if (ferme) {
      p->drawPolygon(poly);
    } else {
      p->drawPolyline(poly);
    }
  }

  // How far beyond the clip rectangle a box may be cut without changing
  // what shows: the pen's width and a little more.
  static long long marge(const TCanvas& c) { return largeurPen(c) + 2; }
  // Whether the box comes within `marge` pixels of the clip rectangle.
  static bool approche(const TCanvas& c, const Boite& boite, long long marge) {
    // Example: with clip (0, 0, 100, 100) and margin 5, a box whose gauche is 104 still counts,
    // one whose gauche is 105 does not.
    const TRect clip = CanvasInterne::clipDevice(c);
    return !clip.IsEmpty() && boite.gauche < clip.Right + marge && boite.droite > clip.Left - marge &&
           boite.haut < clip.Bottom + marge && boite.bas > clip.Top - marge;
  }
  // The box cut `marge` pixels beyond the clip rectangle: an edge outside
  // stays outside, so the same pixels show, and every coordinate and size
  // fits in an int. Nothing when the box covers no pixel or shows nowhere.
  static std::optional<TRect> rectangleVisible(const TCanvas& c, const Boite& boite, long long marge) {
    // Boxes with no width or height, or too far from the clip, give nothing.
    if (boite.largeur() == 0 || boite.hauteur() == 0 || !approche(c, boite, marge)) return std::nullopt;
    const TRect clip = CanvasInterne::clipDevice(c);
    // Each edge is clamped to the clip widened by the margin. A box from -10^12 to 50, with clip
    // left 0 and margin 3, starts at -3.
    const auto borne = [](long long v, long long bas, long long haut) {
      return static_cast<int>(std::clamp(v, bas, haut));
    };
    return TRect(borne(boite.gauche, clip.Left - marge, clip.Right + marge),
                 borne(boite.haut, clip.Top - marge, clip.Bottom + marge),
                 borne(boite.droite, clip.Left - marge, clip.Right + marge),
                 borne(boite.bas, clip.Top - marge, clip.Bottom + marge));
  }

  static std::vector<raster::Point64> versDevice(const TCanvas& c, const TPoint* points, int n) {
    std::vector<raster::Point64> v;
    // A negative count, from lastIndex below -1, gives an empty vector.
    v.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) v.push_back(CanvasInterne::versDevice(c, points[i]));
    return v;
  }

  // Copies pixels of an image into a device rectangle: by a raster
  // operation, leaving out a key colour, or blending by alpha.
  enum class Mode { Operation, Cle, Alpha };

  static void blit(TCanvas& c, const Boite& d, const QImage& source, const Boite& sr, Mode mode, std::uint8_t rop,
                   TColor cle) {
    // Empty boxes or a null source image draw nothing.
    if (d.vide() || sr.vide() || source.isNull()) return;
    Surface& s = c.surface();
    const TRect clip = CanvasInterne::clipDevice(c);
    // Margin 0: only pixels inside the clip are visited.
    const std::optional<TRect> coupe = rectangleVisible(c, d, 0);
    if (!coupe) return;
    const TRect visible = *coupe;
    const std::int64_t dw = d.largeur(), dh = d.hauteur(), sw = sr.largeur(), sh = sr.hauteur();
    // Nearest neighbour: distances and sizes up to 2^33, their products on
    // 128 bits.
    auto sourceX = [&](int x) {
      // Maps a destination pixel to a source pixel by proportion. A source 4 wide drawn over 8
      // pixels maps x = d.gauche + 5 to sr.gauche + 5 * 4 / 8 = sr.gauche + 2.
      return sr.gauche + static_cast<std::int64_t>(raster::Entier128{x - d.gauche} * sw / dw);
    };
    auto sourceY = [&](int y) {
      return sr.haut + static_cast<std::int64_t>(raster::Entier128{y - d.haut} * sh / dh);
    };

    if (QImage* image = s.image()) {
      // A copy within one image must read the pixels as they were.
      const QImage copie = image == &source ? source.copy() : QImage();
      const QImage& src = image == &source ? copie : source;
      // Alpha mode reads ARGB32, and converts another format once before the loops.
      const QImage srcArgb = mode == Mode::Alpha && src.format() != QImage::Format_ARGB32
                                 ? src.convertToFormat(QImage::Format_ARGB32)
                                 : QImage();
      const QImage& lue = mode == Mode::Alpha && !srcArgb.isNull() ? srcArgb : src;
      const QRgb motif = qrgb(c.brush_->Color());
      // The key comparison ignores alpha on both sides.
      const QRgb cleQt = qrgb(cle) & 0x00FFFFFF;
      for (int y = visible.Top; y < visible.Bottom; ++y) {
        const std::int64_t sy = sourceY(y);
        // Source positions outside the image leave the destination pixel as it was.
        if (sy < 0 || sy >= lue.height()) continue;
        const auto* ls = reinterpret_cast<const QRgb*>(lue.constScanLine(static_cast<int>(sy)));
        auto* ld = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = visible.Left; x < visible.Right; ++x) {
          const std::int64_t sx = sourceX(x);
          if (sx < 0 || sx >= lue.width()) continue;
          const QRgb v = ls[sx];
          switch (mode) {
            // The brush colour is the pattern operand, and the result is forced opaque.
            case Mode::Operation: ld[x] = raster::rop3(rop, motif, v, ld[x]) | 0xFF000000; break;
            case Mode::Cle:
              if ((v & 0x00FFFFFF) != cleQt) ld[x] = v | 0xFF000000;
              break;
            case Mode::Alpha: {
              const int a = qAlpha(v);
              // Full alpha copies and zero alpha leaves the pixel. Partial alpha blends each
              // channel with rounding: at a = 128, red 255 over 0 gives (255 * 128 + 127) / 255 =
              // 128.
              if (a == 255) {
                ld[x] = v;
              } else if (a > 0) {
                const QRgb o = ld[x];
                ld[x] = qRgb((qRed(v) * a + qRed(o) * (255 - a) + 127) / 255,
                             (qGreen(v) * a + qGreen(o) * (255 - a) + 127) / 255,
                             (qBlue(v) * a + qBlue(o) * (255 - a) + 127) / 255);
              }
              break;
            }
          }
        }
      }
      return;
    }

    // Vector device: the part of the source that exists, as one image.
    if (sr.droite <= 0 || sr.bas <= 0 || sr.gauche >= source.width() || sr.haut >= source.height()) return;
    // existe is the part of the source box inside the image. destX and destY map its edges back
    // into destination coordinates in floating point, so the cut image keeps the scale of the
    // whole box.
    const TRect existe(static_cast<int>(std::max<std::int64_t>(sr.gauche, 0)),
                       static_cast<int>(std::max<std::int64_t>(sr.haut, 0)),
                       static_cast<int>(std::min<std::int64_t>(sr.droite, source.width())),
                       static_cast<int>(std::min<std::int64_t>(sr.bas, source.height())));
    const auto destX = [&](int sx) {
      return static_cast<double>(d.gauche) + static_cast<double>(sx - sr.gauche) * static_cast<double>(dw) /
                                                 static_cast<double>(sw);
    };
    const auto destY = [&](int sy) {
      return static_cast<double>(d.haut) + static_cast<double>(sy - sr.haut) * static_cast<double>(dh) /
                                               static_cast<double>(sh);
    };
    QImage morceau = source.copy(qrect(existe));
    if (mode == Mode::Cle) {
      // Key pixels become fully transparent, so QPainter leaves them out.
      morceau = morceau.convertToFormat(QImage::Format_ARGB32);
      const QRgb cleQt = qrgb(cle) & 0x00FFFFFF;
      for (int y = 0; y < morceau.height(); ++y) {
        auto* l = reinterpret_cast<QRgb*>(morceau.scanLine(y));
        for (int x = 0; x < morceau.width(); ++x) {
          if ((l[x] & 0x00FFFFFF) == cleQt) l[x] = 0;
        }
      }
    }
    Peintre p(s);
    p->setClipRect(qrect(clip));
    // No smoothing, like the nearest-neighbour mapping of the image branch.
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (mode == Mode::Operation && rop == 0x88) p->setCompositionMode(QPainter::CompositionMode_Multiply);
    p->drawImage(QRectF(QPointF(destX(existe.Left), destY(existe.Top)), QPointF(destX(existe.Right), destY(existe.Bottom))),
                 morceau);
  }

  // Draws text whose cell has its top-left at the logical point, optionally on the brush colour.
  // It is rotated by the font's Orientation in tenths of a degree. The character at index souligne
  // is underlined when that index is in range.
  static void texte(TCanvas& c, std::int64_t x, std::int64_t y, const std::wstring& texte, const TRect* clipLogique,
                    bool fondOpaque, int souligne = -1) {
    const QFont f = qfont(*c.font_);
    const QFontMetrics m(f);
    const QString q = QString::fromStdWString(texte);
    Peintre p(c.surface());
    TRect clip = CanvasInterne::clipDevice(c);
    if (clipLogique != nullptr) {
      // The logical rectangle is cut to the device clip. One that shows nowhere draws no text.
      const std::optional<TRect> r = rectangleVisible(c, CanvasInterne::boiteDevice(c, *clipLogique), 0);
      if (!r) return;
      clip = *r;
    }
    if (clip.IsEmpty()) return;
    // Turned any way about its corner, the cell stays within its width and
    // height of it; glyphs may overhang the cell by less than its height.
    const std::int64_t ox = x + c.origine_.X, oy = y + c.origine_.Y;
    // portee bounds how far the text can reach from its anchor in any direction: the advance, plus
    // twice the line height, plus 2. Text anchored farther than that from the clip is skipped.
    const std::int64_t portee = std::int64_t{m.horizontalAdvance(q)} + 2 * (std::int64_t{m.height()} + 1);
    if (ox + portee < clip.Left || ox - portee >= clip.Right || oy + portee < clip.Top || oy - portee >= clip.Bottom)
      return;
    p->setClipRect(qrect(clip));
    p->translate(static_cast<double>(ox), static_cast<double>(oy));
    // Negated in floating point: INT_MIN tenths have no opposite int.
    if (c.font_->Orientation() != 0) p->rotate(-static_cast<double>(c.font_->Orientation()) / 10.0);
    if (fondOpaque) p->fillRect(QRect(0, 0, m.horizontalAdvance(q), m.ascent() + m.descent()), qcouleur(c.brush_->Color()));
    p->setFont(f);
    p->setPen(qcouleur(c.font_->Color()));
    // drawText takes the baseline, so y = ascent puts the top of the cell at the anchor.
    p->drawText(QPoint(0, m.ascent()), q);
    if (souligne >= 0 && souligne < q.size()) {
      // The underline starts after the advance of the preceding characters and spans that one
      // character's advance.
      const int x0 = m.horizontalAdvance(q.left(souligne));
      const int largeur = m.horizontalAdvance(q.mid(souligne, 1));
      const int epaisseur = std::max(1, m.lineWidth());
      p->fillRect(QRect(x0, m.ascent() + m.underlinePos(), largeur, epaisseur), qcouleur(c.font_->Color()));
    }
  }

  // The text background is filled only in OPAQUE mode with a brush that is not clear.
  static bool fondOpaque(const TCanvas& c) { return c.bkMode_ == OPAQUE && c.brush_->Style() != bsClear; }
};

void CanvasInterne::texte(TCanvas& canvas, std::int64_t x, std::int64_t y, const std::wstring& texte, const TRect* clip,
                          bool opaque, int souligne) {
  Dessin::texte(canvas, x, y, texte, clip, opaque, souligne);
}

bool CanvasInterne::fondOpaque(const TCanvas& canvas) { return Dessin::fondOpaque(canvas); }

void dessineImage(TCanvas& canvas, const Boite& boite, const QImage& image, ModeImage mode, TColor cle) {
  const Dessin::Mode m = mode == ModeImage::Cle ? Dessin::Mode::Cle
                         : mode == ModeImage::Alpha ? Dessin::Mode::Alpha
                                                    : Dessin::Mode::Operation;
  // The raster operation is the third byte of the copy mode, (CopyMode >> 16) & 0xFF.
  Dessin::blit(canvas, boite, image, {0, 0, image.width(), image.height()}, m,
               static_cast<std::uint8_t>((canvas.CopyMode() >> 16) & 0xFF), cle);
}

bool copieCanvas(TCanvas& dest, const Boite& destBoite, const TCanvas& source, const Boite& sourceBoite,
                 std::uint8_t rop, const TColor* cle) {
  Surface* s = CanvasInterne::surface(source);
  QImage* image = s != nullptr ? s->image() : nullptr;
  // Only a canvas with an image can be a source. false lets CopyRect raise its error.
  if (image == nullptr) return false;
  Dessin::blit(dest, destBoite, *image, sourceBoite, cle != nullptr ? Dessin::Mode::Cle : Dessin::Mode::Operation, rop,
               cle != nullptr ? *cle : 0);
  return true;
}

}  // namespace detail

using detail::CanvasInterne;
using detail::Dessin;

TCanvas::TCanvas()
    : pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()), font_(std::make_unique<TFont>()) {
  // Only brush changes reach the canvas: they reset the text background mode through
  // brosseChangee.
  brush_->OnChange = TNotifyEvent(this, &TCanvas::brosseChangee);
}

TCanvas::~TCanvas() = default;

void TCanvas::brosseChangee(TObject*) {
  // Selecting a brush sets the text background as the original does.
  bkMode_ = brush_->Style() == bsClear ? TRANSPARENT : OPAQUE;
}

detail::Surface& TCanvas::surface() const {
  // Drawing without a surface throws. Pixels and DeviceCaps test surface_ themselves and return -1
  // or 0 instead.
  if (surface_ == nullptr) throw EInvalidOperation(L"Le canevas ne permet pas de dessiner");
  return *surface_;
}

void TCanvas::Changing() { OnChanging(this); }
void TCanvas::Changed() { OnChange(this); }

// Only moves the pen; it draws nothing and raises no change events.
void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y) {
  Changing();
  const raster::Point64 a = CanvasInterne::versDevice(*this, penPos_);
  const raster::Point64 b = CanvasInterne::versDevice(*this, {x, y});
  if (pen_->Style() != psClear) {
    if (Dessin::penFin(*this)) {
      const raster::Motif motif = detail::motifDuStyle(pen_->Style());
      Dessin::remplit(*this, pen_->Color(), true, bsSolid, [&](raster::Rasteriseur& r) { r.ligne(a, b, motif); });
    } else {
      Dessin::contour(*this, {a, b}, false);
    }
  }
  // The pen ends at the logical end point even when nothing was drawn.
  penPos_ = {x, y};
  Changed();
}

void TCanvas::Polyline(const TPoint* points, int lastIndex) {
  Changing();
  // lastIndex is the index of the last point, so the count is lastIndex + 1. Polyline({a, b})
  // passes lastIndex 1.
  Dessin::contour(*this, Dessin::versDevice(*this, points, lastIndex + 1), false);
  Changed();
}

void TCanvas::Polyline(std::initializer_list<TPoint> points) {
  Polyline(points.begin(), static_cast<int>(points.size()) - 1);
}

void TCanvas::Polygon(const TPoint* points, int lastIndex) {
  Changing();
  const std::vector<raster::Point64> v = Dessin::versDevice(*this, points, lastIndex + 1);
  // Fewer than 3 points enclose no area, so only the outline is drawn.
  if (brush_->Style() != bsClear && v.size() >= 3) {
    Dessin::remplit(*this, brush_->Color(), true, brush_->Style(),
                    [&](raster::Rasteriseur& r) { r.polygone(v.data(), static_cast<int>(v.size())); });
  }
  // The outline comes after the fill, so the pen covers the fill's edge.
  Dessin::contour(*this, v, true);
  Changed();
}

void TCanvas::Polygon(std::initializer_list<TPoint> points) {
  Polygon(points.begin(), static_cast<int>(points.size()) - 1);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
  Changing();
  // Cut to the clip widened by the pen margin, so an edge beyond the surface stays beyond it and
  // its stroke does not show.
  const std::optional<TRect> visible =
      Dessin::rectangleVisible(*this, CanvasInterne::boiteDevice(*this, left, top, right, bottom),
                               Dessin::marge(*this));
  // Changed is still raised for a rectangle that shows nowhere.
  if (!visible) {
    Changed();
    return;
  }
  const TRect r = *visible;
  const bool brosse = brush_->Style() != bsClear;
  if (pen_->Style() == psClear) {
    // Without pen, Windows fills one pixel less on the right and bottom.
    if (brosse) {
      // Example: (0, 0, 10, 10) without a pen fills pixels 0 to 8 on both axes.
      const TRect interieur(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
      Dessin::remplit(*this, brush_->Color(), true, brush_->Style(),
                      [&](raster::Rasteriseur& ras) { ras.rectangle(interieur); });
    }
  } else if (Dessin::penFin(*this) && brosse && brush_->Style() == bsSolid && pen_->Style() == psSolid &&
             ColorToRGB(pen_->Color()) == ColorToRGB(brush_->Color())) {
    // Pen and brush alike (bars, modules): one area, emitted as one
    // rectangle on vector devices.
    Dessin::remplit(*this, brush_->Color(), true, bsSolid, [&](raster::Rasteriseur& ras) { ras.rectangle(r); });
  } else if (Dessin::penFin(*this)) {
    // The fill sits one pixel inside the frame. A box 2 pixels or less across is all frame.
    if (brosse && r.Width() > 2 && r.Height() > 2) {
      const TRect interieur(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
      Dessin::remplit(*this, brush_->Color(), true, brush_->Style(),
                      [&](raster::Rasteriseur& ras) { ras.rectangle(interieur); });
    }
    if (pen_->Style() == psSolid || pen_->Style() == psInsideFrame) {
      Dessin::remplit(*this, pen_->Color(), true, bsSolid, [&](raster::Rasteriseur& ras) {
        // Top, bottom, left and right edges as four rectangles, with the side edges leaving out
        // the corner rows. A box 1 pixel high draws only the top edge.
        ras.rectangle({r.Left, r.Top, r.Right, r.Top + 1});
        if (r.Height() > 1) ras.rectangle({r.Left, r.Bottom - 1, r.Right, r.Bottom});
        ras.rectangle({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
        if (r.Width() > 1) ras.rectangle({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
      });
    } else {
      // Dashed thin pens run through the centres of the outermost pixels, r.Right - 1 and r.Bottom
      // - 1.
      Dessin::contour(*this,
                      {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1}, {r.Left, r.Bottom - 1}},
                      true);
    }
  } else {
    // Wide pen: the whole box is filled first, then Qt strokes the frame over it with mitred
    // corners.
    if (brosse) {
      Dessin::remplit(*this, brush_->Color(), true, brush_->Style(),
                      [&](raster::Rasteriseur& ras) { ras.rectangle(r); });
    }
    detail::Peintre p(surface());
    p->setClipRect(detail::qrect(CanvasInterne::clipDevice(*this)));
    QPen q = Dessin::penQt(*this);
    q.setJoinStyle(Qt::MiterJoin);
    p->setPen(q);
    p->setBrush(Qt::NoBrush);
    const double w = Dessin::largeurPen(*this);
    if (pen_->Style() == psInsideFrame) {
      // psInsideFrame keeps the whole stroke inside the box by insetting the path by half the
      // width. With w = 4 on (0, 0, 20, 20) it strokes a 16x16 rectangle from (2, 2). Other styles
      // centre the stroke on the outer pixel ring.
      p->drawRect(QRectF(r.Left + w / 2, r.Top + w / 2, r.Width() - w, r.Height() - w));
    } else {
      p->drawRect(QRectF(r.Left + 0.5, r.Top + 0.5, r.Width() - 1, r.Height() - 1));
    }
  }
  Changed();
}

void TCanvas::FillRect(const TRect& rect) {
  // A clear brush returns before Changing, so no change events are raised.
  if (brush_->Style() == bsClear) return;
  Changing();
  // Margin 1 is enough for a filled area: an edge outside the clip stays outside.
  const std::optional<TRect> r =
      Dessin::rectangleVisible(*this, CanvasInterne::boiteDevice(*this, rect), 1);
  if (r) {
    // stylo = false: the brush colour is written whatever the pen mode.
    Dessin::remplit(*this, brush_->Color(), false, brush_->Style(),
                    [&](raster::Rasteriseur& ras) { ras.rectangle(*r); });
  }
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  // Draws a one-pixel frame in the brush colour. A clear brush returns without events.
  if (brush_->Style() == bsClear) return;
  Changing();
  const std::optional<TRect> visible =
      Dessin::rectangleVisible(*this, CanvasInterne::boiteDevice(*this, rect), 2);
  if (visible) {
    const TRect r = *visible;
    Dessin::remplit(*this, brush_->Color(), false, bsSolid, [&](raster::Rasteriseur& ras) {
      ras.rectangle({r.Left, r.Top, r.Right, r.Top + 1});
      ras.rectangle({r.Left, r.Bottom - 1, r.Right, r.Bottom});
      ras.rectangle({r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1});
      ras.rectangle({r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1});
    });
  }
  Changed();
}

namespace {

// The box of an ellipse or rounded rectangle as Qt strokes it: a 1-pixel
// pen runs through the centres of the pixels l..r-1 x t..b-1. In floating
// point from the 64-bit box, whatever its size: Qt clips curves far
// outside the surface itself.
template <class Boite>
QRectF boiteQt(const Boite& b, bool avecPen) {
  // Example: box (0, 0, 10, 10) with a pen gives QRectF(0.5, 0.5, 9, 9). Without a pen it starts
  // at (0, 0).
  const double decalage = avecPen ? 0.5 : 0.0;
  return QRectF(static_cast<double>(b.gauche) + decalage, static_cast<double>(b.haut) + decalage,
                static_cast<double>(b.largeur() - 1), static_cast<double>(b.hauteur() - 1));
}

}  // namespace

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
  // pmNop returns before Changing, so neither the outline nor the brush fill is drawn.
  if (pen_->Mode() == pmNop) return;
  Changing();
  const detail::Boite r = CanvasInterne::boiteDevice(*this, left, top, right, bottom);
  // Boxes 1 pixel or less across, or far from the clip, draw nothing.
  if (r.largeur() > 1 && r.hauteur() > 1 && Dessin::approche(*this, r, Dessin::marge(*this))) {
    detail::Peintre p(surface());
    p->setClipRect(detail::qrect(CanvasInterne::clipDevice(*this)));
    p->setPen(Dessin::penQt(*this));
    p->setBrush(Dessin::brushQt(*this));
    p->drawEllipse(boiteQt(r, pen_->Style() != psClear));
  }
  Changed();
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int cx, int cy) {
  if (pen_->Mode() == pmNop) return;
  Changing();
  const detail::Boite r = CanvasInterne::boiteDevice(*this, left, top, right, bottom);
  if (r.largeur() > 1 && r.hauteur() > 1 && Dessin::approche(*this, r, Dessin::marge(*this))) {
    detail::Peintre p(surface());
    p->setClipRect(detail::qrect(CanvasInterne::clipDevice(*this)));
    p->setPen(Dessin::penQt(*this));
    p->setBrush(Dessin::brushQt(*this));
    // Radii in double: the size of INT_MIN is no int. Qt keeps them within
    // the box.
    p->drawRoundedRect(boiteQt(r, pen_->Style() != psClear), std::abs(static_cast<double>(cx)) / 2.0,
                       std::abs(static_cast<double>(cy)) / 2.0);
  }
  Changed();
}

namespace {

// The pixel of a device point in the clip rectangle; nothing elsewhere.
std::optional<TPoint> pixelDuClip(const TRect& clip, raster::Point64 d) {
  // Right and bottom are exclusive.
  if (d.X < clip.Left || d.X >= clip.Right || d.Y < clip.Top || d.Y >= clip.Bottom) return std::nullopt;
  return TPoint(static_cast<int>(d.X), static_cast<int>(d.Y));
}

}  // namespace

TColor TCanvas::Pixels(int x, int y) const {
  // Returns -1 for no surface, a surface without an image, or a point outside the clip.
  if (surface_ == nullptr) return -1;
  QImage* image = surface_->image();
  const std::optional<TPoint> d =
      pixelDuClip(CanvasInterne::clipDevice(*this), CanvasInterne::versDevice(*this, {x, y}));
  if (image == nullptr || !d) return -1;
  return detail::depuisQrgb(image->pixel(d->X, d->Y));
}

void TCanvas::SetPixels(int x, int y, TColor color) {
  Changing();
  const std::optional<TPoint> d =
      pixelDuClip(CanvasInterne::clipDevice(*this), CanvasInterne::versDevice(*this, {x, y}));
  // The pixel goes through the rasteriser, so surfaces without an image work too. A point outside
  // the clip still raises Changing and Changed.
  Dessin::remplit(*this, color, false, bsSolid, [&](raster::Rasteriseur& r) {
    if (d) r.pixel(d->X, d->Y);
  });
  Changed();
}

void TCanvas::Draw(int x, int y, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  Changing();
  graphic->Draw(this,
                CanvasInterne::boiteDevice(*this, x, y, std::int64_t{x} + graphic->Width(),
                                           std::int64_t{y} + graphic->Height()),
                graphic->Transparent());
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  Changing();
  graphic->Draw(this, CanvasInterne::boiteDevice(*this, rect), false);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  if (source == nullptr) return;
  Changing();
  if (!detail::copieCanvas(*this, CanvasInterne::boiteDevice(*this, dest), *source,
                           CanvasInterne::boiteDevice(*source, sourceRect),
                           static_cast<std::uint8_t>((copyMode_ >> 16) & 0xFF))) {
    // Thrown after Changing, so Changed is not raised for this call.
    throw EInvalidOperation(L"Ce canevas ne peut pas servir de source de copie");
  }
  Changed();
}

void TCanvas::TextOut(int x, int y, const std::wstring& text) {
  Changing();
  Dessin::texte(*this, x, y, text, nullptr, Dessin::fondOpaque(*this));
  // The pen moves past the text by its width, held within int.
  penPos_ = {detail::borneInt(std::int64_t{x} + TextWidth(text)), y};
  Changed();
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const std::wstring& text) {
  Changing();
  const bool opaque = Dessin::fondOpaque(*this);
  // In opaque mode the whole rectangle is filled, not just the text cell. The text is then drawn
  // cut to that rectangle without a background of its own.
  if (opaque) {
    const std::optional<TRect> r = Dessin::rectangleVisible(*this, CanvasInterne::boiteDevice(*this, rect), 1);
    if (r) {
      Dessin::remplit(*this, brush_->Color(), false, bsSolid, [&](raster::Rasteriseur& ras) { ras.rectangle(*r); });
    }
  }
  Dessin::texte(*this, x, y, text, &rect, false);
  Changed();
}

TSize TCanvas::TextExtent(const std::wstring& text) const { return {TextWidth(text), TextHeight(text)}; }

int TCanvas::TextWidth(const std::wstring& text) const {
  return QFontMetrics(detail::qfont(*font_)).horizontalAdvance(QString::fromStdWString(text));
}

// The height does not depend on the text: it is the font's ascent plus descent.
int TCanvas::TextHeight(const std::wstring&) const {
  const QFontMetrics m(detail::qfont(*font_));
  return m.ascent() + m.descent();
}

TRect TCanvas::ClipRect() const {
  // In the canvas's coordinates, held within int when the origin takes the
  // device's pixels beyond it.
  const TRect d = CanvasInterne::clipDevice(*this);
  // Example: a device clip left of 0 with origin X 50 gives logical left -50.
  const auto logique = [](int v, int origine) { return detail::borneInt(std::int64_t{v} - origine); };
  return {logique(d.Left, origine_.X), logique(d.Top, origine_.Y), logique(d.Right, origine_.X),
          logique(d.Bottom, origine_.Y)};
}

void TCanvas::IntersectClipRect(const TRect& r) {
  // Cut to the range of int, which holds every pixel of a device.
  const detail::Boite b = CanvasInterne::boiteDevice(*this, r);
  const TRect d(detail::borneInt(b.gauche), detail::borneInt(b.haut), detail::borneInt(b.droite),
                detail::borneInt(b.bas));
  // Successive calls only shrink the clip, and an empty result becomes a zero rectangle. Only
  // RestoreDC or a new surface widens it again.
  clip_ = clipFixe_ ? IntersectRect(clip_, d) : d;
  if (clip_.IsEmpty()) clip_ = {};
  clipFixe_ = true;
}

void TCanvas::MoveOrigin(int dx, int dy) {
  // The origin stops at the int limits instead of wrapping.
  origine_.X = detail::borneInt(std::int64_t{origine_.X} + dx);
  origine_.Y = detail::borneInt(std::int64_t{origine_.Y} + dy);
}

// Only the clip and the origin are saved. Pen, brush and font are not.
void TCanvas::SaveDC() { pileDC_.push_back({clip_, clipFixe_, origine_}); }

void TCanvas::RestoreDC() {
  // A RestoreDC without a matching SaveDC does nothing.
  if (pileDC_.empty()) return;
  clip_ = pileDC_.back().clip;
  clipFixe_ = pileDC_.back().clipFixe;
  origine_ = pileDC_.back().origine;
  pileDC_.pop_back();
}

int TCanvas::DeviceCaps(int index) const {
  if (surface_ == nullptr) return 0;
  const detail::Caracteristiques c = surface_->caracteristiques();
  switch (index) {
    case TECHNOLOGY: return c.technologie;
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case HORZRES: return c.largeur;
    case VERTRES: return c.hauteur;
    case PHYSICALWIDTH: return c.largeurPhysique;
    case PHYSICALHEIGHT: return c.hauteurPhysique;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    // Millimetres from pixels: 254 / (dpi * 10) is 25.4 / dpi. 960 pixels at 96 dpi give 254.
    case HORZSIZE: return MulDiv(c.largeur, 254, c.dpiX * 10);
    case VERTSIZE: return MulDiv(c.hauteur, 254, c.dpiY * 10);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case RASTERCAPS: return RasterCapsOfDevices;
    case SHADEBLENDCAPS: return SB_NONE;
    default: return 0;
  }
}

}  // namespace vcl
