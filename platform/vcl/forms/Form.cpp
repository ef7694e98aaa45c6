/*
 * Implements the form life cycle on Qt widgets. Construction adds the form to Screen's list and
 * sets its window flags. Showing and hiding arrive as CM_SHOWINGCHANGED through WndProc into
 * montre, which places, activates and focuses the window and then queues the test hook. Close,
 * ShowModal and fermeModal share the fsModal flag and modalResult_: a modal form's Close only sets
 * the result, which quits the nested QEventLoop in modal_, and ShowModal then runs CloseQuery and
 * DoClose before returning. Release, finDispatch and posteLiberation free a form from a queued
 * call once no dispatch is running for it.
 */
#include "vcl/forms/Form.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Icon.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/SysUtils.h"
#include "vcl/wingui/user.h"

namespace vcl {

using detail::ControleInterne;
using detail::Lien;

namespace {

// The single hook shared by all forms: SetFormHook replaces it, HasFormHook tests it and
// appelleCrochet reads it.
std::function<void(TCustomForm*)>& crochet() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* c = new std::function<void(TCustomForm*)>();
  return *c;
}

void appelleCrochet(TCustomForm* form) {
  if (!crochet()) return;
  // The call is queued, so the hook runs from the event loop after montre and its caller have
  // returned. The token is read again at that time, so a form freed meanwhile is skipped. The hook
  // is copied before the call, so it may replace itself while running.
  QMetaObject::invokeMethod(
      qApp,
      [jeton = ControleInterne::jeton(form)] {
        auto* f = static_cast<TCustomForm*>(*jeton);
        if (f == nullptr || !crochet()) return;
        const auto c = crochet();
        detail::Garde([&] { c(f); });
      },
      Qt::QueuedConnection);
}

using detail::vivant;

}  // namespace

void SetFormHook(std::function<void(TCustomForm*)> hook) { crochet() = std::move(hook); }

bool HasFormHook() { return static_cast<bool>(crochet()); }

// Walks up the Parent chain. With topForm it keeps overwriting the result, so the outermost form
// wins; without it, it stops at the first form found. Example: for a button on a form placed
// inside a main form, true gives the main form and false gives the inner one.
TCustomForm* GetParentForm(const TControl* control, bool topForm) {
  TCustomForm* trouvee = nullptr;
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (auto* f = dynamic_cast<const TCustomForm*>(c)) {
      trouvee = const_cast<TCustomForm*>(f);
      if (!topForm) break;
    }
  }
  return trouvee;
}

struct TCustomForm::Modal {
  QEventLoop boucle;
  QPointer<QWidget> precedente;
};

// The form starts hidden at 320x240 and joins Screen->forms_. appliqueFenetre runs here so that a
// form without a parent has its top-level window flags before any show.
TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner), icon_(std::make_unique<TIcon>()) {
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  QWidget* w = ControleInterne::widget(this);
  w->setFocusPolicy(Qt::TabFocus);
  Screen->forms_.push_back(this);
  appliqueFenetre();
}

TCustomForm::~TCustomForm() {
  Destroying();
  // Wakes a ShowModal running on the stack; its liveness check then sees the form gone and it
  // returns mrCancel.
  if (modal_) modal_->boucle.quit();
  // The active window going away may leave the application inactive.
  if (Parent() == nullptr && Active()) Application->activation(false);
  // Owned forms hear their OnDestroy while whole.
  for (int i = ComponentCount() - 1; i >= 0; i = std::min(i - 1, ComponentCount() - 1)) {
    // The loop walks the owned components backwards and clamps the index to the current
    // ComponentCount at each step, because an owned form's OnDestroy may free other components. A
    // form is deleted only if it still sits at index i after BeforeDestruction.
    if (auto* f = dynamic_cast<TCustomForm*>(Components(i))) {
      f->BeforeDestruction();
      if (i < ComponentCount() && Components(i) == f) delete f;
    }
  }
  detail::RetireFenetreNommee(this);
  auto& l = Screen->forms_;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

void TCustomForm::BeforeDestruction() {
  // detruite_ makes OnDestroy run at most once, whether an owner, Free or the destructor gets here
  // first.
  if (detruite_) return;
  detruite_ = true;
  DoDestroy();
}

// ------------------------------------------------------------- display

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  borderStyle_ = style;
  appliqueFenetre();
}

void TCustomForm::SetFormStyle(TFormStyle style) {
  formStyle_ = style;
  appliqueFenetre();
}

void TCustomForm::SetIcon(TIcon* icon) {
  icon_->Assign(icon);
  QWidget* w = ControleInterne::widget(this);
  if (icon_->Empty()) {
    w->setWindowIcon(QIcon());
  } else {
    w->setWindowIcon(QIcon(QPixmap::fromImage(icon_->Image())));
  }
}

