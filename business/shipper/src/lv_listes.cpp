// The lists and the search of notes (lv.h).
#include <sstream>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include "outils.h"
#include "zyl/bavrin/lv.h"
#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"
#include "zyl/except.h"
#include "zyl/metier/tri/OrdreSQL.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl::bavrin {

namespace {

using metier::ListeObjets;

ListeObjets chargeLvs(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& sql) {
  return metier::ChargeListe<lv>(base, sql, nullptr);
}


std::wstring cles(metier::tri::ClesTri const& tri) {
  std::wostringstream flux;
  flux << tri;
  return flux.str();
}

// The text lower-cased, escaped, for a LIKE pattern: "%" and "_" keep their
// meaning.
std::wstring minuscule(bd::Sgbd& base, std::wstring const& texte) {
  return base.EchappeChaine(StringUtils::LowerString(texte));
}

}  // namespace

ListeObjets lv::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& flux,
                             std::wstring const& codePostal, std::wstring const& texte,
                             StatutLvEnCours const& statut, metier::tri::ClesTri const& tri) {
  std::wstring sql = L"SELECT * FROM vuelv WHERE datecloture IS NULL AND idexpediteur = " + session::instance().sqlIdExpediteur();
  if (!flux.empty()) sql += L" AND flux = " + outils::litteral(*base, flux);
  if (statut == StatutLvEnCours::ACloturer) sql += L" AND dateclotureprevue <= NOW()";
  if (!codePostal.empty()) sql += L" AND destinataire_codepostal LIKE '" + base->EchappeChaine(codePostal) + L"%'";
  if (!texte.empty()) {
    std::wstring const motif = minuscule(*base, texte);
    sql += L" AND (LOWER(destinataire_nom) LIKE '%" + motif + L"%' OR LOWER(destinataire_reference) LIKE '%" + motif +
           L"%')";
  }
  if (!tri.empty()) sql += L"\nORDER BY " + cles(tri);
  return chargeLvs(base, sql + L";");
}

std::set<std::wstring> lv::ListeFlux(boost::shared_ptr<bd::Sgbd> const& base, StatutLv const& statut) {
  std::wstring sql =
      L"SELECT DISTINCT fluxstatique.libelle AS flux FROM lv\nJOIN fluxstatique ON fluxstatique.id = lv.idflux\nWHERE ";
  if (statut == StatutLv::EnCours) sql += L"datecloture IS NULL AND\n";
  sql += L"lv.idexpediteur = " + session::instance().sqlIdExpediteur() + L"\nORDER BY flux ASC";
  std::set<std::wstring> libelles;
  auto const vue = base->OpenSQL(sql);
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) libelles.insert(vue->ValeurColonne(L"flux").Chaine());
  return libelles;
}

ListeObjets lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, int idflux, datetime const& dateCloture) {
  return chargeLvs(base, L"SELECT * FROM vueLV\nWHERE idflux = " + std::to_wstring(idflux) +
                          L" AND\ndate_trunc('second', datecloture) = " + dateCloture.PourSQL() +
                          L" AND\nidexpediteur = " + session::instance().sqlIdExpediteur() + L"\n ORDER BY destinataire_nom;");
}

ListeObjets lv::DerniereDemandeEnlevement(boost::shared_ptr<bd::Sgbd> const& base) {
  return chargeLvs(base, L"SELECT * FROM vuelv WHERE flux = 'Enlèvement' AND idexpediteur = " + session::instance().sqlIdExpediteur() +
                          L" ORDER BY id DESC LIMIT 1");
}

ListeObjets lv::Cherche(boost::shared_ptr<bd::Sgbd> const& base, int id) {
  return chargeLvs(base, L"SELECT * FROM vuelv WHERE id = " + std::to_wstring(id) + L";");
}

void lv::rechargeCloturees(boost::shared_ptr<bd::Sgbd> const& base, ListeObjets& lvs, std::wstring const& ordre) {
  // The order goes into the statement as it stands: a sort list only.
  metier::tri::VerifieOrdre(ordre);
  if (lvs.empty()) return;
  std::wstring sql = L"SELECT * FROM vueLV\nWHERE datecloture IS NOT NULL AND id IN (" + bd::ListeIds(lvs) + L")";
  if (boost::algorithm::trim_copy(ordre).empty()) {
    sql += L" ORDER BY SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC;";
  } else {
    sql += L" ORDER BY " + ordre;
  }
  lvs = chargeLvs(base, sql);
}

