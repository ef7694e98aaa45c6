// Internal to the module's forms: how a reference reads, typed, pasted or
// taken from a parcel's tag. No blank is part of a note's order reference,
// a non-breaking one (AltGr+space, a web page's, a spreadsheet's) no more
// than the space bar's, and a dash of any kind is the hyphen: kept as they
// came, a reference went two ways for one order ("CMD 123" and "CMD123"),
// and the carrier's file turned a non-breaking hyphen into "." that no
// search by the reference as typed found. A consignee's reference is
// looked up with its dashes and blanks read the same way.
#pragma once

#include <string>
#include <utility>

#include <boost/algorithm/string/trim.hpp>

#include "zyl/blancs.h"

namespace zyl::chargeur {

// The key as a reference field takes it: a blank becomes 0 (the field
// ignores it), a dash the hyphen; Enter and the other control keys are
// left to the field.
inline void toucheReference(wchar_t& touche) {
  if (touche < L' ') return;
  touche = utils::EstBlanc(touche) ? L'\0' : utils::LitBlancOuTrait(touche);
}

// The text so: its blanks, line breaks and tabs dropped (a copied cell's
// line break is not the Enter key), its dashes hyphens.
inline std::wstring litReference(std::wstring texte) {
  std::erase_if(texte, utils::EstBlanc);
  return utils::LitBlancsEtTraits(std::move(texte));
}

// A consignee's reference, or a name, as typed, to look it up: blanks
// around it none of it, every other blank the space (such a reference may
// hold one) and every dash the hyphen, as a page, a mail or a spreadsheet
// gives them.
inline std::wstring litCommeTape(std::wstring const& texte) {
  return boost::algorithm::trim_copy_if(utils::LitBlancsEtTraits(texte), utils::EstBlanc);
}

}  // namespace zyl::chargeur
