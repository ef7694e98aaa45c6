// An output surface that draws nothing and records every call it receives,
// in order, with the page and the origin of the moment: reports can be
// paginated and drawn without any window, and what they drew read back.
#pragma once

#include <string>
#include <vector>

#include "zyl/etats/ecran.h"

namespace zyl::etats {

class EcranEnregistreur : public ecran {
 public:
  struct Appel {
    // The operation's name: "RectangleEnMM", "TraceTexteEnMM",
    // "ChangePolice", "NouvellePage"...
    std::wstring operation;
    // The numeric arguments in order; alignment and flags as numbers.
    std::vector<double> nombres;
    // The text argument: the text, the file, the bar-code data, or the
    // font in its stream form.
    std::wstring texte;
    // The bar-code type.
    std::wstring type;
    // The page, from 1, and the surface's origin (tenths) and orientation
    // when the call was made.
    int page = 1;
    long long origine = 0;
    int orientation = 0;

    // One line: page, origin, then the call with its arguments, as in
    // "p1 o100 TraceTexteEnMM(10,2.5,0,0,\"Total\",2,0)".
    std::wstring Description() const;
  };

  EcranEnregistreur(double largeurMM, double hauteurMM);
  ~EcranEnregistreur() override;

  void RectangleEnMM(double x1, double y1, double x2, double y2) override;
  void TraceImageFileEnMM(double x, double y, double largeurMM, double hauteurMM,
                          std::wstring const& fichier) override;
  void TraceTexteEnMM(double x, double y, double largeurMM, double hauteurMM, std::wstring const& texte,
                      AligneTexte alignement, bool retourALaLigne) override;
  void LigneEnMM(double x1, double y1, double x2, double y2) override;
  void EllipseEnMM(double x1, double y1, double x2, double y2) override;
  void CodeBarreEnMM(double x1, double y1, double x2, double y2, std::wstring const& donnees, bool legende,
                     std::wstring const& type) override;
  void ChangeCouleurFond(unsigned couleur) override;
  void ChangeCouleurTrace(unsigned couleur) override;
  void ChangePolice(police const& p) override;
  unsigned DonneCouleurFond() const override { return fond_; }
  unsigned DonneCouleurTrace() const override { return trace_; }
  // Recorded, and counted as a page.
  void NouvellePage() override;
  // Forgets every call and starts again from one page.
  void Efface() override;

  std::vector<Appel> const& Appels() const { return appels_; }
  // The calls of one operation, in order.
  std::vector<Appel> Appels(std::wstring const& operation) const;
  // Every call's Description, one per element.
  std::vector<std::wstring> Descriptions() const;
  int NbPages() const { return pages_; }

 private:
  Appel& enregistre(wchar_t const* operation, std::vector<double> nombres);

  std::vector<Appel> appels_;
  int pages_ = 1;
  unsigned fond_ = 16777215;
  unsigned trace_ = 0;
};

}  // namespace zyl::etats
