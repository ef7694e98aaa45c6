/*
 * Runs a CSV import inside a transaction that is rolled back, so that row-by-row and batched
 * sending can be compared. importeEnTransaction gathers a Bilan: table contents, rejection lines
 * from the log, counters, and the imported and rejected CSV files read back. attendMemesResultats
 * then compares two Bilans field by field. Resultats owns the two output streams the import writes
 * to, which must be closed before they are read back.
 */
#include "zyl/test/ComparaisonImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <locale>

#include "zyl/importcsv.h"
#include "zyl/test/Contenu.h"
#include "zyl/textes.h"

namespace zyl::test {

Resultats::Resultats(DossierTemporaire const& dossier)
    : fichierImportes(dossier.chemin() / "importes.csv"),
      fichierRejetes(dossier.chemin() / "rejetes.csv"),
      importes(fichierImportes),
      rejetes(fichierRejetes) {
  importes.imbue(std::locale("C.UTF-8"));
  rejetes.imbue(std::locale("C.UTF-8"));
}

Cellules Resultats::lignesImportees() {
  // The stream is closed first so its buffered rows reach the file before it is read.
  importes.close();
  return cellulesLuesParPython(fichierImportes, 0);
}

Cellules Resultats::lignesRejetees() {
  rejetes.close();
  return cellulesLuesParPython(fichierRejetes, 0);
}

std::vector<std::wstring> lignesDeRejet(JournalDeTest const& journal) {
  std::vector<std::wstring> lignes;
  for (std::wstring const& ligne : journal.lignes()) {
    if (ligne.starts_with(L"ERREUR Ligne ") || ligne.starts_with(L"ERREUR Erreur survenue") ||
        ligne.starts_with(L"ERREUR Pas de correspondance")) {
      lignes.push_back(ligne);
    }
  }
  // Sorting makes the comparison of two runs independent of the order in which the rejections were
  // logged.
  std::sort(lignes.begin(), lignes.end());
  return lignes;
}

void attendRejetsParLigne(JournalDeTest const& journal, std::wstring const& fichier,
                          std::vector<std::wstring> const& motifs, int premiere) {
  for (std::size_t i = 0; i < motifs.size(); ++i) {
    EXPECT_TRUE(journal.contient(L"ERREUR Ligne " + std::to_wstring(premiere + static_cast<int>(i)) + L" de " +
                                 fichier + L" rejetée : " + motifs[i]))
        << toUtf8(motifs[i]) << "\n" << journal.brut();
  }
}

Bilan importeEnTransaction(bd::Sgbd& sgbd, DossierTemporaire const& dossier, bool enLot,
                           std::function<void(Resultats&)> const& importe,
                           std::function<std::vector<std::wstring>()> const& autres) {
  importcsv::changeEnvoiEnLot(enLot);
  Bilan bilan;
  // The journal is built before the import, so it sees only this run's log lines.
  JournalDeTest journal;
  Resultats r(dossier);
  sgbd.BeginTransaction();
  importe(r);
  // Table contents and autres are read before the rollback, which discards what the import wrote.
  bilan.tables = contenuSansCles(sgbd);
  if (autres) bilan.autres = autres();
  sgbd.Rollback();
  // Batch sending is set back to true whichever mode was asked for.
  importcsv::changeEnvoiEnLot(true);
  bilan.journal = lignesDeRejet(journal);
  bilan.nbImportes = r.nbImportes;
  bilan.nbRejetes = r.nbRejetes;
  // The CSV files are read only after the import, since reading closes their streams.
  bilan.importes = r.lignesImportees();
  bilan.rejetes = r.lignesRejetees();
  return bilan;
}

void attendMemesResultats(Bilan const& ligneALigne, Bilan const& enLot) {
  EXPECT_EQ(enLot.nbImportes, ligneALigne.nbImportes);
  EXPECT_EQ(enLot.nbRejetes, ligneALigne.nbRejetes);
  EXPECT_EQ(enLot.importes, ligneALigne.importes);
  EXPECT_EQ(enLot.rejetes, ligneALigne.rejetes);
  EXPECT_EQ(enLot.journal, ligneALigne.journal);
  EXPECT_EQ(enLot.autres, ligneALigne.autres);
  attendMemesTables(ligneALigne.tables, enLot.tables);
}

}  // namespace zyl::test