void TCustomForm::appliqueFenetre() {
  // Only a form without a parent carries window flags.
  if (Parent() != nullptr) return;
  QWidget* w = ControleInterne::widget(this);
  Qt::WindowFlags f = Qt::Window;
  if (borderStyle_ == bsNone) f |= Qt::FramelessWindowHint;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) f |= Qt::Tool;
  if (formStyle_ == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
  // Flags that are already in place return here. setWindowFlags hides the widget, so the geometry
  // is set again and a visible window is shown again.
  if (w->windowFlags() == f) return;
  const bool visible = w->isVisible();
  w->setWindowFlags(f);
  w->setGeometry(Left(), Top(), Width(), Height());
  if (visible) w->show();
}

void TCustomForm::SetWindowState(TWindowState state) {
  // The new state is stored even for a child form, but only a top-level form is moved or resized.
  if (state == windowState_) return;
  const TWindowState ancien = windowState_;
  windowState_ = state;
  QWidget* w = ControleInterne::widget(this);
  if (Parent() != nullptr) return;
  // Bounds are saved when the form leaves wsNormal, so restoring from maximised brings them back.
  // Example: a 320x240 form at (10,10) is maximised to the work area and then returns to
  // (10,10,320,240).
  if (ancien == wsNormal) bornesNormales_ = BoundsRect();
  switch (state) {
    case wsMaximized: SetBoundsRect(Screen->WorkAreaRect()); break;
    case wsNormal:
      if (ancien == wsMaximized && !bornesNormales_.IsEmpty()) SetBoundsRect(bornesNormales_);
      if (w->isMinimized()) w->showNormal();
      break;
    case wsMinimized:
      // A hidden form only records wsMinimized; montre minimises it at the next show.
      if (w->isVisible()) w->showMinimized();
      break;
  }
}

// --------------------------------------------------------------- focus

TWinControl* TCustomForm::ActiveControl() const {
  // The control that holds the focus, if its token is still live; otherwise the one waiting for
  // the next show.
  if (auto* c = vivant(focus_)) return static_cast<TWinControl*>(c);
  return static_cast<TWinControl*>(vivant(aFocaliser_));
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == nullptr) {
    aFocaliser_.reset();
    return;
  }
  // The focus moves now only when the form is showing and the control can take it. Otherwise the
  // control is kept in aFocaliser_, and montre focuses it at the next show.
  if (Showing() && control->CanFocus()) {
    control->SetFocus();
  } else {
    aFocaliser_ = ControleInterne::jeton(control);
  }
}

bool TCustomForm::Active() const { return ControleInterne::widget(this)->isActiveWindow(); }

void TCustomForm::changeFocus(TWinControl* controle) {
  // The form's own window holding the focus means no control has it.
  TWinControl* nouveau = controle == this ? nullptr : controle;
  TWinControl* ancien = static_cast<TWinControl*>(vivant(focus_));
  // An unchanged focus returns early, so the enter and exit notifications never fire twice for one
  // move.
  if (ancien == nouveau) return;
  if (nouveau != nullptr) {
    focus_ = ControleInterne::jeton(nouveau);
  } else {
    focus_.reset();
  }
  // Any pending control is dropped, because a real focus change supersedes it.
  aFocaliser_.reset();
  ControleInterne::envoieEntreeSortie(ancien, nouveau);
}

void TCustomForm::focusDiffere(TWinControl* controle) { aFocaliser_ = ControleInterne::jeton(controle); }

// ---------------------------------------------------------- show, close

void TCustomForm::Show() {
  SetVisible(true);
  BringToFront();
}

