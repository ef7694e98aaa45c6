/*
 * Presents a fixed palette of named colours as an owner-drawn list. Each line carries a colour
 * object that the control owns and shows a swatch to the left of its name. Selected reads the
 * colour behind the current line, and SetSelected finds the first line with an equal colour.
 */
#include "hurnet/customcolorlistbox.h"

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/system/Strings.h"

using namespace vcl;

namespace {

struct Couleur {
  const wchar_t* nom;
  TColor couleur;
};

constexpr Couleur kCouleurs[] = {
    {L"Noir", 0},           {L"Marron", 128},          {L"Vert", 32768},        {L"Vert olive", 32896},
    {L"Bleu foncé", 8388608}, {L"Violet", 8388736},    {L"Turquoise", 8421376}, {L"Gris", 8421504},
    {L"Gris clair", 12632256}, {L"Rouge", 255},        {L"Jaune", 65535},       {L"Bleu", 16711680},
    {L"Fuchsia", 16711935}, {L"Aqua", 16776960},       {L"Blanc", 16777215},    {L"Vert clair", 12639424},
    {L"Bleu ciel", 15780518}, {L"Crème", 15793151},    {L"Gris medium", 10789024},
};

}  // namespace

SCustomColorListBox::SCustomColorListBox(TComponent* owner) : SCustomListBox(owner) {
  // The update bracket groups the additions into one change of the strings.
  GetItems()->BeginUpdate();
  for (const Couleur& c : kCouleurs) {
    // couleurs_ holds the objects while the list only points at them, so they last as long as the
    // control.
    couleurs_.push_back(std::make_unique<TObjectColor>(c.couleur));
    GetItems()->AddObject(c.nom, couleurs_.back().get());
  }
  GetItems()->EndUpdate();
  // The indent keeps the text clear of the swatch, which spans x 3 to 20.
  SetIndent(23);
}

SCustomColorListBox::~SCustomColorListBox() = default;

TColor SCustomColorListBox::Selected() const {
  // Returns 0 when no line is current or when the line carries no colour object.
  if (itemIndex_ < 0 || itemIndex_ >= GetItems()->Count()) return 0;
  const auto* o = dynamic_cast<const TObjectColor*>(GetItems()->Objects(itemIndex_));
  return o != nullptr ? o->Color : 0;
}

void SCustomColorListBox::SetSelected(TColor color) {
  for (int i = 0; i < GetItems()->Count(); ++i) {
    const auto* o = dynamic_cast<const TObjectColor*>(GetItems()->Objects(i));
    // A colour that is not in the palette leaves the current line unchanged.
    if (o != nullptr && o->Color == color) {
      SetItemIndex(i);
      return;
    }
  }
}

void SCustomColorListBox::PaintItem(TBitmap* bitmap, int index, SOwnerDrawState& state) {
  // The base class draws the line and its text first, then the swatch is painted over it with a
  // solid outline.
  SCustomListBox::PaintItem(bitmap, index, state);
  TCanvas* c = bitmap->Canvas();
  const auto* o = dynamic_cast<const TObjectColor*>(GetItems()->Objects(index));
  c->Pen()->SetColor(0);
  c->Pen()->SetStyle(psSolid);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(o != nullptr ? o->Color : 0);
  c->Rectangle(3, 2, 20, LineHeight() - 2);
}
