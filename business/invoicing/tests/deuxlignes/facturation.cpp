/*
 * Lists one invoice's lines through the invoicing library's lignefacture and groups them, in a
 * unit that includes only that library's header, and reports the counts, the first group's amount
 * and the type name.
 */
#include <typeinfo>

#include "deuxlignes.h"
#include "zyl/cobrel/lignefacture.h"

namespace zyl::test {

Groupement groupeParLaFacture(boost::shared_ptr<bd::Sgbd> const& base, int idfacture) {
  auto const lignes = dossan::lignefacture::Liste(base, {idfacture});
  // groupe takes base-class pointers, so the typed list is copied into such a vector.
  auto const groupes = dossan::lignefacture::groupe(std::vector<boost::shared_ptr<metier::Objet>>(lignes.begin(), lignes.end()));
  Groupement g{lignes.size(), groupes.size(), 0, typeid(dossan::lignefacture).name()};
  if (!groupes.empty()) g.premierMontant = groupes.front()->get(L"montantht").Monnaie().Valeur();
  return g;
}

}  // namespace zyl::test
