// zylvilles: the city file of the suite made from the French postcode list
// of the npm package "codes-postaux" (scripts/run installs it as
// bd/fr.villes of the demo's data roots).
//
//   zylvilles codes-postaux.json fr.villes
//
// Prints the number of cities written; exits with 1 and the reason on the
// standard error when the source cannot be converted (the destination is
// then left as it was), with 2 on a wrong command line.
#include <exception>
#include <iostream>

#include "codespostaux.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zylvilles codes-postaux.json fr.villes\n";
    return 2;
  }
  try {
    std::size_t const villes = zyl::villes::convertit(argv[1], argv[2]);
    std::cout << villes << (villes > 1 ? " villes écrites dans " : " ville écrite dans ") << argv[2] << '\n';
  } catch (std::exception const& e) {
    std::cerr << "zylvilles : " << e.what() << '\n';
    return 1;
  }
  return 0;
}
