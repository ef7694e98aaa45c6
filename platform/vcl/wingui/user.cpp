/*
 * Implements Win32 window, message, focus, caret and region calls over VCL controls. A local HWND
 * is resolved through ControleDeHandle, and failures set ERROR_INVALID_WINDOW_HANDLE. A window of
 * another process is a FenetreDistante entry whose address serves as its HWND; FindWindowW creates
 * one when another process holds the class name, and SetForegroundWindow sends that process a
 * request line. On this side, each registered form or reservation adds to a per-class count in
 * nomsTenus. The first holder of a class takes the shared name and watches its socket from the Qt
 * loop, and the last one to let go frees the name.
 */
#include "vcl/wingui/user.h"

#include <QApplication>
#include <QCursor>
#include <QRegion>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "vcl/controls/Caret.h"
#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Application.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/graphics/Gui.h"
#include "vcl/system/SysUtils.h"
#include "vcl/wingui/instance.h"
#include "zylwin/kernel.h"

namespace zylwin {

namespace {

using vcl::TWinControl;
using vcl::detail::ControleInterne;

// The request line sent to the holder of a class name, and the only request acted on when one
// arrives.
constexpr const char* kPremierPlan = "premier-plan";

// Windows of other processes, found by their class name.
struct FenetreDistante {
  // The class name as the caller gave it; lookups compare it ignoring case.
  std::wstring classe;
};

// A deque keeps the addresses of existing elements when push_back adds to the end, and those
// addresses are the handles given out. Entries are never removed, so a remote handle stays usable
// for the life of the process.
std::deque<FenetreDistante>& distantes() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* d = new std::deque<FenetreDistante>();
  return *d;
}

// Linear search by address; a handle that did not come from handleDistant gives null.
const FenetreDistante* distante(HWND h) {
  for (const FenetreDistante& f : distantes()) {
    if (reinterpret_cast<HWND>(const_cast<FenetreDistante*>(&f)) == h) return &f;
  }
  return nullptr;
}

// The same class, ignoring case, always maps to the same entry, so repeated FindWindowW calls
// return equal handles.
HWND handleDistant(const std::wstring& classe) {
  for (FenetreDistante& f : distantes()) {
    if (vcl::SameText(f.classe, classe)) return reinterpret_cast<HWND>(&f);
  }
  distantes().push_back({classe});
  return reinterpret_cast<HWND>(&distantes().back());
}

// An unknown handle also sets ERROR_INVALID_WINDOW_HANDLE, for callers that check GetLastError.
TWinControl* controle(HWND h) {
  TWinControl* c = vcl::detail::ControleDeHandle(h);
  if (c == nullptr) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return c;
}

// The application's own handle is accepted by several calls below, which treat it as a no-op or
// read 0 for it.
bool estApplication(HWND h) { return h != nullptr && h == vcl::Application->Handle(); }

QWidget* widget(TWinControl* c) { return ControleInterne::widget(c); }

// A hidden or minimized top-level form is shown and set back to normal before its top-level widget
// is raised and activated.
void metAuPremierPlan(TWinControl* c) {
  QWidget* w = widget(c)->window();
  if (auto* f = dynamic_cast<vcl::TCustomForm*>(c); f != nullptr && f->Parent() == nullptr) {
    if (!f->Visible()) f->Show();
    if (f->WindowState() == vcl::wsMinimized) f->SetWindowState(vcl::wsNormal);
  }
  vcl::detail::Eleve(w);
  w->activateWindow();
  QApplication::setActiveWindow(w);
}

// The names held by this process: one per class, for as long as a form of
// that class exists.
struct NomTenu {
  // Null when taking the name threw, or when another process held it at the time.
  std::unique_ptr<NomPartage> nom;
  // Watches the listening socket; it exists only when nom does.
  std::unique_ptr<QSocketNotifier> veille;
  // How many forms and reservations hold this class. The entry is erased when the count drops to
  // zero.
  int fiches = 0;
};

std::map<std::wstring, NomTenu>& nomsTenus() {
  static auto* n = new std::map<std::wstring, NomTenu>();
  return *n;
}

std::map<const vcl::TCustomForm*, std::wstring>& classesInscrites() {
  static auto* c = new std::map<const vcl::TCustomForm*, std::wstring>();
  return *c;
}

// Another process asked for the class's window: the first form of that
// class comes to the front and is activated.
void demandeRecue(const std::wstring& classe) {
  // The first form, in Screen order, whose registered class is exactly the one asked for is acted
  // on.
  for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
    vcl::TCustomForm* f = vcl::Screen->Forms(i);
    const auto it = classesInscrites().find(f);
    if (it == classesInscrites().end() || it->second != classe) continue;
    // Show and SetWindowState run form code, so the link is tested after metAuPremierPlan and
    // WM_ACTIVATE is performed only when it still holds.
    const vcl::detail::Lien<vcl::TCustomForm> vivante(f);
    metAuPremierPlan(f);
    if (vivante) f->Perform(WM_ACTIVATE, WA_ACTIVE);
    return;
  }
}

}  // namespace

