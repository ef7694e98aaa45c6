// TTimer: calls OnTimer every Interval milliseconds from the event loop,
// with the timer as Sender, inside the event-loop guard (RunGuarded).
//
// An interval of 0, a disabled timer or one without handler never fires.
// Enabling it, or changing its interval or handler while it runs, starts a
// full period again.
#pragma once

#include <memory>

#include "vcl/system/Classes.h"

namespace vcl {

class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned milliseconds);
  const TNotifyEvent& OnTimer() const { return onTimer_; }
  void SetOnTimer(const TNotifyEvent& handler);

 protected:
  virtual void Timer();

 private:
  struct Moteur;
  void miseAJour();

  bool enabled_ = true;
  unsigned interval_ = 1000;
  TNotifyEvent onTimer_;
  std::shared_ptr<Moteur> moteur_;
};

}  // namespace vcl

namespace Vcl {
namespace Extctrls {
using TTimer = vcl::TTimer;
}  // namespace Extctrls
}  // namespace Vcl
