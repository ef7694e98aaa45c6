// Numbers read from the cells of imported CSV files (weights, prices). The
// files come from many tools, some of which write a decimal comma, so one
// reader decides what a numeric cell may hold. After trimming blanks:
//   - a number with "." as the decimal point and one sign at most ("12.5",
//     "-3", "+3", "1e3");
//   - or, when the text holds exactly one "," and no ".", that comma as the
//     decimal point ("12,5").
// A blank cell has no value (the caller applies its default). Anything else
// ("12,5 kg", "1,234.5", "nan") is refused.
#pragma once

#include <optional>
#include <string>

namespace zyl {

// The cell's number, or nothing for a blank cell. Throws
// except::ZYLException ("Erreur à l'importation", "Valeur numérique
// incorrecte : " + cellule) for any other text, and for a number that is
// not finite.
std::optional<double> nombreCellule(std::wstring const& cellule);

// A weight cell in kilograms as whole grams: the kilograms times 1000,
// rounded to a millionth (so that 1.005 kg stays 1005 g), plus 0.5, the
// fraction dropped toward zero ("2.3456" gives 2346, "12,5" 12500); a blank
// cell weighs 0. Refuses what nombreCellule refuses, and a negative weight
// or one beyond what an int holds (except::ZYLException, "Erreur à
// l'importation", "Poids hors limites : " + cellule).
int grammesCellule(std::wstring const& cellule);

// A weight in whole grams written at the start of a text ("1500", " 250g"),
// as a wide stream reads an int: leading blanks skipped, then a sign and
// digits; a text that does not begin with a number weighs 0. A negative
// weight, or one beyond what an int holds, is refused as above.
int grammesTexte(std::wstring const& texte);

}  // namespace zyl
