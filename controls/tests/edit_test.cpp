// The edit: focus by Tab and by double click, keyboard selection, the
// clipboard (the real one), change events of Delete, upper case, length
// limits, read-only and the horizontal scrolling of a long text.
#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QWidget>
#include <QWindow>

#include <string>

#include "Banc.h"
#include "hurnet/edit.h"
#include "vcl/controls/Caret.h"
#include "vcl/forms/Clipboard.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

// Fixture for the edit tests: each edit sits on the form from AvecFiche, and changes_ counts every
// OnChange, so a test zeroes it before a step and then checks how many change events that step
// raised.
class Edits : public AvecFiche {
 protected:
  // The text is set before OnChange is hooked, so the starting text never counts in changes_; all
  // edits share left 20 and height 21, and tests stack them by top.
  SEdit* edit(const std::wstring& texte, int top = 20, int width = 121) {
    auto* e = place(new SEdit(fiche_.get()), 20, top, width, 21);
    e->SetText(texte);
    e->OnChange = TNotifyEvent::Of([this](TObject*) { ++changes_; });
    return e;
  }
  // A key pressed and released while Shift is held, without the Shift
  // press and release that QTest wraps around a key with modifiers.
  void avecMaj(Qt::Key cle, const QString& texte = QString()) {
    // The key events go straight to the form's window with ShiftModifier set and are not marked as
    // auto-repeat, so a Shift held by ToucheEnfoncee stays down across several presses; Traite
    // then handles the queued events before the test reads the edit.
    QWindow* w = test::Widget(fiche_.get())->windowHandle();
    QTest::simulateEvent(w, true, cle, Qt::ShiftModifier, texte, false);
    QTest::simulateEvent(w, false, cle, Qt::ShiftModifier, texte, false);
    test::Traite();
  }
  int changes_ = 0;
};

// SelStart is one-based: on "Lyon" a start of 1 with a count of 4 covers all four letters, and the
// caret at 5 sits after the last one.
TEST_F(Edits, TabSelectsTheWholeTextWithTheCaretAfterIt) {
  auto* premier = edit(L"", 20);
  auto* second = edit(L"Lyon", 60);
  auto* lecture = edit(L"Paris", 100);
  lecture->SetReadOnly(true);
  montre();
  premier->SetFocus();
  test::Touche(Qt::Key_Tab);
  ASSERT_TRUE(second->Focused());
  EXPECT_EQ(second->SelStart(), 1);
  EXPECT_EQ(second->SelCount(), 4);
  EXPECT_EQ(second->CaretPos(), 5);
  // The system caret must belong to the focused edit's handle, with its left bound one pixel left
  // of CaretX.
  EXPECT_EQ(CaretState().Window, second->Handle());
  EXPECT_TRUE(CaretState().Shown);
  EXPECT_EQ(CaretState().Bounds.Left, second->CaretX() - 1);
  // The selection shows in navy with white text.
  EXPECT_TRUE(hurnet::test::proche(test::Capture(second), second->TextRect(), 8388608, 8));

  // The read-only edit takes the focus by Tab too, but selects nothing and shows no caret, so its
  // capture holds no navy selection.
  test::Touche(Qt::Key_Tab);
  ASSERT_TRUE(lecture->Focused());
  EXPECT_EQ(lecture->SelCount(), 0);
  EXPECT_FALSE(CaretState().Shown);
  EXPECT_FALSE(hurnet::test::proche(test::Capture(lecture), lecture->TextRect(), 8388608, 8));
}

TEST_F(Edits, ADoubleClickSelectsAllWithoutMovingTheCaret) {
  auto* e = edit(L"Marseille");
  montre();
  test::Clic(e, 12, 10);
  // The single click puts the caret inside "Marseille" (below 10); the double click must then
  // select all nine letters and leave that caret where it was.
  const int caret = e->CaretPos();
  ASSERT_LT(caret, 10);
  test::DoubleClic(e, 12, 10);
  EXPECT_EQ(e->SelStart(), 1);
  EXPECT_EQ(e->SelCount(), 9);
  EXPECT_EQ(e->CaretPos(), caret);
}

TEST_F(Edits, ShiftLeftTwiceFromFiveSelectsTwoAndLeftClearsIt) {
  auto* e = edit(L"abcdefgh");
  montre();
  e->SetFocus();
  test::Touche(Qt::Key_Home);
  for (int i = 0; i < 4; ++i) test::Touche(Qt::Key_Right);
  // Home then four Right moves take the caret from 1 to 5; two Shift+Left then select "cd",
  // starting at 3 with the caret at that start, and a plain Left drops the selection and moves on
  // to 2.
  ASSERT_EQ(e->CaretPos(), 5);
  test::ToucheEnfoncee(Qt::Key_Shift, Qt::ShiftModifier);
  avecMaj(Qt::Key_Left);
  avecMaj(Qt::Key_Left);
  test::ToucheRelachee(Qt::Key_Shift);
  EXPECT_EQ(e->SelStart(), 3);
  EXPECT_EQ(e->SelCount(), 2);
  EXPECT_EQ(e->CaretPos(), 3);
  test::Touche(Qt::Key_Left);
  EXPECT_EQ(e->SelCount(), 0);
  EXPECT_EQ(e->CaretPos(), 2);
}

