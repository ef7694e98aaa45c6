// A site of the multi-carrier shipper's world: a named place with one postal
// address, a customer's or one of the shipper's own (the derived classes of
// ihm). The object holds the site row and its address in one field map:
// "id", "nom", "idadresse", the address as "adresse_nom", "adresse_ligne1"
// to "adresse_ligne3", "adresse_codepostal", "adresse_ville", "adresse_pays",
// "adresse_tag", and its contact as "contact_nom", "contact_telephone",
// "contact_email" (no prefix, as the site views give them).
//
// A plain site cannot be inserted (insert is the base object's, which writes
// nothing). update and erase run on the object's connection, in the caller's
// transaction if any, and leave the object as it was. Texts are escaped by
// the connection and quoted, an absent field written as the empty text;
// ids are read as whole numbers, so a field such as "1) OR (1=1" throws
// except::VariantException before anything is sent, and an absent id
// throws except::ZYLException ("Erreur", "Site <nom> sans identifiant
// (<champ>)") rather than name no row. Database errors reach
// the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::base {

class site : public metier::Objet {
 public:
  site(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~site() override;

  // "adressecomplete": the address name and a line feed, each non-empty
  // line followed by a line feed, then "<postcode> <city> - <country>".
  void CreeChampsCalcules() override;
  // Throws except::ZYLException ("Exception", message) at the first empty
  // field (a text of blanks is not empty): "nom" ("Le nom est
  // obligatoire"); then, for a new site only, "adresse_nom" ("Le nom de
  // l'adresse est obligatoire"), "adresse_ligne1" ("La première ligne de
  // l'adresse est obligatoire"), "adresse_codepostal" ("Le code postal est
  // obligatoire"), "adresse_ville" ("la ville est obligatoire") and
  // "adresse_pays" ("Le pays est obligatoire").
  void ValideContraintesMetier() const override;
  // The field "nom".
  std::wstring Label() const override;
  // "site".
  std::wstring NomType() const override;
  // Writes the site's name and every column of its address (absent
  // contacts become empty texts) in one script: both or neither.
  void update() override;
  // Deletes the site row; its address stays, as a free address.
  void erase() override;
};

}  // namespace zyl::quirel::base
