// SSmartControl: the root of the package's windowed controls (those that
// have a window, can take the keyboard focus and hold other controls).
//
// Font: the layer's Font and ParentFont are not used. Every control puts
// FontName, GetFontSize(), FontColor and FontStyles on its own canvas font
// when it paints. FontSize is stored as designed at 96 pixels per inch and
// read back scaled to the control's density: trunc(CurrentPPI / 96 x
// FontSize). A change of a font field runs FontChanged(), which hands the
// font down to the children that have ParentFont (windowed children through
// this class's setters, windowless ones through SSmartLightControl's), so a
// change cascades down the tree, and then repaints. With ParentFont a
// control copies the font of an SSmartControl parent when it is set and
// when the control is placed in such a parent; another parent gives
// nothing.
//
// State colours (focus, hover, press) are kept here and used by the
// subclasses' painting. The hover state follows the pointer, even over a
// disabled control; the pressed state lasts from a left-button press to
// its release, and such a press also takes the focus. The layer's
// OnMouseDown and OnMouseUp are not raised (the panel raises them itself),
// nor are OnMouseEnter and OnMouseLeave. OnEnter and OnExit are the
// control's own: this class never raises them, the edit family does.
//
// Buddies: the windowless controls (labels) that follow this control. Each
// change of its bounds calls their followBuddy(); before its visibility
// changes they take the visibility it is about to take. A label and its
// control detach from each other when either of them is destroyed.
#pragma once

#include <set>
#include <string>

#include "vcl/controls/CustomControl.h"
#include "vcl/graphics/Fonts.h"

class SSmartLightControl;

class SSmartControl : public vcl::TCustomControl {
 public:
  explicit SSmartControl(vcl::TComponent* owner);
  ~SSmartControl() override;

  vcl::TColor FocusColor() const { return focusColor_; }
  vcl::TColor SurvolColor() const { return survolColor_; }
  vcl::TColor ClickColor() const { return clickColor_; }
  vcl::TColor FontColor() const { return fontColor_; }
  // The scaled size (GetFontSize).
  int FontSize() const { return GetFontSize(); }
  const std::wstring& FontName() const { return fontName_; }
  vcl::TFontStyles FontStyles() const { return fontStyles_; }
  bool ParentFont() const { return parentFont_; }

  // When the value differs: store, repaint.
  virtual void SetFocusColor(vcl::TColor color);
  virtual void SetSurvolColor(vcl::TColor color);
  virtual void SetClickColor(vcl::TColor color);
  // When the value differs: store, FontChanged(). The size is compared
  // with the scaled size, and the new value is stored as it is given.
  virtual void SetFontColor(vcl::TColor color);
  virtual void SetFontSize(int size);
  virtual void SetFontName(const std::wstring& name);
  virtual void SetFontStyles(vcl::TFontStyles styles);
  virtual void SetParentFont(bool value);
  // The stored size scaled to the control's density, truncated.
  virtual int GetFontSize() const;

  bool Survoled() const { return survole_; }
  bool Clicked() const { return enfonce_; }

  void addBuddy(SSmartLightControl* buddy);
  void removeBuddy(SSmartLightControl* buddy);

  void SetEnabled(bool value) override;
  void SetParent(vcl::TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  // CM_TEXTCHANGED, CM_MOUSEENTER, CM_MOUSELEAVE and WM_DPICHANGED go to
  // the handlers below and no further.
  void WndProc(vcl::TMessage& message) override;

  vcl::TNotifyEvent OnExit;
  vcl::TNotifyEvent OnEnter;

 protected:
  virtual void MouseLeave(vcl::TMessage& message);
  virtual void MouseEnter(vcl::TMessage& message);
  // Called after the control received / lost the focus: repaint.
  virtual void PaintFocus();
  virtual void UnpaintFocus();
  virtual void TextChanged(vcl::TMessage& message);
  virtual void FontChanged();
  virtual void DPIChanged(vcl::TMessage& message);

  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void DoEnter() override;
  void DoExit() override;
  void VisibleChanging() override;
  void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

  bool survole_ = false;
  bool enfonce_ = false;

 private:
  vcl::TColor focusColor_ = 255;
  vcl::TColor survolColor_ = 33023;
  vcl::TColor clickColor_ = 65535;
  vcl::TColor fontColor_ = 0;
  int fontSize_ = 8;
  std::wstring fontName_ = L"tahoma";
  vcl::TFontStyles fontStyles_;
  bool parentFont_ = false;
  std::set<SSmartLightControl*> buddies_;
};
