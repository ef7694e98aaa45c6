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

int idFigee(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring const& nom,
            std::wstring const& ligne1, std::wstring const& ligne2, std::wstring const& ligne3,
            std::wstring const& ligne4, std::wstring const& codepostal, std::wstring const& ville,
            std::wstring const& pays, std::wstring const& tag, std::wstring const& telephone,
            std::wstring const& libelle, Insertion insertion) {
  // The line is worked on in clear and escaped once again, so that neither
  // the normaliser's answer nor a cut can break the literal.
  std::wstring ligne = ligne1;
  int const largeur = base->largeurMax(L"adressestatique", L"ligne1");
  if (pays == L"fr") {
    std::wstring clair = desechappe(ligne1);
    if (ligne1.size() >= SeuilNormalisation) clair = normaliseParLaBase(*base, clair);
    ligne = base->EchappeChaine(coupe(clair, largeur));
  } else {
    std::wstring const clair = desechappe(ligne1);
    std::wstring const coupee = coupe(clair, largeur);
    if (coupee.size() != clair.size()) {
      log::warning(L"Adresse " + desechappe(nom) + L" (" + desechappe(codepostal) + L" " + desechappe(ville) +
                   L", " + desechappe(pays) + L") : première ligne de " + std::to_wstring(clair.size()) +
                   L" caractères coupée à " + std::to_wstring(largeur));
      ligne = base->EchappeChaine(coupee);
    }
  }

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
  std::wstring const conflit = L" ON CONFLICT (" + colonnes + L") DO NOTHING;";
  if (insertion == Insertion::SousVerrou && base->EnTransaction()) {
    // The lock first (the insertion reads after it), taken while no
    // address of that reference and name exists, as the file took it
    // before its first row: it never waits but where the file holds it. An
    // insertion that waited sees the row the other file committed and
    // inserts nothing.
    base->ExecSQL(L"WITH verrou AS MATERIALIZED (SELECT " +
                  creations::verrouAdresse(L"'" + reference + L"'::text", L"'" + nom + L"'::text") +
                  L" WHERE NOT EXISTS (SELECT 1 FROM adressestatique WHERE reference = '" + reference +
                  L"' AND nom = '" + nom + L"')) INSERT INTO adressestatique(" + colonnes + L") SELECT " + textes +
                  L" FROM (SELECT count(*) FROM verrou) AS apres" + conflit);
  } else {
    base->ExecSQL(L"INSERT INTO adressestatique(" + colonnes + L") VALUES(" + textes + L")" + conflit);
  }

  auto const vue = base->OpenSQL(L"SELECT id FROM adressestatique WHERE " + lesTextes + L";");
  if (vue->NombreLignes() == 0) {
    throw except::ZYLException(L"Erreur", L"Adresse figée introuvable après insertion", L"");
  }
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::metier::adresses
