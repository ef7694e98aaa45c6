#include "zyl/CSV.h"

#include <limits>
#include <string_view>

#include "FormatCSV.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

// A line of the file without its line end; crlf tells whether that end was
// CR LF.
bool litLigneBrute(std::ifstream& flux, std::string& ligne, bool& crlf) {
  if (!std::getline(flux, ligne)) return false;
  crlf = !ligne.empty() && ligne.back() == '\r';
  if (crlf) ligne.pop_back();
  return true;
}

// How the quoted content of a field that goes on past a line end comes out.
enum class Suite {
  Ouverte,  // no closing quote yet: the field goes on on the next line
  Fermee,   // a closing quote, followed by the separator or the line's end
  Echec,    // a quote followed by anything else: the field was never quoted
};

bool estSeparateur(char c, wchar_t sep) { return static_cast<unsigned char>(c) == static_cast<unsigned int>(sep); }

// The quoted content from pos; pos moves past the closing quote and the
// separator after it.
Suite suiteCitee(std::string_view texte, std::size_t& pos, wchar_t sep) {
  for (std::size_t i = pos; i < texte.size(); ++i) {
    if (texte[i] != '"') continue;
    if (i + 1 < texte.size() && texte[i + 1] == '"') {
      ++i;  // "" stands for one quote
    } else if (i + 1 == texte.size()) {
      pos = texte.size();
      return Suite::Fermee;
    } else if (estSeparateur(texte[i + 1], sep)) {
      pos = i + 2;
      return Suite::Fermee;
    } else {
      return Suite::Echec;
    }
  }
  pos = texte.size();
  return Suite::Ouverte;
}

// Whether the line, read from a field's start at pos, ends inside a quoted
// field that may close on a later line (the rules of Eclate).
bool finDansChampCite(std::string_view ligne, std::size_t pos, wchar_t sep) {
  while (pos < ligne.size()) {
    if (sep != L'"' && ligne[pos] == '"') {
      std::size_t suite = pos + 1;
      switch (suiteCitee(ligne, suite, sep)) {
        case Suite::Ouverte:
          return true;
        case Suite::Fermee:
          pos = suite;
          continue;
        case Suite::Echec:
          break;  // an unquoted field after all
      }
    }
    while (pos < ligne.size() && !estSeparateur(ligne[pos], sep)) ++pos;
    if (pos < ligne.size()) ++pos;
  }
  return false;
}

}  // namespace

CSV::CSV(std::wstring const& fichier, wchar_t sep)
    : flux(zylwin::nativePathUtf8(fichier), std::ios::binary), sep(sep) {
  for (std::string ligne; litEnregistrement(ligne);) ++totalLignes;
  flux.clear();
  flux.seekg(0);
  lignesLues = 0;
  sansSuiteAvant = 0;
}

bool CSV::litEnregistrement(std::string& enregistrement) {
  bool crlf = false;
  if (!litLigneBrute(flux, enregistrement, crlf)) return false;
  ++lignesLues;
  if (lignesLues < sansSuiteAvant || !finDansChampCite(enregistrement, 0, sep)) return true;

  // A quoted field goes on past the line end. Where it ends unclosed, the
  // record is the lines up to the one where that field began.
  std::streampos retour = flux.tellg();
  std::size_t longueurRetour = enregistrement.size();
  int ligneRetour = lignesLues;
  std::string ligne;
  for (;;) {
    bool crlfSuivante = false;
    if (retour < 0 || !litLigneBrute(flux, ligne, crlfSuivante)) {
      // No closing quote before the end of the file: none can close a
      // quote opened on the lines before either.
      sansSuiteAvant = std::numeric_limits<int>::max();
      break;
    }
    ++lignesLues;
    enregistrement += crlf ? "\r\n" : "\n";
    enregistrement += ligne;
    crlf = crlfSuivante;
    std::size_t suite = 0;
    Suite const issue = suiteCitee(ligne, suite, sep);
    if (issue == Suite::Ouverte) continue;
    if (issue == Suite::Echec) {
      // A stray quote on this line: a field opened before it does not
      // reach past it.
      sansSuiteAvant = lignesLues;
      break;
    }
    if (!finDansChampCite(ligne, suite, sep)) return true;
    // Another quoted field opens on this line and goes on.
    retour = flux.tellg();
    longueurRetour = enregistrement.size();
    ligneRetour = lignesLues;
  }
  enregistrement.resize(longueurRetour);
  flux.clear();
  flux.seekg(retour);
  lignesLues = ligneRetour;
  return true;
}

std::wstring CSV::LitLigne() {
  ++ligneCourante;
  std::string ligne;
  if (!litEnregistrement(ligne)) return {};
  return zylwin::estUtf8Valide(ligne) ? zylwin::utf8VersWide(ligne) : zylwin::latin1VersWide(ligne);
}

std::vector<std::wstring> CSV::Eclate(std::wstring const& ligne) const {
  std::vector<std::wstring> champs;
  std::wstring_view const texte(ligne);
  std::size_t pos = 0;
  while (pos < texte.size()) {
    champs.push_back(csv::lisChamp(texte, pos, sep, csv::Arrets::SeparateurSeul).texte);
  }
  return champs;
}

}  // namespace zyl
