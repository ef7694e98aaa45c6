/*
 * Connects each windowed control to a Qt widget. QtBridge receives Qt's events and runs each
 * inside a Dispatch scope under Garde, turning it into Windows-style messages sent through
 * Perform. Mouse events are routed by hit-testing windowless children and follow the captured
 * control and the control that got the last press. Key events pass a dialog-key check before
 * WM_KEYDOWN and WM_CHAR, and paint events refresh the control's buffer if it is invalid, then
 * copy it to the screen. Process-wide state lives in never-freed statics: the control under the
 * mouse, the capture and its Qt grab, the pressed control, the last active window and the shown
 * popups. OublieControle clears them for a departing control.
 */
#include "vcl/controls/QtBridge.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

#include "vcl/controls/Caret.h"
#include "vcl/forms/Menus.h"
#include "vcl/system/Classes.h"

namespace vcl::detail {

// Every event handler of the bridge reaches RunGuarded through this, via traite in event().
void Garde(const std::function<void()>& code) { RunGuarded(code); }

// Meta and ssDouble are never set here. Key handling passes Qt::NoButton, so only the three
// modifiers count.
TShiftState EtatTouches(Qt::KeyboardModifiers modificateurs, Qt::MouseButtons boutons) {
  TShiftState s;
  if (modificateurs & Qt::ShiftModifier) s << ssShift;
  if (modificateurs & Qt::ControlModifier) s << ssCtrl;
  if (modificateurs & Qt::AltModifier) s << ssAlt;
  if (boutons & Qt::LeftButton) s << ssLeft;
  if (boutons & Qt::RightButton) s << ssRight;
  if (boutons & Qt::MiddleButton) s << ssMiddle;
  return s;
}

namespace {

// The same inputs packed as a mouse message's MK_* WParam bits; Alt has no MK bit and is dropped.
// Left button with Ctrl gives 0x0001 | 0x0008 = 0x0009.
WPARAM etatMk(Qt::KeyboardModifiers modificateurs, Qt::MouseButtons boutons) {
  WPARAM mk = 0;
  if (boutons & Qt::LeftButton) mk |= zylwin::MK_LBUTTON;
  if (boutons & Qt::RightButton) mk |= zylwin::MK_RBUTTON;
  if (boutons & Qt::MiddleButton) mk |= zylwin::MK_MBUTTON;
  if (modificateurs & Qt::ShiftModifier) mk |= zylwin::MK_SHIFT;
  if (modificateurs & Qt::ControlModifier) mk |= zylwin::MK_CONTROL;
  return mk;
}

Lien<>& souris() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* l = new Lien<>();
  return *l;
}

// The control holding the mouse capture; only ChangeCapture and OublieControle change it.
Lien<>& capture() {
  static auto* l = new Lien<>();
  return *l;
}

// The widget that holds Qt's mouse grab for the capture.
QPointer<QWidget>& prise() {
  static auto* w = new QPointer<QWidget>();
  return *w;
}

// A windowless control has no widget of its own: its parent's widget is used, or none when it has
// no parent.
QWidget* widgetDe(TControl* c) {
  if (auto* w = dynamic_cast<TWinControl*>(c)) return ControleInterne::widget(w);
  return c->Parent() != nullptr ? ControleInterne::widget(c->Parent()) : nullptr;
}

// The control that got the press being handled.
Lien<>& enfonce() {
  static auto* l = new Lien<>();
  return *l;
}

// The last top-level bridge that was activated, popups excluded; a popup hands the activation back
// to it.
QPointer<QWidget>& derniereActive() {
  static auto* w = new QPointer<QWidget>();
  return *w;
}

// The popups currently shown, in the order they were shown. Entries can go null and are skipped or
// pruned.
std::vector<Lien<TWinControl>>& popups() {
  static auto* p = new std::vector<Lien<TWinControl>>();
  return *p;
}

// Watches clicks: one outside every shown popup takes the capture away from
// them.
class FiltrePopups : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    // Only presses on top-level windows count. The list is copied first because a
    // WM_CAPTURECHANGED handler can hide a popup and change popups() while it is being walked.
    if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) && o->isWindowType()) {
      auto* fenetre = static_cast<QWindow*>(o);
      std::vector<Lien<TWinControl>> liste;
      bool dedans = false;
      for (auto& p : popups()) {
        if (!p) continue;
        liste.push_back(p);
        if (ControleInterne::widget(p.get())->windowHandle() == fenetre) dedans = true;
      }
      if (!dedans) {
        for (auto& p : liste) {
          if (p) Garde([&p] { p->Perform(zylwin::WM_CAPTURECHANGED); });
        }
      }
    }
    // Returning false lets the click reach its window as usual.
    return false;
  }
};

}  // namespace

