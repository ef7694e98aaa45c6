// Check boxes and radio controls: the square and its mark, toggling by any
// button, radio exclusivity with OnChange and the Tab stop, the radio
// group's columns and ItemIndex, the diamond.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/radiogroup.h"
#include "hurnet/rhombusradio.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

using Coches = AvecFiche;

// CrossSize 11 and Height 21: the square over (3, 5)-(14, 16), the mark's
// border over (5, 7)-(12, 14) and its fill over (6, 8)-(12, 14) excluded.
TEST_F(Coches, ACheckBoxDrawsItsSquareAndMark) {
  auto* c = place(new SCheckBox(fiche_.get()), 20, 20, 100, 21);
  c->SetCaption(L"Contre-remboursement");
  c->SetChecked(true);
  montre();
  test::Deplace(fiche_.get(), 300, 250);
  const QImage image = test::Capture(c);
  EXPECT_EQ(test::Motif(image, {3, 5, 15, 17}, 12164479),
            ".##########.\n"
            "##........##\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "#..........#\n"
            "##........##\n"
            ".##########.");
  EXPECT_EQ(test::Motif(image, {3, 5, 15, 17}, 32768),
            "............\n"
            "............\n"
            "...######...\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "..########..\n"
            "...######...\n"
            "............\n"
            "............");
  // The caption starts at CrossSize + 8 = 19.
  EXPECT_EQ(test::Motif(image, {15, 0, 19, 21}, clWhite).find('.'), std::string::npos);
  EXPECT_TRUE(hurnet::test::proche(image, {19, 0, 99, 21}, 0));
  // Unchecked, the mark goes.
  c->SetChecked(false);
  EXPECT_EQ(test::Motif(test::Capture(c), {3, 5, 15, 17}, 32768).find('#'), std::string::npos);
}

// Any button toggles on its press; the right one neither takes the focus
// nor clicks.
TEST_F(Coches, ARightClickTogglesWithoutTheFocus) {
  auto* c = place(new SCheckBox(fiche_.get()), 20, 20, 100, 21);
  auto* autre = place(new SButton(fiche_.get()), 20, 60, 75, 21);
  std::string journal;
  c->OnChange = TNotifyEvent::Of([&](TObject*) { journal += c->Checked() ? "coche," : "decoche,"; });
  c->OnClick = TNotifyEvent::Of([&](TObject*) { journal += "clic,"; });
  montre();
  autre->SetFocus();
  test::Clic(c, 5, 10, Qt::RightButton);
  EXPECT_EQ(journal, "coche,");
  EXPECT_FALSE(c->Focused());
  test::Clic(c, 5, 10);
  EXPECT_EQ(journal, "coche,decoche,clic,");
  EXPECT_TRUE(c->Focused());
  // The space bar toggles on its release, before the click.
  test::Touche(Qt::Key_Space);
  EXPECT_EQ(journal, "coche,decoche,clic,coche,clic,");
}

// With Autosize the box is as wide as its square, a gap and its caption
// (CrossSize + text width + 13), again after each change of caption.
TEST_F(Coches, AnAutosizedCheckBoxFitsItsCaption) {
  auto* c = place(new SCheckBox(fiche_.get()), 20, 20, 100, 21);
  c->SetCaption(L"Contre-remboursement");
  montre();  // the canvas takes the caption's font at the first paint
  c->SetAutosize(true);
  EXPECT_EQ(c->Width(), 11 + c->Canvas()->TextWidth(L"Contre-remboursement") + 13);
  c->SetCaption(L"Samedi");
  EXPECT_EQ(c->Width(), 11 + c->Canvas()->TextWidth(L"Samedi") + 13);
  c->SetCrossSize(15);
  c->SetCaption(L"Livraison le samedi");
  EXPECT_EQ(c->Width(), 15 + c->Canvas()->TextWidth(L"Livraison le samedi") + 13);
}

