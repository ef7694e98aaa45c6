// The application object, its events and the screen.
//
// Application (one per process) creates the Qt application (Initialize),
// holds the main form (the first form made by CreateForm), runs the
// message loop (Run) until Terminate or the main form closes, and handles
// the exceptions that reach the event loop: every call from Qt into the
// suite's code (painting, input, timers, focus, closing, queued calls,
// menus, the notification icon) runs inside a guard that hands the
// exception to HandleException:
//  1. a vcl::Exception passes unchanged; any other std::exception is
//     wrapped with what() as its message; other exceptions take the text
//     an installed translator gives them (the framework teaches it its own
//     exceptions), else "Exception d'un type inconnu";
//  2. the OnException handlers (Application's and every
//     TApplicationEvents') get it, with its stack trace;
//  3. without any handler ShowException shows a modal box titled Title;
//     without a display (the offscreen platform) or with ZYL_HEADLESS=1 it
//     writes an error line to the log instead, so unattended programs
//     never block.
// Forms still open at the end of the program are freed in reverse creation
// order (after the entry point has returned).
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "vcl/forms/Form.h"
#include "zylwin/except.h"

namespace vcl {

using TExceptionEvent = Event<TObject*, Exception*>;

// Levels of the lines the layer writes to the log (those of the suite's
// logger).
enum TLogLevel { llDebug, llInfo, llAttention, llErreur, llErreurFatale };
using TLogSink = std::function<void(TLogLevel level, const std::wstring& text)>;

class TApplicationEvents;

namespace detail {
// Frees the forms still open (the last created first).
void LibereFichesRestantes();
}  // namespace detail

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // Creates the Qt application (offscreen when no display is reachable);
  // cheap when already done.
  void Initialize();

  const std::wstring& Title() const { return title_; }
  void SetTitle(const std::wstring& title) { title_ = title; }
  // The program's full path (/proc/self/exe).
  std::wstring ExeName() const;

  // Creates a form owned by the application; the first one becomes the
  // main form (its window is allocated at once).
  template <class T>
  void CreateForm(T*& reference) {
    Initialize();
    reference = new T(this);
    formeCreee(reference);
  }
  TCustomForm* MainForm() const;
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool v) { showMainForm_ = v; }
  // Kept for the suite's code; nothing changes on Linux.
  bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
  void SetMainFormOnTaskBar(bool v) { mainFormOnTaskBar_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v) { showHint_ = v; }
  // The application window (it receives nothing; SetWindowLongW on it
  // does nothing).
  HWND Handle() const;

  // Shows the main form (unless ShowMainForm is false) and runs the loop
  // until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the pending events (and the forms released meanwhile).
  void ProcessMessages();
  // Waits for one event and handles it.
  void HandleMessage();
  void Minimize();
  void Restore();
  void BringToFront();

  // Handles the exception being caught (call it inside a catch block).
  void HandleException(TObject* sender);
  void HandleException(std::exception_ptr exception);
  virtual void ShowException(const Exception* exception);
  // A modal message box (Windows MessageBox flags and results).
  int MessageBox(const std::wstring& text, const std::wstring& caption, int flags = 0);

  // Where the layer's log lines go (standard error when none is set).
  static void SetLogSink(TLogSink sink);
  static void Log(TLogLevel level, const std::wstring& text);
  // Qt's own texts (the file choosers' labels, buttons and headers) in
  // French: loads Qt's French catalogue ("qtbase_fr") from `folder`, in
  // place of the one loaded before. Without it those texts are English,
  // and one ATTENTION line says so and names the package that brings it.
  // The Qt application loads it from Qt's translations folder as it
  // starts, after making French (France) the default locale of Qt's
  // dates, sizes and numbers. Needs the Qt application; returns whether
  // the catalogue was loaded.
  static bool LoadQtCatalogue(const std::wstring& folder);
  // Teaches the layer the text of an exception that is no std::exception:
  // the translator returns true and sets the text when it knows it.
  using TExceptionText = std::function<bool(std::exception_ptr, std::wstring&)>;
  static void AddExceptionText(TExceptionText translator);

  TExceptionEvent OnException;
  // When the application gets its first active window, and when none of
  // its windows is active any more.
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

 private:
  friend class TApplicationEvents;
  friend class TCustomForm;
  friend void detail::LibereFichesRestantes();
  void formeCreee(TCustomForm* form);
  void libereFiches();
  // A form was activated or deactivated.
  void activation(bool active);

  std::wstring title_;
  std::shared_ptr<TControl*> mainForm_;
  bool showMainForm_ = true;
  bool mainFormOnTaskBar_ = true;
  bool showHint_ = true;
  bool terminated_ = false;
  bool initialise_ = false;
  bool active_ = false;
  std::vector<TApplicationEvents*> evenements_;
};

// A component whose handlers hear the application's events (several may
// exist; each gets them, in creation order).
class TApplicationEvents : public TComponent {
 public:
  explicit TApplicationEvents(TComponent* owner);
  ~TApplicationEvents() override;

  TExceptionEvent OnException;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  // The primary screen's size, unless a test set another (SetSize).
  int Width() const;
  int Height() const;
  void SetSize(int width, int height);
  // The screen less the panels (what maximised windows fill).
  TRect WorkAreaRect() const;
  int WorkAreaWidth() const { return WorkAreaRect().Width(); }
  int WorkAreaHeight() const { return WorkAreaRect().Height(); }
  int PixelsPerInch() const;

  int FormCount() const { return static_cast<int>(forms_.size()); }
  // Throws EStringListError for a bad index.
  TCustomForm* Forms(int index) const;
  TCustomForm* ActiveForm() const;
  TWinControl* ActiveControl() const;

  // The application-wide cursor (crDefault lets each control show its own).
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);

 private:
  friend class TCustomForm;
  std::vector<TCustomForm*> forms_;
  TCursor cursor_ = crDefault;
  int largeur_ = 0;
  int hauteur_ = 0;
};

extern TApplication* Application;
extern TScreen* Screen;

// No display to show windows on (the offscreen platform) or ZYL_HEADLESS=1.
bool IsHeadless();

}  // namespace vcl

namespace Vcl {
namespace Forms {
using TApplication = vcl::TApplication;
using TScreen = vcl::TScreen;
}  // namespace Forms
namespace Appevnts {
using TApplicationEvents = vcl::TApplicationEvents;
}  // namespace Appevnts
}  // namespace Vcl
