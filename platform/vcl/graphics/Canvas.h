// TCanvas: drawing with the Windows pixel rules the suite's painting relies
// on, on a bitmap (pixels) or on a printer page or metafile (vectors).
//
// Rules, in device pixels (right and bottom edges always excluded):
//  - a 1-pixel line never paints its end point; the pen moves there;
//  - FillRect(l, t, r, b) covers l..r-1 x t..b-1 with the brush only;
//  - Rectangle covers the same pixels: the pen draws the ring, the brush the
//    inside (nothing with bsClear); with no pen the brush covers
//    l..r-2 x t..b-2, as Windows does;
//  - Polygon fills its inside (even-odd) and outlines it with every vertex
//    painted; Polyline is open and leaves out its last point;
//  - Ellipse and RoundRect fit the box l..r-1 x t..b-1 (Qt, not
//    antialiased);
//  - Pixels reads -1 outside the canvas (and on printers and metafiles);
//  - text is drawn on the brush colour unless the brush is bsClear or the
//    background mode was set to TRANSPARENT; TextOut(x, y) puts the top-left
//    corner of the text cell at (x, y); Font.Orientation turns the text
//    about that corner;
//  - CopyRect applies CopyMode (any Windows raster operation, such as
//    cmSrcCopy or cmSrcAnd, per colour channel); equal sizes copy 1:1,
//    others stretch by nearest neighbour; pixels that fall outside the
//    source leave the destination alone;
//  - everything is clipped to ClipRect; pixels off the surface are dropped;
//  - coordinates are worked out in 64 bits: a shape at the ends of int, or
//    moved there by the origin, draws what reaches the surface; positions
//    given back (PenPos after TextOut, ClipRect, the origin after
//    MoveOrigin) saturate at the ends of int instead of wrapping.
// On a printer or a metafile every primitive is emitted as the device-pixel
// areas a bitmap would get (a bar is one filled rectangle), so printed bar
// codes keep their exact widths.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "vcl/graphics/Color.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/system/Classes.h"

namespace vcl {

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
enum TPenMode {
  pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
  pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen : public TPersistent {
 public:
  TPen();
  ~TPen() override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Width() const { return width_; }
  void SetWidth(int width);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle style);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode mode);
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

 private:
  void changed();
  TColor color_ = clBlack;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TPersistent {
 public:
  TBrush();
  ~TBrush() override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle style);
  void Assign(TPersistent* source) override;
  TNotifyEvent OnChange;

 private:
  void changed();
  TColor color_ = clWhite;
  TBrushStyle style_ = bsSolid;
};

// Raster operation codes (the Windows values).
using TCopyMode = int;
inline constexpr TCopyMode cmBlackness = 0x00000042;
inline constexpr TCopyMode cmDstInvert = 0x00550009;
inline constexpr TCopyMode cmMergeCopy = 0x00C000CA;
inline constexpr TCopyMode cmMergePaint = 0x00BB0226;
inline constexpr TCopyMode cmNotSrcCopy = 0x00330008;
inline constexpr TCopyMode cmNotSrcErase = 0x001100A6;
inline constexpr TCopyMode cmPatCopy = 0x00F00021;
inline constexpr TCopyMode cmPatInvert = 0x005A0049;
inline constexpr TCopyMode cmPatPaint = 0x00FB0A09;
inline constexpr TCopyMode cmSrcAnd = 0x008800C6;
inline constexpr TCopyMode cmSrcCopy = 0x00CC0020;
inline constexpr TCopyMode cmSrcErase = 0x00440328;
inline constexpr TCopyMode cmSrcInvert = 0x00660046;
inline constexpr TCopyMode cmSrcPaint = 0x00EE0086;
inline constexpr TCopyMode cmWhiteness = 0x00FF0062;

// Background modes of text.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

class TCanvas;
class TGraphic;
// A device context is the canvas itself.
using HDC = TCanvas*;

namespace detail {
class Surface;
struct CanvasInterne;
struct Dessin;
}  // namespace detail

class TCanvas : public TPersistent {
 public:
  // A canvas without surface: drawing on it throws until a device gives it
  // one (a bitmap's or the printer's canvas always has one).
  TCanvas();
  ~TCanvas() override;

