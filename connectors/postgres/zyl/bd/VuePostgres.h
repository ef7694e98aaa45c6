// The rows of one PostgreSQL query as a Vue: the view owns the query and
// answers from its held result only, so it stays readable after the
// connection is reset, closed or destroyed. Columns by name are found in
// lower case; ColonneExiste compares exactly (see PostgresRequete).
#pragma once

#include <memory>
#include <string>

#include "zyl/bd/Vue.h"

namespace zyl::bd {

class PostgresRequete;

class VuePostgres : public Vue {
 public:
  // Takes ownership of the query (which has run OpenSQL).
  explicit VuePostgres(PostgresRequete* requete);
  ~VuePostgres() override;

  int NombreColonnes() const override;
  int NombreLignes() const override;
  std::wstring NomColonne(int colonne) const override;
  Variant ValeurColonne(int colonne) const override;
  Variant ValeurColonne(std::wstring const& colonne) const override;
  void LitColonne(int colonne, Variant& valeur) const override;
  void Premier() const override;
  bool EstFini() const override;
  void Suivant() const override;
  void Precedent() const override;
  void DeplaceSur(int ligne) const override;
  bool ColonneExiste(std::wstring const& colonne) const override;

 private:
  std::unique_ptr<PostgresRequete> requete;
};

}  // namespace zyl::bd
