/*
 * Implements the windowed control, which is backed by a Qt bridge widget and paints into an
 * off-screen RGB32 image of its own size. Its children sit in two lists: windowed children, which
 * also fill the tab order, and graphic children, which are painted into this control's buffer
 * after PaintWindow. A handle is the control's own address, and a global set of live controls is
 * what lets a handle be mapped back to a control. Keyboard messages reach the form first when it
 * previews keys, then the control itself. Callbacks that can destroy a control are followed by a
 * check on a `Lien`, and once it fails no member is touched.
 */
#include "vcl/controls/WinControl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <unordered_set>

#include "vcl/controls/QtBridge.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Surface.h"
#include "vcl/system/SysUtils.h"

namespace vcl {

namespace detail {

namespace {

// Every TWinControl is added here by its constructor and removed by its destructor. The set lives
// on the heap so it outlasts the static objects.
std::unordered_set<const TWinControl*>& handles() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* h = new std::unordered_set<const TWinControl*>();
  return *h;
}

}  // namespace

// A handle is the control pointer itself. The lookup returns null for any value that is not a live
// control, such as the handle of a control already destroyed, so a stale handle never yields a
// dangling pointer.
TWinControl* ControleDeHandle(HWND h) {
  auto* c = reinterpret_cast<TWinControl*>(h);
  return handles().count(c) != 0 ? c : nullptr;
}

HWND HandleDe(const TWinControl* c) { return reinterpret_cast<HWND>(const_cast<TWinControl*>(c)); }

QWidget* ControleInterne::widget(const TWinControl* c) { return c->pont_; }

bool ControleInterne::estFiche(const TWinControl* c) { return c->estFiche(); }

void ControleInterne::peintGraphique(TGraphicControl* g) {
  g->prepareCanevas();
  g->Paint();
}

// The flag is raised only for the length of SetBounds, so the child's bounds code can tell that a
// move comes from its parent's layout. It is lowered on both the normal and the exception path,
// but only if the child still exists.
void ControleInterne::placePourParent(TControl* c, const TRect& r) {
  const Lien<> vivant(c);
  c->placeParParent_ = true;
  try {
    c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  } catch (...) {
    if (vivant) c->placeParParent_ = false;
    throw;
  }
  if (vivant) c->placeParParent_ = false;
}

// A null region removes the mask. Otherwise the region is copied into region_ and applied as the
// widget mask. Either way the widget is asked to repaint.
void ControleInterne::fixeRegion(TWinControl* c, const QRegion* r) {
  if (r == nullptr) {
    c->region_.reset();
    c->pont_->clearMask();
  } else {
    c->region_ = std::make_unique<QRegion>(*r);
    c->pont_->setMask(*r);
  }
  c->pont_->update();
}

void ControleInterne::envoieEntreeSortie(TWinControl* ancien, TWinControl* nouveau) {
  // Exits from the old control up to the first parent that also holds the
  // new one, then enters from below that parent down to the new control.
  std::vector<Lien<TWinControl>> sorties, entrees;
  // The form itself neither enters nor leaves.
  for (TWinControl* c = ancien; c != nullptr && !c->estFiche(); c = c->Parent()) {
    // Example: focus moves from Edit1 to Edit2, both on Panel1. Exits hold only Edit1, because
    // Panel1 contains Edit2, and entries hold only Edit2, so Panel1 gets neither message.
    if (nouveau != nullptr && c->ContainsControl(nouveau)) break;
    sorties.emplace_back(c);
  }
  for (TWinControl* c = nouveau; c != nullptr && !c->estFiche(); c = c->Parent()) {
    if (ancien != nullptr && c->ContainsControl(ancien)) break;
    entrees.emplace_back(c);
  }
  // Exits run from the innermost control outward, while entries are reversed so the outermost
  // control enters first. A control destroyed by an earlier handler is skipped.
  for (auto& s : sorties) {
    if (s) s->Perform(CM_EXIT);
  }
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it) {
    if (*it) (*it)->Perform(CM_ENTER);
  }
}

