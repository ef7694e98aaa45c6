// Keys from real Qt key events: handlers that change or drop the key,
// KeyPreview, the characters (Ctrl+C gives 3), the dialog keys (Tab order,
// arrows kept by WM_GETDLGCODE or moving the focus, Enter and Escape on the
// default and cancel buttons).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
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
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets a fresh borderless 400 x 300 form; probes made by sonde all write their key,
// character, release and focus events into the one shared journal, which each test empties before
// its checks.
class Clavier : public test::TestVcl {
 protected:
  void SetUp() override {
    fiche_ = std::make_unique<TForm>(nullptr);
    fiche_->SetBorderStyle(bsNone);
    fiche_->SetBounds(50, 50, 400, 300);
  }
  // The form goes before the base TearDown, so its probes are freed while the test environment
  // still exists.
  void TearDown() override {
    fiche_.reset();
    test::TestVcl::TearDown();
  }
  SondeFenetre* sonde(TWinControl* parent, const std::string& nom, int x, int y) {
    auto* s = new SondeFenetre(fiche_.get(), journal_, nom);
    // The name is copied one char at a time into a wide string, so probe names should stay plain
    // ASCII.
    s->SetName(std::wstring(nom.begin(), nom.end()));
    s->SetBounds(x, y, 40, 20);
    s->SetParent(parent);
    return s;
  }
  // Processing events after Show lets the first control in tab order take the focus before any key
  // is typed.
  void montre() {
    fiche_->Show();
    test::Traite();
  }
  Journal journal_;
  std::unique_ptr<TForm> fiche_;
};

TEST_F(Clavier, HandlersChangeOrDropTheKeyByReference) {
  struct Cas {
    const char* nom;
    bool apercu;
    std::function<void(WORD&)> surToucheFiche;
    std::function<void(wchar_t&)> surCaractereFiche;
    const char* attendu;
  };
  // Typing "a" gives key code 65 and character 97: a key changed to 'B' reads 66, yet the release
  // stays 65 because only OnKeyDown is handled; without KeyPreview the form's handler never runs.
  const Cas cas[] = {
      {"sans aperçu", false, [](WORD& k) { k = 'B'; }, nullptr, "w:touche65,w:car97,w:relache65"},
      {"touche changée", true, [](WORD& k) { k = 'B'; }, nullptr, "w:touche66,w:car97,w:relache65"},
      {"touche supprimée", true, [](WORD& k) { k = 0; }, nullptr, "w:car97,w:relache65"},
      {"caractère changé", true, nullptr, [](wchar_t& c) { c = L'z'; }, "w:touche65,w:car122,w:relache65"},
      {"caractère supprimé", true, nullptr, [](wchar_t& c) { c = 0; }, "w:touche65,w:relache65"},
  };
  SondeFenetre* w = sonde(fiche_.get(), "w", 10, 10);
  montre();
  ASSERT_TRUE(w->Focused());
  for (const Cas& c : cas) {
    fiche_->SetKeyPreview(c.apercu);
    // The lambdas hold a reference to the current case, which stays valid because cas outlives the
    // loop and each pass replaces both handlers.
    fiche_->OnKeyDown = TKeyEvent::Of([&c](TObject*, WORD& k, TShiftState) {
      if (c.surToucheFiche) c.surToucheFiche(k);
    });
    fiche_->OnKeyPress = TKeyPressEvent::Of([&c](TObject*, wchar_t& k) {
      if (c.surCaractereFiche) c.surCaractereFiche(k);
    });
    journal_.vide();
    test::Tape(L"a");
    EXPECT_EQ(journal_.actions(), c.attendu) << c.nom;
  }
}

