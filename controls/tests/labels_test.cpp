// Labels: the buddy placement table and its following, automatic sizing
// (word-wrapped too), background and OnChange; the link labels' sizes and
// glyph frames; the checkable labels' selection among siblings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Banc.h"
#include "hurnet/button.h"
#include "hurnet/checkablelabel.h"
#include "hurnet/clickablelabel.h"
#include "hurnet/label.h"
#include "hurnet/lightclickablelabel.h"
#include "hurnet/panel.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"

namespace {

using namespace vcl;
using hurnet::test::AvecFiche;

using Etiquettes = AvecFiche;

TEST_F(Etiquettes, ALabelSitsBesideItsBuddyAndFollowsIt) {
  auto* bouton = place(new SButton(fiche_.get()), 100, 40, 121, 21);
  auto* l = new SLabel(fiche_.get());
  l->SetParent(fiche_.get());
  l->SetBuddy(bouton);
  EXPECT_EQ(l->BoundsRect(), TRect(45, 44, 95, 56));
  bouton->SetLeft(200);
  EXPECT_EQ(l->Left(), 145);
  EXPECT_EQ(l->Top(), 44);
  bouton->Hide();
  EXPECT_FALSE(l->Visible());
  bouton->Show();
  EXPECT_TRUE(l->Visible());
  bouton->SetBounds(100, 40, 121, 31);
  EXPECT_EQ(l->Top(), 49);

  struct Cas {
    SBuddyPos position;
    int espace;
    TPoint attendu;
  };
  const Cas cas[] = {
      {bpLeft, 5, {45, 49}},   {bpRight, 5, {226, 49}}, {bpAbove, 5, {100, 23}},
      {bpBelow, 5, {100, 76}}, {bpBelow, 0, {100, 71}}, {bpLeft, 0, {50, 49}},
  };
  for (const Cas& c : cas) {
    l->SetBuddyPos(c.position);
    l->SetBuddySpacing(c.espace);
    EXPECT_EQ(l->Left(), c.attendu.X) << c.position << "/" << c.espace;
    EXPECT_EQ(l->Top(), c.attendu.Y) << c.position << "/" << c.espace;
  }
  // Another buddy: the first one no longer moves the label.
  auto* autre = place(new SButton(fiche_.get()), 10, 200, 75, 21);
  l->SetBuddy(autre);
  EXPECT_EQ(l->BoundsRect(), TRect(-40, 204, 10, 216));
  const TRect ici = l->BoundsRect();
  bouton->SetLeft(300);
  bouton->Hide();
  EXPECT_EQ(l->BoundsRect(), ici);
  EXPECT_TRUE(l->Visible());
  l->SetBuddy(nullptr);
  autre->SetLeft(30);
  EXPECT_EQ(l->BoundsRect(), ici);
}

TEST_F(Etiquettes, AnAutoSizedLabelTakesTheSizeOfItsText) {
  auto* l = place(new SLabel(fiche_.get()), 10, 10, 50, 12);
  TBitmap mesure;
  mesure.SetSize(1, 1);
  TFont* f = mesure.Canvas()->Font();
  f->SetName(L"tahoma");
  f->SetSize(8);
  l->SetCaption(L"Lettre de voiture");
  l->SetAutoSize(true);
  EXPECT_EQ(l->Width(), mesure.Canvas()->TextWidth(L"Lettre de voiture"));
  EXPECT_EQ(l->Height(), mesure.Canvas()->TextHeight(L"Lg"));
  // Word-wrapped: the width stays, the height grows to the lines.
  l->SetMonoLigne(false);
  l->SetWidth(70);
  l->SetCaption(L"Enlèvement demandé par le chargeur");
  TRect attendu(0, 0, 70, 0);
  mesure.Canvas()->DrawText(L"Enlèvement demandé par le chargeur", attendu, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(l->Width(), 70);
  EXPECT_EQ(l->Height(), attendu.Height());
  EXPECT_GE(l->Height(), 3 * mesure.Canvas()->TextHeight(L"Lg"));
  // A bigger font resizes it too.
  const int avant = l->Height();
  l->SetFontSize(12);
  EXPECT_GT(l->Height(), avant);
}

TEST_F(Etiquettes, OnChangeFollowsTextAndFontChanges) {
  auto* l = place(new SLabel(fiche_.get()), 10, 10, 50, 12);
  int changements = 0;
  l->OnChange = TNotifyEvent::Of([&](TObject* s) {
    EXPECT_EQ(s, l);
    ++changements;
  });
  l->SetChaine(L"Colis");
  EXPECT_EQ(changements, 1);
  EXPECT_EQ(l->GetChaine(), L"Colis");
  l->SetFontName(L"Arial");
  l->SetFontColor(clRed);
  l->SetFontStyles({fsBold});
  EXPECT_EQ(changements, 4);
  l->SetFontColor(clRed);  // no change
  l->Clear();
  EXPECT_EQ(changements, 5);
  EXPECT_EQ(l->Caption(), L"");
}

// Opaque: the whole rectangle in BgColor, then the text; transparent: no
// background at all.
TEST_F(Etiquettes, ATransparentLabelPaintsNoBackground) {
  fiche_->SetColor(RGB(200, 220, 240));
  auto* opaque = place(new SLabel(fiche_.get()), 10, 10, 80, 16);
  opaque->SetCaption(L"Poids");
  opaque->SetTransparent(false);
  opaque->SetBgColor(RGB(255, 255, 170));
  auto* transparent = place(new SLabel(fiche_.get()), 10, 40, 80, 16);
  transparent->SetCaption(L"Poids");
  auto* inactif = place(new SLabel(fiche_.get()), 10, 70, 80, 16);
  inactif->SetCaption(L"Poids");
  inactif->SetEnabled(false);
  montre();
  const QImage image = test::Capture(fiche_.get());
  const std::string plein = test::Motif(image, {10, 10, 90, 26}, RGB(255, 255, 170));
  EXPECT_EQ(plein.substr(0, 80), std::string(80, '#'));  // first row, above the text
  EXPECT_EQ(test::Pixel(image, 89, 25), RGB(255, 255, 170));
  EXPECT_EQ(test::Pixel(image, 89, 41), RGB(200, 220, 240));
  EXPECT_TRUE(hurnet::test::proche(image, {10, 40, 90, 56}, 0));
  EXPECT_TRUE(hurnet::test::proche(image, {10, 70, 90, 86}, 12632256, 24));
  EXPECT_FALSE(hurnet::test::proche(image, {10, 70, 90, 86}, 0));
}

// The first and last columns of the zone where the text left ink (a pixel
// darker than mid-grey).
std::pair<int, int> encre(const QImage& image, const TRect& zone) {
  int premiere = -1;
  int derniere = -1;
  for (int x = zone.Left; x < zone.Right; ++x) {
    for (int y = zone.Top; y < zone.Bottom; ++y) {
      const TColor p = test::Pixel(image, x, y);
      if (p >= 0 && GetRValue(p) < 128 && GetGValue(p) < 128 && GetBValue(p) < 128) {
        if (premiere < 0) premiere = x;
        derniere = x;
        break;
      }
    }
  }
  return {premiere, derniere};
}

// The text starts at the left edge, sits at (Width - text width) / 2 or
// ends at the right edge, as Alignment says; the ink lies within the text's
// advance, a pixel or two in from each end.
TEST_F(Etiquettes, ALabelAlignsItsText) {
  const std::wstring texte = L"Colis";
  TBitmap mesure;
  mesure.SetSize(1, 1);
  mesure.Canvas()->Font()->SetName(L"tahoma");
  mesure.Canvas()->Font()->SetSize(8);
  const int w = mesure.Canvas()->TextWidth(texte);
  struct Cas {
    SAlignment alignement;
    int debut;  // where the text's advance starts, in the label
  };
  const Cas cas[] = {{aLeft, 0}, {aCenter, (120 - w) / 2}, {aRight, 120 - w}};
  int y = 10;
  std::vector<SLabel*> etiquettes;
  for (const Cas& c : cas) {
    auto* l = place(new SLabel(fiche_.get()), 10, y, 120, 16);
    l->SetCaption(texte);
    l->SetAlignment(c.alignement);
    etiquettes.push_back(l);
    y += 20;
  }
  montre();
  const QImage image = test::Capture(fiche_.get());
  for (std::size_t i = 0; i < etiquettes.size(); ++i) {
    const SLabel* l = etiquettes[i];
    const auto [premiere, derniere] = encre(image, l->BoundsRect());
    const int debut = l->Left() + cas[i].debut;
    EXPECT_GE(premiere, debut) << i;
    EXPECT_LE(premiere, debut + 2) << i;
    EXPECT_LE(derniere, debut + w - 1) << i;
    EXPECT_GE(derniere, debut + w - 3) << i;
  }
}

// A 48 x 16 strip of three frames: red (normal), grey (disabled), green
// (hovered), each framed by the key colour.
TBitmap* bande() {
  auto* b = new TBitmap;
  b->SetSize(48, 16);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(16711935);
  c->FillRect({0, 0, 48, 16});
  const TColor couleurs[] = {clRed, clGray, clGreen};
  for (int i = 0; i < 3; ++i) {
    c->Brush()->SetColor(couleurs[i]);
    c->FillRect({i * 16 + 2, 2, i * 16 + 14, 14});
  }
  return b;
}

TEST_F(Etiquettes, ALinkLabelShowsTheFrameOfItsState) {
  auto* l = place(new SLightClickableLabel(fiche_.get()), 20, 20, 105, 17);
  std::unique_ptr<TBitmap> image(bande());
  l->SetGlyph(image.get());
  l->SetFontName(L"tahoma");
  l->SetCaption(L"Imprimer");
  l->SetAutoSize(true);
  const int texte = l->Canvas()->TextWidth(L"Imprimer");
  EXPECT_EQ(l->Width(), 2 + 16 + 2 + texte + 2);
  EXPECT_EQ(l->Height(), 2 * 2 + std::max(16, l->Canvas()->TextHeight(L"Imprimer")));
  int clics = 0;
  l->OnClick = TNotifyEvent::Of([&](TObject*) { ++clics; });
  montre();
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 20 + 2 + 8, 20 + 2 + 8), clRed);
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 20 + 2 + 1, 20 + 2 + 1), clWhite);  // key colour left out
  test::Deplace(l, 10, 10);
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 20 + 2 + 8, 20 + 2 + 8), clGreen);
  test::Clic(l, 10, 10);
  EXPECT_EQ(clics, 1);
  l->SetEnabled(false);
  EXPECT_EQ(test::Pixel(test::Capture(fiche_.get()), 20 + 2 + 8, 20 + 2 + 8), clGray);
  // Without a glyph: margin, text, margin.
  auto* nu = place(new SLightClickableLabel(fiche_.get()), 20, 80, 105, 17);
  nu->SetFontName(L"tahoma");
  nu->SetCaption(L"Imprimer");
  nu->SetAutoSize(true);
  EXPECT_EQ(nu->Width(), 2 + texte + 2);
}

