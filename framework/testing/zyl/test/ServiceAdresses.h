// Test support: the stand-in of the address web service
// (scripts/stub-adresses.py) on the loopback, as a child process killed with
// the object. It records each request line and answers what the test put in
// its folder: one status and body for every request, or a body per kind of
// search ("municipality", "street": the request's "type" parameter).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zyltest/DossierTemporaire.h"
#include "zylwin/process.h"

namespace zyl::test {

class ServiceAdresses {
 public:
  // Starts the service and waits for its port; throws std::runtime_error
  // when it cannot (ZYL_SOURCE_DIR unset, no python3).
  ServiceAdresses();
  ServiceAdresses(ServiceAdresses const&) = delete;
  ServiceAdresses& operator=(ServiceAdresses const&) = delete;

  // "http://127.0.0.1:<port>".
  std::wstring adresse() const;

  // The status and body of every answer from now on (the bodies by kind
  // of search are forgotten).
  void repond(int statut, std::string const& corps) const;
  // The body of the answers to searches of that type, before the common one.
  void repondPour(std::string const& type, std::string const& corps) const;
  // While true, no request is answered (the client's time-out ends it).
  void muet(bool muet) const;

  // The request lines received since the last call, oldest first.
  std::vector<std::string> requetes() const;

  // Points the address client at this service (or at any address) through
  // the main parameter file, with time-outs of that many seconds, read again
  // at the next request.
  void regle(int delai = 1) const { regle(adresse(), delai); }
  static void regle(std::wstring const& adresse, int delai = 1);

  // An address of the loopback on which nobody listens: a service that is
  // down.
  static std::wstring adresseSansService();

  // GeoJSON answers: a collection of features with these "properties"
  // objects; a municipality and a street with their score.
  static std::string reponse(std::vector<std::string> const& proprietes);
  static std::string commune(std::string const& nom, std::string const& codePostal, std::string const& id,
                             double score);
  static std::string voie(std::string const& nom, double score);

 private:
  std::filesystem::path journal() const { return dossier_.chemin() / "requetes.log"; }

  DossierTemporaire dossier_{"zylstub"};
  zylwin::Processus processus_;
  std::string port_;
};

}  // namespace zyl::test
