// Internal to the module's forms: what their handlers share.
#pragma once

#include <utility>

#include "vcl/controls/Control.h"
#include "vcl/system/SysUtils.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"

namespace zyl::chargeur {

// A refusal of what a field holds ("Erreur", the message): shown beside
// that field.
class RefusChamp : public except::ZYLException {
 public:
  RefusChamp(vcl::TControl const* champ_, std::wstring const& message)
      : except::ZYLException(L"Erreur", message, L""), champ(champ_) {}
  vcl::TControl const* champ;
};

// Runs the work; a framework error is shown over the form (its title and
// message, no callback; beside its field for a RefusChamp) and the form
// stays as it is. Other errors pass.
template <class F>
bool garde(vcl::TWinControl* fiche, F&& travail) {
  try {
    std::forward<F>(travail)();
    return true;
  } catch (RefusChamp const& e) {
    ihm::Dialogues::Message(fiche, e.getTitre(), e.getMessage(), vcl::TNotifyEvent(), e.champ);
    return false;
  } catch (except::ZYLException const& e) {
    ihm::Dialogues::Message(fiche, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    return false;
  }
}

// The keys a count (digits) or a weight (digits and a decimal point or
// comma) takes; any other printable key becomes 0, which the entry refuses
// with a beep, its text as it was, and for which it refuses a paste whole
// (its blanks aside).
inline void toucheNumerique(wchar_t& key, bool decimales) {
  if (key < 32 || key == 127 || (key >= L'0' && key <= L'9')) return;
  if (decimales && (key == L'.' || key == L',' || key == vcl::FormatSettings.DecimalSeparator)) return;
  key = 0;
}

// A change handler detached for the life of the object and put back on
// every way out.
class Detache {
 public:
  explicit Detache(vcl::TNotifyEvent& evenement) : evenement_(evenement), garde_(evenement) {
    evenement_ = vcl::TNotifyEvent();
  }
  ~Detache() { evenement_ = garde_; }
  Detache(Detache const&) = delete;
  Detache& operator=(Detache const&) = delete;

 private:
  vcl::TNotifyEvent& evenement_;
  vcl::TNotifyEvent garde_;
};

}  // namespace zyl::chargeur