// The windowed link label: a left press takes the focus, which shows as a
// border; the space bar clicks.
TEST_F(Etiquettes, AClickableLabelTakesTheFocusAndAnswersTheSpaceBar) {
  auto* l = place(new SClickableLabel(fiche_.get()), 20, 20, 75, 19);
  l->SetCaption(L"Détails");
  int clics = 0;
  l->OnClick = TNotifyEvent::Of([&](TObject*) { ++clics; });
  montre();
  test::Clic(l, 10, 10);
  EXPECT_EQ(clics, 1);
  EXPECT_TRUE(l->Focused());
  EXPECT_EQ(test::Pixel(test::Capture(l), 1, 0), 255);
  test::Touche(Qt::Key_Space);
  EXPECT_EQ(clics, 2);
  // AutoSize: margin, text, margin, from the text measured once placed.
  l->SetAutoSize(true);
  EXPECT_EQ(l->Width(), 2 + l->Canvas()->TextWidth(L"Détails") + 2);
}

class Lignes : public AvecFiche {
 protected:
  void SetUp() override {
    AvecFiche::SetUp();
    panneau_ = place(new SPanel(fiche_.get()), 10, 10, 200, 100);
    for (int i = 0; i < 3; ++i) {
      lignes_[i] = place(new SCheckableLabel(fiche_.get()), 5, 5 + i * 25, 150, 20, panneau_);
      lignes_[i]->SetCaption(L"Ligne " + std::to_wstring(i));
      lignes_[i]->SetCheckable(i < 2);
      lignes_[i]->OnClick = TNotifyEvent::Of([this](TObject*) { ++clics_; });
    }
    montre();
  }
  std::string etat() {
    std::string s;
    for (auto* l : lignes_) s += std::string(l->Selected() ? "S" : "-") + (l->Checked() ? "C" : "-") + " ";
    return s;
  }
  SPanel* panneau_ = nullptr;
  SCheckableLabel* lignes_[3] = {};
  int clics_ = 0;
};

