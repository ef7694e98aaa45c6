// A parcel (colis): a row of the table "conteneur", read through the view
// "vueconteneur", which adds columns of its note (lv_numero,
// lv_datecloture, lv_valeurdeclaree, lv_contreremboursement, flux...) and of
// the note's addresses (expediteur_*, destinataire_*).
//
// Loading types lv_valeurdeclaree and lv_contreremboursement as money (a
// missing or null amount reads as 0) and computes destinataire_departement,
// the first two characters of the consignee's postal code. The list
// operations also set two fields that live in memory only:
//   position   the parcel's rank among the parcels of its note, from 1
//   nbcolis    the number of parcels of its note
// so that a label reads "N/M": parcel N of the M of its note.
//
// Parcels are written by the note insertion; the operations below stamp,
// clean and delete them with statements of their own. Ids of objects go
// into SQL as whole numbers (a field "id" that is not one throws
// except::VariantException before anything is sent); texts are escaped by
// the connection. No operation catches anything or opens a transaction: the
// caller's, if any, covers the statements. An operation on a list that
// takes no connection uses the first object's.
//
// The pickup control code (codesControleEnlevement) stands for a set of
// parcel numbers: each number is a 3-character prefix and a base-36 tail;
// runs of consecutive values are compressed, written with a prefix-free bit
// code behind the marker 11010000, and every 8 bits (first bit least
// significant) give one character of code 0 to 255. It is no cipher.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class VueCSV;
}

namespace zyl::bavrin {

class conteneur : public metier::Objet {
 public:
  conteneur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~conteneur() override;

  void FixeTypeReels() override;
  void CreeChampsCalcules() override;
  // Field "numero".
  std::wstring Label() const override;
  // "conteneur".
  std::wstring NomType() const override;

  // --- Lists ---------------------------------------------------------------
  // The parcels of one note by id, numbered 1..n, all counted n.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idlv);
  // The parcels of the given notes, by note then id, numbered per note; no
  // query for no note.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& lvs);
  // The parcels of every open note the connection can read (no sender
  // condition), numbered per note.
  static metier::ListeObjets ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base);

