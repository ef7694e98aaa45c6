// Windows' user-interface functions, over the layer's windows.
//
// A window (HWND) is a windowed control of this process, the application
// window (which takes no messages), or a top-level window of another
// process: FindWindowW finds, besides this process's top-level forms, the
// class names that other processes of the same user hold (every top-level
// form holds its class name while it exists), and SetForegroundWindow on
// such a window asks its process to bring it to the front and activate it.
// A process that dies frees its names at once. Registered messages are not
// shared between processes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vcl/controls/Messages.h"
#include "vcl/wingui/gdi.h"
#include "zylwin/messages.h"
#include "zylwin/shell.h"

namespace vcl {
class TCustomForm;
}  // namespace vcl

namespace zylwin {

using LONG = long;
using HBITMAP = void*;

// ShowWindow commands (SW_SHOWNORMAL is in shell.h).
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MAXIMIZE = 3;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos flags and places in the window order.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

// ---------------------------------------------------------------- windows
// A top-level window of that class (case ignored) and, when given, that
// title: first among this process's forms, then among the names other
// processes hold (the title is then not checked). Null when none.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName);
// Shows, raises and activates the window; for another process's window,
// asks that process to do it. FALSE when the window is gone.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
BOOL BringWindowToTop(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
// Sets the control's Enabled; returns whether it was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL ShowWindow(HWND window, int command);
// Moves and sizes the window (screen coordinates for top-level and popup
// windows, the parent's client coordinates otherwise), places it in the
// window order and shows or hides it; SWP_NOACTIVATE leaves the active
// window and the focus alone.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
// The values kept for the window; they change nothing on Linux (the
// tool-window style included).
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);
int GetSystemMetrics(int index);

// ---------------------------------------------------------------- regions
// The window takes the region (right and bottom edges excluded) as its
// shape and its painting is clipped to it; the system then owns the region
// (do not delete it). A null region removes the shape. Returns non-zero on
// success.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window's region into `region`; returns its kind, ERROR when
// the window has none.
int GetWindowRgn(HWND window, HRGN region);

// --------------------------------------------------------------- messages
// Queues the message; it reaches the window's WndProc from the event loop,
// inside the guard. FALSE for a window of another process or a gone one.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Sends the message at once and returns its result (0 for other windows).
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ------------------------------------------------------------ mouse, focus
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND window);
HWND GetFocus();

// ------------------------------------------------------------------ caret
// One caret for the thread, created hidden; width 0 gives 1 pixel.
BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* point);
BOOL ShowCaret(HWND window);
BOOL HideCaret(HWND window);
UINT GetCaretBlinkTime();

// A modal message box (see vcl/forms/Dialogs.h for the flags and results).
int MessageBoxW(HWND window, const wchar_t* text, const wchar_t* caption, UINT type);

// ------------------------------------------------------------------ sound
// The signal of an input refused: the desktop's bell, whatever the kind
// (0xFFFFFFFF, MB_OK or an MB_ICON* flag). A hook set with SetBeepHook
// hears it instead (a test's); an empty hook gives the bell back. Returns
// the previous hook.
using BeepHook = std::function<void(UINT type)>;
BOOL MessageBeep(UINT type);
BeepHook SetBeepHook(BeepHook hook);

// ------------------------------------------------------------ one instance
// The name that the windows of a class hold, taken before any of them
// exists: a program that runs once per user takes its main window's at
// start-up, so that an instance started while it is still starting (its
// splash, its connection) finds it with FindWindowW. Held until the object
// goes, shared with the windows of that class made meanwhile; a request to
// come to the front finds no window until one exists.
class NomDeFenetreReserve {
 public:
  ~NomDeFenetreReserve();
  NomDeFenetreReserve(const NomDeFenetreReserve&) = delete;
  NomDeFenetreReserve& operator=(const NomDeFenetreReserve&) = delete;

 private:
  friend std::unique_ptr<NomDeFenetreReserve> ReserveNomDeFenetre(const std::wstring& className);
  explicit NomDeFenetreReserve(std::wstring classe);
  std::wstring classe_;
};
// Null when another process of the user holds the name (the test and the
// taking are one step: of two programs starting together, one gets it).
// When the name cannot be taken here (the user's runtime folder is not a
// private one), a warning is logged and the reservation holds nothing, as
// a window's would.
std::unique_ptr<NomDeFenetreReserve> ReserveNomDeFenetre(const std::wstring& className);

}  // namespace zylwin

namespace vcl::detail {

// A top-level form holds its class name while it exists (from its window's
// allocation).
void InscritFenetreNommee(TCustomForm* form);
void RetireFenetreNommee(TCustomForm* form);

}  // namespace vcl::detail