TControl* ControleSouris() { return souris().get(); }

// Setting the same control again sends nothing.
void ChangeControleSouris(TControl* c) {
  TControl* ancien = souris().get();
  if (ancien == c) return;
  TControl* cap = capture().get();
  souris() = Lien<>(c);
  // While the mouse is captured only the capturing control hears about it.
  if (ancien != nullptr && (cap == nullptr || cap == ancien)) ancien->Perform(CM_MOUSELEAVE);
  // souris() is read again because the CM_MOUSELEAVE handler may have changed it; if so, this
  // enter is skipped.
  if (c != nullptr && souris().get() == c && (cap == nullptr || cap == c)) c->Perform(CM_MOUSEENTER);
}

TControl* ControleCapture() { return capture().get(); }

// Releases any Qt grab held for the old capture and grabs for the new one when possible. Then it
// tells the old control through WM_CAPTURECHANGED, with the new widget in LParam, or 0 when
// capture is released.
void ChangeCapture(TControl* c) {
  TControl* ancien = capture().get();
  if (ancien == c) return;
  capture() = Lien<>(c);
  QWidget* w = c != nullptr ? widgetDe(c) : nullptr;
  if (prise() && prise() != w) prise()->releaseMouse();
  prise() = nullptr;
  // While a button is held Qt's own grab keeps the mouse on the widget.
  if (w != nullptr && w->isVisible() && QGuiApplication::mouseButtons() == Qt::NoButton) {
    w->grabMouse();
    prise() = w;
  }
  if (ancien != nullptr) ancien->Perform(zylwin::WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(w));
}

// For a control going away, this drops the capture (releasing the grab), the under-mouse link, the
// caret and the popup entries, plus any dead popup entries. It sends no notification.
void OublieControle(TControl* c) {
  if (capture().get() == c) {
    if (prise()) prise()->releaseMouse();
    prise() = nullptr;
    capture() = Lien<>();
  }
  if (souris().get() == c) souris() = Lien<>();
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    OublieCaret(w);
    auto& p = popups();
    p.erase(std::remove_if(p.begin(), p.end(), [w](const Lien<TWinControl>& l) { return !l || l.get() == w; }),
            p.end());
  }
}

// Keeps popups() in step with a popup's visibility. Any earlier entry for the popup and all dead
// entries are removed, and a shown popup is appended at the end. The filter is installed only
// once, on the first popup shown while a QApplication exists.
void PopupAffiche(TWinControl* popup, bool affiche) {
  auto& p = popups();
  p.erase(std::remove_if(p.begin(), p.end(), [popup](const Lien<TWinControl>& l) { return !l || l.get() == popup; }),
          p.end());
  if (!affiche) return;
  p.emplace_back(popup);
  static bool installe = false;
  if (!installe && qApp != nullptr) {
    qApp->installEventFilter(new FiltrePopups);
    installe = true;
  }
}

// Top-level windows are not raised on the offscreen and minimal platforms; child widgets are
// always raised.
void Eleve(QWidget* w) {
  if (w->isWindow()) {
    const QString p = QGuiApplication::platformName();
    if (p == QLatin1String("offscreen") || p == QLatin1String("minimal")) return;
  }
  w->raise();
}

