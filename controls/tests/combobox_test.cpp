// The combo box with real keys and clicks: completion (case-sensitive
// first, not after Backspace), the arrow keys with and without copying the
// items, the list opening above the field near the screen's bottom, the
// keyboard staying in the field while the list is open, a click on an
// item, a click outside, the selection handler's Sender and read-only use.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/arrowspeedbutton.h"
#include "hurnet/combobox.h"
#include "hurnet/popuplistbox.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class Combos : public AvecFiche {
 protected:
  void TearDown() override {
    Screen->SetSize(0, 0);
    AvecFiche::TearDown();
  }
  SComboBox* combo(const std::vector<std::wstring>& items, int top = 20) {
    auto* c = place(new SComboBox(fiche_.get()), 20, top, 150, 21);
    for (const auto& s : items) c->GetItems()->Add(s);
    return c;
  }
  // The selected run of the field.
  static std::wstring selection(const SCustomEdit* e) {
    return e->SelCount() > 0 ? e->Text().substr(static_cast<std::size_t>(e->SelStart() - 1),
                                                 static_cast<std::size_t>(e->SelCount()))
                             : std::wstring();
  }
  // The middle of row i of the open list.
  static int ligne(int i) { return 4 + i * 15 + 7; }
};

TEST_F(Combos, TypingCompletesFromTheItemsButNotAfterBackspace) {
  auto* c = combo({L"Paris", L"Pau", L"paris-sud"});
  montre();
  c->SetFocus();
  test::Tape(L"P");
  test::Tape(L"a");
  EXPECT_EQ(c->Text(), L"Paris");
  EXPECT_EQ(selection(c), L"ris");
  EXPECT_EQ(c->GetItemIndex(), 0);
  EXPECT_EQ(c->CaretPos(), 3);
  test::Tape(L"u");
  EXPECT_EQ(c->Text(), L"Pau");
  EXPECT_EQ(c->GetItemIndex(), 1);
  test::Touche(Qt::Key_Backspace);
  EXPECT_EQ(c->Text(), L"Pa");
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(selection(c), L"");
}

TEST_F(Combos, TheCaseSensitivePassComesFirstAndAnUnknownTextStaysAsTyped) {
  auto* c = combo({L"Paris", L"pas"});
  int completions = 0;
  c->OnComplete = TNotifyEvent::Of([&](TObject*) { ++completions; });
  montre();
  c->SetFocus();
  test::Tape(L"pa");
  EXPECT_EQ(c->Text(), L"pas");
  EXPECT_EQ(c->GetItemIndex(), 1);
  EXPECT_EQ(c->Cherche(L"PA"), 0);  // ignoring case: the first item
  EXPECT_EQ(c->Cherche(L"xy"), -1);
  c->SetText(L"");
  completions = 0;
  test::Tape(L"Lyon");
  EXPECT_EQ(c->Text(), L"Lyon");
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(completions, 0);
}

TEST_F(Combos, UpOrDownFirstOnlyOpensTheListThenWalksIt) {
  auto* c = combo({L"Lille", L"Lyon", L"Nice"});
  montre();
  c->SetFocus();
  test::Touche(Qt::Key_Down);
  EXPECT_TRUE(c->DroppedDown());
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(c->Text(), L"");
  test::Touche(Qt::Key_Down);
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(c->GetItemIndex(), 1);
  EXPECT_EQ(c->Text(), L"Lyon");
  test::Touche(Qt::Key_Up);
  EXPECT_EQ(c->Text(), L"Lille");
  test::Touche(Qt::Key_Return);
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_EQ(c->Text(), L"Lille");
  test::Touche(Qt::Key_Up);  // closed: opens only
  EXPECT_TRUE(c->DroppedDown());
  EXPECT_EQ(c->GetItemIndex(), 0);
  test::Touche(Qt::Key_Escape);
  EXPECT_FALSE(c->DroppedDown());
}

