// Internal to the module's forms: what their handlers share.
#pragma once

#include <utility>

#include "vcl/controls/Control.h"
#include "zyl/except.h"
#include "zyl/ihm/Dialogues.h"

namespace zyl::chargeur {

// Runs the work; a framework error is shown over the form (its title and
// message, no callback) and the form stays as it is. Other errors pass.
template <class F>
bool garde(vcl::TWinControl* fiche, F&& travail) {
  try {
    std::forward<F>(travail)();
    return true;
  } catch (except::ZYLException const& e) {
    ihm::Dialogues::Message(fiche, e.getTitre(), e.getMessage(), vcl::TNotifyEvent());
    return false;
  }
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
