// The geometry of a form as a user meets it, checked control by control:
//  - every visible control lies inside its parent's client area (the
//    children of a scroll box, which scroll, excepted);
//  - no two visible siblings overlap, unless the form's entry declares the
//    pair;
//  - no visible control has lost its width or its height, unless the
//    form's entry names it;
//  - every caption and field text fits its control: a label, button, link,
//    check box, panel title, group box caption, the text of an edit, combo
//    box, spin edit or date picker (its placeholder while it is empty),
//    measured in the control's own font against the room its painting
//    gives the text;
//  - every cell of a list fits its column: the texts a list layout draws
//    into each row (normal and dropped down) and into the header, each
//    measured in its font against its box and the row, and the lines of
//    the plain and flowing lists against their content;
//  - a field's caption keeps a margin from its parent's edges, and a group
//    box's children lie inside its frame;
//  - the text of a list's header stands out from its background at least
//    4.5 times (WCAG's contrast ratio of relative luminances), measured on
//    the rendered form;
//  - the form's frame, when it has one, is drawn whole: every pixel of its
//    four edges has the frame's colour on the rendered form.
// And between two states of one form (empty, then filled): every control
// keeps its place, its size and its visibility, unless the form's entry
// names it.
// Each fault is one text naming the control and what is wrong.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vcl/graphics/Color.h"
#include "vcl/system/System.h"

namespace vcl {
class TCustomForm;
}  // namespace vcl

namespace zyl::ihm {
class MagicListEtat;
}  // namespace zyl::ihm

class SCustomMagicList;

namespace zyl::test::geometrie {

// A painted list and the layout that draws its rows.
using ListePeinte = std::pair<SCustomMagicList*, zyl::ihm::MagicListEtat*>;

struct Regles {
  // Pairs of sibling names that may overlap, in either order.
  std::set<std::pair<std::wstring, std::wstring>> chevauchements;
  // The frame's colour; -1: the form draws no frame.
  vcl::TColor cadre = -1;
  // Controls (by name, or by the path Places gives an unnamed one) whose
  // place, size or visibility may change when the form is filled.
  std::set<std::wstring> bougent;
  // Visible controls that may have no width or no height.
  std::set<std::wstring> sansTaille;
  // The form's painted lists with their layouts; a painted list the
  // entry does not give is a fault.
  std::function<std::vector<ListePeinte>(vcl::TCustomForm*)> listes;
};

std::vector<std::string> Verifie(vcl::TCustomForm* fiche, Regles const& regles);

// Every control of the form by its path (the names from the form down,
// "(class)#index" for an unnamed one): its bounds in its parent and
// whether it is visible. The form itself is "".
struct Place {
  vcl::TRect bornes;
  bool visible = false;
  std::wstring nom;
};
using Releve = std::map<std::wstring, Place>;
Releve Places(vcl::TCustomForm* fiche);

// What moved, changed size, appeared or vanished from one state to the
// other, less what the rules name.
std::vector<std::string> Compare(Releve const& avant, Releve const& apres, Regles const& regles);

}  // namespace zyl::test::geometrie
