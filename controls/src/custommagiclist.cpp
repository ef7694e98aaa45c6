/*
 * Lays out and paints an owner-drawn list in which at most one row, the dropped row, can be shown
 * taller than the others. Row geometry comes from lineHeight_, lineHeightDropDowned_ and
 * droppedRow_. CalcListHeight, RectIndex and IndexAt each shift every row below the dropped one by
 * its extra height, so the three must stay in step. Painting fills the border rectangle, draws an
 * optional header band and the border, then renders each visible row into its own bitmap through
 * OnDrawItem and copies it to the screen, clipped to contentRect_. ChangeDrop is reached by the E
 * key or a right click, and opens, closes or moves the dropped row.
 */
#include "hurnet/custommagiclist.h"

#include <algorithm>
#include <memory>

#include "hurnet/scrollbar.h"
#include "hurnet/utils.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

namespace {

// Top and bottom colours of the gradient behind a checked row, used by PaintSel.
constexpr TColor kSelHaut = 16773862;
constexpr TColor kSelBas = 16768959;

}  // namespace

// The text line height starts equal to the row height; SetLineHeight and FontChanged keep the two
// equal.
SCustomMagicList::SCustomMagicList(TComponent* owner) : SListControl(owner) { textLineHeight_ = lineHeight_; }

SCustomMagicList::~SCustomMagicList() = default;

// ---------------------------------------------------------------- geometry

void SCustomMagicList::CalcListHeight() {
  // Total scrollable height is every row at lineHeight_, plus the extra height of the dropped row
  // when one is open. Example: 10 rows of 20 with a dropped row of 60 give 200 + 40 = 240.
  listHeight_ = GetItems()->Count() * lineHeight_;
  if (dropped_) listHeight_ += lineHeightDropDowned_ - lineHeight_;
}

// The dropped row only grows; rows after it move down by its extra height. Example: rows of 20, no
// header, dropped row 2 at 60: row 2 spans 40 to 100, and row 3 spans 100 to 120 instead of 60 to
// 80.
void SCustomMagicList::RectIndex(int index, TRect& rect) const {
  rect.Top = index * lineHeight_ + headerHeight_;
  rect.Bottom = rect.Top + lineHeight_;
  if (!dropped_) return;
  if (index == droppedRow_) {
    rect.Bottom = rect.Top + lineHeightDropDowned_;
  } else if (index > droppedRow_) {
    rect.Top += lineHeightDropDowned_ - lineHeight_;
    rect.Bottom += lineHeightDropDowned_ - lineHeight_;
  }
}

// Works in list coordinates after adding the scroll offset; x is ignored. Inside the dropped row's
// tall band the dropped row is returned. Below that band the extra height is taken off, so plain
// division gives the index. Example: rows of 20, dropped row 2 at 60, y 110: the band is 40 to
// 100, y becomes 70, giving index 3. Returns -1 only when lineHeight_ is not positive, and the
// result is not bounded by the item count.
int SCustomMagicList::IndexAt(int, int y) const {
  if (lineHeight_ <= 0) return -1;
  y += ScrollPosition();
  if (dropped_) {
    const int debut = droppedRow_ * lineHeight_;
    if (y >= debut && y < debut + lineHeightDropDowned_) return droppedRow_;
    if (y >= debut + lineHeightDropDowned_) y -= lineHeightDropDowned_ - lineHeight_;
  }
  return y / lineHeight_;
}

int SCustomMagicList::FindFirstLine() const { return IndexAt(0, headerHeight_); }

void SCustomMagicList::UpdateBorderRect() {
  // Leaves room for the scroll bar on the right when there is one.
  const int droite = ScrollBar() != nullptr ? Width() - ScrollBar()->Width() - 3 : Width() - 1;
  borderRect_ = TRect(0, headerHeight_, droite, Height() - 1);
  UpdateContentRect();
}

void SCustomMagicList::UpdateContentRect() {
  // Content sits 4 pixels inside the border on the left and top and 3 pixels inside on the right
  // and bottom. The list height is recomputed whenever these rectangles change.
  contentRect_ = TRect(4, headerHeight_ + 4, borderRect_.Right - 3, borderRect_.Bottom - 3);
  CalcListHeight();
}

