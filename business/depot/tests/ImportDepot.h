// Test support of the depot imports, over the shared CSV helpers: rows
// built from a column line and defaults, depot_import.xml written, an
// observer that can act after a given row, and the two result streams as
// files read back by Python's csv module.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "zyl/test/Contenu.h"
#include "zyl/test/Depot.h"
#include "zyl/test/ImportCSV.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/LecturePython.h"
#include "zyl/test/Relais.h"

namespace zyl::test {

// A row of those columns (";"-separated): each cell from valeurs, else from
// defauts, else empty.
std::string ligneCSV(std::string const& colonnes, std::map<std::string, std::string> const& defauts,
                     std::map<std::string, std::string> const& valeurs);

// Writes depot_import.xml of the configuration folder with that text as
// the value of utiliseBAN; without a value, a file without the key.
void ecritReglages(std::optional<std::string> const& utiliseBAN);

// An observer that also runs apres, when set, after each row's progress
// with the row's position (from 1).
class ObservateurActif : public ObservateurDeTest {
 public:
  void Avancement(int avancement) override {
    ObservateurDeTest::Avancement(avancement);
    if (apres) apres(static_cast<int>(avancements.size()));
  }
  std::function<void(int)> apres;
};

// A connection of the connector to the test database through the relay
// (which stands in front of the server's socket), connected.
boost::shared_ptr<bd::Sgbd> connecteParRelais(BaseDeTest const& base, Relais const& relais);

// A relay in front of the test server's socket.
std::unique_ptr<Relais> relaisDeTest();

// The log lines that begin with that text.
int lignesCommencant(JournalDeTest const& journal, std::wstring const& debut);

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