// ------------------------------------------------------------------ windows

HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) {
  // Only top-level forms whose handle is allocated are candidates. The class is compared ignoring
  // case, the caption exactly, and a null argument matches any value.
  for (int i = 0; i < vcl::Screen->FormCount(); ++i) {
    vcl::TCustomForm* f = vcl::Screen->Forms(i);
    if (f->Parent() != nullptr || !f->HandleAllocated()) continue;
    if (className != nullptr && !vcl::SameText(f->ClassName(), className)) continue;
    if (windowName != nullptr && f->Caption() != windowName) continue;
    return vcl::detail::HandleDe(f);
  }
  // When no local form matches, a class held by another process gives a remote handle. The window
  // name is not checked for remote windows.
  if (className != nullptr && NomPrisAilleurs(className)) return handleDistant(className);
  return nullptr;
}

BOOL SetForegroundWindow(HWND window) {
  // For a remote handle, TRUE only means the whole request line was sent; the other process raises
  // its form when it reads the line.
  if (const FenetreDistante* d = distante(window)) return EnvoieAuDetenteur(d->classe, kPremierPlan) ? TRUE : FALSE;
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  metAuPremierPlan(c);
  return TRUE;
}

HWND GetForegroundWindow() {
  // Before the Qt application exists, there is no foreground window.
  if (qApp == nullptr) return nullptr;
  vcl::TCustomForm* f = vcl::Screen->ActiveForm();
  return f != nullptr ? vcl::detail::HandleDe(f) : nullptr;
}

BOOL BringWindowToTop(HWND window) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  vcl::detail::Eleve(widget(c));
  return TRUE;
}

BOOL IsWindow(HWND window) {
  // Remote handles and the application handle also count as windows.
  return vcl::detail::ControleDeHandle(window) != nullptr || distante(window) != nullptr || estApplication(window);
}

BOOL IsWindowVisible(HWND window) {
  // Remote windows are always reported as visible.
  if (distante(window) != nullptr) return TRUE;
  TWinControl* c = vcl::detail::ControleDeHandle(window);
  return c != nullptr && c->Showing() ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  TWinControl* c = vcl::detail::ControleDeHandle(window);
  return c != nullptr && c->Enabled() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  const bool etaitInactif = !c->Enabled();
  c->SetEnabled(enable != FALSE);
  // TRUE when the window was disabled before the call, whatever the new state.
  return etaitInactif ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  // The result is the visibility before the command. SW_SHOW and any command not listed below only
  // show the control.
  const bool etaitVisible = c->Visible();
  auto* f = dynamic_cast<vcl::TCustomForm*>(c);
  switch (command) {
    case SW_HIDE: c->Hide(); break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // The state is set before Show so that the form appears minimized. A control that is not a
      // form is only shown.
      if (f != nullptr) f->SetWindowState(vcl::wsMinimized);
      c->Show();
      break;
    case SW_MAXIMIZE:
      if (f != nullptr) f->SetWindowState(vcl::wsMaximized);
      c->Show();
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (f != nullptr) f->SetWindowState(vcl::wsNormal);
      c->Show();
      break;
    default: c->Show(); break;
  }
  return etaitVisible ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  // SetBounds, Show, Hide and raising can run code that frees the control, so after each of them
  // the link is tested and TRUE is returned without touching c again.
  const vcl::detail::Lien<> vivant(c);
  if ((flags & SWP_NOMOVE) != 0) {
    x = c->Left();
    y = c->Top();
  }
  if ((flags & SWP_NOSIZE) != 0) {
    cx = c->Width();
    cy = c->Height();
  }
  c->SetBounds(x, y, cx, cy);
  if (!vivant) return TRUE;
  if ((flags & SWP_NOZORDER) == 0) {
    // HWND_BOTTOM sends the control to the back; any other insertAfter value raises it.
    if (insertAfter == HWND_BOTTOM) {
      c->SendToBack();
    } else {
      vcl::detail::Eleve(widget(c));
    }
  }
  if ((flags & SWP_SHOWWINDOW) != 0) c->Show();
  if (!vivant) return TRUE;
  if ((flags & SWP_HIDEWINDOW) != 0) c->Hide();
  if (!vivant) return TRUE;
  // Unless SWP_NOACTIVATE is set, a top-level control that ends up showing is brought to the front
  // and activated.
  if ((flags & SWP_NOACTIVATE) == 0 && c->Parent() == nullptr && c->Showing()) metAuPremierPlan(c);
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  TWinControl* c = controle(window);
  if (c == nullptr || point == nullptr) return FALSE;
  const vcl::TPoint p = c->ClientToScreen({point->x, point->y});
  *point = {p.X, p.Y};
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  TWinControl* c = controle(window);
  if (c == nullptr || point == nullptr) return FALSE;
  const vcl::TPoint p = c->ScreenToClient({point->x, point->y});
  *point = {p.X, p.Y};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  TWinControl* c = controle(window);
  if (c == nullptr || rect == nullptr) return FALSE;
  const vcl::TRect r = c->ClientRect();
  *rect = {r.Left, r.Top, r.Right, r.Bottom};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  TWinControl* c = controle(window);
  if (c == nullptr || rect == nullptr) return FALSE;
  // Screen coordinates, from the client origin plus the control's whole width and height.
  const vcl::TPoint o = c->ClientOrigin();
  *rect = {o.X, o.Y, o.X + c->Width(), o.Y + c->Height()};
  return TRUE;
}

