// A transport order of the multi-carrier shipper: parcels carried from one
// sending address to one destination address by one carrier on one of its
// rounds, inside the round's open consignment batch.
//
// As a new order (built by the parcel import) it holds its inputs as fields
// — the sending address ("adresse_expedition_" + nom, ligne1, ligne2, ligne3,
// codepostal, ville, pays, tag, contact_nom, contact_telephone,
// contact_email), the destination address ("adresse_destination_" + the
// same), the carrier ("transporteur_nom", "transporteur_siren",
// "transporteur_siret", "transporteur_numerocontrat", "transporteur_adresse_"
// + the same eleven), "tournee_nom", "portdu", the amounts
// "contreremboursement" and "valeurdeclaree", and the optional texts
// "message", "instructions", "referencedestinataire" — and its parcels in
// lignesUM; insert stores it.
//
// As a stored order it is a row of the view exp.vueot, loaded whole, with
// calculated fields (see CreeChampsCalcules). update and erase do nothing:
// stored orders change only through the static operations below.
//
// Nothing here opens a transaction. A script that must change several rows
// together goes to the connection in one call, which the server runs as a
// whole. Database errors reach the caller as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <set>
#include <string>
#include <vector>

#include "zyl/datetime.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::quirel::exp {

class ot : public metier::Objet {
 public:
  // A run of identical handling units of a new order.
  struct ligneUM {
    std::wstring marchandise;
    std::wstring operateur;
    // Left to the column's default when empty.
    std::wstring codebarres;
    // Each one that is not blank once trimmed becomes a reference of every
    // unit of the line.
    std::set<std::wstring> references;
    // Units of the line; none when 0 or less.
    int nombre = 0;
    // Grams for the whole line, shared out over its units (the first one
    // takes the remainder).
    int poids = 0;
  };

  ot(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~ot() override;

  // The parcels of a new order, written by the import, read by insert.
  std::vector<ligneUM> lignesUM;

  // Field "id".
  int Cle() const override;
  // "valeurdeclaree" and "contreremboursement" become money, "poidsenkg" a
  // floating value (each created null first when missing).
  void FixeTypeReels() override;
  // "poidsenkg" (PoidsEnKg of "poids"), "poidsenkg_float" (kilograms as a
  // double), "destinataire_departement" (first two characters of
  // "destinataire_codepostal"), "suiviimage" ("statutsuivi" + the field
  // "statutsuivi"), and the customer: "client_nom", "client_codepostal",
  // "client_departement", "client_ville" from the sender on the round named
  // exactly "RETOUR", from the consignee on every other round.
  void CreeChampsCalcules() override;
  // The order's number.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // Stores a new order: finds or inserts both addresses, the carrier, the
  // round and the round's open batch, then groups the parcels onto the
  // newest order of that batch with the same addresses and "portdu" (adding
  // its amounts, filling "message" and "instructions" only while empty) or
  // creates an order. Units and references go in the same script. Returns
  // the order's id. Logs "Création d'un nouvel OT" or "Groupage sur l'ordre
  // de transport d'id <id>". An absent amount counts as 0. The script
  // writes only into the batch still open (it locks the batch's row first,
  // as cloture does): a batch closed since the lookups makes the order go
  // to the round's next open batch; a batch closed under every one of three
  // attempts throws except::ZYLException ("Erreur").
  int insert() override;

  // Closes the batch of the first order (fields "consignation_id" and
  // "tournee_id", as exp.vueot gives them) with the listed orders; its
  // other orders move to a new open batch of the same round, created only
  // when some remain. A batch already closed is left as it is. One script,
  // on the first order's connection, that first locks the batch's row, so
  // that an insertion into the batch ends before the closing or waits for
  // it; nothing for an empty list.
  static void cloture(metier::ListeObjets const& ots);
  // Deletes the listed orders (their units and references go with them),
  // then their batches that hold no order any more, in the caller's
  // transaction or in one of its own: a lost answer is the link's error
  // with nothing deleted.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots);

  // The orders of one batch from exp.vueot, ordered by the sort text when
  // it is not empty. The sort text must be a sort list ("tournee_nom ASC,
  // id DESC"); another text throws except::ZYLException "Clé de tri
  // invalide : ..." before any query.
  static metier::ListeObjets ListeConsignation(boost::shared_ptr<bd::Sgbd> const& base, int idconsignation,
                                               std::wstring const& tri);
  // Stamps the listed orders as printed at the server's time.
  static void imprime(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots);

  // Lists of exp.vueot filtered by texts: a filter takes part only when it
  // is not empty; its quotes are escaped and its "%" and "_" are wildcards.
  // Every filter but the postcode looks for the text anywhere in its column
  // ignoring case; the postcode is a prefix, case counting. Sort keys, when
  // there are some, give the ORDER BY (names checked as identifiers, see
  // metier::tri::ClesTri).
  //
  // The orders of the open batches. Filters: carrier and round ("<carrier>
  // - <round>"), consignee postcode, consignee (name or consignee
  // reference), reference labels.
  static metier::ListeObjets ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base,
                                          std::wstring const& transporteurTournee, std::wstring const& codepostal,
                                          std::wstring const& destinataire, std::wstring const& reference,
                                          metier::tri::ClesTri const& tri);
  // The orders of the closed batches, one page: nbPage rows (0: every row)
  // after skipping aSauter (ignored with nbPage 0). The totals cover every
  // matching order, whatever the page: their number, their handling units
  // and their weight in grams, written as soon as they are read. Filters:
  // consignee, carrier and round, reference labels or order number or any
  // of its units' numbers, goods; the closing period counts (both ends
  // included) only when neither end is null. Throws except::ZYLException
  // ("Erreur", "La vue doit contenir une ligne.") when the count does not
  // come back as one row; the totals are then untouched.
  static metier::ListeObjets ListeCloturees(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbOT,
                                            unsigned long long& nbUM, unsigned long long& poidsTotal,
                                            std::wstring const& transporteurTournee,
                                            std::wstring const& destinataire, std::wstring const& referenceNumero,
                                            std::wstring const& marchandise, datetime const& debut,
                                            datetime const& fin, unsigned long long nbPage,
                                            unsigned long long aSauter, metier::tri::ClesTri const& tri);

 private:
  // The text of a field of the object (empty when missing).
  std::wstring texte(std::wstring const& champ) const;
  // An amount field as its count of hundredths for SQL; 0 when absent.
  std::wstring montant(std::wstring const& champ) const;
  // The INSERT statements of the units and references of lignesUM, each
  // unit naming its order by the given SQL expression, each written only
  // when the condition (" WHERE ...", or empty) holds.
  std::wstring scriptUnites(std::wstring const& idot, std::wstring const& condition) const;
};

}  // namespace zyl::quirel::exp
