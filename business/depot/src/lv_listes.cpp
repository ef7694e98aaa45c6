// The searches of consignment notes (lv.h): the full filter, the period
// filter, the number search, the delivery-delay search and the distinct
// texts of one sender.
#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "pages.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/dossan/lv.h"
#include "zyl/stringutils.h"
#include "zyl/textes.h"

namespace zyl::dossan {

namespace {

using NotesCherchees = std::vector<boost::shared_ptr<lv>>;

// Lower-cased, then made a LIKE pattern's searched text: the body of a
// pattern matched without regard to case.
std::wstring motifLvMinuscule(bd::Sgbd& base, std::wstring const& texte) {
  return bd::MotifLike(base, StringUtils::LowerString(texte));
}

// "colonne BETWEEN a AND b", "colonne >= a" or "colonne <= b" for the bounds
// given; nothing when neither is.
void bornesLv(std::vector<std::wstring>& conditions, std::wstring const& colonne, bool avecDebut,
              std::wstring const& debut, bool avecFin, std::wstring const& fin) {
  // BETWEEN includes both bounds, as >= and <= do alone; the bounds go in as given, so the caller
  // must already have made them SQL literals.
  if (avecDebut && avecFin) {
    conditions.push_back(colonne + L" BETWEEN " + debut + L" AND " + fin);
  } else if (avecDebut) {
    conditions.push_back(colonne + L" >= " + debut);
  } else if (avecFin) {
    conditions.push_back(colonne + L" <= " + fin);
  }
}

void periodeLv(std::vector<std::wstring>& conditions, datetime const& debut, datetime const& fin) {
  // A null date leaves that side open: only a start gives datecloture >= start.
  bornesLv(conditions, L"datecloture", !debut.EstNulle(), debut.PourSQL(), !fin.EstNulle(), fin.PourSQL());
}

// "SUBSTR(colonne, 1, 2) IN ('69', '01')": every '-', '/' and ';' ends a
// piece, two in a row give an empty one.
std::wstring departementsLv(bd::Sgbd& base, std::wstring const& colonne, std::wstring const& texte) {
  std::vector<std::wstring> morceaux;
  // Each of '-', '/' and ';' splits, so "69/01;38" gives three pieces; a text with none of them
  // gives one piece, the whole text.
  boost::algorithm::split(morceaux, texte, boost::algorithm::is_any_of(L"-/;"));
  std::wstring liste;
  for (std::wstring const& morceau : morceaux) {
    if (!liste.empty()) liste += L", ";
    // Each piece is escaped and quoted on its own, and only the first two characters of the postal
    // code are compared, so '69' matches a code starting 69.
    liste += L"'" + base.EchappeChaine(morceau) + L"'";
  }
  return L"SUBSTR(" + colonne + L", 1, 2) IN (" + liste + L")";
}

}  // namespace

// Each filter that is set adds one condition to c; the same conditions then drive a totals query
// and the page query, so the counts and sums cover every matching note while only one page of
// notes is loaded.
NotesCherchees lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
                long long& poidsTotal, long long& carbonationTotal, int idexpediteur, std::wstring const& flux,
                datetime const& debut, datetime const& fin, time const& heureDebut, time const& heureFin,
                std::wstring const& departementsDestinataire, std::wstring const& departementsExpediteur,
                std::wstring const& expediteur, std::wstring const& destinataire, std::wstring const& numero,
                std::wstring const& tourneeLivraison, std::wstring const& tourneeEnlevement,
                std::wstring const& ville, double poidsMinimal, double poidsMaximal, std::wstring const& marchandise,
                bool avecCR, bool avecVD, bool portdu, int litiges, bool nonImprimees, std::wstring const& createur,
                std::wstring const& conditionsContrat, int statutSuivi, std::set<int> statutsValo,
                std::wstring const& acteur, unsigned long long limite, unsigned long long decalage,
                metier::tri::ClesTri const& tri) {
  bd::Sgbd& sgbd = *base;
  std::vector<std::wstring> c;
  periodeLv(c, debut, fin);
  // Cast to TIME, the closing moment is compared by time of day alone, so 08:00 to 12:00 keeps the
  // morning notes of every day in the period.
  bornesLv(c, L"datecloture::TIME", !heureDebut.EstNul(), heureDebut.PourSQL(), !heureFin.EstNul(),
           heureFin.PourSQL());
  // -1 means any sender.
  if (idexpediteur != -1) c.push_back(L"idexpediteur = " + std::to_wstring(idexpediteur));
  if (!departementsDestinataire.empty()) {
    c.push_back(departementsLv(sgbd, L"destinataire_codepostal", departementsDestinataire));
  }
  if (!departementsExpediteur.empty()) {
    c.push_back(departementsLv(sgbd, L"expediteur_codepostal", departementsExpediteur));
  }
  // Name searches match anywhere in the text: the lower-cased text goes between two % and is
  // compared with the lower-cased column.
  if (!expediteur.empty()) c.push_back(L"LOWER(expediteur_nom) LIKE '%" + motifLvMinuscule(sgbd, expediteur) + L"%'");
  if (!flux.empty()) c.push_back(L"flux = '" + sgbd.EchappeChaine(flux) + L"'");
  if (!destinataire.empty()) {
    c.push_back(L"LOWER(destinataire_nom) LIKE '%" + motifLvMinuscule(sgbd, destinataire) + L"%'");
  }
  if (!numero.empty()) {
    std::wstring const motif = motifLvMinuscule(sgbd, numero);
    // A number matches either a reference of one of the note's commande rows or the note's own
    // number.
    c.push_back(L"(EXISTS (SELECT * FROM commande WHERE LOWER(reference) LIKE '%" + motif +
                L"%' AND commande.idlv = vuelv.id) OR LOWER(numero) LIKE '%" + motif + L"%')");
  }
  if (!tourneeLivraison.empty()) {
    c.push_back(L"LOWER(tourneelivraison_nom) LIKE '%" + motifLvMinuscule(sgbd, tourneeLivraison) + L"%'");
  }
  if (!tourneeEnlevement.empty()) {
    c.push_back(L"LOWER(tourneeenlevement_nom) LIKE '%" + motifLvMinuscule(sgbd, tourneeEnlevement) + L"%'");
  }
  // Only 0 to 4 filter; -1 or any other value leaves the follow-up status free.
  if (statutSuivi >= 0 && statutSuivi <= 4) c.push_back(L"statutsuivi = " + std::to_wstring(statutSuivi));
  if (avecCR) c.push_back(L"contreremboursement <> 0");
  if (avecVD) c.push_back(L"valeurdeclaree <> 0");
  if (portdu) c.push_back(L"portdu = true");
  if (nonImprimees) c.push_back(L"dateimpression IS NULL");
  if (!ville.empty()) {
    std::wstring const motif = motifLvMinuscule(sgbd, ville);
    // The same pattern is tried on the recipient's town, with accents removed on both sides, and
    // on the recipient's postal code.
    c.push_back(L"(UNACCENT(LOWER(destinataire_ville)) LIKE UNACCENT('%" + motif +
                L"%')  OR (destinataire_codepostal) LIKE '%" + motif + L"%')");
  }
  // Kilograms to grams, six decimals.
  bornesLv(c, L"poidstotal", poidsMinimal > 0, zyl::to_wstring<double>(poidsMinimal * 1000.0), poidsMaximal > 0,
           zyl::to_wstring<double>(poidsMaximal * 1000.0));
  if (!marchandise.empty()) {
    c.push_back(L"LOWER(marchandises) LIKE '%" + motifLvMinuscule(sgbd, marchandise) + L"%'");
  }
  if (!statutsValo.empty()) {
    std::wstring condition;
    for (int const statut : statutsValo) {
      // Each status adds one equality joined by or, in the set's ascending order: {2, 5} gives "(
      // statutvalo = 2 or statutvalo = 5)".
      condition += (condition.empty() ? L"( statutvalo = " : L" or statutvalo = ") + std::to_wstring(statut);
    }
    c.push_back(condition + L")");
  }
  // litiges is a mask: -1 and 0 add no filter, 5 is taken first and stands for all three states
  // rather than bits 1 and 4, and otherwise bits 1, 2 and 4 select states 1, 2 and 3, so 6 gives
  // "(etatlitige = 2 OR etatlitige = 3)".
  if (litiges != -1 && litiges != 0) {
    std::wstring etats;
    if (litiges == 5) {
      etats = L"etatlitige IN (1, 2, 3)";
    } else {
      for (auto const& [bit, etat] : {std::pair{1, L"1"}, std::pair{2, L"2"}, std::pair{4, L"3"}}) {
        if ((litiges & bit) != 0) etats += (etats.empty() ? L"etatlitige = " : L" OR etatlitige = ") + std::wstring(etat);
      }
    }
    c.push_back(L"(" + etats + L")");
  }
  // "Tous" stands for every creator and adds no condition; any other name must match exactly.
  if (!createur.empty() && createur != L"Tous") c.push_back(L"createur = '" + sgbd.EchappeChaine(createur) + L"'");
  if (!conditionsContrat.empty()) {
    std::wstring const motif = motifLvMinuscule(sgbd, conditionsContrat);
    // The pattern is tried on both the contract conditions' label and their code.
    c.push_back(L"(LOWER(conditionscontrat_libelle) LIKE '%" + motif + L"%' OR LOWER(conditionscontrat_code) LIKE '%" +
                motif + L"%')");
  }
  if (!acteur.empty()) {
    // Here the text is not lower-cased beforehand; LOWER and UNACCENT are applied in SQL to both
    // sides, so case and accents are ignored for the actor.
    c.push_back(L"LOWER(UNACCENT(dernieretrace_acteur)) LIKE LOWER(UNACCENT('%" + bd::MotifLike(sgbd, acteur) +
                L"%'))");
  }
  std::wstring const where = pages::where(c);

  // The totals use the same conditions with no order or page, so nbLv counts every matching note,
  // not just the loaded page; the weight and ges sums are cast to bigint.
  auto const totaux = pages::uneLigne(
      sgbd, L"SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal)::bigint AS poidstotal, "
            L"SUM(ges)::bigint AS carbonationTotal FROM vuelv " +
                where + L";");
  nbLv = static_cast<unsigned long long>(pages::total(*totaux, L"nblv"));
  nbConteneurs = static_cast<unsigned long long>(pages::total(*totaux, L"nbconteneurs"));
  poidsTotal = pages::total(*totaux, L"poidstotal");
  carbonationTotal = pages::total(*totaux, L"carbonationTotal");

  std::wstring requete = L"SELECT * FROM vuelv" + where;
  if (!tri.empty()) requete += L"\nORDER BY " + pages::cles(tri);
  // limite and decalage come after the order, so one page of the sorted result is loaded.
  return metier::ChargeListeTypee<lv>(base, requete + pages::page(limite, decalage) + L";", nullptr);
}

