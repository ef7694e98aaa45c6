/*
 * Base windowed control holding the colours, the font and the hover and press state shared by the
 * package's controls, with a set of light controls (buddies) that follow it. Every font change
 * ends in FontChanged, which copies the font onto each direct child, windowed or light, that has
 * ParentFont set; the windowed children's own setters carry it further down. WndProc routes text,
 * mouse-enter, mouse-leave and DPI messages to virtual handlers. Each buddy is registered for free
 * notification so that Notification drops it when it is destroyed; moving, resizing or hiding the
 * control calls back into every buddy, and the destructor detaches them all.
 */
#include "hurnet/smartcontrol.h"

#include <vector>

#include "hurnet/smartlightcontrol.h"
#include "hurnet/utils.h"

using namespace vcl;

SSmartControl::SSmartControl(TComponent* owner) : TCustomControl(owner) {
  // A control shows its parent's colour where it paints nothing, until it
  // is given a colour of its own.
  SetParentColor(true);
}

SSmartControl::~SSmartControl() {
  // The labels that follow this control forget it now, before the layer
  // frees the children (a label may be one of them).
  const std::vector<SSmartLightControl*> membres(buddies_.begin(), buddies_.end());
  buddies_.clear();
  for (SSmartLightControl* b : membres) {
    RemoveFreeNotification(b);
    b->leaveBuddy(this);
  }
}

// ------------------------------------------------------------------ colours

void SSmartControl::SetFocusColor(TColor color) {
  // Each colour setter returns early on an unchanged value, so a redundant call causes no repaint.
  if (color == focusColor_) return;
  focusColor_ = color;
  Invalidate();
}

void SSmartControl::SetSurvolColor(TColor color) {
  if (color == survolColor_) return;
  survolColor_ = color;
  Invalidate();
}

void SSmartControl::SetClickColor(TColor color) {
  if (color == clickColor_) return;
  clickColor_ = color;
  Invalidate();
}

// --------------------------------------------------------------------- font

void SSmartControl::SetFontColor(TColor color) {
  // Font setters call FontChanged only on a real change, which also stops the cascade at children
  // that already match.
  if (color == fontColor_) return;
  fontColor_ = color;
  FontChanged();
}

void SSmartControl::SetFontSize(int size) {
  // The check uses the scaled size while fontSize_ stores the unscaled one: at 144 PPI a stored 10
  // reads back as 15, so SetFontSize(15) is then skipped.
  if (size == GetFontSize()) return;
  fontSize_ = size;
  FontChanged();
}

void SSmartControl::SetFontName(const std::wstring& name) {
  if (name == fontName_) return;
  fontName_ = name;
  FontChanged();
}

void SSmartControl::SetFontStyles(TFontStyles styles) {
  if (styles == fontStyles_) return;
  fontStyles_ = styles;
  FontChanged();
}

// Scales the stored size by the current PPI against 96: a stored 10 at 120 PPI gives 12.5,
// truncated to 12.
int SSmartControl::GetFontSize() const { return sctrl::ScaleFontSize(fontSize_, CurrentPPI()); }

// The flag is always recorded; only when it is true and the parent is an SSmartControl are the
// parent's font fields copied, bypassing the setters, and FontChanged called once. The parent's
// scaled size is stored as this control's size.
void SSmartControl::SetParentFont(bool value) {
  parentFont_ = value;
  auto* parent = dynamic_cast<SSmartControl*>(Parent());
  if (!value || parent == nullptr) return;
  fontName_ = parent->FontName();
  fontSize_ = parent->GetFontSize();
  fontStyles_ = parent->FontStyles();
  fontColor_ = parent->FontColor();
  FontChanged();
}

// After the base reparents, the font is taken from an SSmartControl parent only if ParentFont is
// set; each setter may already call FontChanged, and the last line calls it once more.
void SSmartControl::SetParent(TWinControl* parent) {
  TCustomControl::SetParent(parent);
  auto* p = dynamic_cast<SSmartControl*>(parent);
  if (p == nullptr || !parentFont_) return;
  SetFontName(p->FontName());
  SetFontSize(p->GetFontSize());
  SetFontStyles(p->FontStyles());
  SetFontColor(p->FontColor());
  FontChanged();
}

