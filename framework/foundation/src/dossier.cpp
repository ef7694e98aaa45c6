/*
 * Represents a folder as a Fichier that owns entries for what it contains. liste fills the entries
 * from the disk and can descend into subfolders. The removal methods delete on disk before
 * dropping an entry, so a failed deletion leaves its entry in the list.
 */
#include "zyl/dossier.h"

#include "zyl/except.h"
#include "zylwin/files.h"

namespace zyl::utils {

Dossier::Dossier(std::wstring const& chemin) : Fichier(chemin) {}

Dossier::~Dossier() = default;

// Appends to the entries without clearing them. Only Recursif is passed down, so SansFichiers
// applies to this level alone.
void Dossier::liste(std::wstring const& motif, int options) {
  std::wstring base = chemin;
  if (base.empty() || (base.back() != L'\\' && base.back() != L'/')) base += L'/';

  for (zylwin::EntreeDossier const& entree : zylwin::listeMotif(base + motif)) {
    if (entree.estDossier()) {
      if (entree.nom == L"." || entree.nom == L".." || (options & SansSousDossiers)) continue;
      // A link to a folder is an entry of its own: neither listed through
      // nor emptied by Supprime, which deletes the link alone.
      if (entree.estLien()) {
        entrees.push_back(std::make_unique<Fichier>(base, entree));
        continue;
      }
      auto sousDossier = std::make_unique<Dossier>(base + entree.nom);
      if (options & Recursif) sousDossier->liste(motif, Recursif);
      entrees.push_back(std::move(sousDossier));
    } else {
      if (options & SansFichiers) continue;
      entrees.push_back(std::make_unique<Fichier>(base, entree));
    }
  }
}

Dossier::position Dossier::efface(int index) {
  return efface(entrees.begin() + static_cast<Liste::difference_type>(index));
}

Dossier::position Dossier::efface(position entree) {
  std::wstring const chemin = (*entree)->nomComplet();
  if (!zylwin::DeleteFileW(chemin)) throw except::ZYLException(L"Erreur", L"Impossible de supprimer " + chemin, L"");
  return entrees.erase(entree);
}

Dossier::position Dossier::PlusVieuxFichier() {
  position plusVieux = entrees.begin();
  for (position p = entrees.begin(); p != entrees.end(); ++p)
    if ((*p)->getDate() < (*plusVieux)->getDate()) plusVieux = p;
  return plusVieux;
}

void Dossier::EffacePlusVieuxFichier() {
  if (entrees.empty()) return;
  efface(PlusVieuxFichier());
}

void Dossier::Supprime() {
  // Children go first, since the folder itself can be removed only once it is empty.
  for (auto& entree : entrees) entree->Supprime();
  entrees.clear();
  Fichier::Supprime();
}

}  // namespace zyl::utils