// Unlike the full filter, weights here are grams, 0 is a real bound and only a negative one means
// none; a sender id of 0 or less means any sender, and the result is always in id order.
NotesCherchees lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, datetime const& debut, datetime const& fin, int idexpediteur,
                int poidsMinimal, int poidsMaximal, std::wstring const& flux, std::wstring const& marchandise,
                FiltreCRVD crvd, std::wstring const& criteres) {
  bd::Sgbd& sgbd = *base;
  std::wstring requete = criteres.empty() ? std::wstring(L"SELECT * FROM vuelv")
                                          : L"SELECT *, '" + sgbd.EchappeChaine(criteres) + L"' AS criteres FROM vuelv";
  std::vector<std::wstring> c;
  if (idexpediteur > 0) c.push_back(L"idexpediteur = " + std::to_wstring(idexpediteur));
  periodeLv(c, debut, fin);
  // Grams, as they are; a negative bound is none.
  bornesLv(c, L"poidstotal", poidsMinimal >= 0, std::to_wstring(poidsMinimal), poidsMaximal >= 0,
           std::to_wstring(poidsMaximal));
  if (!flux.empty()) c.push_back(L"flux = '" + sgbd.EchappeChaine(flux) + L"'");
  // Merchandise is matched as a case-sensitive prefix: "ab" finds "abc" but not "cab".
  if (!marchandise.empty()) c.push_back(L"marchandises LIKE '" + bd::MotifLike(sgbd, marchandise) + L"%'");
  // Only AvecCRouVD filters, keeping notes with either cash on delivery or a declared value; any
  // other value keeps all notes.
  if (crvd == AvecCRouVD) c.push_back(L"(contreremboursement <> 0 OR valeurdeclaree <> 0)");
  return metier::ChargeListeTypee<lv>(base, requete + pages::where(c) + L" ORDER BY id ASC;", nullptr);
}

