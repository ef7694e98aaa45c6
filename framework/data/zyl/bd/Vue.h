// A cursor over the rows of a result: a database query, a CSV table, a list
// of business objects in memory.
//
// The view keeps a current-row position that its const navigation moves.
// The usual reading loop:
//   for (vue->Premier(); !vue->EstFini(); vue->Suivant()) { ... }
// Each implementation states how it treats a position or a column outside
// the result and whether column names are matched with or without case.
#pragma once

#include <string>

#include "zyl/variant.h"

namespace zyl::bd {

class Vue {
 public:
  virtual ~Vue();

  virtual int NombreColonnes() const = 0;
  virtual int NombreLignes() const = 0;
  // The name of a column, numbered from 0.
  virtual std::wstring NomColonne(int colonne) const = 0;
  // A value of the current row, by column number (from 0) or name.
  virtual Variant ValeurColonne(int colonne) const = 0;
  virtual Variant ValeurColonne(std::wstring const& colonne) const = 0;
  // ValeurColonne(colonne) into a value the caller holds (a business
  // object's field being loaded); a view may write it in place, with no
  // value made in between.
  virtual void LitColonne(int colonne, Variant& valeur) const;

  // The first row becomes current.
  virtual void Premier() const = 0;
  // True once the position is past the last row (at once when empty).
  virtual bool EstFini() const = 0;
  virtual void Suivant() const = 0;
  virtual void Precedent() const = 0;
  // Row n (from 0) becomes current.
  virtual void DeplaceSur(int ligne) const = 0;
  virtual bool ColonneExiste(std::wstring const& colonne) const = 0;

 protected:
  Vue() = default;
  Vue(Vue const&) = default;
  Vue& operator=(Vue const&) = default;
};

}  // namespace zyl::bd
