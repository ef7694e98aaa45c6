// The list boxes: the scroll bar on demand and its steps, the selection
// rules of clicks and keys in single and multi mode, the wheel, the copy
// shortcut, Unique, owner drawing, the colour list, the popup list and
// the list view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/colorlistbox.h"
#include "hurnet/edit.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/popuplistbox.h"
#include "hurnet/scrollbar.h"
#include "vcl/forms/Clipboard.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

// Each forty pixels wide in the pinned face at the list view's size 8.
constexpr const wchar_t* kValence = L"Valence";
// Used with kValence in TheListViewWrapsItsThirdItem. That test asserts the 40-pixel widths first,
// so a change of face fails on that assert rather than as a wrong wrap.
constexpr const wchar_t* kAlencon = L"Alen\u00e7on";

// Builds list boxes on the form given by AvecFiche, and counts each OnSelChange notification of
// every list it builds in selections_.
class Listes : public AvecFiche {
 protected:
  // A list whose content area is 100 pixels high (108 - 4 - 4), with
  // `n` items "0" … "n-1".
  SListBox* liste(int n, bool multi = false) {
    // The 108-pixel height leaves 100 pixels of content after the 4-pixel insets. The 121-pixel
    // width is what the BorderRect checks start from.
    auto* l = place(new SListBox(fiche_.get()), 20, 20, 121, 108);
    // The mode is set before any item is added, so the items never meet a change of mode.
    l->SetMultiSelect(multi);
    for (int i = 0; i < n; ++i) l->GetItems()->Add(std::to_wstring(i));
    l->OnSelChange = TNotifyEvent::Of([this](TObject*) { ++selections_; });
    return l;
  }
  // Joins the indices in the order Selection() yields them, e.g. {2, 4, 5} gives "245". Digit
  // strings stay readable only while every index is below 10, which holds wherever a non-empty
  // result is compared.
  static std::string selection(const SListControl* l) {
    std::string s;
    for (int i : l->Selection()) s += std::to_string(i);
    return s;
  }
  // The middle of row i of an unscrolled list, in client pixels.
  static int ligne(int i) { return 4 + i * 15 + 7; }
  int selections_ = 0;
};

TEST_F(Listes, TenRowsOfFifteenGetABarThatFollowsTheItems) {
  auto* l = liste(10);
  // Every number below derives from this 100-pixel page, so the test stops here if it differs.
  ASSERT_EQ(l->ContentRect().Bottom - l->ContentRect().Top, 100);
  SScrollBar* b = l->ScrollBar();
  ASSERT_NE(b, nullptr);
  // Ten rows of 15 make 150 pixels; minus the 100-pixel page that leaves 50.
  EXPECT_EQ(b->Max(), 50);
  EXPECT_EQ(b->PageSize(), 100);
  EXPECT_EQ(b->SmallChange(), 15);
  // One page minus one row: 100 - 15 = 85.
  EXPECT_EQ(b->LargeChange(), 85);
  // With the bar shown the border's right edge moves in to 121 - 17 - 3 = 101.
  EXPECT_EQ(l->BorderRect().Right, 121 - 17 - 3);
  l->GetItems()->Add(L"10");
  // Eleven rows make 165 pixels, 165 - 100 = 65, so the bar's range follows each added item.
  EXPECT_EQ(l->ScrollBar()->Max(), 65);
  l->GetItems()->Clear();
  // With no items the bar is removed outright, and the border's right edge goes back to 120.
  EXPECT_EQ(l->ScrollBar(), nullptr);
  EXPECT_EQ(l->BorderRect().Right, 120);
}

TEST_F(Listes, SingleSelectionFollowsTheClick) {
  auto* l = liste(6);
  montre();
  // ligne(3) = 4 + 45 + 7 = 56, the middle of row 3; the later click on row 5 replaces it.
  test::Clic(l, 30, ligne(3));
  test::Clic(l, 30, ligne(5));
  EXPECT_EQ(l->ItemIndex(), 5);
  EXPECT_EQ(selection(l), "5");
  EXPECT_EQ(l->SelectedCount(), 1);
  EXPECT_TRUE(l->Focused());
  // The current item and the selection are kept apart: clearing ItemIndex leaves "5" selected.
  l->SetItemIndex(-1);
  EXPECT_EQ(l->ItemIndex(), -1);
  EXPECT_EQ(selection(l), "5");
  // Six rows end at 4 + 6 * 15 = 94, so y = 100 hits no row and the current item stays -1.
  test::Clic(l, 30, 100);  // below the last row: ignored
  EXPECT_EQ(l->ItemIndex(), -1);
  test::Clic(l, 30, 4);  // the content's first pixel row
  EXPECT_EQ(l->ItemIndex(), 0);
}

