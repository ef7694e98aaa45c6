// A folder and the entries listed from it by wildcard pattern, with
// deletion of an entry and of the oldest one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zyl/fichier.h"
#include "zyl/non_copiable.h"

namespace zyl::utils {

class Dossier : public Fichier, public non_copiable {
 public:
  // The entries, in listing order; sub-folders are Dossier objects. The
  // folder owns them.
  using Liste = std::vector<std::unique_ptr<Fichier>>;
  using position = Liste::iterator;

  // Options of liste.
  static constexpr int Recursif = 1;          // list sub-folders with the same pattern
  static constexpr int SansFichiers = 2;      // leave files out
  static constexpr int SansSousDossiers = 4;  // leave sub-folders out

  explicit Dossier(std::wstring const& chemin);
  ~Dossier() override;

  // Appends the entries matching the pattern ("*.log", "*.*"; case ignored),
  // "." and ".." never among them. The pattern filters sub-folders too. A
  // link to a folder counts as a sub-folder for the options but is a plain
  // entry (estLien), never listed through.
  void liste(std::wstring const& motif, int options);

  int nbrFichiers() const { return static_cast<int>(entrees.size()); }
  // The entry at an index from 0 to nbrFichiers() - 1.
  Fichier* fichier(int index) { return entrees.at(static_cast<std::size_t>(index)).get(); }
  Fichier const* fichier(int index) const { return entrees.at(static_cast<std::size_t>(index)).get(); }
  position debut() { return entrees.begin(); }
  position fin() { return entrees.end(); }

  // Deletes the entry's file from disk, then drops the entry; returns the
  // position after it. Throws except::ZYLException ("Erreur", "Impossible de
  // supprimer " + path) when the file cannot be deleted (a folder cannot).
  position efface(int index);
  position efface(position entree);

  // The entry with the earliest last-write date-time (the first listed on a
  // tie); fin() for an empty list.
  position PlusVieuxFichier();
  // Deletes the oldest entry as efface does; nothing for an empty list.
  void EffacePlusVieuxFichier();

  // Deletes every listed entry, empties the list, then deletes the folder,
  // which fails (boost::filesystem::filesystem_error) when anything that was
  // not listed is left in it.
  void Supprime() override;

 private:
  Liste entrees;
};

}  // namespace zyl::utils
