// The check list box: rows snapped to the item height, one label per
// visible row, the scroll bar while the items outnumber the rows, checks
// by click, Space and moves of the current item, and checks that belong
// to the items whatever the labels show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Banc.h"
#include "hurnet/checkablelabel.h"
#include "hurnet/checklistbox.h"
#include "hurnet/scrollbar.h"
#include "vcl/system/Strings.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

class CochesListe : public AvecFiche {
 protected:
  // A list of 150 pixels (snapped to six rows of 21) with `n` items
  // "0" … "n-1".
  SCheckListBox* liste(int n, bool multi = true) {
    auto* l = place(new SCheckListBox(fiche_.get()), 20, 20, 100, 150);
    l->SetMultiSelect(multi);
    for (int i = 0; i < n; ++i) l->GetItems()->Add(std::to_wstring(i));
    return l;
  }
  // What the labels show, row by row: the text, "x" when checked, "*" for
  // the selected look.
  static std::string lignes(const SCheckListBox* l) {
    std::string s;
    for (int r = 0; r < l->LabelCount(); ++r) {
      const SCheckableLabel* e = l->Label(r);
      if (!s.empty()) s += ' ';
      const std::wstring t = e->Caption();
      s += std::string(t.begin(), t.end());
      if (e->Checked()) s += 'x';
      if (e->Selected()) s += '*';
    }
    return s;
  }
  static std::string coches(const SCheckListBox* l) {
    std::string s;
    for (int i : l->Selection()) s += std::to_string(i);
    return s;
  }
  // The middle of a row, in the list's client pixels.
  static int rang(int r) { return 3 + r * 21 + 10; }
};

TEST_F(CochesListe, TheLeafStartsWithItsLookAndSnapsToSixRows) {
  auto* l = new SCheckListBox(fiche_.get());
  EXPECT_EQ(l->Width(), 100);
  EXPECT_EQ(l->Height(), 132);  // 150 - 3 - 3 = 144 rows of 21: 18 too many
  EXPECT_EQ(l->VisibleRows(), 6);
  EXPECT_EQ(l->LastRow(), 5);
  EXPECT_TRUE(l->TabStop());
  EXPECT_EQ(l->BorderColor(), 12164479);
  EXPECT_EQ(l->FocusColor(), 14024703);
  EXPECT_EQ(l->BgColor(), 16777215);
  EXPECT_EQ(l->SurvolColor(), 9094655);
  EXPECT_EQ(l->CrossColor(), 32768);
  EXPECT_EQ(l->CrossSize(), 11);
  EXPECT_EQ(l->ItemHeight(), 21);
  EXPECT_EQ(l->ItemIndex(), 0);
  EXPECT_FALSE(l->MultiSelect());
  // A new row height snaps the height again.
  l->SetItemHeight(20);
  EXPECT_EQ(l->Height(), 126);
  EXPECT_EQ(l->VisibleRows(), 6);
  l->SetBounds(20, 20, 100, 200);
  EXPECT_EQ(l->Height(), 186);
  EXPECT_EQ(l->VisibleRows(), 9);
}

TEST_F(CochesListe, MoreItemsThanRowsGiveTheBarAndNarrowerLabels) {
  auto* l = liste(10);
  SScrollBar* b = l->ScrollBar();
  EXPECT_TRUE(b->Visible());
  EXPECT_EQ(b->Max(), 4);
  EXPECT_EQ(b->PageSize(), 6);
  EXPECT_EQ(b->LargeChange(), 6);
  EXPECT_EQ(b->SmallChange(), 1);
  ASSERT_EQ(l->LabelCount(), 6);
  EXPECT_EQ(l->Label(0)->Width(), 100 - 3 - 3 - 17 - 3);
  EXPECT_EQ(l->Label(5)->Top(), 3 + 5 * 21);
  EXPECT_EQ(lignes(l), "0* 1 2 3 4 5");

  l->GetItems()->Clear();
  for (int i = 0; i < 6; ++i) l->GetItems()->Add(std::to_wstring(i));
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(l->Label(0)->Width(), 94);
  l->GetItems()->Delete(5);
  EXPECT_EQ(l->LabelCount(), 5);
}

TEST_F(CochesListe, AClickInvertsTheRowAndRaisesMouseDownThenUp) {
  auto* l = liste(4);
  std::vector<std::string> evenements;
  l->OnMouseDown = TMouseEvent::Of([&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    evenements.push_back("down " + std::to_string(b == mbLeft) + std::to_string(s.Empty()) + " " +
                         std::to_string(x) + "," + std::to_string(y) + " " + coches(l));
  });
  l->OnMouseUp = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int x, int y) {
    evenements.push_back("up " + std::to_string(x) + "," + std::to_string(y));
  });
  montre();
  test::Clic(l, 30, rang(2));
  EXPECT_EQ(l->ItemIndex(), 2);
  EXPECT_EQ(coches(l), "2");
  EXPECT_EQ(lignes(l), "0 1 2x* 3");
  EXPECT_TRUE(l->Focused());
  EXPECT_EQ(evenements, (std::vector<std::string>{"down 11 0,0 2", "up 0,0"}));
  test::Clic(l, 30, rang(2));
  EXPECT_EQ(coches(l), "");
  EXPECT_EQ(lignes(l), "0 1 2* 3");
  // Below the rows: the real point.
  evenements.clear();
  test::Clic(l, 30, rang(5));
  // (the shift state of a real press holds its button)
  EXPECT_EQ(evenements, (std::vector<std::string>{"down 10 30," + std::to_string(rang(5)) + " ",
                                                  "up 30," + std::to_string(rang(5))}));
}

