// The plain delimited reader: every line of a file, cut into its fields.
#include "zyl/CSV.h"
#include "zyl/fuzz/cible.h"

ZYL_FUZZ_CIBLE(csv) {
  static zyl::fuzz::Fichier const fichier(".csv");
  fichier.ecrit(octets, taille);
  zyl::CSV csv(fichier.large(), L';');
  int const total = csv.TotalLignes();
  // A file of n bytes can hold at most n + 1 lines, one past each possible break, so a larger
  // count means the reader invented lines.
  zyl::fuzz::exige(total >= 0 && static_cast<std::size_t>(total) <= taille + 1, "au plus une ligne par octet");
  for (int i = 0; i < total; ++i) {
    std::wstring const ligne = csv.LitLigne();
    zyl::fuzz::exige(ligne.size() <= taille, "une ligne tient dans le fichier");
    std::vector<std::wstring> const champs = csv.Eclate(ligne);
    zyl::fuzz::exige(champs.size() <= ligne.size() + 1, "au plus un champ par caractère");
  }
  // Once every counted line is read the reader must be exhausted, so the count and the reads agree
  // on where the file ends.
  zyl::fuzz::exige(csv.LitLigne().empty(), "rien après la dernière ligne");
}