TEST_F(Listes, MultiSelectionByClickShiftCtrlEscapeAndA) {
  auto* l = liste(8, true);
  montre();
  struct Pas {
    const char* geste;
    int ligne;
    Qt::KeyboardModifiers mod;
    int touche;  // 0: a click on the row
    const char* attendu;
    int courant;
  };
  // Shift+click selects 2 through 5 from the anchor and leaves the current item on 2. Ctrl+click
  // toggles 3 off. Escape empties the selection and clears the current item. A selects all and
  // makes the last item current. Up, Home and Down then collapse the selection to the single item
  // they reach.
  const std::vector<Pas> pas = {
      {"clic 2", 2, Qt::NoModifier, 0, "2", 2},
      {"maj+clic 5", 5, Qt::ShiftModifier, 0, "2345", 2},
      {"ctrl+clic 3", 3, Qt::ControlModifier, 0, "245", 2},
      {"echap", 0, Qt::NoModifier, Qt::Key_Escape, "", -1},
      {"A", 0, Qt::NoModifier, Qt::Key_A, "01234567", 7},
      {"haut", 0, Qt::NoModifier, Qt::Key_Up, "6", 6},
      {"debut", 0, Qt::NoModifier, Qt::Key_Home, "0", 0},
      {"bas", 0, Qt::NoModifier, Qt::Key_Down, "1", 1},
  };
  for (const Pas& p : pas) {
    if (p.touche == 0) {
      // A zero key means the step is a click in the middle of its row, with the step's modifiers
      // held.
      test::Clic(l, 30, ligne(p.ligne), Qt::LeftButton, p.mod);
    } else {
      test::Touche(p.touche, p.mod);
    }
    EXPECT_EQ(selection(l), p.attendu) << p.geste;
    EXPECT_EQ(l->ItemIndex(), p.courant) << p.geste;
  }
}

TEST_F(Listes, KeysInASingleSelectionList) {
  auto* l = liste(20);
  montre();
  l->SetFocus();
  test::Touche(Qt::Key_A);  // single selection: nothing
  EXPECT_EQ(l->ItemIndex(), -1);
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(l->ItemIndex(), 0);
  // Page Down moves 100 / 15 = 6 rows, from 0 to 6. The view then puts row 6's bottom at its own
  // bottom: 7 * 15 - 100 = 5.
  test::Touche(Qt::Key_PageDown);  // 100 / 15 = 6 rows
  EXPECT_EQ(l->ItemIndex(), 6);
  EXPECT_EQ(l->ScrollBar()->Position(), 7 * 15 - 100);
  test::Touche(Qt::Key_End);
  EXPECT_EQ(l->ItemIndex(), 19);
  // Twenty rows make 300 pixels, so the last position is 300 - 100 = 200.
  EXPECT_EQ(l->ScrollBar()->Position(), 200);
  test::Touche(Qt::Key_Home);
  EXPECT_EQ(l->ItemIndex(), 0);
  EXPECT_EQ(l->ScrollBar()->Position(), 0);
  // Escape clears both the current item and the selection in single mode too.
  test::Touche(Qt::Key_Escape);
  EXPECT_EQ(l->ItemIndex(), -1);
  EXPECT_EQ(selection(l), "");
}

TEST_F(Listes, TheWheelScrollsWithoutMovingTheCurrentItem) {
  auto* l = liste(20);
  montre();
  l->SetItemIndex(2);
  // Each wheel notch of -120 scrolls down by one SmallChange of 15 pixels, and +120 scrolls back
  // up.
  test::Molette(l, 30, 30, -120);
  EXPECT_EQ(l->ScrollBar()->Position(), 15);
  test::Molette(l, 30, 30, -120);
  EXPECT_EQ(l->ScrollBar()->Position(), 30);
  test::Molette(l, 30, 30, 120);
  EXPECT_EQ(l->ScrollBar()->Position(), 15);
  EXPECT_EQ(l->ItemIndex(), 2);
  // A click now lands on the row scrolled into its place.
  test::Clic(l, 30, ligne(0));
  // With the view scrolled by 15, row 0's middle at 11 now covers content pixel 26, which is row
  // 1.
  EXPECT_EQ(l->ItemIndex(), 1);
}

