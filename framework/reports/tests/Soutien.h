// Test support of the report engine: a concrete report, a log file of one's
// own, files written and read back, and the texts drawn on a recording
// surface.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "VueMemoire.h"
#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/etat.h"
#include "zyl/etats/forme.h"
#include "zyl/log.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

inline std::wstring versWide(std::filesystem::path const& chemin) { return zylwin::utf8VersWide(chemin.string()); }

inline std::string litFichier(std::filesystem::path const& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

inline void ecritFichier(std::filesystem::path const& chemin, std::wstring const& texte) {
  std::ofstream(chemin, std::ios::binary) << zylwin::wideVersUtf8(texte);
}

// A report that prints nothing: the engine's own behaviour only.
class EtatTest : public etats::etat {
 public:
  explicit EtatTest(std::wstring const& fichier = L"", observateur* obs = nullptr) : etat(fichier, obs) {}
  void Imprime(std::wstring const&) const override {}
};

// Adds a new shape of kind T to a band, at (gauche, haut) mm, 10 mm square.
template <class T>
T* ajoute(etats::bande& b, std::wstring const& nom, double gauche = 0, double haut = 0) {
  auto f = std::make_unique<T>(&b, nom);
  f->setPositionEnMM(gauche, haut);
  return static_cast<T*>(b.AjouteForme(std::move(f)));
}

inline boost::shared_ptr<VueMemoire> vue(std::vector<std::wstring> colonnes, std::vector<VueMemoire::Ligne> lignes) {
  return boost::make_shared<VueMemoire>(std::move(colonnes), std::move(lignes));
}

// The texts drawn, in order, each with its page.
inline std::vector<std::pair<int, std::wstring>> textes(etats::EcranEnregistreur const& e) {
  std::vector<std::pair<int, std::wstring>> t;
  for (auto const& a : e.Appels(L"TraceTexteEnMM")) t.emplace_back(a.page, a.texte);
  return t;
}

// Points the logger at a fresh file for the life of the object.
class JournalDeTest {
 public:
  JournalDeTest() : fichier_(dossier_.chemin() / "test.log") {
    log::libere();
    log::init(versWide(fichier_), log::Debug, log::TailleMaxiPlafond);
    log::get();
  }
  ~JournalDeTest() {
    log::libere();
    log::init(L"", log::Debug, 0);
  }
  JournalDeTest(JournalDeTest const&) = delete;
  JournalDeTest& operator=(JournalDeTest const&) = delete;

  // The lines written so far, without their "[date] " prefix.
  std::vector<std::wstring> lignes() const {
    std::vector<std::wstring> resultat;
    std::wstring const tout = zylwin::latin1VersWide(litFichier(fichier_));
    std::size_t debut = 0;
    while (debut < tout.size()) {
      std::size_t fin = tout.find(L"\r\n", debut);
      if (fin == std::wstring::npos) fin = tout.size();
      std::wstring ligne = tout.substr(debut, fin - debut);
      auto const crochet = ligne.find(L"] ");
      resultat.push_back(crochet == std::wstring::npos ? ligne : ligne.substr(crochet + 2));
      debut = fin + 2;
    }
    return resultat;
  }
  // How many lines are exactly that text.
  int compte(std::wstring const& ligne) const {
    int n = 0;
    for (auto const& l : lignes()) n += l == ligne ? 1 : 0;
    return n;
  }

 private:
  DossierTemporaire dossier_;
  std::filesystem::path fichier_;
};

}  // namespace zyl::test
