// A parcel of a depot consignment note: one row of table "conteneur", read
// through the view "vueconteneur" (the parcel's columns, its note's number
// "lv_numero", the consignee's address, the code of its last tracking event
// "dernieretrace" and both weights in kg). Parcel rows are written by the
// note creation and the imports; an object never writes its own row, so
// insert, update and erase are Objet's, which do nothing.
//
// The operations on a list of parcels run on the connection of the list's
// first parcel; an empty list sends nothing.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class VueCSV;
}

namespace zyl::dossan {

class lv;

class conteneur : public metier::Objet {
 public:
  conteneur(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~conteneur() override;

  // The parcels of these notes (their field "id"), ordered by note id then
  // parcel id whatever the order of the notes given. Each parcel gets
  // "position", its rank within its note from 1, and "nbcolis", the number
  // of its note's parcels in the list: what a label shows as 1/3, 2/3...
  static std::vector<boost::shared_ptr<conteneur>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                         metier::ListeObjets const& lvs);
  // By number, in parcel id order: a note number (starting with 'L') gives
  // its parcels numbered as above; a parcel number (starting with 'C') gives
  // the parcels bearing it, not numbered. Any other text, the empty one
  // included, gives an empty list without asking the database.
  static std::vector<boost::shared_ptr<conteneur>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                         std::wstring const& numero);

  // Observed weight corrections, in grams, as one script: an UPDATE per
  // parcel, each followed by a line feed, then
  // "CALL modificationpoids(<note>);" once for each note of the parcels, in
  // the order the notes first appear, so that the database brings what it
  // derives from the weights up to date.
  //
  // Every parcel gets poids.
  static void corrigePoidsUnitaire(metier::ListeObjets const& conteneurs, int poids);
  // The total is shared out: total / n each, the first parcel of the list
  // also taking the remainder (1000 g over 3 parcels: 334, 333, 333).
  static void corrigePoidsTotal(metier::ListeObjets const& conteneurs, int total);
  // This parcel alone, without calling the procedure: the caller does once
  // its note's parcels are all corrected.
  void corrigePoids(int poids);

  // The goods description of every parcel, as one script of one UPDATE per
  // parcel; of this parcel alone.
  static void corrigeMarchandise(metier::ListeObjets const& conteneurs, std::wstring const& marchandise);
  void corrigeMarchandise(std::wstring const& marchandise);

  // The number of the note carrying a parcel of that number (the first row
  // the database gives when several do) into numeroLV, and true; false
  // with numeroLV unchanged when none does.
  static bool numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero, std::wstring& numeroLV);

  // Stamps the parcels' labels as printed at the server's current time.
  static void AffecteDateImpression(metier::ListeObjets const& conteneurs);

  // Imports a file of parcels, one a row, as one new batch of notes. For
  // each row: the sender found by its reference or created (unusable, its
  // reference as password), the frozen sending and delivery addresses (the
  // sender's own address filling what the row leaves empty) and flow found
  // or created; then the parcel joins the oldest note of the batch with the
  // same sender, addresses and flow that has room for it within the
  // sender's "limitecolis" (0: no limit), or a note created for it. A row
  // that fails for any reason is rejected and the next goes on: importees
  // and rejetees grow by one per row, each row's line goes to importes or
  // rejetes. After the last row the batch's notes without a parcel are
  // deleted, every note of the batch is closed at the file's latest
  // "datecloture" (the server's time without one) and the batch is
  // announced (nouveaulotlv). A missing required column throws
  // except::ZYLException ("Erreur à l'importation") before anything is
  // sent; obs, when given, gets a message and a progress value per row.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees, int& rejetees,
                      std::wostream& importes, std::wostream& rejetes, observateur* obs);
  // Attaches this parcel (its fields as the import sets them) to the note,
  // in one script: the note's instructions and message when it has none,
  // the declared value and cash on delivery added, the order reference
  // (kept once per note), then the parcel row.
  void accroche(lv const* note);
  // Deletes the batch's notes that have no parcel.
  static void nettoieErreursImport(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot);

  // Written straight into the fields: "destinataire_departement" (first two
  // characters of the consignee's postcode), "suiviimage" (picture of the
  // last tracking event: "conteneur_pasdetraces" without one,
  // "conteneur_livré" for LIVCFM, "conteneur_livraisonencours" for any
  // other six-letter code ending in CFM, "conteneur_livraisonpb" otherwise)
  // and "poidsDeclareConstateEnKg" ("Déclaré à <kg>", then ", constaté à
  // <kg>" once a weight was observed: "poidsconstate" not null, or without
  // that field "poidsconstateenkg" not null). Sends nothing.
  void CreeChampsCalcules() override;
  // Field "numero".
  std::wstring Label() const override;
  // The empty text.
  std::wstring NomType() const override;

 private:
  // The oldest note of the batch with this parcel's sender, frozen
  // addresses and flow that can take one more parcel, loaded; none when
  // there is none.
  boost::shared_ptr<lv> chercheLvOuverte(std::wstring const& numerolot) const;
};

}  // namespace zyl::dossan