// Any cursor not listed, crDefault included, gives the arrow.
Qt::CursorShape FormeCurseur(TCursor c) {
  switch (c) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// ---------------------------------------------------------------- bridge

QtBridge::QtBridge(TWinControl* controle) : controle_(controle) {
  // The whole widget is painted from the buffer, so Qt need not clear it first. Mouse tracking
  // delivers moves with no button held, which hover and CM_MOUSEENTER rely on. Qt never gives the
  // widget focus by itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

QtBridge::~QtBridge() = default;

// controle_ is cleared first, so event() swallows input from then on. While enCours counts a
// running event of this widget, deletion waits for the event loop instead of freeing the widget
// under that handler.
void QtBridge::detache() {
  controle_ = nullptr;
  if (enCours > 0) {
    // One of its events is running: it goes once back in the loop.
    hide();
    setParent(nullptr);
    deleteLater();
  } else {
    delete this;
  }
}

// Tab never moves Qt's focus between widgets; the form handles it through CM_DIALOGKEY.
bool QtBridge::focusNextPrevChild(bool) { return false; }

// Asks ControlAtPos with windowed children excluded, since those receive events on their own
// widgets. It falls back to this control, so the result is never null.
TControl* QtBridge::controleEn(const QPoint& pos, bool inactifsAussi) const {
  TControl* g = controle_->ControlAtPos(TPoint(pos.x(), pos.y()), inactifsAussi, false);
  return g != nullptr ? g : controle_;
}

void QtBridge::survol(const QPoint& pos, bool dedans) {
  TControl* sous = dedans ? controleEn(pos, true) : nullptr;
  if (!dedans) {
    // The pointer left this window: forget it unless it is elsewhere already.
    TControl* actuel = ControleSouris();
    // It returns early when the current control belongs elsewhere, meaning it is neither this
    // control nor one of its windowless children.
    if (actuel != controle_ && (actuel == nullptr || actuel->Parent() != controle_ ||
                                dynamic_cast<TWinControl*>(actuel) != nullptr)) {
      return;
    }
  }
  // The cursor of a graphic control shows through its parent's window.
  if (sous != nullptr && sous != controle_ && sous->Cursor() != crDefault) {
    setCursor(FormeCurseur(sous->Cursor()));
  } else if (controle_->Cursor() != crDefault) {
    setCursor(FormeCurseur(controle_->Cursor()));
  } else {
    unsetCursor();
  }
  // With dedans false, sous is null: the mouse control is cleared and CM_MOUSELEAVE goes out.
  ChangeControleSouris(sous);
}

bool QtBridge::event(QEvent* e) {
  // After detache, input events are swallowed while everything else, the deferred delete included,
  // goes to Qt.
  if (controle_ == nullptr) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease: return true;
      default: return QWidget::event(e);
    }
  }
  // traite counts the running event for detache and runs the handler in a Dispatch scope under
  // Garde.
  auto traite = [this](const std::function<void()>& f) {
    ++enCours;
    {
      Dispatch d(controle_);
      Garde(f);
    }
    --enCours;
  };
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: traite([this, e] { souris(e); }); return true;
    case QEvent::Wheel: traite([this, e] { molette(e); }); return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: traite([this, e] { clavier(e); }); return true;
    case QEvent::FocusIn:
      traite([this] { controle_->Perform(zylwin::WM_SETFOCUS); });
      return true;
    case QEvent::FocusOut:
      traite([this] { controle_->Perform(zylwin::WM_KILLFOCUS); });
      return true;
    case QEvent::Enter: {
      const QPoint pos = static_cast<QEnterEvent*>(e)->position().toPoint();
      traite([this, pos] { survol(pos, true); });
      return true;
    }
    case QEvent::Leave: traite([this] { survol(QPoint(), false); }); return true;
    case QEvent::ToolTip: {
      auto* he = static_cast<QHelpEvent*>(e);
      const QPoint pos = he->pos(), global = he->globalPos();
      traite([this, pos, global] {
        TControl* c = controleEn(pos, true);
        const std::wstring texte = c->ShowHint() ? GetShortHint(c->Hint()) : std::wstring();
        if (texte.empty()) {
          QToolTip::hideText();
        } else {
          QToolTip::showText(global, QString::fromStdWString(texte), this);
        }
      });
      return true;
    }
    case QEvent::Close:
      // Qt's close is refused; the control decides through WM_CLOSE whether to close.
      e->ignore();
      traite([this] { controle_->Perform(zylwin::WM_CLOSE); });
      return true;
    case QEvent::WindowActivate:
      if (isWindow() && ControleInterne::estPopup(controle_)) {
        // A popup never keeps the activation (some platforms give it to
        // every window shown): it goes back to the window that had it.
        QWidget* avant = derniereActive();
        if (avant != nullptr && avant != this && avant->isVisible()) {
          avant->activateWindow();
          QApplication::setActiveWindow(avant);
        }
        // The popup itself gets no WM_ACTIVATE.
        return QWidget::event(e);
      }
      // A non-popup window records itself as the last active one, then falls through to send
      // WM_ACTIVATE.
      if (isWindow()) derniereActive() = this;
      [[fallthrough]];
    case QEvent::WindowDeactivate: {
      const bool actif = e->type() == QEvent::WindowActivate;
      if (isWindow()) traite([this, actif] { controle_->Perform(zylwin::WM_ACTIVATE, actif ? zylwin::WA_ACTIVE : zylwin::WA_INACTIVE); });
      return QWidget::event(e);
    }
    case QEvent::Resize:
    case QEvent::Move:
      if (isWindow()) {
        // The window system moved or resized the window: the control follows.
        const QRect g = geometry();
        // Only a real difference is sent, so the echo of the layer's own SetBounds produces
        // nothing.
        if (g != QRect(controle_->Left(), controle_->Top(), controle_->Width(), controle_->Height())) {
          traite([this, g] { controle_->SetBounds(g.x(), g.y(), g.width(), g.height()); });
        }
      }
      return QWidget::event(e);
    default: return QWidget::event(e);
  }
}

