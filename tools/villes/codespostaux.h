// The city file of the suite made from the French postcode list of the npm
// package "codes-postaux" (its file codes-postaux.json: an array of
// records, each with a "codePostal" and a "libelleAcheminement", the name an
// address carries for that postcode), or from a plain list of another
// country's postcodes and names.
//
// One entry per distinct pair of postcode and name, the name in the city
// files' form (capitals, words joined by hyphens, the list's name rules),
// in postcode order, each with the Phonex key the suite computes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zyl::villes {

// A source that cannot be converted: the message (UTF-8) names the file or
// the record and what is wrong with it.
class ErreurCodesPostaux : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds on what a source may hold; the package holds about 36,000 records
// in under 4 MB, names of at most 38 characters.
inline constexpr std::size_t kTailleMaxiSource = 64u << 20;
inline constexpr std::size_t kRecordsMaxi = 500'000;
inline constexpr std::size_t kLongueurMaxiLibelle = 100;

// The pairs (postcode, name), ordered by postcode then name.
using Paires = std::set<std::pair<std::wstring, std::wstring>>;

// The name of a routing label in the city files' form: capitals; a closing
// article in brackets moved to the front ("ROCHE SUR YON (LA)" gives
// LA-ROCHE-SUR-YON); other brackets and dots taken as blanks; words holding
// a digit left out ("PARIS 16" gives PARIS); blanks and apostrophes become
// hyphens, one between two words; then the list's own name rules
// (ListeVilles::normaliseVille: "-CEDEX" cut, saint prefixes abbreviated).
// Throws ErreurCodesPostaux for a character other than ASCII letters,
// digits, blanks and ' ( ) . - /, or a name left empty.
std::wstring nomDeVille(std::string_view libelle);

// The distinct pairs of a codes-postaux.json text. Throws
// ErreurCodesPostaux for a text that is not JSON, nesting deeper than the
// format's, a root that is not an array, more than kRecordsMaxi records, a
// record that is not an object, or a postcode or name that is not a text of
// the right form (five digits; one to kLongueurMaxiLibelle characters).
Paires lisCodesPostaux(std::string_view json);

// The distinct pairs of a city list of another country: a text of lines
// "postcode name" (UTF-8, LF or CR LF, empty lines skipped). The postcode is
// the first word, one to ten digits 0-9 (the city field parts a postcode
// from the name only after digits), the name the rest of the line, put in
// the city files' form by
// nomDeVille. Throws ErreurCodesPostaux naming the line for a postcode of
// another form, a line without name, a name nomDeVille refuses, or a text
// without any city.
Paires lisPaires(std::string_view texte);

// Writes the city file of the pairs (ListeVilles::AjoutePhonex) beside the
// destination, then puts it in its place in one rename: a reader sees the
// old file or the new one, never a part. Throws ErreurCodesPostaux when it
// cannot be written.
void ecritFichierVilles(Paires const& paires, std::filesystem::path const& destination);

// Reads the source (a regular file of at most kTailleMaxiSource bytes),
// converts it and writes the destination; returns the number of entries.
std::size_t convertit(std::filesystem::path const& source, std::filesystem::path const& destination);
// The same for a text of "postcode name" lines (lisPaires).
std::size_t convertitPaires(std::filesystem::path const& source, std::filesystem::path const& destination);

}  // namespace zyl::villes