// Only direct children are visited: a windowed child's setters run its own FontChanged, which
// carries the font on to its children, while a light child only repaints. The size passed down is
// this control's scaled size.
void SSmartControl::FontChanged() {
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* enfant = Controls(i);
    if (auto* w = dynamic_cast<SSmartControl*>(enfant); w != nullptr && w->ParentFont()) {
      w->SetFontColor(fontColor_);
      w->SetFontName(fontName_);
      w->SetFontSize(GetFontSize());
      w->SetFontStyles(fontStyles_);
    } else if (auto* g = dynamic_cast<SSmartLightControl*>(enfant); g != nullptr && g->ParentFont()) {
      g->SetFontColor(fontColor_);
      g->SetFontName(fontName_);
      g->SetFontSize(GetFontSize());
      g->SetFontStyles(fontStyles_);
    }
  }
  Invalidate();
}

// Does nothing here; GetFontSize reads CurrentPPI again on each call.
void SSmartControl::DPIChanged(TMessage&) {}

// ---------------------------------------------------------------- messages

void SSmartControl::WndProc(TMessage& message) {
  switch (message.Msg) {
    // These four messages return without reaching TCustomControl::WndProc, so the base class never
    // sees them.
    case CM_TEXTCHANGED: TextChanged(message); return;
    case CM_MOUSEENTER: MouseEnter(message); return;
    case CM_MOUSELEAVE: MouseLeave(message); return;
    case zylwin::WM_DPICHANGED: DPIChanged(message); return;
    default: TCustomControl::WndProc(message); return;
  }
}

void SSmartControl::TextChanged(TMessage&) { Invalidate(); }

// survole_ follows the pointer and enfonce_ a held left button; each change repaints.
void SSmartControl::MouseEnter(TMessage&) {
  survole_ = true;
  Invalidate();
}

void SSmartControl::MouseLeave(TMessage&) {
  survole_ = false;
  Invalidate();
}

// Only the left button counts as a press, and it also takes focus when the control can be focused.
void SSmartControl::MouseDown(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  enfonce_ = true;
  if (CanFocus()) SetFocus();
  Invalidate();
}

void SSmartControl::MouseUp(TMouseButton button, TShiftState, int, int) {
  if (button != mbLeft) return;
  enfonce_ = false;
  Invalidate();
}

// ------------------------------------------------------------------- focus

void SSmartControl::DoEnter() {
  // The repaint for focus comes after the base's own enter or exit handling.
  TCustomControl::DoEnter();
  PaintFocus();
}

void SSmartControl::DoExit() {
  TCustomControl::DoExit();
  UnpaintFocus();
}

void SSmartControl::PaintFocus() { Invalidate(); }

void SSmartControl::UnpaintFocus() { Invalidate(); }

void SSmartControl::SetEnabled(bool value) {
  TCustomControl::SetEnabled(value);
  Invalidate();
}

// ----------------------------------------------------------------- buddies

void SSmartControl::addBuddy(SSmartLightControl* buddy) {
  // Null is ignored; adding the same label twice keeps one entry and asks for notification only
  // once.
  if (buddy == nullptr) return;
  // Told when the label goes, so that the set never keeps a freed one.
  if (buddies_.insert(buddy).second) FreeNotification(buddy);
}

// Only a label actually in the set has its notification removed.
void SSmartControl::removeBuddy(SSmartLightControl* buddy) {
  if (buddies_.erase(buddy) != 0) RemoveFreeNotification(buddy);
}

// On removal, the component is dropped from the set if it is a buddy; returning right after the
// erase avoids using the invalidated iterator.
void SSmartControl::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  for (auto it = buddies_.begin(); it != buddies_.end(); ++it) {
    if (static_cast<TComponent*>(*it) == component) {
      buddies_.erase(it);
      return;
    }
  }
}

// After the move, each buddy is told to follow. The loop walks a copy and skips any label that has
// left the set meanwhile, so a followBuddy that changes the set does not disturb it.
void SSmartControl::SetBounds(int left, int top, int width, int height) {
  TCustomControl::SetBounds(left, top, width, height);
  const std::vector<SSmartLightControl*> membres(buddies_.begin(), buddies_.end());
  for (SSmartLightControl* b : membres) {
    if (buddies_.count(b) != 0) b->followBuddy();
  }
}

// Each buddy is given the opposite of Visible(); the buddy tests show that hiding the control
// hides its labels, so Visible() here still holds the value before the change.
void SSmartControl::VisibleChanging() {
  TCustomControl::VisibleChanging();
  const std::vector<SSmartLightControl*> membres(buddies_.begin(), buddies_.end());
  for (SSmartLightControl* b : membres) {
    if (buddies_.count(b) != 0) b->SetVisible(!Visible());
  }
}