void TCustomForm::montre(bool montre) {
  QWidget* w = ControleInterne::widget(this);
  // DoHide, handle allocation, DoShow and the show itself can each run user handlers that free the
  // form, so every later step checks vivante first.
  const Lien<TCustomForm> vivante(this);
  if (!montre) {
    DoHide();
    if (!vivante) return;
    formState_ >> fsVisible;
    w->hide();
    return;
  }
  ControleInterne::alloueHandlesVisibles(this);
  if (!vivante) return;
  // Placement happens only at the first show, so a form the user has moved is not centred again.
  if (!dejaMontree_) {
    dejaMontree_ = true;
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
        position_ == poOwnerFormCenter) {
      // All four centring positions use the screen's work area. Example: a work area of 1920x1040
      // at (0,0) and a 320x240 form give left 800 and top 400.
      const TRect zone = Screen->WorkAreaRect();
      SetBounds(zone.Left + (zone.Width() - Width()) / 2, zone.Top + (zone.Height() - Height()) / 2, Width(),
                Height());
    }
    if (windowState_ == wsMaximized) SetBoundsRect(Screen->WorkAreaRect());
  }
  DoShow();
  if (!vivante) return;
  formState_ << fsVisible;
  if (windowState_ == wsMinimized) {
    w->showMinimized();
  } else {
    w->show();
    detail::Eleve(w);
    w->activateWindow();
    QApplication::setActiveWindow(w);
  }
  if (!vivante) return;
  // The focus: the chosen control, else the first one in tab order.
  TWinControl* cible = static_cast<TWinControl*>(vivant(aFocaliser_));
  if (cible == nullptr) cible = static_cast<TWinControl*>(vivant(focus_));
  if (cible == nullptr || !cible->CanFocus()) cible = FindNextControl(nullptr, true, true, false);
  if (cible != nullptr && cible->CanFocus()) {
    cible->SetFocus();
  } else {
    w->setFocus(Qt::ActiveWindowFocusReason);
  }
  if (!vivante) return;
  // The hook is queued last, when the form is fully shown and focused.
  appelleCrochet(this);
}

