// Code 128 (ISO/IEC 15417): the transcoder that turns a text into the
// modules of a symbol, and the sizing of the module from the room a device
// has for it. The canvas device calls both when it draws a bar code.
//
// The text is encoded as UTF-8 and every rule works on those bytes. A byte
// above 127 (any character outside ASCII) throws except::ZYLException
// "Erreur" / "Caractère non encodable dans le code à barres : " + text: a
// symbol that silently encodes another character is worse than none.
//
// Code sets are chosen in one of three ways:
//  - set C throughout for the empty text and for an even count of digits;
//  - set B throughout for printable bytes (32..127) holding no run of six
//    digits;
//  - otherwise mixed: Start A when the first byte is a control byte, Start C
//    when the first six bytes are digits, else Start B; then, byte by byte,
//    pairs of digits stay in C, six digits ahead switch to C, printable
//    bytes go to B (or stay in A below 96), control bytes go to A.
// Then come the check value (start + sum of value × position, modulo 103)
// and Stop. The list of values is written as one DEBUG line of the log,
// decimal values separated by blanks ("104 33 34 35 1 106" for ABC).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyl::etats {

// One module of a Code 128 symbol, left to right.
enum barre128 : std::int32_t { Espace128 = 0, Barre128 = 1 };

namespace code128 {

class Dictionnaire {
 public:
  // The symbol values of the text: start, data, check value, Stop. Writes
  // nothing to the log.
  std::vector<int> valeurs(std::wstring const& texte) const;
  // The modules of the whole symbol, start to stop, without quiet zones;
  // logs the values (DEBUG).
  std::vector<barre128> transcode(std::wstring const& texte) const;
  // Each value as its eleven modules (thirteen for Stop, 106), most
  // significant first. A value outside 0..106 throws except::ZYLException
  // "Erreur" / "Dessin d'un code128 : impossible de dessiner le motif de
  // valeur <v>. La valeur doit être comprise entre 0 et 106.".
  std::vector<barre128> modules(std::vector<int> const& valeurs) const;
};

// For a symbol of that many modules over a length of L pixels: the module,
// L / (modules + 20) (two quiet zones of ten modules), and the left margin
// that centres the symbol after its quiet zone. A module of 0 or less
// throws except::ZYLException "Erreur" / "Dessin d'un code128 : Impossible
// de dessiner avec un module égal à 0. Il faut augmenter la largeur du code
// barre.".
void calculeModule(int longueur, std::vector<barre128> const& modules, int& module, int& margeGauche);

}  // namespace code128
}  // namespace zyl::etats
