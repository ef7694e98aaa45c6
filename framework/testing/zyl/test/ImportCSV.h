// Test support of the CSV imports: ZYL3 files written byte for byte, small
// city files under the named folder "villes", and an observer that keeps
// what it is told.
#pragma once

#include <filesystem>
#include <string>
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

// Keeps the messages and progress values it receives.
class ObservateurDeTest : public observateur {
 public:
  void Message(MsgObs const& message) const override { messages.push_back(message.texte); }
  void Avancement(int avancement) override { avancements.push_back(avancement); }
  void Annule() override {}

  mutable std::vector<std::wstring> messages;
  std::vector<int> avancements;
};

}  // namespace zyl::test
