/*
 * Runs a python3 script from ZYL_SOURCE_DIR/scripts as a local HTTP address service, giving it a
 * folder and a request journal. The script's first line of output is its port, and adresse()
 * builds the base URL from it. Tests steer its answers by writing files into the folder: statut
 * and corps for the default answer, corps.<type> for one type, muet to silence it. requetes()
 * reads the journal and then deletes it, and regle() writes the WebAPI settings so the code under
 * test uses a given address. The static helpers build JSON answer bodies.
 */
#include "zyl/test/ServiceAdresses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "zyl/chemins.h"
#include "zyl/params/param.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Soutien.h"
#include "zyl/webapi.h"

namespace zyl::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

ServiceAdresses::ServiceAdresses() {
  char const* const sources = std::getenv("ZYL_SOURCE_DIR");
  // The script path is built from this variable, so nothing can start without it.
  if (sources == nullptr) throw std::runtime_error("ZYL_SOURCE_DIR is not set");
  processus_ = zylwin::Processus({L"python3", versWide(fs::path(sources) / "scripts" / "stub-adresses.py"),
                                  L"--dossier", versWide(dossier_.chemin()), L"--journal", versWide(journal())});
  if (!processus_.demarre()) throw std::runtime_error("python3 could not be started");
  // Its first line is the port it listens on.
  std::string sortie;
  // One overall limit of 20 seconds, checked on every 20 ms wait.
  auto const limite = std::chrono::steady_clock::now() + 20s;
  while (sortie.find('\n') == std::string::npos) {
    // DelaiEcoule means the process is still running; any other outcome, such as the script having
    // exited, or passing the limit, throws with what it wrote to its error output.
    if (processus_.attends(20ms) != zylwin::Attente::DelaiEcoule || std::chrono::steady_clock::now() > limite)
      throw std::runtime_error("the stand-in service did not start: " + processus_.litErreurs());
    // Output is accumulated because the first line may arrive over several reads.
    sortie += processus_.litSortie();
  }
  // The port is kept as text, exactly as printed up to the newline.
  port_ = sortie.substr(0, sortie.find('\n'));
}

std::wstring ServiceAdresses::adresse() const { return L"http://127.0.0.1:" + versWide(port_); }

void ServiceAdresses::repond(int statut, std::string const& corps) const {
  // Every corps.* file is removed, so a per-type answer from an earlier repondPour does not
  // outlive a new default answer.
  for (auto const& entree : fs::directory_iterator(dossier_.chemin())) {
    if (entree.path().filename().string().rfind("corps.", 0) == 0) fs::remove(entree.path());
  }
  dossier_.ecrit("statut", std::to_string(statut));
  dossier_.ecrit("corps", corps);
}

void ServiceAdresses::repondPour(std::string const& type, std::string const& corps) const {
  // Added next to the default answer; the next repond call removes it again.
  dossier_.ecrit("corps." + type, corps);
}

void ServiceAdresses::muet(bool muet) const {
  // Only the presence of the file matters, so it is written empty.
  if (muet)
    dossier_.ecrit("muet", "");
  else
    fs::remove(dossier_.chemin() / "muet");
}

std::vector<std::string> ServiceAdresses::requetes() const {
  std::vector<std::string> lignes;
  // No journal means no request since the last call, and the result is an empty vector.
  if (fs::exists(journal())) {
    std::string const texte = litFichier(journal());
    // Only complete lines are kept: "a\nb\n" gives {"a","b"}, while "a\nb" gives only {"a"}.
    for (std::size_t debut = 0, fin; (fin = texte.find('\n', debut)) != std::string::npos; debut = fin + 1)
      lignes.push_back(texte.substr(debut, fin - debut));
    // Deleting the journal makes each call return just the requests made since the previous one.
    fs::remove(journal());
  }
  return lignes;
}

void ServiceAdresses::regle(std::wstring const& adresse, int delai) {
  params::param* parametres = params::Parametres::get(chemins::fichierParams());
  parametres->AddValue(L"General", L"WebAPIAdresse", adresse + L"/");
  // The same delay value goes into both the connection-delay and the delay settings.
  parametres->AddValue(L"General", L"WebAPIDelaiConnexion", std::to_wstring(delai));
  parametres->AddValue(L"General", L"WebAPIDelai", std::to_wstring(delai));
  params::Parametres::save();
  // Called only after the settings file has been saved.
  WebAPI::oublieReglages();
}

// Binds port zero on loopback to get a free port, then closes the socket before returning, so the
// address has no listener unless something else has taken the port since.
std::wstring ServiceAdresses::adresseSansService() {
  int const s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof adresse;
  ::bind(s, reinterpret_cast<sockaddr*>(&adresse), taille);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille);
  ::close(s);
  return L"http://127.0.0.1:" + std::to_wstring(ntohs(adresse.sin_port));
}

// Each property text is inserted raw, so it must already be a JSON object; each Feature gets the
// same fixed point, and an empty vector gives "features":[].
std::string ServiceAdresses::reponse(std::vector<std::string> const& proprietes) {
  std::string features;
  for (auto const& p : proprietes) {
    if (!features.empty()) features += ",";
    features += R"({"type":"Feature","geometry":{"type":"Point","coordinates":[4.38,45.43]},"properties":)" + p + "}";
  }
  return R"({"type":"FeatureCollection","version":"draft","features":[)" + features + "]}";
}

std::string ServiceAdresses::commune(std::string const& nom, std::string const& codePostal, std::string const& id,
                                     double score) {
  // Nothing is escaped; nom fills both label and name, id fills both id and citycode, and
  // std::to_string writes six decimals, e.g. 0.9 becomes 0.900000.
  return R"({"label":")" + nom + R"(","score":)" + std::to_string(score) + R"(,"id":")" + id + R"(","name":")" + nom +
         R"(","postcode":")" + codePostal + R"(","citycode":")" + id +
         R"(","context":"42, Loire, Auvergne-Rhône-Alpes","type":"municipality"})";
}

std::string ServiceAdresses::voie(std::string const& nom, double score) {
  // The label is nom followed by " 75001 Paris"; the id, postcode, citycode and city are fixed.
  return R"({"label":")" + nom + R"( 75001 Paris","score":)" + std::to_string(score) +
         R"(,"id":"75101_7125","name":")" + nom +
         R"(","postcode":"75001","citycode":"75101","city":"Paris","type":"street"})";
}

}  // namespace zyl::test
