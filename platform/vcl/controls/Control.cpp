/*
 * Implements the base control. Setters store a value, return early when nothing changes, then
 * notify through Perform (CM_* messages), the parent's Invalidate or the parent's AlignControl.
 * SetBounds is where geometry meets layout: it clamps and auto-sizes the size, records the anchor
 * reference unless the parent's layout is moving the control, applies the bounds, asks for
 * realignment and raises Resize. Steps that can run user handlers hold a detail::Lien on this and
 * stop once the control is gone. Mouse messages pass through gereMessage to boutonEnfonce and
 * boutonRelache, which manage capture, csLButtonDown and csClicked before raising the events.
 */
#include "vcl/controls/Control.h"

#include <algorithm>

#include "vcl/controls/QtBridge.h"
#include "vcl/controls/WinControl.h"
#include "vcl/forms/Menus.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

namespace detail {

// The first call returns 1, so every control that got an alignment has an order above the default
// 0.
unsigned long ProchainOrdreAlignement() {
  static unsigned long compteur = 0;
  return ++compteur;
}

}  // namespace detail

namespace {

// Default anchors for each alignment; SetAlign compares against them to tell whether anchors were
// left at their default.
TAnchors ancresDeAlignement(TAlign a) {
  switch (a) {
    case alTop: return {akLeft, akTop, akRight};
    case alBottom: return {akLeft, akRight, akBottom};
    case alLeft: return {akLeft, akTop, akBottom};
    case alRight: return {akRight, akTop, akBottom};
    case alClient: return {akLeft, akTop, akRight, akBottom};
    default: return {akLeft, akTop};
  }
}

// Only the MK_* flags are read, so a mouse message never yields ssAlt.
TShiftState etatSouris(WPARAM w) {
  TShiftState s;
  if ((w & zylwin::MK_SHIFT) != 0) s << ssShift;
  if ((w & zylwin::MK_CONTROL) != 0) s << ssCtrl;
  if ((w & zylwin::MK_LBUTTON) != 0) s << ssLeft;
  if ((w & zylwin::MK_RBUTTON) != 0) s << ssRight;
  if ((w & zylwin::MK_MBUTTON) != 0) s << ssMiddle;
  return s;
}

}  // namespace

// The font's OnChange is routed to changementPolice, so any font edit sends CM_FONTCHANGED and
// reaches the children.
TControl::TControl(TComponent* owner)
    : TComponent(owner),
      margins_(std::make_unique<TMargins>(this)),
      font_(std::make_unique<TFont>()),
      jeton_(std::make_shared<TControl*>(this)) {
  font_->OnChange = TNotifyEvent(this, &TControl::changementPolice);
}

TControl::~TControl() {
  Destroying();
  // OublieControle runs only when the token is still set.
  if (*jeton_ != nullptr) detail::OublieControle(this);
  *jeton_ = nullptr;
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walking up from the new parent finds this control only if the parent is this control or one of
  // its children, which would make a cycle; the throw comes before any change.
  for (const TControl* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) throw EInvalidOperation(L"Un contrôle ne peut pas être placé dans lui-même (" + Name() + L")");
  }
  // parent_ is not assigned here; the old parent's RemoveControl and the new one's InsertControl
  // change it.
  if (parent_ != nullptr) parent_->RemoveControl(this);
  if (parent != nullptr) parent->InsertControl(this);
}

// ------------------------------------------------------------ geometry

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become 0 before auto-sizing and comparison.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (autoSize_) {
    int w = width, h = height;
    // CanAutoSize may rewrite w and h; the base version returns true and keeps them.
    if (CanAutoSize(w, h)) {
      width = std::max(w, 0);
      height = std::max(h, 0);
    }
  }
  const bool deplace = left != left_ || top != top_;
  const bool redimensionne = width != width_ || height != height_;
  // No change means no repaint, no realign and no Resize.
  if (!deplace && !redimensionne) return;
  // appliqueBornes, RequestAlign and Resize can run handlers that free the control, so each step
  // after them checks `vivant`.
  const detail::Lien<> vivant(this);
  // A graphic control paints on its parent, so the old area is invalidated before the bounds
  // change.
  if (parent_ != nullptr && dynamic_cast<TWinControl*>(this) == nullptr) parent_->Invalidate();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  // Only moves made outside the parent's layout become the new anchor reference; moves made by the
  // layout must not.
  if (!placeParParent_) noteAncrage();
  appliqueBornes(deplace, redimensionne);
  if (!vivant) return;
  if (!placeParParent_) RequestAlign();
  if (!vivant) return;
  // Resize is not raised while loading.
  if (redimensionne && !ComponentState().Contains(csLoading)) Resize();
}

