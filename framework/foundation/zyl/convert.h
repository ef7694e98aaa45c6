// Number texts for users (French decimal comma), hexadecimal reading, and
// the simple character and text tests of the entry forms.
#pragma once

#include <cstdint>
#include <string>

namespace zyl {

class Convert {
 public:
  Convert() = delete;

  // "FF", "0xff", "0XFF" and "$FF" all give 255: an unsigned 32-bit
  // hexadecimal number read up to the first character that is not a digit.
  // Throws except::MauvaisFormat ("str", the text, "Entier hexa") when no
  // number can be read or it does not fit in 32 bits.
  static std::uint32_t StrToHex(std::wstring const& texte);
  // A whole number of the 32-bit range in the stream's general form (12
  // gives "12"), anything else in fixed notation with that many decimals;
  // then "." becomes ",": 3.14159 with 2 gives "3,14".
  static std::wstring FloatToString(double valeur, int decimales);
};

class Tests {
 public:
  Tests() = delete;

  // No check is made: every text is accepted.
  static bool EstUnTel(std::wstring const& texte);
  // Exactly one "@".
  static bool EstUnMail(std::wstring const& texte);
  // Digits 0 to 9 only; the empty text passes.
  static bool EstUnSIREN(std::wstring const& texte);
  static bool EstUnChiffre(wchar_t c);
  // A to Z or a to z.
  static bool EstUneLettre(wchar_t c);
};

}  // namespace zyl
