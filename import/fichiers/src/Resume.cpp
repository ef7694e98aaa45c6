/*
 * Builds a French summary of an import from counts of correct, partial and failed files, one
 * clause per non-zero count, each followed by the caller's suffix.
 */
#include "zyl/importfichiers/Resume.h"

namespace zyl::importfichiers {

namespace {

// "<n> fichier(s)" + what follows, the plural "s" in both from 2 on.
std::wstring piece(int n, std::wstring const& avantS, std::wstring const& apres, std::wstring const& fin) {
  if (n == 0) return {};
  std::wstring const s = n >= 2 ? L"s" : L"";
  // For n=2 with " importé" this gives "2 fichiers importés correctement." then fin; an empty
  // avantS adds no second "s".
  return std::to_wstring(n) + L" fichier" + s + avantS + (avantS.empty() ? L"" : s) + apres + fin;
}

}  // namespace

std::wstring resumeImport(int correct, int partiel, int rate, std::wstring const& fin, std::wstring const& rien) {
  // The rien text replaces the summary only when every count is zero.
  if (correct == 0 && partiel == 0 && rate == 0) return rien;
  return piece(correct, L" importé", L" correctement.", fin) + piece(partiel, L" importé", L" partiellement.", fin) +
         piece(rate, L"", L" dont l'import a raté.", fin);
}

}  // namespace zyl::importfichiers
