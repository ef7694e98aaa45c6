// The progress window: shown only after half a second or on demand, the
// hourglass while the task runs, and the remaining time from the steady
// clock, whatever the time of day does.
#include <gmock/gmock.h>

#include "Banc.h"
#include "hurnet/label.h"
#include "hurnet/progressbar.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Timer.h"
#include "zyl/ihm/FenAttente.h"
#include "zyltest/Horloge.h"

namespace {

using namespace std::chrono_literals;
using zyl::ihm::Attendre;

class Attente : public zyl::test::AvecFiches {
 protected:
  void SetUp() override {
    AvecFiches::SetUp();
    // Pins the steady clock, so the elapsed times the tests rely on come only from avanceMonotone
    // and never from the real passage of time.
    zylwin::horloge::fixeMonotone(zylwin::horloge::InstantMonotone(1000h));
  }
  void TearDown() override {
    // Released before the base teardown, the reverse of the order SetUp set things up in.
    zylwin::horloge::libereMonotone();
    AvecFiches::TearDown();
  }
};

TEST_F(Attente, UneTacheCourteNeMontreJamaisLaFenetre) {
  vcl::test::RepondeurFiches repondeur;  // any window shown would fail the test
  {
    // The last two arguments are the range: with 0 to 100 elsewhere, a position of 250 puts the
    // bar at 100.
    Attendre attendre(nullptr, 0, 10);
    // The hourglass is set by the constructor alone, before any message or progress.
    EXPECT_EQ(vcl::Screen->Cursor(), vcl::crHourGlass);
    attendre.Message(zyl::MsgObs(L"Chargement"));
    attendre.Avancement(5);
    EXPECT_EQ(attendre.Fiche()->Msg->Caption(), L"Chargement");
    EXPECT_FALSE(attendre.Fiche()->Visible());
  }
  // The destructor has run by now, and the queued events are handled before checking that the
  // cursor is back to default.
  vcl::test::Traite();
  EXPECT_EQ(vcl::Screen->Cursor(), vcl::crDefault);
  EXPECT_EQ(repondeur.Vues(), 0);
}

TEST_F(Attente, ApparaitApresUneDemiSeconde) {
  Attendre attendre(nullptr, 0, 10);
  // Attends keeps polling until the form shows; by then the Retard timer is off, so it fires only
  // once.
  EXPECT_TRUE(vcl::test::Attends([&] { return attendre.Fiche()->Visible(); }));
  EXPECT_FALSE(attendre.Fiche()->Retard->Enabled());
}

TEST_F(Attente, MontreEtCache) {
  Attendre attendre(nullptr, 0, 10);
  attendre.Montre();
  EXPECT_TRUE(attendre.Fiche()->Visible());
  attendre.Cache();
  // Progress and message updates after Cache neither reshow the form nor restart Retard.
  attendre.Avancement(3);
  attendre.Message(zyl::MsgObs(L"suite"));
  EXPECT_FALSE(attendre.Fiche()->Visible());
  EXPECT_FALSE(attendre.Fiche()->Retard->Enabled()) << "it does not come back by itself";
}

TEST_F(Attente, EstimationDuTempsRestant) {
  Attendre attendre(nullptr, 0, 100);
  TFAttente* f = attendre.Fiche();
  EXPECT_EQ(f->TempsRestant->Caption(), L"Temps restant : 00:00:00");
  attendre.Avancement(0);
  // At position 0 (the minimum) there is no progress to extrapolate from, so the estimate is "?".
  EXPECT_EQ(f->TempsRestant->Caption(), L"Temps restant estimé : ?");
  attendre.Avancement(10);
  EXPECT_EQ(f->TempsRestant->Caption(), L"Temps restant estimé : ?") << "no time has passed yet";
  zylwin::horloge::avanceMonotone(30s);
  attendre.Avancement(25);
  // 25 of 100 done in 30 s, so the other 75 take 75 × 30 / 25 = 90 s, or 00:01:30.
  EXPECT_EQ(f->TempsRestant->Caption(), L"Temps restant estimé : 00:01:30");
  // 250 is past the maximum: the bar stops at 100 and nothing remains.
  attendre.Avancement(250);
  EXPECT_EQ(f->Barre->Position(), 100);
  EXPECT_EQ(f->TempsRestant->Caption(), L"Temps restant estimé : 00:00:00");
}

TEST_F(Attente, MinuitNeFaussePasLEstimation) {
  // The wall clock crosses midnight during the 30 s, but only the steady clock is advanced in
  // step, so the estimate matches the one above.
  zyl::test::HorlogeFixe heure("2026-12-14 23:59:50");
  Attendre attendre(nullptr, 0, 100);
  heure.avance(30s);
  zylwin::horloge::avanceMonotone(30s);
  attendre.Avancement(25);
  EXPECT_EQ(attendre.Fiche()->TempsRestant->Caption(), L"Temps restant estimé : 00:01:30");
}

TEST_F(Attente, TexteDuTempsRestant) {
  struct Cas {
    long long ecoule;
    int mini, maxi, position;
    std::wstring attendu;
  };
  // With 10 to 20 at 15: 5 done in 65 s, 5 left, so 65 s. With -100 to 100 at 0: 100 done in 3600
  // s, so 01:00:00. The last case gives 24 × 1999999999 = 47999999976 hours, printed without
  // wrapping at 24.
  for (Cas const& c : {Cas{30, 0, 100, 25, L"00:01:30"}, Cas{30, 0, 100, 0, L"?"}, Cas{0, 0, 100, 50, L"?"},
                       Cas{65, 10, 20, 15, L"00:01:05"}, Cas{3600, -100, 100, 0, L"01:00:00"},
                       // The product passes 32 bits: 86400 x 1999999999.
                       Cas{86400, 0, 2000000000, 1, L"47999999976:00:00"}}) {
    EXPECT_EQ(zyl::ihm::TexteTempsRestant(c.ecoule, c.mini, c.maxi, c.position),
              L"Temps restant estimé : " + c.attendu)
        << c.ecoule << " " << c.position;
  }
}

}  // namespace
