// Messages that real Qt mouse events give the controls: entering and
// leaving (disabled controls included), clicks reaching enabled controls
// only, double clicks with and without csDoubleClicks, the capture and
// its end, the wheel, and the text-change notification.
#include <gtest/gtest.h>

#include <memory>

#include "Sondes.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Form.h"
#include "vcl/testing/Evenements.h"
#include "vcl/testing/Fixture.h"

namespace vcl {
namespace {

using test::Journal;
using test::SondeFenetre;
using test::SondeGraphique;

// Each test starts with a borderless 300 x 200 form at (100, 100) holding a row of four probes:
// graphic g1 and g2, then windowed w1 and w2. The second of each kind is disabled. The pointer
// rests on the form, away from all of them.
class Messages : public test::TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<TForm>(nullptr);
    fiche_->SetBorderStyle(bsNone);
    fiche_->SetBounds(100, 100, 300, 200);
    // The x values 10, 70, 130 and 190, each 50 wide, leave a 10-pixel gap between neighbours, so
    // the pointer can sit on one probe without touching another.
    g1_ = place(new SondeGraphique(fiche_.get(), journal_, "g1"), 10);
    g2_ = place(new SondeGraphique(fiche_.get(), journal_, "g2"), 70);
    w1_ = place(new SondeFenetre(fiche_.get(), journal_, "w1"), 130);
    w2_ = place(new SondeFenetre(fiche_.get(), journal_, "w2"), 190);
    g2_->SetEnabled(false);
    w2_->SetEnabled(false);
    fiche_->Show();
    test::Traite();
    // The point (5, 150) lies below the row, which spans y 10 to 40, so no probe is under the
    // pointer. The journal is emptied after this move, so the entering and leaving caused by
    // setting up never reach a test's expectations.
    test::Deplace(fiche_.get(), 5, 150);
    journal_.vide();
  }
  void TearDown() override {
    // The pointer leaves the windows before the form is freed, and the form is freed before the
    // base fixture tears down.
    test::SortDesFenetres();
    fiche_.reset();
    test::TestVcl::TearDown();
  }
  template <class T>
  T* place(T* c, int x) {
    // Every probe spans y 10 to 40 of the form, which tests rely on when they place the pointer at
    // form coordinates.
    c->SetBounds(x, 10, 50, 30);
    c->SetParent(fiche_.get());
    return c;
  }

  // Declared before fiche_, so even without TearDown the form and the probes it owns are destroyed
  // before the journal they write to.
  Journal journal_;
  std::unique_ptr<TForm> fiche_;
  // Owned by the form through their owner argument and freed with it.
  SondeGraphique* g1_ = nullptr;
  SondeGraphique* g2_ = nullptr;
  SondeFenetre* w1_ = nullptr;
  SondeFenetre* w2_ = nullptr;
};

TEST_F(Messages, PointerCrossingControlsEntersAndLeavesEvenDisabledOnes) {
  // Each probe's own (25, 15) is inside it. The journal must show each probe leaving before the
  // next one enters, the disabled ones included.
  for (TControl* c : std::initializer_list<TControl*>{g1_, g2_, w1_, w2_}) test::Deplace(c, 25, 15);
  test::Deplace(fiche_.get(), 5, 150);
  EXPECT_EQ(journal_.texte(), "g1:entre,g1:sort,g2:entre,g2:sort,w1:entre,w1:sort,w2:entre,w2:sort");
}

TEST_F(Messages, ButtonsReachEnabledControlsOnly) {
  test::Clic(g1_, 5, 6);
  EXPECT_EQ(journal_.actions(), "g1:bas(5,6),g1:capture,g1:clic,g1:haut");
  journal_.vide();
  test::Clic(w1_, 7, 8);
  EXPECT_EQ(journal_.actions(), "w1:bas(7,8),w1:capture,w1:clic,w1:haut");
  // Disabled controls get no button at all.
  journal_.vide();
  test::Clic(g2_, 5, 5);
  test::Clic(w2_, 5, 5);
  test::Clic(w2_, 5, 5, Qt::RightButton);
  EXPECT_EQ(journal_.actions(), "");
  // Nor do the children of a disabled parent.
  auto* panneau = new TPanel(fiche_.get());
  panneau->SetBounds(10, 100, 100, 60);
  panneau->SetParent(fiche_.get());
  auto* g3 = new SondeGraphique(fiche_.get(), journal_, "g3");
  g3->SetBounds(5, 5, 40, 20);
  g3->SetParent(panneau);
  auto* w3 = new SondeFenetre(fiche_.get(), journal_, "w3");
  w3->SetBounds(50, 5, 40, 20);
  w3->SetParent(panneau);
  test::Traite();
  test::Clic(g3, 5, 5);
  test::Clic(w3, 5, 5);
  EXPECT_EQ(journal_.actions(), "g3:bas(5,5),g3:capture,g3:clic,g3:haut,w3:bas(5,5),w3:capture,w3:clic,w3:haut");
  journal_.vide();
  // Only the panel is disabled; g3 and w3 stay enabled themselves and still get nothing.
  panneau->SetEnabled(false);
  test::Clic(g3, 5, 5);
  test::Clic(w3, 5, 5);
  EXPECT_EQ(journal_.actions(), "");
}