TEST_F(Listes, CtrlCCopiesTheCurrentItemOrNothing) {
  auto* l = liste(0);
  montre();
  l->SetFocus();
  // Seeding the clipboard lets an unchanged "avant" prove that no copy took place.
  Clipboard()->SetAsText(L"avant");
  test::Touche(Qt::Key_C, Qt::ControlModifier);  // empty list: nothing, no error
  EXPECT_EQ(Clipboard()->AsText(), L"avant");
  l->GetItems()->Add(L"Lyon");
  l->GetItems()->Add(L"Nice");
  test::Touche(Qt::Key_C, Qt::ControlModifier);  // no current item
  EXPECT_EQ(Clipboard()->AsText(), L"avant");
  l->SetItemIndex(1);
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->AsText(), L"Nice");
  int copies = 0;
  // With OnCopy set the handler runs instead of the copy, so the clipboard keeps "avant".
  l->OnCopy = TNotifyEvent::Of([&](TObject*) { ++copies; });
  Clipboard()->SetAsText(L"avant");
  test::Touche(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(Clipboard()->AsText(), L"avant");
}

TEST_F(Listes, UniqueSortsAndDropsRepeats) {
  auto* l = liste(0);
  for (const wchar_t* s : {L"b", L"a", L"b", L"c"}) l->GetItems()->Add(s);
  l->Unique();
  // b, a, b, c become a, b, c. Text ends every line, the last one included, with CR LF.
  EXPECT_EQ(l->GetItems()->Text(), L"a\r\nb\r\nc\r\n");
}

TEST_F(Listes, ItemsChangesEmptyTheSelection) {
  auto* l = liste(5);
  int changes = 0;
  l->OnItemsChanged = TNotifyEvent::Of([&](TObject*) { ++changes; });
  l->SetItemIndex(3);
  // Any change to Items resets the current item to -1, empties the selection and fires
  // OnItemsChanged once.
  l->GetItems()->Add(L"x");
  EXPECT_EQ(l->ItemIndex(), -1);
  EXPECT_EQ(selection(l), "");
  EXPECT_EQ(changes, 1);
}

TEST_F(Listes, OwnerDrawingGetsOneBitmapAndTheSelectedFlag) {
  auto* l = liste(4);
  l->SetItemIndex(2);
  std::vector<TBitmap*> bitmaps;
  std::string etats;
  l->OnDrawItem = SOnDrawItem::Of([&](TObject*, TBitmap* b, int i, SOwnerDrawState& e) {
    bitmaps.push_back(b);
    etats += std::to_string(i) + (e.Selected ? "S" : "-");
    // Distinct fills for selected and unselected rows let the capture show each bitmap was painted
    // at its row's place.
    b->Canvas()->Brush()->SetColor(e.Selected ? 255 : 65280);
    b->Canvas()->FillRect(TRect(0, 0, b->Width(), b->Height()));
  });
  montre();
  const QImage image = test::Capture(l);
  ASSERT_EQ(bitmaps.size(), 4u);
  // One bitmap is reused for every row, so a handler must not keep it between calls.
  for (TBitmap* b : bitmaps) EXPECT_EQ(b, bitmaps.front());
  EXPECT_EQ(etats, "0-1-2S3-");
  EXPECT_EQ(test::Pixel(image, 10, ligne(2)), 255);
  EXPECT_EQ(test::Pixel(image, 10, ligne(1)), 65280);
}

TEST_F(Listes, TheSelectedRowShowsItsFadeAndBorder) {
  auto* l = liste(4);
  l->SetItemIndex(1);
  montre();
  // Writes a PNG into the test temp dir for viewing by eye; it checks nothing.
  test::EnregistrePng(l, ::testing::TempDir() + "/listbox.png");
  const QImage image = test::Capture(l);
  // Row 1 starts at 4 + 15 = 19, where its border runs. The fade starts a pixel below, at 20.
  EXPECT_EQ(test::Pixel(image, 50, 4 + 15), 12164479);                 // the row's border
  EXPECT_TRUE(hurnet::test::proche(image, {50, 20, 51, 21}, 16773862, 4));  // the fade's top
  // An unselected row shows FocusColor while the list has the focus and white otherwise.
  EXPECT_EQ(test::Pixel(image, 50, 4 + 7), l->Focused() ? 14024703 : 16777215);  // an unselected row
  EXPECT_TRUE(hurnet::test::proche(image, {7, 19, 40, 33}, 0, 60));  // the text
}

