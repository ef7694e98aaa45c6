/*
 * Runs external tools from a fixed argument list and reads what they print, so that tests can
 * check generated PDFs and images. lance converts each argument to a wide string, starts a
 * zylwin::Processus and collects its standard output and exit code. The PDF helpers are built on
 * it: infosPdf picks fields out of pdfinfo's text with regular expressions, and textePdf returns
 * pdftotext's output. decodePdf renders pages with pdftoppm into a DossierTemporaire and passes
 * each page image to decodeImage, which runs zbarimg. programmeDisponible searches PATH so a test
 * can check first whether these tools exist.
 */
#include "zyltest/Outils.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>

#include "zyltest/DossierTemporaire.h"
#include "zylwin/process.h"
#include "zylwin/text.h"

namespace zyl::test {

namespace fs = std::filesystem;

std::string lance(const std::vector<std::string>& arguments, int* code) {
  std::vector<std::wstring> args;
  for (const auto& a : arguments) args.push_back(zylwin::utf8VersWide(a));
  zylwin::Processus p(args);
  if (!p.demarre()) {
    if (code != nullptr) *code = -1;
    return {};
  }
  std::string sortie;
  while (p.attends(std::chrono::milliseconds(50)) == zylwin::Attente::DelaiEcoule) sortie += p.litSortie();
  sortie += p.litSortie();
  // A process with no exit code available reports -1, the same value as one that never started.
  if (code != nullptr) *code = p.codeSortie().value_or(-1);
  return sortie;
}

bool programmeDisponible(const std::string& nom) {
  const char* chemin = std::getenv("PATH");
  // When PATH is unset, the search falls back to /usr/bin and /bin.
  std::istringstream dossiers(chemin != nullptr ? chemin : "/usr/bin:/bin");
  std::string dossier;
  while (std::getline(dossiers, dossier, ':')) {
    // Empty PATH entries are skipped rather than read as the current folder. access with X_OK
    // checks only that the path is executable for the real user.
    if (!dossier.empty() && ::access((dossier + "/" + nom).c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool outilsPdfDisponibles() {
  return programmeDisponible("pdfinfo") && programmeDisponible("pdftotext") && programmeDisponible("pdftoppm") &&
         programmeDisponible("zbarimg");
}

InfosPdf infosPdf(const fs::path& pdf) {
  const std::string sortie = lance({"pdfinfo", pdf.string()});
  InfosPdf r;
  std::smatch m;
  // For example, "Pages:          3" gives 3. When there is no match, pages stays 0.
  if (std::regex_search(sortie, m, std::regex(R"(Pages:\s+(\d+))"))) r.pages = std::stoi(m[1]);
  // For example, "Page size:      595.276 x 841.89 pts (A4)" gives 595.276 and 841.89. Only the
  // first such line is read.
  if (std::regex_search(sortie, m, std::regex(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"))) {
    r.largeur = std::stod(m[1]);
    r.hauteur = std::stod(m[2]);
  }
  return r;
}

// The output file "-" makes pdftotext write to standard output, which lance returns.
std::string textePdf(const fs::path& pdf) { return lance({"pdftotext", "-enc", "UTF-8", pdf.string(), "-"}); }

std::vector<std::string> decodeImage(const fs::path& image) {
  // zbarimg ends every symbol with a new line; data holding line breaks is
  // not used by the suite's labels.
  const std::string sortie = lance({"zbarimg", "--quiet", image.string()});
  std::vector<std::string> codes;
  std::istringstream lignes(sortie);
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (!ligne.empty()) codes.push_back(ligne);
  }
  return codes;
}

std::vector<std::string> decodePdf(const fs::path& pdf, int dpi) {
  DossierTemporaire dossier("zylpdf");
  int code = -1;
  // The prefix "page" makes pdftoppm write one PNG per page into the temporary folder. The folder
  // is removed with everything in it when the function returns.
  lance({"pdftoppm", "-r", std::to_string(dpi), "-gray", "-png", pdf.string(), (dossier.chemin() / "page").string()},
        &code);
  std::vector<fs::path> pages;
  // If pdftoppm fails, no page is listed and the result is empty.
  if (code == 0) {
    for (const auto& e : fs::directory_iterator(dossier.chemin())) pages.push_back(e.path());
  }
  // pdftoppm pads page numbers to one width, so the names sort in order.
  std::sort(pages.begin(), pages.end());
  std::vector<std::string> codes;
  for (const auto& page : pages) {
    // Symbols are appended in page order, and in zbarimg's order within each page.
    auto const lus = decodeImage(page);
    codes.insert(codes.end(), lus.begin(), lus.end());
  }
  return codes;
}

}  // namespace zyl::test
