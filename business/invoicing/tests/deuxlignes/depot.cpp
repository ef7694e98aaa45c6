/*
 * Lists a note's lines through the depot library's lignefacture and groups them, in a unit that
 * includes only that library's header, and reports the counts, the first amount and the class's
 * type name.
 */
#include <typeinfo>

#include "deuxlignes.h"
#include "zyl/dossan/lignefacture.h"

namespace zyl::test {

Groupement groupeParLaNote(boost::shared_ptr<bd::Sgbd> const& base, int idlv) {
  auto const lignes = dossan::lignefacture::Liste(base, idlv, {});
  auto const groupes = dossan::lignefacture::groupe(metier::ListeObjets(lignes.begin(), lignes.end()));
  Groupement g{lignes.size(), groupes.size(), 0, typeid(dossan::lignefacture).name()};
  // With no group, the amount stays 0.
  if (!groupes.empty()) g.premierMontant = groupes.front()->get(L"montantht").Monnaie().Valeur();
  return g;
}

}  // namespace zyl::test