// Sends mouse messages with coordinates relative to the target. The captured control of this
// window comes first, then, while a button is held, the pressed control, then the control under
// the pointer. vivant is tested after sends, so the work stops once the control is gone.
void QtBridge::souris(QEvent* e) {
  auto* me = static_cast<QMouseEvent*>(e);
  const QPoint pos = me->position().toPoint();
  const WPARAM mk = etatMk(me->modifiers(), me->buttons());
  const Lien<TWinControl> vivant(controle_);
  // The control holding the capture in this window, if any.
  auto captureIci = [this]() -> TControl* {
    TControl* c = ControleCapture();
    // The capture counts here only when it is this control or one of its windowless children; a
    // windowed child's capture is served by that child's own widget.
    if (c == controle_ || (c != nullptr && c->Parent() == controle_ && dynamic_cast<TWinControl*>(c) == nullptr)) {
      return c;
    }
    return nullptr;
  };
  auto envoie = [&pos, this](TControl* cible, UINT msg, WPARAM w) {
    int x = pos.x(), y = pos.y();
    // Windowless children get coordinates in their own space: a click at (50,30) on a child at
    // Left 40, Top 10 arrives as (10,20).
    if (cible != controle_) {
      x -= cible->Left();
      y -= cible->Top();
    }
    cible->Perform(msg, w, zylwin::MAKELPARAM(x, y));
  };

  switch (e->type()) {
    case QEvent::MouseMove: {
      survol(pos, rect().contains(pos));
      if (!vivant) return;
      TControl* cible = captureIci();
      // A drag keeps going to the pressed control even after the pointer leaves it.
      if (cible == nullptr && me->buttons() != Qt::NoButton) cible = enfonce().get();
      if (cible == nullptr) cible = controleEn(pos, false);
      if (cible == nullptr || !ActifEnChaine(cible)) return;
      envoie(cible, zylwin::WM_MOUSEMOVE, mk);
      return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      TControl* cible = captureIci();
      if (cible == nullptr) cible = controleEn(pos, false);
      if (!ActifEnChaine(cible)) return;
      // A popup is asked how a click activates it (it answers that it does
      // not); an answer that eats the click ends here.
      if (TWinControl* fenetre = FenetreDe(controle_); fenetre != nullptr && ControleInterne::estPopup(fenetre)) {
        const LRESULT r = fenetre->Perform(zylwin::WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(HandleDe(fenetre)),
                                           zylwin::MAKELPARAM(1, static_cast<int>(zylwin::WM_LBUTTONDOWN)));
        if (!vivant) return;
        if (r == zylwin::MA_ACTIVATEANDEAT || r == zylwin::MA_NOACTIVATEANDEAT) return;
      }
      // A Qt double click becomes a DBLCLK message only for controls with csDoubleClicks; for
      // other controls it is a second plain press.
      const bool double_ = e->type() == QEvent::MouseButtonDblClick && cible->ControlStyle().Contains(csDoubleClicks);
      UINT msg;
      switch (me->button()) {
        case Qt::LeftButton: msg = double_ ? zylwin::WM_LBUTTONDBLCLK : zylwin::WM_LBUTTONDOWN; break;
        case Qt::RightButton: msg = double_ ? zylwin::WM_RBUTTONDBLCLK : zylwin::WM_RBUTTONDOWN; break;
        case Qt::MiddleButton: msg = double_ ? zylwin::WM_MBUTTONDBLCLK : zylwin::WM_MBUTTONDOWN; break;
        default: return;
      }
      // The press target is remembered so that moves and the release follow it.
      enfonce() = Lien<>(cible);
      envoie(cible, msg, mk);
      return;
    }
    case QEvent::MouseButtonRelease: {
      TControl* cible = captureIci();
      if (cible == nullptr) cible = enfonce().get();
      if (cible == nullptr) cible = controleEn(pos, false);
      // The pressed control is forgotten only when the last button goes up; this release still
      // goes to it.
      if (me->buttons() == Qt::NoButton) enfonce() = Lien<>();
      if (cible == nullptr || !ActifEnChaine(cible)) return;
      UINT msg;
      switch (me->button()) {
        case Qt::LeftButton: msg = zylwin::WM_LBUTTONUP; break;
        case Qt::RightButton: msg = zylwin::WM_RBUTTONUP; break;
        case Qt::MiddleButton: msg = zylwin::WM_MBUTTONUP; break;
        default: return;
      }
      // The release handler may destroy the target, so the context menu is looked up only if the
      // target survives.
      const Lien<> cibleVivante(cible);
      envoie(cible, msg, mk);
      if (me->button() == Qt::RightButton && cibleVivante) {
        // The context menu: the control's, or the nearest parent's.
        for (TControl* c = cible; c != nullptr; c = c->Parent()) {
          if (TPopupMenu* menu = c->PopupMenu()) {
            const QPoint g = me->globalPosition().toPoint();
            menu->SetPopupComponent(c);
            menu->Popup(g.x(), g.y());
            break;
          }
        }
      }
      return;
    }
    default: return;
  }
}