class Radios : public AvecFiche {
 protected:
  void SetUp() override {
    AvecFiche::SetUp();
    avant_ = place(new SButton(fiche_.get()), 10, 10, 75, 21);
    panneau_ = place(new SPanel(fiche_.get()), 10, 40, 200, 100);
    for (int i = 0; i < 3; ++i) {
      radios_[i] = place(new SRadioButton(fiche_.get()), 5, 5 + i * 25, 150, 21, panneau_);
      radios_[i]->SetCaption(L"Mode " + std::to_wstring(i));
      radios_[i]->OnChange = TNotifyEvent::Of([this, i](TObject*) {
        journal_ += "r" + std::to_string(i) + (radios_[i]->Checked() ? "+" : "-") + ",";
      });
    }
    apres_ = place(new SButton(fiche_.get()), 10, 150, 75, 21);
    montre();
  }
  std::string tabStops() {
    std::string s;
    for (auto* r : radios_) s += r->TabStop() ? "T" : "-";
    return s;
  }
  SButton* avant_ = nullptr;
  SPanel* panneau_ = nullptr;
  SRadioButton* radios_[3] = {};
  SButton* apres_ = nullptr;
  std::string journal_;
};

// Checking one unchecks the others (OnChange on each that changes) and
// leaves it alone in the Tab order.
TEST_F(Radios, CheckingOneUnchecksTheOthersAndTakesTheirTabStop) {
  test::Clic(radios_[0], 5, 10);
  EXPECT_EQ(journal_, "r0+,");
  EXPECT_EQ(tabStops(), "T--");
  journal_.clear();
  test::Clic(radios_[1], 5, 10);
  EXPECT_EQ(journal_, "r1+,r0-,");
  EXPECT_EQ(tabStops(), "-T-");
  EXPECT_TRUE(radios_[1]->Focused());
  journal_.clear();
  radios_[2]->SetChecked(true);
  EXPECT_EQ(journal_, "r2+,r1-,");
  EXPECT_EQ(tabStops(), "--T");
  // Tab reaches only the checked one.
  avant_->SetFocus();
  test::Touche(Qt::Key_Tab);
  EXPECT_TRUE(radios_[2]->Focused());
  test::Touche(Qt::Key_Tab);
  EXPECT_TRUE(apres_->Focused());
  // The disc of the checked one, white in the others.
  const QImage image = test::Capture(panneau_);
  EXPECT_EQ(test::Pixel(image, 5 + 8, 5 + 50 + 10), 32768);
  EXPECT_EQ(test::Pixel(image, 5 + 8, 5 + 25 + 10), clWhite);
}

// A left click on the checked one unchecks it on the press and checks it
// again on the release.
TEST_F(Radios, ALeftClickOnTheCheckedOneChecksItAgain) {
  radios_[0]->SetChecked(true);
  journal_.clear();
  test::Clic(radios_[0], 5, 10);
  EXPECT_EQ(journal_, "r0-,r0+,");
  EXPECT_TRUE(radios_[0]->Checked());
}

// 5 lines in 2 columns make 3 rows; without a caption the frame is
// (0, 0, 199, 119): h = (119 - 15) / 3 = 34, g = (119 - 102) / 4 = 4,
// w = (199 - 10 - 5) / 2 = 92.
TEST_F(Coches, ARadioGroupLaysItsButtonsOutInColumns) {
  auto* g = place(new SRadioGroup(fiche_.get()), 10, 10, 200, 120);
  TStringList lignes;
  for (const wchar_t* l : {L"Messagerie", L"Express", L"Affrètement", L"Groupage", L"Lot"}) lignes.Add(l);
  g->SetColumns(2);
  g->SetItems(&lignes);
  const TRect attendus[] = {{5, 4, 97, 38}, {5, 42, 97, 76}, {5, 80, 97, 114}, {102, 4, 194, 38}, {102, 42, 194, 76}};
  for (int i = 0; i < 5; ++i) {
    SRadioButton* b = g->Bouton(i);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(g->GetItems()->Objects(i), b);
    EXPECT_EQ(b->BoundsRect(), attendus[i]) << i;
    EXPECT_EQ(b->Caption(), lignes.Strings(i));
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->TabStop(), i == 0);
  }
  // One column again: 5 rows.
  g->SetColumns(1);
  EXPECT_EQ(g->Bouton(4)->Left(), 5);
  EXPECT_GT(g->Bouton(4)->Top(), g->Bouton(3)->Top());
  // A taller box lays them out again.
  g->SetColumns(2);
  g->SetHeight(240);
  EXPECT_GT(g->Bouton(1)->Top(), 42);
}

