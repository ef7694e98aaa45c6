// A program loading the depot library and the invoicing library lists and
// groups the same lines through each library's own lignefacture class.
#include <gtest/gtest.h>

#include "deuxlignes.h"
#include "zyl/test/Depot.h"

namespace zyl::test {
namespace {

// A fixture of its own with a test database, written to directly through SQL.
class DeuxLignesFacture : public AvecDepot<DeuxLignesFacture> {};

TEST_F(DeuxLignesFacture, ChaqueBibliothequeSaClasse) {
  int const exp = creeExpediteur(sgbd_, L"DEUX", L"Deux Classes");
  int const lv = creeLv(base(), exp);
  std::string const facture = valeur("INSERT INTO facture.facture (numero, idexpediteur) VALUES ('D-1', " +
                                     std::to_string(exp) + ") RETURNING id");
  // TRANS 2 and 3 merge into one group, and the second FORFAIT line is dropped into the first, so
  // each library should find 4 lines and 2 groups.
  for (auto const& [reference, quantite] : std::vector<std::pair<std::string, int>>{{"TRANS", 2}, {"TRANS", 3}, {"FORFAIT", 1}, {"FORFAIT", 1}})
    execute("INSERT INTO facture.lignefacture (idlv, idfacture, reference, libelle, quantite, puht) VALUES (" +
            std::to_string(lv) + ", " + facture + ", '" + reference + "', 'Transport', " + std::to_string(quantite) +
            ", 1000)");

  Groupement const parNote = groupeParLaNote(sgbd_, lv);
  Groupement const parFacture = groupeParLaFacture(sgbd_, std::stoi(facture));
  EXPECT_EQ(parNote.lignes, 4u);
  EXPECT_EQ(parFacture.lignes, 4u);
  EXPECT_EQ(parNote.groupes, 2u);
  EXPECT_EQ(parFacture.groupes, 2u);
  // Different type names show that the two classes both exist in one program.
  EXPECT_NE(parNote.type, parFacture.type);
  // The invoicing class's type name carries its inline namespace.
  EXPECT_NE(parFacture.type.find("facturation"), std::string::npos);
}

}  // namespace
}  // namespace zyl::test
