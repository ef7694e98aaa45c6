// Test support of the data layer: a log file of one's own, and the resets
// of the process-wide registries between tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zyl/bd/Bdd.h"
#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/chemins.h"
#include "zyl/log.h"
#include "zyl/params/parametres.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

inline std::wstring versWide(std::filesystem::path const& chemin) { return zylwin::utf8VersWide(chemin.string()); }

// Points the logger at a fresh file for the life of the object.
class JournalDeTest {
 public:
  JournalDeTest() : fichier_(dossier_.chemin() / "test.log") {
    log::libere();
    log::init(versWide(fichier_), log::Debug, log::TailleMaxiPlafond);
    log::get();
    debut_ = toutes().size();
  }
  ~JournalDeTest() {
    log::libere();
    log::init(L"", log::Debug, 0);
  }
  JournalDeTest(JournalDeTest const&) = delete;
  JournalDeTest& operator=(JournalDeTest const&) = delete;

  // The lines written since the logger started, without their "[date] "
  // prefix.
  std::vector<std::wstring> lignes() const {
    std::vector<std::wstring> const tout = toutes();
    std::vector<std::wstring> resultat;
    for (std::size_t i = debut_; i < tout.size(); ++i) {
      auto const crochet = tout[i].find(L"] ");
      resultat.push_back(crochet == std::wstring::npos ? tout[i] : tout[i].substr(crochet + 2));
    }
    return resultat;
  }
  bool contient(std::wstring const& ligne) const {
    for (auto const& l : lignes()) {
      if (l == ligne) return true;
    }
    return false;
  }

 private:
  // Every line of the file (ISO-8859-1, CR LF), decoded.
  std::vector<std::wstring> toutes() const {
    std::vector<std::wstring> lignes;
    if (!std::filesystem::exists(fichier_)) return lignes;
    std::string const octets = litFichier(fichier_);
    std::size_t debut = 0;
    for (std::size_t fin; (fin = octets.find("\r\n", debut)) != std::string::npos; debut = fin + 2) {
      lignes.push_back(zylwin::latin1VersWide(octets.substr(debut, fin - debut)));
    }
    return lignes;
  }

  DossierTemporaire dossier_;
  std::filesystem::path fichier_;
  std::size_t debut_ = 0;
};

// Forgets the connections, the connectors, the open parameter file and the
// named folders.
inline void reinitialiseDonnees() {
  bd::Bdd::reinitialisePourTest();
  bd::FabriqueSGBD::Libere();
  params::Parametres::reinitialisePourTest();
  chemins::reinitialisePourTest();
}

}  // namespace zyl::test
