/*
 * Builds the process-wide Application and Screen objects on top of Qt. A QApplication subclass,
 * installed as the factory at static initialisation, catches any exception that escapes event
 * delivery and passes it to HandleException. HandleException turns every exception into a
 * vcl::Exception and offers it to OnException and to each live TApplicationEvents; only when none
 * has a handler does it show a box or log a line. The first Initialize registers an exit hook that
 * frees the forms still listed in Screen, last first. Log lines go to a replaceable sink, or to
 * standard error when none is set.
 */
#include "vcl/forms/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include <cstdlib>
#include <iostream>
#include <mutex>

#include "vcl/controls/QtBridge.h"
#include "vcl/forms/Dialogs.h"
#include "vcl/graphics/Fonts.h"
#include "vcl/graphics/Gui.h"
#include "vcl/system/SysUtils.h"
#include "zylwin/dll.h"
#include "zylwin/text.h"

namespace vcl {

namespace {

// The Qt application with the last net: an exception that escaped every
// guard still never crosses Qt's frames. It speaks French from its start:
// the suite's locale for Qt's dates, sizes and numbers (the file choosers'
// columns), whatever the system's, and Qt's French texts.
class ApplicationQt : public QApplication {
 public:
  // The locale and catalogue are set in the body because LoadQtCatalogue parents its translator to
  // QCoreApplication::instance(), which exists only once the base constructor has run.
  ApplicationQt(int& argc, char** argv) : QApplication(argc, argv) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TApplication::LoadQtCatalogue(QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdWString());
  }
  // Catching here keeps a C++ exception from unwinding through Qt's frames; returning false
  // reports the event as not handled.
  bool notify(QObject* o, QEvent* e) override {
    try {
      return QApplication::notify(o, e);
    } catch (...) {
      Application->HandleException(std::current_exception());
      return false;
    }
  }
};

// Whoever needs Qt first, drawing or a window, makes this application.
[[maybe_unused]] const bool fabriqueInstallee = [] {
  // Runs during static initialisation of this file, so the factory is in place before any code
  // asks for Qt.
  DefinitFabriqueApplicationQt([](int& argc, char** argv) -> QApplication* { return new ApplicationQt(argc, argv); });
  return true;
}();

// Qt's French catalogue in use, if any (the application owns it).
QPointer<QTranslator>& catalogueQt() {
  // Heap-allocated and never freed so that it outlives the static objects; the QPointer becomes
  // null by itself when the translator is deleted, for example together with the application that
  // parents it.
  static auto* c = new QPointer<QTranslator>();
  return *c;
}

TLogSink& puits() {
  // Never freed: the forms still open at the end are freed after the
  // static objects, and use it.
  static auto* p = new TLogSink();
  return *p;
}

// Translators are consulted in the order they were added; the vector is never freed, for the same
// reason as the sink.
std::vector<TApplication::TExceptionText>& traducteurs() {
  static auto* t = new std::vector<TApplication::TExceptionText>();
  return *t;
}

// llErreurFatale, and any value outside the enum, falls to the default label.
const wchar_t* nomNiveau(TLogLevel n) {
  switch (n) {
    case llDebug: return L"DEBUG";
    case llInfo: return L"INFO";
    case llAttention: return L"ATTENTION";
    case llErreur: return L"ERREUR";
    default: return L"ERREUR FATALE";
  }
}

// The application window: a handle that receives nothing.
char fenetreApplication;

using detail::vivant;

}  // namespace

namespace detail {
// A friend of TApplication, so it can reach the private libereFiches.
void LibereFichesRestantes() { Application->libereFiches(); }
}  // namespace detail

namespace {
// std::atexit needs a plain function with no arguments.
void libereALaFin() { detail::LibereFichesRestantes(); }
}  // namespace

// Both globals are created during static initialisation and are never deleted here.
TApplication* Application = new TApplication(nullptr);
TScreen* Screen = new TScreen(nullptr);