// A hidden control that has a parent is skipped along with its whole subtree, but a parentless one
// is processed even when hidden. The list of children is copied because allocation can change it.
// Popups are left out here and get their handle from majAffichage when they are shown.
void ControleInterne::alloueHandlesVisibles(TWinControl* c) {
  if (!c->Visible() && c->Parent() != nullptr) return;
  const Lien<TWinControl> vivant(c);
  if (!c->handleAlloue_) c->alloueHandle();
  if (!vivant) return;
  const std::vector<TWinControl*> enfants = c->fenetres_;
  for (TWinControl* e : enfants) {
    if (e->Visible() && !e->popup_) alloueHandlesVisibles(e);
  }
}

// Raises the dispatch depth of the control and of each of its ancestors. The destructor lowers
// them again and calls finDispatch on each one whose depth reaches 0, so nested dispatches on the
// same control end only once. Ancestors destroyed in between are skipped.
Dispatch::Dispatch(TWinControl* c) {
  for (TWinControl* p = c; p != nullptr; p = p->Parent()) {
    ++ControleInterne::dispatch(p);
    chaine_.emplace_back(p);
  }
}

Dispatch::~Dispatch() {
  for (auto& l : chaine_) {
    TWinControl* p = l.get();
    if (p == nullptr) continue;
    if (--ControleInterne::dispatch(p) == 0) {
      try {
        ControleInterne::finDispatch(p);
      } catch (...) {
        // The end of a call must not throw out of the event loop.
      }
    }
  }
}

int DispatchEnCours(const TWinControl* c) { return ControleInterne::dispatch(const_cast<TWinControl*>(c)); }

// Returns false as soon as the control or any of its ancestors is disabled.
bool ActifEnChaine(const TControl* c) {
  for (; c != nullptr; c = c->Parent()) {
    if (!c->Enabled()) return false;
  }
  return true;
}

// The walk goes on to the root, so the result is the outermost form among the ancestors, itself
// included, or null when there is none.
TWinControl* FicheDe(const TControl* c) {
  TWinControl* fiche = nullptr;
  for (const TControl* p = c; p != nullptr; p = p->Parent()) {
    const auto* w = dynamic_cast<const TWinControl*>(p);
    if (w != nullptr && ControleInterne::estFiche(w)) fiche = const_cast<TWinControl*>(w);
  }
  return fiche;
}

// Returns the first windowed control, itself included, that has no parent or is a popup. This is
// the window the control is shown in.
TWinControl* FenetreDe(const TControl* c) {
  for (const TControl* p = c; p != nullptr; p = p->Parent()) {
    const auto* w = dynamic_cast<const TWinControl*>(p);
    if (w != nullptr && (p->Parent() == nullptr || ControleInterne::estPopup(w))) return const_cast<TWinControl*>(w);
  }
  return nullptr;
}

}  // namespace detail

using detail::ControleInterne;
using detail::Lien;

// The buffer starts at 1x1 white and is resized later by ajusteTampon. The control is registered
// in the handle set at once, so its handle is valid from construction on.
TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), tampon_(std::make_unique<QImage>(1, 1, QImage::Format_RGB32)) {
  AssureGui();
  pont_ = new detail::QtBridge(this);
  tampon_->fill(Qt::white);
  detail::handles().insert(this);
}

// The order matters: children are destroyed while this control is still whole, then it leaves its
// parent, then its handle is unregistered. The canvas is dropped before the bridge is detached.
TWinControl::~TWinControl() {
  Destroying();
  detail::OublieControle(this);
  *ControleInterne::jeton(this) = nullptr;
  // Children go first, the last one first.
  while (!fenetres_.empty() || !graphiques_.empty()) {
    // Windowed children are destroyed before graphic ones, each list from its last entry back.
    TControl* c = !fenetres_.empty() ? static_cast<TControl*>(fenetres_.back()) : graphiques_.back();
    c->BeforeDestruction();
    if (std::find(fenetres_.begin(), fenetres_.end(), c) == fenetres_.end() &&
        std::find(graphiques_.begin(), graphiques_.end(), c) == graphiques_.end()) {
      continue;  // BeforeDestruction freed or moved it
    }
    delete c;
  }
  if (parent_ != nullptr) parent_->RemoveControl(this);
  detail::handles().erase(this);
  canevas_.reset();
  pont_->detache();
  pont_ = nullptr;
}