// Escape closed the list and left the item the arrows had reached: the
// form leaving the field then took it for the clerk's choice. It undoes
// the walk: the item, the text, caret and selection from before the first
// arrow come back, without a completion of the text given back; typing
// ends the walk, and a later Escape undoes only the new one.
TEST_F(Combos, EscapeUndoesTheWalkOfTheArrowKeys) {
  for (const bool copie : {true, false}) {
    SCOPED_TRACE(copie ? "copying the items" : "leaving the text");
    auto* c = combo({L"Lille", L"Lyon", L"Lyons-la-Forêt"}, copie ? 20 : 60);
    c->SetChangeTextWithArrowKeys(copie);
    int changements = 0;
    c->OnChange = TNotifyEvent::Of([&](TObject*) { ++changements; });
    montre();
    c->SetFocus();
    test::Tape(L"Ly");
    EXPECT_EQ(c->Text(), L"Lyon");
    EXPECT_EQ(selection(c), L"on");
    test::Touche(Qt::Key_Backspace);
    test::Touche(Qt::Key_Backspace);
    EXPECT_EQ(c->Text(), L"L");
    c->DropDown();
    changements = 0;
    test::Touche(Qt::Key_Down);
    test::Touche(Qt::Key_Down);
    EXPECT_EQ(c->GetItemIndex(), 1);
    EXPECT_EQ(c->Text(), copie ? L"Lyon" : L"L");
    test::Touche(Qt::Key_Escape);
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(c->Text(), L"L") << "not completed again";
    EXPECT_EQ(c->CaretPos(), 2);
    if (!copie) {
      EXPECT_EQ(changements, 0) << "the text never changed";
    }
    // A walk from a completed text gives back what was typed: the
    // completion it came from goes with it.
    test::Tape(L"y");
    EXPECT_EQ(c->Text(), L"Lyon");
    c->DropDown();
    test::Touche(Qt::Key_Down);
    EXPECT_EQ(c->GetItemIndex(), 2);
    test::Touche(Qt::Key_Escape);
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(c->Text(), L"Ly");
    EXPECT_EQ(selection(c), L"");
    // Escape without a walk changes nothing.
    test::Touche(Qt::Key_Escape);
    EXPECT_EQ(c->GetItemIndex(), -1);
    EXPECT_EQ(c->Text(), L"Ly");
  }
}

// Escape left a completion in place, its item current: the form leaving
// the field then took that item for the clerk's choice. Escape drops the
// completed tail while it is still selected, and the text is what was
// typed; a completion the clerk accepted (the caret moved to its end) or
// a text typed since stays.
TEST_F(Combos, EscapeDropsTheTailOfACompletion) {
  auto* c = combo({L"Lille", L"Lyon", L"Lyons-la-Forêt"});
  montre();
  c->SetFocus();
  test::Tape(L"Ly");
  ASSERT_EQ(c->Text(), L"Lyon");
  ASSERT_EQ(c->GetItemIndex(), 1);
  test::Touche(Qt::Key_Escape);
  EXPECT_EQ(c->Text(), L"Ly");
  EXPECT_EQ(c->GetItemIndex(), -1);
  EXPECT_EQ(selection(c), L"");
  EXPECT_EQ(c->CaretPos(), 3);

  // Accepted: End keeps the whole text, and Escape leaves it.
  c->SetText(L"");
  test::Tape(L"Ly");
  test::Touche(Qt::Key_End);
  test::Touche(Qt::Key_Escape);
  EXPECT_EQ(c->Text(), L"Lyon");
  EXPECT_EQ(c->GetItemIndex(), 1);
  // Typed over the tail: no completion left to drop.
  c->SetText(L"");
  test::Tape(L"Lyx");
  test::Touche(Qt::Key_Escape);
  EXPECT_EQ(c->Text(), L"Lyx");
}

TEST_F(Combos, WithoutCopyingWalkingLeavesTheTextAndEnterCopies) {
  auto* c = combo({L"Lille", L"Lyon"});
  c->SetChangeTextWithArrowKeys(false);
  c->SetAutoComplete(false);
  montre();
  c->SetFocus();
  test::Touche(Qt::Key_Down);
  test::Touche(Qt::Key_Down);
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(c->GetItemIndex(), 1);
  EXPECT_EQ(c->Text(), L"");
  test::Touche(Qt::Key_Return);
  EXPECT_EQ(c->Text(), L"Lyon");
  EXPECT_FALSE(c->DroppedDown());
}

