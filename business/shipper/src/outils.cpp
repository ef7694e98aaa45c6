/*
 * Implements the shared helpers. Escaping, cutting, unescaping and normalising go to the
 * connection or to metier::adresses. notesVerrouilleesParId builds the locking subquery around the
 * session's sender expression, and libelles gathers one column of a query into a set.
 */
#include "outils.h"

#include "zyl/bavrin/session.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"
#include "zyl/metier/adresses.h"

namespace zyl::bavrin::outils {

std::wstring litteral(bd::Sgbd& base, std::wstring const& texte) { return L"'" + base.EchappeChaine(texte) + L"'"; }

std::wstring coupe(std::wstring const& texte, int largeur) { return metier::adresses::coupe(texte, largeur); }

std::wstring desechappe(std::wstring const& echappe) { return metier::adresses::desechappe(echappe); }

std::wstring notesVerrouilleesParId(std::wstring const& ids) {
  // sqlIdExpediteur yields a call of the database function idexpediteur, so the server resolves
  // the sender inside this same statement.
  return L"id IN (SELECT id FROM lv WHERE idexpediteur = " + session::instance().sqlIdExpediteur() +
         L" AND id IN (" + ids + L") ORDER BY id FOR UPDATE)";
}

std::wstring normaliseLigne(bd::Sgbd& base, std::wstring const& ligne) {
  return metier::adresses::normaliseParLaBase(base, ligne);
}

std::set<std::wstring> libelles(bd::Sgbd& base, std::wstring const& requete) {
  std::set<std::wstring> resultat;
  auto const vue = base.OpenSQL(requete);
  // Premier starts at the first row; an empty result leaves the set empty.
  for (vue->Premier(); !vue->EstFini(); vue->Suivant()) resultat.insert(vue->ValeurColonne(L"libelle").Chaine());
  return resultat;
}

void verifieTableLibelles(std::wstring const& table) {
  if (table != L"marchandise" && table != L"instructions" && table != L"operateur") {
    throw except::ZYLException(L"Erreur", L"Table non autorisée : " + table, L"");
  }
}

}  // namespace zyl::bavrin::outils
