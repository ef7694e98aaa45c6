// A message of the carrier to the logged-in sender (a row of the view
// "vuemessage": id, idexpediteur, emetteur, type, corps, debut, fin), shown
// in the host's message area while it is current: from debut until fin,
// both included, or without end when fin is null.
#pragma once

#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class message : public metier::Objet {
 public:
  message(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~message() override;

  // The sender's current messages, by emitter then start:
  //   SELECT * FROM vuemessage WHERE NOW() >= debut AND (fin >= NOW() OR
  //   fin IS NULL) AND idexpediteur = <filter> ORDER BY emetteur, debut;
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base);
  // Ends the message now, for every user of the sender. A message of
  // another sender, or an id without a row, changes nothing.
  static void Masquer(boost::shared_ptr<bd::Sgbd> const& base, int id);

  // Field "corps".
  std::wstring Label() const override;
  // "message".
  std::wstring NomType() const override;
};

}  // namespace zyl::bavrin
