// The geometry of a form as a user meets it, checked control by control:
//  - every visible control lies inside its parent's client area (the
//    children of a scroll box, which scroll, excepted);
//  - no two visible siblings overlap, unless the form's entry declares the
//    pair;
//  - every caption and field text fits its control: a label, button, link,
//    check box, panel title, group box caption, the text of an edit, combo
//    box, spin edit or date picker (its placeholder while it is empty),
//    measured in the control's own font against the room its painting
//    gives the text;
//  - a field's caption keeps a margin from its parent's edges, and a group
//    box's children lie inside its frame;
//  - the text of a list's header stands out from its background at least
//    4.5 times (WCAG's contrast ratio of relative luminances), measured on
//    the rendered form;
//  - the form's frame, when it has one, is drawn whole: every pixel of its
//    four edges has the frame's colour on the rendered form.
// Each fault is one text naming the control and what is wrong.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vcl/graphics/Color.h"

namespace vcl {
class TCustomForm;
}  // namespace vcl

namespace zyl::test::geometrie {

struct Regles {
  // Pairs of sibling names that may overlap, in either order.
  std::set<std::pair<std::wstring, std::wstring>> chevauchements;
  // The frame's colour; -1: the form draws no frame.
  vcl::TColor cadre = -1;
};

std::vector<std::string> Verifie(vcl::TCustomForm* fiche, Regles const& regles);

}  // namespace zyl::test::geometrie
