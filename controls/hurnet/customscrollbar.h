// SCustomScrollBar: the package's painted vertical scroll bar: an arrow
// button at each end and between them the path with a draggable thumb
// whose length follows PageSize (a fixed square thumb with PageSize 0).
//
// A press in the path above or below the thumb steps by LargeChange at
// once and then every Speed milliseconds until the button is released or
// the capture is lost, also after the thumb has passed the pointer. A
// press on the thumb drags it within the path. The scroll bar never takes
// the focus. Setters refuse what would leave an empty range (Min >= Max),
// a negative page or a speed <= 0.
#pragma once

#include <memory>

#include "hurnet/smartcontrol.h"

namespace vcl {
class TTimer;
}  // namespace vcl

class SArrowSpeedButton;

class SCustomScrollBar : public SSmartControl {
 public:
  // 17 x 100, hand cursor, no tab stop.
  explicit SCustomScrollBar(vcl::TComponent* owner);
  ~SCustomScrollBar() override;

  vcl::TColor BorderColor() const { return borderColor_; }
  vcl::TColor BottomColor() const { return bottomColor_; }
  vcl::TColor TopColor() const { return topColor_; }
  vcl::TColor PathColor() const { return pathColor_; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  int PageSize() const { return pageSize_; }
  int LargeChange() const { return largeChange_; }
  int SmallChange() const { return smallChange_; }
  int Speed() const { return speed_; }
  void SetLargeChange(int value) { largeChange_ = value; }
  void SetSmallChange(int value) { smallChange_ = value; }

  // The thumb's rows and the path's, in client pixels.
  int CursorTop() const { return thumbTop_; }
  int CursorBottom() const { return thumbBottom_; }
  int CursorSize() const { return thumbLength_; }
  int PathLength() const { return pathLength_; }
  int PathTop() const { return pathTop_; }
  int PathBottom() const { return pathBottom_; }
  SArrowSpeedButton* UpButton() const { return up_; }
  SArrowSpeedButton* DownButton() const { return down_; }

  // Ignored unless m < Max; a Position below m moves to m first.
  virtual void SetMin(int m);
  // Ignored unless m > Min; a Position above m moves to m first.
  virtual void SetMax(int m);
  // Clamped to Min..Max; OnChange when it changes.
  virtual void SetPosition(int p);
  virtual void SetPageSize(int n);
  // These colours also go to both arrow buttons.
  virtual void SetBorderColor(vcl::TColor color);
  virtual void SetTopColor(vcl::TColor color);
  virtual void SetBottomColor(vcl::TColor color);
  virtual void SetPathColor(vcl::TColor color);
  virtual void SetSpeed(int n);
  virtual vcl::TColor GetArrowColor() const;
  virtual void SetArrowColor(vcl::TColor color);
  void SetSurvolColor(vcl::TColor color) override;
  void SetClickColor(vcl::TColor color) override;
  void SetEnabled(bool value) override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(vcl::TMessage& message) override;

  void Up(vcl::TObject* sender);
  void Down(vcl::TObject* sender);
  void BigUp(vcl::TObject* sender);
  void BigDown(vcl::TObject* sender);
  void UpInc(vcl::TObject* sender, int n);
  void DownInc(vcl::TObject* sender, int n);
  void UpdateCursorSize();
  void UpdateCursorPos();
  double PixelToPosition(int y) const;
  double PositionToPixel(int p) const;
  void PositionChanged();
  bool CursorClicked() const { return dragging_; }

  vcl::TNotifyEvent OnChange;

 protected:
  void CreateParams(vcl::TCreateParams& params) override;
  void Paint() override;
  void MouseLeave(vcl::TMessage& message) override;
  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseMove(vcl::TShiftState shift, int x, int y) override;

 private:
  void repete(void (SCustomScrollBar::*pas)(vcl::TObject*));

  SArrowSpeedButton* up_ = nullptr;
  SArrowSpeedButton* down_ = nullptr;
  vcl::TColor borderColor_ = 0;
  vcl::TColor bottomColor_ = 0;
  vcl::TColor topColor_ = 0;
  vcl::TColor pathColor_ = 0;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  int pageSize_ = 0;
  int largeChange_ = 10;
  int smallChange_ = 1;
  bool dragging_ = false;
  bool thumbHovered_ = false;
  int thumbLength_ = 0;
  int pathLength_ = 0;
  int pathTop_ = 0;
  int pathBottom_ = 0;
  int thumbTop_ = 0;
  int thumbBottom_ = 0;
  int dragStartY_ = 0;
  int dragStartTop_ = 0;
  std::unique_ptr<vcl::TTimer> pageTimer_;
  int speed_ = 100;
};
