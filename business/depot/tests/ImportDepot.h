// Test support of the depot imports: ZYL3 files written byte for byte, the
// city list "fr.villes" of the named folder "villes", an observer that keeps
// what it is told, the result streams as files read back by Python's csv
// module, and the stand-in of the address web service.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/VueCSV.h"
#include "zyl/observateur.h"
#include "zyl/test/Depot.h"
#include "zylwin/process.h"

namespace zyl::test {

// The file's bytes: the ZYL3 header block of that type and column line,
// then each row, every line ended by CR LF.
std::string fichierZYL3(std::string const& type, std::string const& colonnes, std::vector<std::string> const& lignes);

// Writes the file into the folder and opens it as a view.
boost::shared_ptr<bd::VueCSV> vueCSV(DossierTemporaire const& dossier, std::string const& type,
                                     std::string const& colonnes, std::vector<std::string> const& lignes);

// Writes "fr.villes" into the named folder "villes" from "postcode name"
// pairs (and forgets the list's source).
void ecritVilles(std::vector<std::string> const& paires);

// Writes depot_import.xml of the configuration folder with that text as
// the value of utiliseBAN; without a value, a file without the key.
void ecritReglages(std::optional<std::string> const& utiliseBAN);

// Keeps the messages and progress values it receives; apres, when set,
// runs after each row's progress with the row's position (from 1).
class ObservateurDeTest : public observateur {
 public:
  void Message(MsgObs const& message) const override { messages.push_back(message.texte); }
  void Avancement(int avancement) override {
    avancements.push_back(avancement);
    if (apres) apres(static_cast<int>(avancements.size()));
  }
  void Annule() override {}

  mutable std::vector<std::wstring> messages;
  std::vector<int> avancements;
  std::function<void(int)> apres;
};

// The two result streams of a run, written to files as the depot folder
// import keeps them.
struct Resultats {
  explicit Resultats(DossierTemporaire const& dossier);
  std::filesystem::path fichierImportes, fichierRejetes;
  std::wofstream importes, rejetes;
  int nbImportes = 0, nbRejetes = 0;
  // Closes both streams, then reads each with Python's csv module (";"
  // separator, strict UTF-8): one list of cells per line.
  std::vector<std::vector<std::string>> lignesImportees();
  std::vector<std::vector<std::string>> lignesRejetees();
};

// The stand-in address service (scripts/stub-adresses.py), answering an
// empty feature collection unless told otherwise.
class ServiceAdresses {
 public:
  ServiceAdresses();
  std::wstring adresse() const { return L"http://127.0.0.1:" + toUtf16(port_); }
  // The request lines received since the last call.
  std::vector<std::string> requetes() const;

 private:
  DossierTemporaire dossier_{"zyladresses"};
  zylwin::Processus processus_;
  std::string port_;
};

// Makes the main parameter file send the address service's requests to
// that address.
void adresseServiceAdresses(std::wstring const& adresse);

}  // namespace zyl::test