TEST_F(Coches, ARadioGroupKeepsItsItemIndex) {
  auto* g = place(new SRadioGroup(fiche_.get()), 10, 10, 200, 120);
  int choix = 0;
  g->OnSelChange = TNotifyEvent::Of([&](TObject* s) {
    EXPECT_EQ(s, g);
    ++choix;
  });
  g->GetItems()->Add(L"Départ");
  g->GetItems()->Add(L"Arrivée");
  g->GetItems()->Add(L"Les deux");
  montre();
  for (int i : {7, 3, -2}) {
    g->SetItemIndex(i);
    EXPECT_EQ(g->ItemIndex(), -1) << i;
  }
  g->SetItemIndex(1);
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_TRUE(g->Bouton(1)->Checked());
  EXPECT_EQ(choix, 0);
  test::Clic(g->Bouton(2), 5, 10);
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_FALSE(g->Bouton(1)->Checked());
  EXPECT_EQ(choix, 1);
  g->SetItemIndex(-1);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_TRUE(g->Bouton(2)->Checked());  // -1 unchecks nothing
  g->SetItemIndex(0);
  // New lines: new buttons, no choice.
  TStringList autres;
  autres.Add(L"Matin");
  autres.Add(L"Soir");
  g->SetItems(&autres);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_EQ(g->GetItems()->Count(), 2);
  EXPECT_FALSE(g->Bouton(0)->Checked());
  EXPECT_EQ(g->Bouton(2), nullptr);
}

// Copying one group's lines into another copies the objects of the lines
// too: the other group's buttons must survive it.
TEST_F(Coches, CopyingAnotherGroupsLinesLeavesItsButtonsAlone) {
  auto* a = place(new SRadioGroup(fiche_.get()), 10, 10, 180, 100);
  auto* b = place(new SRadioGroup(fiche_.get()), 200, 10, 180, 100);
  a->GetItems()->Add(L"Un");
  a->GetItems()->Add(L"Deux");
  b->GetItems()->Add(L"Trois");
  b->SetItems(a->GetItems());
  b->SetItems(a->GetItems());
  ASSERT_NE(a->Bouton(1), nullptr);
  EXPECT_EQ(a->Bouton(1)->Caption(), L"Deux");
  EXPECT_EQ(a->GetItems()->Objects(1), a->Bouton(1));
  EXPECT_EQ(b->GetItems()->Objects(1), b->Bouton(1));
  EXPECT_NE(b->Bouton(1), a->Bouton(1));
  montre();
}

// CrossSize 12, Height 20: y0 = 4, corners (9, 4), (15, 10), (9, 16),
// (3, 10); checked, the diamond two pixels in is filled.
TEST_F(Coches, ADiamondRadioHasItsFourCorners) {
  auto* r = place(new SRhombusRadio(fiche_.get()), 20, 20, 100, 20);
  EXPECT_EQ(r->CrossSize(), 12);
  montre();
  QImage image = test::Capture(r);
  EXPECT_EQ(test::Motif(image, {3, 4, 16, 17}, 12164479),
            "......#......\n"
            ".....#.#.....\n"
            "....#...#....\n"
            "...#.....#...\n"
            "..#.......#..\n"
            ".#.........#.\n"
            "#...........#\n"
            ".#.........#.\n"
            "..#.......#..\n"
            "...#.....#...\n"
            "....#...#....\n"
            ".....#.#.....\n"
            "......#......");
  r->SetChecked(true);
  image = test::Capture(r);
  EXPECT_EQ(test::Pixel(image, 9, 10), 32768);
  EXPECT_EQ(test::Pixel(image, 9, 6), 32768);
  EXPECT_EQ(test::Pixel(image, 9, 5), clWhite);
  // Its own setter rounds up to an even size; the check box's does not.
  r->SetCrossSize(13);
  EXPECT_EQ(r->CrossSize(), 14);
  static_cast<SCustomCheckBox*>(r)->SetCrossSize(13);
  EXPECT_EQ(r->CrossSize(), 13);
}

}  // namespace
