// SSmartLightControl: the root of the package's windowless controls
// (labels, painted speed buttons, the progress bar, the spin button).
//
// It carries the same font model as SSmartControl, but starts with
// everything empty (no face, size 0, black): the subclasses and leaves set
// their defaults. The stored size is compared as it is by SetFontSize and
// read back by GetFontSize scaled to the control's density:
// trunc(CurrentPPI / 96 x FontSize). With ParentFont the control copies the
// font of an SSmartControl parent when the flag is set (the parent also
// hands its font down whenever it changes).
//
// Hover follows the pointer only while the control is enabled; the pressed
// state lasts from a left-button press to its release. A windowless control
// never takes the focus. The layer's OnMouseDown, OnMouseUp, OnMouseEnter
// and OnMouseLeave are not raised; OnClick is, on a left release over the
// control.
//
// A control placed in the buddy set of an SSmartControl hears followBuddy()
// whenever that control's bounds change, and leaveBuddy() when it is
// destroyed.
#pragma once

#include <string>

#include "vcl/controls/GraphicControl.h"
#include "vcl/graphics/Fonts.h"

class SSmartControl;

class SSmartLightControl : public vcl::TGraphicControl {
 public:
  explicit SSmartLightControl(vcl::TComponent* owner);
  ~SSmartLightControl() override;

  // Called by the buddy whenever the buddy's bounds change; nothing here.
  virtual void followBuddy();
  // Called by a control holding this one in its buddy set when that control
  // is destroyed; nothing here (a label forgets its buddy).
  virtual void leaveBuddy(SSmartControl* buddy);

  vcl::TColor FontColor() const { return fontColor_; }
  int FontSize() const { return GetFontSize(); }
  const std::wstring& FontName() const { return fontName_; }
  vcl::TFontStyles FontStyles() const { return fontStyles_; }
  bool ParentFont() const { return parentFont_; }

  // When the value differs (the size: from the stored one): store,
  // FontChanged().
  virtual void SetFontSize(int size);
  virtual void SetFontStyles(vcl::TFontStyles styles);
  virtual void SetFontName(const std::wstring& name);
  virtual void SetFontColor(vcl::TColor color);
  virtual void SetParentFont(bool value);
  virtual int GetFontSize() const;

  bool Survoled() const { return survole_; }
  bool Clicked() const { return enfonce_; }

  // CM_TEXTCHANGED, CM_MOUSEENTER, CM_MOUSELEAVE and WM_DPICHANGED go to
  // the handlers below and no further.
  void WndProc(vcl::TMessage& message) override;

 protected:
  virtual void MouseLeave(vcl::TMessage& message);
  virtual void MouseEnter(vcl::TMessage& message);
  // Repaints.
  virtual void FontChanged();
  virtual void TextChanged(vcl::TMessage& message);
  virtual void DPIChanged(vcl::TMessage& message);

  void MouseDown(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;
  void MouseUp(vcl::TMouseButton button, vcl::TShiftState shift, int x, int y) override;

  bool survole_ = false;
  bool enfonce_ = false;

 private:
  bool parentFont_ = false;
  vcl::TColor fontColor_ = 0;
  int fontSize_ = 0;
  std::wstring fontName_;
  vcl::TFontStyles fontStyles_;
};
