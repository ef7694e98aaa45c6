/*
 * Turns a text into Code 128 symbol values, then into a run of bar and space modules, and sizes
 * those modules to fit a given width. valeurs gets the bytes from octetsCodeBarre and picks an
 * encoding. It uses set C for an even run of digits only, set B for printable text with no six
 * digits in a row, and the switching encoder mixte otherwise. It then appends the modulo-103 check
 * value and Stop. transcode logs the values and passes them to modules, which expands each value's
 * width string into alternating bars and spaces. calculeModule is called separately with that
 * module list.
 */
#include "zyl/etats/code128.h"

#include <algorithm>
#include <string_view>

#include "codesbarres.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::etats::code128 {

namespace {

// The start and code-switch values come after the data values 0..102, so modules accepts 0..106.
// The check value, taken modulo 103 of a sum of non-negative terms, always falls in 0..102.
constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kCodeA = 101;
constexpr int kStop = 106;

// The bar and space widths of each value, bar first (ISO/IEC 15417); Stop
// has a seventh element, its final bar.
constexpr std::string_view kMotifs[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

bool chiffre(unsigned char b) { return b >= '0' && b <= '9'; }
bool imprimable(unsigned char b) { return b >= 32 && b <= 127; }

// Values of a byte in sets A and B; 0 for the bytes a set does not hold.
int valeurA(unsigned char b) {
  // Control bytes 0..31 map to 64..95 and bytes 32..95 map to 0..63. For example, a tab (9) gives
  // 73 and 'A' (65) gives 33.
  if (b <= 31) return b + 64;
  if (b <= 95) return b - 32;
  return 0;
}

// For example, 'a' (97) gives 65. A control byte gives 0, so only printable bytes should be
// passed.
int valeurB(unsigned char b) { return b >= 32 && b <= 126 ? b - 32 : 0; }

// Both bytes must be digits: '4' and '7' give 47.
int paire(unsigned char dizaine, unsigned char unite) { return (dizaine - '0') * 10 + (unite - '0'); }

// Whether n digits start at position i.
bool chiffresA(std::string const& o, std::size_t i, std::size_t n) {
  // False when fewer than n bytes remain, so reading o[i + 1] after a true answer with n of 2 or
  // more stays in range.
  return i + n <= o.size() && std::all_of(o.begin() + static_cast<std::ptrdiff_t>(i),
                                          o.begin() + static_cast<std::ptrdiff_t>(i + n), chiffre);
}

// Counts the current run of digits and resets it on any other byte. "ab123456" gives true;
// "12345a6" gives false.
bool sixChiffresQuelquePart(std::string const& o) {
  std::size_t suite = 0;
  for (unsigned char b : o) {
    suite = chiffre(b) ? suite + 1 : 0;
    if (suite == 6) return true;
  }
  return false;
}

// Writes a start value, then each byte or digit pair, changing set as it goes. A run of six digits
// moves to C, and C keeps taking digit pairs. A printable byte stays in A when A holds it and goes
// to B otherwise. A control byte goes to A. o must not be empty, because o.front() is read at
// once.
void mixte(std::string const& o, std::vector<int>& v) {
  enum Jeu { A, B, C } jeu;
  auto const premier = static_cast<unsigned char>(o.front());
  if (!imprimable(premier)) {
    jeu = A;
    v.push_back(kStartA);
  } else if (chiffresA(o, 0, std::min<std::size_t>(6, o.size()))) {
    jeu = C;
    v.push_back(kStartC);
  } else {
    jeu = B;
    v.push_back(kStartB);
  }
  for (std::size_t i = 0; i < o.size();) {
    auto const b = static_cast<unsigned char>(o[i]);
    // In C, a digit pair becomes one value. A lone digit or any other byte falls through to the
    // branches below and leaves C.
    if (jeu == C && chiffresA(o, i, 2)) {
      v.push_back(paire(b, static_cast<unsigned char>(o[i + 1])));
      i += 2;
    } else if (jeu != C && chiffresA(o, i, 6)) {
      v.push_back(kCodeC);
      v.push_back(paire(b, static_cast<unsigned char>(o[i + 1])));
      jeu = C;
      i += 2;
    } else if (imprimable(b)) {
      // Bytes from 96 up exist only in B, so A keeps a byte only below 96.
      if (jeu == A && b < 96) {
        v.push_back(valeurA(b));
      } else {
        if (jeu != B) v.push_back(kCodeB);
        v.push_back(valeurB(b));
        jeu = B;
      }
      ++i;
    } else {
      // Only bytes below 32 reach this branch, since valeurs refuses anything above 126.
      if (jeu != A) v.push_back(kCodeA);
      v.push_back(valeurA(b));
      jeu = A;
      ++i;
    }
  }
}

}  // namespace

std::vector<int> Dictionnaire::valeurs(std::wstring const& texte) const {
  std::string const o = octetsCodeBarre(texte);
  // This encoder writes DEL as the value of a blank: a bar code that reads
  // as another text is refused like the bytes above.
  if (o.find('\x7F') != std::string::npos)
    throw except::ZYLException(L"Erreur", L"Caractère non encodable dans le code à barres : " + texte, L"");
  std::vector<int> v;
  bool const toutChiffres = std::all_of(o.begin(), o.end(), [](char c) { return chiffre(c); });
  // An empty text gives Start C and no data, so the result is 105, then 105 % 103 = 2, then 106. A
  // text like "123" has an odd count of digits and goes on to the test below.
  if (o.empty() || (o.size() % 2 == 0 && toutChiffres)) {
    v.push_back(kStartC);
    for (std::size_t i = 0; i < o.size(); i += 2)
      v.push_back(paire(static_cast<unsigned char>(o[i]), static_cast<unsigned char>(o[i + 1])));
  } else if (std::all_of(o.begin(), o.end(), [](char c) { return imprimable(c); }) && !sixChiffresQuelquePart(o)) {
    v.push_back(kStartB);
    for (unsigned char b : o) v.push_back(valeurB(b));
  } else {
    mixte(o, v);
  }
  // The start value has weight 1 and each later value is multiplied by its position. For "1234":
  // 105 + 12×1 + 34×2 = 185, and 185 % 103 = 82.
  long long somme = v.front();
  for (std::size_t position = 1; position < v.size(); ++position)
    somme += static_cast<long long>(v[position]) * static_cast<long long>(position);
  v.push_back(static_cast<int>(somme % 103));
  v.push_back(kStop);
  return v;
}

// Logs the values separated by spaces, such as "105 12 34 82 106", before drawing them.
std::vector<barre128> Dictionnaire::transcode(std::wstring const& texte) const {
  std::vector<int> const v = valeurs(texte);
  std::wstring ligne;
  for (int valeur : v) {
    if (!ligne.empty()) ligne += L' ';
    ligne += std::to_wstring(valeur);
  }
  log::debug(ligne);
  return modules(v);
}

std::vector<barre128> Dictionnaire::modules(std::vector<int> const& valeurs) const {
  std::vector<barre128> m;
  // Eleven modules per value, plus two for Stop's extra bar.
  m.reserve(valeurs.size() * 11 + 2);
  for (int valeur : valeurs) {
    // A value outside 0..106 would index past kMotifs, so it throws instead.
    if (valeur < 0 || valeur > kStop)
      throw except::ZYLException(L"Erreur",
                                 L"Dessin d'un code128 : impossible de dessiner le motif de valeur " +
                                     std::to_wstring(valeur) + L". La valeur doit être comprise entre 0 et 106.",
                                 L"");
    barre128 element = Barre128;
    // Each digit is a run of that many modules of one element, starting with a bar. Stop's seven
    // digits end on a bar.
    for (char largeur : kMotifs[valeur]) {
      m.insert(m.end(), static_cast<std::size_t>(largeur - '0'), element);
      element = element == Barre128 ? Espace128 : Barre128;
    }
  }
  return m;
}

// Shares longueur among the modules plus ten quiet modules on each side, then splits the leftover
// evenly. For longueur 1000 and 57 modules: n = 77, module = 12, leftover 76, margeGauche = 38 +
// 120 = 158. Both outputs are written before the zero check, so they are set even when it throws.
void calculeModule(int longueur, std::vector<barre128> const& modules, int& module, int& margeGauche) {
  long long const n = static_cast<long long>(modules.size()) + 20;
  long long const m = longueur / n;
  module = static_cast<int>(m);
  margeGauche = static_cast<int>((longueur - m * n) / 2 + 10 * m);
  if (module <= 0)
    throw except::ZYLException(L"Erreur",
                               L"Dessin d'un code128 : Impossible de dessiner avec un module égal à 0. Il faut "
                               L"augmenter la largeur du code barre.",
                               L"");
}

}  // namespace zyl::etats::code128
