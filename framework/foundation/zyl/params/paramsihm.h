// The display settings of the host program: section "IHM" of the main
// parameter file (chemins::fichierParams).
//   "ImageFond"         the background picture file (text, empty by default)
//   "UniquementDest"    a flag read by the host ("1" or "0", false by default)
//   "ImageFondEtendue"  stretch the background picture ("1" or "0", false)
#pragma once

#include <string>

namespace zyl::params {

class ParamsIHM {
 public:
  // The instance, created at first use: it reads the three settings once
  // (a missing one gives its default and a warning line).
  static ParamsIHM& get();

  // The fields in memory.
  std::wstring const& FichierImageFond() const { return imageFond_; }
  void setImageFond(std::wstring const& fichier) { imageFond_ = fichier; }
  bool imageFondEtendu() const { return imageFondEtendue_; }
  void setImageFondEtendu(bool etendue) { imageFondEtendue_ = etendue; }
  bool getUniquementDest() const { return uniquementDest_; }
  void setUniquementDest(bool uniquement) { uniquementDest_ = uniquement; }

  // Writes the three settings to the main parameter file and saves it.
  void Sauve();

  // Tests only: forgets the instance, so the next get reads the file again.
  static void reinitialisePourTest();

  ParamsIHM(ParamsIHM const&) = delete;
  ParamsIHM& operator=(ParamsIHM const&) = delete;
  ~ParamsIHM();

 private:
  ParamsIHM();

  std::wstring imageFond_;
  bool uniquementDest_ = false;
  bool imageFondEtendue_ = false;
};

}  // namespace zyl::params
