// A postal address of a party (a sender, or a consignee of a sender's
// address book): read from the view "vueadresse", written to the table
// "adresse" with statements of its own.
//
// Fields: id, idtiers, libelle (also the label), ligne1 to ligne4,
// codepostal, ville, pays ("fr" is France), the optional tag and nom, and,
// from the view, nomcomplet (the owner's name). The calculated field
// adressepostale is the printable address.
//
// Every statement runs on the object's connection (the lists: on the one
// they are given), in the caller's transaction if any; texts are escaped by
// the connection, ids written as whole numbers. A first line of 39
// characters or more is replaced by the database normaliser's answer
// before it is written. Nothing is caught: errors of the connection, of the
// normaliser or of a conversion reach the caller, and nothing is written.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class adresse : public metier::Objet {
 public:
  adresse(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~adresse() override;

  // Every address of one party: SELECT * FROM vueadresse WHERE idtiers = <id>;
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idtiers);
  // The addresses of the consignees of one sender's address book; when nom
  // is not empty, those whose owner's name holds it (LOWER(nomcomplet) LIKE
  // '%<nom escaped, then lower-cased>%', % and _ staying wildcards); sorted
  // by the keys when there are any.
  static metier::ListeObjets ListeAdressesDestinataires(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                                        std::wstring const& nom, metier::tri::ClesTri const& tri);

  // The line as it is when shorter than 39 characters (no query), else the
  // answer of ban.normalizedline, logged at INFO level when it differs.
  std::wstring normaliseLigneAdresse(std::wstring const& ligne);

  // INSERT INTO adresse(idtiers, libelle, ligne1 to ligne4, codepostal,
  // ville, pays[, tag][, nom]) VALUES(...); tag and nom only when the
  // object has them and they are not empty, each cut to its column first.
  // The new key is not read back: 0.
  int insert() override;
  // UPDATE adresse SET libelle, ligne1 to ligne4, codepostal, ville, tag
  // [, nom cut to its column when the object has the field] WHERE id = <id>;
  // pays and idtiers never change.
  void update() override;
  // DELETE FROM adresse WHERE id = <id>;
  void erase() override;

  // adressepostale: the label and a line feed when there is a label, the
  // first line, each further line that is not empty after a line feed,
  // then a line feed, codepostal, a blank, ville, " - " and pays. Only this
  // field is computed (no estinactif).
  void CreeChampsCalcules() override;
  // The first broken rule throws except::ZYLException titled "Exception":
  //   libelle empty       "Le libellé de l'adresse est obligatoire"
  //   pays empty          "Le pays de l'adresse est obligatoire"
  //   ligne1 empty        "La première ligne de l'adresse est obligatoire"
  //   codepostal empty    "Le code postal de l'adresse est obligatoire"
  //   pays "fr" and codepostal not five digits
  //                       "Le code postal de l'adresse est incorrect"
  //   ville empty         "La ville de l'adresse est obligatoire"
  void ValideContraintesMetier() const override;

  // Field "libelle".
  std::wstring Label() const override;
  // Empty: the generic statements by table name are never used.
  std::wstring NomType() const override;

 private:
  std::wstring texte(std::wstring const& nom) const;
};

}  // namespace zyl::dossan