  TPen* Pen() const { return pen_.get(); }
  TBrush* Brush() const { return brush_.get(); }
  TFont* Font() const { return font_.get(); }
  void SetPen(TPen* pen) { pen_->Assign(pen); }
  void SetBrush(TBrush* brush) { brush_->Assign(brush); }
  void SetFont(TFont* font) { font_->Assign(font); }

  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint p) { penPos_ = p; }

  // ------------------------------------------------------------ shapes
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // The points 0..lastIndex (the original's "high index" convention).
  void Polyline(const TPoint* points, int lastIndex);
  void Polyline(std::initializer_list<TPoint> points);
  void Polygon(const TPoint* points, int lastIndex);
  void Polygon(std::initializer_list<TPoint> points);
  void Rectangle(int left, int top, int right, int bottom);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void FillRect(const TRect& r);
  // A one-pixel frame in the brush colour around the rectangle.
  void FrameRect(const TRect& r);
  void Ellipse(int left, int top, int right, int bottom);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Corners are quarter ellipses of width cx and height cy.
  void RoundRect(int left, int top, int right, int bottom, int cx, int cy);

  // ------------------------------------------------------------ pixels
  // The colour of a pixel; -1 outside the clip rectangle, and on devices
  // that cannot be read back (printer, metafile).
  TColor Pixels(int x, int y) const;
  void SetPixels(int x, int y, TColor color);

  // ------------------------------------------------- pictures, copies
  // At its own size; a transparent graphic leaves its transparent colour out.
  void Draw(int x, int y, TGraphic* graphic);
  // Stretched into the rectangle by nearest neighbour (never transparent).
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);

  // -------------------------------------------------------------- text
  void TextOut(int x, int y, const std::wstring& text);
  // Text at (x, y) clipped to the rectangle; with an opaque background the
  // whole rectangle takes the brush colour first.
  void TextRect(const TRect& rect, int x, int y, const std::wstring& text);
  TSize TextExtent(const std::wstring& text) const;
  // The advance width of the text, in pixels.
  int TextWidth(const std::wstring& text) const;
  // Ascent + descent of the font, whatever the text.
  int TextHeight(const std::wstring& text) const;
  // Windows' DrawText (flags DT_*, see DrawText.h); returns the height of
  // the text, or with DT_VCENTER / DT_BOTTOM the offset of its bottom from
  // the box's top.
  int DrawText(const std::wstring& text, TRect& rect, unsigned format);

  int BkMode() const { return bkMode_; }
  void SetBkMode(int mode) { bkMode_ = mode; }

  // ----------------------------------------------------------- device
  HDC Handle() { return this; }
  bool HandleAllocated() const { return surface_ != nullptr; }
  // The drawable area in the canvas's coordinates.
  TRect ClipRect() const;
  // Restricts drawing to the part of the clip rectangle inside r.
  void IntersectClipRect(const TRect& r);
  // The device point of the canvas's (0, 0); MoveOrigin shifts it.
  TPoint Origin() const { return origine_; }
  void SetOrigin(TPoint p) { origine_ = p; }
  void MoveOrigin(int dx, int dy);
  // Saves / restores the clip rectangle and the origin.
  void SaveDC();
  void RestoreDC();
  // The device's characteristics (GetDeviceCaps indexes); 0 without surface.
  int DeviceCaps(int index) const;

  // Kept for the suite's code: drawing is single-threaded.
  void Lock() { ++lockCount_; }
  void Unlock() {
    if (lockCount_ > 0) --lockCount_;
  }
  bool TryLock() {
    Lock();
    return true;
  }
  int LockCount() const { return lockCount_; }
  void Refresh() {}

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void Changing();
  void Changed();

 private:
  friend struct detail::CanvasInterne;
  friend struct detail::Dessin;
  detail::Surface& surface() const;
  void brosseChangee(TObject* sender);

  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TFont> font_;
  TCopyMode copyMode_ = cmSrcCopy;
  TPoint penPos_;
  int bkMode_ = OPAQUE;
  TPoint origine_;
  TRect clip_;            // device pixels
  bool clipFixe_ = false; // false: the whole surface
  struct EtatDC {
    TRect clip;
    bool clipFixe;
    TPoint origine;
  };
  std::vector<EtatDC> pileDC_;
  int lockCount_ = 0;
  std::unique_ptr<detail::Surface> surface_;
};

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TCanvas = vcl::TCanvas;
using TPen = vcl::TPen;
using TBrush = vcl::TBrush;
}  // namespace Graphics
}  // namespace Vcl
