// A handling unit (one parcel) of a transport order, as the lists read it
// from the view exp.vueum, with "destinataire_departement" (first two
// characters of "destinataire_codepostal") and "poidsenkg" calculated at
// each load, and the order's amounts "ot_valeurdeclaree" and
// "ot_contreremboursement" as money. Units are written by the grouping
// insert of transport orders, never by this record.
//
// The lists number units per transport order for the labels ("position",
// unit n of "nbumtotal"); each operation says how. A label reads "n/N" as
// unit n of the N units of its order: every label selection numbers its
// units among all the units of their orders, by id, printed ones and those
// it leaves out keeping their place. Lists travel as
// metier::ListeObjets of um records, owned by the caller. Operations given
// a list and no connection run on the connection of its first record; an
// empty list sends nothing. Ids go into SQL as whole numbers: a record
// whose "id" is not one throws except::VariantException before anything is
// sent. Nothing here opens a transaction; database errors reach the caller
// as except::BDException.
#pragma once

#include <boost/shared_ptr.hpp>
#include <iosfwd>
#include <map>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class Sgbd;
class VueCSV;
}  // namespace zyl::bd

namespace zyl::quirel::exp {

class um : public metier::Objet {
 public:
  um(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);

  // "ot_valeurdeclaree" and "ot_contreremboursement" become money (null:
  // 0), each created first when missing.
  void FixeTypeReels() override;
  // "destinataire_departement" and "poidsenkg", not marked changed.
  void CreeChampsCalcules() override;
  // The unit's number.
  std::wstring Label() const override;
  std::wstring NomType() const override;

  // Numbers a list ordered by "idot": "position" counts 1, 2, ... within
  // each run of consecutive units of one order and "nbumtotal" is the
  // run's length.
  static void calculePositions(metier::ListeObjets& ums);

  // Label selection: the units still to print (no "dateimpression") of
  // open batches, by order then id, each numbered within its whole order;
  // with sansRetour, not those of the round "RETOUR".
  static metier::ListeObjets ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, bool sansRetour);
  // The same, among the units that carry a reference of exactly that text.
  static metier::ListeObjets ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference,
                                            bool sansRetour);
  // The units still to print of open batches, of the carrier of that SIRET
  // (every carrier for an empty SIRET), by order then id, each numbered
  // within its whole order (a unit grouped onto an order whose two units
  // were printed reads "3 of 3").
  static metier::ListeObjets nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret);
  // The units still to print of one order, its batch open or closed,
  // numbered among all its units (units 3 and 5 of five read "3 of 5" and
  // "5 of 5").
  static metier::ListeObjets nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idot);
  // Stamps the units as printed at the server's time; the records keep
  // their loaded value.
  static void AffecteDateImpression(metier::ListeObjets const& ums);
  // Claims the printing of the units: stamps those still unprinted, in one
  // statement, and gives them, in the list's order. Inside the transaction
  // that prints them, a second run that claims the same units waits for it
  // and gets none of those it printed; a failed printing rolls the stamps
  // back.
  static metier::ListeObjets reserveImpression(metier::ListeObjets const& ums);

  // The units of the listed transport orders, by id, not numbered.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ots);
  // Every unit of one order, by id, numbered 1 to n of n.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idot);
  // Every unit of the open batches, by order then id, numbered as
  // calculePositions does but with the run's length in "nbum": each run
  // is a whole order, printed units included.
  static metier::ListeObjets ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base);
  // The number of the transport order of the parcel with that bar code:
  // false, numero untouched, when there is none.
  static bool numeroOT(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numeroColis, std::wstring& numero);
  // Deletes the units (and their references).
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& ums);
  // Give every listed unit the weight in grams, or the goods text, in one
  // script; the records keep their loaded values.
  static void corrigePoids(metier::ListeObjets const& ums, int poids);
  static void corrigeMarchandise(metier::ListeObjets const& ums, std::wstring const& marchandise);
  // The correction statement of one unit (the goods text already escaped).
  static std::wstring requetePoids(long long id, int poids);
  static std::wstring requeteMarchandise(long long id, std::wstring const& marchandiseEchappee);

  // Imports a CSV file of parcels of the carrier of that SIRET: each row
  // becomes a new transport order holding one unit, stored by ot::insert,
  // which groups it onto a matching open order of its round's batch.
  //
  // The file must have the columns "destinataire_nom", "destinataire_ligne1"
  // or "destinataire_lignevoie", "destinataire_codepostal",
  // "destinataire_ville" and "poids"; otherwise except::ZYLException
  // ("Erreur à l'importation", "Le champs obligatoire <colonne> n'est pas
  // présent" and the like) before any row. Texts are cut to the widths of
  // their columns (asked once) and trimmed; the sender's fields that the
  // file lacks come from the first shipper site; postcodes and cities go
  // through the city list, a pair it does not know being logged and kept.
  // "poids" is in kilograms ("." or a lone "," as decimal point), stored in
  // grams rounded half up.
  //
  // In the caller's transaction (the file's), before the first row: the
  // locks of the addresses the rows name that do not exist yet and of the
  // carrier's rounds they name, taken at once in one order and held to the
  // transaction's end, so that two files that need the same ones queue,
  // the second waiting for the first before its own first row, and never
  // deadlock (the carrier is found or inserted then). Rows then take no
  // lock that another import holds.
  //
  // A bad row never stops the file: a short row, a weight or amount that is
  // not one, an unknown carrier, no shipper site, a refused insert... The
  // row is logged with its reason, counted in nbEchecs and copied to
  // fluxEchecs; a stored row is counted in nbReussites and copied to
  // fluxReussites (the copies hold the row alone, each cell followed by
  // ";"). The counters are only added to: together they grow by the number
  // of rows. With an observer, each row is announced ("Import du colis
  // <n> (<numero>) de l'expéditeur <reference>") with its progress.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& siret, bd::VueCSV const* vue,
                      int& nbReussites, int& nbEchecs, std::wostream& fluxReussites, std::wostream& fluxEchecs,
                      observateur* obs);

  // For an INOVERT exchange: the units ("idot", "codebarres", "marchandise",
  // "poids") of the listed orders, by order id then unit id. Orders without
  // units are absent.
  static std::map<int, metier::ListeObjets> umPourInovert(metier::ListeObjets const& ots);

 private:
  // The label selection of the units the query choisies gives (their "id"
  // and "idot"), numbered among all the units of their orders.
  static metier::ListeObjets selectionEtiquettes(boost::shared_ptr<bd::Sgbd> const& base,
                                                 std::wstring const& choisies);
};

}  // namespace zyl::quirel::exp
