/*
 * List box with fixed-height rows. Each row is painted into the off-screen bitmap ligne_ and then
 * copied onto the canvas. Row geometry is simply index times lineHeight_, which CalcListHeight,
 * RectIndex, IndexAt and Paint all rely on. Paint draws the background and border, then starts at
 * the first row visible at the scroll position. For each row it calls OnDrawItem, or PaintItem if
 * none is set, and copies only the visible part, cropping the first row's hidden top.
 */
#include "hurnet/customlistbox.h"

#include <algorithm>

#include "hurnet/scrollbar.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

namespace {


}  // namespace

SCustomListBox::SCustomListBox(TComponent* owner) : SListControl(owner), ligne_(std::make_unique<TBitmap>()) {
  // The text line height follows the row height, here and on every line height or font change.
  textLineHeight_ = lineHeight_;
}

SCustomListBox::~SCustomListBox() = default;

void SCustomListBox::SetLineHeight(int value) {
  if (value == lineHeight_) return;
  lineHeight_ = value;
  textLineHeight_ = value;
  // The list height is recomputed before the scroll bar is updated.
  CalcListHeight();
  UpdateScrollBar();
  Invalidate();
}

void SCustomListBox::CalcListHeight() { listHeight_ = GetItems()->Count() * lineHeight_; }

void SCustomListBox::RectIndex(int index, TRect& rect) const {
  rect.Top = index * lineHeight_;
  rect.Bottom = rect.Top + lineHeight_;
}

int SCustomListBox::IndexAt(int, int y) const {
  // A zero or negative row height would divide by zero, so no row is hit.
  if (lineHeight_ <= 0) return -1;
  // Division toward zero: the content's first pixel row is the first row's.
  return (y + ScrollPosition() - 1) / lineHeight_;
}

void SCustomListBox::FontChanged() {
  SListControl::FontChanged();
  textLineHeight_ = lineHeight_;
}

void SCustomListBox::PaintBackground() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(!Enabled() ? sctrl::clFondInactif : Focused() ? FocusColor() : BgColor());
  c->FillRect(BorderRect());
}

void SCustomListBox::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Left = BorderRect().Left;
  b.Top = BorderRect().Top;
  b.Right = BorderRect().Right;
  b.Bottom = BorderRect().Bottom;
  b.Color = Enabled() ? BorderColor() : clGray;
  b.Draw(Canvas());
}

void SCustomListBox::PaintItem(TBitmap* bitmap, int index, SOwnerDrawState& state) {
  TCanvas* c = bitmap->Canvas();
  const int w = bitmap->Width();
  const int h = bitmap->Height();
  // Only an enabled, selected row gets the gradient and frame; other rows get a plain fill.
  const bool marque = state.Selected && state.Enabled;
  if (marque) {
    sctrl::SVertGradient(TRect(0, 0, w - 1, h - 1), TopSelColor(), BottomSelColor()).Draw(c);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(!state.Enabled ? sctrl::clFondInactif : Focused() ? FocusColor() : BgColor());
    c->FillRect(TRect(0, 0, w, h));
  }
  appliquePolice(c);
  c->Font()->SetColor(marque ? FontSelColor() : FontColor());
  c->Brush()->SetStyle(bsClear);
  const std::wstring texte = GetItems()->Strings(index);
  // Text is clipped to the row minus the indent and small side gaps, and centred vertically on its
  // own height.
  c->TextRect(TRect(Indent() + 3, 0, w - 4, h - 1), Indent() + 3, (h - c->TextHeight(texte)) / 2, texte);
  if (marque) {
    sctrl::SRoundBorder b;
    b.Right = w - 1;
    b.Bottom = h - 1;
    b.Color = BorderSelColor();
    b.Draw(c);
  }
}

void SCustomListBox::Paint() {
  PaintBackground();
  PaintBorder();
  const int n = GetItems()->Count();
  if (n == 0 || lineHeight_ <= 0) return;
  const int p = ScrollPosition();
  // Example: row height 20 and scroll 45 give first row 2 with 5 of its top pixels hidden, since
  // (45 - 1) % 20 + 1 is 5.
  const int premier = p > 0 ? (p - 1) / lineHeight_ : 0;
  int cache = p > 0 ? (p - 1) % lineHeight_ + 1 : 0;
  const TRect& zone = ContentRect();
  const int largeur = zone.Right - zone.Left;
  if (largeur <= 0) return;
  ligne_->SetSize(largeur, lineHeight_);
  SOwnerDrawState etat;
  etat.Enabled = Enabled();
  TCanvas* c = Canvas();
  int y = zone.Top;
  for (int index = premier; index < n && y < zone.Bottom; ++index) {
    // Checked rows are drawn as selected too.
    etat.Selected = index == itemIndex_ || GetChecked(index);
    if (OnDrawItem) {
      OnDrawItem(this, ligne_.get(), index, etat);
    } else {
      PaintItem(ligne_.get(), index, etat);
    }
    // A row is also cut at the content's bottom edge.
    const int hauteur = std::min(lineHeight_ - cache, zone.Bottom - y);
    c->CopyRect(TRect(zone.Left, y, zone.Left + largeur, y + hauteur), ligne_->Canvas(),
                TRect(0, cache, largeur, cache + hauteur));
    y += hauteur;
    // Only the first row drawn is cropped at the top.
    cache = 0;
  }
}
