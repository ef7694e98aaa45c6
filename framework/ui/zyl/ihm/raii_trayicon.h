// One icon of a program's window in the notification area, removed again
// when the holder goes out of scope. Clicks on the icon reach the window as
// the callback message chosen at Affiche.
//
// The holder is the shell's icon record itself, zeroed at construction.
// Only an icon that was shown is removed, once (by Cache or by the
// destructor). Tooltips keep their first 127 characters.
#pragma once

#include "vcl/wingui/shellapi.h"

class raii_trayicon : public zylwin::NOTIFYICONDATAW {
 public:
  raii_trayicon();
  ~raii_trayicon();
  raii_trayicon(raii_trayicon const&) = delete;
  raii_trayicon& operator=(raii_trayicon const&) = delete;

  // Shows the icon (id 0 of the window) with its tooltip and callback
  // message; non-zero on success. Without a notification area it fails
  // and nothing is shown.
  int Affiche(zylwin::HWND fenetre, zylwin::HICON icone, unsigned int message, wchar_t const* infobulle);
  // Removes the icon; non-zero when it was shown and is removed now.
  int Cache();

 private:
  bool montree_ = false;
};
