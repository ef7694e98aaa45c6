#include "vcl/system/Timer.h"

#include <QObject>
#include <QTimer>

namespace vcl {

// The Qt timer and what its signal needs. Its connection holds a reference,
// so a timer freed by its own handler stays valid until that call returned.
struct TTimer::Moteur {
  QTimer* qt = nullptr;
  TTimer* proprietaire = nullptr;
  bool enCours = false;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner), moteur_(std::make_shared<Moteur>()) {
  moteur_->qt = new QTimer;
  moteur_->proprietaire = this;
  QObject::connect(moteur_->qt, &QTimer::timeout, [m = moteur_] {
    const std::shared_ptr<Moteur> garde = m;
    if (garde->proprietaire == nullptr) return;
    garde->enCours = true;
    RunGuarded([&garde] { garde->proprietaire->Timer(); });
    garde->enCours = false;
  });
}

TTimer::~TTimer() {
  Destroying();
  moteur_->proprietaire = nullptr;
  moteur_->qt->stop();
  if (moteur_->enCours) {
    // Freed by its own handler: the Qt timer goes once the signal returned.
    moteur_->qt->deleteLater();
  } else {
    delete moteur_->qt;
  }
}

void TTimer::Timer() { onTimer_(this); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  miseAJour();
}

void TTimer::SetInterval(unsigned milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  miseAJour();
}

void TTimer::SetOnTimer(const TNotifyEvent& handler) {
  onTimer_ = handler;
  miseAJour();
}

void TTimer::miseAJour() {
  QTimer* t = moteur_->qt;
  t->stop();
  if (enabled_ && interval_ > 0 && onTimer_) t->start(static_cast<int>(interval_));
}

}  // namespace vcl
