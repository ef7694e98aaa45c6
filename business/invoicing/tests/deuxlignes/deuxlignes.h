// One program, both classes named zyl::dossan::lignefacture: the depot
// library's (lines of one note) and the invoicing library's (lines of
// invoices). Each is used from a unit of its own, since no unit may
// include both headers.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::test {

// What listing and grouping gave: the number of lines and of groups, the
// amount of the first group in hundredths, and the class's type name.
struct Groupement {
  std::size_t lignes = 0;
  std::size_t groupes = 0;
  long long premierMontant = 0;
  std::string type;
};

// Through the depot library's class: the lines of the note.
Groupement groupeParLaNote(boost::shared_ptr<bd::Sgbd> const& base, int idlv);
// Through the invoicing library's class: the lines of the invoice.
Groupement groupeParLaFacture(boost::shared_ptr<bd::Sgbd> const& base, int idfacture);

}  // namespace zyl::test
