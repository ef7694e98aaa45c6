/*
 * Turns a text into Code 39 bar and space elements and sizes the narrow and wide elements for a
 * given width. transcode takes the bytes from octetsCodeBarre and frames them with '*'. It writes
 * each byte with its own pattern or, when kPaires gives a pair, as two characters. ajoute expands
 * each character through motif into nine elements plus a narrow gap. calculeLargeurs reads the
 * element count back as a character count and chooses the module and wide-bar widths.
 */
#include "zyl/etats/code39.h"

#include <stdexcept>
#include <string_view>

#include "codesbarres.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::etats::code39 {

namespace {

// The nine elements of each character, bar first, 'w' for a wide one.
struct Motif {
  char caractere;
  std::string_view elements;
};

constexpr Motif kMotifs[] = {
    {'0', "nnnwwnwnn"}, {'1', "wnnwnnnnw"}, {'2', "nnwwnnnnw"}, {'3', "wnwwnnnnn"}, {'4', "nnnwwnnnw"},
    {'5', "wnnwwnnnn"}, {'6', "nnwwwnnnn"}, {'7', "nnnwnnwnw"}, {'8', "wnnwnnwnn"}, {'9', "nnwwnnwnn"},
    {'A', "wnnnnwnnw"}, {'B', "nnwnnwnnw"}, {'C', "wnwnnwnnn"}, {'D', "nnnnwwnnw"}, {'E', "wnnnwwnnn"},
    {'F', "nnwnwwnnn"}, {'G', "nnnnnwwnw"}, {'H', "wnnnnwwnn"}, {'I', "nnwnnwwnn"}, {'J', "nnnnwwwnn"},
    {'K', "wnnnnnnww"}, {'L', "nnwnnnnww"}, {'M', "wnwnnnnwn"}, {'N', "nnnnwnnww"}, {'O', "wnnnwnnwn"},
    {'P', "nnwnwnnwn"}, {'Q', "nnnnnnwww"}, {'R', "wnnnnnwwn"}, {'S', "nnwnnnwwn"}, {'T', "nnnnwnwwn"},
    {'U', "wwnnnnnnw"}, {'V', "nwwnnnnnw"}, {'W', "wwwnnnnnn"}, {'X', "nwnnwnnnw"}, {'Y', "wwnnwnnnn"},
    {'Z', "nwwnwnnnn"}, {'-', "nwnnnnwnw"}, {'.', "wwnnnnwnn"}, {' ', "nwwnnnwnn"}, {'*', "nwnnwnwnn"},
    {'$', "nwnwnwnnn"}, {'/', "nwnwnnnwn"}, {'+', "nwnnnwnwn"}, {'%', "nnnwnwnwn"}};

// The Full ASCII pair of every byte 0..127; empty for the bytes written
// with their own pattern.
constexpr std::string_view kPaires[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    "",   "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "",   "",   "/O",
    "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",
    "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "",   "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// Linear search through kMotifs. A character with no entry throws std::logic_error, not
// ZYLException.
std::string_view motif(char c) {
  for (Motif const& m : kMotifs) {
    if (m.caractere == c) return m.elements;
  }
  // Every character of the tables above has its pattern.
  throw std::logic_error("code39: no pattern");
}

// A character's nine elements and the narrow space after it.
void ajoute(std::vector<barre39>& e, char c) {
  // The elements alternate starting with a bar, so the nine end on a bar and the added gap is the
  // tenth entry.
  bool barre = true;
  for (char largeur : motif(c)) {
    bool const large = largeur == 'w';
    e.push_back(barre ? (large ? BarreLarge : BarreEtroite) : (large ? EspaceLarge : EspaceEtroit));
    barre = !barre;
  }
  e.push_back(EspaceEtroit);
}

}  // namespace

std::vector<barre39> Dictionnaire::transcode(std::wstring const& texte) const {
  std::string const octets = octetsCodeBarre(texte);
  std::vector<barre39> e;
  // At most two characters per byte plus the two '*', ten entries each.
  e.reserve((octets.size() * 2 + 2) * 10);
  ajoute(e, '*');
  for (char c : octets) {
    // The index stays in 0..127 because octetsCodeBarre refuses bytes above 127.
    std::string_view const paire = kPaires[static_cast<unsigned char>(c)];
    if (paire.empty()) {
      ajoute(e, c);
    } else {
      ajoute(e, paire[0]);
      ajoute(e, paire[1]);
    }
  }
  ajoute(e, '*');
  return e;
}

void calculeLargeurs(int longueur, std::vector<barre39> const& elements, int& module, int& barreLarge,
                     int& margeGauche) {
  long long const L = longueur;
  // Each character adds exactly ten entries, so this counts characters, the two '*' included.
  long long const c = static_cast<long long>(elements.size() / 10);
  // Starting point with the wide bar at three modules. Each character takes 3 wide and 7 narrow
  // units, so 3c×3m + (7c+19)m = (16c+19)m.
  long long m = L / (16 * c + 19);
  long long w = 3 * m;
  // Without any character there is no wide bar to balance.
  for (long long d = m + 1; c > 0 && d > 0; ++d) {
    // For a module d, g is the widest wide bar that still fits, and 5g/d is five times the
    // wide-to-narrow ratio. Example with L = 1000 and c = 3: first m = 14 and w = 42. Then d = 15
    // gives g = 44, d = 16 gives g = 40, and d = 17 gives g = 35 with 175/17 = 10. So module 16
    // and wide bar 40 are kept.
    long long const g = (L - (7 * c + 19) * d) / (3 * c);
    long long const rapport = 5 * g / d;
    // Stops at the first module that fails; larger modules are never tried.
    if (rapport < 11 || rapport > 15) break;
    m = d;
    w = g;
  }
  // The leftover is halved and ten modules are added. In the example: (1000 − 360 − 640)/2 + 160 =
  // 160.
  long long const marge = (L - 3 * c * w - (7 * c + 19) * m) / 2 + 10 * m;
  module = static_cast<int>(m);
  barreLarge = static_cast<int>(w);
  margeGauche = static_cast<int>(marge);
  log::debug(L"Dessin d'un code39 : module = " + std::to_wstring(module) + L", barreLarge = " +
             std::to_wstring(barreLarge) + L", margeGauche = " + std::to_wstring(margeGauche));
  // The widths are set and logged before this check, so they are written even when it throws.
  if (module <= 0)
    throw except::ZYLException(L"Erreur",
                               L"Dessin d'un code39 : Impossible de dessiner avec un module égal à 0. Il faut "
                               L"augmenter la largeur du code barre.",
                               L"");
}

}  // namespace zyl::etats::code39
