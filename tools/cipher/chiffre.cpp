// zylchiffre: stores a secret enciphered in a settings file of the suite,
// for the scripts that install it (the demo's database password).
//
//   zylchiffre FICHIER SECTION[/SOUS-SECTION...] CLE   < secret
//
// The secret is read from the standard input (one line, its line end
// dropped), never from the command line, where other users could see it;
// it is written with the parameter cipher of the suite (key from
// ZYL_CLE_CHIFFREMENT when set), the file's other contents kept. A file
// that does not exist is created, readable by its owner only. Exits with 1
// and a message on the standard error when the secret cannot be stored.
#include <iostream>
#include <string>
#include <vector>

#include <boost/algorithm/string/split.hpp>

#include "zyl/except.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zylwin/text.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: zylchiffre FICHIER SECTION[/SOUS-SECTION...] CLE < secret\n";
    return 2;
  }
  std::string secret;
  std::getline(std::cin, secret);
  if (!secret.empty() && secret.back() == '\r') secret.pop_back();
  std::vector<std::string> sections;
  boost::algorithm::split(sections, std::string(argv[2]), [](char c) { return c == '/'; });
  try {
    zyl::params::param* p = zyl::params::Parametres::get(zylwin::utf8VersWide(argv[1]));
    for (std::string const& s : sections)
      if (!s.empty()) p->StartSection(zylwin::utf8VersWide(s));
    p->WriteCrypted(zylwin::utf8VersWide(argv[3]), zylwin::utf8VersWide(secret));
    p->EndAllSections();
    zyl::params::Parametres::release();
  } catch (zyl::except::ZYLException const& e) {
    std::cerr << "zylchiffre: " << zylwin::wideVersUtf8(e.getTitre()) << " : " << zylwin::wideVersUtf8(e.getMessage())
              << '\n';
    return 1;
  } catch (std::exception const& e) {
    std::cerr << "zylchiffre: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
