// Test support of the CSV imports: ZYL3 files written byte for byte, small
// city files under the named folder "villes", and an observer that keeps
// what it is told.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/listevilles.h"
#include "zyl/observateur.h"
#include "zyl/textes.h"
#include "zyl/test/Soutien.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

// The ZYL3 header block of a file of that type and column line, as bytes.
inline std::string enTeteZYL3(std::string const& type, std::string const& colonnes) {
  return "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n" + type + "\r\n" +
         colonnes + "\r\n";
}

// Writes the file (rows as bytes, each ended by CR LF) and opens it.
inline boost::shared_ptr<bd::VueCSV> fichierCSV(DossierTemporaire const& dossier, std::string const& type,
                                                std::string const& colonnes, std::vector<std::string> const& lignes) {
  static int numero = 0;
  std::string octets = enTeteZYL3(type, colonnes);
  for (auto const& ligne : lignes) octets += ligne + "\r\n";
  auto const chemin = dossier.ecrit("import" + std::to_string(++numero) + ".csv", octets);
  return boost::shared_ptr<bd::VueCSV>(new bd::VueCSV(versWide(chemin), L';'));
}

// A NUL or a bare TAB inside an unquoted cell, in a row with and without a
// trailing ";": the reader ends the cell there and the cells after it move
// one column, which the count of cells does not show when the row ends with
// empty cells. Every import rejects such a row with the reason given.
struct CelluleCoupee {
  std::string caractere;  // the one byte, NUL or TAB
  std::string fin;        // after the row: "" or ";"
  std::wstring motif;
};
inline std::vector<CelluleCoupee> cellulesCoupees() {
  std::wstring const tabulation = L"Caractère interdit dans une cellule : tabulation";
  std::wstring const nul = L"Caractère interdit dans une cellule : caractère nul";
  return {{"\t", "", tabulation}, {std::string(1, '\0'), "", nul}, {"\t", ";", tabulation},
          {std::string(1, '\0'), ";", nul}};
}

// The rows of a file with a row of each case of cellulesCoupees() between
// two good rows (`coupee` makes it from its rank, "1" to "4", and its case),
// and the reasons those rows are rejected with, in order.
struct FichierCoupe {
  std::vector<std::string> lignes;
  std::vector<std::wstring> motifs;
};
inline FichierCoupe fichierCoupe(std::string const& premiere,
                                 std::function<std::string(std::string const&, CelluleCoupee const&)> const& coupee,
                                 std::string const& derniere) {
  FichierCoupe f{{premiere}, {}};
  for (CelluleCoupee const& c : cellulesCoupees()) {
    f.lignes.push_back(coupee(std::to_string(f.lignes.size()), c));
    f.motifs.push_back(c.motif);
  }
  f.lignes.push_back(derniere);
  return f;
}

// Writes a city file of that name ("fr.villes" by default) into the named
// folder "villes" from "postcode name" pairs; the list itself is left as
// it is.
inline void ecritVilles(std::vector<std::string> const& paires, std::string const& fichier = "fr.villes") {
  std::filesystem::path const dossier = toUtf8(chemins::get(L"villes"));
  std::filesystem::create_directories(dossier);
  DossierTemporaire brouillon("villes");
  std::string texte;
  for (auto const& paire : paires) texte += paire + "\n";
  auto const source = brouillon.ecrit("villes.txt", texte);
  utils::ListeVilles::AjoutePhonex(versWide(source), versWide(dossier / fichier));
}

// Makes the country's city list of the process hold those pairs only, as
// a program loads it at start-up (ecritVilles, then the list read again).
inline void chargeVilles(std::vector<std::string> const& paires) {
  utils::ListeVilles::reinitialisePourTest();
  ecritVilles(paires);
  utils::ListeVilles::get()->Charge(chemins::get(L"villes") + L"fr.villes");
}

// Keeps the messages and progress values it receives.
class ObservateurDeTest : public observateur {
 public:
  void Message(MsgObs const& message) const override { messages.push_back(message.texte); }
  void Avancement(int avancement) override { avancements.push_back(avancement); }
  void Annule() override {}

  mutable std::vector<std::wstring> messages;
  std::vector<int> avancements;
};

// An observer that calls f at the first progress message of an import: the
// first row is stored, the next not yet (a barrier for a second
// workstation).
class ApresLaPremiereLigne : public observateur {
 public:
  explicit ApresLaPremiereLigne(std::function<void()> f) : f_(std::move(f)) {}
  void Message(MsgObs const&) const override {
    if (fait_) return;
    fait_ = true;
    f_();
  }
  void Avancement(int) override {}
  void Annule() override {}

 private:
  std::function<void()> f_;
  mutable bool fait_ = false;
};

}  // namespace zyl::test