// Base version: the parent repaints the new area.
void TControl::appliqueBornes(bool, bool) {
  if (parent_ != nullptr) parent_->Invalidate();
}

TRect TControl::ClientRect() const { return {0, 0, width_, height_}; }

// Example: Width 100 and ClientWidth 96 make SetClientWidth(50) set Width to 54.
void TControl::SetClientWidth(int w) { SetWidth(w + (width_ - ClientWidth())); }

void TControl::SetClientHeight(int h) { SetHeight(h + (height_ - ClientHeight())); }

// A windowed control asks its widget for its global position; a graphic one adds its Left/Top to
// its parent's client origin; without a parent its Left/Top are returned as they are.
TPoint TControl::ClientOrigin() const {
  if (const auto* w = dynamic_cast<const TWinControl*>(this)) {
    const QPoint p = detail::ControleInterne::widget(w)->mapToGlobal(QPoint(0, 0));
    return {p.x(), p.y()};
  }
  if (parent_ == nullptr) return {left_, top_};
  const TPoint o = parent_->ClientOrigin();
  return {o.X + left_, o.Y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
  const TPoint o = ClientOrigin();
  return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
  const TPoint o = ClientOrigin();
  return {p.X - o.X, p.Y - o.Y};
}

// Snapshot of the bounds and the parent's client size that the anchor pass in AligneEnfants
// measures growth from; without a parent there is no reference.
void TControl::noteAncrage() {
  if (parent_ == nullptr) {
    ancrage_.valide = false;
    return;
  }
  const TRect client = parent_->ClientRect();
  ancrage_.bornes = BoundsRect();
  ancrage_.largeurParent = client.Width();
  ancrage_.hauteurParent = client.Height();
  ancrage_.valide = true;
}

// ----------------------------------------------------------- placement

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  const TAlign ancien = align_;
  align_ = align;
  // Anchors follow the alignment only when they were still the old alignment's default. Example:
  // alNone {akLeft, akTop} set to alTop gives {akLeft, akTop, akRight}; custom anchors stay.
  if (anchors_ == ancresDeAlignement(ancien)) anchors_ = ancresDeAlignement(align);
  // Every new alignment, including a change of side, makes the control a newcomer with a fresh
  // order number, so it goes after the controls already on that side.
  if (align != alNone) {
    ordreAlignement_ = detail::ProchainOrdreAlignement();
    nouvelAlignement_ = true;
  }
  // The parent is asked to lay out again in every case, including a change back to alNone.
  if (parent_ != nullptr) parent_->AlignControl(this);
}

void TControl::SetAnchors(TAnchors anchors) {
  anchors_ = anchors;
  // The current bounds become the anchor reference.
  noteAncrage();
}

void TControl::SetAlignWithMargins(bool v) {
  if (v == alignWithMargins_) return;
  alignWithMargins_ = v;
  RequestAlign();
}

// The values are copied into this control's own TMargins.
void TControl::SetMargins(TMargins* margins) { margins_->Assign(margins); }

void TControl::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  // Turning AutoSize on applies it at once; turning it off keeps the current size.
  if (v) AdjustSize();
}

void TControl::AdjustSize() {
  // dimensionneAuto_ stops reentry when the SetBounds below leads, through realignment, back to
  // AdjustSize.
  if (!autoSize_ || dimensionneAuto_) return;
  dimensionneAuto_ = true;
  const detail::Lien<> vivant(this);
  try {
    // Passing the current bounds lets the AutoSize branch of SetBounds work out the new size.
    SetBounds(left_, top_, width_, height_);
  } catch (...) {
    // The flag is cleared on failure too, but only while the control still exists.
    if (vivant) dimensionneAuto_ = false;
    throw;
  }
  if (vivant) dimensionneAuto_ = false;
}

bool TControl::CanAutoSize(int&, int&) { return true; }

void TControl::RequestAlign() {
  if (parent_ == nullptr || placeParParent_) return;
  // An unaligned control only matters to a parent that sizes itself or follows its children.
  if (align_ == alNone && !parent_->AutoSize() && !parent_->suitLesEnfants()) return;
  parent_->AlignControl(this);
}

