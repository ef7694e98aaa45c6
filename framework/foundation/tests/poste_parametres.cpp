// A program holding a parameter file as one window of the suite holds its
// settings, for the tests of two programs sharing one file:
//   foundation_poste_parametres FILE
// opens FILE through Parametres::get, answers "pret", then follows the
// lines of its standard input, fields separated by tabs, each answered by
// "ok" or by the error on one line:
//   ecris SECTION CLE VALEUR   a value set in memory, as a setter does
//   retire SECTION CLE         a value removed in memory
//   enregistre                 Parametres::save
// At the end of its input it returns from main: as the suite at its end,
// the open file is written back then.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/text.h"

namespace {

std::vector<std::wstring> champs(std::string const& ligne) {
  std::vector<std::wstring> c;
  std::istringstream flux(ligne);
  for (std::string champ; std::getline(flux, champ, '\t');) c.push_back(zylwin::utf8VersWide(champ));
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: foundation_poste_parametres FILE\n";
    return 2;
  }
  std::wstring const fichier = zylwin::utf8VersWide(argv[1]);
  zyl::params::Parametres::get(fichier);
  std::cout << "pret" << std::endl;
  for (std::string ligne; std::getline(std::cin, ligne);) {
    std::vector<std::wstring> const c = champs(ligne);
    try {
      zyl::params::param* const p = zyl::params::Parametres::get(fichier);
      if (c.size() == 4 && c[0] == L"ecris") {
        p->AddValue(c[1], c[2], c[3]);
      } else if (c.size() == 3 && c[0] == L"retire") {
        p->StartSection(c[1]);
        p->RemoveSection(c[2]);
      } else if (c.size() == 1 && c[0] == L"enregistre") {
        zyl::params::Parametres::save();
      } else {
        std::cout << "commande inconnue : " << ligne << std::endl;
        continue;
      }
      std::cout << "ok" << std::endl;
    } catch (zyl::except::ZYLException const& e) {
      std::cout << zylwin::wideVersUtf8(e.getTitre()) << " : " << zylwin::wideVersUtf8(e.getMessage()) << std::endl;
    }
  }
  return 0;
}