// The checks run in order: ZYL_HEADLESS=1 wins; then, once Qt is running, its platform name;
// otherwise a QT_QPA_PLATFORM prefix, so that "offscreen:size=…" matches through rfind(…, 0) == 0;
// and last, a missing or empty DISPLAY together with a missing or empty WAYLAND_DISPLAY.
bool IsHeadless() {
  if (const char* h = std::getenv("ZYL_HEADLESS"); h != nullptr && std::string(h) == "1") return true;
  if (qGuiApp != nullptr) {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
  }
  const char* plateforme = std::getenv("QT_QPA_PLATFORM");
  if (plateforme != nullptr && *plateforme != '\0') {
    const std::string p(plateforme);
    return p.rfind("offscreen", 0) == 0 || p.rfind("minimal", 0) == 0;
  }
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0');
}

// ---------------------------------------------------------- application

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  // The handler goes through the global Application rather than this, so guarded calls always
  // reach the process's one application object.
  SetGuardHandler([](std::exception_ptr e) { Application->HandleException(e); });
}

TApplication::~TApplication() = default;

void TApplication::Initialize() {
  // Returns early only when the flag is set and a Qt application exists; a call made before Qt
  // exists still runs AssureGui, but the exit hook is registered only once.
  if (initialise_ && qGuiApp != nullptr) return;
  AssureGui();
  // Closing the last window must not end exec; only Terminate ends Run's loop.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  if (!initialise_) {
    initialise_ = true;
    std::atexit(libereALaFin);
  }
}

std::wstring TApplication::ExeName() const { return zylwin::GetModuleFileNameW(nullptr); }

void TApplication::formeCreee(TCustomForm* form) {
  // The form becomes the main form only while vivant yields no live form for mainForm_; its window
  // is allocated before DoCreate runs.
  if (vivant(mainForm_) == nullptr) {
    mainForm_ = detail::ControleInterne::jeton(form);
    form->HandleNeeded();
  }
  form->DoCreate();
}

TCustomForm* TApplication::MainForm() const { return static_cast<TCustomForm*>(vivant(mainForm_)); }

// The address of a static char gives a handle that is unique and non-null for the whole process.
HWND TApplication::Handle() const { return reinterpret_cast<HWND>(&fenetreApplication); }

void TApplication::Run() {
  Initialize();
  TCustomForm* principale = MainForm();
  // With no main form, Run returns without entering any loop.
  if (principale == nullptr) return;
  // exec is entered again each time it returns while terminated_ is unset, so a
  // QCoreApplication::exit from elsewhere does not end Run. Terminate sets the flag before it
  // exits the loop.
  if (showMainForm_) principale->Show();
  while (!terminated_) QApplication::exec();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Without a Qt application only the flag changes.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::exit(0);
}