ListeObjets lv::ListeCloturees(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv,
                               unsigned long long& nbConteneurs, unsigned long long& poidsTotal,
                               std::wstring const& flux, std::wstring const& destinataire,
                               std::wstring const& reference, std::wstring const& expediteur,
                               std::wstring const& marchandise, datetime const& debut, datetime const& fin,
                               std::wstring const& ville, std::wstring const& departements, double poidsMinimal,
                               double poidsMaximal, bool avecCR, bool avecVD, unsigned long long limite,
                               unsigned long long decalage, metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::wstring condition = L"\n\tdatecloture IS NOT NULL AND\n\t idexpediteur = " + session::instance().sqlIdExpediteur();
  if (!debut.EstNulle() && !fin.EstNulle()) {
    condition += L"AND\n\tdatecloture BETWEEN " + debut.PourSQL() + L" AND " + fin.PourSQL();
  }
  if (!destinataire.empty()) {
    std::wstring const motif = sgbd.EchappeChaine(destinataire);
    condition += L" AND\n\t(destinataire_reference ILIKE '%" + motif + L"%' OR destinataire_nom ILIKE '%" + motif +
                 L"%')";
  }
  if (!flux.empty()) condition += L" AND\n\tflux = " + outils::litteral(sgbd, flux);
  if (!reference.empty()) {
    std::wstring const motif = minuscule(sgbd, reference);
    condition += L" AND (EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%" + motif +
                 L"%' AND commande.idlv = vuelv.id) OR LOWER(numero) LIKE '%" + motif + L"%')";
  }
  if (!expediteur.empty()) condition += L" AND LOWER(expediteur_nom) LIKE '%" + minuscule(sgbd, expediteur) + L"%'";
  if (!marchandise.empty()) {
    condition += L" AND LOWER(marchandises) LIKE '%" + minuscule(sgbd, marchandise) + L"%'";
  }
  if (!ville.empty()) {
    std::wstring const motif = L"'%" + minuscule(sgbd, ville) + L"%'";
    condition += L" AND (LOWER(destinataire_ville) LIKE " + motif + L" OR destinataire_codepostal LIKE " + motif + L")";
  }
  if (!departements.empty()) {
    // Every separator ends a piece: empty pieces are kept, pieces are not
    // trimmed, and a comma is no separator.
    std::vector<std::wstring> morceaux;
    boost::algorithm::split(morceaux, departements, boost::algorithm::is_any_of(L"-/;"));
    std::wstring liste;
    for (std::wstring const& morceau : morceaux) {
      if (!liste.empty()) liste += L", ";
      liste += outils::litteral(sgbd, morceau);
    }
    condition += L" AND SUBSTR(destinataire_codepostal, 1, 2) IN (" + liste + L")";
  }
  // Kilograms to grams, written with six decimals.
  bool const minimum = poidsMinimal > 0;
  bool const maximum = poidsMaximal > 0;
  if (minimum && maximum) {
    condition += L" AND poidstotal BETWEEN " + zyl::to_wstring<double>(poidsMinimal * 1000.0) + L" AND " +
                 zyl::to_wstring<double>(poidsMaximal * 1000.0);
  } else if (minimum) {
    condition += L" AND poidstotal >= " + zyl::to_wstring<double>(poidsMinimal * 1000.0);
  } else if (maximum) {
    condition += L" AND poidstotal <= " + zyl::to_wstring<double>(poidsMaximal * 1000.0);
  }
  if (avecCR) condition += L" AND contreremboursement <> 0";
  if (avecVD) condition += L" AND valeurdeclaree <> 0";

  {
    auto const totaux = sgbd.OpenSQL(
        L"SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal) AS poidstotal FROM vuelv WHERE" +
        condition + L";");
    if (totaux->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
    totaux->Premier();
    nbLv = static_cast<unsigned long long>(totaux->ValeurColonne(L"nblv").Entier());
    nbConteneurs = static_cast<unsigned long long>(totaux->ValeurColonne(L"nbconteneurs").Entier());
    poidsTotal = static_cast<unsigned long long>(totaux->ValeurColonne(L"poidstotal").Entier());
  }

  std::wstring page = L"SELECT * FROM vuelv WHERE" + condition;
  if (!tri.empty()) page += L"\n\tORDER BY " + cles(tri);
  if (limite != 0) {
    page += L" LIMIT " + std::to_wstring(limite);
    if (decalage != 0) page += L" OFFSET " + std::to_wstring(decalage);
  }
  return chargeLvs(base, page + L";");
}

}  // namespace zyl::bavrin
