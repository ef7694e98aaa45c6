/*
 * Lists the distinct addresses that lv rows deliver to, for all senders or a chosen few, sorted by
 * name; Label shows name and town.
 */
#include "zyl/trisane/destinataire.h"

#include "zyl/metier/ChargeListe.h"

namespace zyl::trisane {

destinataire::destinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

destinataire::~destinataire() = default;

std::vector<boost::shared_ptr<destinataire>> destinataire::Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                                 std::vector<int> expediteurs) {
  // For a flow labelled Enlèvement the address taken is the shipping one, otherwise the
  // destination one.
  std::wstring requete =
      L"SELECT DISTINCT dest.*, dest.id AS id FROM lv JOIN fluxstatique ON lv.idflux = fluxstatique.id"
      L" JOIN adressestatique dest ON CASE WHEN fluxstatique.libelle = 'Enlèvement'"
      L" THEN lv.idadresseexpedition ELSE lv.idadressedestination END = dest.id ";
  // An empty sender list means no sender filter at all.
  if (!expediteurs.empty()) {
    requete += L" WHERE lv.idexpediteur IN (";
    for (std::size_t i = 0; i < expediteurs.size(); ++i) {
      if (i != 0) requete += L", ";
      requete += std::to_wstring(expediteurs[i]);
    }
    requete += L")";
  }
  requete += L" ORDER BY nom ASC";
  return metier::ChargeListeTypee<destinataire>(base, requete, nullptr);
}

std::wstring destinataire::Label() const { return get(L"nom").Chaine() + L", " + get(L"ville").Chaine(); }

std::wstring destinataire::NomType() const { return {}; }

}  // namespace zyl::trisane
