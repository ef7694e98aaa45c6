/*
 * Finds the id of the frozen flow with exactly this label and print place, and creates the row
 * when none exists yet.
 */
#include "zyl/dossan/fluxstatique.h"

#include "sql.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::dossan {

int fluxstatique::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& libelle,
                     std::wstring const& impression) {
  std::wstring const valeurs = sql::texte(*base, libelle) + L", " + sql::texte(*base, impression);
  std::wstring const recherche = L"SELECT id FROM fluxstatique WHERE libelle = " + sql::texte(*base, libelle) +
                                 L" AND impression = " + sql::texte(*base, impression) + L";";
  auto vue = base->OpenSQL(recherche);
  if (vue->NombreLignes() == 0) {
    // With ON CONFLICT DO NOTHING the insert passes without error when a unique constraint rejects
    // the pair, as when another writer stored it between the search and here; the second search
    // then finds that row.
    base->ExecSQL(L"INSERT INTO fluxstatique(libelle, impression) VALUES(" + valeurs + L") ON CONFLICT DO NOTHING;");
    vue = base->OpenSQL(recherche);
    if (vue->NombreLignes() == 0) throw except::ZYLException(L"Erreur", L"Flux figé introuvable après insertion", L"");
  }
  vue->Premier();
  return static_cast<int>(vue->ValeurColonne(L"id").Entier());
}

}  // namespace zyl::dossan
