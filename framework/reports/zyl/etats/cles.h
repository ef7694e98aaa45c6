// The value encodings of report definition files, shared by the report, its
// bands and every shape kind, and the conversion of millimetres to the whole
// tenths of a millimetre kept by bands, shapes and output surfaces.
//
// Written: lengths in fixed notation with 6 decimals and a full stop
// (210 mm is "210.000000"), integers in decimal, booleans as 1 or 0, colours
// as the unsigned decimal of the 32-bit colour value. Read: each value from
// the start of its text in the classic locale; a missing key, an empty or an
// unreadable text gives 0, false or the empty text ("210,5" reads 210).
#pragma once

#include <string>

namespace zyl::params {
class param;
}

namespace zyl::etats {

// Millimetres to tenths, truncated toward zero: 12.39 gives 123, -0.05
// gives 0. A product within a millionth of a whole number counts as that
// number, so that a length written with six decimals comes back to the
// tenths it was written from (2.3 mm is 23 tenths, although 2.3 × 10 is
// 22.999… in binary).
// Saturates at the bounds of the type; not-a-number gives 0.
long long dixiemes(double millimetres);
int dixiemesInt(double millimetres);
// The same for the unsigned lengths (widths, heights): negative gives 0.
unsigned long long dixiemesNonSignes(double millimetres);

// A number of decimals as printed: -1 (no fixed formatting) for any
// negative value, at most kDecimalesMax (a double holds no more).
inline constexpr int kDecimalesMax = 15;
int bornesDecimales(int decimales);

namespace cles {

std::wstring texte(params::param& p, std::wstring const& cle);
double reel(params::param& p, std::wstring const& cle);
int entier(params::param& p, std::wstring const& cle);
// An integer number of decimals, brought within -1 to kDecimalesMax.
int decimales(params::param& p, std::wstring const& cle);
unsigned nonSigne(params::param& p, std::wstring const& cle);
unsigned couleur(params::param& p, std::wstring const& cle);
bool booleen(params::param& p, std::wstring const& cle);

void ecrisTexte(params::param& p, std::wstring const& cle, std::wstring const& valeur);
// Fixed notation, 6 decimals.
void ecrisMM(params::param& p, std::wstring const& cle, double millimetres);
void ecrisEntier(params::param& p, std::wstring const& cle, long long valeur);
void ecrisCouleur(params::param& p, std::wstring const& cle, unsigned valeur);
void ecrisBooleen(params::param& p, std::wstring const& cle, bool valeur);

}  // namespace cles
}  // namespace zyl::etats