NotesCherchees lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
                long long& poidsTotal, std::wstring const& recherche, unsigned long long limite,
                unsigned long long decalage, metier::tri::ClesTri const& tri) {
  std::wstring const t = bd::MotifLike(*base, recherche);
  // One text is searched for in the note number, referenceinovert and container numbers, with
  // ILIKE ignoring case; a note whose several containers match still appears once, because rows
  // are picked by id.
  std::wstring const condition = L" WHERE vuelv.id = ANY(ARRAY(SELECT lv.id FROM lv WHERE lv.numero ILIKE '%" + t +
                                 L"%' OR lv.referenceinovert ILIKE '%" + t +
                                 L"%' UNION SELECT conteneur.idlv AS id FROM conteneur WHERE conteneur.numero ILIKE '%" +
                                 t + L"%'))";
  {
    // An aggregate without GROUP BY always gives its one row.
    auto const totaux = base->OpenSQL(
        L"SELECT COUNT(*) AS nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal)::bigint AS poidstotal FROM vuelv" +
        condition + L";");
    nbLv = static_cast<unsigned long long>(pages::total(*totaux, L"nblv"));
    nbConteneurs = static_cast<unsigned long long>(pages::total(*totaux, L"nbconteneurs"));
    poidsTotal = pages::total(*totaux, L"poidstotal");
  }
  std::wstring requete = L"SELECT * FROM vuelv" + condition;
  if (!tri.empty()) requete += L"\nORDER BY vuelv." + pages::cles(tri);
  return metier::ChargeListeTypee<lv>(base, requete + pages::page(limite, decalage) + L";", nullptr);
}