TEST_F(Clavier, CtrlLettersGiveControlCharactersAndEditingKeysGiveNone) {
  struct Cas {
    int cle;
    Qt::KeyboardModifiers modificateurs;
    const char* present;
    const char* absent;
  };
  // Ctrl with a letter gives its code minus 64: C is 67, so the character is 3 and not 99; V is
  // 86, giving 22. Backspace gives character 8, while Delete and Home give none.
  const Cas cas[] = {
      {Qt::Key_C, Qt::ControlModifier, "w:touche67+ctrl,w:car3", "car99"},
      {Qt::Key_V, Qt::ControlModifier, "w:touche86+ctrl,w:car22", "car118"},
      {Qt::Key_Backspace, Qt::NoModifier, "w:touche8,w:car8", nullptr},
      {Qt::Key_Delete, Qt::NoModifier, "w:touche46,w:relache46", "car"},
      {Qt::Key_Home, Qt::ShiftModifier, "w:touche36+maj", "car"},
  };
  sonde(fiche_.get(), "w", 10, 10);
  montre();
  for (const Cas& c : cas) {
    journal_.vide();
    test::Touche(c.cle, c.modificateurs);
    EXPECT_THAT(journal_.actions(), HasSubstr(c.present));
    if (c.absent != nullptr) {
      EXPECT_THAT(journal_.actions(), Not(HasSubstr(c.absent)));
    }
  }
}

// With KeyPreview on, the form's OnKeyPress sees Enter as 13 and Escape as 27 when no button
// claims them.
TEST_F(Clavier, EnterAndEscapeReachTheFormThroughKeyPreview) {
  sonde(fiche_.get(), "w", 10, 10);
  std::vector<int> vus;
  fiche_->SetKeyPreview(true);
  fiche_->OnKeyPress = TKeyPressEvent::Of([&vus](TObject*, wchar_t& k) { vus.push_back(k); });
  montre();
  test::Touche(Qt::Key_Return);
  test::Touche(Qt::Key_Escape);
  EXPECT_EQ(vus, (std::vector<int>{13, 27}));
}

TEST_F(Clavier, TabFollowsTabOrderDepthFirstAndSkipsWhatCannotTakeTheFocus) {
  auto* panneau = new TPanel(fiche_.get());
  panneau->SetBounds(0, 0, 200, 100);
  panneau->SetParent(fiche_.get());
  SondeFenetre* a = sonde(panneau, "a", 10, 10);
  sonde(panneau, "b", 60, 10);
  SondeFenetre* c = sonde(fiche_.get(), "c", 10, 150);
  // d has no TabStop, e is disabled and f is hidden, so Tab cycles through a, b and c only.
  sonde(fiche_.get(), "d", 60, 150)->SetTabStop(false);
  sonde(fiche_.get(), "e", 110, 150)->SetEnabled(false);
  sonde(fiche_.get(), "f", 160, 150)->Hide();
  montre();
  // The first control in tab order gets the focus at the show.
  EXPECT_EQ(journal_.actions(), "a:entree");
  struct Pas {
    Qt::KeyboardModifiers modificateurs;
    const char* attendu;
  };
  // The key's release goes to the control that has the focus by then.
  const Pas pas[] = {
      {Qt::NoModifier, "a:sortie,b:entree,b:relache9"},
      {Qt::NoModifier, "b:sortie,c:entree,c:relache9"},
      {Qt::NoModifier, "c:sortie,a:entree,a:relache9"},  // around
      {Qt::ShiftModifier, "a:touche16+maj,a:sortie,c:entree,c:relache9,c:relache16"},
  };
  // Shift's own key down (16) lands on a before Tab moves the focus, so c hears both releases.
  for (const Pas& p : pas) {
    journal_.vide();
    test::Touche(Qt::Key_Tab, p.modificateurs);
    EXPECT_EQ(journal_.actions(), p.attendu);
  }
  // Moving c first in the form's order: c, then the panel's a and b.
  c->SetTabOrder(0);
  // With c first, the cycle from a reads a, b, c, a, the same sequence as before.
  a->SetFocus();
  journal_.vide();
  test::Touche(Qt::Key_Tab);
  test::Touche(Qt::Key_Tab);
  test::Touche(Qt::Key_Tab);
  EXPECT_EQ(journal_.actions(),
            "a:sortie,b:entree,b:relache9,b:sortie,c:entree,c:relache9,c:sortie,a:entree,a:relache9");
}

