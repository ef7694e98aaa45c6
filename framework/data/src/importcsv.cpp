#include "zyl/importcsv.h"

#include <boost/algorithm/string/trim.hpp>
#include <ostream>
#include <stdexcept>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/except.h"
#include "zyl/log.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"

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

void refuseFichier(std::wstring const& message) {
  throw except::ZYLException(L"Erreur à l'importation", message, L"");
}

void verifieColonnesColis(bd::VueCSV const& vue) {
  if (!vue.ColonneExiste(L"destinataire_nom"))
    refuseFichier(L"Le champs obligatoire destinataire_nom n'est pas présent ou vide");
  if (!vue.ColonneExiste(L"destinataire_ligne1") && !vue.ColonneExiste(L"destinataire_lignevoie"))
    refuseFichier(L"destinataire_ligne1 ou destinataire_lignevoie n'est pas présent");
  for (wchar_t const* colonne : {L"destinataire_codepostal", L"destinataire_ville", L"poids"}) {
    if (!vue.ColonneExiste(colonne))
      refuseFichier(L"Le champs obligatoire " + std::wstring(colonne) + L" n'est pas présent");
  }
}

void parcourt(bd::VueCSV const& vue, int& nbReussites, int& nbEchecs, std::wostream* fluxReussites,
              std::wostream& fluxEchecs, observateur* obs, std::wstring const& rejet, bool rejetAussiPourLeCadre,
              std::function<void()> const& ligne, std::function<std::wstring(int numero)> const& avancement) {
  int const lignes = vue.NombreLignes();
  float const pas = lignes != 0 ? static_cast<float>(100.0 / lignes) : 1.0f;
  vue.Premier();
  for (int index = 0; !vue.EstFini(); ++index, vue.Suivant()) {
    bool stockee = false;
    try {
      ligne();
      stockee = true;
    } catch (except::ZYLException const&) {
      if (rejetAussiPourLeCadre) log::error(rejet);
    } catch (std::exception const& e) {
      log::error(rejet + L" : " + toUtf16(e.what()));
    } catch (...) {
      log::error(rejet + L" : erreur inconnue");
    }
    if (stockee) {
      if (fluxReussites != nullptr) copieLigne(vue, *fluxReussites);
      ++nbReussites;
    } else {
      copieLigne(vue, fluxEchecs);
      ++nbEchecs;
    }
    if (obs != nullptr) {
      std::wstring const texte = avancement(index + 1);
      log::info(texte);
      obs->Message(MsgObs(texte));
      obs->Avancement(static_cast<int>(static_cast<float>(index) * pas));
    }
  }
}

}  // namespace zyl::importcsv