// ------------------------------------------------------------ children

int TWinControl::ControlCount() const { return static_cast<int>(graphiques_.size() + fenetres_.size()); }

// Graphic children are indexed first, then windowed ones. Example: with 2 graphic and 3 windowed
// children, index 3 gives fenetres_[1]. An index outside 0..ControlCount-1 throws.
TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) {
    throw EStringListError(L"Index de contrôle hors limites (" + std::to_wstring(index) + L")");
  }
  const auto n = static_cast<int>(graphiques_.size());
  return index < n ? graphiques_[static_cast<std::size_t>(index)]
                   : fenetres_[static_cast<std::size_t>(index - n)];
}

// Nothing happens for null or for a control that is already a child of this one; a child of
// another parent is removed from it first. A windowed child goes last in the tab order. Its widget
// is reparented here unless it is a popup, in which case it only gets a handle, since it is a
// separate window. A graphic child invalidates this control, because it is painted into this
// control's buffer. The child then takes its font and colour, records its anchors and is aligned.
void TWinControl::InsertControl(TControl* control) {
  if (control == nullptr || control->parent_ == this) return;
  if (control->parent_ != nullptr) control->parent_->RemoveControl(control);
  control->parent_ = this;
  if (control->align_ != alNone) {
    control->ordreAlignement_ = detail::ProchainOrdreAlignement();
    control->nouvelAlignement_ = true;
  }
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    fenetres_.push_back(w);
    ordreTab_.push_back(w);
    if (!w->popup_) {
      w->pont_->setParent(pont_);
      w->pont_->setGeometry(w->left_, w->top_, w->width_, w->height_);
    } else {
      w->alloueHandle();
    }
    w->majAffichage();
  } else {
    graphiques_.push_back(control);
    if (auto* g = dynamic_cast<TGraphicControl*>(control)) ControleInterne::prepareCanevas(g);
    Invalidate();
  }
  if (control->parentFont_) control->policeDuParent(nullptr);
  if (control->parentColor_) control->Perform(CM_PARENTCOLORCHANGED);
  control->noteAncrage();
  AlignControl(control);
}

// A popup is hidden and reported as no longer shown, while another child's widget is unparented
// and hidden. Realigning is skipped during destruction and for unaligned children.
void TWinControl::RemoveControl(TControl* control) {
  if (control == nullptr || control->parent_ != this) return;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    fenetres_.erase(std::remove(fenetres_.begin(), fenetres_.end(), w), fenetres_.end());
    ordreTab_.erase(std::remove(ordreTab_.begin(), ordreTab_.end(), w), ordreTab_.end());
    control->parent_ = nullptr;
    if (w->pont_ != nullptr) {
      if (w->popup_) {
        w->pont_->hide();
        detail::PopupAffiche(w, false);
      } else {
        w->pont_->setParent(nullptr);
        w->pont_->hide();
      }
    }
  } else {
    graphiques_.erase(std::remove(graphiques_.begin(), graphiques_.end(), control), graphiques_.end());
    control->parent_ = nullptr;
    if (auto* g = dynamic_cast<TGraphicControl*>(control)) ControleInterne::prepareCanevas(g);
    Invalidate();
  }
  if (!ComponentState().Contains(csDestroying) && control->align_ != alNone) AlignControl(nullptr);
}

// The control counts as containing itself.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c != nullptr; c = c->parent_) {
    if (c == this) return true;
  }
  return false;
}

// Windowed children are tested before graphic ones, each list from last to first, so the child
// added later wins where they overlap. Popups are never returned.
TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled, bool allowWinControls) const {
  if (allowWinControls) {
    for (auto it = fenetres_.rbegin(); it != fenetres_.rend(); ++it) {
      const TWinControl* w = *it;
      if (w->popup_ || !w->visible_ || (!allowDisabled && !w->enabled_)) continue;
      if (w->BoundsRect().Contains(pos)) return const_cast<TWinControl*>(w);
    }
  }
  for (auto it = graphiques_.rbegin(); it != graphiques_.rend(); ++it) {
    const TControl* g = *it;
    if (!g->visible_ || (!allowDisabled && !g->enabled_)) continue;
    if (g->BoundsRect().Contains(pos)) return const_cast<TControl*>(g);
  }
  return nullptr;
}

