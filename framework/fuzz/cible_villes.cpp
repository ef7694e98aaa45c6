// City files: loaded, then asked for proposals, checks and corrections.
#include <vector>

#include "zyl/except.h"
#include "zyl/fuzz/cible.h"
#include "zyl/listevilles.h"

ZYL_FUZZ_CIBLE(villes) {
  zyl::fuzz::logDiscret();
  static zyl::fuzz::Fichier const fichier(".villes");
  fichier.ecrit(octets, taille);
  zyl::utils::ListeVilles liste;
  // The outcome of Charge is not checked: the queries below run on whatever the file left in the
  // list.
  liste.Charge(fichier.large());
  std::vector<std::wstring> propositions;
  // All proposals for these texts pile into one shared vector, which the loop below then checks
  // and corrects one by one.
  for (wchar_t const* texte : {L"PARIS", L"ST ETIENNE", L"42", L"75001", L"2A", L"X"})
    (void)liste.Propose(texte, propositions, L"FR");
  for (std::wstring const& p : propositions) {
    (void)liste.Existe(p);
    std::wstring cp = zyl::utils::ListeVilles::CP(p);
    std::wstring nom = zyl::utils::ListeVilles::Nom(p);
    (void)liste.normalise(cp, nom);
    (void)liste.codePostal(nom, zyl::utils::ListeVilles::Departement(cp));
  }
  // A known postal code with a misspelled name, for the correction path.
  std::wstring cp = L"42000", nom = L"ST ETIENE";
  (void)liste.normalise(cp, nom);
}
