#include "outils.h"

#include <boost/algorithm/string/replace.hpp>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/log.h"

namespace zyl::bavrin::outils {

std::wstring litteral(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

std::wstring coupe(std::wstring const& texte, int largeur) {
  if (largeur <= 0 || texte.size() <= static_cast<std::size_t>(largeur)) return texte;
  return texte.substr(0, static_cast<std::size_t>(largeur));
}

std::wstring desechappe(std::wstring const& echappe) { return boost::algorithm::replace_all_copy(echappe, L"''", L"'"); }

std::wstring normaliseLigne(bd::Sgbd& base, std::wstring const& ligne) {
  auto const vue = base.OpenSQL(L"SELECT * FROM ban.normalizedline(" + litteral(base, ligne) + L");");
  if (vue->NombreLignes() == 0) return ligne;
  vue->Premier();
  std::wstring resultat = vue->ValeurColonne(0).Chaine();
  if (resultat != ligne) log::info(L"Ligne d'adresse normalisée : " + ligne + L" -> " + resultat);
  return resultat;
}

std::set<std::wstring> libelles(bd::Sgbd& base, std::wstring const& requete) {
  std::set<std::wstring> resultat;
  auto const vue = base.OpenSQL(requete);
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(L"libelle").Chaine());
  return resultat;
}

void verifieTableLibelles(std::wstring const& table) {
  if (table != L"marchandise" && table != L"instructions" && table != L"operateur") {
    throw except::ZYLException(L"Erreur", L"Table non autorisée : " + table, L"");
  }
}

}  // namespace zyl::bavrin::outils