NotesCherchees lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
                unsigned long long& poidsTotal, unsigned long long& nbDansLesDelais, unsigned long long& nbEnRetard,
                unsigned long long& nbEnCours, datetime const& debut, datetime const& fin, int idexpediteur,
                std::wstring const& delai, unsigned long long limite, unsigned long long decalage,
                metier::tri::ClesTri const& tri) {
  // The delay function's call is built once and shared by the page and totals queries, so both see
  // the same rows; the current time is passed as its last argument.
  std::wstring const appel = L"FROM delaislivraison.delaislivraison(" + debut.PourSQL() + L", " + fin.PourSQL() +
                             L", " + std::to_wstring(idexpediteur) + L", '" + base->EchappeChaine(delai) +
                             L"'::delaislivraison.delaislivraison, NOW()::TIMESTAMP WITHOUT TIME ZONE)";
  std::wstring requete = L"SELECT * " + appel;
  if (!tri.empty()) requete += L"\nORDER BY delaislivraison." + pages::cles(tri);
  requete += pages::page(limite, decalage) + L";";

  // One pass counts the rows by state, 0 late, 1 within the delay and 2 in progress, each into its
  // own column read below.
  auto const totaux = pages::uneLigne(
      *base,
      L"SELECT COUNT(*) as nblv, SUM(nbcolis) AS nbconteneurs, SUM(poidstotal) AS poidstotal, "
      L"COUNT(*) FILTER (WHERE etatdelaislivraison = 0) AS nblvenretard, "
      L"COUNT(*) FILTER (WHERE etatdelaislivraison = 1) AS nblvdanslesdelais, "
      L"COUNT(*) FILTER (WHERE etatdelaislivraison = 2) AS nblvencours " +
          appel);
  nbLv = static_cast<unsigned long long>(pages::total(*totaux, L"nblv"));
  nbConteneurs = static_cast<unsigned long long>(pages::total(*totaux, L"nbconteneurs"));
  poidsTotal = static_cast<unsigned long long>(pages::total(*totaux, L"poidstotal"));
  nbDansLesDelais = static_cast<unsigned long long>(pages::total(*totaux, L"nblvdanslesdelais"));
  nbEnRetard = static_cast<unsigned long long>(pages::total(*totaux, L"nblvenretard"));
  nbEnCours = static_cast<unsigned long long>(pages::total(*totaux, L"nblvencours"));
  return metier::ChargeListeTypee<lv>(base, requete, nullptr);
}