TEST_F(Listes, TheColourListNamesItsColours) {
  auto* l = place(new SColorListBox(fiche_.get()), 20, 20, 121, 97);
  EXPECT_EQ(l->GetItems()->Count(), 19);
  EXPECT_EQ(l->Selected(), 0);
  l->SetSelected(255);
  EXPECT_EQ(l->GetItems()->Strings(l->ItemIndex()), L"Rouge");
  EXPECT_EQ(l->Selected(), 255);
  // A colour with no entry leaves the current item where it was.
  l->SetSelected(1234);  // no such colour: nothing
  EXPECT_EQ(l->GetItems()->Strings(l->ItemIndex()), L"Rouge");
  EXPECT_EQ(l->GetItems()->Strings(17), L"Crème");
  l->SetItemIndex(0);
  montre();
  const QImage image = test::Capture(l);
  // The black swatch of "Noir" (inside its black frame).
  EXPECT_EQ(test::Pixel(image, 4 + 10, 4 + 7), 0);
  test::EnregistrePng(l, ::testing::TempDir() + "/colorlistbox.png");
}

TEST_F(Listes, ThePopupListKeepsTheFocusWhereItWas) {
  auto* e = place(new SEdit(fiche_.get()), 20, 20, 121, 21);
  auto* p = new SPopupListBox(fiche_.get());
  p->SetParent(fiche_.get());
  // A height of 50 is raised to 100 by MinHeight, and a MaxHeight below MinHeight does not lower
  // it.
  p->SetBounds(100, 100, 121, 50);  // grows to MinHeight
  EXPECT_EQ(p->Height(), 100);
  p->SetMaxHeight(80);  // still held up by MinHeight
  EXPECT_EQ(p->Height(), 100);
  p->SetMinHeight(40);
  p->SetMaxHeight(90);
  p->SetMaxHeight(80);
  // Once MinHeight is down to 40, the last MaxHeight of 80 caps the height, and it still caps the
  // later 500.
  EXPECT_EQ(p->Height(), 80);
  p->SetBounds(100, 100, 121, 500);
  EXPECT_EQ(p->Height(), 80);
  for (const wchar_t* s : {L"Lyon", L"Nice", L"Paris"}) p->GetItems()->Add(s);
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(p->TabStop());
  montre();
  e->SetFocus();
  p->SetVisible(true);
  // Runs pending events so the popup is shown and painted before it is clicked.
  test::Traite();
  test::Clic(p, 30, ligne(1));
  EXPECT_EQ(p->ItemIndex(), 1);
  // Clicking the popup selects row 1 yet leaves the focus on the edit.
  EXPECT_TRUE(e->Focused());
  EXPECT_FALSE(p->Focused());
}

TEST_F(Listes, ThePopupListShowsItsSelectionInGrey) {
  auto* p = new SPopupListBox(fiche_.get());
  p->SetParent(fiche_.get());
  p->SetBounds(100, 100, 121, 100);
  for (const wchar_t* s : {L"Lyon", L"Nice", L"Paris"}) p->GetItems()->Add(s);
  p->SetItemIndex(1);
  montre();
  p->SetVisible(true);
  test::Traite();
  const QImage image = test::Capture(p);
  // The selected row 1 spans content rows 19 to 33. It has a grey frame at 19 and a fade ending
  // near y 32.
  EXPECT_EQ(test::Pixel(image, 50, 4 + 15), 12632256);  // the row's frame
  EXPECT_TRUE(hurnet::test::proche(image, {50, 4 + 28, 51, 4 + 29}, 15658734, 4));  // the fade's foot
  EXPECT_EQ(test::Pixel(image, 50, 4 + 7), 16777215);  // an unselected row
  EXPECT_EQ(test::Pixel(image, 50, 0), 12164479);  // the list's frame
}

// ------------------------------------------------------------- list view

class Vues : public Listes {
 protected:
  SListView* vue(int largeur, int hauteur, std::initializer_list<const wchar_t*> items) {
    auto* v = place(new SListView(fiche_.get()), 20, 20, largeur, hauteur);
    for (const wchar_t* s : items) v->GetItems()->Add(s);
    return v;
  }
  // RectIndex fills an out-rectangle relative to the content: the first line's Top is 0, so clicks
  // add ContentRect().Top.
  static TRect place_(const SListView* v, int i) {
    TRect r;
    v->RectIndex(i, r);
    return r;
  }
};

