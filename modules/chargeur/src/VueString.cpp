/*
 * A view of one row and one column over a single text: every column, by index or by name, reads as
 * that text and is said to exist, names are empty and sizes 0, moving does nothing, and EstFini is
 * true from the start.
 */
#include "zyl/etat/VueString.h"

namespace zyl::etat {

VueString::VueString(std::wstring const& texte) : texte_(texte) {}
VueString::~VueString() = default;

int VueString::NombreColonnes() const { return 1; }
int VueString::NombreLignes() const { return 1; }
std::wstring VueString::NomColonne(int) const { return {}; }
Variant VueString::ValeurColonne(int) const { return Variant(texte_); }
Variant VueString::ValeurColonne(std::wstring const&) const { return Variant(texte_); }
void VueString::Premier() const {}
bool VueString::EstFini() const { return true; }
void VueString::Suivant() const {}
void VueString::Precedent() const {}
void VueString::DeplaceSur(int) const {}
bool VueString::ColonneExiste(std::wstring const&) const { return true; }
int VueString::TailleColonne(int) const { return 0; }
int VueString::TailleColonne(std::wstring const&) const { return 0; }

}  // namespace zyl::etat