std::set<std::wstring> lv::Liste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& requete) {
  std::set<std::wstring> resultat;
  auto const vue = base->OpenSQL(requete);
  // Only the first column of each row is kept, as text; the set drops duplicates and sorts its
  // texts, so an ORDER BY in the query does not change the result.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(0).Chaine());
  return resultat;
}

std::set<std::wstring> lv::ListeInstructions(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  // Empty instructions are left out; the texts come from every note of the sender.
  return Liste(base, L"SELECT DISTINCT(instructions) FROM lv WHERE idexpediteur = " + std::to_wstring(idexpediteur) +
                         L" AND instructions <> '';");
}

std::set<std::wstring> lv::ListeMarchandises(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  // Merchandise comes from the note's containers, hence the join.
  return Liste(base,
               L"SELECT DISTINCT(marchandise) FROM lv JOIN conteneur ON conteneur.idlv = lv.id WHERE idexpediteur = " +
                   std::to_wstring(idexpediteur) + L" AND marchandise <> '';");
}

std::set<std::wstring> lv::ListeFluxStatiques(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                              datetime const& debut, datetime const& fin) {
  // Only notes closed within the period, both bounds included, give labels.
  return Liste(base,
               L"SELECT DISTINCT(fluxstatique.libelle) FROM lv JOIN fluxstatique ON fluxstatique.id = lv.idflux "
               L"WHERE idexpediteur = " +
                   std::to_wstring(idexpediteur) + L" AND fluxstatique.libelle <> '' AND lv.datecloture BETWEEN " +
                   debut.PourSQL() + L" AND " + fin.PourSQL() + L";");
}

std::set<std::wstring> lv::ListeFlux(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  return Liste(base, L"SELECT DISTINCT libelle FROM flux WHERE idexpediteur = " + std::to_wstring(idexpediteur) +
                         L" ORDER BY libelle;");
}

std::set<std::wstring> lv::ListeDistinctConditionsContrat(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  std::wstring requete =
      L"SELECT DISTINCT conditionscontrat.libelle FROM lv JOIN conditionscontrat ON conditionscontrat.code = "
      L"lv.conditionscontrat WHERE conditionscontrat.libelle <> ''";
  // -1 gives the labels across every sender.
  if (idexpediteur != -1) requete += L" AND idexpediteur = " + std::to_wstring(idexpediteur);
  return Liste(base, requete + L" ORDER BY libelle;");
}

std::set<std::wstring> lv::ListeDerniereTraceActeur(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur) {
  return Liste(base, L"SELECT DISTINCT(dernieretrace_acteur) FROM vuelv WHERE idexpediteur = " +
                         std::to_wstring(idexpediteur) + L" ORDER BY dernieretrace_acteur;");
}

}  // namespace zyl::dossan