// Three items of 40 pixels, 7 apart: 4 + 40 + 7 + 40 + 7 + 40 = 138 must
// not pass ContentRect.right = Width - 4.
TEST_F(Vues, TheListViewWrapsItsThirdItem) {
  struct Cas {
    int largeur;
    bool replie;
  };
  // ContentRect.right is Width - 4. At 142 it is 138 and the third item just fits; at 141 it is
  // 137 and the item wraps.
  for (const Cas& c : {Cas{100, true}, Cas{141, true}, Cas{142, false}}) {
    auto* v = vue(c.largeur, 80, {kValence, kAlencon, kValence});
    const int h = v->LineHeight();
    ASSERT_GT(h, 0);
    // Every position below assumes 40-pixel items, so a change of face fails here with its own
    // message.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(place_(v, i).Right - place_(v, i).Left, 40) << "the pinned face changed";
    EXPECT_EQ(place_(v, 0).Left, 4);
    // 4 + 40 + 7 = 51.
    EXPECT_EQ(place_(v, 1).Left, 51) << c.largeur;
    const TRect r = place_(v, 2);
    if (c.replie) {
      EXPECT_EQ(r.Left, 4) << c.largeur;
      // A wrapped item starts the next line at LineHeight plus VertSpace 3.
      EXPECT_EQ(r.Top, h + 3) << c.largeur;
      EXPECT_EQ(v->ListHeight(), 2 * h + 3) << c.largeur;
    } else {
      // 51 + 40 + 7 = 98, on the first line.
      EXPECT_EQ(r.Left, 98) << c.largeur;
      EXPECT_EQ(r.Top, 0) << c.largeur;
      EXPECT_EQ(v->ListHeight(), h) << c.largeur;
    }
    // Removes each width's view before the next case builds its own.
    delete v;
  }
}

TEST_F(Vues, AnItemWiderThanTheViewStaysAloneOnItsLine) {
  auto* v = vue(60, 80, {L"Saint-Rémy-de-Provence", L"Pau"});
  EXPECT_EQ(place_(v, 0).Top, 0);
  EXPECT_GT(place_(v, 0).Right, v->ContentRect().Right);
  EXPECT_EQ(place_(v, 1).Top, v->LineHeight() + 3);
  // 7 is already the default HorzSpace, so nothing moves. The larger VertSpace then pushes the
  // second line down.
  v->SetHorzSpace(7);  // unchanged
  v->SetVertSpace(10);
  EXPECT_EQ(place_(v, 1).Top, v->LineHeight() + 10);
  v->GetItems()->Clear();
  EXPECT_EQ(v->ListHeight(), 0);
}

TEST_F(Vues, ClicksPickTheItemUnderThePointer) {
  auto* v = vue(150, 80, {L"Lyon", L"Nice", L"Metz"});
  montre();
  const TRect nice = place_(v, 1);
  test::Clic(v, nice.Left + 2, v->ContentRect().Top + nice.Top + 3);
  EXPECT_EQ(v->ItemIndex(), 1);
  EXPECT_TRUE(v->Focused());
  // Three pixels left of Nice falls in the 7-pixel gap after Lyon, and a click on no item clears
  // the current item.
  test::Clic(v, nice.Left - 3, v->ContentRect().Top + nice.Top + 3);  // between two items
  EXPECT_EQ(v->ItemIndex(), -1);
  test::Clic(v, 10, 60);  // below the items
  EXPECT_EQ(v->ItemIndex(), -1);
}

