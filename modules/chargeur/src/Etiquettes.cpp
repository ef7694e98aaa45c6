#include "zyl/chargeur/Etiquettes.h"

#include <optional>

#include <boost/make_shared.hpp>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/importcsv.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/chargeur.h"

namespace zyl::chargeur {

namespace {

// Prints the report in the transaction of the default connection when one
// is open (the stamps of what it prints): the transaction may sit idle only
// so long (bd::BornePostesDeTravail), so the session is kept clear of that
// bound page by page and checked before the job goes to the printer. A
// long drawing never ends the session of a working clerk, and a session
// ended meanwhile sends no job whose stamps are lost.
void imprimeSuivi(etats::EtatVCL& etat, metier::ListeObjets const& objets) {
  etat.SetVue(boost::make_shared<metier::VueObjetsMetier>(objets));
  boost::shared_ptr<bd::Sgbd> const base = bd::Bdd::BD();
  std::optional<importcsv::SigneDeVie> signeDeVie;
  if (base->EnTransaction()) signeDeVie.emplace(*base, importcsv::borneInactiviteEnCours(*base));
  etat.setSuivi(signeDeVie ? signeDeVie->suiviImpression() : etats::SuiviImpression());
  try {
    etat.Imprime(L"");
  } catch (...) {
    etat.setSuivi({});
    throw;
  }
  etat.setSuivi({});
}

}  // namespace

void imprime(std::wstring const& fichier, metier::ListeObjets const& objets) {
  etats::EtatVCL etat(fichier, nullptr);
  imprimeSuivi(etat, objets);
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
  imprimeSuivi(*etat_, conteneurs);
}

}  // namespace zyl::chargeur
