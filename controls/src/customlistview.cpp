/*
 * List view that flows items left to right like words in a paragraph, starting a new line when an
 * item would pass the content's right edge. metEnPlace measures each string with the current font
 * and stores one rectangle per item in places_, with y counted from 0 at the top of the list.
 * CalcListHeight runs that layout and takes the last item's bottom as the list height. RectIndex,
 * IndexAt and PaintItems all read places_, so the layout must be rebuilt after the items, font,
 * spacing or width change. Paint fills the background, draws the items clipped, then draws the
 * border on top.
 */
#include "hurnet/customlistview.h"

#include <algorithm>

#include "hurnet/scrollbar.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

namespace {

constexpr TColor kGrisVue = 8421504;
constexpr TColor kInactifVue = 15658734;

}  // namespace

SCustomListView::SCustomListView(TComponent* owner) : SListControl(owner) {}

SCustomListView::~SCustomListView() = default;

void SCustomListView::SetVertSpace(int value) {
  if (value == vertSpace_) return;
  vertSpace_ = value;
  UpdateScrollBar();
  Invalidate();
}

void SCustomListView::SetHorzSpace(int value) {
  if (value == horzSpace_) return;
  horzSpace_ = value;
  UpdateScrollBar();
  Invalidate();
}

// ---------------------------------------------------------------- layout

void SCustomListView::metEnPlace() {
  TCanvas* c = Canvas();
  appliquePolice(c);
  // All lines share one height taken from the font's text height.
  lineHeight_ = c->TextHeight(L"pP");
  const TStringList* items = GetItems();
  const int n = items->Count();
  const TRect& zone = ContentRect();
  // The layout is rebuilt from scratch, one rectangle per item.
  places_.assign(static_cast<std::size_t>(n), TRect());
  int x = zone.Left;
  int y = 0;
  bool premierDeLigne = true;
  for (int i = 0; i < n; ++i) {
    const int largeur = c->TextWidth(items->Strings(i));
    // The first item never gets spacing before it and never wraps.
    if (!premierDeLigne) {
      x += horzSpace_;
      // An item wider than the content stays alone on its line.
      if (x + largeur > zone.Right) {
        x = zone.Left;
        // Example: content 2 to 100, spacing 4, widths 50, 40 and 10: items at x 2 and 56, then x
        // 100 + 10 passes 100, so the third wraps to x 2 one line lower.
        y += lineHeight_ + vertSpace_;
      }
    }
    places_[static_cast<std::size_t>(i)] = TRect(x, y, x + largeur, y + lineHeight_);
    x += largeur;
    premierDeLigne = false;
  }
}

void SCustomListView::CalcListHeight() {
  metEnPlace();
  // Lines only grow downward, so the last item has the lowest bottom.
  listHeight_ = places_.empty() ? 0 : places_.back().Bottom;
}

void SCustomListView::RectIndex(int index, TRect& rect) const {
  if (index < 0 || index >= static_cast<int>(places_.size())) {
    // An out-of-range index gets an empty rectangle instead of reading past places_.
    rect = TRect();
    return;
  }
  rect = places_[static_cast<std::size_t>(index)];
}

int SCustomListView::IndexAt(int x, int y) const {
  const int yc = y + ScrollPosition();
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const TRect& r = places_[i];
    if (yc < r.Top) break;  // the lines below start lower still
    if (x >= r.Left && x < r.Right && yc < r.Bottom) return static_cast<int>(i);
  }
  return -1;
}

// -------------------------------------------------------------- painting

void SCustomListView::Paint() {
  TCanvas* c = Canvas();
  const TRect& bord = BorderRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(!Enabled() ? kInactifVue : Focused() ? FocusColor() : BgColor());
  c->FillRect(bord);
  PaintItems();
  sctrl::SRoundBorder b;
  b.Left = bord.Left;
  b.Top = bord.Top;
  b.Right = bord.Right;
  b.Bottom = bord.Bottom;
  b.Color = Enabled() ? BorderColor() : kGrisVue;
  b.Draw(c);
}

void SCustomListView::PaintItems() {
  const TStringList* items = GetItems();
  // Items deleted without notification (Unique) leave an older layout.
  if (places_.size() != static_cast<std::size_t>(items->Count())) CalcListHeight();
  if (places_.empty()) return;
  TCanvas* c = Canvas();
  appliquePolice(c);
  const TRect& zone = ContentRect();
  // decalage turns list y into control y, both for the content's top and for scrolling.
  const int decalage = zone.Top - ScrollPosition();
  // The saved state is restored after the loop, so the narrowed clip does not cut off the border
  // drawn afterwards.
  c->SaveDC();
  // The current item's frame reaches two pixels left of its text.
  c->IntersectClipRect(TRect(zone.Left - 2, zone.Top, zone.Right + 1, zone.Bottom + 1));
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const TRect& p = places_[i];
    const int y = p.Top + decalage;
    // Items are in top-to-bottom order, so once one starts below the content none of the later
    // ones can show.
    if (y > zone.Bottom) break;
    if (y + lineHeight_ < zone.Top) continue;
    const int x = p.Left;
    // The current item is highlighted only while the view is enabled.
    const bool courant = static_cast<int>(i) == ItemIndex() && Enabled();
    if (courant) {
      sctrl::SVertGradient(TRect(x - 2, y + 1, p.Right, y + lineHeight_ - 1), TopSelColor(), BottomSelColor()).Draw(c);
      sctrl::SRoundBorder b;
      b.Left = x - 2;
      b.Top = y;
      b.Right = p.Right;
      b.Bottom = y + lineHeight_;
      b.Color = BorderSelColor();
      b.Draw(c);
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(courant ? FontSelColor() : FontColor());
    // TextRect clips each string to the content area.
    c->TextRect(zone, x, y, items->Strings(static_cast<int>(i)));
  }
  c->RestoreDC();
}

// ------------------------------------------------------------------ keys

void SCustomListView::KeyDown(WORD& key, TShiftState) {
  const int n = GetItems()->Count();
  const int i = ItemIndex();
  SScrollBar* barre = ScrollBar();
  switch (key) {
    case zylwin::VK_END:
      // End does nothing on an empty list or at the last item; otherwise the scroll bar jumps to
      // its maximum.
      if (n == 0 || i == n - 1) return;
      SetItemIndex(n - 1);
      if (barre != nullptr) barre->SetPosition(barre->Max());
      return;
    case zylwin::VK_HOME:
      // Home is ignored when nothing or the first item is current.
      if (i < 1) return;
      SetItemIndex(0);
      if (barre != nullptr) barre->SetPosition(barre->Min());
      return;
    case zylwin::VK_RIGHT:
    case zylwin::VK_DOWN:
      // With no current item (-1) and a non-empty list, Down or Right selects item 0.
      if (i >= n - 1) return;
      SetItemIndex(i + 1);
      ScrollToItemIndex();
      return;
    case zylwin::VK_LEFT:
    case zylwin::VK_UP:
      if (i < 1) return;
      SetItemIndex(i - 1);
      ScrollToItemIndex();
      return;
    default: return;
  }
}
