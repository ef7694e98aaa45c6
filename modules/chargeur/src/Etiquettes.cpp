#include "zyl/chargeur/Etiquettes.h"

#include <boost/make_shared.hpp>

#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/chargeur.h"

namespace zyl::chargeur {

void imprime(std::wstring const& fichier, metier::ListeObjets const& objets) {
  etats::EtatVCL etat(fichier, nullptr);
  etat.SetVue(boost::make_shared<metier::VueObjetsMetier>(objets));
  etat.Imprime(L"");
}

void imprimeEtiquettes(metier::ListeObjets const& conteneurs) {
  imprime(chemins::etat(params::chargeur::etatEtiquette()), conteneurs);
}

}  // namespace zyl::chargeur
