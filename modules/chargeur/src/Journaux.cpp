#include "zyl/chargeur/Journaux.h"

#include <boost/make_shared.hpp>

#include "zyl/bavrin/attente.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/params/chargeur.h"

namespace zyl::chargeur {

namespace {

// "<n> lettre" with the plural mark from 2 on.
std::wstring lettres(std::size_t n) { return std::to_wstring(n) + (n > 1 ? L" lettres" : L" lettre"); }

void imprime(etats::EtatVCL& etat, NotesJournal const& lvs, std::wstring const& titre) {
  etat.SetVue(boost::make_shared<metier::VueObjetsMetier>(lvs));
  etat.setTitre(titre);
  log::info(L"Impression : " + titre);
  etat.Imprime(L"");
}

void imprime(std::wstring const& modele, NotesJournal const& lvs, std::wstring const& titre) {
  etats::EtatVCL etat(chemins::etat(modele), nullptr);
  imprime(etat, lvs, titre);
}

}  // namespace

void imprimeJournaux(NotesJournal const& lvs) {
  if (lvs.empty()) return;
  std::wstring const impression = lvs.front()->get(L"impression").Chaine();
  std::wstring const flux = lvs.front()->get(L"flux").Chaine();
  if (impression == L"Dépôt") {
    imprime(params::chargeur::etatJournal(), lvs,
            L"Journal du flux " + flux + L" (" + lettres(lvs.size()) + L" de voiture)");
  } else if (impression == L"Locale") {
    // The template is found first: one that cannot be found or read
    // stamps nothing. Then the notes are stamped before printing: a note
    // printed at the sender's counts as printed even when the printer then
    // fails.
    etats::EtatVCL etat(chemins::etat(params::chargeur::etatLv()), nullptr);
    bavrin::attente::borne(bd::Bdd::BD(), L"rien n'a été imprimé", [&] { bavrin::lv::imprime(bd::Bdd::BD(), lvs); });
    imprime(etat, lvs, lettres(lvs.size()) + L" de voiture du flux " + flux);
  } else {
    log::error(L"Tentative d'impression de lettres de voiture, mais l'impression du flux " + flux +
               L" n'est ni locale ni dépôt.");
  }
}

void imprimeJournalProforma(NotesJournal const& lvs) {
  imprime(params::chargeur::etatJournal(), lvs, L"Journal proforma (" + lettres(lvs.size()) + L" de voiture)");
}

}  // namespace zyl::chargeur
