/*
 * Implements the shared SQL helpers: quoting through the connection's escaping, gathering the ids
 * of the objects a write targets, reading one column from a query's rows, and splitting a text on
 * a separator.
 */
#include "sql.h"

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/entiersql.h"

namespace zyl::dossan::sql {

std::wstring texte(bd::Sgbd& base, std::wstring const& valeur) { return L"'" + base.EchappeChaine(valeur) + L"'"; }

std::wstring texteOuNull(bd::Sgbd& base, std::wstring const& valeur) {
  // Only the empty text maps to NULL; a text made of spaces is quoted as is.
  return valeur.empty() ? std::wstring(L"NULL") : texte(base, valeur);
}

std::set<long long> ensembleIds(metier::ListeObjets const& objets, std::wstring const& classe,
                                std::wstring const& operation) {
  std::set<long long> resultat;
  // Two objects with id 5 give a single 5; the first object without an id stops the loop inside
  // EntierIdPourEcriture.
  for (auto const& objet : objets) resultat.insert(bd::EntierIdPourEcriture(*objet, classe, operation));
  return resultat;
}

std::set<std::wstring> textes(bd::Sgbd& base, std::wstring const& requete, std::wstring const& colonne) {
  std::set<std::wstring> resultat;
  auto const vue = base.OpenSQL(requete);
  // Premier, EstFini and Suivant visit every row in turn; a query with no rows leaves the set
  // empty.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(colonne).Chaine());
  return resultat;
}

bool premierTexte(bd::Sgbd& base, std::wstring const& requete, std::wstring const& colonne, std::wstring& resultat) {
  auto const vue = base.OpenSQL(requete);
  if (vue->NombreLignes() == 0) return false;
  vue->Premier();
  resultat = vue->ValeurColonne(colonne).Chaine();
  return true;
}

std::vector<std::wstring> morceaux(std::wstring const& texte, wchar_t separateur) {
  std::vector<std::wstring> resultat;
  std::size_t debut = 0;
  // For a;;b with separator ;, fin is 1, which gives a, then fin is 2, which gives the empty
  // piece. No separator is left after that, so b is taken and the loop breaks. For a;, debut
  // reaches the size and the loop ends without an empty piece.
  while (debut < texte.size()) {
    std::size_t const fin = texte.find(separateur, debut);
    if (fin == std::wstring::npos) {
      resultat.push_back(texte.substr(debut));
      break;
    }
    resultat.push_back(texte.substr(debut, fin - debut));
    debut = fin + 1;
  }
  return resultat;
}

}  // namespace zyl::dossan::sql
