// SCustomProgressBar: a windowless progress bar: a border with cut corners,
// a vertical fade (TopColor to BottomColor, silver when disabled) from Min
// to Position and BgColor (white when disabled) from Position to Max.
//
// Positions map to pixels with PositionToPixel: Min to column 1, Max to
// column Width - 2 (truncated; 0 when Min = Max). A full paint draws the
// fade over columns PositionToPixel(Min) to PositionToPixel(Position) - 1
// and the background over PositionToPixel(Position) + 1 to
// PositionToPixel(Max) - 1, so at 50 % over 150 pixels: fade 1-73,
// background 75-147. SetPosition draws only the part that changes, at once
// (nothing while the bar has no parent). Position always lies within
// Min..Max after any setter.
#pragma once

#include "hurnet/smartlightcontrol.h"

class SCustomProgressBar : public SSmartLightControl {
 public:
  explicit SCustomProgressBar(vcl::TComponent* owner);
  ~SCustomProgressBar() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor TopColor() const { return topColor_; }
  vcl::TColor BottomColor() const { return bottomColor_; }
  vcl::TColor BgColor() const { return bgColor_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }

  // Store, repaint.
  void SetBorderColor(vcl::TColor color);
  void SetTopColor(vcl::TColor color);
  void SetBottomColor(vcl::TColor color);
  void SetBgColor(vcl::TColor color);
  // When the value differs: store; a position outside moves to it; repaint.
  void SetMin(int value);
  void SetMax(int value);
  // Clamps to Min..Max and draws the part gained or given up.
  void SetPosition(int value);
  // SetPosition(Min).
  void Reset();
  int PositionToPixel(int position) const;

 protected:
  void Paint() override;
  void DrawBorder();
  void DrawGradient(int from, int to);
  void DrawBackground(int from, int to);

 private:
  vcl::TColor borderColor_ = 12164479;
  vcl::TColor topColor_ = 16771797;
  vcl::TColor bottomColor_ = 16760704;
  vcl::TColor bgColor_ = 16777215;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};
