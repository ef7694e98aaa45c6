// The standard controls the suite places besides its own painted ones: the
// push button, the label, the panel, the picture and the scroll box.
#pragma once

#include <memory>
#include <string>

#include "vcl/controls/CustomControl.h"
#include "vcl/controls/GraphicControl.h"

class QScrollBar;

namespace vcl {

class TPicture;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A push button. Click raises OnClick, then gives its ModalResult (when not
// 0) to its form. The space bar clicks it on release; Enter clicks the
// focused button, or the Default one when the focus is not on a button;
// Escape clicks the Cancel one.
class TButton : public TCustomControl {
 public:
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  void Click() override;
  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
  bool enfonce_ = false;
};

// Text on its parent's surface. With AutoSize (the default) it takes the
// size of its text (word-wrapped labels keep their width).
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* owner);
  ~TLabel() override;

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  TTextLayout Layout() const { return layout_; }
  void SetLayout(TTextLayout l);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;
  bool CanAutoSize(int& newWidth, int& newHeight) override;

 private:
  unsigned format() const;
  TAlignment alignment_ = taLeftJustify;
  TTextLayout layout_ = tlTop;
  bool wordWrap_ = false;
  bool transparent_ = false;
};

// A container filled with its Color, with a bevel and a centred caption.
class TPanel : public TCustomControl {
 public:
  explicit TPanel(TComponent* owner);
  ~TPanel() override;

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut b);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);

  void WndProc(TMessage& message) override;

 protected:
  void Paint() override;

 private:
  TBevelCut bevelOuter_ = bvRaised;
  TAlignment alignment_ = taCenter;
};

// A picture: drawn at its size from the top-left corner, centred with
// Center, stretched to the control with Stretch; Proportional keeps its
// aspect when it is stretched or when it is larger than the control.
// With AutoSize the control takes the picture's size.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return picture_.get(); }
  void SetPicture(TPicture* picture);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool v);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool v);
  bool Center() const { return center_; }
  void SetCenter(bool v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  // Where the picture is drawn, in the control's coordinates.
  TRect DestRect() const;

 protected:
  void Paint() override;
  bool CanAutoSize(int& newWidth, int& newHeight) override;

 private:
  void pictureChange(TObject*);
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool proportional_ = false;
  bool center_ = false;
  bool transparent_ = false;
};

// A scroll bar of a scroll box: Range is the size of the content (set by
// the children unless given), Position the scrolled distance.
class TControlScrollBar : public TPersistent {
 public:
  ~TControlScrollBar() override;

  int Position() const { return position_; }
  // Clamped to 0..Range - visible size; scrolls the children.
  void SetPosition(int position);
  int Range() const { return range_; }
  void SetRange(int range);
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  // Whether the bar is allowed; it shows only when the content overflows.
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Whether it is currently shown.
  bool IsScrollBarVisible() const;
  // Its thickness in pixels.
  int Size() const;

 private:
  friend class TScrollBox;
  TControlScrollBar(class TScrollBox* box, bool horizontal);
  class TScrollBox* box_;
  bool horizontal_;
  int position_ = 0;
  int range_ = 0;
  bool rangeFixe_ = false;
  int increment_ = 8;
  bool visible_ = true;
  QScrollBar* barre_ = nullptr;
};

class TScrollBox : public TWinControl {
 public:
  explicit TScrollBox(TComponent* owner);
  ~TScrollBox() override;

  TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
  TControlScrollBar* VertScrollBar() const { return vert_.get(); }
  bool AutoScroll() const { return autoScroll_; }
  void SetAutoScroll(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle s);

  // Moves every child by (dx, dy).
  void ScrollBy(int dx, int dy);
  // Scrolls so that the child is in view.
  void ScrollInView(TControl* control);
  TRect ClientRect() const override;

 protected:
  void AlignControls(TControl* control, TRect& rect) override;
  void PaintWindow() override;

 private:
  friend class TControlScrollBar;
  bool suitLesEnfants() const override { return true; }
  void calculePlage();
  void placeBarres();
  std::unique_ptr<TControlScrollBar> horz_;
  std::unique_ptr<TControlScrollBar> vert_;
  bool autoScroll_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool calcul_ = false;
};

}  // namespace vcl

namespace Vcl {
namespace Stdctrls {
using TButton = vcl::TButton;
using TLabel = vcl::TLabel;
}  // namespace Stdctrls
namespace Extctrls {
using TPanel = vcl::TPanel;
using TImage = vcl::TImage;
}  // namespace Extctrls
namespace Forms {
using TScrollBox = vcl::TScrollBox;
}  // namespace Forms
}  // namespace Vcl
