// Test support: a row set held in memory; column names are matched without
// regard to case, and a row or a column outside the table throws
// std::out_of_range, as a database view refuses them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zyl/bd/Vue.h"
#include "zyl/stringutils.h"

namespace zyl::test {

class VueMemoire : public bd::Vue {
 public:
  using Ligne = std::vector<Variant>;

  VueMemoire(std::vector<std::wstring> colonnes, std::vector<Ligne> lignes)
      : colonnes_(std::move(colonnes)), lignes_(std::move(lignes)) {}

  int NombreColonnes() const override { return static_cast<int>(colonnes_.size()); }
  int NombreLignes() const override { return static_cast<int>(lignes_.size()); }
  std::wstring NomColonne(int colonne) const override { return colonnes_.at(static_cast<std::size_t>(colonne)); }
  Variant ValeurColonne(int colonne) const override {
    if (position_ < 0) throw std::out_of_range("ligne hors de la vue");
    return lignes_.at(static_cast<std::size_t>(position_)).at(static_cast<std::size_t>(colonne));
  }
  Variant ValeurColonne(std::wstring const& colonne) const override { return ValeurColonne(indice(colonne)); }
  void Premier() const override {
    position_ = 0;
    ++premiers_;
  }
  bool EstFini() const override { return position_ >= NombreLignes(); }
  void Suivant() const override { ++position_; }
  void Precedent() const override { --position_; }
  void DeplaceSur(int ligne) const override { position_ = ligne; }
  bool ColonneExiste(std::wstring const& colonne) const override {
    for (auto const& nom : colonnes_) {
      if (StringUtils::EqualsIgnoreCase(nom, colonne)) return true;
    }
    return false;
  }

  // How many times the view was moved to its first row.
  int premiers() const { return premiers_; }

 private:
  int indice(std::wstring const& colonne) const {
    for (std::size_t i = 0; i < colonnes_.size(); ++i) {
      if (StringUtils::EqualsIgnoreCase(colonnes_[i], colonne)) return static_cast<int>(i);
    }
    throw std::out_of_range("colonne inconnue");
  }

  std::vector<std::wstring> colonnes_;
  std::vector<Ligne> lignes_;
  mutable int position_ = 0;
  mutable int premiers_ = 0;
};

}  // namespace zyl::test
