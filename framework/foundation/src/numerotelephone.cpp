#include "zyl/numerotelephone.h"

#include <algorithm>
#include <regex>

namespace zyl {

numeroTelephone::numeroTelephone(std::wstring const& texte) : normalise(normalize(texte)) {}

bool numeroTelephone::isNotNumeroCar(wchar_t c) { return c < L'0' || c > L'9'; }

std::wstring numeroTelephone::normalize(std::wstring const& texte) {
  std::wstring chiffres = texte;
  chiffres.erase(std::remove_if(chiffres.begin(), chiffres.end(), isNotNumeroCar), chiffres.end());
  // The international prefix of France stands for the leading 0.
  if (chiffres.starts_with(L"33")) chiffres.replace(0, 2, L"0");
  if (chiffres.size() != 10 || chiffres[0] != L'0') return chiffres;

  // Groups of the given sizes separated by single blanks.
  auto groupes = [&chiffres](std::initializer_list<std::size_t> tailles) {
    std::wstring resultat;
    std::size_t debut = 0;
    for (std::size_t taille : tailles) {
      if (!resultat.empty()) resultat += L' ';
      resultat.append(chiffres, debut, taille);
      debut += taille;
    }
    return resultat;
  };
  switch (chiffres[1]) {
    case L'1':
    case L'2':
    case L'3':
    case L'4':
    case L'5':
    case L'6':
    case L'7':
    case L'9':
      return groupes({2, 2, 2, 2, 2});
    case L'8':
      return groupes({4, 3, 3});
    default:
      return chiffres;
  }
}

bool numeroTelephone::isNumeroValide(std::wstring const& texte) {
  // Digits are spelt [0-9] so that no locale widens them.
  static std::wregex const motif(L"^((\\+|00)33|0)[1-9]([0-9]{2}){4}$", std::regex_constants::ECMAScript);
  return std::regex_match(texte, motif);
}

}  // namespace zyl