// Only vertical steps are sent, and only to this widget's own control, never to a windowless
// child. WParam packs the MK bits low and the delta high, and LParam the screen position; one
// notch up is usually a delta of 120. Horizontal-only scrolling (y delta 0) is dropped.
void QtBridge::molette(QEvent* e) {
  auto* we = static_cast<QWheelEvent*>(e);
  const int delta = we->angleDelta().y();
  if (delta == 0 || !ActifEnChaine(controle_)) return;
  const QPoint g = we->globalPosition().toPoint();
  const WPARAM mk = etatMk(we->modifiers(), we->buttons());
  controle_->Perform(zylwin::WM_MOUSEWHEEL, zylwin::MAKEWPARAM(static_cast<int>(mk), delta),
                     zylwin::MAKELPARAM(g.x(), g.y()));
}

// A release sends WM_KEYUP only when it is not an auto-repeat and has a virtual key. A press goes
// through the dialog-key check, then WM_KEYDOWN, then WM_CHAR, stopping once the control is gone.
void QtBridge::clavier(QEvent* e) {
  auto* ke = static_cast<QKeyEvent*>(e);
  if (!ActifEnChaine(controle_)) return;
  const bool pave = (ke->modifiers() & Qt::KeypadModifier) != 0;
  const WORD vk = CodeVirtuel(ke->key(), pave);
  const TShiftState shift = EtatTouches(ke->modifiers(), Qt::NoButton);
  const LPARAM donnees = ShiftStateToKeyData(shift);
  const Lien<TWinControl> vivant(controle_);
  if (e->type() == QEvent::KeyRelease) {
    if (!ke->isAutoRepeat() && vk != 0) controle_->Perform(zylwin::WM_KEYUP, vk, donnees);
    return;
  }
  const wchar_t car = CaractereTape(ke->key(), ke->text().toStdWString(), shift.Contains(ssCtrl),
                                    shift.Contains(ssAlt));
  // Dialog keys: the form uses them unless the control wants them.
  LRESULT masque = 0;
  switch (vk) {
    case zylwin::VK_TAB: masque = zylwin::DLGC_WANTTAB; break;
    case zylwin::VK_LEFT:
    case zylwin::VK_RIGHT:
    case zylwin::VK_UP:
    case zylwin::VK_DOWN: masque = zylwin::DLGC_WANTARROWS; break;
    case zylwin::VK_RETURN:
    case zylwin::VK_ESCAPE: masque = zylwin::DLGC_WANTALLKEYS; break;
    default: break;
  }
  // Tab, the arrows, Return and Escape are first offered to the control through WM_GETDLGCODE. If
  // the answer lacks the matching bit, the form gets CM_DIALOGKEY, and a nonzero result there
  // consumes the key so neither WM_KEYDOWN nor WM_CHAR is sent. For example, Tab in a control
  // answering 0 goes to the form first.
  if (masque != 0) {
    const LRESULT code = controle_->Perform(zylwin::WM_GETDLGCODE, vk);
    if (!vivant) return;
    if ((code & masque) == 0) {
      if (TWinControl* fiche = FicheDe(controle_)) {
        if (fiche->Perform(CM_DIALOGKEY, vk, donnees) != 0) return;
        if (!vivant) return;
      }
    }
  }
  if (vk != 0) {
    controle_->Perform(zylwin::WM_KEYDOWN, vk, donnees);
    if (!vivant) return;
  }
  // A key can send only WM_CHAR (no virtual key but one typed character) or only WM_KEYDOWN
  // (arrows, Delete).
  if (car != 0) controle_->Perform(zylwin::WM_CHAR, static_cast<WPARAM>(car), donnees);
}

// Repaints the buffer through the layer only while the control is marked invalid. It then copies
// the whole buffer to the widget at (0,0), clipped to the control's region when it has one, and
// draws the caret on top.
void QtBridge::paintEvent(QPaintEvent*) {
  if (controle_ == nullptr) return;
  ++enCours;
  {
    Dispatch d(controle_);
    if (controle_->invalide_) ControleInterne::repeint(controle_);
  }
  --enCours;
  // The repaint may have detached this widget, so controle_ is checked again before its buffer is
  // used.
  if (controle_ == nullptr) return;
  QPainter p(this);
  if (const QRegion* r = ControleInterne::region(controle_)) p.setClipRegion(*r);
  p.drawImage(0, 0, *ControleInterne::tampon(controle_));
  DessineCaret(controle_, p);
}

}  // namespace vcl::detail
