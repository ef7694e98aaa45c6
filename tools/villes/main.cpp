// zylvilles: the city file of the suite made from the French postcode list
// of the npm package "codes-postaux" (scripts/run installs it as
// bd/fr.villes of the demo's data roots), or, with --paires, from a text of
// "postcode name" lines, the city list of another country.
//
//   zylvilles codes-postaux.json fr.villes
//   zylvilles --paires villes.txt be.villes
//
// Prints the number of cities written; exits with 1 and the reason on the
// standard error when the source cannot be converted (the destination is
// then left as it was), with 2 on a wrong command line.
#include <exception>
#include <iostream>
#include <string_view>

#include "codespostaux.h"

int main(int argc, char** argv) {
  bool const paires = argc > 1 && std::string_view(argv[1]) == "--paires";
  if (argc != (paires ? 4 : 3)) {
    std::cerr << "usage: zylvilles codes-postaux.json fr.villes\n"
                 "       zylvilles --paires villes.txt be.villes\n";
    return 2;
  }
  char const* const source = argv[argc - 2];
  char const* const destination = argv[argc - 1];
  try {
    std::size_t const villes =
        paires ? zyl::villes::convertitPaires(source, destination) : zyl::villes::convertit(source, destination);
    std::cout << villes << (villes > 1 ? " villes écrites dans " : " ville écrite dans ") << destination << '\n';
  } catch (std::exception const& e) {
    std::cerr << "zylvilles : " << e.what() << '\n';
    return 1;
  }
  return 0;
}
