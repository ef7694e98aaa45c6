#include "ImportDepot.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "zyl/chemins.h"
#include "zyl/listevilles.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/webapi.h"
#include "zyltest/Outils.h"

namespace zyl::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string fichierZYL3(std::string const& type, std::string const& colonnes, std::vector<std::string> const& lignes) {
  std::string octets = "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\n" + type +
                       "\r\n" + colonnes + "\r\n";
  for (auto const& ligne : lignes) octets += ligne + "\r\n";
  return octets;
}

boost::shared_ptr<bd::VueCSV> vueCSV(DossierTemporaire const& dossier, std::string const& type,
                                     std::string const& colonnes, std::vector<std::string> const& lignes) {
  static int numero = 0;
  auto const chemin = dossier.ecrit("import" + std::to_string(++numero) + ".csv", fichierZYL3(type, colonnes, lignes));
  return boost::shared_ptr<bd::VueCSV>(new bd::VueCSV(versWide(chemin), L';'));
}

void ecritVilles(std::vector<std::string> const& paires) {
  fs::path const dossier = toUtf8(chemins::get(L"villes"));
  fs::create_directories(dossier);
  DossierTemporaire brouillon("villes");
  std::string texte;
  for (auto const& paire : paires) texte += paire + "\n";
  auto const source = brouillon.ecrit("villes.txt", texte);
  utils::ListeVilles::AjoutePhonex(versWide(source), versWide(dossier / "fr.villes"));
  utils::ListeVilles::reinitialisePourTest();
}

void ecritReglages(std::optional<std::string> const& utiliseBAN) {
  params::Parametres::reinitialisePourTest();
  fs::path const fichier = toUtf8(chemins::fichierConfiguration(L"depot_import.xml"));
  fs::create_directories(fichier.parent_path());
  std::ofstream(fichier) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<depot_import.xml>"
                         << (utiliseBAN ? "<utiliseBAN>" + *utiliseBAN + "</utiliseBAN>" : std::string())
                         << "</depot_import.xml>\n";
}

Resultats::Resultats(DossierTemporaire const& dossier)
    : fichierImportes(dossier.chemin() / "importes.csv"),
      fichierRejetes(dossier.chemin() / "rejetes.csv"),
      importes(fichierImportes),
      rejetes(fichierRejetes) {
  // The depot folder import writes its copies as UTF-8.
  importes.imbue(std::locale("C.UTF-8"));
  rejetes.imbue(std::locale("C.UTF-8"));
}

namespace {

// Each line of the file as its cells, through Python's csv module; the
// file must be valid UTF-8.
std::vector<std::vector<std::string>> litCSV(fs::path const& fichier) {
  int code = 0;
  std::string const sortie = lance(
      {"python3", "-c",
       "import csv, sys\n"
       "with open(sys.argv[1], newline='', encoding='utf-8', errors='strict') as f:\n"
       "    for ligne in csv.reader(f, delimiter=';'):\n"
       "        sys.stdout.write('\\x1f'.join(ligne) + '\\x1e')\n",
       fichier.string()},
      &code);
  if (code != 0) throw std::runtime_error("python3 could not read " + fichier.string());
  std::vector<std::vector<std::string>> lignes;
  for (std::size_t debut = 0, fin; (fin = sortie.find('\x1e', debut)) != std::string::npos; debut = fin + 1) {
    std::vector<std::string> cellules;
    std::string const ligne = sortie.substr(debut, fin - debut);
    for (std::size_t d = 0;;) {
      std::size_t const f = ligne.find('\x1f', d);
      cellules.push_back(ligne.substr(d, f == std::string::npos ? std::string::npos : f - d));
      if (f == std::string::npos) break;
      d = f + 1;
    }
    lignes.push_back(cellules);
  }
  return lignes;
}

}  // namespace

std::vector<std::vector<std::string>> Resultats::lignesImportees() {
  importes.close();
  return litCSV(fichierImportes);
}

std::vector<std::vector<std::string>> Resultats::lignesRejetees() {
  rejetes.close();
  return litCSV(fichierRejetes);
}

ServiceAdresses::ServiceAdresses() {
  char const* const sources = std::getenv("ZYL_SOURCE_DIR");
  if (sources == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  dossier_.ecrit("corps", R"({"type":"FeatureCollection","features":[]})");
  processus_ = zylwin::Processus({L"python3", versWide(fs::path(sources) / "scripts" / "stub-adresses.py"),
                                  L"--dossier", versWide(dossier_.chemin()), L"--journal",
                                  versWide(dossier_.chemin() / "requetes.log")});
  if (!processus_.demarre()) throw std::runtime_error("python3 could not be started");
  std::string sortie;
  auto const limite = std::chrono::steady_clock::now() + 20s;
  while (sortie.find('\n') == std::string::npos) {
    if (processus_.attends(20ms) != zylwin::Attente::DelaiEcoule || std::chrono::steady_clock::now() > limite)
      throw std::runtime_error("the stand-in service did not start: " + processus_.litErreurs());
    sortie += processus_.litSortie();
  }
  port_ = sortie.substr(0, sortie.find('\n'));
}

std::vector<std::string> ServiceAdresses::requetes() const {
  std::vector<std::string> lignes;
  fs::path const journal = dossier_.chemin() / "requetes.log";
  if (!fs::exists(journal)) return lignes;
  std::string const texte = litFichier(journal);
  for (std::size_t debut = 0, fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1)
    lignes.push_back(texte.substr(debut, fin - debut));
  fs::remove(journal);
  return lignes;
}

void adresseServiceAdresses(std::wstring const& adresse) {
  params::param* const parametres = params::Parametres::get(chemins::fichierParams());
  parametres->AddValue(L"General", L"WebAPIAdresse", adresse);
  parametres->AddValue(L"General", L"WebAPIDelaiConnexion", L"2");
  parametres->AddValue(L"General", L"WebAPIDelai", L"5");
  params::Parametres::release();
  WebAPI::oublieReglages();
}

}  // namespace zyl::test