TEST_F(Edits, CapitalsTypedWithShiftHeldLeaveNoSelection) {
  auto* e = edit(L"");
  montre();
  e->SetFocus();
  test::ToucheEnfoncee(Qt::Key_Shift, Qt::ShiftModifier);
  avecMaj(Qt::Key_A, QStringLiteral("A"));
  avecMaj(Qt::Key_B, QStringLiteral("B"));
  test::ToucheRelachee(Qt::Key_Shift);
  EXPECT_EQ(e->Text(), L"AB");
  EXPECT_EQ(e->SelCount(), 0);
}

// With the caret at the end and nothing selected, Ctrl+C still writes the empty text over "avant".
TEST_F(Edits, CopyPutsTheSelectionOrTheEmptyTextButNothingFromAPassword) {
  auto* e = edit(L"secret");
  montre();
  e->SetFocus();
  test::Touche(Qt::Key_End);
  Clipboard()->SetAsText(L"avant");
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), L"");

  e->SelectAll();
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), L"secret");

  // Once a password character is set, copy and cut both leave "avant" on the clipboard.
  e->SetPasswordChar(L'*');
  Clipboard()->SetAsText(L"avant");
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  test::Touche(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), L"avant");
  EXPECT_EQ(e->Text(), L"");  // cut still removes the selection
  // Ctrl+arrows jump to the ends of a password.
  e->SetText(L"un deux trois");
  test::Touche(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 14);
  test::Touche(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 1);
}