void TCustomForm::Close() {
  // A modal form only records mrCancel. ShowModal then runs CloseQuery and OnClose itself.
  if (formState_.Contains(fsModal)) {
    SetModalResult(mrCancel);
    return;
  }
  const Lien<TCustomForm> vivante(this);
  if (!CloseQuery() || !vivante) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (!vivante || action == caNone) return;
  // Closing the main form ends the application for every action except caNone; caFree on any other
  // form releases it.
  if (Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else if (action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

bool TCustomForm::CloseQuery() {
  bool peutFermer = true;
  OnCloseQuery(this, peutFermer);
  return peutFermer;
}

void TCustomForm::Release() {
  // If a dispatch is running for this form, freeing waits: finDispatch posts it when the last call
  // returns.
  libere_ = true;
  if (detail::DispatchEnCours(this) == 0) posteLiberation();
}

void TCustomForm::finDispatch() {
  if (libere_) posteLiberation();
}

void TCustomForm::posteLiberation() {
  // Freeing happens from a queued call. The token and the dispatch count are checked again when it
  // runs.
  QMetaObject::invokeMethod(
      qApp,
      [jeton = ControleInterne::jeton(this)] {
        auto* f = static_cast<TCustomForm*>(*jeton);
        // Still busy: finDispatch posts again when the last call returns.
        if (f == nullptr || detail::DispatchEnCours(f) > 0) return;
        detail::Garde([f] { f->Free(); });
      },
      Qt::QueuedConnection);
}

int TCustomForm::ShowModal() {
  // Throws for a form that is visible, already modal or disabled.
  if (Visible() || formState_.Contains(fsModal) || !Enabled()) {
    throw EInvalidOperation(L"Impossible de rendre modale une fenêtre visible ou désactivée (" + Name() + L")");
  }
  Application->Initialize();
  if (TControl* c = detail::ControleCapture()) c->SetMouseCapture(false);
  QWidget* w = ControleInterne::widget(this);
  modal_ = std::make_unique<Modal>();
  // The window active before the modal one is remembered so it can be activated again afterwards;
  // as a QPointer it reads null if that window is destroyed.
  modal_->precedente = QApplication::activeWindow();
  formState_ << fsModal;
  modalResult_ = mrNone;
  w->setWindowModality(Qt::ApplicationModal);
  const Lien<TCustomForm> vivante(this);
  Show();
  TModalResult resultat = mrNone;
  // Each pass turns application termination into mrCancel. Once a result is set, fermeModal runs.
  // fermeModal resets the result to mrNone when CloseQuery refuses, OnClose answers caNone or a
  // handler throws; the loop then waits in the nested event loop again until SetModalResult quits
  // it.
  while (vivante) {
    if (Application->Terminated()) modalResult_ = mrCancel;
    if (modalResult_ != mrNone) {
      fermeModal();
      if (!vivante) break;
      if (modalResult_ != mrNone) break;
    }
    modal_->boucle.exec();
  }
  // If the form was freed inside the loop, resultat is still mrNone, so mrCancel is returned.
  if (!vivante) return resultat == mrNone ? mrCancel : resultat;
  resultat = modalResult_;
  const QPointer<QWidget> precedente = modal_->precedente;
  // Hide runs OnHide, which may free the form; the result was copied out first.
  Hide();
  if (!vivante) return resultat;
  formState_ >> fsModal;
  w->setWindowModality(Qt::NonModal);
  modal_.reset();
  if (precedente && precedente->isVisible()) {
    precedente->activateWindow();
    QApplication::setActiveWindow(precedente);
  }
  return resultat;
}

void TCustomForm::fermeModal() {
  const Lien<TCustomForm> vivante(this);
  try {
    // If CloseQuery refuses, action stays caNone, the result is cleared and the form stays open.
    // caFree releases the form, but ShowModal still returns the result.
    TCloseAction action = caNone;
    if (CloseQuery()) {
      if (!vivante) return;
      action = caHide;
      DoClose(action);
    }
    if (!vivante) return;
    if (action == caNone) {
      modalResult_ = mrNone;
    } else if (action == caFree) {
      Release();
    }
  } catch (...) {
    // An exception from a handler keeps the form open, and the application's exception handler
    // reports it.
    if (vivante) modalResult_ = mrNone;
    Application->HandleException(std::current_exception());
  }
}

void TCustomForm::SetModalResult(TModalResult result) {
  modalResult_ = result;
  // Setting mrNone does not wake the modal loop.
  if (result != mrNone && modal_) modal_->boucle.quit();
}

void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }
void TCustomForm::DoCreate() { OnCreate(this); }
void TCustomForm::DoDestroy() { OnDestroy(this); }

void TCustomForm::Activate() {
  OnActivate(this);
  // The application hears of each activation change so it can track whether it is active.
  Application->activation(true);
}

void TCustomForm::Deactivate() {
  OnDeactivate(this);
  Application->activation(false);
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintWindow() { Paint(); }

void TCustomForm::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  if (Parent() == nullptr) {
    // Style bits are set only for a form without a parent.
    params.Style = borderStyle_ == bsNone ? zylwin::WS_POPUP : zylwin::WS_CAPTION;
    if (formStyle_ == fsStayOnTop) params.ExStyle |= zylwin::WS_EX_TOPMOST;
  }
}

void TCustomForm::CreateWnd() {
  TWinControl::CreateWnd();
  appliqueFenetre();
  // Only top-level forms are registered as named windows; the destructor unregisters them.
  if (Parent() == nullptr) detail::InscritFenetreNommee(this);
}

// ------------------------------------------------------------ messages

void TCustomForm::toucheDialogue(TMessage& m) {
  using namespace zylwin;
  const WORD vk = static_cast<WORD>(m.WParam);
  const TShiftState shift = KeyDataToShiftState(m.LParam);
  // Alt combinations and Ctrl+Tab pass through untouched. Tab walks the form's tab order, and
  // Shift+Tab walks it backwards. Arrow keys move among the active control's siblings, forward for
  // Right and Down. Result 1 marks the key as handled.
  if (shift.Contains(ssAlt)) return;
  TWinControl* actif = ActiveControl();
  switch (vk) {
    case VK_TAB:
      if (shift.Contains(ssCtrl)) return;
      SelectNext(actif, !shift.Contains(ssShift), true);
      m.Result = 1;
      return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      if (actif != nullptr && actif != this && actif->Parent() != nullptr) {
        actif->Parent()->SelectNext(actif, vk == VK_RIGHT || vk == VK_DOWN, false);
        m.Result = 1;
      }
      return;
    default: TWinControl::WndProc(m); return;
  }
}

void TCustomForm::WndProc(TMessage& message) {
  using namespace zylwin;
  switch (message.Msg) {
    case CM_DIALOGKEY: toucheDialogue(message); return;
    case CM_SHOWINGCHANGED: montre(message.WParam != 0); return;
    case WM_CLOSE: Close(); return;
    case WM_ACTIVATE:
      // fsActivated is set at the first activation and is never cleared here.
      if (message.WParam != WA_INACTIVE) {
        formState_ << fsActivated;
        Activate();
      } else {
        Deactivate();
      }
      return;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are masked off before matching. Other system
      // commands are dropped.
      switch (message.WParam & 0xFFF0) {
        case SC_MAXIMIZE: SetWindowState(wsMaximized); return;
        case SC_MINIMIZE: SetWindowState(wsMinimized); return;
        case SC_RESTORE: SetWindowState(wsNormal); return;
        case SC_CLOSE: Close(); return;
        default: return;
      }
    case CM_TEXTCHANGED:
      // The caption is copied to the Qt window title before the base class handles the change.
      ControleInterne::widget(this)->setWindowTitle(QString::fromStdWString(Caption()));
      TWinControl::WndProc(message);
      return;
    default: TWinControl::WndProc(message); return;
  }
}

TForm::TForm(TComponent* owner) : TCustomForm(owner) {}

TForm::~TForm() = default;

}  // namespace vcl
