/*
 * Returns the id that metier::adresses::idFigee gives for the reference, name, four lines, postal
 * code, city, country, tag, telephone and label, passing each argument on in the same order, with
 * no logic of its own.
 */
#include "zyl/dossan/adressestatique.h"

#include "zyl/metier/adresses.h"

namespace zyl::dossan {

int adressestatique::id(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                        std::wstring const& nom, std::wstring const& ligne1, std::wstring const& ligne2,
                        std::wstring const& ligne3, std::wstring const& ligne4, std::wstring const& codepostal,
                        std::wstring const& ville, std::wstring const& pays, std::wstring const& tag,
                        std::wstring const& telephone, std::wstring const& libelle) {
  return metier::adresses::idFigee(base, reference, nom, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, tag,
                                   telephone, libelle);
}

}  // namespace zyl::dossan
