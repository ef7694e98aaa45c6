// Placement of controls inside their parent: alignment to a side or to the
// rest of the client area, anchors, margins, and the automatic size of a
// container.
//
// A container lays its children out in this order: alTop, alBottom,
// alLeft, alRight, alClient. Top controls are stacked by their Top (a
// control that newly becomes alTop, or arrives aligned, goes after those
// already there), bottom ones from the bottom edge by their bottom edge,
// left and right ones likewise; alClient fills what is left. With
// AlignWithMargins a control keeps its Margins (3 pixels on each side by
// default) around it. Controls without alignment follow their anchors when
// the parent is resized: akRight keeps the distance to the right edge,
// akLeft + akRight stretch (likewise vertically).
//
// A container with AutoSize fits its visible children and their margins:
// top- and bottom-aligned children set only its height, left- and
// right-aligned ones only its width, others both; client-aligned children
// do not count. Without visible children it keeps its size.
#pragma once

#include "vcl/system/Classes.h"

namespace vcl {

class TControl;
class TWinControl;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = Set<TAnchorKind>;

// The space a control keeps around it when aligned with margins.
class TMargins : public TPersistent {
 public:
  explicit TMargins(TControl* control);
  ~TMargins() override;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }
  void SetLeft(int v);
  void SetTop(int v);
  void SetRight(int v);
  void SetBottom(int v);
  void SetBounds(int left, int top, int right, int bottom);

  void Assign(TPersistent* source) override;

 private:
  void change();
  TControl* control_;
  int left_ = 3;
  int top_ = 3;
  int right_ = 3;
  int bottom_ = 3;
};

namespace detail {

// Lays out the children of `parent` inside `rect` (alignment, then anchors
// of the non-aligned ones); `declencheur` is the control whose change asked
// for it (it keeps its place among equals), or null.
void AligneEnfants(TWinControl& parent, TControl* declencheur, TRect& rect);

// The size that fits the visible children of `parent`; w and h keep the
// current values in the directions no child decides.
void TailleAuContenu(const TWinControl& parent, int& w, int& h);

}  // namespace detail

}  // namespace vcl

namespace Vcl {
namespace Controls {
using TAlign = vcl::TAlign;
using TAnchors = vcl::TAnchors;
using TMargins = vcl::TMargins;
}  // namespace Controls
}  // namespace Vcl
