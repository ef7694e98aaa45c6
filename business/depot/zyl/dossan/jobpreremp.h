// A pre-filled print job: for one party, by its reference, the name,
// address and telephone to print and the number of copies (a row of table
// "jobpreremp": id, reference, nom, ligne1 to ligne4, codepostal, ville,
// pays, telephone, nbexemplaires).
//
// Texts are escaped by the connection; ids and nbexemplaires written as
// whole numbers read from their fields (one that is not wholly an integer
// throws except::VariantException before anything is sent). Statements run
// on the object's connection (the statics: on the one given), in the
// caller's transaction if any; errors of the connection reach the caller.
// insert and update do not validate: the caller does.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class jobpreremp : public metier::Objet {
 public:
  jobpreremp(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~jobpreremp() override;

  // The jobs whose reference or name holds the filter (case kept, % and _
  // staying wildcards; every job for an empty filter), sorted by the keys.
  static std::vector<boost::shared_ptr<jobpreremp>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                          std::wstring const& filtre, metier::tri::ClesTri const& tri);
  // Deletes the jobs of these ids; nothing is sent for none.
  static void efface(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& ids);

  // The first broken rule throws except::ZYLException titled "Erreur"
  // (texts tested as they are, not trimmed):
  //   reference empty       "Il faut spécifier une référence."
  //   nom empty             "Il faut spécifier un nom."
  //   ligne1 empty          "Il faut spécifier au moins une ligne d'adresse."
  //   codepostal empty      "Il faut spécifier un code postal."
  //   ville empty           "Il faut spécifier une ville."
  //   nbexemplaires <= 0    "Le nombre d'exemplaires doit être supérieur ou égal à 1."
  void valide() const override;
  // Inserts the job; the new key is not read back: 0.
  int insert() override;
  // Rewrites the row of field id.
  void update() override;

  // Field "nom".
  std::wstring Label() const override;
  // Empty.
  std::wstring NomType() const override;

 private:
  std::wstring texte(std::wstring const& nom) const;
};

}  // namespace zyl::dossan
