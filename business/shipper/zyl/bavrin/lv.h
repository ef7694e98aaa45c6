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
//
// The static operations list, search, close and change notes. Those that
// take a list of notes read only their fields "id" (and, for the closing,
// "idflux" and "idadresseexpedition") as whole numbers: a value that is not
// one throws except::VariantException before anything is sent. An empty
// list sends nothing. None opens a transaction or catches anything, but
// relacheCloture, which never throws.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zyl/datetime.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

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

  // --- Lists -----------------------------------------------------------------
  // Which open notes ListeEnCours gives: all, or those due (planned closing
  // date not later than now). Any value but ACloturer counts as Toutes.
  enum class StatutLvEnCours : int { Toutes = 0, ACloturer = 1 };
  // Which notes' flows ListeFlux gives. Any value but EnCours counts as
  // Toutes.
  enum class StatutLv : int { Toutes = 0, EnCours = 1 };

  // The sender's open notes: of that flow (exact label) when one is given;
  // whose consignee postal code begins with codePostal; whose consignee name
  // or reference holds texte, case ignored ("%" and "_" stay wildcards);
  // sorted by tri when it has keys.
  static metier::ListeObjets ListeEnCours(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& flux,
                                          std::wstring const& codePostal, std::wstring const& texte,
                                          StatutLvEnCours const& statut, metier::tri::ClesTri const& tri);
  // The labels of the flows of the sender's notes, each once.
  static std::set<std::wstring> ListeFlux(boost::shared_ptr<bd::Sgbd> const& base, StatutLv const& statut);
  // The sender's notes of one flow closed in one second (a row of the print
  // journal), by consignee name; none for the null date-time.
  static metier::ListeObjets Liste(boost::shared_ptr<bd::Sgbd> const& base, int idflux, datetime const& dateCloture);
  // The sender's latest note of flow "Enlèvement", open or closed: none or
  // one.
  static metier::ListeObjets DerniereDemandeEnlevement(boost::shared_ptr<bd::Sgbd> const& base);
  // The note of that id, whichever sender's it is: none or one.
  static metier::ListeObjets Cherche(boost::shared_ptr<bd::Sgbd> const& base, int id);
  // Replaces the notes by fresh copies of those that are closed, each once,
  // sorted by ordre, a sort list ("poidstotal DESC, numero"); empty: by
  // consignee department, then heaviest first. An ordre that is not a sort
  // list throws except::ZYLException ("Erreur", "Clé de tri invalide : ...")
  // before anything is sent. On failure lvs is left as it was. Any closed
  // note of lvs comes back, whoever closed it: after a closing, give it
  // only the notes that closing closed (BilanCloture::cloturees).
  static void rechargeCloturees(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets& lvs,
                                std::wstring const& ordre);

  // --- Search of closed notes --------------------------------------------------
  // One page of the sender's closed notes matching every given criterion
  // (an empty text, a null bound of the period, a weight of 0 or less, a
  // false box leave theirs out), sorted by tri, with the totals of the whole
  // match in nbLv, nbConteneurs and poidsTotal (grams):
  //   flux          the flow's label, exactly
  //   destinataire  in the consignee's reference or name, case ignored
  //   reference     in an order reference of the note or its number
  //   expediteur    in the sending entity's name
  //   marchandise   in the goods
  //   debut, fin    closed between them, both included
  //   ville         in the consignee's city or postal code
  //   departements  consignee departments separated by "-", "/" or ";"
  //   poidsMinimal, poidsMaximal   total weight bounds in kilograms
  //   avecCR, avecVD   with cash on delivery, with a declared value
  //   limite        page size (0: everything); decalage: notes skipped
  // "%" and "_" in the texts stay wildcards. The totals query must give one
  // row, else except::ZYLException ("Erreur", "La vue doit contenir une
  // ligne."), the totals untouched.
  static metier::ListeObjets ListeCloturees(
      boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
      unsigned long long& poidsTotal, std::wstring const& flux, std::wstring const& destinataire,
      std::wstring const& reference, std::wstring const& expediteur, std::wstring const& marchandise,
      datetime const& debut, datetime const& fin, std::wstring const& ville, std::wstring const& departements,
      double poidsMinimal, double poidsMaximal, bool avecCR, bool avecVD, unsigned long long limite,
      unsigned long long decalage, metier::tri::ClesTri const& tri);

  // --- Closing and state changes -------------------------------------------------
  // Who hands on the notes a closing closes (their DISPOR file, their
  // documents).
  enum class Remise {
    // Nobody: they are closed and that is all (a pickup request closed at
    // once).
    Aucune,
    // The caller, which ends with remiseFaite once they are handed on.
    ParLAppelant,
  };
  // What one closing did with its selection, by note id.
  struct BilanCloture {
    // The notes this closing closed: those its caller sends and prints.
    std::set<long long> cloturees;
    // The sender's notes of the selection it found closed already (by
    // another workstation or window since the list was read): left alone.
    std::set<long long> dejaCloturees;
    // With Remise::ParLAppelant, the closing's mark on the notes it closed
    // (0 when it closed none): they keep it, and this connection's session
    // holds it, until remiseFaite; a session that ends first (its link
    // lost, its program stopped) leaves them to the next closing
    // (cloturesARemettre).
    long long jeton = 0;
  };
  // Closes the sender's selected notes that are open and due (planned date
  // before now), all at one time (the script's NOW()), in one request, on
  // the first note's connection. The notes are locked first, by ascending
  // id, so that two closings of overlapping selections wait for each other
  // instead of locking each other out. Each group of one flow and one
  // sending address, in that order, gets a batch number of series "J" and a
  // call of the procedure "cloture" with it, only when it closed notes.
  // Notes already closed keep their date and batch. The ids come from the
  // statements that closed the notes, never from a later read, so a note
  // another session closed meanwhile is never among them. Notes of the
  // selection left open (not due) are in neither set.
  //
  // Each wait for a note another session holds lasts at most the setting
  // "zyl.attente_cloture" (30 seconds when unset); past it nothing is
  // closed and except::ZYLException ("Clôture") names who holds them: "Un
  // import de fichier de cet expéditeur est en cours et retient ces lettres
  // de voiture : réessayez la clôture une fois l'import terminé." when an
  // import of the sender runs (attente.h), else "Un autre poste retient ces
  // lettres de voiture (son lien avec le serveur est peut-être coupé) :
  // réessayez la clôture dans quelques minutes.".
  //
  // With Remise::ParLAppelant the notes closed carry the closing's mark
  // (and no file yet): a request sent again on a renewed link after its
  // answer was lost (the server had run it) closes nothing more and hands
  // back what the first run closed.
  static BilanCloture cloture(metier::ListeObjets const& lvs, Remise remise = Remise::Aucune);
  // A closing that ended before it handed its notes on: its notes, the
  // DISPOR file it claimed for them and the identity of the folder it
  // claimed it in (empty when it did not get so far).
  struct ClotureLaissee {
    std::set<long long> ids;
    std::wstring fichier;
    std::wstring dossier;
  };
  struct ClotureARemettre {
    // By mark, those this connection's session now holds.
    std::map<long long, ClotureLaissee> prises;
    // The notes of the closings another session of the server holds (a
    // closing running elsewhere, or the session of a cut link that the
    // server still keeps): left to it.
    std::size_t tenuesAilleurs = 0;
  };
  // The sender's notes that earlier closings closed and never handed on
  // (their session ended first), by the closing's mark: this connection's
  // session now holds each of those closings, which no other session held,
  // and hands them on as its own (remiseFaite, or relacheCloture).
  static ClotureARemettre cloturesARemettre(boost::shared_ptr<bd::Sgbd> const& base);
  // What retientCloture found.
  enum class Retenue {
    // The notes no longer wait: nothing is held.
    Non,
    // Held, and the file, if given, recorded.
    Oui,
    // Held, the file refused and nothing recorded: notes of another
    // closing, of any sender, carry a file of that name (in any folder).
    NomDejaUtilise,
  };
  // Whether this connection's session holds the closing of that mark and
  // its notes still wait. A session that does not hold it (its link
  // renewed) waits for it first: for the session it had before to end, or
  // for a closing that took the notes over to hand them on, and then it
  // gives Non and holds nothing. With a file, held, the notes record it as
  // the DISPOR file their closing claimed, with the identity of the folder
  // it was claimed in (`dossier`, dispor::genereDansDossier), in the same
  // request, done (committed) when it returns: a closing that takes them
  // over learns from it whether the file was published. Unless another
  // closing's notes carry that file name already: a DISPOR name goes out
  // once. Safe to send again: the notes of its own closing never refuse a
  // name.
  //
  // Oui says what the session that answered held: when the link was
  // renewed during the request (Sgbd::Renouvellements; its COMMIT's answer
  // lost and asked of the server), that session may be gone, and the
  // closing with it: ask again before relying on it.
  //
  // Every wait (for the session that holds the closing, for the notes
  // while it records the file) lasts at most "zyl.attente_cloture"; past
  // it nothing is recorded and except::ZYLException ("Clôture") names who
  // holds them, as cloture does.
  static Retenue retientCloture(boost::shared_ptr<bd::Sgbd> const& base, long long jeton,
                                std::wstring const& fichier = {}, std::wstring const& dossier = {});
  // The closing's notes are handed on: they lose its mark, and keep the
  // file it recorded (which tells where they went, and keeps its name from
  // serving again), then the session lets the closing go. The clearing is
  // made by the session that holds the closing: one that lost it to a
  // renewed link takes it again first, as retientCloture does. True when
  // this request handed the notes on; false when they carried the mark no
  // more (another closing took them over meanwhile and handed them on:
  // they are its to print). Its waits are bounded as retientCloture's,
  // nothing changed past the bound; a failure leaves the closing held by
  // the session (relacheCloture).
  static bool remiseFaite(boost::shared_ptr<bd::Sgbd> const& base, long long jeton);
  // Lets the closing go without handing its notes on: the next closing
  // takes them. Throws nothing: a lost link lets it go as well.
  static void relacheCloture(boost::shared_ptr<bd::Sgbd> const& base, long long jeton) noexcept;
  // Draws a batch number of series "J"; empty when the database gives none.
  static std::wstring nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base);
  // Stamps the sender's notes as printed now.
  static void imprime(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& lvs);
  // Deletes the sender's notes that are still open, in one statement;
  // returns the ids of those it deleted. The statement runs in the
  // caller's transaction or in one of its own (bd::DansTransaction): a lost
  // answer is the link's error with nothing deleted.
  static std::set<long long> eraseListe(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& lvs);
  // Asks the carrier to delete the sender's closed notes, once per note; the
  // reason is cut to its column's width.
  static void demandeSuppression(boost::shared_ptr<bd::Sgbd> const& base, metier::ListeObjets const& lvs,
                                 std::wstring const& motif);
  // Plans the sender's notes for that date; an unset date (SQL form null)
  // plans them for the start of today, as a note entered without a date.
  static void replanifie(metier::ListeObjets const& lvs, date const& jour);
  // Moves the sender's notes, open or closed, to the static flow of the
  // flow object's "libelle" and "impression" (created when missing), or to
  // the static flow of that id.
  static void changeFlux(metier::ListeObjets const& lvs, boost::shared_ptr<metier::Objet> const& flux);
  static void changeFlux(metier::ListeObjets const& lvs, int idflux);
};

}  // namespace zyl::bavrin