// The whole control is invalidated; the rectangle and the erase flag are ignored.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  c->Invalidate();
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  c->Update();
  return TRUE;
}

LONG GetWindowLongW(HWND window, int index) {
  // The application handle always reads 0, as does any index other than the two styles.
  if (estApplication(window)) return 0;
  TWinControl* c = controle(window);
  if (c == nullptr) return 0;
  if (index == GWL_STYLE) return ControleInterne::styleFenetre(c);
  if (index == GWL_EXSTYLE) return ControleInterne::styleEtendu(c);
  return 0;
}

LONG SetWindowLongW(HWND window, int index, LONG value) {
  // Only GWL_EXSTYLE is stored for the application handle, and only in this variable. Each call
  // returns the value stored before it, while GetWindowLongW still reads 0 for that handle.
  static LONG styleApplication = 0;
  if (estApplication(window)) {
    const LONG avant = styleApplication;
    if (index == GWL_EXSTYLE) styleApplication = value;
    return avant;
  }
  TWinControl* c = controle(window);
  if (c == nullptr) return 0;
  // The store goes straight into the control's style field, and nothing else is called after it.
  long* cible = index == GWL_STYLE ? &ControleInterne::styleFenetre(c)
                : index == GWL_EXSTYLE ? &ControleInterne::styleEtendu(c)
                                       : nullptr;
  if (cible == nullptr) return 0;
  const LONG avant = *cible;
  *cible = value;
  return avant;
}

// Only the screen width and height are known; every other metric is 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return vcl::Screen->Width();
    case SM_CYSCREEN: return vcl::Screen->Height();
    default: return 0;
  }
}

// ------------------------------------------------------------------ regions

int SetWindowRgn(HWND window, HRGN region, BOOL) {
  TWinControl* c = controle(window);
  if (c == nullptr) return 0;
  if (region == nullptr) {
    ControleInterne::fixeRegion(c, nullptr);
    return 1;
  }
  // The pixels are copied before DeleteObject, because the window takes the region: the caller's
  // handle is freed here and must not be used afterwards. A null region removes the window's
  // region.
  const QRegion copie = RegionPixels(region);
  DeleteObject(region);
  ControleInterne::fixeRegion(c, &copie);
  return 1;
}

int GetWindowRgn(HWND window, HRGN region) {
  TWinControl* c = controle(window);
  if (c == nullptr || region == nullptr) return ERROR;
  const QRegion* r = ControleInterne::region(c);
  if (r == nullptr) return ERROR;
  // Rebuilt from its rectangles.
  HRGN resultat = CreateRectRgn(0, 0, 0, 0);
  // Each rectangle of the window's QRegion is OR-ed into a new region, which is then copied into
  // the caller's region. The kind of region returned comes from that copy. A window without a
  // region gives ERROR.
  for (const QRect& q : *r) {
    HRGN morceau = CreateRectRgn(q.x(), q.y(), q.x() + q.width(), q.y() + q.height());
    CombineRgn(resultat, resultat, morceau, RGN_OR);
    DeleteObject(morceau);
  }
  const int type = CombineRgn(region, resultat, nullptr, RGN_COPY);
  DeleteObject(resultat);
  return type;
}

