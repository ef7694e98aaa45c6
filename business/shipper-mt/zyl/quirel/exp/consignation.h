// A consignment batch: the transport orders of one round gathered until the
// batch is closed (exp.consignation; open while "datecloture" is null). The
// object is a row of exp.vueconsignation; batches are created, closed and
// deleted only by the static operations here and by the closing and the
// deletion of transport orders.
//
// Nothing here opens a transaction; database errors reach the caller as
// except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <set>
#include <string>

#include "zyl/metier/Objet.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class consignation : public metier::Objet {
 public:
  consignation(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau) : metier::Objet(base, nouveau) {}

  // The batch's number.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // The id of the round's open batch; inserts one when the round has none.
  // Throws except::ZYLException ("Erreur", "Consignation en cours
  // introuvable après insertion") when the batch just inserted cannot be
  // found.
  static int getIdEnCours(boost::shared_ptr<bd::Sgbd> const& base, int idtournee);
  // Stamps the batch's closing date with the server's time; its orders are
  // not touched.
  static void cloture(boost::shared_ptr<bd::Sgbd> const& base, int id);
  // Deletes those of the batches that no transport order refers to, open
  // or closed, in one statement; nothing is sent for an empty set.
  static void effaceSiVide(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> ids);
};

}  // namespace zyl::quirel::exp
