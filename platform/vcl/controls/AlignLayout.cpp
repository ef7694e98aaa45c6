/*
 * Carries out the layout described in the header. TMargins stores four margins and, on a real
 * change, asks the owning control's parent to realign. AligneEnfants takes the visible, non-popup
 * children and places them one side at a time in the order top, bottom, left, right, client. Each
 * placed control shrinks the free rectangle `rect`. It then moves unaligned children by their
 * anchors. TailleAuContenu sums the same children to get the size an AutoSize container needs.
 * Both functions reach control internals through ControleInterne and place controls with
 * placePourParent.
 */
#include "vcl/controls/AlignLayout.h"

#include <algorithm>
#include <vector>

#include "vcl/controls/QtBridge.h"
#include "vcl/controls/WinControl.h"

namespace vcl {

// `control` may be null; change() then does nothing.
TMargins::TMargins(TControl* control) : control_(control) {}

TMargins::~TMargins() = default;

void TMargins::SetLeft(int v) { SetBounds(v, top_, right_, bottom_); }
void TMargins::SetTop(int v) { SetBounds(left_, v, right_, bottom_); }
void TMargins::SetRight(int v) { SetBounds(left_, top_, v, bottom_); }
void TMargins::SetBottom(int v) { SetBounds(left_, top_, right_, v); }

void TMargins::SetBounds(int left, int top, int right, int bottom) {
  // Equal values change nothing, so an Assign from an equal object or a repeated setter triggers
  // no realign.
  if (left == left_ && top == top_ && right == right_ && bottom == bottom_) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  change();
}

// Another TMargins is copied through SetBounds, so the no-change rule and the realign apply; any
// other source goes to TPersistent::Assign.
void TMargins::Assign(TPersistent* source) {
  if (auto* m = dynamic_cast<TMargins*>(source)) {
    SetBounds(m->left_, m->top_, m->right_, m->bottom_);
    return;
  }
  TPersistent::Assign(source);
}

void TMargins::change() {
  // Without AlignWithMargins the layout reads zero margins (margesDe), so a change cannot move
  // anything.
  if (control_ == nullptr || !control_->AlignWithMargins()) return;
  if (TWinControl* parent = control_->Parent()) {
    // An unaligned child only uses margins when an AutoSize parent sizes itself (its right and
    // bottom margins count in TailleAuContenu), hence the parent->AutoSize() case.
    if (control_->Align() != alNone || parent->AutoSize()) parent->Realign();
  }
}

namespace detail {

namespace {

struct Marges {
  int l = 0, t = 0, r = 0, b = 0;
};

// Zero margins unless the control aligns with margins.
Marges margesDe(const TControl* c) {
  if (!c->AlignWithMargins()) return {};
  const TMargins* m = c->Margins();
  return {m->Left(), m->Top(), m->Right(), m->Bottom()};
}

bool estPopup(const TControl* c) {
  const auto* w = dynamic_cast<const TWinControl*>(c);
  return w != nullptr && ControleInterne::estPopup(w);
}

// Children in Controls(i) order, minus hidden ones and popup windows; AligneEnfants and
// TailleAuContenu use only these.
std::vector<TControl*> enfantsPlaces(const TWinControl& parent) {
  std::vector<TControl*> enfants;
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (c->Visible() && !estPopup(c)) enfants.push_back(c);
  }
  return enfants;
}

// The key along which controls of one side are ordered: their distance from
// that side.
int cle(const TControl* c, TAlign a) {
  // Ascending keys put the control nearest its side first. Bottom and right keys are negated far
  // edges: Top 300, Height 20 gives -320; Top 250, Height 20 gives -270; so the lower control is
  // placed first, against the bottom edge.
  switch (a) {
    case alTop: return c->Top();
    case alBottom: return -(c->Top() + c->Height());
    case alLeft: return c->Left();
    case alRight: return -(c->Left() + c->Width());
    default: return 0;
  }
}

}  // namespace

// On return `rect` holds the space left once the side-aligned controls took theirs; alClient
// controls receive that space.
void AligneEnfants(TWinControl& parent, TControl*, TRect& rect) {
  const std::vector<TControl*> enfants = enfantsPlaces(parent);
  // Each pass places only the controls of one side, so earlier sides have already shrunk `rect`
  // for later ones.
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> liste;
    for (TControl* c : enfants) {
      if (c->Align() == a) liste.push_back(c);
    }
    // Controls that already had this alignment are ordered by their distance from the side, ties
    // by order of alignment; newcomers come after all of them, among themselves by order of
    // alignment. stable_sort keeps Controls(i) order for full ties.
    std::stable_sort(liste.begin(), liste.end(), [a](const TControl* x, const TControl* y) {
      const bool nx = ControleInterne::nouvelAlignement(x), ny = ControleInterne::nouvelAlignement(y);
      if (nx != ny) return ny;  // newcomers go after the others
      if (!nx) {
        const int kx = cle(x, a), ky = cle(y, a);
        if (kx != ky) return kx < ky;
      }
      return ControleInterne::ordreAlignement(x) < ControleInterne::ordreAlignement(y);
    });
    for (TControl* c : liste) {
      const Marges m = margesDe(c);
      TRect r;
      switch (a) {
        case alTop:
          // Example: rect {0,0,200,100}, margins 3, Height 20 gives r = {3,3,197,23}, and rect.Top
          // then moves down by 20 + 3 + 3 to 26.
          r = {rect.Left + m.l, rect.Top + m.t, rect.Right - m.r, rect.Top + m.t + c->Height()};
          break;
        case alBottom:
          r = {rect.Left + m.l, rect.Bottom - m.b - c->Height(), rect.Right - m.r, rect.Bottom - m.b};
          break;
        case alLeft:
          r = {rect.Left + m.l, rect.Top + m.t, rect.Left + m.l + c->Width(), rect.Bottom - m.b};
          break;
        case alRight:
          r = {rect.Right - m.r - c->Width(), rect.Top + m.t, rect.Right - m.r, rect.Bottom - m.b};
          break;
        default:
          // alClient takes the whole remaining rect minus margins and does not shrink it, so
          // several alClient controls get the same area.
          r = {rect.Left + m.l, rect.Top + m.t, rect.Right - m.r, rect.Bottom - m.b};
          break;
      }
      // Margins larger than the space left give an empty rectangle, not a negative size.
      if (r.Right < r.Left) r.Right = r.Left;
      if (r.Bottom < r.Top) r.Bottom = r.Top;
      ControleInterne::placePourParent(c, r);
      // Clears the newcomer mark so later layouts order this control by its position.
      ControleInterne::finNouvelAlignement(c);
      // The control may have kept another size (AutoSize): use the one it took.
      switch (a) {
        case alTop: rect.Top += c->Height() + m.t + m.b; break;
        case alBottom: rect.Bottom -= c->Height() + m.t + m.b; break;
        case alLeft: rect.Left += c->Width() + m.l + m.r; break;
        case alRight: rect.Right -= c->Width() + m.l + m.r; break;
        default: break;
      }
    }
  }

