/*
 * Base for windowless controls, such as labels that follow an SSmartControl, keeping the same
 * font, hover and press state as the windowed base. Font setters repaint only on a real change,
 * and ParentFont copies an SSmartControl parent's font. followBuddy and leaveBuddy are the hooks
 * SSmartControl calls when the control it follows moves or goes away; here they do nothing.
 * WndProc routes text, mouse and DPI messages to virtual handlers and gives the rest to
 * TGraphicControl.
 */
#include "hurnet/smartlightcontrol.h"

#include "hurnet/smartcontrol.h"
#include "hurnet/utils.h"

using namespace vcl;

SSmartLightControl::SSmartLightControl(TComponent* owner) : TGraphicControl(owner) {}

SSmartLightControl::~SSmartLightControl() = default;

void SSmartLightControl::followBuddy() {}

void SSmartLightControl::leaveBuddy(SSmartControl*) {}

// --------------------------------------------------------------------- font

void SSmartLightControl::SetFontSize(int size) {
  // Unlike SSmartControl, the raw stored size is compared here, not the scaled one.
  if (size == fontSize_) return;
  fontSize_ = size;
  FontChanged();
}

void SSmartLightControl::SetFontStyles(TFontStyles styles) {
  if (styles == fontStyles_) return;
  fontStyles_ = styles;
  FontChanged();
}

void SSmartLightControl::SetFontName(const std::wstring& name) {
  if (name == fontName_) return;
  fontName_ = name;
  FontChanged();
}

void SSmartLightControl::SetFontColor(TColor color) {
  if (color == fontColor_) return;
  fontColor_ = color;
  FontChanged();
}

int SSmartLightControl::GetFontSize() const { return sctrl::ScaleFontSize(fontSize_, CurrentPPI()); }

// As in the windowed base, the flag is kept even without an SSmartControl parent, but nothing is
// copied then.
void SSmartLightControl::SetParentFont(bool value) {
  parentFont_ = value;
  auto* parent = dynamic_cast<SSmartControl*>(Parent());
  if (!value || parent == nullptr) return;
  fontName_ = parent->FontName();
  fontSize_ = parent->GetFontSize();
  fontStyles_ = parent->FontStyles();
  fontColor_ = parent->FontColor();
  FontChanged();
}

// A light control has no children to pass the font to, so it only repaints.
void SSmartLightControl::FontChanged() { Invalidate(); }

void SSmartLightControl::TextChanged(TMessage&) { Invalidate(); }

void SSmartLightControl::DPIChanged(TMessage&) {}

// ---------------------------------------------------------------- messages

void SSmartLightControl::WndProc(TMessage& message) {
  // These four messages return without reaching TGraphicControl::WndProc.
  switch (message.Msg) {
    case CM_TEXTCHANGED: TextChanged(message); return;
    case CM_MOUSEENTER: MouseEnter(message); return;
    case CM_MOUSELEAVE: MouseLeave(message); return;
    case zylwin::WM_DPICHANGED: DPIChanged(message); return;
    default: TGraphicControl::WndProc(message); return;
  }
}

// Hover changes are ignored while the control is disabled.
void SSmartLightControl::MouseEnter(TMessage&) {
  if (!Enabled()) return;
  survole_ = true;
  Invalidate();
}

void SSmartLightControl::MouseLeave(TMessage&) {
  if (!Enabled()) return;
  survole_ = false;
  Invalidate();
}

// A left press only marks enfonce_ and repaints; unlike the windowed base, no focus is taken.
void SSmartLightControl::MouseDown(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  enfonce_ = true;
  Invalidate();
}

void SSmartLightControl::MouseUp(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  enfonce_ = false;
  Invalidate();
}
