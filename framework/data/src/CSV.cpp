#include "zyl/CSV.h"

#include "FormatCSV.h"
#include "zylwin/paths.h"
#include "zylwin/text.h"

namespace zyl {

namespace {

bool litLigneBrute(std::ifstream& flux, std::string& ligne) {
  if (!std::getline(flux, ligne)) return false;
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  return true;
}

}  // namespace

CSV::CSV(std::wstring const& fichier, wchar_t sep)
    : flux(zylwin::nativePathUtf8(fichier), std::ios::binary), sep(sep) {
  for (std::string ligne; litLigneBrute(flux, ligne);) ++totalLignes;
  flux.clear();
  flux.seekg(0);
}

std::wstring CSV::LitLigne() {
  ++ligneCourante;
  std::string ligne;
  if (!litLigneBrute(flux, ligne)) return {};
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
