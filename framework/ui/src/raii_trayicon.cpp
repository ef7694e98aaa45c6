/*
 * Shows a notification-area icon through the Windows shell and removes it on destruction. The
 * object is itself the NOTIFYICONDATAW handed to the shell. montree_ is set only when NIM_ADD
 * succeeds, and Cache deletes only an icon that was shown, so a second Cache returns 0.
 */
#include "zyl/ihm/raii_trayicon.h"

#include <algorithm>
#include <cwchar>

raii_trayicon::raii_trayicon() : zylwin::NOTIFYICONDATAW() {}

raii_trayicon::~raii_trayicon() { Cache(); }

int raii_trayicon::Affiche(zylwin::HWND fenetre, zylwin::HICON icone, unsigned int message, wchar_t const* infobulle) {
  cbSize = sizeof(zylwin::NOTIFYICONDATAW);
  hWnd = fenetre;
  uID = 0;
  // The buffer keeps 127 characters and the terminating zero.
  std::size_t const longueur =
      infobulle == nullptr ? 0 : std::min(std::wcslen(infobulle), std::size(szTip) - 1);
  std::fill(std::begin(szTip), std::end(szTip), L'\0');
  if (longueur > 0) std::copy_n(infobulle, longueur, szTip);
  hIcon = icone;
  uCallbackMessage = message;
  uFlags = zylwin::NIF_MESSAGE | zylwin::NIF_ICON | zylwin::NIF_TIP;
  int const resultat = zylwin::Shell_NotifyIconW(zylwin::NIM_ADD, this);
  if (resultat != 0) montree_ = true;
  return resultat;
}

int raii_trayicon::Cache() {
  if (!montree_) return 0;
  montree_ = false;
  return zylwin::Shell_NotifyIconW(zylwin::NIM_DELETE, this);
}