TEST_F(Combos, TheListOpensUnderTheFieldOrAboveItNearTheBottom) {
  auto* haut = combo({L"Lille"}, 20);
  auto* bas = combo({L"Lille"}, 240);
  montre();
  haut->SetFocus();
  test::Touche(Qt::Key_Down);
  SPopupListBox* p = haut->Popup();
  const TPoint sous = haut->ClientToScreen(TPoint(0, 22));
  EXPECT_EQ(p->Left(), sous.X);
  EXPECT_EQ(p->Top(), sous.Y);
  EXPECT_EQ(p->Width(), 200);  // MinPopupWidth over a field of 150
  EXPECT_EQ(p->Height(), 150);
  test::Touche(Qt::Key_Escape);

  Screen->SetSize(800, bas->ClientToScreen(TPoint(0, 0)).Y + 100);
  bas->SetFocus();
  test::Touche(Qt::Key_Down);
  ASSERT_TRUE(bas->DroppedDown());
  const TPoint origine = bas->ClientToScreen(TPoint(0, 0));
  EXPECT_EQ(bas->Popup()->Top(), origine.Y - 1 - 150);
  EXPECT_LT(bas->Popup()->Top() + bas->Popup()->Height(), origine.Y);
}

TEST_F(Combos, TheKeyboardStaysInTheFieldWhileTheListIsOpen) {
  auto* c = combo({L"Lille", L"Lyon", L"Nice"});
  montre();
  c->SetFocus();
  test::Clic(c->Button(), 8, 8);
  ASSERT_TRUE(c->DroppedDown());
  EXPECT_EQ(QApplication::focusWidget(), test::Widget(c));
  test::Clic(c->Button(), 8, 8);  // the arrow closes it again
  test::Traite();
  EXPECT_FALSE(c->DroppedDown());
  test::Clic(c->Button(), 8, 8);
  ASSERT_TRUE(c->DroppedDown());
  test::Clic(c->Popup(), 30, ligne(2));
  EXPECT_EQ(QApplication::focusWidget(), test::Widget(c));
  EXPECT_EQ(c->Text(), L"Nice");
  EXPECT_EQ(c->GetItemIndex(), 2);
  EXPECT_FALSE(c->DroppedDown());
  EXPECT_TRUE(c->Focused());
}

TEST_F(Combos, AClickOutsideTheListClosesIt) {
  auto* c = combo({L"Lille", L"Lyon"});
  montre();
  c->SetFocus();
  test::Touche(Qt::Key_Down);
  ASSERT_TRUE(c->DroppedDown());
  test::Clic(fiche_.get(), 300, 250);
  test::Traite();
  EXPECT_FALSE(c->DroppedDown());
  // A click in the field closes it too.
  test::Touche(Qt::Key_Down);
  ASSERT_TRUE(c->DroppedDown());
  test::Clic(c, 20, 10);
  EXPECT_FALSE(c->DroppedDown());
}

// Empty proposal lists opened as white boxes over the fields below and
// the form's buttons, and stayed until a click elsewhere: an empty list
// never opens, an emptied one closes, Escape closes an open one.
TEST_F(Combos, AnEmptyListStaysClosedAndEscapeClosesAnOpenOne) {
  auto* c = combo({});
  montre();
  c->SetFocus();
  c->DropDown();
  EXPECT_FALSE(c->DroppedDown()) << "asked by a form";
  test::Touche(Qt::Key_Down);
  EXPECT_FALSE(c->DroppedDown()) << "by the arrow key";
  test::Clic(c->Button(), 8, 8);
  EXPECT_FALSE(c->DroppedDown()) << "by the arrow button";
  c->GetItems()->Add(L"Lille");
  c->GetItems()->Add(L"Lyon");
  test::Touche(Qt::Key_Down);
  ASSERT_TRUE(c->DroppedDown());
  test::Touche(Qt::Key_Escape);
  EXPECT_FALSE(c->DroppedDown()) << "Escape";
  c->DropDown();
  ASSERT_TRUE(c->DroppedDown());
  c->GetItems()->Clear();
  test::Traite();
  EXPECT_FALSE(c->DroppedDown()) << "emptied while open";
}

