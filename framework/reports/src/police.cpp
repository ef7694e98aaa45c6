/*
 * Describes a font by its name, a whole size, a colour and a set of styles. The constructor passes
 * the size through tronque. The << and >> operators add and remove one style. StyleInt and
 * IntStyle turn the style set into one unsigned word and back. ToStream and FromStream use that
 * word to write and read the four fields, separated by spaces and in the same order. NomsPolices
 * keeps the sorted font families from zylwin in a static list.
 */
#include "zyl/etats/police.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>

#include "zylwin/fonts.h"

namespace zyl::etats {

namespace {

// Truncates toward zero and clamps to the int32 range, with NaN giving 0, so a size read from
// anywhere becomes a valid int: 12.9 gives 12, -3.7 gives -3, and 1e12 gives the int32 maximum.
std::int32_t tronque(double taille) {
  if (std::isnan(taille)) return 0;
  double const t = std::trunc(taille);
  if (t <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (t >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(t);
}

constexpr police::style kStyles[] = {police::Gras, police::Souligne, police::Italique, police::Barre};

}  // namespace

police::police(std::wstring const& nom_, double taille_, unsigned couleur_)
    : nom(nom_), taille(tronque(taille_)), couleur(couleur_) {}

police& police::operator<<(style s) {
  styles.insert(s);
  return *this;
}

police& police::operator>>(style s) {
  styles.erase(s);
  return *this;
}

bool police::Contient(style s) const { return styles.count(s) != 0; }

unsigned police::StyleInt() const {
  unsigned mot = 0;
  for (style s : styles) mot += s;
  return mot;
}

void police::IntStyle(unsigned mot) {
  styles.clear();
  // Only bits that match one of the four styles are kept, and any other bit of the word is
  // dropped.
  for (style s : kStyles) {
    if ((mot & s) != 0) styles.insert(s);
  }
}

bool police::operator==(police const& autre) const {
  return nom == autre.nom && taille == autre.taille && couleur == autre.couleur && styles == autre.styles;
}

std::wostream& police::ToStream(std::wostream& flux) const {
  return flux << nom << L' ' << taille << L' ' << couleur << L' ' << StyleInt();
}

std::wistream& police::FromStream(std::wistream& flux) {
  unsigned mot = 0;
  flux >> nom >> taille >> couleur >> mot;
  IntStyle(mot);
  return flux;
}

std::vector<std::wstring> police::NomsPolices() {
  // Filled on the first call that finds it empty, never emptied.
  static std::vector<std::wstring> noms;
  if (noms.empty()) {
    noms = zylwin::FamillesPolices();
    std::sort(noms.begin(), noms.end());
  }
  return noms;
}

}  // namespace zyl::etats