TEST_F(Messages, DoubleClicksNeedCsDoubleClicks) {
  struct Cas {
    bool fenetre;
    bool doubles;
    const char* attendu;
  };
  const Cas cas[] = {
      {false, true, "g1:bas(4,4),g1:capture,g1:clic,g1:haut,g1:bas2(4,4),g1:dblclic,g1:capture,g1:haut"},
      {false, false, "g1:bas(4,4),g1:capture,g1:clic,g1:haut,g1:bas(4,4),g1:capture,g1:clic,g1:haut"},
      {true, true, "w1:bas(4,4),w1:capture,w1:clic,w1:haut,w1:bas2(4,4),w1:dblclic,w1:capture,w1:haut"},
      {true, false, "w1:bas(4,4),w1:capture,w1:clic,w1:haut,w1:bas(4,4),w1:capture,w1:clic,w1:haut"},
  };
  for (const Cas& c : cas) {
    // The cast gives both branches of the conditional the same pointer type.
    TControl* cible = c.fenetre ? static_cast<TControl*>(w1_) : g1_;
    TControlStyle style = cible->ControlStyle();
    if (c.doubles) {
      // << adds the flag to the style set and >> removes it. With the flag, the second press
      // arrives as bas2 and gives dblclic instead of a second clic.
      style << csDoubleClicks;
    } else {
      style >> csDoubleClicks;
    }
    cible->SetControlStyle(style);
    journal_.vide();
    test::DoubleClic(cible, 4, 4);
    EXPECT_EQ(journal_.actions(), c.attendu);
  }
}

TEST_F(Messages, ThePressedControlKeepsTheMouseUntilTheRelease) {
  test::Enfonce(g1_, 5, 5);
  // Move reporting is turned on only after the press, so the journal shows just the move made
  // outside.
  g1_->deplacements = true;
  test::Deplace(fiche_.get(), 200, 150);
  test::Relache(fiche_.get(), 200, 150);
  // The moves outside still reach g1 (in its coordinates), it alone hears
  // the pointer leave, no click is given away from it, and the capture ends
  // with the release.
  EXPECT_EQ(journal_.texte(), "g1:entre,g1:bas(5,5),g1:sort,g1:deplace(190,140),g1:capture,g1:haut");
  // The expected deplace(190,140) is the form point (200, 150) minus g1's origin (10, 10).
  EXPECT_FALSE(g1_->MouseCapture());
}

TEST_F(Messages, TheWheelGivesTheSignedDeltaAndBubblesUp) {
  bool versLeBas = false;
  fiche_->OnMouseWheelDown = TMouseWheelUpDownEvent::Of([&](TObject*, TShiftState, TPoint, bool& traite) {
    versLeBas = true;
    traite = true;
  });
  // Both deltas reach w1 with their sign. The negative one is also handed up to the form's
  // wheel-down handler.
  test::Molette(w1_, 10, 10, 120);
  test::Molette(w1_, 10, 10, -240);
  EXPECT_EQ(journal_.actions(), "w1:molette(120),w1:molette(-240)");
  EXPECT_TRUE(versLeBas);
}

TEST_F(Messages, TextChangedOnlyWhenTheTextChanges) {
  w1_->SetText(L"abc");
  // A second SetText with the same text logs nothing; the caption change to "abd" gives the second
  // entry.
  w1_->SetText(L"abc");
  w1_->SetCaption(L"abd");
  g1_->SetCaption(L"x");
  EXPECT_EQ(journal_.actions(), "w1:texte,w1:texte,g1:texte");
}

TEST_F(Messages, ARightClickOpensTheNearestPopupMenu) {
  // (The menu itself is tested with the forms.)
  test::Clic(w1_, 3, 3, Qt::RightButton);
  // A right button gives droit and haut, with no bas and no clic.
  EXPECT_EQ(journal_.actions(), "w1:droit(3,3),w1:haut");
}

}  // namespace
}  // namespace vcl
