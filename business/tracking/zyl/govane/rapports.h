// Ready-made report queries over the tracking tables, for printing or
// display: each builds one query, opens it on the connection and returns
// its rows; nothing is stored. Date bounds are written as SQL literals: a
// null bound matches nothing, so the rows are then empty. Texts are
// escaped; a database error passes out as it is.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "zyl/datetime.h"

namespace zyl::bd {
class Sgbd;
class Vue;
}  // namespace zyl::bd

namespace zyl::govane {

// Note reports per actor over the period (report dates), the busiest
// first: "nom", "nbtraces". A type keeps the reports whose codes run
// together contain it (case-sensitive).
boost::shared_ptr<bd::Vue> vuerapportacteur(boost::shared_ptr<bd::Sgbd> const& base, datetime const& de,
                                            datetime const& a, std::wstring const& type);

// For the notes closed in the period, one row per round and delivering
// actor: "nomtournee", and "livreur", the text "Acteur <name> : <count> /
// <round total> (<share> %)". Notes without a delivery report count under
// "non scanné".
boost::shared_ptr<bd::Vue> vuerapportlivraison(boost::shared_ptr<bd::Sgbd> const& base, datetime const& de,
                                               datetime const& a);

// Parcels of the sender's notes closed in the period, per consignment lot
// and closing date: "consignation", "datecloture", "total" (parcels) and
// "livcfm" (parcels with a LIV/CFM event). An empty sender name covers
// every sender; otherwise every sender of exactly that name.
boost::shared_ptr<bd::Vue> vuerapportqualitelivraison(boost::shared_ptr<bd::Sgbd> const& base,
                                                      std::wstring const& expediteur, datetime const& de,
                                                      datetime const& a);

// Scanning per sender and closing date over the notes closed in the
// period: "expediteur_nomcomplet", "datecloture", "nbcolis",
// "nbcolisscannes" (parcels with an ECH/CFM event), "pourcentage" and
// "acteurs" (who scanned). A sender text keeps the senders whose full name
// contains it (case-sensitive).
boost::shared_ptr<bd::Vue> vuerapportramasse(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& expediteur,
                                             datetime const& de, datetime const& a);

namespace pointage {

// Every parcel of the consignment lot with its latest recorded event (of
// that situation when one is given), or once with empty event columns when
// it has none; parcels without event first, then by note.
boost::shared_ptr<bd::Vue> vuerapportConsignation(boost::shared_ptr<bd::Sgbd> const& base,
                                                  std::wstring const& numeroLot, std::wstring const& situation);

// Every parcel of the subcontracting record with each of its events of
// that situation (an empty situation matches none), with the issuing and
// receiving parties.
boost::shared_ptr<bd::Vue> vuerapportSousTraitance(boost::shared_ptr<bd::Sgbd> const& base,
                                                   std::wstring const& numero, std::wstring const& situation);

}  // namespace pointage

}  // namespace zyl::govane