// -------------------------------------------------------------- handle

HWND TWinControl::Handle() {
  HandleNeeded();
  return detail::HandleDe(this);
}

// Parents get their handles before their children do.
void TWinControl::HandleNeeded() {
  if (handleAlloue_) return;
  if (parent_ != nullptr) parent_->HandleNeeded();
  alloueHandle();
}

void TWinControl::alloueHandle() {
  if (handleAlloue_) return;
  CreateWnd();
}

// A parentless control gets style 0. An override that adds WS_POPUP makes CreateWnd turn the
// control into a popup.
void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = Caption();
  params.Style = zylwin::WS_CHILD | zylwin::WS_CLIPSIBLINGS;
  if (parent_ == nullptr) params.Style = 0;
  if (tabStop_) params.Style |= zylwin::WS_TABSTOP;
  params.X = left_;
  params.Y = top_;
  params.Width = width_;
  params.Height = height_;
  params.WndParent = parent_ != nullptr ? detail::HandleDe(parent_) : nullptr;
  if (controlStyle_.Contains(csDoubleClicks)) params.WindowClass.style |= zylwin::CS_DBLCLKS;
  params.WinClassName = ClassName();
}

// The switch to a popup happens at most once and never for a form. The popup becomes a frameless,
// stay-on-top tool window owned by the window its parent is shown in. It does not take the focus
// and stays hidden until it is shown.
void TWinControl::CreateWnd() {
  if (handleAlloue_) return;
  TCreateParams params;
  CreateParams(params);
  styleFenetre_ = static_cast<long>(params.Style);
  styleEtendu_ = static_cast<long>(params.ExStyle);
  const bool popup = (params.Style & zylwin::WS_POPUP) != 0 && !estFiche();
  if (popup && !popup_) {
    popup_ = true;
    QWidget* proprietaire = parent_ != nullptr ? detail::FenetreDe(parent_)->pont_ : nullptr;
    pont_->setParent(proprietaire, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                                       Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    pont_->setAttribute(Qt::WA_ShowWithoutActivating);
    pont_->setGeometry(left_, top_, width_, height_);
    pont_->hide();
  }
  handleAlloue_ = true;
}

// --------------------------------------------------------------- focus

int TWinControl::TabOrder() const {
  // Returns -1 without a parent, or when the control is not in its parent's tab list.
  if (parent_ == nullptr) return -1;
  const auto& l = parent_->ordreTab_;
  const auto it = std::find(l.begin(), l.end(), this);
  return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (parent_ == nullptr) return;
  auto& l = parent_->ordreTab_;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
  // Example: with 3 other controls in the list, an order of 10 becomes 3, the last place, and -2
  // becomes 0.
  order = std::clamp(order, 0, static_cast<int>(l.size()));
  l.insert(l.begin() + order, this);
}

// The walk stops at the form, so controls above the form are not checked. A control with no form
// is checked all the way to the root.
bool TWinControl::CanFocus() const {
  TWinControl* fiche = detail::FicheDe(this);
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
    if (c == fiche) break;
  }
  return true;
}

bool TWinControl::Focused() const { return pont_ != nullptr && pont_->hasFocus(); }

// Throws when the control cannot take the focus. While its form is not showing, the request goes
// to the form's focusDiffere instead. The top window is activated first, so the widget gets the
// focus in an active window.
void TWinControl::SetFocus() {
  if (!CanFocus()) {
    throw EInvalidOperation(L"Impossible de donner le focus à une fenêtre désactivée ou invisible (" + Name() + L")");
  }
  // A popup never takes the focus: it stays where it was.
  TWinControl* fenetre = detail::FenetreDe(this);
  if (fenetre != nullptr && fenetre->popup_) return;
  TWinControl* fiche = detail::FicheDe(this);
  if (fiche != nullptr && !fiche->Showing()) {
    fiche->focusDiffere(this);
    return;
  }
  if (!Showing()) return;
  QWidget* fen = pont_->window();
  if (!fen->isActiveWindow()) {
    fen->activateWindow();
    QApplication::setActiveWindow(fen);
  }
  pont_->setFocus(Qt::OtherFocusReason);
}

