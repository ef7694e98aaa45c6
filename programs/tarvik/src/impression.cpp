#include "zyl/tarvik/impression.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <boost/make_shared.hpp>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/chemins.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/ihm/FicheApercu.h"
#include "zyl/ihm/FicheZYL.h"
#include "zyl/except.h"
#include "zyl/importcsv.h"
#include "zyl/log.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/VueObjetsMetier.h"
#include "zyl/metier/tri/OrdreDeReglage.h"
#include "zyl/params/chargeurmt.h"
#include "zyl/quirel/exp/ot.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/textes.h"

namespace tarvik {

namespace {

using zyl::log;
using zyl::quirel::exp::ot;
using zyl::quirel::exp::um;

[[noreturn]] void absent(std::wstring const& chemin) {
  throw zyl::except::ZYLException(L"Le fichier " + chemin + L" n'existe pas", L"?", L"");
}

std::wstring texte(zyl::metier::Objet const& objet, wchar_t const* champ) { return objet.get(champ).Chaine(); }

// The round of the first element: an id that does not fit the choice's
// integer names no round file.
int tourneeDe(zyl::metier::Objet const& objet) {
  long long const id = objet.get(L"tournee_id").Entier();
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
    throw zyl::except::ZYLException(L"Erreur", L"Tournée invalide : " + std::to_wstring(id), L"");
  return static_cast<int>(id);
}

std::wstring pluriel(int n) { return n > 1 ? L"s" : L""; }

// The report of that file with the list as its data view.
boost::shared_ptr<zyl::etats::EtatVCL> etat(std::wstring const& chemin, ListeObjets const& objets) {
  auto e = boost::make_shared<zyl::etats::EtatVCL>(chemin, nullptr);
  e->SetVue(boost::make_shared<zyl::metier::VueObjetsMetier>(objets));
  return e;
}

// The preview over the owner, printing through it.
void apercu(TFicheZYL* proprietaire, boost::shared_ptr<zyl::etats::EtatVCL> const& e) {
  zyl::ihm::CadreFiche* const fiche = proprietaire;
  zyl::ihm::ApercuEtat(proprietaire, e, e->getImprimante(),
                       zyl::ihm::RappelImpression(fiche, &zyl::ihm::CadreFiche::Imprime));
}

// The transport orders of a batch in print order: an order the server
// refuses gives way to the orders' own.
ListeObjets otsDeConsignation(int idConsignation) {
  auto const base = zyl::bd::Bdd::BD();
  zyl::metier::tri::OrdreDeReglage const ordre = zyl::params::chargeurmt::ordreCleTriImpression();
  ListeObjets ots;
  zyl::metier::tri::AvecOrdreDeReglage(*base, ordre, [&](bool avecReglage) {
    ots = ot::ListeConsignation(base, idConsignation, avecReglage ? ordre.texte : ordre.parDefaut);
  });
  return ots;
}

}  // namespace

std::wstring choisitEtat(std::wstring const& nom, std::wstring const& siret, int tournee) {
  std::wstring const etats = zyl::chemins::get(L"etats");
  std::wstring const defaut = etats + nom;
  // The stem as a path library gives it: the name without its last
  // extension, a name starting with its only dot (and "..") kept whole. A
  // dot before a separator is no extension: a folder part stays in the
  // candidates, which the lookup then refuses as it refuses the name.
  std::size_t const point = nom.rfind(L'.');
  bool const extension = point != std::wstring::npos && point != 0 && nom != L".." &&
                         nom.find_first_of(L"/\\", point) == std::wstring::npos;
  std::wstring const souche = extension ? nom.substr(0, point) : nom;
  std::wstring const tour = zyl::to_wstring<int>(tournee);
  // The candidates are named in the log as the settings spell them; each is
  // found as the suite finds a template, which finds nothing for a name
  // that would leave the reports folder (from the settings or, through the
  // SIRET, from the data).
  std::wstring const n1 = souche + L"_" + siret + L"_" + tour + L".xml";
  std::wstring const n2 = souche + L"_" + siret + L".xml";
  log::info(L"État déterminé pour la tournée " + tour + L" du siret " + siret + L" : " + etats + n1);
  if (auto const trouve = zyl::chemins::etatExistant(n1)) return *trouve;
  log::info(L"Le fichier " + etats + n1 + L" n'existe pas, on bascule sur " + etats + n2);
  if (auto const trouve = zyl::chemins::etatExistant(n2)) return *trouve;
  log::info(L"Le fichier " + etats + n2 + L" n'existe pas, on bascule sur " + defaut);
  if (auto const trouve = zyl::chemins::etatExistant(nom)) return *trouve;
  absent(defaut);
}

std::wstring cheminEtatEtiquette(std::wstring const& siret, int tournee) {
  return choisitEtat(zyl::params::chargeurmt::etatEtiquette(), siret, tournee);
}

std::wstring cheminEtatListingConsignation(std::wstring const& siret, int tournee) {
  return choisitEtat(zyl::params::chargeurmt::etatListingConsignation(), siret, tournee);
}

std::wstring cheminEtatLvTransporteur(std::wstring const& siret, int tournee) {
  std::wstring const nom = zyl::params::chargeurmt::etatLv();
  std::wstring chemin;
  try {
    chemin = choisitEtat(nom, siret, tournee);
  } catch (...) {
    // The exception has logged its line when it was built.
    return {};
  }
  // Only the default template, whatever the case of its file.
  if (chemin == zyl::chemins::etatExistant(nom)) return {};
  return chemin;
}

void imprimeEtiquettes(ListeObjets const& ums, zyl::etats::SuiviImpression const& suivi) {
  // One report per carrier and round, in the order the list first names
  // them, each with its units in the list's order.
  struct Tournee {
    std::wstring siret;
    int id;
    ListeObjets ums;
  };
  std::vector<Tournee> tournees;
  for (auto const& unite : ums) {
    std::wstring const siret = texte(*unite, L"transporteur_siret");
    int const id = tourneeDe(*unite);
    auto t = std::find_if(tournees.begin(), tournees.end(),
                          [&](Tournee const& deja) { return deja.siret == siret && deja.id == id; });
    if (t == tournees.end()) t = tournees.insert(tournees.end(), Tournee{siret, id, {}});
    t->ums.push_back(unite);
  }
  // Every template is found and loaded, and every printer known, before
  // the first label prints: a later round's failure rolls the stamps of
  // the earlier rounds back, which would print again at every pass.
  std::vector<boost::shared_ptr<zyl::etats::EtatVCL>> etats;
  for (Tournee const& t : tournees) {
    etats.push_back(etat(cheminEtatEtiquette(t.siret, t.id), t.ums));
    etats.back()->setSuivi(suivi);
  }
  for (auto const& e : etats) e->VerifieImprimante(L"");
  for (auto const& e : etats) e->Imprime(L"");
}

void imprimeEtiquettesUm(ListeObjets const& ums) {
  if (ums.empty()) return;
  zyl::bd::Sgbd const& base = *ums.front()->getBase();
  // The units are claimed by their stamps before they print, in the
  // transaction that a failed printing rolls back: another run prints none
  // of them, and nothing is stamped that did not print.
  base.BeginTransaction();
  try {
    zyl::importcsv::SigneDeVie signeDeVie(base, zyl::importcsv::borneInactivite(base));
    imprimeEtiquettes(um::reserveImpression(ums), signeDeVie.suiviImpression());
    base.Commit();
  } catch (...) {
    base.Rollback();
    throw;
  }
}

void imprimeEtiquettesOt(int idot) { imprimeEtiquettesUm(um::nonImprimes(zyl::bd::Bdd::BD(), idot)); }

std::wstring titreLettresDeVoiture(int n, std::wstring const& transporteur, std::wstring const& tournee) {
  return std::to_wstring(n) + L" lettre" + pluriel(n) + L" de voiture pour le transporteur " + transporteur +
         L" tournée " + tournee;
}

std::wstring titreListingConsignation(int n, std::wstring const& transporteur, std::wstring const& tournee) {
  return L"1 listing de consignation (" + std::to_wstring(n) + L" lettre" + pluriel(n) +
         L" de voiture) pour le transporteur " + transporteur + L" tournée " + tournee;
}

std::wstring titreListingOt(int n) {
  return L"Listing (" + std::to_wstring(n) + L" ordre" + pluriel(n) + L" de transport)";
}

void imprimeLettresDeVoiture(ListeObjets const& ots, std::wstring const& chemin) {
  if (ots.empty()) return;
  zyl::metier::Objet const& premier = *ots.front();
  auto const e = etat(chemin, ots);
  e->setTitre(titreLettresDeVoiture(static_cast<int>(ots.size()), texte(premier, L"transporteur_nom"),
                                    texte(premier, L"tournee_id")));
  log::info(L"Impression : " + e->getTitre());
  e->Imprime(L"");
}

void imprimeListingConsignation(ListeObjets const& ots) {
  if (ots.empty()) return;
  zyl::metier::Objet const& premier = *ots.front();
  auto const e =
      etat(cheminEtatListingConsignation(texte(premier, L"transporteur_siret"), tourneeDe(premier)), ots);
  e->setTitre(titreListingConsignation(static_cast<int>(ots.size()), texte(premier, L"transporteur_nom"),
                                       texte(premier, L"tournee_id")));
  log::info(L"Impression : " + e->getTitre());
  e->Imprime(L"");
}

void imprimeLettresDeVoitureTransporteur(ListeObjets const& ots) {
  if (ots.empty()) return;
  zyl::metier::Objet const& premier = *ots.front();
  std::wstring const chemin = cheminEtatLvTransporteur(texte(premier, L"transporteur_siret"), tourneeDe(premier));
  if (chemin.empty())
    throw zyl::except::ZYLException(
        L"Erreur", L"Aucun état LV disponible pour le transporteur " + texte(premier, L"transporteur_nom") + L" !",
        L"");
  imprimeLettresDeVoiture(ots, chemin);
}

void imprimeConsignation(int idConsignation) {
  ListeObjets const ots = otsDeConsignation(idConsignation);
  if (ots.empty()) return;
  zyl::metier::Objet const& premier = *ots.front();
  if (texte(premier, L"tournee_nom") == L"RETOUR" && !zyl::params::chargeurmt::impressionListingClotureRetour())
    return;
  std::wstring const chemin = cheminEtatLvTransporteur(texte(premier, L"transporteur_siret"), tourneeDe(premier));
  if (!chemin.empty()) {
    imprimeLettresDeVoiture(ots, chemin);
    ot::imprime(zyl::bd::Bdd::BD(), ots);
  }
  imprimeListingConsignation(ots);
}

void apercuListingConsignation(TFicheZYL* proprietaire, int idConsignation) {
  ListeObjets const ots = otsDeConsignation(idConsignation);
  if (ots.empty()) return;
  zyl::metier::Objet const& premier = *ots.front();
  auto const e =
      etat(cheminEtatListingConsignation(texte(premier, L"transporteur_siret"), tourneeDe(premier)), ots);
  e->setTitre(titreListingConsignation(static_cast<int>(ots.size()), texte(premier, L"transporteur_nom"),
                                       texte(premier, L"tournee_id")));
  apercu(proprietaire, e);
}

void apercuListingOt(TFicheZYL* proprietaire, ListeObjets const& ots) {
  auto const e = etat(zyl::chemins::etat(zyl::params::chargeurmt::etatListing()), ots);
  e->setTitre(titreListingOt(static_cast<int>(ots.size())));
  apercu(proprietaire, e);
}

}  // namespace tarvik
