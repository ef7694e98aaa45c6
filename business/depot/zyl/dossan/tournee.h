// A delivery or pickup round of the depot: one row of table
// tournee.tournee (id, nom, groupe, type). The field "type" holds the label
// of the database enumeration tournee.type ("Livraison" or "Enlèvement"),
// not its number; a missing field reads as null.
//
// insert, update and erase send their statement at once on the round's own
// connection, in the caller's transaction if any, and change nothing in the
// object; the framework's generic save does not call them. Errors of the
// connection and of the server (an unknown type label among them) reach the
// caller unchanged.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/dossan/zone.h"
#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class tournee : public metier::Objet {
 public:
  // The labels of the database enumeration tournee.type.
  enum Type { Livraison = 0, Enlevement = 1 };

  tournee(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~tournee() override;

  // "Livraison", "Enlèvement", or the empty text for any other value (which
  // the server refuses wherever it is used).
  static std::wstring typeToWstring(Type type);

  // Every round:
  //   SELECT * FROM tournee.tournee[ ORDER BY <ordre>];
  // The order is a ready sort list ("nom ASC, groupe DESC"); one that is
  // not throws except::ZYLException ("Erreur", "Clé de tri invalide : ...")
  // before anything is sent. An empty or blank order gives no ORDER BY.
  static std::vector<boost::shared_ptr<tournee>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                       std::wstring const& ordre);
  // The distinct names of the rounds of that type, a name differing by
  // case being another name.
  static std::set<std::wstring> ListeDistinct(boost::shared_ptr<bd::Sgbd> const& base, Type type);
  // The distinct closing-time slots of the round's zone links, as the
  // server writes them ("[08:00:00,12:00:00)").
  static std::set<std::wstring> ListePlages(boost::shared_ptr<bd::Sgbd> const& base, int idtournee);
  // The distinct groups of all rounds; a null group reads as the empty text.
  static std::set<std::wstring> ListeGroupe(boost::shared_ptr<bd::Sgbd> const& base);

  // nom, then " - " groupe and " - " type for each that is not empty.
  std::wstring Label() const override;
  // "tournee".
  std::wstring NomType() const override;

  // Inserts nom, groupe (only when not empty, so that an empty group takes
  // the column's default) and type, and returns the new row's id (0 when
  // the server gives none back); the object's id is not filled in.
  int insert() override;
  // Rewrites nom, groupe and type of the row of field id; a missing group
  // is written as null, an empty one as the empty text.
  void update() override;
  // Deletes the row of field id; the server removes its zone and city links.
  void erase() override;

  // Zones, cities and closing-time slots of the round. Members use the
  // round's own connection and field id; slots and texts between quotes
  // are escaped, "%" and "_" of search texts staying wildcards. A slot is
  // the server's range text ("[08:00,12:00)"): one it cannot read is its
  // refusal.

  // The round serves the zone in the slot: the zone's row is inserted
  // unless one has the same six parts (only the country and the parts that
  // are not empty are named, the others taking the empty text), then the
  // link is inserted from a lookup of those six parts. Nothing is tested
  // before: no overlap, no twin link.
  void AjouteZone(std::wstring const& plage, boost::shared_ptr<metier::Objet> const& zone);
  // AjouteZone for each zone in turn; the zones attached before a failure
  // stay attached.
  void AjouteZones(std::wstring const& plage, std::vector<boost::shared_ptr<metier::Objet>>& zones);
  // Removes the round's links in the slot to those zones. An empty set is
  // the server's refusal ("IN ()").
  void SupprimeZone(std::wstring const& plage, std::set<int> const& idszones);
  // The same operation, over zone links as well.
  void SupprimeVilles(std::wstring const& plage, std::set<int> const& idszones);
  // On a row of the zone view (as ChercheZone returns): removes that one
  // link (fields tournee_id, plagecloture, zone_id).
  void SupprimeVillePlage();

  // The round's zone links in the old slot move to the new one.
  static void changePlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& ancienne,
                          std::wstring const& nouvelle);
  // The round's zone links in the slot are removed.
  static void supprimePlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& plage);
  // The round's zone links in the source slot are copied into the new one.
  static void dupliquerPlage(boost::shared_ptr<bd::Sgbd> const& base, int idtournee, std::wstring const& source,
                             std::wstring const& nouvelle);
  // The links of rounds of that type (a label of tournee.type) that serve
  // the same zone in a slot overlapping the given one: country and number
  // without regard to case, city and street without regard to case or
  // accents, department and postcode exactly, empty parts compared too.
  // Each comes back as a round carrying the columns of the zone view with
  // groupe and nom, the round being edited included.
  static std::vector<boost::shared_ptr<tournee>> ChercheZone(boost::shared_ptr<bd::Sgbd> const& base,
                                                            std::wstring const& plage, std::wstring const& type,
                                                            boost::shared_ptr<metier::Objet> const& zone);
  // "postcode city-without-accents" of every zone link, in the server's
  // order, duplicates included.
  static std::vector<std::wstring> ListeVillesAffectees(boost::shared_ptr<bd::Sgbd> const& base);
  // The zone is served by the given round, in the given slot, and by no
  // other link: one script, in the caller's transaction or else in one of
  // the connector's own. Refused with except::ZYLException ("Erreur")
  // without a zone ("Aucune zone à réaffecter") or a round ("Aucune tournée
  // à qui réaffecter la zone"). A failed script leaves the links as they
  // were.
  static void reaffecteZone(boost::shared_ptr<bd::Sgbd> const& base, zone::zoneAReaffecter& zar);
};

}  // namespace zyl::dossan