  // Stamps the parcels of the logged-in sender's notes as printed now (the
  // objects are left as they are); another sender's stay as they are.
  static void AffecteDateImpression(metier::ListeObjets const& conteneurs);
  // Claims the printing of the parcels: stamps those of the logged-in
  // sender's notes still unprinted, in one statement, and gives them, in
  // the list's order. Inside the transaction that prints them, a second run
  // that claims the same parcels waits for it and gets none of those it
  // printed; a failed printing rolls the stamps back.
  static metier::ListeObjets reserveImpression(metier::ListeObjets const& conteneurs);
  // Deletes the parcels; only those of the logged-in sender's notes go.
  // Their notes are locked first, by ascending id, as a closing or an
  // import locks them.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& conteneurs);
  // Whether a note holds a parcel of that number; its note number then goes
  // to numeroLv (left as it was otherwise). Numbers that several notes bear
  // give one of them.
  static bool numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero, std::wstring& numeroLv);

  // --- Label selections ----------------------------------------------------
  // The sender's unprinted parcels of open notes of that flow (an empty
  // label: every flow but the pickup flow "Enlèvement"), numbered among all
  // the parcels of their note, printed ones included. Stamps nothing: the
  // caller stamps what it printed with AffecteDateImpression.
  static metier::ListeObjets nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& flux);
  // The note's parcels that were unprinted, stamped as printed by this call
  // (in the caller's transaction), numbered within the note. Nothing for
  // another sender's note. A second call gives nothing: so the caller runs
  // it in a transaction (bd::DansTransaction), where a lost answer is the
  // link's error with nothing stamped; sent alone, the stamp would be sent
  // again on a new link and give nothing, its parcels stamped unprinted.
  static metier::ListeObjets nonImprimes(boost::shared_ptr<bd::Sgbd> const& base, int idlv);
  // The printers named by the tags ("...#<printer>") of the sender's
  // unprinted parcels; tags without "#" or ending with it name none.
  static std::set<std::wstring> ListeImprimantes(boost::shared_ptr<bd::Sgbd> const& base);
  // The sender's unprinted parcels routed to that printer (a tag without
  // "#" is its own printer name), of open or closed notes, by note then id,
  // numbered among all the parcels of their note, printed ones and those
  // of other printers included.
  static metier::ListeObjets conteneursNonimprimes(boost::shared_ptr<bd::Sgbd> const& base,
                                                   std::wstring const& imprimante);
  // The printer of a tag: the text after its last "#"; the whole tag
  // without "#"; empty for an empty tag or one ending with "#".
  static std::wstring Imprimante(std::wstring const& tag);
  // Removes the printer from the parcels' tags in the database (only the
  // logged-in sender's parcels), then in memory for the parcels the
  // statement changed, each object taking the tag its row holds after the
  // statement: "palette 3#ETIQ2" becomes "palette 3"; a tag without "#"
  // stays; a parcel listed twice is cut once. Another sender's parcels keep
  // their tags in both.
  static void nettoyerTag(metier::ListeObjets const& conteneurs);
  // The parcels of the notes by note id, in parcel id order, each with idlv,
  // numero, marchandise and poids (the measured weight, else the declared
  // one, in grams); a note without parcels has no entry. No query for no
  // note.
  static std::map<int, metier::ListeObjets> conteneursPourDispor(metier::ListeObjets const& lvs);

  // --- Import ----------------------------------------------------------------
  // Imports a CSV view of parcels, one parcel a row, into the logged-in
  // sender's notes: each row freezes its consignee's address and its
  // sending address (its expediteur_* cells, the sender's own address for
  // the absent ones, and for an empty reference or name), finds its static
  // flow (flux, fluximpression; absent: "Import expéditeur", "Locale") and
  // hands a note of one parcel to the note insertion, which groups it.
  // Outside a transaction each row is stored or not on its own. Inside
  // one (the import program's, one per file), the rows are read first;
  // before the first row and held to the commit, the locks of the frozen
  // addresses and flows they may create are taken, those that do not exist
  // yet (zyl/metier/creations.h: another import that makes the same ones,
  // this one's or the depot's, queues behind this file), then the sender's
  // open, due notes they can join (by the reference and name of both
  // addresses, the flow and the carriage of a row) are locked by ascending
  // id; each row is isolated by a savepoint. Rows sent in batches choose their note as the
  // note insertion does, counting the parcels the file adds instead of
  // asking the server at every row.
  //
  // Before any row: the columns destinataire_nom, destinataire_ligne1 (or
  // destinataire_lignevoie), destinataire_codepostal, destinataire_ville and
  // poids are required (except::ZYLException "Erreur à l'importation" naming
  // the first missing one); a sender lookup that fails for any reason
  // throws "Importation impossible" / "L'importation est impossible car vos
  // identifiants sont incorrects"; key "utiliseBAN" of "solmek.xml" ("1":
  // on; missing: off) decides whether French cities and first lines are
  // checked by the address web service rather than by the city list. An
  // unconfirmed city or line is only logged: the parcel is imported. Inside
  // a transaction the session is named as importing a file of the sender
  // until it ends (attente::annonceImport), for the clerks' windows that
  // wait for what it holds.
  //
  // A row that fails (a weight or amount that is not a number, fewer cells
  // than the header, a database error) is rejected; its reason is logged
  // with "Erreur survenue lors de l'import d'un colis". Every row ends as
  // one line of one stream, its cells each followed by ";": the accepted
  // one (nbReussites + 1) or the rejected one (nbEchecs + 1). With an
  // observer each row reports "Import du colis <n>[ (<numero>)][ de
  // l'expéditeur <reference>]" and the progress before it.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbReussites,
                      int& nbEchecs, std::wostream& fluxReussites, std::wostream& fluxEchecs, observateur* obs);

  // --- Pickup control code -------------------------------------------------
  // The code of a set of parcel numbers (empty for an empty set). A number
  // shorter than 3 characters throws std::out_of_range. The steps are
  // logged at DEBUG level.
  static std::wstring codesControleEnlevement(std::set<std::wstring> const& numeros);
  // The value of a number's base-36 tail (after its 3-character prefix,
  // leading zeros dropped; digits, then letters of either case for 10 to
  // 35), in 32-bit arithmetic that wraps. A tail holding any other
  // character, or none, is 0. Fewer than 3 characters throws
  // std::out_of_range.
  static int numeroEnBase10(std::wstring const& numero);
  // The value of exactly 8 bit digits, the first the least significant
  // ("1" adds its weight, anything else nothing); 0 for any other length.
  static int binaireVersEntier(std::wstring const& bits);
};

}  // namespace zyl::bavrin
