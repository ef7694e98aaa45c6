// Test helper: points the logger at a fresh file of a temporary folder for
// the life of the object, and reads back the lines written after the start
// line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "zyl/log.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

inline std::wstring versWide(std::filesystem::path const& chemin) { return zylwin::utf8VersWide(chemin.string()); }

// The lines of a log file (ISO-8859-1, CR LF), decoded.
inline std::vector<std::wstring> lignesDuJournal(std::filesystem::path const& fichier) {
  std::vector<std::wstring> lignes;
  if (!std::filesystem::exists(fichier)) return lignes;
  std::string const octets = litFichier(fichier);
  std::size_t debut = 0;
  for (std::size_t fin; (fin = octets.find("\r\n", debut)) != std::string::npos; debut = fin + 2)
    lignes.push_back(zylwin::latin1VersWide(octets.substr(debut, fin - debut)));
  return lignes;
}

class JournalTemporaire {
 public:
  explicit JournalTemporaire(log::Niveau minimum = log::Debug) : fichier_(dossier_.chemin() / "test.log") {
    log::libere();
    log::init(versWide(fichier_), minimum, log::TailleMaxiPlafond);
    log::get();
    debut_ = lignesDuJournal(fichier_).size();
  }
  ~JournalTemporaire() {
    log::libere();
    log::init(L"", log::Debug, 0);
  }
  JournalTemporaire(JournalTemporaire const&) = delete;
  JournalTemporaire& operator=(JournalTemporaire const&) = delete;

  std::filesystem::path const& fichier() const { return fichier_; }

  // The lines written since the logger started, without their
  // "[date] " prefix.
  std::vector<std::wstring> lignes() const {
    auto toutes = lignesDuJournal(fichier_);
    std::vector<std::wstring> resultat;
    for (std::size_t i = debut_; i < toutes.size(); ++i) {
      auto const fin = toutes[i].find(L"] ");
      resultat.push_back(fin == std::wstring::npos ? toutes[i] : toutes[i].substr(fin + 2));
    }
    return resultat;
  }

 private:
  DossierTemporaire dossier_;
  std::filesystem::path fichier_;
  std::size_t debut_ = 0;
};

}  // namespace zyl::test
