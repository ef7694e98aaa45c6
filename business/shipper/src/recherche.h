// The sources of the closed-note search (lv_listes.cpp): the note view's
// columns that its criteria, totals and pages read, worked out from the
// tables behind the view and named as the view names them, each source
// written "(SELECT ...) vuelv". Reading the view itself works out, for
// every note, options, tracking and disputes that the search never needs.
// Not part of the library's contract; a test compares them with the view.
#pragma once

#include <string>
#include <vector>

namespace zyl::bavrin::recherche {

// Without the figures of the notes' parcels, and with them.
std::wstring const& notes();
std::wstring const& notesEtColis();

// The columns of notes(), or of notesEtColis() (nbcolis, poidstotal and
// marchandises added), in lower case.
std::vector<std::wstring> const& colonnes(bool avecColis);

}  // namespace zyl::bavrin::recherche