TEST_F(Clavier, ArrowsStayWithControlsThatWantThemAndElseMoveAmongSiblings) {
  SondeFenetre* a = sonde(fiche_.get(), "a", 10, 10);
  SondeFenetre* b = sonde(fiche_.get(), "b", 60, 10);
  sonde(fiche_.get(), "c", 110, 10)->SetTabStop(false);
  // Only a answers WM_GETDLGCODE with DLGC_WANTARROWS, so only a receives the Right key down.
  a->codeDialogue = zylwin::DLGC_WANTARROWS;
  montre();
  journal_.vide();
  test::Touche(Qt::Key_Right);
  EXPECT_EQ(journal_.actions(), "a:touche39,a:relache39");
  b->SetFocus();
  journal_.vide();
  // b does not want arrows: the focus moves among its siblings, TabStop or
  // not, and b hears no key down.
  test::Touche(Qt::Key_Right);
  EXPECT_EQ(journal_.actions(), "b:sortie,c:entree,c:relache39");
  test::Touche(Qt::Key_Left);
  EXPECT_THAT(journal_.actions(), HasSubstr("c:sortie,b:entree"));
}

TEST_F(Clavier, EnterAndEscapeClickTheDefaultAndCancelButtons) {
  SondeFenetre* w = sonde(fiche_.get(), "w", 10, 10);
  auto* ok = new TButton(fiche_.get());
  ok->SetDefault(true);
  ok->SetBounds(10, 100, 75, 25);
  ok->SetParent(fiche_.get());
  auto* annuler = new TButton(fiche_.get());
  annuler->SetCancel(true);
  annuler->SetBounds(100, 100, 75, 25);
  annuler->SetParent(fiche_.get());
  std::vector<std::string> clics;
  ok->OnClick = TNotifyEvent::Of([&clics](TObject*) { clics.push_back("ok"); });
  annuler->OnClick = TNotifyEvent::Of([&clics](TObject*) { clics.push_back("annuler"); });
  bool formeVoitEntree = false;
  fiche_->SetKeyPreview(true);
  // KeyPreview is on, yet this must stay false: the buttons take Enter before the form's
  // OnKeyPress can see it.
  fiche_->OnKeyPress = TKeyPressEvent::Of([&](TObject*, wchar_t& k) { formeVoitEntree |= k == 13; });
  montre();
  ASSERT_TRUE(w->Focused());
  // With the probe focused, Enter clicks the default button ok and Escape clicks the cancel button
  // annuler.
  test::Touche(Qt::Key_Return);
  test::Touche(Qt::Key_Escape);
  // A focused button takes Enter itself; the space bar clicks it too.
  annuler->SetFocus();
  test::Touche(Qt::Key_Return);
  test::Touche(Qt::Key_Space);
  EXPECT_EQ(clics, (std::vector<std::string>{"ok", "annuler", "annuler", "annuler"}));
  EXPECT_FALSE(formeVoitEntree);
}

TEST_F(Clavier, AClickGivesTheFocusOnlyWhereTheControlTakesIt) {
  SondeFenetre* a = sonde(fiche_.get(), "a", 10, 10);
  SondeFenetre* b = sonde(fiche_.get(), "b", 60, 10);
  SondeFenetre* c = sonde(fiche_.get(), "c", 110, 10);
  b->prendFocusAuClic = true;
  montre();
  // c does not take the focus on a click, so it stays on a, which got it at the show; only b, with
  // prendFocusAuClic set, takes it.
  test::Clic(c, 5, 5);
  EXPECT_TRUE(a->Focused());
  test::Clic(b, 5, 5);
  EXPECT_TRUE(b->Focused());
  // Disabling the focused control moves the focus on.
  b->SetEnabled(false);
  // Disabling b hands the focus to c, the next sibling in tab order.
  EXPECT_TRUE(c->Focused());
}

}  // namespace
}  // namespace vcl
