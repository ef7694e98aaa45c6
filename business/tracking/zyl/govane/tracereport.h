// A note tracking report (table "tracereport"): an event about a whole
// consignment note, such as a confirmed delivery (LIV, CFM), with a count
// of anomalies.
//
// Fields of a new report: date, situation, justification, note,
// nbanomalies, acteur (the actor's name), reference (the note number as
// read), idlv, lot. Loading adds "poidstotalenkg" (the view's "poidstotal"
// in kilograms) and "suiviimage" ("statutsuivi" + the follow-up status).
//
// The storing rules of trace hold: ids wholly integers, texts escaped,
// notes and actor names cut to their columns, references and lots whole,
// no transaction opened here.
#pragma once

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

class tracereport : public metier::Objet {
 public:
  tracereport(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~tracereport() override;

  void CreeChampsCalcules() override;
  // Situation and justification run together, " de ", the reference,
  // " par ", the actor.
  std::wstring Label() const override;
  // "tracereport".
  std::wstring NomType() const override;

  // Stores this report in one call: the actor's name is added when
  // missing, then the report, its note being "idlv" or else the newest note
  // numbered "reference" (none: null). The date is read as a date
  // (except::MauvaisFormatDate before anything is sent). Returns 0.
  int insert() override;
  // Sets the stored reference of this report when it has no note.
  void updateReference(std::wstring const& reference);

  // Stores every report of the list in one script, each with the tracer of
  // this program, its note found by number when "idlv" is empty, the
  // server's time when it has no date, the actors the database does not
  // have yet added first, in the order of their names. A report with
  // neither a note nor a reference throws except::ZYLException ("Erreur",
  // "Une tracereport doit avoir un idlv ou une référence non vide.") and
  // nothing of the list is sent. An empty list sends nothing; the observer
  // is told nothing.
  static void insert(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& reports, observateur* obs);

  // The reports of one note, newest first.
  static std::vector<boost::shared_ptr<tracereport>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);

  // One page of the reports that match every filter given, each with its
  // actor's name: the date bounds (null: open), a part of the reference, the
  // exact actor, a part of the codes ignoring case, only reports without
  // note, without situation COM, without situation POD. The number of
  // matches is written to total first; a count that is not one row throws
  // except::ZYLException ("Erreur", "La vue doit contenir une ligne.").
  static std::vector<boost::shared_ptr<tracereport>> Liste(
      boost::shared_ptr<bd::Sgbd> base, unsigned long long& total, datetime const& de, datetime const& a,
      std::wstring const& reference, std::wstring const& acteur, std::wstring type, bool sansLv, bool sansCOM,
      bool sansPOD, unsigned long long limite, unsigned long long decalage, metier::tri::ClesTri const& tri);

  // Deletes the reports' rows (by "id") on the first report's connection;
  // an empty list sends nothing.
  static void eraseListe(metier::ListeObjets& reports);
};

}  // namespace zyl::govane
