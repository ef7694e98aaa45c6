// Code 39 with its Full ASCII extension (ISO/IEC 16388): the transcoder that
// turns a text into the elements of a symbol, and the sizing of the narrow
// and wide elements from the room a device has for it. The canvas device
// calls both when it draws a bar code.
//
// The text is encoded as UTF-8. Space, '-', '.', digits and A-Z keep their
// own pattern; every other byte up to 127 is written as its Full ASCII pair
// (+A for 'a', /A for '!', %U for byte 0; '$', '%', '+' and '/' as /D, /E,
// /K and /O). A byte above 127 throws except::ZYLException "Erreur" /
// "Caractère non encodable dans le code à barres : " + text. The symbol is
// '*', the characters and '*', each followed by a narrow space; there is no
// check character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zyl::etats {

// One element of a Code 39 symbol, left to right.
enum barre39 : std::int32_t { BarreEtroite = 0, EspaceEtroit = 1, BarreLarge = 2, EspaceLarge = 3 };

namespace code39 {

class Dictionnaire {
 public:
  // Ten elements per symbol character (its nine and the narrow space after
  // it), start and stop included.
  std::vector<barre39> transcode(std::wstring const& texte) const;
};

// For c symbol characters (elements / 10) over a length of L pixels: the
// narrow width (module), the wide width (barreLarge) and the left margin
// that centres the symbol after its quiet zone of ten modules. The module
// starts at L / (16c + 19) with a wide bar of three modules, then grows by
// one pixel while the wide bar left over stays between 2.2 and 3.2 modules.
// Writes the DEBUG line "Dessin d'un code39 : module = m, barreLarge = w,
// margeGauche = g", then throws, for a module of 0 or less,
// except::ZYLException "Erreur" / "Dessin d'un code39 : Impossible de
// dessiner avec un module égal à 0. Il faut augmenter la largeur du code
// barre.".
void calculeLargeurs(int longueur, std::vector<barre39> const& elements, int& module, int& barreLarge,
                     int& margeGauche);

}  // namespace code39
}  // namespace zyl::etats
