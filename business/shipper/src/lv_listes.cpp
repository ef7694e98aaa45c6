// The lists and the search of notes (lv.h).
#include <algorithm>
#include <set>
#include <sstream>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "outils.h"
#include "recherche.h"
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

// The text lower-cased, as a LIKE pattern's searched text: "%" and "_" keep
// their meaning.
std::wstring minuscule(bd::Sgbd& base, std::wstring const& texte) {
  return bd::MotifLike(base, StringUtils::LowerString(texte));
}

// The columns of the note view the search of closed notes filters or
// sorts on, worked out from the tables as the view does, under the view's
// name so that the condition reads the same on either (recherche.h).
// kNotesEtColis adds the figures of the note's parcels.
std::wstring const kColonnesEtTables =
    L"SELECT l.id, l.numero, l.idexpediteur, l.datecloture, l.valeurdeclaree,\n"
    L"\tCOALESCE(l.contreremboursementcorrige, CASE WHEN l.contreremboursement <> 0 THEN l.contreremboursement\n"
    L"\t\tELSE l.contreremboursementdeclare END) AS contreremboursement,\n"
    L"\tfs.libelle AS flux, ae.nom AS expediteur_nom, ad.reference AS destinataire_reference,\n"
    L"\tad.nom AS destinataire_nom, ad.codepostal AS destinataire_codepostal, ad.ville AS destinataire_ville";
std::wstring const kJointures =
    L"\n\tFROM lv l\n\tJOIN fluxstatique fs ON fs.id = l.idflux\n"
    L"\tJOIN adressestatique ae ON ae.id = l.idadresseexpedition\n"
    L"\tJOIN adressestatique ad ON ad.id = l.idadressedestination";
std::wstring const kNotes = L"(" + kColonnesEtTables + kJointures + L") vuelv";
std::wstring const kNotesEtColis =
    L"(" + kColonnesEtTables + L", co.nbcolis, co.poidstotal, co.marchandises" + kJointures +
    L"\n\tLEFT JOIN LATERAL (SELECT count(*) AS nbcolis,\n"
    L"\t\tCOALESCE(sum(COALESCE(c.poidsconstate, c.poidsdeclare)), 0)::bigint AS poidstotal,\n"
    L"\t\tCOALESCE(string_agg(DISTINCT c.marchandise, ', ' ORDER BY c.marchandise)\n"
    L"\t\t\tFILTER (WHERE c.marchandise <> ''), '') AS marchandises\n"
    L"\t\tFROM conteneur c WHERE c.idlv = l.id) co ON true) vuelv";

// A sort key's column, without the view's name before it, in lower case as
// the server reads an unquoted name.
std::wstring colonne(std::wstring const& cle) {
  std::wstring nom = StringUtils::LowerString(cle);
  if (nom.rfind(L"vuelv.", 0) == 0) nom.erase(0, 6);
  return nom;
}

bool estColonneDeColis(std::wstring const& cle) {
  std::wstring const nom = colonne(cle);
  return nom == L"nbcolis" || nom == L"poidstotal" || nom == L"marchandises";
}

// Whether every key names a column of kNotesEtColis.
bool triSurColonnesDeRecherche(metier::tri::ClesTri const& tri) {
  std::vector<std::wstring> const& colonnes = recherche::colonnes(true);
  return std::all_of(tri.begin(), tri.end(), [&](metier::tri::CleTri const& cle) {
    return std::find(colonnes.begin(), colonnes.end(), colonne(cle.first)) != colonnes.end();
  });
}

}  // namespace

namespace recherche {

std::wstring const& notes() { return kNotes; }

std::wstring const& notesEtColis() { return kNotesEtColis; }

std::vector<std::wstring> const& colonnes(bool avecColis) {
  static std::vector<std::wstring> const sansColis = {
      L"id",       L"numero",         L"idexpediteur",           L"datecloture",      L"valeurdeclaree",
      L"contreremboursement",         L"flux",                   L"expediteur_nom",   L"destinataire_reference",
      L"destinataire_nom",            L"destinataire_codepostal", L"destinataire_ville"};
  static std::vector<std::wstring> const avec = [] {
    std::vector<std::wstring> toutes = sansColis;
    toutes.insert(toutes.end(), {L"nbcolis", L"poidstotal", L"marchandises"});
    return toutes;
  }();
  return avecColis ? avec : sansColis;
}

}  // namespace recherche

