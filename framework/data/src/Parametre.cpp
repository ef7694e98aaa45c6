/*
 * Turns values into the bytes of a statement parameter: text as UTF-8, booleans as "t" or "f",
 * doubles as their shortest text that reads back as the same number, and lists of text as an array
 * literal that goes through the text constructor.
 */
#include "zyl/bd/Parametre.h"

#include <charconv>

#include "zyl/textes.h"

namespace zyl::bd {

Parametre::Parametre(std::wstring const& texte) : octets_(toUtf8(texte)), nul_(false) {}

Parametre::Parametre(wchar_t const* texte) : Parametre(std::wstring(texte)) {}

Parametre::Parametre(std::optional<std::wstring> const& texte) {
  if (texte) *this = Parametre(*texte);
}

Parametre::Parametre(bool valeur) : octets_(valeur ? "t" : "f"), nul_(false) {}

Parametre::Parametre(double valeur) : nul_(false) {
  // The shortest text that reads back as the same number, in the C
  // locale's form ("0.29", "1e+20", "-inf", "nan").
  char tampon[32];
  auto const [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, valeur);
  octets_.assign(tampon, fin);
}

// Each element is quoted, and its quotes and backslashes get a backslash. For example, a and x"y
// give {"a","x\"y"}, and an empty list gives {}. The size test puts a comma before every element
// but the first.
Parametre TableauTexte(std::vector<std::wstring> const& elements) {
  std::wstring litteral = L"{";
  for (std::wstring const& element : elements) {
    if (litteral.size() > 1) litteral += L',';
    litteral += L'"';
    for (wchar_t const c : element) {
      if (c == L'"' || c == L'\\') litteral += L'\\';
      litteral += c;
    }
    litteral += L'"';
  }
  return Parametre(litteral + L"}");
}

}  // namespace zyl::bd
