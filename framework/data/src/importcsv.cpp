#include "zyl/importcsv.h"

#include <boost/algorithm/string/trim.hpp>
#include <ostream>
#include <stdexcept>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"

namespace zyl::importcsv {

Largeurs::Largeurs(bd::Sgbd& base, Table const& table) {
  for (auto const& [cle, colonne] : table) largeurs[cle] = base.largeurMax(colonne.first, colonne.second);
}

std::wstring Largeurs::coupe(std::wstring const& texte, std::wstring const& cle) const {
  auto const trouvee = largeurs.find(cle);
  if (trouvee == largeurs.end() || trouvee->second <= 0) return texte;
  return texte.substr(0, static_cast<std::size_t>(trouvee->second));
}

std::wstring sansEspaces(std::wstring const& texte) { return boost::algorithm::trim_copy(texte); }

void verifieLigneComplete(bd::VueCSV const& vue) {
  int const cellules = vue.NombreCellulesLigneCourante();
  int const attendues = vue.NombreColonnesEnTete();
  if (cellules < attendues) {
    throw except::ZYLException(L"Erreur à l'importation",
                               L"Ligne incomplète : " + std::to_wstring(cellules) + L" colonnes au lieu de " +
                                   std::to_wstring(attendues),
                               L"");
  }
}

std::wstring celluleOuVide(bd::VueCSV const& vue, std::wstring const& colonne) {
  if (!vue.ColonneExiste(colonne)) return {};
  try {
    return vue.ValeurColonne(colonne).Chaine();
  } catch (std::out_of_range const&) {
    return {};
  }
}

void copieLigne(bd::VueCSV const& vue, std::wostream& flux) { flux << vue.LigneCouranteCompletee() << std::endl; }

}  // namespace zyl::importcsv
