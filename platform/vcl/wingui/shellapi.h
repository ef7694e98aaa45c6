// The notification-area icon (Shell_NotifyIconW).
//
// An icon is known by its window and id. Adding one that exists, or
// changing or removing one that was never shown, fails. The tooltip keeps
// at most 127 characters. The icon's mouse events reach its window as its
// callback message, posted with the icon id in WParam and the mouse
// message in LParam (WM_RBUTTONDOWN, 516, for a right click). Without a
// notification area (no display, or a desktop without a tray) nothing is
// shown and Shell_NotifyIconW returns FALSE. Tests replace the area with a
// double (SetNotificationArea).
#pragma once

#include <memory>
#include <string>

#include "vcl/controls/Messages.h"
#include "vcl/forms/Icon.h"

namespace zylwin {

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr DWORD NIM_SETFOCUS = 3;
inline constexpr DWORD NIM_SETVERSION = 4;

inline constexpr UINT NIF_MESSAGE = 0x01;
inline constexpr UINT NIF_ICON = 0x02;
inline constexpr UINT NIF_TIP = 0x04;
inline constexpr UINT NIF_STATE = 0x08;
inline constexpr UINT NIF_INFO = 0x10;

struct NOTIFYICONDATAW {
  DWORD cbSize = 0;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  wchar_t szTip[128] = {};
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  wchar_t szInfo[256] = {};
  UINT uVersion = 0;
  wchar_t szInfoTitle[64] = {};
  DWORD dwInfoFlags = 0;
  unsigned char guidItem[16] = {};
  HICON hBalloonIcon = nullptr;
};

// Returns non-zero on success.
BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

// Where the icons show.
class NotificationArea {
 public:
  struct Icon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callbackMessage = 0;
    HICON icon = nullptr;
    std::wstring tip;
  };
  virtual ~NotificationArea();
  virtual bool Add(const Icon& icon) = 0;
  virtual bool Modify(const Icon& icon) = 0;
  virtual void Delete(const Icon& icon) = 0;
};

// Installs another area (null restores the desktop's) and returns the
// previous one. Icons shown in the previous area are forgotten.
std::unique_ptr<NotificationArea> SetNotificationArea(std::unique_ptr<NotificationArea> area);

// Posts an icon's mouse event to its window, as the desktop does.
void PostIconMouseMessage(const NotificationArea::Icon& icon, UINT mouseMessage);

}  // namespace zylwin