  // Controls without alignment follow their anchors.
  const TRect client = parent.ClientRect();
  // Second pass: only alNone children with a recorded anchor reference move; reference bounds are
  // recorded in TControl::noteAncrage.
  for (TControl* c : enfants) {
    if (c->Align() != alNone) continue;
    const auto& a = ControleInterne::ancrage(c);
    if (!a.valide) continue;
    const TAnchors k = c->Anchors();
    // Growth of the client area since the reference. Example: reference width 300, now 400, dw =
    // 100: left+right anchors widen by 100, right only shifts by 100, neither shifts by 50.
    const int dw = client.Width() - a.largeurParent;
    const int dh = client.Height() - a.hauteurParent;
    // Starting from the recorded bounds, not the current ones, keeps repeated resizes from adding
    // up.
    TRect r = a.bornes;
    if (k.Contains(akRight)) {
      if (k.Contains(akLeft)) {
        r.Right += dw;
      } else {
        r.Offset(dw, 0);
      }
    } else if (!k.Contains(akLeft)) {
      r.Offset(dw / 2, 0);
    }
    if (k.Contains(akBottom)) {
      if (k.Contains(akTop)) {
        r.Bottom += dh;
      } else {
        r.Offset(0, dh);
      }
    } else if (!k.Contains(akTop)) {
      r.Offset(0, dh / 2);
    }
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    // An unchanged rectangle is not reapplied, so no needless move or realign reaches the control.
    if (r != c->BoundsRect()) ControleInterne::placePourParent(c, r);
  }
}

// Example: two alTop children of heights 20 and 30, no margins: empile = 50; with BorderWidth 2,
// Height 100 and client height 96, h = 50 + 4 + 4 = 58.
void TailleAuContenu(const TWinControl& parent, int& w, int& h) {
  bool largeur = false, hauteur = false;
  int empile = 0, aligne = 0, droite = 0, bas = 0;
  for (TControl* c : enfantsPlaces(parent)) {
    const Marges m = margesDe(c);
    switch (c->Align()) {
      case alTop:
      case alBottom:
        hauteur = true;
        empile += c->Height() + m.t + m.b;
        break;
      case alLeft:
      case alRight:
        largeur = true;
        aligne += c->Width() + m.l + m.r;
        break;
      // Client-aligned children take whatever is left, so they ask for no size.
      case alClient: break;
      default:
        largeur = hauteur = true;
        // Unaligned children count up to their far edge, so their Left/Top offset is part of the
        // size.
        droite = std::max(droite, c->Left() + c->Width() + m.r);
        bas = std::max(bas, c->Top() + c->Height() + m.b);
        break;
    }
  }
  // The client area may be smaller than the control (a scroll box's bars).
  const TRect client = parent.ClientRect();
  const int bordure = 2 * parent.BorderWidth();
  // A direction no child decides keeps the caller's w or h.
  if (largeur) w = std::max(aligne, droite) + bordure + (parent.Width() - client.Width());
  if (hauteur) h = std::max(empile, bas) + bordure + (parent.Height() - client.Height());
}

}  // namespace detail

}  // namespace vcl
