// A consignment note of the depot: its fields are the columns of the view
// "vuelv" when a list loads it, or the fields a creator sets on a new note.
// A stored note is never rewritten as a whole (update and erase are
// Objet's, which do nothing); insert creates a new one.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::dossan {

class lv : public metier::Objet {
 public:
  // Parcels of a note being created: nombre parcels of marchandise
  // weighing poids grams together.
  struct detailconteneur {
    std::wstring marchandise;
    int nombre = 0;
    int poids = 0;
  };

  lv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~lv() override;

  // Money fields: "valeurdeclaree", "contreremboursement" and
  // "contreremboursementdeclare" become money (created, null as 0);
  // "contreremboursementcorrige" and "puht" become money unless null or
  // empty (created null when missing).
  void FixeTypeReels() override;
  // The fields lists and printed documents show: weights in kg, the
  // consignee's department, yes/no flags, picture names of the tracking,
  // valuation, delay and dispute states, the options one field each
  // ("option<code>") and as a readable list ("detailoptions"), the carbon
  // text ("carbonation"). Sends nothing.
  void CreeChampsCalcules() override;
  // Field "numero" (empty when absent).
  std::wstring Label() const override;
  // "lv".
  std::wstring NomType() const override;

  // Creates the note on its connection. First the frozen sender and
  // consignee addresses (when "idadresseexpedition" or
  // "idadressedestination" is 0), the frozen flow (when "idflux" is 0) and
  // the frozen rounds (when "nomtourneelivraison" or
  // "nomtourneeenlevement" is present), each in a statement of its own;
  // the ids found are set on the object. Then ONE script, sent in one
  // execution, with its own transaction:
  //   BEGIN; SET CONSTRAINTS <both valuation triggers> DEFERRED;
  //   INSERT INTO lv(...) VALUES(...);      (genereInsert)
  //   one INSERT INTO conteneur per parcel of the detail lines, the first
  //   parcel of a line taking the remainder of the weight's split;
  //   the order reference ("reference", when not empty);
  //   the invoice line ("valeur_tarif", as hundredths, when not 0);
  //   CALL cloture('<numerolot>') when "numerolot" is present;
  //   COMMIT;
  // Refused by anything in it (the deferred valuation included), the
  // script leaves no row; the frozen rows stay. Inside a framework
  // transaction it throws except::BDException ("Une transaction est déjà
  // en cours") before sending anything, since its COMMIT would commit the
  // caller's work. The note's key is not read back. Gives 0.
  int insert() override;

  // "INSERT INTO <table>(<keys, in the map's order>) VALUES(<values>);":
  // booleans as the connection's literal, every other value as its SQL
  // literal.
  static std::wstring genereInsert(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& table,
                                   std::map<std::wstring, Variant> valeurs);

  // The parcel lines of a note being created, filled by its creator.
  std::vector<detailconteneur> detailconteneurs;

 private:
  // The id of the frozen address of the fields prefix + reference, nom...,
  // stored in the field nomId unless it already holds one.
  void fixeAdresse(std::wstring const& nomId, std::wstring const& prefixe);
};

}  // namespace zyl::dossan
