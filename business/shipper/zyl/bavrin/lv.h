// The consignment note (lettre de voiture) as the logged-in sender sees it:
// a row of the view "vuelv" when loaded, or a note its caller prepares for
// insert.
//
// Loading (Charge, through the list loader) gives the money fields their
// type (valeurdeclaree, contreremboursement, contreremboursementdeclare,
// and contreremboursementcorrige when it has a value; a null amount reads
// as 0) and computes the display fields:
//   poidstotalenkg, poidstotalconstateenkg, poidstotaldeclareenkg
//       the weights in grams as kilogram texts
//   destinataire_departement   first two characters of the postal code
//   initialecreateur           first character of "createur"
//   suiviimage                 "statutsuivi" + the tracking status
//   ges                        "1,500 kgCo2" from 1500 g, "999 gCo2",
//                              empty when unknown
//   contreremboursementdeclare_barre   8 blanks + the declared amount when
//                              a corrected amount exists, else empty
//   contreremboursementcorrige_existe  whether one exists
//   client_nom, client_codepostal, client_ville   the sender's for a pickup
//                              request (flow exactly "Enlèvement"), the
//                              consignee's otherwise
//
// insert groups the prepared note's parcels onto an open note of the same
// sender, planned closing date, frozen addresses, flow, payment mode and
// option codes that has room for them under the sender's parcel limit
// (0 or none: no limit; negative: never room), the fullest first; otherwise
// it creates a note. The note found is locked (FOR UPDATE) until the
// caller's transaction ends, so a closing cannot take it meanwhile. Every
// text is escaped once; the sender is the sender filter (session.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "zyl/metier/Objet.h"

namespace zyl::bavrin {

class lv : public metier::Objet {
 public:
  // One line of identical parcels of a note to insert.
  struct ligneColis {
    std::wstring marchandise;
    std::wstring operateur;  // may be empty
    std::wstring tag;        // may be empty
    std::wstring numero;     // may be empty; written only for a note of one line
    int nombre = 0;          // parcels of the line
    int poids = 0;           // total declared weight of the line, in grams
  };

  lv(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~lv() override;

  // Filled by the caller of insert; empty on loaded notes.
  std::vector<ligneColis> colis;
  std::set<std::wstring> references;
  std::set<std::wstring> options;

  void setReferences(std::set<std::wstring> const& valeurs) { references = valeurs; }
  void setOptions(std::set<std::wstring> const& valeurs) { options = valeurs; }

  // Field "id", truncated to 32 bits; 0 without one (logged as missing).
  int Cle() const override;
  void FixeTypeReels() override;
  void CreeChampsCalcules() override;
  // Field "numero".
  std::wstring Label() const override;
  // "lv".
  std::wstring NomType() const override;

  // Inserts the prepared note, grouping it when it can (above); returns the
  // key of the note that received the parcels (0 only when the new note's
  // key cannot be read back). Fields read:
  //   idadresseexpedition / idadressedestination: frozen address keys; 0 or
  //     missing: frozen from the twelve expediteur_* / destinataire_* texts
  //     (reference, nom, ligne1..ligne4, codepostal, ville, pays, tag,
  //     telephone, libelle);
  //   idflux: a "fluxstatique" key; 0 or missing: from flux_libelle and
  //     flux_impression;
  //   identifiantcommande: order references joined by "#", added (trimmed,
  //     cut to the column, each once) to `references`;
  //   dateclotureprevue: the planned closing date, a date-time or its text
  //     (DD/MM/YYYY...); missing: grouped only onto due notes, and a new
  //     note gets the database's default (today);
  //   portdu; contreremboursement and valeurdeclaree (money; missing: 0);
  //   message, instructions (filled on a grouped note only where empty).
  // Nothing else of the object changes. Opens no transaction: the caller's,
  // if any, covers the lookups and the final script, which is one call.
  // Errors of the connection pass through; nothing is undone here.
  int insert() override;

  // The key of the static flow of that name and print setting (plain
  // texts), inserted first when there is none. Throws except::ZYLException
  // ("Erreur", "Flux statique introuvable après insertion") should the row
  // still be missing.
  static int idFluxStatique(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& libelle,
                            std::wstring const& impression);
};

}  // namespace zyl::bavrin
