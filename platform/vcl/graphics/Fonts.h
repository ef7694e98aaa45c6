// TFont and the faces the layer uses for the names found in forms and
// report layouts.
//
// Names are matched ignoring case. The layer applies its own table, so the
// same metric-compatible faces are used on every machine: "tahoma",
// "MS Sans Serif" and "Arial" give Liberation Sans; "Times" and "Times New
// Roman" Liberation Serif; "Courier New" Liberation Mono. An empty name is
// the layer's default, "Tahoma". Other names are given to the font system
// as they are.
//
// Sizes: Height < 0 is the em height in pixels, Height > 0 the cell height
// (ascent + descent); Size is in points at PixelsPerInch (96 for screens,
// bitmaps and metafiles, 600 for the printer), so Size 8 is 11 pixels on a
// bitmap and 67 on the printer (Height = -MulDiv(Size, PixelsPerInch, 72),
// the opposite of INT_MIN held at INT_MAX). Every height draws and
// measures: the pixel size drawn is held between 1 and the largest size
// whose metrics Qt works out for the face (18098 pixels for Liberation
// Sans, 65535 at most), so INT_MIN, INT_MAX or a default height at a
// resolution of INT_MAX draw at that size.
#pragma once

#include <string>

#include "vcl/graphics/Color.h"
#include "vcl/system/Classes.h"

namespace vcl {

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = Set<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TPersistent {
 public:
  TFont();
  ~TFont() override;

  const std::wstring& Name() const { return name_; }
  void SetName(const std::wstring& name);
  int Height() const { return height_; }
  void SetHeight(int height);
  // Points: -MulDiv(Height, 72, PixelsPerInch).
  int Size() const;
  void SetSize(int size);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  // Angle of the text base line in tenths of a degree, counter-clockwise.
  int Orientation() const { return orientation_; }
  void SetOrientation(int tenths);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch pitch);
  int Charset() const { return charset_; }
  void SetCharset(int charset);
  // The resolution Size is counted at; changing it keeps Height.
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

  // Copies name, height, colour, style, orientation, pitch and charset;
  // when the two fonts count at different resolutions, the size in points
  // is copied instead of the height.
  void Assign(TPersistent* source) override;

  TNotifyEvent OnChange;

 protected:
  void Changed();

 private:
  std::wstring name_ = L"Tahoma";
  int height_ = -11;
  TColor color_ = clWindowText;
  TFontStyles style_;
  int orientation_ = 0;
  TFontPitch pitch_ = fpDefault;
  int charset_ = 1;  // DEFAULT_CHARSET
  int pixelsPerInch_ = 96;
};

// The face the layer uses for a font name (the table above, case ignored;
// an empty name as "Tahoma"); other names are returned unchanged.
std::wstring FaceForName(const std::wstring& name);

// The screen's resolution: 96 pixels per inch unless a test sets another.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int ppi);

}  // namespace vcl

namespace Vcl {
namespace Graphics {
using TFont = vcl::TFont;
using TFontStyles = vcl::TFontStyles;
}  // namespace Graphics
}  // namespace Vcl
