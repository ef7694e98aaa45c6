// The summary that the import programs log after a folder pass, from its
// counts of files imported correctly, partially and not at all (fin is
// "\n" or " " after each sentence):
//   "<n> fichier(s) importé(s) correctement." + fin,
//   "<n> fichier(s) importé(s) partiellement." + fin,
//   "<n> fichier(s) dont l'import a raté." + fin,
// the pieces of counts of 0 left out (plural from 2 on), or rien when all
// three are 0.
#pragma once

#include <string>

namespace zyl::importfichiers {

std::wstring resumeImport(int correct, int partiel, int rate, std::wstring const& fin, std::wstring const& rien);

}  // namespace zyl::importfichiers
