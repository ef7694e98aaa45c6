// Internal to the symbologies: the bytes both of them encode.
#pragma once

#include <algorithm>
#include <string>

#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl::etats {

// The UTF-8 bytes of the text. A byte above 127 (a character outside ASCII)
// throws except::ZYLException "Erreur" / "Caractère non encodable dans le
// code à barres : " + text.
inline std::string octetsCodeBarre(std::wstring const& texte) {
  std::string octets = toUtf8(texte);
  if (std::any_of(octets.begin(), octets.end(), [](char c) { return static_cast<unsigned char>(c) > 127; }))
    throw except::ZYLException(L"Erreur", L"Caractère non encodable dans le code à barres : " + texte, L"");
  return octets;
}

}  // namespace zyl::etats