// Word starts here are after the double space: Ctrl+Right goes from 1 to 5 ("deux") and then to 10
// ("trois"); Ctrl+Left walks back the same stops.
TEST_F(Edits, CtrlArrowsMoveByWords) {
  auto* e = edit(L"un  deux trois");
  montre();
  e->SetFocus();
  test::Touche(Qt::Key_Home);
  test::Touche(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 5);
  test::Touche(Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 10);
  test::Touche(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 5);
  test::Touche(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(e->CaretPos(), 1);
}

// Delete at the end leaves "abc" yet raises one OnChange; Backspace then removes "c" and brings
// the count to 2.
TEST_F(Edits, DeleteAtTheEndRemovesNothingButRaisesOnChange) {
  auto* e = edit(L"abc");
  montre();
  e->SetFocus();
  test::Touche(Qt::Key_End);
  changes_ = 0;
  test::Touche(Qt::Key_Delete);
  EXPECT_EQ(e->Text(), L"abc");
  EXPECT_EQ(changes_, 1);
  test::Touche(Qt::Key_Backspace);
  EXPECT_EQ(e->Text(), L"ab");
  EXPECT_EQ(changes_, 2);
}

TEST_F(Edits, MajusculeTurnsPastedAndAccentedLettersUpperCase) {
  auto* e = edit(L"");
  e->SetMajuscule(true);
  montre();
  e->SetFocus();
  Clipboard()->SetAsText(L"abc");
  test::Touche(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(e->Text(), L"ABC");
  // The accented letters and the ligature must come out as their capitals, so the upper-casing
  // reaches beyond ASCII.
  e->Insert(L"\u00e9t\u00e9 \u00e7a \u0153");
  EXPECT_EQ(e->Text(), L"ABC\u00c9T\u00c9 \u00c7A \u0152");
}

TEST_F(Edits, AKeyPressHandlerThatReturnsAControlCharacterSkipsTheKey) {
  auto* e = edit(L"");
  e->OnKeyPress = SOnKeyPress::Of([](TObject*, wchar_t& k) {
    // Setting the key to 0 makes the edit drop it, and Insert passes each character through this
    // handler, so "a-b-c" becomes "abc".
    if (k == L'-') k = 0;
  });
  e->Insert(L"a-b-c");
  EXPECT_EQ(e->Text(), L"abc");
}

TEST_F(Edits, AFullOrReadOnlyEditKeepsItsText) {
  struct Cas {
    const wchar_t* nom;
    int maxLength;
    bool readOnly;
    const wchar_t* attendu;
  };
  // A full edit (MaxLength 3 on "abc") and a read-only one refuse both the typed "x" and the
  // pasted "y"; only the free one appends both.
  for (const Cas& c : {Cas{L"plein", 3, false, L"abc"}, Cas{L"lecture", 10, true, L"abc"},
                       Cas{L"libre", 10, false, L"abcxy"}}) {
    Clipboard()->SetAsText(L"y");
    auto* e = edit(L"abc");
    e->SetMaxLength(c.maxLength);
    e->SetReadOnly(c.readOnly);
    montre();
    e->SetFocus();
    test::Touche(Qt::Key_End);
    changes_ = 0;
    test::Tape(L"x");
    test::Touche(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->Text(), std::wstring(c.attendu)) << c.nom;
    // Each pass deletes its edit so the next case's edit is alone at the same place on the form.
    delete e;
  }
}

TEST_F(Edits, MaxLengthCutsTheText) {
  auto* e = edit(L"abcdef");
  changes_ = 0;
  // Shortening below the text's length cuts "abcdef" to "abc" and raises exactly one OnChange.
  e->SetMaxLength(3);
  EXPECT_EQ(e->Text(), L"abc");
  EXPECT_EQ(changes_, 1);
  // A negative limit is ignored and the old one of 3 stays; a later SetText is cut to that limit,
  // and a limit above 65535 is clamped to it.
  e->SetMaxLength(-1);
  EXPECT_EQ(e->MaxLength(), 3);
  e->SetText(L"wxyz");
  EXPECT_EQ(e->Text(), L"wxy");
  e->SetMaxLength(100000);
  EXPECT_EQ(e->MaxLength(), 65535);
}

TEST_F(Edits, TypingReplacesTheSelection) {
  auto* e = edit(L"Lyon");
  montre();
  e->SetFocus();  // selects everything
  test::Tape(L"Nice");
  EXPECT_EQ(e->Text(), L"Nice");
  EXPECT_EQ(e->CaretPos(), 5);
}

// After Home nothing is selected; Ctrl+A then selects the 13 characters from 1 with the caret at
// 14 and raises no OnChange.
TEST_F(Edits, CtrlASelectsTheWholeTextWithTheCaretAfterIt) {
  auto* e = edit(L"Saint-Etienne");
  montre();
  e->SetFocus();
  test::Touche(Qt::Key_Home);
  ASSERT_EQ(e->SelCount(), 0);
  test::Touche(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(e->Text(), L"Saint-Etienne");
  EXPECT_EQ(e->SelStart(), 1);
  EXPECT_EQ(e->SelCount(), 13);
  EXPECT_EQ(e->CaretPos(), 14);
  EXPECT_EQ(changes_, 0);
  EXPECT_TRUE(hurnet::test::proche(test::Capture(e), e->TextRect(), 8388608, 8));
  // Then what is typed replaces it all, and Ctrl+C copies it all.
  test::Touche(Qt::Key_A, Qt::ControlModifier);
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), L"Saint-Etienne");
  test::Tape(L"Lyon");
  EXPECT_EQ(e->Text(), L"Lyon");
  EXPECT_EQ(e->CaretPos(), 5);
  // An empty edit has nothing to select.
  e->Clear();
  test::Touche(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(e->SelCount(), 0);
  EXPECT_EQ(e->CaretPos(), 1);
}

// With the pinned Liberation Sans 8: a 60-pixel edit shows about ten
// digits of "0123456789012345678901234".
TEST_F(Edits, ALongTextScrollsWithTheCaretOnTheRightOrLeftEdge) {
  // The focus puts the caret after the 25th digit, at 26, on the right edge of the text area, so
  // the view has to scroll and start past the first character.
  auto* e = edit(L"0123456789012345678901234", 20, 60);
  montre();
  e->SetFocus();
  EXPECT_EQ(e->CaretPos(), 26);
  EXPECT_EQ(e->CaretX(), e->TextRect().Right);
  EXPECT_GT(e->FirstVisible(), 1);
  EXPECT_LE(e->TextOffset(), 0);
  // Kept so the Left press below can show that moving within the view does not scroll.
  const int premier = e->FirstVisible();
  // Ten digits (61 px) from the 16th, the first cut by 6 px.
  EXPECT_EQ(e->FirstVisible(), 16);
  EXPECT_EQ(e->VisibleCount(), 10);
  EXPECT_EQ(e->TextOffset(), -6);
  // Back left within the view: no scroll.
  test::Touche(Qt::Key_Left);
  EXPECT_EQ(e->FirstVisible(), premier);
  EXPECT_LT(e->CaretX(), e->TextRect().Right);
  // Home: the caret on the left edge, the text from its start.
  test::Touche(Qt::Key_Home);
  EXPECT_EQ(e->FirstVisible(), 1);
  EXPECT_EQ(e->TextOffset(), 0);
  EXPECT_EQ(e->CaretX(), e->TextRect().Left);
  // The mouse under the left edge gives the first drawn character.
  EXPECT_EQ(e->PixelToPos(0, 5), 1);
}

TEST_F(Edits, AnEmptyEditShowsItsPlaceholderInSilver) {
  auto* e = edit(L"");
  e->SetFiligrane(L"Rechercher");
  montre();
  // While empty, any pixel maps to position 1 and the placeholder shows in silver; one typed
  // character removes it.
  EXPECT_EQ(e->PixelToPos(50, 5), 1);
  EXPECT_TRUE(hurnet::test::proche(test::Capture(e), {3, 3, 100, 18}, 12632256, 12));
  e->SetText(L"x");
  EXPECT_FALSE(hurnet::test::proche(test::Capture(e), {3, 3, 100, 18}, 12632256, 12));
  test::EnregistrePng(e, ::testing::TempDir() + "/edit.png");
}

}  // namespace
