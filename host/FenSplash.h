// TFSplash: the window shown while the host connects its database and
// loads its modules. As an observer it shows each start-up message and the
// modules' loading progress, letting pending window messages run so that
// it paints.
#pragma once

#include "vcl/forms/Form.h"
#include "zyl/observateur.h"

namespace vcl {
class TImage;
}  // namespace vcl

class SLabel;
class SPanel;
class SProgressBar;

class TFSplash : public vcl::TForm, public zyl::observateur {
 public:
  explicit TFSplash(vcl::TComponent* owner);
  ~TFSplash() override;

  void Message(zyl::MsgObs const& message) const override;
  void Avancement(int avancement) override;
  void Annule() override {}

  vcl::TImage* logo = nullptr;
  SPanel* SPanel1 = nullptr;
  SProgressBar* ProgressBar1 = nullptr;
  SLabel* Label = nullptr;
  SLabel* Version = nullptr;
  SPanel* bordure = nullptr;
};

namespace pintral::splash {

// Creates the splash (no owner), remembers it and shows it.
TFSplash* cree();
// The remembered splash, or null.
TFSplash* get();
// Frees the remembered splash.
void libere();

}  // namespace pintral::splash
