/*
 * Registers a named window message on first use of the single instance, and keeps its identifier
 * in annule.
 */
#include "zyl/messagewindows.h"

#include "zylwin/messages.h"

namespace zyl::utils {

MessageWindows* MessageWindows::get() {
  static MessageWindows instance;
  return &instance;
}

MessageWindows::MessageWindows() { EnregistreMessages(); }

void MessageWindows::EnregistreMessages() { annule = zylwin::RegisterWindowMessageW(L"PintralAnnule"); }

}  // namespace zyl::utils
