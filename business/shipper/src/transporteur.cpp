/*
 * Reads carrier settings from the key–value table parametres. Each accessor asks for one key's
 * valeur, and a missing key gives an empty text instead of an error.
 */
#include "zyl/bavrin/transporteur.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::bavrin {

namespace {

std::wstring parametre(bd::Sgbd& base, std::wstring const& requete) {
  auto const vue = base.OpenSQL(requete);
  // Checked before Premier, so an absent key never reads a row.
  if (vue->NombreLignes() == 0) return L"";
  vue->Premier();
  return vue->ValeurColonne(L"valeur").Chaine();
}

}  // namespace

std::wstring transporteur::referenceInovert(boost::shared_ptr<bd::Sgbd> const& base) {
  return parametre(*base, L"SELECT valeur FROM parametres WHERE cle = 'referenceinovert'");
}

std::wstring transporteur::nom(boost::shared_ptr<bd::Sgbd> const& base) {
  return parametre(*base, L"SELECT valeur FROM parametres WHERE cle = 'nom'");
}

}  // namespace zyl::bavrin
