#include "zyl/metier/tri/ClesTri.h"

#include <ostream>
#include <regex>

#include "zyl/except.h"

namespace zyl::metier::tri {

bool ClesTri::EstNomValide(std::wstring const& nom) {
  // An identifier, optionally qualified by a table or alias name.
  static std::wregex const identifiant(L"[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?");
  return std::regex_match(nom, identifiant);
}

void ClesTri::VerifieNom(std::wstring const& nom) {
  if (!EstNomValide(nom)) throw except::ZYLException(L"Erreur", L"Clé de tri invalide : " + nom, L"");
}

std::wostream& ClesTri::ToStream(std::wostream& flux) const {
  // Checked before anything is written, so a refused list leaves no half
  // clause in the statement being built.
  for (auto const& cle : *this) VerifieNom(cle.first);
  bool premier = true;
  for (auto const& [champ, sens] : *this) {
    if (!premier) flux << L", ";
    premier = false;
    flux << champ;
    if (sens == Croissant)
      flux << L" ASC";
    else if (sens == Decroissant)
      flux << L" DESC";
  }
  return flux;
}

std::wistream& ClesTri::FromStream(std::wistream& flux) { return flux; }

}  // namespace zyl::metier::tri
