// Test support of the unattended programs: a data root whose main
// parameter file names a database of the test server, the program run as
// a process from a chosen working folder, and its log read back.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "zylwin/process.h"
#include "zylwin/text.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

// A program of the build's program folder.
inline std::filesystem::path programme(std::string const& nom) {
  char const* dossier = std::getenv("ZYL_BIN_DIR");
  if (dossier == nullptr) throw std::runtime_error("ZYL_BIN_DIR is not set");
  return std::filesystem::path(dossier) / nom;
}

// "conf/params.xml" of a data root: one base "principale" of the connector
// "Postgres" on the test server, for that database and role (the server's
// own user when empty).
inline void ecritParams(DossierTemporaire const& racine, std::string const& base, std::string role = {}) {
  if (role.empty()) role = BaseDeTest::utilisateur();
  racine.ecrit("conf/params.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<params.xml><BDD><General><Defaut>principale</Defaut>"
               "</General><Bases><principale><TypeBase>Postgres</TypeBase><Serveur>" +
                   BaseDeTest::hote() + "</Serveur><Port>" + BaseDeTest::port() + "</Port><Fichier>" + base +
                   "</Fichier><Login>" + role + "</Login></principale></Bases></BDD></params.xml>\n");
}

// A program started with arguments from a working folder (the folder where
// it looks for "chemins.xml"); killed if still running when destroyed.
class ProcessusProgramme {
 public:
  ProcessusProgramme(std::filesystem::path const& chemin, std::vector<std::string> const& arguments,
                     std::filesystem::path const& dossierTravail) {
    std::vector<std::wstring> ligne{zylwin::utf8VersWide(chemin.string())};
    for (std::string const& a : arguments) ligne.push_back(zylwin::utf8VersWide(a));
    // The child takes the working folder it is started from.
    std::filesystem::path const ici = std::filesystem::current_path();
    std::filesystem::current_path(dossierTravail);
    processus_ = zylwin::Processus(ligne);
    std::filesystem::current_path(ici);
    if (!processus_.demarre()) throw std::runtime_error("cannot start " + chemin.string());
  }

  // The exit code, or nothing when it had not ended within the delay.
  std::optional<int> attends(std::chrono::seconds delai = std::chrono::seconds(120)) {
    processus_.attends(delai);
    return processus_.codeSortie();
  }
  // What it wrote on its outputs.
  std::string sorties() { return processus_.litSortie() + processus_.litErreurs(); }
  // What it wrote on standard error alone.
  std::string erreurs() { return processus_.litErreurs(); }
  // Its process id.
  pid_t pid() const { return processus_.pid(); }
  // Sends it a signal (SIGTERM: the stop a service manager asks for).
  void signale(int signal) const {
    if (::kill(processus_.pid(), signal) != 0) throw std::runtime_error("cannot signal the program");
  }

 private:
  zylwin::Processus processus_;
};

// Runs a program to its end and returns its exit code (-1 when it did not
// end within two minutes); what it wrote on its outputs, or on standard
// error alone, when asked.
inline int execute(std::filesystem::path const& chemin, std::vector<std::string> const& arguments,
                   std::filesystem::path const& dossierTravail, std::string* sorties = nullptr,
                   std::string* erreurs = nullptr) {
  ProcessusProgramme p(chemin, arguments, dossierTravail);
  std::optional<int> const code = p.attends();
  if (erreurs != nullptr) *erreurs = p.erreurs();
  if (sorties != nullptr) *sorties = p.sorties();
  return code.value_or(-1);
}

// Waits until a file exists, at most the delay; whether it does.
inline bool attendsFichier(std::filesystem::path const& chemin,
                           std::chrono::seconds delai = std::chrono::seconds(120)) {
  auto const fin = std::chrono::steady_clock::now() + delai;
  while (!std::filesystem::exists(chemin)) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The lines of a log file (ISO-8859-1, CR LF), without their line ends;
// none when the file is missing.
inline std::vector<std::wstring> lignesJournal(std::filesystem::path const& fichier) {
  std::vector<std::wstring> lignes;
  if (!std::filesystem::exists(fichier)) return lignes;
  std::wstring const texte = zylwin::latin1VersWide(litFichier(fichier));
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find(L'\n', debut);
    if (fin == std::wstring::npos) fin = texte.size();
    std::wstring ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == L'\r') ligne.pop_back();
    lignes.push_back(ligne);
    debut = fin + 1;
  }
  return lignes;
}

// The lines that end with the text after a level ("INFO texte"): the lines
// read "[date heure] NIVEAU texte".
inline int compteLignes(std::vector<std::wstring> const& lignes, std::wstring const& niveauEtTexte) {
  int n = 0;
  for (std::wstring const& l : lignes) {
    std::size_t const fin = l.find(L"] ");
    if (fin != std::wstring::npos && l.compare(fin + 2, std::wstring::npos, niveauEtTexte) == 0) ++n;
  }
  return n;
}

// What a run printed on standard error, set against its log: every ERREUR
// and ERREUR FATALE line of the log stands there, the same text on a line
// of its own (UTF-8 there, ISO-8859-1 in the file), and no line of another
// level does. The sanitizers' own reports may come after.
inline ::testing::AssertionResult erreursRecopiees(std::filesystem::path const& journal, std::string const& erreurs) {
  std::wstring const fichier = zylwin::latin1VersWide(litFichier(journal));
  std::wstring sortie = zylwin::utf8VersWide(erreurs);
  for (wchar_t& c : sortie)
    if (c > 0xFF) c = L'?';  // as the log writes them
  int n = 0;
  for (std::size_t debut = 0; debut < fichier.size();) {
    std::size_t fin = fichier.find(L"\r\n", debut);
    if (fin == std::wstring::npos) fin = fichier.size();
    std::wstring const ligne = fichier.substr(debut, fin - debut);
    debut = fin + 2;
    std::size_t const niveau = ligne.find(L"] ");
    if (niveau == std::wstring::npos || ligne.compare(niveau + 2, 7, L"ERREUR ") != 0) continue;
    ++n;
    if (sortie.find(ligne + L"\n") == std::wstring::npos) {
      return ::testing::AssertionFailure() << "not on standard error: " << zylwin::wideVersUtf8(ligne)
                                           << "\nstandard error:\n" << erreurs;
    }
  }
  if (n == 0) return ::testing::AssertionFailure() << "no ERREUR line in " << journal;
  for (wchar_t const* autre : {L"] DEBUG ", L"] INFO ", L"] ATTENTION "}) {
    if (sortie.find(autre) != std::wstring::npos)
      return ::testing::AssertionFailure() << "a line of another level on standard error:\n" << erreurs;
  }
  return ::testing::AssertionSuccess();
}

// Whether some line holds the text.
inline bool contient(std::vector<std::wstring> const& lignes, std::wstring const& texte) {
  for (std::wstring const& l : lignes)
    if (l.find(texte) != std::wstring::npos) return true;
  return false;
}

}  // namespace zyl::test
