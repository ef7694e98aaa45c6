/*
 * Lists the closed batches of notes for one printing depot. Liste builds a single SQL statement.
 * Its first part groups the closed, batched rows of lv by batch number, closing date, flux and
 * sender, keeping the newest batches. Its second part adds each batch's sender name and its flux's
 * printing mode. ChargeListeTypee turns each result row into a lotlv, whose label is that sender
 * name.
 */
#include "zyl/dossan/lotlv.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/metier/ChargeListe.h"

namespace zyl::dossan {

lotlv::lotlv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}

lotlv::~lotlv() = default;

std::vector<boost::shared_ptr<lotlv>> lotlv::Liste(boost::shared_ptr<bd::Sgbd> const& base, int depotImpression,
                                                   Impression const& impression, int nombre,
                                                   std::wstring const& expediteur) {
  std::wstring requete =
      L"WITH lot AS\n(\n"
      L"\tSELECT COUNT(*) nblv, numerolot, datecloture, idflux, idexpediteur FROM lv\n"
      L"\tWHERE datecloture IS NOT NULL AND numerolot IS NOT NULL AND idexpediteur IN\t(\n"
      L"\t\tSELECT idtiers FROM expediteur\n"
      L"\t\tWHERE depotimpression = " +
      std::to_wstring(depotImpression);
  // A non-empty sender name keeps only senders whose full name contains it, compared in lower
  // case, with MotifLike preparing the text for the LIKE pattern.
  if (!expediteur.empty()) {
    requete += L"\n\t\tAND LOWER(expediteur.nomcomplet) LIKE LOWER('%" + bd::MotifLike(*base, expediteur) +
               L"%')\n\t)\n";
  } else {
    requete += L"\t)\n";
  }
  // Any other printing value adds no flux filter, so batches of both printing modes are listed.
  if (impression == Locale) {
    requete += L"\tAND idflux IN (SELECT id FROM fluxstatique WHERE impression = 'Locale')\n";
  } else if (impression == Depot) {
    requete += L"\tAND idflux IN (SELECT id FROM fluxstatique WHERE impression = 'Dépôt')\n";
  }
  // The limit counts batches, not notes: with nombre 10, the ten highest batch numbers come back
  // whatever their note counts.
  requete += L"\tGROUP BY numerolot, datecloture, idflux, idexpediteur\n"
             L"\tORDER BY numerolot DESC\n"
             L"\tLIMIT " +
             std::to_wstring(nombre) +
             L"\n)\n"
             L"SELECT lot.numerolot, lot.nblv, lot.datecloture, expediteur.nomcomplet expediteur, "
             L"fluxstatique.impression FROM lot\n"
             L"JOIN expediteur ON expediteur.idtiers = lot.idexpediteur\n"
             L"JOIN fluxstatique ON fluxstatique.id = lot.idflux\n"
             L"ORDER BY numerolot DESC;\n";
  return metier::ChargeListeTypee<lotlv>(base, requete, nullptr);
}

std::wstring lotlv::Label() const { return get(L"expediteur").Chaine(); }

std::wstring lotlv::NomType() const { return L"lotlv"; }

}  // namespace zyl::dossan
