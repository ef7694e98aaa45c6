/*
 * Loads the sender's settings as one business object: get reads every row of the parametres table
 * and sets each cle as a field holding its valeur, and Label shows the nom field among them.
 */
#include "zyl/quirel/expediteur.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::quirel {

expediteur::expediteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

std::wstring expediteur::Label() const { return get(L"nom").Chaine(); }

std::wstring expediteur::NomType() const { return L"expediteur"; }

boost::shared_ptr<expediteur> expediteur::get(boost::shared_ptr<bd::Sgbd> const& base) {
  // Built as not new, since its fields come from stored rows.
  boost::shared_ptr<expediteur> parametres(new expediteur(base, false));
  boost::shared_ptr<bd::Vue> const vue = base->OpenSQL(L"SELECT * FROM parametres;");
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
    parametres->set(vue->ValeurColonne(L"cle").Chaine(), vue->ValeurColonne(L"valeur"));
  }
  return parametres;
}

}  // namespace zyl::quirel
