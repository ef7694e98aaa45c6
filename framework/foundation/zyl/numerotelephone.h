// French telephone numbers: the normalised form written on documents and
// the test of a number as typed.
#pragma once

#include <string>

namespace zyl {

class numeroTelephone {
 public:
  // Holds normalize(texte).
  explicit numeroTelephone(std::wstring const& texte);

  std::wstring const& numero() const { return normalise; }

  // Keeps the digits only, turns a leading «33» into «0», then writes a
  // ten-digit number as «06 12 34 56 78» (0 followed by 1 to 7 or 9) or as
  // «0800 123 456» (08); any other result is returned as digits only.
  static std::wstring normalize(std::wstring const& texte);
  // Not a decimal digit 0 to 9.
  static bool isNotNumeroCar(wchar_t c);
  // The whole text is a French number as typed without separators:
  // «0612345678», «+33612345678» or «0033612345678».
  static bool isNumeroValide(std::wstring const& texte);

 private:
  std::wstring normalise;
};

}  // namespace zyl
