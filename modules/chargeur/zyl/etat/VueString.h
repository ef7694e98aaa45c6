// A row set of one row and one column holding one text: the data of a
// report, or of any reader of views, that needs a single value. Every
// column, by number or by name, is that text; the cursor never moves and
// the view reads as finished.
#pragma once

#include <string>

#include "zyl/bd/Vue.h"

namespace zyl::etat {

class VueString : public bd::Vue {
 public:
  explicit VueString(std::wstring const& texte);
  ~VueString() override;

  int NombreColonnes() const override;
  int NombreLignes() const override;
  // Empty, whatever the number.
  std::wstring NomColonne(int colonne) const override;
  Variant ValeurColonne(int colonne) const override;
  Variant ValeurColonne(std::wstring const& colonne) const override;
  void Premier() const override;
  bool EstFini() const override;
  void Suivant() const override;
  void Precedent() const override;
  void DeplaceSur(int ligne) const override;
  // True for every name, the empty one included.
  bool ColonneExiste(std::wstring const& colonne) const override;

  // No width is known: 0.
  int TailleColonne(int colonne) const;
  int TailleColonne(std::wstring const& colonne) const;

 private:
  std::wstring texte_;
};

}  // namespace zyl::etat