// These hooks do nothing here. changeFocus is called on the form on WM_SETFOCUS, focusDiffere from
// SetFocus, and finDispatch when a dispatch depth falls to 0.
void TWinControl::changeFocus(TWinControl*) {}
void TWinControl::focusDiffere(TWinControl*) {}
void TWinControl::finDispatch() {}

// Depth first: each child is followed by its own descendants in their tab order.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* c : ordreTab_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> liste;
  GetTabOrderList(liste);
  if (liste.empty()) return nullptr;
  const int n = static_cast<int>(liste.size());
  const auto it = std::find(liste.begin(), liste.end(), current);
  // If current is not in the list, a forward search starts from n-1 so its first step wraps to 0,
  // and a backward one starts from 0 so its first step goes to n-1. Example: n=4 with current at
  // 2, going backward, visits 1, 0, 3 and then 2, so current itself can be returned when it is the
  // only candidate.
  int debut = it == liste.end() ? (goForward ? n - 1 : 0) : static_cast<int>(it - liste.begin());
  int i = debut;
  do {
    i = goForward ? (i + 1) % n : (i + n - 1) % n;
    TWinControl* c = liste[static_cast<std::size_t>(i)];
    if (c->CanFocus() && !c->popup_ && (!checkTabStop || c->tabStop_) && (!checkParent || c->parent_ == this)) {
      return c;
    }
  } while (i != debut);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // checkParent is the opposite of checkTabStop: with tab stops any descendant may be chosen,
  // without them only direct children.
  if (TWinControl* c = FindNextControl(current, goForward, checkTabStop, !checkTabStop)) c->SetFocus();
}

void TWinControl::DoEnter() { OnEnter(this); }
void TWinControl::DoExit() { OnExit(this); }
void TWinControl::KeyDown(WORD& key, TShiftState shift) { OnKeyDown(this, key, shift); }
void TWinControl::KeyUp(WORD& key, TShiftState shift) { OnKeyUp(this, key, shift); }
void TWinControl::KeyPress(wchar_t& key) { OnKeyPress(this, key); }

// ----------------------------------------------------------- alignment

void TWinControl::DisableAlign() { ++alignementBloque_; }

