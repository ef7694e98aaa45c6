// Lines of invoices, read from the view facture.vuelignefacture (every
// column a field): the charge's "reference" and "libelle", its unit price
// "puht" and the amounts and totals as money, the quantity, and the
// debtor's and creditor's address lines, which loading gathers into the
// blocks "debiteurlignesadresse" and "creancierlignesadresse".
//
// The depot library has a class of the same name over the same view, for
// the lines of one consignment note. This one lives in an inline namespace
// of its own: code names both zyl::dossan::lignefacture, but their symbols
// differ, so a program loading both libraries gets each library's own.
// Never include this header and the depot library's in one unit.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {
inline namespace facturation {

class lignefacture : public metier::Objet {
 public:
  lignefacture(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  ~lignefacture() override = default;

  // The lines of those invoices (at least one id), by reference.
  static std::vector<boost::shared_ptr<lignefacture>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                            std::vector<int> factures);
  // Merges lines of the same label, reference and unit price (compared
  // exactly) into the first of them, its quantity the sum and "montantht"
  // the price times that quantity; a line whose reference contains
  // "FORFAIT" is kept once, with its own quantity. The result keeps the
  // order in which each group first occurs and shares the input objects,
  // which are changed in place. A quantity or price that is not a number
  // throws except::VariantException.
  static std::vector<boost::shared_ptr<metier::Objet>> groupe(
      std::vector<boost::shared_ptr<metier::Objet>> const& lignes);

  // The amounts and the unit price as money.
  void FixeTypeReels() override;
  // The two address blocks: street line and supplementary line, each with a
  // line feed when not empty, then postal code, a blank and city.
  void CreeChampsCalcules() override;
  std::wstring Label() const override { return get(L"facture_numero").Chaine(); }
  std::wstring NomType() const override { return L"lignefacture"; }
};

}  // namespace facturation
}  // namespace zyl::dossan