void TControl::Resize() { OnResize(this); }

// ------------------------------------------------- visibility, enabling

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  const detail::Lien<> vivant(this);
  // VisibleChanging may free the control, so the flag is set only if it survived.
  VisibleChanging();
  if (!vivant) return;
  visible_ = v;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    w->majAffichage();
  } else if (parent_ != nullptr) {
    parent_->Invalidate();
  }
  if (!vivant) return;
  Perform(CM_VISIBLECHANGED, v ? 1 : 0);
  if (!vivant) return;
  // Same condition as in RequestAlign, but applied even while the parent's layout is placing the
  // control.
  if (parent_ != nullptr && (align_ != alNone || parent_->AutoSize() || parent_->suitLesEnfants())) {
    parent_->AlignControl(this);
  }
}

void TControl::VisibleChanging() {}

bool TControl::Showing() const {
  // A windowed control uses Qt's isVisible, which already covers its ancestors; a graphic one asks
  // its parent chain.
  if (const auto* w = dynamic_cast<const TWinControl*>(this)) return detail::ControleInterne::widget(w)->isVisible();
  return visible_ && parent_ != nullptr && parent_->Showing();
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Perform(CM_ENABLEDCHANGED);
}

// -------------------------------------------------------------- text

void TControl::SetText(const std::wstring& text) {
  // Compared with GetText(), which a subclass may override, so an equal text sends no message.
  if (text == GetText()) return;
  text_ = text;
  Perform(CM_TEXTCHANGED);
}

// -------------------------------------------------------- appearance

void TControl::SetColor(TColor color) {
  // An explicit colour ends ParentColor even when the colour is the same.
  parentColor_ = false;
  if (color == color_) return;
  color_ = color;
  Perform(CM_COLORCHANGED);
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    // Children that follow their parent's colour copy the new one on CM_PARENTCOLORCHANGED.
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->Perform(CM_PARENTCOLORCHANGED);
  }
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  // Turning ParentColor on takes the parent's colour at once.
  if (v && parent_ != nullptr) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetFont(TFont* font) { font_->Assign(font); }

void TControl::SetParentFont(bool v) {
  if (v == parentFont_) return;
  parentFont_ = v;
  if (v && parent_ != nullptr) policeDuParent(nullptr);
}

void TControl::policeDuParent(TObject*) {
  if (!parentFont_ || parent_ == nullptr) return;
  // If the Assign raises OnChange, changementPolice sees this flag and keeps ParentFont set.
  policeParParent_ = true;
  font_->Assign(parent_->Font());
  policeParParent_ = false;
}

void TControl::changementPolice(TObject*) {
  // A font change not coming from the parent ends ParentFont.
  if (!policeParParent_) parentFont_ = false;
  const detail::Lien<> vivant(this);
  Perform(CM_FONTCHANGED);
  if (!vivant) return;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    // Each child gets CM_PARENTFONTCHANGED and copies the font if it follows its parent.
    for (int i = 0; i < w->ControlCount(); ++i) w->Controls(i)->Perform(CM_PARENTFONTCHANGED);
  }
}

int TControl::CurrentPPI() const { return ScreenPixelsPerInch(); }

void TControl::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    QWidget* q = detail::ControleInterne::widget(w);
    // crDefault unsets the widget's cursor so Qt uses the parent widget's; a graphic control only
    // stores the value.
    if (cursor == crDefault) {
      q->unsetCursor();
    } else {
      q->setCursor(detail::FormeCurseur(cursor));
    }
  }
  Perform(CM_CURSORCHANGED);
}

void TControl::SetHint(const std::wstring& hint) { hint_ = hint; }

bool TControl::ShowHint() const {
  // With ParentShowHint and a parent the answer comes from the parent, recursively; otherwise it
  // is this control's own flag.
  if (parentShowHint_ && parent_ != nullptr) return parent_->ShowHint();
  return showHint_;
}

void TControl::SetShowHint(bool v) {
  showHint_ = v;
  // Setting ShowHint explicitly stops following the parent.
  parentShowHint_ = false;
}

void TControl::SetParentShowHint(bool v) { parentShowHint_ = v; }

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == popupMenu_) return;
  if (popupMenu_ != nullptr) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = menu;
  // FreeNotification makes Notification clear popupMenu_ when the menu is freed.
  if (menu != nullptr) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

