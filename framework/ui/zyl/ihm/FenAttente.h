// The progress window of long tasks on the user-interface thread.
//
// An Attendre object, local to the task's handler, turns the cursor into
// the hourglass and prepares the window, which shows only if the task
// lasts past half a second (or at once by Montre). Each message and
// progress step repaints it and lets pending window messages run, so
// callers must bear re-entry. Destroying the object closes the window and
// restores the cursor. The task cannot be cancelled from the window.
//
// The remaining time is estimated from the elapsed time on the steady
// clock (never the time of day, so a task crossing midnight keeps a sound
// estimate), in 64 bits; "?" while there is nothing to go by.
#pragma once

#include <string>

#include "zyl/ihm/FicheZYL.h"
#include "zyl/observateur.h"
#include "zylwin/monotone.h"

namespace vcl {
class TTimer;
}  // namespace vcl

class SLabel;
class SProgressBar;

namespace zyl::ihm {
class Attendre;
}  // namespace zyl::ihm

class TFAttente : public TFicheZYL {
 public:
  explicit TFAttente(zyl::ihm::Attendre* attendre);
  ~TFAttente() override;

  // The text of Msg, then pending messages.
  virtual void SetMessage(std::wstring const& texte);
  // Recomputes TempsRestant from the bar.
  void MetAJourEstimation();
  void RetardTimer(vcl::TObject* sender);
  void BnCloseClickAttente(vcl::TObject* sender) {}

  SLabel* SLabel1 = nullptr;
  SProgressBar* Barre = nullptr;
  SLabel* Msg = nullptr;
  SLabel* TempsRestant = nullptr;
  vcl::TTimer* Retard = nullptr;

 private:
  zyl::ihm::Attendre* attendre_;
  zylwin::horloge::InstantMonotone debut_;
};

namespace zyl::ihm {

class Attendre : public observateur {
 public:
  // `parent` is not used: the window is centred on the screen.
  Attendre(vcl::TForm const* parent, int min, int max);
  ~Attendre();
  Attendre(Attendre const&) = delete;
  Attendre& operator=(Attendre const&) = delete;

  void Message(MsgObs const& message) const override;
  void Avancement(int position) override;
  void Annule() override {}
  virtual void CreeFiche(vcl::TForm const* parent, int min, int max);

  void ChangeMaxi(int maxi);
  void ChangeMini(int mini);
  // Shows the window at once.
  void Montre();
  // Hides it for good: it does not come back by itself.
  void Cache();

  TFAttente* Fiche() const { return fiche_; }

 private:
  TFAttente* fiche_ = nullptr;
};

// "Temps restant estimé : " and hh:mm:ss, or "?" when nothing has been done
// yet or no time has passed.
std::wstring TexteTempsRestant(long long ecouleSecondes, int mini, int maxi, int position);

}  // namespace zyl::ihm
