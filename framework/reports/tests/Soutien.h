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

#include "zyl/test/VueMemoire.h"
#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/etat.h"
#include "zyl/etats/forme.h"
#include "zyl/log.h"
#include "zyl/test/JournalDeTest.h"
#include "zyl/test/Soutien.h"
#include "zylwin/text.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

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

}  // namespace zyl::test
