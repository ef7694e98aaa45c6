// The date, period and time-range choosers: range texts both ways, the
// period shortcuts on a fixed clock, and callbacks only on validation.
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/buttonglyph.h"
#include "hurnet/calendar.h"
#include "hurnet/panel.h"
#include "hurnet/checkbox.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Application.h"
#include "zyl/ihm/Choix.h"
#include "zyl/textes.h"
#include "zyltest/Horloge.h"

namespace {

using zyl::ihm::PlageHoraire;

// Formats as dd/mm/yyyy hh:mm:ss, so 3 February 2025 at midnight gives "03/02/2025 00:00:00"; the
// 40-character buffer holds that with room to spare.
std::wstring texte(zyl::datetime const& d) {
  wchar_t t[40];
  std::swprintf(t, 40, L"%02d/%02d/%04d %02d:%02d:%02d", d.getJour(), d.getMois(), d.getAnnee(), d.getHeure(),
                d.getMinute(), d.getSeconde());
  return t;
}

class Choix : public zyl::test::AvecFiches {};

TEST(Plages, TexteDUnePlage) {
  struct Cas {
    PlageHoraire plage;
    std::wstring attendu;
  };
  for (Cas const& c : {
           // The brackets show inclusion: [ and ] for included, ( and ) for excluded. The default
           // range prints as the bare "(,)", and so do some of the ranges that end at 24:00:00
           // included.
           Cas{PlageHoraire{}, L"(,)"},
           Cas{{8, 0, 0, true, 12, 30, 0, false}, L"[08:00:00,12:30:00)"},
           Cas{{0, 0, 0, false, 24, 0, 0, true}, L"(,)"},
           Cas{{0, 0, 0, false, 24, 0, 0, false}, L"(00:00:00,24:00:00)"},
           Cas{{0, 0, 30, true, 24, 0, 0, true}, L"(,)"},
           Cas{{0, 0, 30, false, 24, 0, 0, true}, L"(00:00:30,24:00:00]"},
           Cas{{0, 0, 0, true, 23, 59, 59, true}, L"[00:00:00,23:59:59]"},
           Cas{{7, 5, 0, true, 18, 0, 0, true}, L"[07:05:00,18:00:00]"},
       }) {
    EXPECT_EQ(zyl::ihm::TextePlage(c.plage), c.attendu);
  }
}

TEST(Plages, LectureDUnTexte) {
  PlageHoraire p;
  EXPECT_TRUE(zyl::ihm::LitPlage(L"[08:00:00,12:30:00)", p));
  EXPECT_EQ(std::vector<int>({p.debutHeure, p.debutMinute, p.debutSeconde, p.finHeure, p.finMinute, p.finSeconde}),
            std::vector<int>({8, 0, 0, 12, 30, 0}));
  EXPECT_TRUE(p.debutInclus);
  EXPECT_FALSE(p.finInclus);
  PlageHoraire gardee{1, 2, 3, false, 4, 5, 6, false};
  // "(,)" is refused, and the range passed in keeps its values: debutSeconde is still 3.
  EXPECT_FALSE(zyl::ihm::LitPlage(L"(,)", gardee));
  EXPECT_EQ(gardee.debutSeconde, 3);
  // A non-number in the minutes still returns true. The 8 read before it stays, and the later
  // fields come back as zero with finInclus false, not the 12:30 and "]" of the previous parse.
  EXPECT_TRUE(zyl::ihm::LitPlage(L"[08:xx:00,12:30:00]", p));
  EXPECT_EQ(p.debutHeure, 8);
  EXPECT_EQ(p.debutMinute, 0);
  EXPECT_EQ(p.finHeure, 0) << "nothing is read after the failure";
  EXPECT_FALSE(p.finInclus);
}

TEST_F(Choix, PlageHoraireOuverteEtValidee) {
  // The parent is shown so the dialog has a visible window to disable while it is open.
  montreParent();
  struct Cas {
    std::wstring initiale;
    std::vector<int> valeurs;
    bool debutInclus, finInclus;
  };
  // An empty initial text opens on 00:00:00 to 24:00:00, both ends included. The third case's 25
  // hours is outside the spin edit's range.
  for (Cas const& c : {Cas{L"", {0, 0, 0, 24, 0, 0}, true, true},
                       Cas{L"[08:00:00,12:30:00)", {8, 0, 0, 12, 30, 0}, true, false},
                       Cas{L"(07:05:00,25:00:00]", {7, 5, 0, 24, 0, 0}, false, true}}) {
    std::wstring recu = L"rien";
    zyl::ihm::dialogues::choixPlageHoraire(
        parent_.get(), zyl::ihm::RappelPlage::Of([&](std::wstring const& t) { recu = t; }), c.initiale);
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFPlageHoraire>();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(parent_->Enabled());
    EXPECT_EQ(f->Titre->Caption(), L"Essai - Choix d'une page horaire");
    std::vector<int> valeurs;
    for (SSpinEdit* s : {f->DebutHeure, f->DebutMinute, f->DebutSeconde, f->FinHeure, f->FinMinute, f->FinSeconde})
      valeurs.push_back(static_cast<int>(s->GetValue()));
    EXPECT_EQ(valeurs, c.valeurs) << "25 is out of range: the stored 24 stays";
    EXPECT_EQ(f->DebutInclus->Checked(), c.debutInclus);
    EXPECT_EQ(f->FinInclus->Checked(), c.finInclus);
    // The click lands 10 by 8 pixels inside Valider, which runs the callback with the range text.
    vcl::test::Clic(f->Valider, 10, 8);
    vcl::test::Traite();
    // Empty start: the full day comes back as "(,)". The 25-hour case comes back with 24:00:00,
    // the value the spin edit kept.
    EXPECT_EQ(recu, c.initiale.empty() ? L"(,)" : c.initiale == L"[08:00:00,12:30:00)" ? c.initiale
                                                                                      : L"(07:05:00,24:00:00]");
    EXPECT_TRUE(parent_->Enabled());
  }
}

TEST_F(Choix, AnnulerNAppelleJamais) {
  montreParent();
  int rappels = 0;
  // Each dialog is closed once by Annuler and once by its BnClose glyph.
  for (bool glyphe : {false, true}) {
    zyl::ihm::dialogues::choixDate(parent_.get(), zyl::date(14, zyl::date::Decembre, 2026),
                                   zyl::ihm::RappelDate::Of([&](zyl::date const&) { ++rappels; }));
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFDate>();
    ASSERT_NE(f, nullptr);
    // The cast gives the two branches of the conditional one common type.
    clique(glyphe ? static_cast<vcl::TControl*>(f->BnClose) : f->Annuler);
    zyl::ihm::dialogues::choixPlageHoraire(parent_.get(),
                                           zyl::ihm::RappelPlage::Of([&](std::wstring const&) { ++rappels; }), L"");
    vcl::test::Traite();
    auto* p = zyl::test::derniere<TFPlageHoraire>();
    ASSERT_NE(p, nullptr);
    clique(glyphe ? static_cast<vcl::TControl*>(p->BnClose) : p->Annuler);
  }
  // No way of cancelling calls either callback, and the parent is enabled again.
  EXPECT_EQ(rappels, 0);
  EXPECT_TRUE(parent_->Enabled());
}

TEST_F(Choix, DateRendueALaValidation) {
  std::wstring recu;
  zyl::ihm::dialogues::choixDate(nullptr, zyl::date(3, zyl::date::Fevrier, 2025),
                                 zyl::ihm::RappelDate::Of([&](zyl::date const& d) {
                                   recu = texte(zyl::datetime(d, zyl::time(0, 0, 0)));
                                 }));
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFDate>();
  ASSERT_NE(f, nullptr);
  // validate() with no change hands back the initial date; the lambda adds midnight before
  // formatting.
  f->validate();
  vcl::test::Traite();
  EXPECT_EQ(recu, L"03/02/2025 00:00:00");
}

TEST_F(Choix, RaccourcisDePeriode) {
  struct Cas {
    std::string aujourdhui;
    // A pointer to member picks which shortcut label each case clicks.
    SClickableLabel* TFPeriode::*raccourci;
    std::wstring debut, fin;
  };
  for (Cas const& c : {
           // 14 December 2026 is a Monday, so weeks run Monday to Sunday. The previous month from
           // 31 March is February: 29 days in 2024, 28 in 2026.
           Cas{"2026-12-13 10:00:00", &TFPeriode::SemaineCourante, L"07/12/2026 00:00:00", L"13/12/2026 23:59:59"},
           Cas{"2026-12-14 10:00:00", &TFPeriode::SemaineCourante, L"14/12/2026 00:00:00", L"20/12/2026 23:59:59"},
           Cas{"2026-12-14 10:00:00", &TFPeriode::SemainePrecedente, L"07/12/2026 00:00:00",
               L"13/12/2026 23:59:59"},
           Cas{"2026-12-13 10:00:00", &TFPeriode::Hier, L"12/12/2026 00:00:00", L"12/12/2026 23:59:59"},
           Cas{"2026-12-13 10:00:00", &TFPeriode::Aujourdhui, L"13/12/2026 00:00:00", L"13/12/2026 23:59:59"},
           Cas{"2024-03-31 10:00:00", &TFPeriode::MoisPrecedent, L"01/02/2024 00:00:00", L"29/02/2024 23:59:59"},
           Cas{"2026-03-31 10:00:00", &TFPeriode::MoisPrecedent, L"01/02/2026 00:00:00", L"28/02/2026 23:59:59"},
           Cas{"2026-03-31 10:00:00", &TFPeriode::MoisCourant, L"01/03/2026 00:00:00", L"31/03/2026 23:59:59"},
           Cas{"2026-03-31 10:00:00", &TFPeriode::AnneePrecedente, L"01/01/2025 00:00:00", L"31/12/2025 23:59:59"},
           Cas{"2026-03-31 10:00:00", &TFPeriode::AnneeCourante, L"01/01/2026 00:00:00", L"31/12/2026 23:59:59"},
       }) {
    SCOPED_TRACE(c.aujourdhui);
    // The fixed "today" holds for this iteration only, since the clock object ends with the loop
    // body.
    zyl::test::HorlogeFixe horloge(c.aujourdhui);
    std::wstring debut, fin;
    // Both initial bounds are in May 2020, far from every expected value, so the result can only
    // come from the shortcut.
    const zyl::datetime d(zyl::date(5, zyl::date::Mai, 2020), zyl::time(1, 2, 3));
    zyl::ihm::dialogues::choixPeriode(nullptr, d, d,
                                      zyl::ihm::RappelPeriode::Of([&](zyl::datetime const& a, zyl::datetime const& b) {
                                        debut = texte(a);
                                        fin = texte(b);
                                      }));
    vcl::test::Traite();
    auto* f = zyl::test::derniere<TFPeriode>();
    ASSERT_NE(f, nullptr);
    clique(f->*c.raccourci);
    EXPECT_TRUE(f->Visible()) << "a shortcut does not validate";
    // Validation hands back the start at 00:00:00 and the end at 23:59:59.
    f->validate();
    vcl::test::Traite();
    EXPECT_EQ(debut, c.debut);
    EXPECT_EQ(fin, c.fin);
  }
}

// The period chooser's fault: its six time fields lay under Valider and
// Annuler, at the form's bottom edge, instead of under their calendars.
TEST_F(Choix, ChaqueHeureSousSonCalendrierAuDessusDesBoutons) {
  // An empty callback: the form is only inspected, then cancelled.
  zyl::ihm::dialogues::choixPeriode(nullptr, zyl::datetime(), zyl::datetime(), zyl::ihm::RappelPeriode());
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFPeriode>();
  ASSERT_NE(f, nullptr);
  // Rectangles in the form's coordinates.
  auto const dans = [f](vcl::TControl const* c) {
    // The control's origin goes through whichever parent holds it to the screen, then into the
    // form, so controls under different parents can be compared.
    vcl::TPoint const p = f->ScreenToClient(c->Parent()->ClientToScreen(vcl::TPoint(c->Left(), c->Top())));
    return vcl::TRect(p.X, p.Y, p.X + c->Width(), p.Y + c->Height());
  };
  vcl::TRect const boutons = dans(f->Valider);
  // Each calendar is paired with its three hour, minute and second fields.
  for (auto [calendrier, heures] : {std::pair{f->Debut, std::vector<SSpinEdit*>{f->heureDebut, f->minuteDebut,
                                                                                  f->secondeDebut}},
                                    std::pair{f->Fin, std::vector<SSpinEdit*>{f->heureFin, f->minuteFin,
                                                                               f->secondeFin}}}) {
    vcl::TRect const c = dans(calendrier);
    for (SSpinEdit* s : heures) {
      vcl::TRect const h = dans(s);
      EXPECT_GE(h.Top, c.Bottom) << zyl::toUtf8(s->Name()) << " under its calendar";
      EXPECT_GE(h.Left, c.Left) << zyl::toUtf8(s->Name());
      EXPECT_LE(h.Right, c.Right) << zyl::toUtf8(s->Name()) << " within its calendar's column";
      EXPECT_LE(h.Bottom, boutons.Top) << zyl::toUtf8(s->Name()) << " above Valider";
      EXPECT_LE(h.Bottom, dans(f->Aujourdhui).Top) << zyl::toUtf8(s->Name()) << " above the shortcuts";
    }
  }
  // The buttons also end inside the form's client area.
  EXPECT_LE(boutons.Bottom, f->ClientHeight());
  // When ZYL_IHM_PNG names a directory, a picture of the form is saved there for inspection.
  if (char const* d = std::getenv("ZYL_IHM_PNG")) vcl::test::EnregistrePng(f, std::string(d) + "/periode.png");
  f->cancel();
  vcl::test::Traite();
}

TEST_F(Choix, PeriodeInverseeRendueTelleQuelle) {
  std::wstring debut, fin;
  // The start is after the end; validation hands both back as given, not swapped.
  zyl::ihm::dialogues::choixPeriode(
      nullptr, zyl::datetime(zyl::date(10, zyl::date::Mai, 2026), zyl::time(18, 30, 15)),
      zyl::datetime(zyl::date(2, zyl::date::Mai, 2026), zyl::time(7, 0, 0)),
      zyl::ihm::RappelPeriode::Of([&](zyl::datetime const& a, zyl::datetime const& b) {
        debut = texte(a);
        fin = texte(b);
      }));
  vcl::test::Traite();
  auto* f = zyl::test::derniere<TFPeriode>();
  ASSERT_NE(f, nullptr);
  clique(f->Valider);
  EXPECT_EQ(debut, L"10/05/2026 18:30:15");
  EXPECT_EQ(fin, L"02/05/2026 07:00:00");
}

}  // namespace