// Disables nest. Only the enable that brings the count back to 0 realigns, and only if a request
// came in meanwhile. An extra enable at 0 is ignored.
void TWinControl::EnableAlign() {
  if (alignementBloque_ > 0 && --alignementBloque_ == 0 && alignementEnAttente_) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::SetBorderWidth(int v) {
  if (v == borderWidth_) return;
  borderWidth_ = v;
  Realign();
  Invalidate();
}

void TWinControl::AdjustClientRect(TRect& rect) {
  // Example: a rect of 0,0,100,50 with a border width of 4 becomes 4,4,96,46.
  rect = {rect.Left + borderWidth_, rect.Top + borderWidth_, rect.Right - borderWidth_, rect.Bottom - borderWidth_};
}

void TWinControl::AlignControls(TControl* control, TRect& rect) { detail::AligneEnfants(*this, control, rect); }

// Requests are deferred while alignment is blocked, while loading, and while a pass is already
// running, as when a child's SetBounds asks again. Deferred requests rerun the pass, up to three
// passes in all, after which whatever is still pending is dropped.
void TWinControl::AlignControl(TControl* control) {
  if (ComponentState().Contains(csDestroying)) return;
  if (alignementBloque_ > 0 || ComponentState().Contains(csLoading)) {
    alignementEnAttente_ = true;
    return;
  }
  if (enAlignement_ > 0) {
    alignementEnAttente_ = true;
    return;
  }
  const Lien<> vivant(this);
  int tours = 0;
  do {
    alignementEnAttente_ = false;
    ++enAlignement_;
    try {
      TRect r = ClientRect();
      AdjustClientRect(r);
      AlignControls(control, r);
    } catch (...) {
      if (vivant) --enAlignement_;
      throw;
    }
    // If this control was destroyed during AlignControls, its members must not be touched.
    if (!vivant) return;
    --enAlignement_;
  } while (alignementEnAttente_ && ++tours < 3);
  alignementEnAttente_ = false;
  if (AutoSize()) AdjustSize();
}

bool TWinControl::CanAutoSize(int& newWidth, int& newHeight) {
  detail::TailleAuContenu(*this, newWidth, newHeight);
  return true;
}

void TWinControl::Loaded() {
  TControl::Loaded();
  // Alignment was deferred while loading, so it runs once loading ends.
  Realign();
}

// ------------------------------------------------------ bounds, showing

void TWinControl::appliqueBornes(bool deplace, bool redimensionne) {
  // The geometry goes to the widget first, and the buffer is resized only on a size change.
  // WM_SIZE, which realigns the children, is not sent if the WM_MOVE handler destroyed the
  // control.
  pont_->setGeometry(left_, top_, width_, height_);
  if (redimensionne) ajusteTampon();
  const Lien<> vivant(this);
  if (deplace) Perform(zylwin::WM_MOVE, 0, zylwin::MAKELPARAM(left_, top_));
  if (!vivant) return;
  if (redimensionne) Perform(zylwin::WM_SIZE, zylwin::SIZE_RESTORED, zylwin::MAKELPARAM(width_, height_));
}

void TWinControl::ajusteTampon() {
  // The buffer keeps at least 1x1, so a control of 0x20 gets a 1x20 image. A new buffer is filled
  // with Color and marked invalid.
  const int w = std::max(width_, 1), h = std::max(height_, 1);
  if (tampon_->width() == w && tampon_->height() == h) return;
  *tampon_ = QImage(w, h, QImage::Format_RGB32);
  tampon_->fill(detail::qcouleur(Color()));
  invalide_ = true;
  pont_->update();
}

// A popup is shown, raised and reported as shown. A child shows its widget and allocates handles
// for its visible subtree once its parent is showing. A form goes through CM_SHOWINGCHANGED. A
// parentless control that is not a form stays hidden.
void TWinControl::majAffichage() {
  if (popup_) {
    if (visible_) alloueHandle();
    pont_->setVisible(visible_);
    if (visible_) detail::Eleve(pont_);
    detail::PopupAffiche(this, visible_);
    return;
  }
  if (parent_ != nullptr) {
    pont_->setVisible(visible_);
    if (visible_ && parent_->Showing()) ControleInterne::alloueHandlesVisibles(this);
    return;
  }
  if (estFiche()) {
    Perform(CM_SHOWINGCHANGED, visible_ ? 1 : 0);
    return;
  }
  pont_->hide();
}

void TWinControl::SetEnabled(bool v) {
  if (v == Enabled()) return;
  TControl::SetEnabled(v);
  // Nothing is done when the control is the form itself. If no other control can take the focus,
  // it goes to the form's widget.
  if (!v && Focused()) {
    // The focus leaves a disabled control for the next one of the form.
    if (TWinControl* fiche = detail::FicheDe(this); fiche != nullptr && fiche != this) {
      if (TWinControl* suivant = fiche->FindNextControl(this, true, true, false); suivant != nullptr && suivant != this) {
        suivant->SetFocus();
      } else {
        fiche->pont_->setFocus(Qt::OtherFocusReason);
      }
    }
  }
}

// ------------------------------------------------------------ painting

void TWinControl::Invalidate() {
  // pont_ is null once the destructor has detached the bridge.
  invalide_ = true;
  if (pont_ != nullptr) pont_->update();
}

void TWinControl::PaintWindow() {}

// The canvas is created on first use and draws into the buffer. Its changes ask for a widget
// update only outside repeint, so drawing during a paint does not queue another one.
TCanvas* TWinControl::ControlCanvas() {
  if (!canevas_) {
    canevas_ = std::make_unique<TCanvas>();
    detail::CanvasInterne::fixeSurface(*canevas_, std::make_unique<detail::SurfaceRaster>(tampon_.get()));
    canevas_->OnChange = TNotifyEvent::Of([this](TObject*) {
      if (!enPeinture_ && pont_ != nullptr) pont_->update();
    });
  }
  return canevas_.get();
}

void TWinControl::repeint() {
  // It is cleared again after ajusteTampon, which marks a reallocated buffer invalid.
  invalide_ = false;
  ajusteTampon();
  invalide_ = false;
  // Controls without csOpaque have their background cleared to Color first.
  if (!controlStyle_.Contains(csOpaque)) {
    QPainter p(tampon_.get());
    p.fillRect(tampon_->rect(), detail::qcouleur(Color()));
  }
  TCanvas* c = ControlCanvas();
  detail::CanvasInterne::fixeSurface(*c, std::make_unique<detail::SurfaceRaster>(tampon_.get()));
  const Lien<TWinControl> vivant(this);
  enPeinture_ = true;
  detail::Garde([this] { PaintWindow(); });
  if (!vivant) return;
  // Graphic children are painted after PaintWindow and in insertion order, so later ones cover
  // earlier ones. They are held as links so that a child destroyed by an earlier paint is skipped.
  std::vector<Lien<>> graphiques;
  for (TControl* g : graphiques_) graphiques.emplace_back(g);
  for (auto& g : graphiques) {
    if (!g || !g->Visible() || !vivant) continue;
    auto* gc = dynamic_cast<TGraphicControl*>(g.get());
    if (gc != nullptr) detail::Garde([gc] { ControleInterne::peintGraphique(gc); });
  }
  if (vivant) enPeinture_ = false;
}

// ------------------------------------------------------------- messages

void TWinControl::WndProc(TMessage& message) {
  using namespace zylwin;
  // The form sees each key first when it previews keys. Setting the key to 0 consumes it, and then
  // the control itself is not called. The key is written back to WParam, and Result is 1 when the
  // key was consumed.
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool bas = message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN;
      WORD key = static_cast<WORD>(message.WParam);
      const TShiftState shift = KeyDataToShiftState(message.LParam);
      const Lien<> vivant(this);
      TWinControl* fiche = detail::FicheDe(this);
      if (fiche != nullptr && fiche != this && fiche->apercuClavier()) {
        if (bas) {
          fiche->KeyDown(key, shift);
        } else {
          fiche->KeyUp(key, shift);
        }
      }
      if (vivant && key != 0) {
        if (bas) {
          KeyDown(key, shift);
        } else {
          KeyUp(key, shift);
        }
      }
      message.WParam = key;
      message.Result = key == 0 ? 1 : 0;
      return;
    }
    case WM_CHAR: {
      wchar_t key = static_cast<wchar_t>(message.WParam);
      const Lien<> vivant(this);
      TWinControl* fiche = detail::FicheDe(this);
      if (fiche != nullptr && fiche != this && fiche->apercuClavier()) fiche->KeyPress(key);
      if (vivant && key != 0) KeyPress(key);
      message.WParam = static_cast<WPARAM>(key);
      return;
    }
    // No special keys are requested.
    case WM_GETDLGCODE: message.Result = 0; return;
    case CM_DIALOGKEY: {
      // Offered to every child until one takes it (default and cancel
      // buttons).
      const Lien<> vivant(this);
      // Children are asked in Controls order, graphic ones first. The count is read again on each
      // step, and the loop stops if this control is destroyed.
      for (int i = 0; i < ControlCount() && vivant; ++i) {
        const LRESULT r = Controls(i)->Perform(CM_DIALOGKEY, message.WParam, message.LParam);
        if (r != 0) {
          message.Result = r;
          return;
        }
      }
      message.Result = 0;
      return;
    }
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    // Tells the form which control now holds the focus.
    case WM_SETFOCUS:
      if (TWinControl* fiche = detail::FicheDe(this)) fiche->changeFocus(this);
      return;
    case WM_KILLFOCUS: return;
    case WM_SIZE: Realign(); return;
    // Handles for the visible subtree are allocated before the widget is shown.
    case CM_SHOWINGCHANGED:
      if (message.WParam != 0) {
        ControleInterne::alloueHandlesVisibles(this);
        pont_->show();
      } else {
        pont_->hide();
      }
      return;
    default: TControl::WndProc(message); return;
  }
}

}  // namespace vcl