TEST_F(Combos, AFormsSelectionHandlerGetsThePopupAsSender) {
  auto* c = combo({L"Lille", L"Lyon"});
  std::vector<TObject*> envois;
  c->SetOnSelChange(TNotifyEvent::Of([&](TObject* s) { envois.push_back(s); }));
  montre();
  c->SetFocus();
  test::Touche(Qt::Key_Down);
  test::Touche(Qt::Key_Down);
  ASSERT_FALSE(envois.empty());
  for (TObject* s : envois) EXPECT_EQ(s, c->Popup());
  envois.clear();
  test::Clic(c->Popup(), 30, ligne(1));
  ASSERT_FALSE(envois.empty());
  EXPECT_EQ(envois.back(), c->Popup());
  EXPECT_EQ(c->Text(), L"Lyon");
}

TEST_F(Combos, AReadOnlyComboTakesNoTypingButAnItemCanBeChosen) {
  auto* c = combo({L"Lille", L"Lyon"});
  c->SetReadOnly(true);
  montre();
  c->SetFocus();
  test::Tape(L"Ly");
  EXPECT_EQ(c->Text(), L"");
  test::Clic(c->Button(), 8, 8);
  ASSERT_TRUE(c->DroppedDown());
  test::Clic(c->Popup(), 30, ligne(1));
  EXPECT_EQ(c->Text(), L"Lyon");
}

TEST_F(Combos, TheListsColoursAreThePopupsAndTheScrollColoursReachTheButton) {
  auto* c = combo({});
  EXPECT_EQ(c->Button()->Name(), L"button_of_");
  EXPECT_EQ(c->Popup()->Name(), L"popup_list_of_");
  EXPECT_EQ(c->Button()->Way(), wBottom);
  c->SetBorderColor(255);
  EXPECT_EQ(c->GetLBBorderColor(), 255);
  EXPECT_EQ(c->Popup()->BorderColor(), 255);
  EXPECT_EQ(c->BorderColor(), 255);
  c->SetSBTopColor(65280);
  EXPECT_EQ(c->Popup()->SBTopColor(), 65280);
  EXPECT_EQ(c->Button()->TopColor(), 65280);
  c->SetSBPathColor(123);
  EXPECT_EQ(c->GetSBPathColor(), 123);
  EXPECT_EQ(c->TextRect().Right, 150 - 17 - 4);
  c->SetEnabled(false);
  EXPECT_FALSE(c->Button()->Enabled());
  c->SetItemIndex(5);  // no such item: nothing
  EXPECT_EQ(c->GetItemIndex(), -1);
}

TEST_F(Combos, TheFieldAndItsOpenListArePainted) {
  auto* c = combo({L"Lille", L"Lyon", L"Nice"});
  montre();
  c->SetFocus();
  test::Tape(L"Ly");
  test::Touche(Qt::Key_Down);
  const QImage champ = test::Capture(c);
  // The focused field in pale yellow, its border stopping short of the
  // arrow button.
  EXPECT_EQ(test::Pixel(champ, 60, 3), 14024703);
  EXPECT_EQ(test::Pixel(champ, 150 - 17 - 3, 10), 12164479);
  const QImage liste = test::Capture(c->Popup());
  EXPECT_TRUE(hurnet::test::proche(liste, TRect(4, 4 + 15, 100, 4 + 30), 16768959, 8));
  test::EnregistrePng(fiche_.get(), ::testing::TempDir() + "/combobox.png");
  test::EnregistrePng(c->Popup(), ::testing::TempDir() + "/combobox_list.png");
}

}  // namespace