TEST_F(Vues, KeysWalkTheItemsAndScrollThemIntoView) {
  auto* v = vue(100, 40,
                {L"Lyon", L"Nice", L"Metz", L"Brest", L"Dijon", L"Pau", L"Sète", L"Albi", L"Agen", L"Laval", L"Rodez",
                 L"Dax"});
  montre();
  SScrollBar* b = v->ScrollBar();
  ASSERT_NE(b, nullptr);
  // The visible content height, against which each item's bottom is kept in view.
  const int h = v->ContentRect().Bottom - v->ContentRect().Top;
  v->SetFocus();
  test::Touche(Qt::Key_Left);  // no current item: nothing
  EXPECT_EQ(v->ItemIndex(), -1);
  test::Touche(Qt::Key_Right);
  EXPECT_EQ(v->ItemIndex(), 0);
  // Down is the next item, not the next line; the view follows it down.
  for (int i = 1; i <= 11; ++i) {
    // Right and Down alternate, and both step to the next item. The position keeps the item's
    // bottom at the view's bottom, or stays 0 while it already shows.
    test::Touche(i % 2 == 0 ? Qt::Key_Right : Qt::Key_Down);
    ASSERT_EQ(v->ItemIndex(), i);
    EXPECT_EQ(b->Position(), std::max(0, place_(v, i).Bottom - h)) << i;
  }
  test::Touche(Qt::Key_Right);  // the last item already
  EXPECT_EQ(v->ItemIndex(), 11);
  test::Touche(Qt::Key_Home);
  EXPECT_EQ(v->ItemIndex(), 0);
  EXPECT_EQ(b->Position(), 0);
  test::Touche(Qt::Key_End);
  EXPECT_EQ(v->ItemIndex(), 11);
  EXPECT_EQ(b->Position(), b->Max());
  // Up to an item above the view: its top at the view's top.
  const int fin = b->Position();
  // Presses Up until the view scrolls back, or item 0 is reached. That item's top should then sit
  // at the view's top.
  do {
    test::Touche(Qt::Key_Up);
  } while (b->Position() == fin && v->ItemIndex() > 0);
  EXPECT_EQ(b->Position(), place_(v, v->ItemIndex()).Top);
  test::Touche(Qt::Key_Left);
  EXPECT_EQ(b->Position(), place_(v, v->ItemIndex()).Top);
  // The list control's other keys do nothing here.
  const int courant = v->ItemIndex();
  // Escape and Page Down, which act in the list box, leave the current item unchanged here.
  test::Touche(Qt::Key_Escape);
  test::Touche(Qt::Key_PageDown);
  EXPECT_EQ(v->ItemIndex(), courant);
}

TEST_F(Vues, TheCurrentItemShowsItsFadeAndBorder) {
  auto* v = vue(150, 60, {L"Lyon", L"Nice", L"Metz", L"Brest"});
  v->SetItemIndex(1);
  montre();
  test::EnregistrePng(v, ::testing::TempDir() + "/listview.png");
  const QImage image = test::Capture(v);
  const TRect r = place_(v, 1);
  const int y = v->ContentRect().Top + r.Top;
  EXPECT_EQ(test::Pixel(image, r.Left + 1, y), 12164479);  // the border's top
  EXPECT_TRUE(hurnet::test::proche(image, {r.Left - 1, y + 2, r.Left, y + 3}, 16773862, 10));  // the fade, near its top
  EXPECT_TRUE(hurnet::test::proche(image, {r.Left, y + 1, r.Right, y + v->LineHeight()}, 0, 60));  // the text
  EXPECT_EQ(test::Pixel(image, 0, 30), 12164479);  // the frame
  // Disabled, the frame turns grey and the current item's border and fade are no longer drawn.
  v->SetEnabled(false);
  // Runs pending events so the capture shows the repaint after disabling.
  test::Traite();
  const QImage grise = test::Capture(v);
  EXPECT_EQ(test::Pixel(grise, 0, 30), 8421504);
  EXPECT_EQ(test::Pixel(grise, r.Left + 1, y), 15658734);  // no current item shown
}

TEST_F(Vues, TheLeafStartsWithItsLook) {
  auto* v = new SListView(fiche_.get());
  EXPECT_EQ(v->VertSpace(), 3);
  EXPECT_EQ(v->HorzSpace(), 7);
  EXPECT_EQ(v->BorderColor(), 12164479);
  EXPECT_EQ(v->TopSelColor(), 16773862);
  EXPECT_EQ(v->BottomSelColor(), 16768959);
  EXPECT_EQ(v->BorderSelColor(), 12164479);
  EXPECT_EQ(v->BgColor(), 16777215);
  EXPECT_EQ(v->FocusColor(), 14024703);
  EXPECT_EQ(v->FontSelColor(), 0);
  EXPECT_EQ(v->FontColor(), 0);
  EXPECT_EQ(v->FontSize(), 8);
  // The scroll bar, once there, gets the leaf's settings.
  place(v, 20, 20, 60, 30);
  for (int i = 0; i < 20; ++i) v->GetItems()->Add(L"Lyon");
  SScrollBar* b = v->ScrollBar();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TopColor(), 16774378);
  EXPECT_EQ(b->BottomColor(), 16766378);
  EXPECT_EQ(b->BorderColor(), 12164479);
  EXPECT_EQ(b->PathColor(), 16314865);
  EXPECT_EQ(b->SurvolColor(), 33023);
  EXPECT_EQ(b->ClickColor(), 65535);
  EXPECT_EQ(b->Speed(), 100);
}

}  // namespace
