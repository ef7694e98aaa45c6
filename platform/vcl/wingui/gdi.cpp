/*
 * Carries GDI-style drawing and region calls onto vcl canvases and Qt regions: text drawing,
 * stretched and colour-keyed blits, the background mode and the text colour, and region handles.
 * Each blit turns both rectangles into device boxes and hands them to copieCanvas with a raster-op
 * byte. A region handle is a heap Region whose marker each region call checks before use, and
 * DeleteObject clears it before freeing; RegionPixels gives its pixels to other code, with an
 * empty region for any handle that fails the check.
 */
#include "vcl/wingui/gdi.h"

#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include <cstdint>
#include <cwchar>

#include "vcl/graphics/Surface.h"

namespace zylwin {

namespace {

vcl::TRect versTRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// The device box of a blit's rectangle, its far edges in 64 bits.
vcl::detail::Boite boiteBlit(const vcl::TCanvas& canvas, int x, int y, int largeur, int hauteur) {
  // The far edges are computed in 64 bits so that x + largeur cannot overflow int: x = 2147483640
  // with largeur 10 gives 2147483650, not a negative edge.
  return vcl::detail::CanvasInterne::boiteDevice(canvas, x, y, std::int64_t{x} + largeur, std::int64_t{y} + hauteur);
}

std::wstring texteDe(const wchar_t* text, int count) {
  if (text == nullptr) return {};
  // A negative count means the text runs to its terminating null; otherwise exactly count
  // characters are taken, nulls included.
  return count < 0 ? std::wstring(text) : std::wstring(text, static_cast<std::size_t>(count));
}

}  // namespace

int DrawTextW(HDC dc, const wchar_t* text, int count, vcl::TRect* rect, UINT format) {
  if (dc == nullptr || rect == nullptr) return 0;
  return dc->DrawText(texteDe(text, count), *rect, format);
}

int DrawTextW(HDC dc, const wchar_t* text, int count, RECT* rect, UINT format) {
  if (dc == nullptr || rect == nullptr) return 0;
  vcl::TRect r = versTRect(*rect);
  // DrawText takes the rectangle by reference and may change it, so the result is copied back into
  // the caller's RECT.
  const int hauteur = dc->DrawText(texteDe(text, count), r, format);
  *rect = {r.Left, r.Top, r.Right, r.Bottom};
  return hauteur;
}

BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                    int wSource, int hSource, UINT transparentColour) {
  if (dest == nullptr || source == nullptr || wDest < 0 || hDest < 0 || wSource < 0 || hSource < 0) return FALSE;
  // Only the low 24 bits form the key colour; the top byte of transparentColour is dropped.
  const vcl::TColor cle = static_cast<vcl::TColor>(transparentColour & 0x00FFFFFF);
  return vcl::detail::copieCanvas(*dest, boiteBlit(*dest, xDest, yDest, wDest, hDest), *source,
                                  boiteBlit(*source, xSource, ySource, wSource, hSource), 0xCC, &cle)
             ? TRUE
             : FALSE;
}

BOOL StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                int wSource, int hSource, DWORD rop) {
  if (dest == nullptr || source == nullptr) return FALSE;
  // The raster-op byte is bits 16 to 23 of rop: 0x00CC0020 gives 0xCC.
  return vcl::detail::copieCanvas(*dest, boiteBlit(*dest, xDest, yDest, wDest, hDest), *source,
                                  boiteBlit(*source, xSource, ySource, wSource, hSource),
                                  static_cast<std::uint8_t>((rop >> 16) & 0xFF))
             ? TRUE
             : FALSE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop) {
  // Equal source and destination sizes, so no scaling takes place.
  return StretchBlt(dest, x, y, width, height, source, xSource, ySource, width, height, rop);
}

int GetDeviceCaps(HDC dc, int index) { return dc != nullptr ? dc->DeviceCaps(index) : 0; }

int SetBkMode(HDC dc, int mode) {
  // An unknown mode leaves the canvas unchanged and returns 0; otherwise the previous mode is
  // returned.
  if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int avant = dc->BkMode();
  dc->SetBkMode(mode);
  return avant;
}

int GetBkMode(HDC dc) { return dc != nullptr ? dc->BkMode() : 0; }

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  if (dc == nullptr) return 0xFFFFFFFF;
  // The previous colour is returned after ColorToRGB, so the caller always gets an RGB value
  // rather than a vcl colour code.
  const COLORREF avant = static_cast<COLORREF>(vcl::ColorToRGB(dc->Font()->Color()));
  dc->Font()->SetColor(static_cast<vcl::TColor>(colour & 0x00FFFFFF));
  return avant;
}

// ------------------------------------------------------------- regions

struct Region {
  static constexpr unsigned marque = 0x52474E5A;  // tells a region from garbage
  unsigned verification = marque;
  QRegion pixels;
};

namespace {

bool valide(HRGN r) { return r != nullptr && r->verification == Region::marque; }

int sorte(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  // Normalising makes swapped corners give the same region.
  const vcl::TRect r = vcl::TRect(left, top, right, bottom).Normalized();
  return new Region{Region::marque, QRegion(vcl::detail::qrect(r))};
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  const vcl::TRect r = vcl::TRect(left, top, right, bottom).Normalized();
  return new Region{Region::marque, QRegion(vcl::detail::qrect(r), QRegion::Ellipse)};
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  const vcl::TRect r = vcl::TRect(left, top, right, bottom).Normalized();
  QPainterPath chemin;
  // width and height are the corner ellipse's diameters and are halved to radii; the filled path
  // is then rounded to an integer polygon.
  chemin.addRoundedRect(QRectF(r.Left, r.Top, r.Width(), r.Height()), std::abs(width) / 2.0, std::abs(height) / 2.0);
  return new Region{Region::marque, QRegion(chemin.toFillPolygon().toPolygon())};
}

int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode) {
  // RGN_COPY reads only source1, so source2 may be null for it.
  if (!valide(dest) || !valide(source1) || (mode != RGN_COPY && !valide(source2))) return ERROR;
  switch (mode) {
    case RGN_AND: dest->pixels = source1->pixels.intersected(source2->pixels); break;
    case RGN_OR: dest->pixels = source1->pixels.united(source2->pixels); break;
    case RGN_XOR: dest->pixels = source1->pixels.xored(source2->pixels); break;
    case RGN_DIFF: dest->pixels = source1->pixels.subtracted(source2->pixels); break;
    case RGN_COPY: dest->pixels = source1->pixels; break;
    default: return ERROR;
  }
  // Returns the kind of the result, so an intersection that leaves nothing gives NULLREGION.
  return sorte(dest->pixels);
}

BOOL PtInRegion(HRGN region, int x, int y) {
  return valide(region) && region->pixels.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto* r = static_cast<Region*>(object);
  if (!valide(r)) return FALSE;
  // The marker is cleared before the delete, so valide no longer accepts the handle.
  r->verification = 0;
  delete r;
  return TRUE;
}

const QRegion& RegionPixels(HRGN region) {
  // The empty region is static, so the returned reference stays valid after the call.
  static const QRegion vide;
  return valide(region) ? region->pixels : vide;
}

}  // namespace zylwin
