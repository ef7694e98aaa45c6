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

void imprimeEtiquettes(metier::ListeObjets const& conteneurs) { ModeleEtiquettes().imprime(conteneurs); }

ModeleEtiquettes::ModeleEtiquettes() {
  try {
    etat_ = std::make_unique<etats::EtatVCL>(chemins::etat(params::chargeur::etatEtiquette()), nullptr);
  } catch (...) {
    echec_ = std::current_exception();
  }
}

ModeleEtiquettes::~ModeleEtiquettes() = default;

void ModeleEtiquettes::imprime(metier::ListeObjets const& conteneurs) const {
  if (!etat_) std::rethrow_exception(echec_);
  etat_->SetVue(boost::make_shared<metier::VueObjetsMetier>(conteneurs));
  etat_->Imprime(L"");
}

}  // namespace zyl::chargeur
