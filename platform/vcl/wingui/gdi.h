// GDI stand-ins under the Windows names, for code written against them:
// the device context is the canvas (HDC = TCanvas*), rectangles exclude
// their right and bottom edges, colours are COLORREF (0x00BBGGRR).
#pragma once

#include <string>

#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DeviceCaps.h"
#include "vcl/graphics/DrawText.h"
#include "zylwin/types.h"

class QRegion;

namespace zylwin {

using HDC = vcl::TCanvas*;
using COLORREF = DWORD;

struct RECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

using vcl::DT_BOTTOM;
using vcl::DT_CALCRECT;
using vcl::DT_CENTER;
using vcl::DT_END_ELLIPSIS;
using vcl::DT_EXPANDTABS;
using vcl::DT_EXTERNALLEADING;
using vcl::DT_HIDEPREFIX;
using vcl::DT_LEFT;
using vcl::DT_NOCLIP;
using vcl::DT_NOPREFIX;
using vcl::DT_RIGHT;
using vcl::DT_SINGLELINE;
using vcl::DT_TOP;
using vcl::DT_VCENTER;
using vcl::DT_WORDBREAK;

using vcl::HORZRES;
using vcl::HORZSIZE;
using vcl::LOGPIXELSX;
using vcl::LOGPIXELSY;
using vcl::PHYSICALHEIGHT;
using vcl::PHYSICALOFFSETX;
using vcl::PHYSICALOFFSETY;
using vcl::PHYSICALWIDTH;
using vcl::RASTERCAPS;
using vcl::SHADEBLENDCAPS;
using vcl::TECHNOLOGY;
using vcl::VERTRES;
using vcl::VERTSIZE;

using vcl::OPAQUE;
using vcl::TRANSPARENT;

inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD SRCERASE = 0x00440328;
inline constexpr DWORD NOTSRCCOPY = 0x00330008;
inline constexpr DWORD NOTSRCERASE = 0x001100A6;
inline constexpr DWORD MERGEPAINT = 0x00BB0226;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD PATINVERT = 0x005A0049;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Draws (or with DT_CALCRECT measures) text in the rectangle with the
// canvas's font and colours; count -1 means up to the terminating zero.
// Returns the text's height (see TCanvas::DrawText), 0 on bad arguments.
int DrawTextW(HDC dc, const wchar_t* text, int count, RECT* rect, UINT format);
int DrawTextW(HDC dc, const wchar_t* text, int count, vcl::TRect* rect, UINT format);
inline int DrawTextW(HDC dc, const std::wstring& text, int count, vcl::TRect* rect, UINT format) {
  return DrawTextW(dc, text.c_str(), count, rect, format);
}

// Copies the source rectangle onto the destination one (stretching by
// nearest neighbour), leaving out the source pixels exactly equal to the
// key colour. FALSE when the source cannot be read (printer, metafile).
BOOL TransparentBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                    int wSource, int hSource, UINT transparentColour);
// Copies with a raster operation (SRCCOPY, SRCAND...).
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rop);
BOOL StretchBlt(HDC dest, int xDest, int yDest, int wDest, int hDest, HDC source, int xSource, int ySource,
                int wSource, int hSource, DWORD rop);

// The device's characteristics (see vcl/graphics/DeviceCaps.h); 0 for a
// null context.
int GetDeviceCaps(HDC dc, int index);

// Text background: TRANSPARENT or OPAQUE; returns the previous mode, 0 on
// a null context.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// The text colour (the canvas font's); returns the previous one.
COLORREF SetTextColor(HDC dc, COLORREF colour);

// ------------------------------------------------------------- regions
// A region is a set of pixels; right and bottom edges are excluded.
struct Region;
using HRGN = Region*;
using HGDIOBJ = void*;

inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
// Corners are ellipses of width x height.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
// dest = source1 <mode> source2 (source2 unused with RGN_COPY); returns the
// kind of the result, ERROR for a bad argument.
int CombineRgn(HRGN dest, HRGN source1, HRGN source2, int mode);
BOOL PtInRegion(HRGN region, int x, int y);
// Frees a region (other objects are not handled here).
BOOL DeleteObject(HGDIOBJ object);
// Layer internal: the region's pixels.
const QRegion& RegionPixels(HRGN region);

}  // namespace zylwin
