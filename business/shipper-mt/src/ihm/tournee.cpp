/*
 * Delivery rounds read from the view ihm.vuetournee. Liste loads every round, and ListeRamasse and
 * ListeRetour split them on the name 'RETOUR'. LabelByIdSiteClient asks a database function for a
 * client site's default round, and id loads one round by carrier siret and round name. A round's
 * label joins its carrier's name and its own name.
 */
#include "zyl/quirel/ihm/tournee.h"

#include "../sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::quirel::ihm {

tournee::tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

// For example, carrier "Transports Rapides" and round "RAMASSE 1" give "Transports Rapides -
// RAMASSE 1".
std::wstring tournee::Label() const { return get(L"transporteur_nom").Chaine() + L" - " + get(L"nom").Chaine(); }

std::wstring tournee::NomType() const { return L"ihm_tournee"; }

metier::ListeObjets tournee::Liste(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<tournee>(base, L"SELECT * FROM ihm.vuetournee ORDER BY transporteur_nom, nom;", nullptr);
}

metier::ListeObjets tournee::ListeRamasse(boost::shared_ptr<bd::Sgbd> const& base) {
  // In SQL, a NULL name fails both nom <> 'RETOUR' and nom = 'RETOUR', so such a round is in
  // neither this list nor ListeRetour.
  return metier::ChargeListe<tournee>(
      base, L"SELECT * FROM ihm.vuetournee WHERE nom <> 'RETOUR' ORDER BY transporteur_nom, nom;", nullptr);
}

metier::ListeObjets tournee::ListeRetour(boost::shared_ptr<bd::Sgbd> const& base) {
  return metier::ChargeListe<tournee>(
      base, L"SELECT * FROM ihm.vuetournee WHERE nom = 'RETOUR' ORDER BY transporteur_nom, nom;", nullptr);
}

std::wstring tournee::LabelByIdSiteClient(boost::shared_ptr<bd::Sgbd> const& base, int idsiteclient) {
  // idsiteclient is an int, so its decimal text goes straight into the call without quoting.
  metier::ListeObjets const tournees = metier::ChargeListe<tournee>(
      base, L"SELECT * FROM ihm.tournee_defaut_by_site_client(" + std::to_wstring(idsiteclient) + L");", nullptr);
  // Only the first row returned counts, and no row gives an empty label rather than an error.
  return tournees.empty() ? std::wstring() : tournees.front()->Label();
}

boost::shared_ptr<tournee> tournee::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret,
                                       std::wstring const& nom) {
  // Both texts are escaped by the connection and quoted through texteSQL before they go into the
  // WHERE clause.
  boost::shared_ptr<bd::Vue> const vue =
      base->OpenSQL(L"SELECT * FROM ihm.vuetournee WHERE transporteur_siret = " + texteSQL(*base, siret) +
                    L" AND nom = " + texteSQL(*base, nom) + L";");
  // Zero rows throws, so a caller never gets an empty round.
  if (vue->NombreLignes() <= 0) {
    throw except::ZYLException(
        L"Erreur", L"La tournée de nom '" + nom + L"' du transporteur de siret '" + siret + L"'n'existe pas !", L"");
  }
  // The false flag marks the round as a stored row, not a new one, before it is filled from the
  // view.
  boost::shared_ptr<tournee> trouvee(new tournee(base, false));
  trouvee->Charge(vue);
  return trouvee;
}

}  // namespace zyl::quirel::ihm
