// The repertoire of the interchange, ISO 8859-1 (syntax level "UNOC"), for
// texts that come from users and other programs.
#pragma once

#include <string>
#include <string_view>

namespace zyl::dispor::latin1 {

// The text with every character within ISO 8859-1's printable repertoire:
//   - a letter outside it becomes the Latin-1 letter its canonical Unicode
//     decomposition begins with ("ř" gives "r", "ǘ" gives "u");
//   - a combining mark after a Latin-1 letter is composed with it when the
//     pair is a Latin-1 letter ("e" + U+0301 gives "é"), otherwise dropped;
//   - a control character (C0, DEL, C1) becomes a blank, since a line end
//     inside a value would read as the end of a segment;
//   - anything else outside ISO 8859-1 becomes ".".
// No replacement ever gives a service character of the interchange.
// `remplace` becomes true when a character was replaced or dropped (not for
// an exact composition) and is left as it was otherwise.
std::wstring depuis(std::wstring_view texte, bool& remplace);

}  // namespace zyl::dispor::latin1