// Clicking checks and selects; again unchecks and keeps the selection; a
// sibling's click takes the selection; a label that is not checkable
// cannot be checked.
TEST_F(Lignes, CheckableLabelsSelectExclusivelyAmongSiblings) {
  struct Pas {
    int ligne;
    const char* attendu;
  };
  const Pas pas[] = {{0, "SC -- -- "}, {0, "S- -- -- "}, {1, "-- SC -- "}, {0, "SC -C -- "}, {2, "-C -C S- "}};
  for (const Pas& p : pas) {
    test::Clic(lignes_[p.ligne], 40, 10);
    EXPECT_EQ(etat(), p.attendu) << p.ligne;
  }
  EXPECT_EQ(clics_, 5);
  lignes_[2]->SetChecked(true);
  EXPECT_FALSE(lignes_[2]->Checked());
  // No longer checkable: the check goes.
  lignes_[0]->SetCheckable(false);
  EXPECT_FALSE(lignes_[0]->Checked());
  // A double click is two clicks.
  test::DoubleClic(lignes_[1], 40, 10);
  EXPECT_EQ(clics_, 7);
}

// With the layer's AutoSize a row fits its text: 19 pixels more when it
// shows the check square, 3 when it does not, and 3 more in height.
TEST_F(Lignes, AnAutoSizedRowFitsItsText) {
  SCheckableLabel* l = lignes_[2];  // not checkable
  l->SetAutoSize(true);
  TCanvas* c = l->Canvas();
  const int largeur = c->TextWidth(L"Ligne 2");
  EXPECT_EQ(l->Width(), largeur + 3);
  EXPECT_EQ(l->Height(), c->TextHeight(L"Ligne 2") + 3);
  l->SetCheckable(true);
  EXPECT_EQ(l->Width(), largeur + 19);
  l->SetCheckable(false);
  EXPECT_EQ(l->Width(), largeur + 3);
}

TEST_F(Lignes, ACheckedLabelDrawsItsMark) {
  lignes_[0]->SetChecked(true);
  lignes_[0]->SetSelected(true);
  const QImage image = test::Capture(panneau_);
  // CrossSize 11, Height 20: y0 = 4; border over (2, 4)-(13, 15), mark
  // filled over (5, 7)-(11, 13) excluded.
  EXPECT_EQ(test::Pixel(image, 5 + 3, 5 + 4), 12164479);
  EXPECT_EQ(test::Pixel(image, 5 + 5, 5 + 7), 32768);
  EXPECT_EQ(test::Pixel(image, 5 + 10, 5 + 12), 32768);
  EXPECT_EQ(test::Pixel(image, 5 + 1, 5 + 0), 12164479);  // the selection's border
  EXPECT_EQ(test::Pixel(image, 5 + 100, 5 + 1), sctrl::Fade(16773862, 16768959, 1, 19));  // the fade's second row
}

}  // namespace
