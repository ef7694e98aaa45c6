/*
 * Draws the radio mark as a diamond instead of a circle and fills a smaller diamond when checked.
 * The mark size is kept even, so its half falls on a whole pixel.
 */
#include "hurnet/customrhombusradio.h"

#include "vcl/graphics/Canvas.h"

using namespace vcl;

SCustomRhombusRadio::SCustomRhombusRadio(TComponent* owner) : SCustomRadioButton(owner) { crossSize_ = 12; }

SCustomRhombusRadio::~SCustomRhombusRadio() = default;

// Odd sizes are rounded up: 11 becomes 12.
void SCustomRhombusRadio::SetCrossSize(int size) { SCustomRadioButton::SetCrossSize(size % 2 != 0 ? size + 1 : size); }

void SCustomRhombusRadio::PaintCross() {
  TCanvas* c = Canvas();
  const int y = y0();
  const int h = crossSize_ / 2;
  // The corners run top, right, bottom, left, then top again.
  TPoint p[5] = {{h + 3, y}, {crossSize_ + 3, y + h}, {h + 3, y + crossSize_}, {3, y + h}, {h + 3, y}};
  c->Pen()->SetColor(Enabled() ? CrossBorderColor() : 8421504);
  c->Polyline(p, 4);
  if (!Checked()) return;
  // Each corner moves 2 pixels inwards to form the filled inner diamond.
  p[0].Y += 2;
  p[4].Y += 2;
  p[1].X -= 2;
  p[2].Y -= 2;
  p[3].X += 2;
  const TColor couleur = Enabled() ? CrossColor() : 12632256;
  c->Pen()->SetColor(couleur);
  c->Brush()->SetColor(couleur);
  c->Brush()->SetStyle(bsSolid);
  c->Polygon(p, 4);
}
