// The information of one folder entry (path, attributes, size, last-write
// date-time) and the parts of its name.
//
// Paths are kept exactly as given (never normalised); the name operations
// take both '\' and '/' as separators.
#pragma once

#include <set>
#include <string>

#include "zyl/datetime.h"

namespace zylwin {
struct EntreeDossier;
}

namespace zyl::utils {

class Fichier {
 public:
  // Lien marks a symbolic link, which also has the attributes of what it
  // points to.
  enum Attribut { LectureSeule = 0, Cache = 1, Systeme = 2, Repertoire = 3, Archive = 4, Lien = 5 };

  // Looks the path up; an entry that is not found is no error: the object
  // then has no attribute, size 0 and the construction time as its date.
  explicit Fichier(std::wstring const& chemin);
  // A listed entry: the path is the folder, a separator unless the folder
  // ends with one, and the entry's name.
  Fichier(std::wstring const& dossier, zylwin::EntreeDossier const& entree, std::wstring const& inutilise = {});
  Fichier(Fichier const&) = default;
  Fichier& operator=(Fichier const&) = default;
  // Folders own their entries (sub-folders among them) through this type.
  virtual ~Fichier();

  // Adds the entry's attributes and takes its size and last-write stamp (to
  // the even second, as the packed directory-entry stamp holds it).
  void Init(zylwin::EntreeDossier const& entree);

  std::wstring nomComplet() const { return chemin; }
  // After the last separator (the whole path when there is none).
  std::wstring nomFichier() const;
  // Before the last separator (the whole path when there is none).
  std::wstring nomDossier() const;
  // The name without folder and extension: C:\a.b\fichier gives fichier,
  // C:\dir\x.tar.gz gives x.tar.
  std::wstring nomSimple() const;
  // After the last '.' of the whole path (the whole path when there is none).
  std::wstring extension() const;
  // Position of the last '.', -1 when there is none.
  int debutExtension() const;
  // Position of the last separator, -1 when there is none.
  int dernierSlash() const;

  unsigned getTaille() const { return taille; }
  datetime const& getDate() const { return date; }
  bool estRepertoire() const { return attributs.count(Repertoire) != 0; }
  bool estLectureSeule() const { return attributs.count(LectureSeule) != 0; }
  bool estLien() const { return attributs.count(Lien) != 0; }
  std::set<Attribut> const& getAttributs() const { return attributs; }

  // Deletes the entry from disk (nothing there is no error; any other
  // failure throws boost::filesystem::filesystem_error), then empties the
  // path and the attributes and sets the size to 0. A link is deleted, never
  // what it points to.
  virtual void Supprime();

  // Copies the file into the folder under the same name, replacing what is
  // there; throws boost::filesystem::filesystem_error on failure, and
  // (file exists) when the target is the source itself, which is left as
  // it was.
  static void copy(std::wstring const& source, std::wstring const& dossier);

 protected:
  std::wstring chemin;
  std::set<Attribut> attributs;
  datetime date;
  unsigned taille = 0;
};

}  // namespace zyl::utils
