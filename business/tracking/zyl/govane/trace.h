// A parcel tracking event (table "trace"): a date, a situation and a
// justification code, a note, the actor who recorded it, the parcel
// ("idconteneur", or the parcel number as read in "reference"), a position
// in degrees x 1,000,000 and the scan lot it came in.
//
// Fields of a new event: date, situation, justification, note, acteur (the
// actor's name), reference, idconteneur, latitude, longitude, lot; an event
// "has" a field when its map holds that name, even with a null value.
// Loaded events also have the columns of the views (conteneur_numero,
// type, ...). Loading adds "suiviimage", the name of the status picture:
//   empty situation                 "conteneur_pasdetraces"
//   situation + justification LIVCFM "conteneur_livré"
//   justification CFM               "conteneur_livraisonencours"
//   any other                       "conteneur_livraisonpb"
// and "localisation", true when the event has a position.
//
// Storing an event reads nothing back. Ids and positions go into the SQL
// only when they are wholly integers (except::VariantException otherwise,
// before anything is sent); texts are escaped; notes and actor names are
// cut to their columns; references and lots are stored whole. Nothing here
// opens a transaction.
#pragma once

#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/datetime.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl {
class observateur;
}

namespace zyl::govane {

class trace : public metier::Objet {
 public:
  trace(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~trace() override;

  void CreeChampsCalcules() override;
  // Situation and justification run together, " de ", the parcel number,
  // " par ", the actor.
  std::wstring Label() const override;
  // "trace".
  std::wstring NomType() const override;

  // Stores this event in one call: the actor's name is added when missing,
  // then the event, its parcel being "idconteneur" or else the newest
  // parcel numbered "reference" (none: null). The date is read as a date
  // (except::MauvaisFormatDate before anything is sent). Returns 0.
  int insert() override;
  // Stores this event once for every parcel of the note (none: no row).
  void insert(int idlv);
  // Sets the stored reference of this event when it has no parcel.
  void updateReference(std::wstring const& reference);

  // Stores every event of the list in one script, each with the tracer of
  // this program, its parcel found by number when it has no "idconteneur".
  // The actors the database does not have yet are added first, in the order
  // of their names. Dates go as their SQL literal, for the server to read.
  // An empty list sends nothing; the observer (may be null) is told nothing.
  static void insert(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& traces, observateur* obs);

  // The events of one parcel: recorded ones and the note's creation,
  // printing and closing, by parcel number then newest first.
  static std::vector<boost::shared_ptr<trace>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idconteneur);

  // One page of the recorded events (view "vuetrace") that match every
  // filter given: the date bounds (null: open), a part of the reference
  // (case-sensitive; % and _ keep their LIKE meaning), the exact actor, a
  // part of the type ignoring case, only events without parcel. The number
  // of matching events is written to total first; a count that is not one
  // row throws except::ZYLException ("Erreur", "La vue doit contenir une
  // ligne.") and loads nothing.
  static std::vector<boost::shared_ptr<trace>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                     unsigned long long& total, datetime const& de,
                                                     datetime const& a, std::wstring const& reference,
                                                     std::wstring const& acteur, std::wstring type,
                                                     bool sansConteneur, unsigned long long limite,
                                                     unsigned long long decalage, metier::tri::ClesTri const& tri);

  // Whether a parcel number, a note number or a note lot number equals the
  // text.
  static bool numeroExiste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero);
  // "(" + each text escaped between apostrophes, separated by ", " + ")";
  // "()" for none.
  static std::wstring setToSQLIn(boost::shared_ptr<bd::Sgbd> const& base, std::set<std::wstring> textes);
  // Deletes the events' rows (by "id") on the first event's connection; an
  // empty list sends nothing.
  static void eraseListe(metier::ListeObjets const& traces);
  // A new scan-lot number from the database's counter; 0 when it gives no
  // row.
  static int nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base);
  // Hands the scan lot over to tracking follow-up (a database procedure).
  static void pointageToSuivi(boost::shared_ptr<bd::Sgbd> const& base, int lot);
};

}  // namespace zyl::govane
