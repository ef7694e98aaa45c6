// An observer that collects the texts of the messages it receives, one line
// each.
#pragma once

#include <sstream>
#include <string>

#include "zyl/observateur.h"

namespace zyl {

class StringBuffer : public observateur {
 public:
  // Appends the message's text and one line feed.
  void Message(MsgObs const& message) const override;
  // Progress and cancellation are not collected.
  void Avancement(int avancement) override;
  void Annule() override;

  // Everything collected so far.
  std::wstring texte() const { return flux.str(); }

 private:
  mutable std::wostringstream flux;
};

}  // namespace zyl
