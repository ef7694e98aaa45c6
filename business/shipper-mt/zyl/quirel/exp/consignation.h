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

#include "zyl/datetime.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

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
  // Inside a transaction, the caller that inserts it holds the round's lock
  // to its end: another session's call for that round waits for it and
  // then finds the batch, so a round never has two open batches. Throws except::ZYLException ("Erreur", "Consignation en cours
  // introuvable après insertion") when the batch just inserted cannot be
  // found.
  static int getIdEnCours(boost::shared_ptr<bd::Sgbd> const& base, int idtournee);
  // Stamps the batch's closing date with the server's time; its orders are
  // not touched.
  static void cloture(boost::shared_ptr<bd::Sgbd> const& base, int id);
  // The statements that hold a batch open while a script writes into it
  // (shared, to the end of the transaction) and that a closing runs first
  // (exclusive): an advisory lock keyed on the batch. A file's transaction
  // takes it again at each row at no cost, where a lock on the batch's row
  // taken by each row's savepoint would pile up on that row.
  static std::wstring sqlVerrouEcriture(std::wstring const& id);
  static std::wstring sqlVerrouCloture(std::wstring const& id);
  // Deletes those of the batches that no transport order refers to, open
  // or closed, in one statement; nothing is sent for an empty set.
  static void effaceSiVide(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> ids);

  // The most recently closed batches, newest first; a negative number is
  // refused by the server.
  static metier::ListeObjets ListeDernieres(boost::shared_ptr<bd::Sgbd> const& base, int nombre);
  // The closed batches, one page, as ot::ListeCloturees pages and sorts
  // them; the totals (number of batches, number of their orders) cover
  // every matching batch. Filters (anywhere, ignoring case, "%" and "_"
  // wildcards): carrier, round, batch reference; the closing period counts
  // only when neither end is null. Throws except::ZYLException ("Erreur",
  // "La vue doit contenir une ligne.") when the count does not come back
  // as one row.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbConsignations,
                                   unsigned long long& nbOT, std::wstring const& transporteur,
                                   std::wstring const& tournee, std::wstring const& reference,
                                   datetime const& debut, datetime const& fin, unsigned long long nbPage,
                                   unsigned long long aSauter, metier::tri::ClesTri const& tri);
};

}  // namespace zyl::quirel::exp
