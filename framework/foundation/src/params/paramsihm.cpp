/*
 * Keeps one lazily built instance of three interface settings from the "IHM" section of the
 * settings file. The constructor reads them once; Sauve writes them back, storing the flags as "1"
 * or "0", and saves the whole file.
 */
#include "zyl/params/paramsihm.h"

#include <memory>

#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/textes.h"

namespace zyl::params {

namespace {

constexpr wchar_t kSection[] = L"IHM";
constexpr wchar_t kImageFond[] = L"ImageFond";
constexpr wchar_t kUniquementDest[] = L"UniquementDest";
constexpr wchar_t kImageFondEtendue[] = L"ImageFondEtendue";

std::unique_ptr<ParamsIHM>& instance() {
  static std::unique_ptr<ParamsIHM> ihm;
  return ihm;
}

std::wstring texte(bool valeur) { return valeur ? L"1" : L"0"; }

}  // namespace

ParamsIHM::ParamsIHM() {
  // get returns the set at its root, so the section entered is the top-level "IHM".
  param* const jeu = Parametres::get(chemins::fichierParams());
  jeu->StartSection(kSection);
  imageFond_ = jeu->ReadValue(kImageFond);
  uniquementDest_ = from_wstring<bool>(jeu->ReadValue(kUniquementDest));
  imageFondEtendue_ = from_wstring<bool>(jeu->ReadValue(kImageFondEtendue));
  jeu->EndSection();
}

ParamsIHM::~ParamsIHM() = default;

ParamsIHM& ParamsIHM::get() {
  // Values are read only on the first call. Later changes to the file are not seen until
  // reinitialisePourTest drops the instance.
  if (!instance()) instance().reset(new ParamsIHM());
  return *instance();
}

void ParamsIHM::Sauve() {
  param* const jeu = Parametres::get(chemins::fichierParams());
  jeu->StartSection(kSection);
  jeu->AddValue(kImageFond, imageFond_);
  jeu->AddValue(kUniquementDest, texte(uniquementDest_));
  jeu->AddValue(kImageFondEtendue, texte(imageFondEtendue_));
  jeu->EndSection();
  Parametres::save();
}

void ParamsIHM::reinitialisePourTest() { instance().reset(); }

}  // namespace zyl::params