// ------------------------------------------------------------------ setters

void SCustomMagicList::SetLineHeight(int value) {
  // Height and scroll bar are both derived from the row height, so they are recomputed before the
  // repaint.
  if (value == lineHeight_) return;
  lineHeight_ = value;
  textLineHeight_ = value;
  CalcListHeight();
  UpdateScrollBar();
  Invalidate();
}

void SCustomMagicList::SetLineHeightDropDowned(int value) {
  if (value == lineHeightDropDowned_) return;
  lineHeightDropDowned_ = value;
  CalcListHeight();
  UpdateScrollBar();
  Invalidate();
}

void SCustomMagicList::SetHeaderHeight(int value) {
  if (value == headerHeight_) return;
  headerHeight_ = value;
  // The bar and the rectangles start below the new band at once.
  if (ScrollBar() != nullptr) ScrollBar()->Margins()->SetTop(value);
  UpdateBorderRect();
  UpdateScrollBar();
  Invalidate();
}

void SCustomMagicList::SetBgColor(TColor color) {
  // The base setter is skipped when the colour is unchanged.
  if (color == BgColor()) return;
  SListControl::SetBgColor(color);
}

void SCustomMagicList::FontChanged() {
  SListControl::FontChanged();
  // Runs after the base handler, so textLineHeight_ ends equal to lineHeight_ whatever that
  // handler did.
  textLineHeight_ = lineHeight_;
}

// --------------------------------------------------------------- drop-down

void SCustomMagicList::ChangeDrop() {
  // With no selected row nothing changes. Otherwise there are three cases: when nothing is
  // dropped, the selected row opens; when the dropped row is selected again, it closes; when
  // another row is selected, the drop moves there. Only opening and closing change the total
  // height, so only those update the scroll bar. Opening and moving also scroll the row into view.
  if (itemIndex_ < 0) return;
  if (!dropped_) {
    dropped_ = true;
    droppedRow_ = itemIndex_;
    UpdateScrollBar();
    ScrollTo(itemIndex_);
  } else if (droppedRow_ == itemIndex_) {
    dropped_ = false;
    droppedRow_ = -1;
    UpdateScrollBar();
  } else {
    droppedRow_ = itemIndex_;
    ScrollTo(itemIndex_);
  }
  Invalidate();
}

// ------------------------------------------------------------ keys, mouse

void SCustomMagicList::KeyDown(WORD& key, TShiftState shift) {
  SListControl::KeyDown(key, shift);
  // The base handler runs first, so the selection has already moved when 'E' toggles the row that
  // ends up selected.
  if (key == 'E') ChangeDrop();
}

void SCustomMagicList::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // A right click picks its row as a left click does, then toggles it.
  SListControl::MouseDown(button == mbRight ? mbLeft : button, shift, x, y);
  if (button == mbRight) ChangeDrop();
}

// Empty overrides: releasing the mouse, gaining focus and losing focus do nothing here.
void SCustomMagicList::MouseUp(TMouseButton, TShiftState, int, int) {}
void SCustomMagicList::DoEnter() {}
void SCustomMagicList::DoExit() {}

// ----------------------------------------------------------------- painting

void SCustomMagicList::Paint() {
  // The background is filled first, then the header and border, then the rows, so each row is
  // drawn over the filled area.
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(BgColor());
  c->FillRect(borderRect_);
  PaintHeader();
  PaintBorder();
  PaintItems();
}

void SCustomMagicList::PaintHeader() {
  TCanvas* c = Canvas();
  if (headerHeight_ > 0) {
    const int largeur = borderRect_.Right - borderRect_.Left;
    sctrl::SRoundBorder b;
    b.Right = largeur;
    b.Bottom = headerHeight_;
    b.Color = BorderColor();
    b.Draw(c);
    // A gradient between two equal colours fills the band from the second pixel row down, inside
    // the rounded outline.
    sctrl::SVertGradient(TRect(0, 1, largeur, headerHeight_), BorderColor(), BorderColor()).Draw(c);
  }
  // OnDrawHeader runs even when the header height is zero.
  OnDrawHeader(this, c);
}

