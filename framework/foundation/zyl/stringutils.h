// Static string operations: trimming, case, compound field names, splitting,
// SQL quoting and validity tests.
//
// Only U+0020 counts as a blank, and character classes are those of the
// classic "C" locale (ASCII letters), except UpperString which upper-cases
// accented letters through the "fr_FR.utf8" locale, and SansAccent.
#pragma once

#include <cstdint>
#include <string>

namespace zyl {

class StringUtils {
 public:
  StringUtils() = delete;

  // NUL characters anywhere in the text become blanks, then the blanks at
  // the end(s) go; tabs and line ends stay.
  static void trim(std::wstring& texte);
  static void left_trim(std::wstring& texte);
  static void right_trim(std::wstring& texte);
  static std::wstring trim(std::wstring const& texte);

  // A to Z only.
  static std::wstring LowerString(std::wstring const& texte);
  // Through the "fr_FR.utf8" locale, so "é" gives "É". When that locale
  // does not exist, std::runtime_error reaches the caller.
  static void UpperString(std::wstring& texte);
  static std::wstring UpperString(std::wstring const& texte);
  // Same length and same characters once a to z are upper-cased.
  static bool EqualsIgnoreCase(std::wstring const& a, std::wstring const& b);
  // The plain letters of a Latin letter (Latin-1 and Latin Extended-A):
  // a letter with an accent, a diaeresis, a cedilla or another mark gives
  // its letter in the same case ("É" gives "E", "ç" "c", "Ÿ" "Y"); the
  // ligatures "Œ", "Æ" give "OE", "AE" ("œ", "æ": "oe", "ae"). Any other
  // character comes back as it is, letters without such a letter inside
  // them ("Ø", "Ł", "ß") included.
  static std::wstring SansAccent(wchar_t c);

  // A compound name is a word followed by capitalised words
  // ("montantTotal"); the pivot is its first capital from index 1 on.
  // "montantTotal" gives "montant", "Total" and 7; a name without pivot
  // gives "", the whole name and 0.
  static std::wstring EnteteChamp(std::wstring const& nom);
  static std::wstring NomChamp(std::wstring const& nom);
  static std::uint32_t TrouvePivot(std::wstring const& nom);

  // Digits 0 to 9 only, not empty.
  static bool IsInteger(std::wstring const& texte);
  // Digits with at most one "." or "," in all, not empty.
  static bool IsFloat(std::wstring const& texte);

  // Splits at the first separator. False, outputs untouched, when the text
  // is empty or its first separator is its last character. Without any
  // separator both outputs receive the whole text and the result is true.
  static bool Decoupe(std::wstring const& texte, wchar_t separateur, std::wstring& gauche, std::wstring& droite);
  // The text before (Left) or after (Right) the first separator. Without
  // separator, the whole text lies on the left when entierAGauche is true,
  // on the right otherwise, and the other side is empty.
  static std::wstring Left(std::wstring const& texte, wchar_t separateur, bool entierAGauche);
  static std::wstring Right(std::wstring const& texte, wchar_t separateur, bool entierAGauche);

  // Every apostrophe doubled, nothing else changed; the caller adds the
  // enclosing apostrophes.
  static std::wstring EchappePourSQL(std::wstring const& texte);

  // Four dot-separated parts, each read as a leading unsigned number below
  // 256 (a part without digits counts as 0).
  static bool isIP(std::wstring const& texte);
  // 13 characters among 0-9 and A-Z, the first one being premier.
  static bool isNumeroZYL(std::wstring const& texte, wchar_t premier);
  // A full match of the usual e-mail pattern: dot-separated atoms or a
  // quoted string, "@", lower-case domain labels with at least one dot or a
  // bracketed IPv4 literal. Texts longer than 254 characters are not
  // addresses.
  static bool isEmail(std::wstring const& texte);
};

}  // namespace zyl