TEST_F(CochesListe, DownChecksTheNextItemAndSpaceUnchecksIt) {
  auto* l = liste(5);
  montre();
  l->SetFocus();
  l->SetItemIndex(2);
  EXPECT_EQ(coches(l), "2");
  test::Touche(Qt::Key_Down);
  EXPECT_EQ(l->ItemIndex(), 3);
  EXPECT_EQ(coches(l), "23");
  EXPECT_EQ(lignes(l), "0 1 2x 3x* 4");
  test::Touche(Qt::Key_Space);
  EXPECT_EQ(coches(l), "2");
  EXPECT_EQ(lignes(l), "0 1 2x 3* 4");
  // Without MultiSelect, Space does nothing and the labels show no mark.
  l->SetMultiSelect(false);
  EXPECT_EQ(coches(l), "");
  test::Touche(Qt::Key_Space);
  EXPECT_EQ(coches(l), "");
  EXPECT_EQ(lignes(l), "0 1 2 3* 4");
}

TEST_F(CochesListe, KeysMoveTheCurrentItemAndScrollTheView) {
  auto* l = liste(20, false);
  montre();
  l->SetFocus();
  struct Pas {
    int touche;
    int courant;
    int premier;
  };
  const std::vector<Pas> pas = {
      {Qt::Key_Up, 0, 0},         {Qt::Key_PageDown, 6, 1}, {Qt::Key_Down, 7, 2},
      {Qt::Key_End, 19, 14},      {Qt::Key_Down, 19, 14},   {Qt::Key_PageUp, 13, 13},
      {Qt::Key_Home, 0, 0},       {Qt::Key_PageUp, 0, 0},   {Qt::Key_Escape, 0, 0},
  };
  for (const Pas& p : pas) {
    test::Touche(p.touche);
    EXPECT_EQ(l->ItemIndex(), p.courant) << p.touche;
    EXPECT_EQ(l->FirstRow(), p.premier) << p.touche;
    EXPECT_EQ(l->ScrollBar()->Position(), p.premier) << p.touche;
  }
  EXPECT_EQ(lignes(l), "0* 1 2 3 4 5");
}

TEST_F(CochesListe, TheWheelAndTheBarMoveTheViewOverTheItems) {
  auto* l = liste(8);
  montre();
  test::Molette(l, 30, 30, -120);
  EXPECT_EQ(l->FirstRow(), 1);
  test::Molette(l, 30, 30, -120);
  test::Molette(l, 30, 30, -120);  // the last item already shows
  EXPECT_EQ(l->FirstRow(), 2);
  EXPECT_EQ(l->LastRow(), 7);
  EXPECT_EQ(l->ScrollBar()->Position(), 2);
  EXPECT_EQ(lignes(l), "2 3 4 5 6 7");
  test::Molette(l, 30, 30, 120);
  EXPECT_EQ(l->FirstRow(), 1);
  l->ScrollBar()->SetPosition(0);
  EXPECT_EQ(l->FirstRow(), 0);
  EXPECT_EQ(lignes(l), "0* 1 2 3 4 5");
}

TEST_F(CochesListe, NewItemsClearTheChecks) {
  auto* l = liste(5);
  l->SelectAll();
  EXPECT_EQ(l->GetSelectedCount(), 5);
  TStringList autres;
  for (const wchar_t* s : {L"Lyon", L"Nice", L"Paris"}) autres.Add(s);
  l->SetItems(&autres);
  EXPECT_EQ(l->GetSelectedCount(), 0);
  EXPECT_EQ(lignes(l), "Lyon* Nice Paris");
  l->GetItems()->Add(L"Metz");  // the change notification still reaches the list
  EXPECT_EQ(lignes(l), "Lyon* Nice Paris Metz");
}

TEST_F(CochesListe, SelectAllAndUnSelectAllCountEveryItem) {
  auto* l = liste(8);
  l->SelectAll();
  EXPECT_EQ(l->GetSelectedCount(), 8);
  EXPECT_TRUE(l->GetChecked(7));
  EXPECT_FALSE(l->GetChecked(8));
  l->UnSelectAll();
  EXPECT_EQ(l->GetSelectedCount(), 0);
  l->SetChecked(-1, true);
  l->SetChecked(8, true);
  EXPECT_EQ(l->GetSelectedCount(), 0);
}