// ----------------------------------------------------------------- messages

BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages posted to the application handle are accepted and dropped.
  if (estApplication(window)) return TRUE;
  TWinControl* c = controle(window);
  if (c == nullptr) return FALSE;
  vcl::AssureGui();
  // Delivery is queued on the Qt event loop, so this returns before the message is handled.
  QMetaObject::invokeMethod(
      qApp,
      [jeton = ControleInterne::jeton(c), message, wparam, lparam] {
        // The token is read at delivery, not when posting, and a null target drops the message.
        TWinControl* cible = static_cast<TWinControl*>(*jeton);
        if (cible == nullptr) return;
        vcl::detail::Dispatch d(cible);
        vcl::detail::Garde([&] { cible->Perform(message, wparam, lparam); });
      },
      Qt::QueuedConnection);
  return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  TWinControl* c = controle(window);
  if (c == nullptr) return 0;
  // Sent synchronously; an unknown handle gives 0.
  return c->Perform(message, wparam, lparam);
}

// ------------------------------------------------------------ mouse, focus

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  vcl::AssureGui();
  const QPoint p = QCursor::pos();
  *point = {p.x(), p.y()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  vcl::AssureGui();
  QCursor::setPos(x, y);
  return TRUE;
}

HWND SetCapture(HWND window) {
  vcl::TControl* ancien = vcl::detail::ControleCapture();
  TWinControl* c = controle(window);
  if (c != nullptr) c->SetMouseCapture(true);
  // The previous capture is returned only when it was a windowed control. An unknown window
  // captures nothing but still reports the previous capture.
  auto* w = dynamic_cast<TWinControl*>(ancien);
  return w != nullptr ? vcl::detail::HandleDe(w) : nullptr;
}

BOOL ReleaseCapture() {
  vcl::detail::ChangeCapture(nullptr);
  return TRUE;
}

HWND GetCapture() {
  vcl::TControl* c = vcl::detail::ControleCapture();
  if (c == nullptr) return nullptr;
  if (auto* w = dynamic_cast<TWinControl*>(c)) return vcl::detail::HandleDe(w);
  // A capture held by a non-windowed control is reported as its parent's handle.
  return c->Parent() != nullptr ? vcl::detail::HandleDe(c->Parent()) : nullptr;
}

HWND SetFocus(HWND window) {
  const HWND ancien = GetFocus();
  TWinControl* c = controle(window);
  if (c != nullptr && c->CanFocus()) c->SetFocus();
  return ancien;
}

HWND GetFocus() {
  if (qApp == nullptr) return nullptr;
  // Walks up from Qt's focus widget to the first bridge widget that has a control, and returns
  // that control's handle.
  for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* pont = dynamic_cast<vcl::detail::QtBridge*>(w); pont != nullptr && pont->controle() != nullptr) {
      return vcl::detail::HandleDe(pont->controle());
    }
  }
  return nullptr;
}

// -------------------------------------------------------------------- caret

BOOL CreateCaret(HWND window, HBITMAP, int width, int height) {
  TWinControl* c = controle(window);
  return c != nullptr && vcl::detail::CreeCaret(c, width, height) ? TRUE : FALSE;
}

BOOL DestroyCaret() { return vcl::detail::DetruitCaret() ? TRUE : FALSE; }

BOOL SetCaretPos(int x, int y) { return vcl::detail::PlaceCaret(x, y) ? TRUE : FALSE; }

BOOL GetCaretPos(POINT* point) {
  if (point == nullptr) return FALSE;
  const vcl::TPoint p = vcl::detail::PositionCaret();
  *point = {p.X, p.Y};
  return TRUE;
}

BOOL ShowCaret(HWND window) {
  TWinControl* c = window != nullptr ? controle(window) : nullptr;
  return vcl::detail::AfficheCaret(c) ? TRUE : FALSE;
}

BOOL HideCaret(HWND window) {
  TWinControl* c = window != nullptr ? controle(window) : nullptr;
  return vcl::detail::CacheCaret(c) ? TRUE : FALSE;
}

UINT GetCaretBlinkTime() { return 530; }

int MessageBoxW(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
  // A null text becomes empty and a null caption becomes L"Erreur"; the owner window is ignored.
  return vcl::detail::BoiteDeMessage(text != nullptr ? text : L"", caption != nullptr ? caption : L"Erreur",
                                     static_cast<int>(type));
}

namespace {

BeepHook& beepHook() {
  static BeepHook hook;
  return hook;
}

}  // namespace