// ---------------------------------------------------------- painting

void TControl::Invalidate() {
  if (parent_ != nullptr) parent_->Invalidate();
}

void TControl::Update() {
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    detail::QtBridge* pont = detail::ControleInterne::pont(w);
    // Nothing is done unless a repaint is pending; a visible widget repaints through Qt, a hidden
    // one paints its buffer directly.
    if (!w->invalide_) return;
    if (pont->isVisible()) {
      pont->repaint();
    } else {
      w->repeint();
    }
  } else if (parent_ != nullptr) {
    // A graphic control paints on its parent, so the parent's pending repaint is the one carried
    // out.
    parent_->Update();
  }
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (parent_ == nullptr) {
    if (auto* w = dynamic_cast<TWinControl*>(this)) detail::Eleve(detail::ControleInterne::widget(w));
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    auto& liste = parent_->fenetres_;
    // The windowed child moves to the end of its parent's list and its widget is raised above its
    // siblings.
    liste.erase(std::find(liste.begin(), liste.end(), w));
    liste.push_back(w);
    detail::Eleve(detail::ControleInterne::widget(w));
  } else {
    auto& liste = parent_->graphiques_;
    liste.erase(std::find(liste.begin(), liste.end(), this));
    liste.push_back(this);
    // Graphic children paint in list order, so moving to the end puts this one on top.
    parent_->Invalidate();
  }
}

void TControl::SendToBack() {
  if (parent_ == nullptr) {
    if (auto* w = dynamic_cast<TWinControl*>(this)) detail::ControleInterne::widget(w)->lower();
    return;
  }
  if (auto* w = dynamic_cast<TWinControl*>(this)) {
    auto& liste = parent_->fenetres_;
    liste.erase(std::find(liste.begin(), liste.end(), w));
    // The windowed child moves to the front of the list and its widget is lowered below its
    // siblings.
    liste.insert(liste.begin(), w);
    detail::ControleInterne::widget(w)->lower();
  } else {
    auto& liste = parent_->graphiques_;
    liste.erase(std::find(liste.begin(), liste.end(), this));
    liste.insert(liste.begin(), this);
    parent_->Invalidate();
  }
}

// ---------------------------------------------------------- messages

LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
  TMessage m;
  m.Msg = msg;
  m.WParam = wparam;
  m.LParam = lparam;
  // WndProc is virtual, so an override sees the message first and may answer or swallow it.
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { gereMessage(message); }

void TControl::gereMessage(TMessage& m) {
  using namespace zylwin;
  switch (m.Msg) {
    case WM_LBUTTONDOWN: boutonEnfonce(m, mbLeft, false); break;
    case WM_LBUTTONDBLCLK: boutonEnfonce(m, mbLeft, true); break;
    case WM_RBUTTONDOWN: boutonEnfonce(m, mbRight, false); break;
    case WM_RBUTTONDBLCLK: boutonEnfonce(m, mbRight, true); break;
    case WM_MBUTTONDOWN: boutonEnfonce(m, mbMiddle, false); break;
    case WM_MBUTTONDBLCLK: boutonEnfonce(m, mbMiddle, true); break;
    case WM_LBUTTONUP: boutonRelache(m, mbLeft); break;
    case WM_RBUTTONUP: boutonRelache(m, mbRight); break;
    case WM_MBUTTONUP: boutonRelache(m, mbMiddle); break;
    case WM_MOUSEMOVE: MouseMove(etatSouris(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)); break;
    case WM_MOUSEWHEEL: MouseWheelHandler(m); break;
    case CM_MOUSEENTER:
      // The enter and leave events are raised only for messages whose LParam is 0.
      if (m.LParam == 0) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (m.LParam == 0) OnMouseLeave(this);
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
    case CM_FONTCHANGED: Invalidate(); break;
    case CM_PARENTFONTCHANGED: policeDuParent(nullptr); break;
    case CM_PARENTCOLORCHANGED:
      if (parentColor_ && parent_ != nullptr) {
        // SetColor clears parentColor_, so the flag is set back to keep following the parent.
        SetColor(parent_->Color());
        parentColor_ = true;
      }
      break;
    default: break;
  }
}