// The checks belong to the items: rebuilding the labels while the view is
// scrolled shows each mark on its own item and clears none.
TEST_F(CochesListe, TicksSurviveARebuildWhileScrolled) {
  auto* l = liste(10);
  montre();
  l->MoveView(4);
  EXPECT_EQ(lignes(l), "4 5 6 7 8 9");
  test::Clic(l, 30, rang(1));  // item 5
  test::Clic(l, 30, rang(4));  // item 8
  EXPECT_EQ(coches(l), "58");
  l->MAJLabels();
  EXPECT_EQ(l->FirstRow(), 4);
  EXPECT_EQ(lignes(l), "4 5x 6 7 8x* 9");
  EXPECT_EQ(coches(l), "58");
  // A new row height rebuilds the rows from the top: the marks stay.
  l->SetItemHeight(22);
  EXPECT_EQ(l->FirstRow(), 0);
  EXPECT_EQ(coches(l), "58");
  ASSERT_EQ(l->VisibleRows(), 5);
  l->MoveView(10);  // as far as it goes
  EXPECT_EQ(l->FirstRow(), 5);
  EXPECT_EQ(lignes(l), "5x 6 7 8x* 9");
}

TEST_F(CochesListe, AShorterListBringsTheViewBackOverItsItems) {
  auto* l = liste(10);
  l->MoveView(4);
  l->SetItemIndex(9);
  l->GetItems()->Delete(9);
  l->GetItems()->Delete(8);
  EXPECT_EQ(l->FirstRow(), 2);
  EXPECT_EQ(l->ItemIndex(), 7);
  EXPECT_EQ(lignes(l), "2 3 4 5 6 7*");
  l->GetItems()->Clear();
  EXPECT_EQ(l->LabelCount(), 0);
  EXPECT_FALSE(l->ScrollBar()->Visible());
  EXPECT_EQ(l->FirstRow(), 0);
}

// A handler that replaces the items while a row's click is running frees
// that row's label under its feet: clean under the sanitizers.
TEST_F(CochesListe, AMouseDownHandlerMayReplaceTheItems) {
  auto* l = liste(4);
  l->OnMouseDown = TMouseEvent::Of([&](TObject*, TMouseButton, TShiftState, int, int) {
    l->GetItems()->Clear();
    l->GetItems()->Add(L"neuf");
  });
  montre();
  test::Clic(l, 30, rang(1));
  test::Traite();
  EXPECT_EQ(lignes(l), "neuf*");
}

TEST_F(CochesListe, LabelsAreBuiltOnceTheFormIsLoaded) {
  auto* l = new SCheckListBox(fiche_.get());
  fiche_->BeginLoading();
  l->SetParent(fiche_.get());
  l->SetBounds(10, 10, 120, 150);
  l->SetMultiSelect(true);
  for (const wchar_t* s : {L"a", L"b", L"c"}) l->GetItems()->Add(s);
  l->SetItemHeight(30);
  EXPECT_EQ(l->LabelCount(), 0);
  fiche_->EndLoading();
  ASSERT_EQ(l->LabelCount(), 3);
  EXPECT_EQ(l->Label(2)->Top(), 3 + 2 * 30);
  EXPECT_EQ(l->Label(2)->Width(), 120 - 6);
  EXPECT_TRUE(l->Label(2)->Checkable());
}

TEST_F(CochesListe, TheListPaintsItsFrameAndTheRowsTheirMarks) {
  auto* l = liste(10);
  l->SetChecked(1, true);
  l->SetItemIndex(3);
  montre();
  test::EnregistrePng(l, ::testing::TempDir() + "/checklistbox.png");
  QImage image = test::Capture(l);
  const int bord = 100 - 17 - 3;
  EXPECT_EQ(test::Pixel(image, bord, 60), 12164479);  // the frame, left of the bar
  EXPECT_EQ(test::Pixel(image, 30, 131), 12164479);
  // The green mark of item 1, the fade of the current item 3.
  EXPECT_TRUE(hurnet::test::proche(image, {5, rang(1) - 3, 14, rang(1) + 3}, 32768, 8));
  EXPECT_FALSE(hurnet::test::proche(image, {5, rang(2) - 3, 14, rang(2) + 3}, 32768, 8));
  EXPECT_TRUE(hurnet::test::proche(image, {40, rang(3) - 9, 41, rang(3) - 7}, 16773862, 8));
  // Focused: the pale yellow ground; disabled, the frame turns grey.
  l->SetFocus();
  test::Traite();
  image = test::Capture(l);
  EXPECT_EQ(test::Pixel(image, 70, rang(5)), 14024703);
  l->SetEnabled(false);
  test::Traite();
  image = test::Capture(l);
  EXPECT_EQ(test::Pixel(image, 30, 131), 8421504);
  EXPECT_FALSE(l->Label(0)->Enabled());
  EXPECT_FALSE(l->ScrollBar()->Enabled());
}

}  // namespace
