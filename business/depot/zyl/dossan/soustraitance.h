// A subcontracting record: notes handed to a subcontractor as a delivery
// ("Scontr") or a pickup ("Pickup"), one row of the view vuesoustraitance
// (id, numero, type, idemetteur, idrecepteur, recepteur_nom1, tournee,
// datedepart, dateimpression, ...). Records are made by the server's
// procedures send_scontr and send_pickup; the system only lists them,
// stamps them as printed and asks the server to hand notes over or to send
// the messages again.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/datetime.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl::dossan {

class soustraitance : public metier::Objet {
 public:
  soustraitance(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~soustraitance() override;

  // The records that left between the two date-times (a null one is no
  // bound), whose receiver's name and round hold the filters without
  // regard to case (empty: no filter; "%" and "_" stay wildcards, the
  // filters are escaped), sorted by the keys.
  static std::vector<boost::shared_ptr<soustraitance>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                             datetime const& du, datetime const& au,
                                                             std::wstring const& recepteur,
                                                             std::wstring const& tournee,
                                                             metier::tri::ClesTri const& tri);
  // The records whose journal is not printed yet, whatever their type.
  static std::vector<boost::shared_ptr<soustraitance>> ListeAImprimer(boost::shared_ptr<bd::Sgbd> const& base);
  // Stamps the records, and those of their notes not printed yet, with the
  // server's current time, in one text; nothing is sent for no id.
  static void setDateImpressionMaintenant(boost::shared_ptr<bd::Sgbd> const& base, std::set<unsigned int> const& ids);
  // Claims the printing of one record's journal: stamps the record and its
  // notes not printed yet, as above, only when the record itself is still
  // unprinted; whether it was. Inside the transaction that prints the
  // journal, a second run waits for it and gets false.
  static bool reserveImpression(boost::shared_ptr<bd::Sgbd> const& base, unsigned int id);
  // Asks the server to hand the notes over to the receiver, in one text on
  // the first note's connection: the notes whose field flux is exactly
  // "Enlèvement" as a pickup, every other as a delivery (deliveries first).
  // Nothing is sent for no note; a note id that is not wholly a number
  // throws except::VariantException before anything is sent.
  static void soustraite(std::vector<boost::shared_ptr<metier::Objet>> const& lvs, int idrecepteur);
  // Asks the server to send the records' messages again: one text per
  // receiver of "Scontr" records, by ascending receiver, then one for the
  // "Pickup" records; records of any other type are left out. Each number
  // is one element of the array, however it is written. When a later text
  // fails the earlier ones have been sent.
  static void renvoieEDI(std::vector<boost::shared_ptr<metier::Objet>> const& soustraitances);

  // Field "numero".
  std::wstring Label() const override;
  // "soustraitance".
  std::wstring NomType() const override;
};

}  // namespace zyl::dossan
