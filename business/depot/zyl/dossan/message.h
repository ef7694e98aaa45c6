// A message of the depot to one sender: a row of table "message" (id,
// idexpediteur, emetteur, type, corps, debut, fin), read through the view
// "vuemessage". The shipper side shows it from debut until fin.
//
// Texts are escaped by the connection; ids written as whole numbers;
// date-times as DD/MM/YYYY HH:MM:SS between apostrophes (the connection
// reads dates day first), an unset one as the null date-time 01/01/1970
// 00:00:00. Statements run on the object's connection (Liste: on the one
// given), in the caller's transaction if any; errors of the connection
// reach the caller. No operation changes the object's fields.
#pragma once

#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class message : public metier::Objet {
 public:
  message(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~message() override;

  // The sender's messages from the carrier (emetteur exactly
  // "Transporteur"), whatever their period, by id.
  static std::vector<boost::shared_ptr<message>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);
  // "Nouveaute", "Information", "Maintenance", "Avertissement" (no operation
  // checks a message's type against them).
  static std::vector<std::wstring> ListeTypes();

  // The first broken rule throws except::ZYLException titled "Erreur":
  //   corps blank        "Le corps du message ne doit pas être vide."
  //   fin before debut   "La date de fin doit être postérieure à la date de début."
  //   emetteur empty     "L'émetteur est obligatoire."
  void valide() const override;
  // Validates, then inserts the message (corps as typed) and returns the
  // new id read back, 0 when the server gives no row.
  int insert() override;
  // Validates once, then inserts the same message (corps trimmed) for the
  // field "id" of each object of the list, in one script; nothing is sent
  // for an empty list.
  void insert(metier::ListeObjets const& expediteurs);
  // Rewrites the row of field id (no validation).
  void update() override;
  // Deletes the row of field id.
  void erase() override;

  // Field "corps".
  std::wstring Label() const override;
  // "message".
  std::wstring NomType() const override;

 private:
  std::wstring texte(std::wstring const& nom) const;
  // The date-time field between apostrophes.
  std::wstring date(std::wstring const& nom) const;
  // The INSERT of the message for the sender id given, with that corps.
  std::wstring insertion(std::wstring const& idexpediteur, std::wstring const& corps) const;
};

}  // namespace zyl::dossan