BOOL MessageBeep(UINT type) {
  // An empty hook falls back to the system beep.
  if (beepHook()) {
    beepHook()(type);
  } else {
    QApplication::beep();
  }
  return TRUE;
}

// Returns the hook it replaces, so a test can put it back afterwards.
BeepHook SetBeepHook(BeepHook hook) { return std::exchange(beepHook(), std::move(hook)); }

}  // namespace zylwin

namespace zylwin {

namespace {

// One more holder (a form, a reservation) of the class's name; the first
// takes it for the process and answers the requests that reach it.
void tiensNom(const std::wstring& classe) {
  // Only the first holder tries to take the name. After a failure the count is still kept, so
  // later holders do not retry until the count has dropped to zero.
  NomTenu& tenu = nomsTenus()[classe];
  if (tenu.fiches++ != 0) return;
  // A failure is logged and the class simply cannot be found by other programs; it is not an error
  // for the caller.
  try {
    tenu.nom = NomPartage::Prends(classe);
  } catch (const vcl::Exception& e) {
    vcl::TApplication::Log(vcl::llAttention,
                           L"Fenêtre " + classe + L" introuvable par les autres programmes : " + e.Message);
  }
  // Prends returns null when another process holds the name; no watcher is made then.
  if (!tenu.nom) return;
  vcl::AssureGui();
  tenu.veille = std::make_unique<QSocketNotifier>(tenu.nom->Ecoute(), QSocketNotifier::Read);
  // Never waits on a peer: one that has not written yet is looked at
  // again a little later, from the loop.
  auto traite = std::make_shared<std::function<void()>>();
  *traite = [classe, traite = std::weak_ptr<std::function<void()>>(traite)] {
    vcl::detail::Garde([&classe, &traite] {
      // The entry is looked up by class each time, and again after the requests, because
      // demandeRecue runs form code that may release the name.
      auto it = nomsTenus().find(classe);
      if (it == nomsTenus().end() || !it->second.nom) return;
      for (const std::string& requete : it->second.nom->Traite())
        if (requete == kPremierPlan) demandeRecue(classe);
      it = nomsTenus().find(classe);
      if (it == nomsTenus().end() || !it->second.nom || !it->second.nom->EnAttente()) return;
      // Peers still waiting are read again after 50 ms. The notifier is the timer's context, so
      // the retry is dropped when the name is released.
      if (const auto suite = traite.lock()) QTimer::singleShot(50, it->second.veille.get(), [suite] { (*suite)(); });
    });
  };
  // The function refers to itself only weakly, so this connection is its only lasting owner and it
  // goes away with the notifier.
  QObject::connect(tenu.veille.get(), &QSocketNotifier::activated, [traite] { (*traite)(); });
}

void lacheNom(const std::wstring& classe) {
  auto t = nomsTenus().find(classe);
  // Erasing the last holder's entry destroys the NomPartage, which frees the name, and also
  // destroys its notifier.
  if (t != nomsTenus().end() && --t->second.fiches == 0) nomsTenus().erase(t);
}

}  // namespace

NomDeFenetreReserve::NomDeFenetreReserve(std::wstring classe) : classe_(std::move(classe)) {}

NomDeFenetreReserve::~NomDeFenetreReserve() { lacheNom(classe_); }

std::unique_ptr<NomDeFenetreReserve> ReserveNomDeFenetre(const std::wstring& className) {
  tiensNom(className);
  const auto it = nomsTenus().find(className);
  // When the name was not taken because another process holds it, the count is undone and null is
  // returned. Any other failure still gives a reservation.
  if (!it->second.nom && NomPrisAilleurs(className)) {
    lacheNom(className);
    return nullptr;
  }
  return std::unique_ptr<NomDeFenetreReserve>(new NomDeFenetreReserve(className));
}

}  // namespace zylwin

namespace vcl::detail {

void InscritFenetreNommee(TCustomForm* form) {
  // A form is registered only once, so it adds at most one to its class's count.
  if (zylwin::classesInscrites().count(form) != 0) return;
  // The class is recorded here so that RetireFenetreNommee releases the same key without asking
  // the form again.
  const std::wstring classe = form->ClassName();
  zylwin::tiensNom(classe);
  zylwin::classesInscrites()[form] = classe;
}

void RetireFenetreNommee(TCustomForm* form) {
  const auto it = zylwin::classesInscrites().find(form);
  // A form that was never registered is ignored.
  if (it == zylwin::classesInscrites().end()) return;
  const std::wstring classe = it->second;
  zylwin::classesInscrites().erase(it);
  zylwin::lacheNom(classe);
}

}  // namespace vcl::detail
