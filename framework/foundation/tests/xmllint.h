// Test helper: evaluates an XPath expression on an XML file with xmllint, an
// independent reader of what the code wrote.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zyl::test {

inline std::string entreApostrophes(std::string const& texte) {
  std::string resultat = "'";
  for (char const c : texte) resultat += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return resultat + "'";
}

// xmllint's output for `xmllint --xpath <expression> <fichier>` (UTF-8),
// without the line end it adds. Throws when xmllint cannot be run, refuses
// the file or finds nothing.
inline std::string xpath(std::filesystem::path const& fichier, std::string const& expression) {
  std::string const commande =
      "xmllint --xpath " + entreApostrophes(expression) + " " + entreApostrophes(fichier.string()) + " 2>&1";
  FILE* flux = ::popen(commande.c_str(), "r");
  if (flux == nullptr) throw std::runtime_error("popen: " + commande);
  std::string sortie;
  char tampon[4096];
  for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, flux)) > 0;) sortie.append(tampon, n);
  int const etat = ::pclose(flux);
  if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0) throw std::runtime_error(commande + " : " + sortie);
  if (!sortie.empty() && sortie.back() == '\n') sortie.pop_back();
  return sortie;
}

}  // namespace zyl::test