void TControl::boutonEnfonce(TMessage& m, TMouseButton button, bool double_) {
  const detail::Lien<> vivant(this);
  TShiftState shift = etatSouris(m.WParam);
  const int x = zylwin::GET_X_LPARAM(m.LParam);
  const int y = zylwin::GET_Y_LPARAM(m.LParam);
  if (button == mbLeft) {
    // Capture comes first; the capture change can run code that frees the control.
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
    if (!vivant) return;
    controlState_ << csLButtonDown;
  }
  if (!double_) {
    // csClicked marks a single press that may end in Click; a double-click press does not set it,
    // so its release gives no Click.
    if (button == mbLeft && controlStyle_.Contains(csClickEvents)) controlState_ << csClicked;
    MouseDown(button, shift, x, y);
    return;
  }
  shift << ssDouble;
  MouseDown(button, shift, x, y);
  if (!vivant) return;
  // Only the left button raises DblClick, and only after MouseDown has run.
  if (button == mbLeft) DblClick();
}

void TControl::boutonRelache(TMessage& m, TMouseButton button) {
  const detail::Lien<> vivant(this);
  const TShiftState shift = etatSouris(m.WParam);
  const int x = zylwin::GET_X_LPARAM(m.LParam);
  const int y = zylwin::GET_Y_LPARAM(m.LParam);
  if (button == mbLeft) {
    // The button state is cleared before capture is released.
    controlState_ >> csLButtonDown;
    if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
    if (!vivant) return;
    if (controlState_.Contains(csClicked)) {
      controlState_ >> csClicked;
      // Click needs the release inside the client area. Example: ClientRect {0, 0, 80, 24} and a
      // release at (85, 10) gives no Click. MouseUp still follows.
      if (ClientRect().Contains({x, y})) Click();
      if (!vivant) return;
    }
  }
  MouseUp(button, shift, x, y);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }

void TControl::MouseWheelHandler(TMessage& message) {
  const int delta = zylwin::GET_WHEEL_DELTA_WPARAM(message.WParam);
  // The low word of WParam holds the key flags; GET_WHEEL_DELTA_WPARAM takes the delta from the
  // high word.
  const TShiftState shift = etatSouris(zylwin::LOWORD(message.WParam));
  const TPoint pos(zylwin::GET_X_LPARAM(message.LParam), zylwin::GET_Y_LPARAM(message.LParam));
  const detail::Lien<> vivant(this);
  if (DoMouseWheel(shift, delta, pos)) {
    message.Result = 1;
    return;
  }
  // An unhandled wheel is passed to the parent, and the parent's Result is returned.
  if (vivant && parent_ != nullptr) message.Result = parent_->Perform(message.Msg, message.WParam, message.LParam);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool traite = false;
  const detail::Lien<> vivant(this);
  OnMouseWheel(this, shift, wheelDelta, mousePos, traite);
  // A control freed in its own handler counts as handled, so nothing bubbles from a dead control.
  if (traite || !vivant) return true;
  if (wheelDelta < 0) return DoMouseWheelDown(shift, mousePos);
  if (wheelDelta > 0) return DoMouseWheelUp(shift, mousePos);
  // A zero delta raises neither the down nor the up event and is not handled.
  return false;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool traite = false;
  OnMouseWheelDown(this, shift, mousePos, traite);
  return traite;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool traite = false;
  OnMouseWheelUp(this, shift, mousePos, traite);
  return traite;
}

bool TControl::MouseCapture() const { return detail::ControleCapture() == this; }

void TControl::SetMouseCapture(bool v) {
  if (v) {
    detail::ChangeCapture(this);
  } else if (detail::ControleCapture() == this) {
    detail::ChangeCapture(nullptr);
  }
}

void TControl::Click() { OnClick(this); }

void TControl::DblClick() { OnDblClick(this); }

void TControl::Free() {
  // BeforeDestruction is virtual and runs before `delete`, so overrides in derived classes still
  // run.
  BeforeDestruction();
  delete this;
}

void TControl::BeforeDestruction() {}

void TControl::Loaded() {
  TComponent::Loaded();
  // After loading, the loaded bounds become the anchor reference.
  noteAncrage();
}

std::wstring GetShortHint(const std::wstring& hint) {
  // Example: L"Save|Saves the file" gives L"Save".
  const auto pos = hint.find(L'|');
  return pos == std::wstring::npos ? hint : hint.substr(0, pos);
}

}  // namespace vcl
