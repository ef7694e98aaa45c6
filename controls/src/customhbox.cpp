/*
 * Lays out its visible children side by side in columns of equal width, each at its top margin,
 * and sets the box's height to the tallest child. AlignControls and RequestAlign both lead to
 * AligneEnfants. Because resizing the box or its children can ask for alignment again,
 * AligneEnfants blocks re-entry with the enAlignement_ flag.
 */
#include "hurnet/customhbox.h"

#include <algorithm>
#include <vector>

#include "vcl/controls/AlignLayout.h"

using namespace vcl;

SCustomHBox::SCustomHBox(TComponent* owner) : SSmartControl(owner) {
  TControlStyle style = ControlStyle();
  style << csAcceptsControls;
  SetControlStyle(style);
}

SCustomHBox::~SCustomHBox() = default;

void SCustomHBox::AlignControls(TControl*, TRect&) { AligneEnfants(); }

void SCustomHBox::RequestAlign() {
  SSmartControl::RequestAlign();
  AligneEnfants();
}

void SCustomHBox::Paint() {}

void SCustomHBox::AligneEnfants() {
  // Re-entry guard; Fin's destructor clears the flag on every return path, including the early
  // return below.
  if (enAlignement_) return;
  enAlignement_ = true;
  struct Fin {
    bool& drapeau;
    ~Fin() { drapeau = false; }
  } const fin{enAlignement_};
  std::vector<TControl*> visibles;
  for (int i = 0; i < ControlCount(); ++i) {
    if (Controls(i)->Visible()) visibles.push_back(Controls(i));
  }
  if (visibles.empty()) return;
  const int n = static_cast<int>(visibles.size());
  int hauteur = 0;
  for (TControl* c : visibles) {
    int h = c->Height();
    // A child aligned with margins needs its top and bottom margins added to its height.
    if (c->AlignWithMargins()) h += c->Margins()->Top() + c->Margins()->Bottom();
    hauteur = std::max(hauteur, h);
  }
  // Filling its parent or aligned to a side, the box has its height from
  // the parent; taking the tallest child's would start the parent's
  // alignment over, endlessly.
  const TAlign a = Align();
  const bool hauteurDuParent = a == alClient || a == alLeft || a == alRight;
  if (!hauteurDuParent && hauteur != Height()) SetHeight(hauteur);
  // Example: width 100 with 3 children gives w 33 and r 1, so the first child is 34 wide at 0, the
  // second starts at 34 and the third at 67.
  const int w = Width() / n;
  const int r = Width() % n;
  for (int k = 0; k < n; ++k) {
    TControl* c = visibles[static_cast<std::size_t>(k)];
    const bool marges = c->AlignWithMargins();
    const TMargins* m = c->Margins();
    const int haut = marges ? m->Top() : 0;
    const int gauche = k * w + (k > 0 ? r : 0) + (marges ? m->Left() : 0);
    const int largeur = w + (k == 0 ? r : 0) - (marges ? m->Left() + m->Right() : 0);
    // Children keep their own height; only their position and width are set.
    c->SetBounds(gauche, haut, largeur, c->Height());
  }
}
