#include "zyl/metier/adresses.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/container_hash/hash.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/metier/creations.h"

namespace zyl::metier::adresses {

std::size_t HachageTextes::operator()(Textes const& a) const {
  std::size_t h = 0;
  for (std::wstring const* texte : {&a.reference, &a.nom, &a.ligne1, &a.ligne2, &a.ligne3, &a.ligne4, &a.codepostal,
                                    &a.ville, &a.pays, &a.telephone, &a.libelle}) {
    boost::hash_combine(h, *texte);
  }
  return h;
}

std::wstring coupe(std::wstring const& texte, int largeur) {
  if (largeur <= 0 || texte.size() <= static_cast<std::size_t>(largeur)) return texte;
  return texte.substr(0, static_cast<std::size_t>(largeur));
}

std::wstring desechappe(std::wstring const& echappe) { return boost::algorithm::replace_all_copy(echappe, L"''", L"'"); }

std::wstring normaliseParLaBase(bd::Sgbd& base, std::wstring const& ligne) {
  auto const vue = base.OpenSQL(L"SELECT * FROM ban.normalizedline('" + base.EchappeChaine(ligne) + L"');");
  if (vue->NombreLignes() == 0) return ligne;
  vue->Premier();
  std::wstring resultat = vue->ValeurColonne(0).Chaine();
  // A null answer (read as the empty text, like an empty one) normalises
  // nothing: the line stays as typed rather than be erased.
  if (resultat.empty()) return ligne;
  if (resultat != ligne) log::info(L"Ligne d'adresse normalisée : " + ligne + L" -> " + resultat);
  return resultat;
}

std::wstring normaliseLigne(bd::Sgbd& base, std::wstring const& ligne) {
  if (ligne.size() < SeuilNormalisation) return ligne;
  return normaliseParLaBase(base, ligne);
}

std::wstring ligne1Figee(bd::Sgbd& base, std::wstring const& ligne1, std::wstring const& nom,
                        std::wstring const& codepostal, std::wstring const& ville, std::wstring const& pays) {
  int const largeur = base.largeurMax(L"adressestatique", L"ligne1");
  if (pays == L"fr") {
    // Counted as the line reaches idFigee, escaped.
    bool const longue = base.EchappeChaine(ligne1).size() >= SeuilNormalisation;
    return coupe(longue ? normaliseParLaBase(base, ligne1) : ligne1, largeur);
  }
  std::wstring const coupee = coupe(ligne1, largeur);
  if (coupee.size() != ligne1.size()) {
    log::warning(L"Adresse " + nom + L" (" + codepostal + L" " + ville + L", " + pays + L") : première ligne de " +
                 std::to_wstring(ligne1.size()) + L" caractères coupée à " + std::to_wstring(largeur));
  }
  return coupee;
}

int idFigee(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring const& nom,
            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
            std::wstring const& ligne4, std::wstring const& codepostal, std::wstring const& ville,
            std::wstring const& pays, std::wstring const& tag, std::wstring const& telephone,
            std::wstring const& libelle, Insertion insertion) {
  // The line is worked on in clear and escaped once again, so that neither
  // the normaliser's answer nor a cut can break the literal.
  std::wstring const ligne =
      base->EchappeChaine(ligne1Figee(*base, desechappe(ligne1), desechappe(nom), desechappe(codepostal),
                                      desechappe(ville), desechappe(pays)));

  std::wstring const colonnes =
      L"reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag, telephone, libelle";
  std::wstring const textes = L"'" + reference + L"', '" + nom + L"', '" + ligne + L"', '" + ligne2 + L"', '" +
                              ligne3 + L"', '" + ligne4 + L"', '" + codepostal + L"', '" + ville + L"', '" + pays +
                              L"', '" + tag + L"', '" + telephone + L"', '" + libelle + L"'";
  std::wstring const lesTextes = L"nom = '" + nom + L"' AND reference = '" + reference + L"' AND ligne1 = '" + ligne +
                                 L"' AND ligne2 = '" + ligne2 + L"' AND ligne3 = '" + ligne3 + L"' AND ligne4 = '" +
                                 ligne4 + L"' AND codepostal = '" + codepostal + L"' AND ville = '" + ville +
                                 L"' AND pays = '" + pays + L"' AND tag = '" + tag + L"' AND telephone = '" +
                                 telephone + L"' AND libelle = '" + libelle + L"'";
  std::wstring const siConflit = L" ON CONFLICT (" + colonnes + L") DO NOTHING";
  if (insertion == Insertion::SousVerrou && base->EnTransaction()) {
    // The lock first (the insertion reads after it), only while no frozen
    // address holds these texts: the file took it before its first row, so
    // it is had at once. Never waited for here: a file that did not take it
    // then (its row came out otherwise than the file reckoned) may hold
    // what the file holding it waits for. Held by another, the row gives
    // way as to a lock conflict.
    auto const verrou = base->OpenSQL(
        L"WITH verrou AS MATERIALIZED (SELECT " +
        creations::essaiVerrouAdresse(L"'" + reference + L"'::text", L"'" + nom + L"'::text") +
        L" AS pris WHERE NOT EXISTS (SELECT 1 FROM adressestatique WHERE " + lesTextes +
        L")), nouvelle AS (INSERT INTO adressestatique(" + colonnes + L") SELECT " + textes +
        L" FROM verrou WHERE pris" + siConflit + L") SELECT pris FROM verrou;");
    if (verrou->NombreLignes() > 0) {
      verrou->Premier();
      if (!verrou->ValeurColonne(L"pris").Booleen()) {
        except::BDException refus(base->getNom(), L"L'adresse figée " + desechappe(nom) +
                                                      L" est en cours de création par une autre importation",
                                  L"idFigee");
        refus.setEtatSQL(L"55P03");
        throw refus;
      }
    }
  } else {
    base->ExecSQL(L"INSERT INTO adressestatique(" + colonnes + L") VALUES(" + textes + L")" + siConflit + L";");
  }

  auto const vue = base->OpenSQL(L"SELECT id FROM adressestatique WHERE " + lesTextes + L";");
  if (vue->NombreLignes() == 0) {
    throw except::ZYLException(L"Erreur", L"Adresse figée introuvable après insertion", L"");
  }
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::metier::adresses
