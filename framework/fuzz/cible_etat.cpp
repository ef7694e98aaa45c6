// Report definition files, loaded into a report as the printing forms load
// them, then saved and loaded again.
#include "zyl/etats/etat.h"
#include "zyl/except.h"
#include "zyl/fuzz/cible.h"

namespace {

class EtatLu : public zyl::etats::etat {
 public:
  EtatLu() : etat(L"", nullptr) {}
  void Imprime(std::wstring const&) const override {}
};

}  // namespace

ZYL_FUZZ_CIBLE(etat) {
  zyl::fuzz::logDiscret();
  static zyl::fuzz::Fichier const fichier(".xml");
  static zyl::fuzz::Fichier const copie(".xml");
  fichier.ecrit(octets, taille);
  EtatLu lu;
  try {
    lu.Charge(fichier.large());
  } catch (zyl::except::ZYLException const&) {
    return;
  }
  try {
    lu.Sauve(copie.large());
  } catch (zyl::except::ZYLException const&) {
    zyl::fuzz::exige(false, "une définition lue s'enregistre");
  }
  EtatLu relu;
  relu.Charge(copie.large());
}
