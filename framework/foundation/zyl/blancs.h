// The blanks and dashes of a text a clerk types, pastes or imports: what a
// web page, a PDF, a word processor or a spreadsheet puts between the words
// of a name reads as the blank or the hyphen it stands for. One reading
// for every place that compares such a name with a list (the city field,
// the imports' and saves' town check).
#pragma once

#include <string>

namespace zyl::utils {

// U+0020 and every other space separator of Unicode (the non-breaking
// U+00A0 and narrow U+202F of French typography, U+1680, U+2000 to U+200A,
// U+205F, U+3000), the tab and the line breaks (LF, VT, FF, CR, NEL U+0085,
// U+2028, U+2029).
bool EstBlanc(wchar_t c);
// The hyphen-minus, the dashes U+2010 to U+2015 (the hyphen, the
// non-breaking hyphen, the figure, en and em dashes, the horizontal bar)
// and the minus sign U+2212.
bool EstTrait(wchar_t c);

// A blank as U+0020, a dash as '-', any other character as itself.
wchar_t LitBlancOuTrait(wchar_t c);
// Each character of the text so; the apostrophes and every other
// character keep their meaning.
std::wstring LitBlancsEtTraits(std::wstring texte);

}  // namespace zyl::utils