// Does nothing before a Qt application exists; the same holds for HandleMessage.
void TApplication::ProcessMessages() {
  if (QCoreApplication::instance() == nullptr) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() {
  if (QCoreApplication::instance() == nullptr) return;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void TApplication::Minimize() {
  if (TCustomForm* f = MainForm()) f->SetWindowState(wsMinimized);
}

void TApplication::Restore() {
  if (TCustomForm* f = MainForm()) f->SetWindowState(wsNormal);
}

void TApplication::BringToFront() {
  if (TCustomForm* f = MainForm()) {
    QWidget* w = detail::ControleInterne::widget(f);
    detail::Eleve(w);
    w->activateWindow();
  }
}

// Activation is announced only on the change from inactive to active. Deactivation is checked by a
// queued call: if another window of the application has become active in the meantime,
// activeWindow is non-null and nothing is announced.
void TApplication::activation(bool active) {
  auto annonce = [this](bool a) {
    active_ = a;
    // Each handler runs inside its own guard, so an exception from one still lets the others run.
    detail::Garde([this, a] { (a ? OnActivate : OnDeactivate)(this); });
    // Handlers may create or free TApplicationEvents objects, so the loop walks a copy and skips
    // any entry that is no longer registered.
    const std::vector<TApplicationEvents*> evenements = evenements_;
    for (TApplicationEvents* ev : evenements) {
      if (std::find(evenements_.begin(), evenements_.end(), ev) == evenements_.end()) continue;
      detail::Garde([ev, a] { (a ? ev->OnActivate : ev->OnDeactivate)(ev); });
    }
  };
  if (active) {
    if (!active_) annonce(true);
    return;
  }
  // Another window of the application may take the activation next.
  QMetaObject::invokeMethod(
      qApp,
      [this, annonce] {
        if (active_ && QApplication::activeWindow() == nullptr) annonce(false);
      },
      Qt::QueuedConnection);
}

// Meant for use inside a catch block; anywhere else current_exception is null and nothing happens.
void TApplication::HandleException(TObject*) {
  if (std::exception_ptr e = std::current_exception()) HandleException(e);
}

void TApplication::HandleException(std::exception_ptr exception) {
  if (!exception) return;
  auto traite = [this](Exception* e) {
    // gere becomes true as soon as any handler exists, even if that handler throws, so a set
    // handler always suppresses the box.
    bool gere = false;
    auto appelle = [&](const TExceptionEvent& handler, TObject* sender) {
      if (!handler) return;
      gere = true;
      try {
        handler(sender, e);
      } catch (const std::exception& autre) {
        Log(llErreur, L"Exception dans le traitement d'une exception : " + zylwin::utf8VersWide(autre.what()));
      } catch (...) {
        Log(llErreur, L"Exception d'un type inconnu dans le traitement d'une exception");
      }
    };
    appelle(OnException, this);
    // The copy and the membership check guard against handlers that free or create
    // TApplicationEvents.
    const std::vector<TApplicationEvents*> evenements = evenements_;
    for (TApplicationEvents* ev : evenements) {
      if (std::find(evenements_.begin(), evenements_.end(), ev) != evenements_.end()) appelle(ev->OnException, ev);
    }
    if (gere) return;
    // If showing the box fails, the message goes to the log instead.
    try {
      ShowException(e);
    } catch (...) {
      Log(llErreur, e->Message);
    }
  };
  try {
    // Rethrowing is how the pointer's dynamic type is found: vcl::Exception first, then
    // std::exception, then anything else.
    std::rethrow_exception(exception);
  } catch (Exception& e) {
    traite(&e);
  } catch (const std::exception& e) {
    Exception enveloppe(zylwin::utf8VersWide(e.what()));
    traite(&enveloppe);
  } catch (...) {
    std::wstring texte;
    // The first translator that returns true supplies the text. A translator that throws has its
    // partial text cleared, and the next one is tried.
    for (const auto& t : traducteurs()) {
      try {
        if (t(exception, texte)) break;
      } catch (...) {
        texte.clear();
      }
    }
    if (texte.empty()) texte = L"Exception d'un type inconnu";
    Exception enveloppe(texte);
    traite(&enveloppe);
  }
}

void TApplication::ShowException(const Exception* exception) {
  if (exception == nullptr) return;
  // Without a display, or with ZYL_HEADLESS=1, an error line is logged instead, so nothing waits
  // for a click.
  if (IsHeadless()) {
    Log(llErreur, exception->Message);
    return;
  }
  MessageBox(exception->Message, title_, zylwin::MB_OK | zylwin::MB_ICONERROR);
}

int TApplication::MessageBox(const std::wstring& text, const std::wstring& caption, int flags) {
  return detail::BoiteDeMessage(text, caption, flags);
}

// Passing an empty function sends the lines back to standard error.
void TApplication::SetLogSink(TLogSink sink) { puits() = std::move(sink); }

void TApplication::Log(TLogLevel level, const std::wstring& text) {
  if (puits()) {
    puits()(level, text);
    return;
  }
  std::cerr << zylwin::wideVersUtf8(nomNiveau(level)) << " : " << zylwin::wideVersUtf8(text) << std::endl;
}

bool TApplication::LoadQtCatalogue(const std::wstring& folder) {
  // The previous catalogue is removed and deleted first, so a failed load leaves Qt with no French
  // catalogue at all.
  if (QTranslator* precedent = catalogueQt()) {
    QCoreApplication::removeTranslator(precedent);
    delete precedent;
  }
  // Parented to the Qt application, so the application frees it if it is never replaced.
  auto* catalogue = new QTranslator(QCoreApplication::instance());
  if (!catalogue->load(QStringLiteral("qtbase_fr"), QString::fromStdWString(folder))) {
    delete catalogue;
    Log(llAttention, L"Catalogue français de Qt absent de " + folder +
                         L" : les sélecteurs de fichiers seront en partie en anglais ; installer le paquet "
                         L"qt6-translations-l10n");
    return false;
  }
  QCoreApplication::installTranslator(catalogue);
  catalogueQt() = catalogue;
  return true;
}

void TApplication::AddExceptionText(TExceptionText translator) {
  // An empty translator is ignored.
  if (translator) traducteurs().push_back(std::move(translator));
}

// BeforeDestruction may already free or remove the form; it is deleted only if it is still the
// last form listed. A form removed meanwhile is not deleted twice, and the loop moves on to the
// new last form.
void TApplication::libereFiches() {
  // The forms still open, the last created first; each hears its
  // OnDestroy while whole.
  while (Screen->FormCount() > 0) {
    TCustomForm* f = Screen->Forms(Screen->FormCount() - 1);
    try {
      f->BeforeDestruction();
    } catch (...) {
      // The program is ending: nothing more can be done about it.
    }
    if (Screen->FormCount() > 0 && Screen->Forms(Screen->FormCount() - 1) == f) delete f;
  }
}

// ---------------------------------------------------------------- events

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner) {
  // Registration order is the order in which the handlers are called; the destructor removes the
  // entry.
  Application->evenements_.push_back(this);
}

TApplicationEvents::~TApplicationEvents() {
  auto& l = Application->evenements_;
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// ---------------------------------------------------------------- screen

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() = default;

// A positive size set through SetSize wins; without Qt or a primary screen, the defaults are 1024
// by 768.
int TScreen::Width() const {
  if (largeur_ > 0) return largeur_;
  if (qGuiApp != nullptr && QGuiApplication::primaryScreen() != nullptr) {
    return QGuiApplication::primaryScreen()->geometry().width();
  }
  return 1024;
}

int TScreen::Height() const {
  if (hauteur_ > 0) return hauteur_;
  if (qGuiApp != nullptr && QGuiApplication::primaryScreen() != nullptr) {
    return QGuiApplication::primaryScreen()->geometry().height();
  }
  return 768;
}

void TScreen::SetSize(int width, int height) {
  largeur_ = width;
  hauteur_ = height;
}

// Qt's x, y, width and height become left, top, right and bottom: x=0, y=32, 1920 by 1048 gives
// {0, 32, 1920, 1080}. Once SetSize has been called, the whole set size is returned.
TRect TScreen::WorkAreaRect() const {
  if (largeur_ <= 0 && qGuiApp != nullptr && QGuiApplication::primaryScreen() != nullptr) {
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
  }
  return {0, 0, Width(), Height()};
}

int TScreen::PixelsPerInch() const { return ScreenPixelsPerInch(); }

TCustomForm* TScreen::Forms(int index) const {
  if (index < 0 || index >= FormCount()) {
    throw EStringListError(L"Index de fiche hors limites (" + std::to_wstring(index) + L")");
  }
  return forms_[static_cast<std::size_t>(index)];
}

// The active Qt window is compared with each form's widget; an active window that is no form gives
// null.
TCustomForm* TScreen::ActiveForm() const {
  QWidget* actif = qApp != nullptr ? QApplication::activeWindow() : nullptr;
  if (actif == nullptr) return nullptr;
  for (TCustomForm* f : forms_) {
    if (detail::ControleInterne::widget(f) == actif) return f;
  }
  return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
  TCustomForm* f = ActiveForm();
  return f != nullptr ? f->ActiveControl() : nullptr;
}

// crDefault pops every override cursor. Any other cursor replaces the top override, or pushes one
// when there is none, so repeated calls do not grow Qt's override stack.
void TScreen::SetCursor(TCursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (qGuiApp == nullptr) return;
  if (cursor == crDefault) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor() != nullptr) {
    QGuiApplication::changeOverrideCursor(QCursor(detail::FormeCurseur(cursor)));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(detail::FormeCurseur(cursor)));
  }
}

}  // namespace vcl
