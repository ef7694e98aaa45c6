// Amounts read from texts, as typed or stored: the constructor and the
// stream, and what they read written and read back.
#include <sstream>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/money.h"

ZYL_FUZZ_CIBLE(montant) {
  std::wstring const texte = zyl::fuzz::texte(octets, taille);
  try {
    zyl::money const m(texte);
    zyl::fuzz::exige(zyl::money(m.ToString()).Valeur() == m.Valeur(), "un montant écrit se relit");
  } catch (zyl::except::ZYLException const&) {
  }
  std::wistringstream flux(texte);
  zyl::money lu(1234);
  try {
    flux >> lu;
  } catch (zyl::except::ZYLException const&) {
  }
}
