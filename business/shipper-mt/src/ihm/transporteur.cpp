/*
 * Carriers read from the view ihm.vuetransporteur, with Liste ordered by name. chercheParSiret
 * returns the carrier with a given siret, or an empty pointer when there is none. getBySiret turns
 * that empty pointer into an exception through siretInconnu. The label is the name, followed by
 * the contract number when there is one.
 */
#include "zyl/quirel/ihm/transporteur.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::ihm {

transporteur::transporteur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

transporteur::~transporteur() = default;

std::wstring transporteur::Label() const {
  std::wstring label = get(L"nom").Chaine();
  std::wstring const contrat = get(L"numerocontrat").Chaine();
  // For example, "Transports Rapides" with contract "CT-0001" gives "Transports Rapides -
  // CT-0001", and an empty contract leaves the name alone.
  if (!contrat.empty()) label += L" - " + contrat;
  return label;
}

std::wstring transporteur::NomType() const { return L"transporteur"; }

metier::ListeObjets transporteur::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<transporteur>(base, L"SELECT * FROM ihm.vuetransporteur ORDER BY nom", nullptr);
}

boost::shared_ptr<transporteur> transporteur::getBySiret(boost::shared_ptr<bd::Sgbd> const& base,
                                                         std::wstring const& siret) {
  boost::shared_ptr<transporteur> trouve = chercheParSiret(base, siret);
  // siretInconnu always throws, so the pointer returned from here is never empty.
  if (!trouve) siretInconnu(siret);
  return trouve;
}

boost::shared_ptr<transporteur> transporteur::chercheParSiret(boost::shared_ptr<bd::Sgbd> const& base,
                                                              std::wstring const& siret) {
  boost::shared_ptr<bd::Vue> const vue =
      base->OpenSQL(L"SELECT * FROM ihm.vuetransporteur WHERE siret = " + texteSQL(*base, siret) + L";");
  // An empty pointer, not an exception, lets callers test whether the carrier exists.
  if (vue->NombreLignes() <= 0) return {};
  boost::shared_ptr<transporteur> trouve(new transporteur(base, false));
  // Moves to the first row before loading, so when several rows share a siret, the first one is
  // the one loaded.
  vue->Premier();
  trouve->Charge(vue);
  return trouve;
}

void transporteur::siretInconnu(std::wstring const& siret) {
  throw except::ZYLException(L"Erreur", L"Le transporteur de siret '" + siret + L"' n'existe pas !", L"");
}

}  // namespace zyl::quirel::ihm