void SCustomMagicList::PaintBorder() {
  sctrl::SRoundBorder b;
  b.Left = borderRect_.Left;
  b.Top = borderRect_.Top;
  b.Right = borderRect_.Right;
  b.Bottom = borderRect_.Bottom;
  b.Color = BorderColor();
  b.Draw(Canvas());
}

void SCustomMagicList::PaintItems() {
  if (lineHeight_ <= 0) return;
  const int premier = IndexAt(0, 0);
  // Draws from the row at the top of the view through enough rows to cover the control height plus
  // one partial row, capped at the item count. A negative first index starts at 0. Example: height
  // 100, rows of 20, first row 5: fin is 11, so rows 5 to 10 are drawn.
  const int fin = std::min(GetItems()->Count(), premier + 1 + Height() / lineHeight_);
  for (int i = std::max(premier, 0); i < fin; ++i) PaintLine(i);
}

void SCustomMagicList::PaintLine(int index) {
  // Nothing is drawn without an OnDrawItem handler.
  if (!OnDrawItem) return;
  TRect r;
  RectIndex(index, r);
  // Converts list coordinates to screen coordinates by adding the content's offset below the
  // border top and subtracting the scroll position.
  const int decalage = contentRect_.Top - borderRect_.Top - ScrollPosition();
  const TRect ligne(contentRect_.Left, r.Top + decalage, contentRect_.Right, r.Bottom + decalage);
  const int largeur = contentRect_.Right - contentRect_.Left;
  if (largeur <= 0) return;
  // Each row is drawn into its own bitmap, as wide as the content and as tall as that row (the
  // dropped height for the dropped row), and is then copied to the screen.
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(largeur, dropped_ && index == droppedRow_ ? lineHeightDropDowned_ : lineHeight_);
  const bool choisie = GetChecked(index);
  // The selection gradient goes in first, so that OnDrawItem draws on top of it.
  if (choisie) PaintSel(bitmap.get());
  PaintLineToBmp(index, bitmap.get());
  PaintLineToScreen(bitmap.get(), ligne, choisie);
}

void SCustomMagicList::PaintSel(TBitmap* bitmap) {
  TCanvas* c = bitmap->Canvas();
  const int w = bitmap->Width();
  const int h = bitmap->Height();
  sctrl::SVertGradient(TRect(0, 0, w - 1, h - 1), kSelHaut, kSelBas).Draw(c);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetColor(clGray);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(0, 0, w, h);
}

void SCustomMagicList::PaintLineToBmp(int index, TBitmap* bitmap) {
  SMLIOwnerDrawState etat;
  // Builds the state set passed to OnDrawItem from the dropped, focused, checked and enabled
  // conditions.
  if (dropped_ && index == droppedRow_) etat << mlDropDowned;
  if (Focused()) etat << mlFocused;
  if (GetChecked(index)) etat << mlSelected;
  if (Enabled()) etat << mlEnabled;
  OnDrawItem(this, bitmap, index, etat);
}

void SCustomMagicList::PaintLineToScreen(TBitmap* bitmap, const TRect& rect, bool) {
  TRect source(0, 0, bitmap->Width(), bitmap->Height());
  TRect cible(rect.Left, rect.Top, rect.Left + bitmap->Width(), rect.Top + bitmap->Height());
  // Clips the copied strip to contentRect_. A row overlapping the content top loses its upper
  // part; otherwise, a row overlapping the bottom loses its lower part. Example: a 20-pixel row
  // placed at top 0 with the content top at 4 copies source rows 4 to 20 onto screen rows 4 to 20.
  if (cible.Top < contentRect_.Top) {
    source.Top += contentRect_.Top - cible.Top;
    cible.Top = contentRect_.Top;
  } else if (cible.Bottom > contentRect_.Bottom) {
    source.Bottom -= cible.Bottom - contentRect_.Bottom;
    cible.Bottom = contentRect_.Bottom;
  }
  // A row lying wholly outside the content leaves an empty or inverted target and is skipped.
  if (cible.Bottom <= cible.Top) return;
  TCanvas* c = Canvas();
  c->SetCopyMode(cmSrcCopy);
  c->CopyRect(cible, bitmap->Canvas(), source);
}
