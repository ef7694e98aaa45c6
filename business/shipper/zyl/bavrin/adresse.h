// A postal address of a party (table "adresse", loaded from the view
// "vueadresse"): the logged-in sender's own addresses, one of which is its
// default, and the further addresses of its address-book consignees.
//
// Fields: id, idtiers (the owning party), libelle, nom, ligne1 to ligne4,
// codepostal, ville, pays, tag, and defaut (true for the sender's default
// address; computed by the view, never written). A missing field reads as
// empty text.
//
// The class writes its rows only through its own insert, update and erase
// (NomType is empty); none validates: callers call ValideContraintesMetier
// first. The first line goes through the database's normaliser on every
// write, whatever its length. Each write is one statement on the object's
// connection, in the caller's transaction if any; errors of the connection
// pass through. insert, update and erase touch only addresses of the
// logged-in sender or of its address book (sender filter, session.h): for
// another party they write nothing. update and erase of an object without
// an id throw except::ZYLException before anything is sent.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class adresse : public metier::Objet {
 public:
  adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~adresse() override;

  // The party's addresses, by id:
  //   SELECT * FROM vueadresse WHERE idtiers = <idtiers> ORDER BY id ASC
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers);

  // INSERT INTO adresse(idtiers, libelle, ligne1..ligne4, codepostal,
  // ville, pays[, tag][, nom]) SELECT ... WHERE the party is the sender or
  // in its address book: tag and nom only when present and not empty, cut
  // to their columns' widths. The new key is not read back; returns 0 and
  // leaves the object as it was.
  int insert() override;
  // Rewrites the row of the object's id: every text, tag (whole) and nom
  // (cut to its column) whenever the object has them, even empty;
  // idtiers never changes.
  void update() override;
  // Deletes the row of the object's id.
  void erase() override;

  // The first rule broken throws except::ZYLException titled "Exception":
  //   libelle empty     "Le libellé de l'adresse est obligatoire"
  //   pays empty        "Le pays de l'adresse est obligatoire"
  //   ligne1 empty      "La première ligne de l'adresse est obligatoire"
  //   codepostal empty  "Le code postal de l'adresse est obligatoire"
  //   pays "fr" and codepostal not five digits
  //                     "Le code postal de l'adresse est incorrect"
  //   ville empty       "La ville de l'adresse est obligatoire"
  // (blanks count as text).
  void ValideContraintesMetier() const override;
  // libelle, followed by " (par défaut)" for the default address.
  std::wstring Label() const override;
  // Empty: no generic statement by table name.
  std::wstring NomType() const override;

  // The database normaliser's answer for the line, on the object's
  // connection, whatever the line's length.
  std::wstring normaliseLigneAdresse(std::wstring const& ligne);
};

}  // namespace zyl::bavrin
