// Test support of the CSV imports: the two result streams of a run as
// files, the import's own ERREUR lines, and one import run twice inside a
// rolled-back transaction, row by row and in batches, compared: counts,
// result files, log lines and every table.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zyl/bd/Sgbd.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"

namespace zyl::test {

// The two result streams of a run, written to files as UTF-8.
struct Resultats {
  explicit Resultats(DossierTemporaire const& dossier);
  std::filesystem::path fichierImportes, fichierRejetes;
  std::wofstream importes, rejetes;
  int nbImportes = 0, nbRejetes = 0;
  // Closes the stream and reads its file with Python's csv module.
  Cellules lignesImportees();
  Cellules lignesRejetees();
};

// The import's ERREUR lines (rejected rows, its own lines, failed address
// checks), not the connection's (which name the statements), sorted: a walk
// in batches logs the checks of a batch's rows before their outcomes.
std::vector<std::wstring> lignesDeRejet(JournalDeTest const& journal);

// Expects each reason logged as the rejection of its row, the first at
// line `premiere` of the file, the others after it in turn.
void attendRejetsParLigne(JournalDeTest const& journal, std::wstring const& fichier,
                          std::vector<std::wstring> const& motifs, int premiere);

// What one import left inside its transaction, rolled back afterwards:
// the tables without keys, what the caller reads besides (`autres`), the
// import's ERREUR lines, its counts and result files.
struct Bilan {
  std::map<std::string, std::vector<std::wstring>> tables;
  std::vector<std::wstring> autres, journal;
  Cellules importes, rejetes;
  int nbImportes = 0, nbRejetes = 0;
};
// Runs `importe` in a transaction of the connection, its rows sent in
// batches or row by row.
Bilan importeEnTransaction(bd::Sgbd& sgbd, DossierTemporaire const& dossier, bool enLot,
                           std::function<void(Resultats&)> const& importe,
                           std::function<std::vector<std::wstring>()> const& autres = {});
// Expects the walk in batches to have stored, counted, copied and logged
// what the walk row by row did.
void attendMemesResultats(Bilan const& ligneALigne, Bilan const& enLot);

}  // namespace zyl::test