ListeObjets lv::ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& flux,
                             std::wstring const& codePostal, std::wstring const& texte,
                             StatutLvEnCours const& statut, metier::tri::ClesTri const& tri) {
  std::wstring sql = L"SELECT * FROM vuelv WHERE datecloture IS NULL AND idexpediteur = " + session::instance().sqlIdExpediteur();
  if (!flux.empty()) sql += L" AND flux = " + outils::litteral(*base, flux);
  if (statut == StatutLvEnCours::ACloturer) sql += L" AND dateclotureprevue <= NOW()";
  if (!codePostal.empty()) sql += L" AND destinataire_codepostal LIKE '" + bd::MotifLike(*base, codePostal) + L"%'";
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
  std::wstring const tri =
      metier::tri::OrdreEffectif(ordre, L"SUBSTR(destinataire_codepostal, 1, 2) ASC, poidstotal DESC");
  if (lvs.empty()) return;
  std::wstring const sql = L"SELECT * FROM vueLV\nWHERE datecloture IS NOT NULL AND id IN (" + bd::ListeIds(lvs) +
                           L") ORDER BY " + tri + L";";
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
    std::wstring const motif = bd::MotifLike(sgbd, destinataire);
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
  // Goods and weights are figures of the note's parcels.
  bool parColis = false;
  if (!marchandise.empty()) {
    condition += L" AND LOWER(marchandises) LIKE '%" + minuscule(sgbd, marchandise) + L"%'";
    parColis = true;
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
  parColis = parColis || minimum || maximum;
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

  // The totals and the page's ids come from the tables behind the view:
  // the view works out, for every note it reads, its options, its latest
  // tracking event and its disputes, which neither the criteria nor the
  // totals need, so over a sender's whole history reading it took seconds.
  // Only the page's notes are then read from the view.
  std::wstring const& source = parColis ? kNotesEtColis : kNotes;
  {
    auto const totaux = sgbd.OpenSQL(L"WITH lvs AS MATERIALIZED (SELECT id FROM " + source + L" WHERE" + condition +
                                     L")\nSELECT (SELECT COUNT(*) FROM lvs) AS nblv, COUNT(c.id) AS nbconteneurs, "
                                     L"SUM(COALESCE(c.poidsconstate, c.poidsdeclare)) AS poidstotal\n"
                                     L"FROM lvs JOIN conteneur c ON c.idlv = lvs.id;");
    if (totaux->NombreLignes() != 1) throw except::ZYLException(L"Erreur", L"La vue doit contenir une ligne.", L"");
    totaux->Premier();
    nbLv = static_cast<unsigned long long>(totaux->ValeurColonne(L"nblv").Entier());
    nbConteneurs = static_cast<unsigned long long>(totaux->ValeurColonne(L"nbconteneurs").Entier());
    poidsTotal = static_cast<unsigned long long>(totaux->ValeurColonne(L"poidstotal").Entier());
  }

  // The id after the keys makes the order total: notes of equal keys keep
  // one order from page to page, the same as in the whole result.
  bool const parId =
      std::any_of(tri.begin(), tri.end(), [](metier::tri::CleTri const& cle) { return colonne(cle.first) == L"id"; });
  std::wstring const ordre = L"\n\tORDER BY " + (tri.empty() ? L"id" : cles(tri) + (parId ? L"" : L", id"));
  std::wstring pagination;
  if (limite != 0) {
    pagination = L" LIMIT " + std::to_wstring(limite);
    if (decalage != 0) pagination += L" OFFSET " + std::to_wstring(decalage);
  }

  // A whole result reads every matching note from the view anyway; so does
  // a sort on a column of the view that the tables above do not give.
  if (limite == 0 || !triSurColonnesDeRecherche(tri))
    return chargeLvs(base, L"SELECT * FROM vuelv WHERE" + condition + ordre + pagination + L";");
  bool const colisPourTri =
      std::any_of(tri.begin(), tri.end(), [](metier::tri::CleTri const& cle) { return estColonneDeColis(cle.first); });
  return chargeLvs(base, L"SELECT * FROM vuelv WHERE id = ANY(ARRAY(SELECT id FROM " +
                             (colisPourTri ? kNotesEtColis : source) + L" WHERE" + condition + ordre + pagination +
                             L"))" + ordre + L";");
}

}  // namespace zyl::bavrin
