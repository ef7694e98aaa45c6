// The pickup control code of conteneur (conteneur.h).
#include <cstdint>

#include "zyl/bavrin/conteneur.h"
#include "zyl/log.h"

namespace zyl::bavrin {

namespace {

// The prefix-free code of the run-text characters; every other character
// (a letter of the prefix, a minus sign) adds no bit.
wchar_t const* codeBinaire(wchar_t c) {
  switch (c) {
    case L'*': return L"00";
    case L'0': return L"010";
    case L'1': return L"011";
    case L'2': return L"1000";
    case L'3': return L"1001";
    case L'4': return L"1010";
    case L'5': return L"1011";
    case L'6': return L"1100";
    case L'7': return L"1101";
    case L'8': return L"1110";
    case L'9': return L"1111";
    default: return L"";
  }
}

// A base-36 digit's value, or -1.
int chiffre36(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'Z') return c - L'A' + 10;
  if (c >= L'a' && c <= L'z') return c - L'a' + 10;
  return -1;
}

// Values and their differences are written as signed 32-bit numbers.
std::wstring signe32(std::uint32_t valeur) { return std::to_wstring(static_cast<std::int32_t>(valeur)); }

}  // namespace

int conteneur::numeroEnBase10(std::wstring const& numero) {
  std::wstring queue = numero.substr(3);  // std::out_of_range under 3 characters
  std::size_t const chiffre = queue.find_first_not_of(L'0');
  if (chiffre != std::wstring::npos) queue.erase(0, chiffre);
  std::uint32_t somme = 0;
  std::uint32_t poids = 1;
  for (auto c = queue.rbegin(); c != queue.rend(); ++c) {
    int const valeur = chiffre36(*c);
    if (valeur < 0) return 0;
    somme += static_cast<std::uint32_t>(valeur) * poids;
    poids *= 36u;
  }
  return static_cast<std::int32_t>(somme);
}

int conteneur::binaireVersEntier(std::wstring const& bits) {
  if (bits.size() != 8) return 0;
  int valeur = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    if (bits[k] == L'1') valeur += 1 << k;
  }
  return valeur;
}

std::wstring conteneur::codesControleEnlevement(std::set<std::wstring> const& numeros) {
  if (numeros.empty()) return {};
  log::debug(L"Création d'un code de contrôle à l'enlèvement...");

  // Runs of consecutive values are counted, not written.
  std::wstring execution = numeros.begin()->substr(1, 2);
  std::uint32_t precedente = 0;
  std::uint32_t suite = 0;
  bool premier = true;
  for (std::wstring const& numero : numeros) {
    auto const valeur = static_cast<std::uint32_t>(numeroEnBase10(numero));
    if (premier) {
      execution += signe32(valeur);
      premier = false;
    } else if (valeur == precedente + 1u) {
      ++suite;
    } else {
      execution += L"*" + signe32(suite) + L"*" + signe32(valeur - precedente);
      suite = 0;
    }
    precedente = valeur;
  }
  execution += L"*" + signe32(suite);
  log::debug(L"Compression ZYL : " + execution);

  std::wstring bits = L"11010000";
  for (wchar_t c : execution) bits += codeBinaire(c);
  bits.append((8 - bits.size() % 8) % 8, L'0');
  log::debug(L"Binaire résultant : " + bits);

  std::wstring code;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    code += static_cast<wchar_t>(binaireVersEntier(bits.substr(i, 8)));
  }
  log::debug(L"Chaine résultante : " + code);
  return code;
}

}  // namespace zyl::bavrin
