// A consignment note of the depot: its fields are the columns of the view
// "vuelv" when a list loads it, or the fields a creator sets on a new note.
// A stored note is never rewritten as a whole (update and erase are
// Objet's, which do nothing); insert creates a new one.
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zyl/dossan/tournee.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"
#include "zyl/money.h"
#include "zyl/time.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class VueCSV;
}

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
  // execution, which the connector runs in a transaction of its own:
  //   SET CONSTRAINTS <both valuation triggers> DEFERRED;
  //   INSERT INTO lv(...) VALUES(...);      (genereInsert)
  //   one INSERT INTO conteneur per parcel of the detail lines, the first
  //   parcel of a line taking the remainder of the weight's split;
  //   the order reference ("reference", when not empty);
  //   the invoice line ("valeur_tarif", as hundredths, when not 0);
  //   CALL cloture('<numerolot>') when "numerolot" is present.
  // Refused by anything in it (the deferred valuation included, at the
  // transaction's COMMIT), the script leaves no row; the frozen rows stay.
  // Inside a framework transaction it throws except::BDException ("Une
  // transaction est déjà en cours") before sending anything, since the
  // deferred checks would wait for the caller's commit, unless the caller
  // isolated a piece of work in it (Sgbd::DebutIsolement, a row of an
  // imported file): the script then ends by setting both triggers
  // IMMEDIATE, so that their checks run there and a refusal fails that
  // piece. The note's key is not read back. Gives 0.
  int insert() override;

  // "INSERT INTO <table>(<keys, in the map's order>) VALUES(<values>);":
  // booleans as the connection's literal, date-times (local times of the
  // program) with their zone, every other value as its SQL literal.
  static std::wstring genereInsert(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& table,
                                   std::map<std::wstring, Variant> valeurs);

  // Numbers, batches and closing. A batch is the notes sharing one
  // "numerolot", drawn from the database counter 'J'; note numbers come
  // from counter 'L'. Texts are escaped by the connection.
  //
  // A new batch or note number ("SELECT nextnumero('J'|'L') AS numero;"),
  // or the empty text unless the database answers exactly one row.
  static std::wstring nextNumeroLot(boost::shared_ptr<bd::Sgbd> const& base);
  static std::wstring nextNumero(boost::shared_ptr<bd::Sgbd> const& base);
  // A note has exactly this number.
  static bool numeroExiste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numero);
  // The notes of exactly this number, loaded from "vuelv".
  static std::vector<boost::shared_ptr<lv>> Cherche(boost::shared_ptr<bd::Sgbd> const& base,
                                                    std::wstring const& numero);
  // The note numbers of the batch, each once.
  static std::set<std::wstring> numerolot2numeros(boost::shared_ptr<bd::Sgbd> const& base,
                                                  std::wstring const& numerolot);
  // The senders of the notes closed between both bounds, both included (a
  // null bound matches nothing).
  static std::set<int> idsExpediteurEntreDeuxDates(boost::shared_ptr<bd::Sgbd> const& base, datetime const& debut,
                                                   datetime const& fin);
  // Closes every note of the batch at that date, or at the server's time
  // for the null date, whether open or closed already.
  static void cloture(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot, datetime date);
  // Announces the complete batch to the database (CALL nouveaulotlv).
  static void nouveaulotlv(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& numerolot);

  // Imports a file of whole notes, one a row, as one new batch. For each
  // row: the sender found by its reference or created (unusable, its
  // reference as password), the frozen delivery and expedition addresses
  // and flow found or created, then ONE script, sent in one execution (so
  // it stands or falls whole): the note, its parcels ("number#weight#"
  // pairs of detailconteneurs), its options ("code#quantity#"), its order
  // references ("#"-separated), a tracking report and CALL nouvelimportlv.
  // A row that fails for any reason is rejected and the next goes on:
  // importees and rejetees grow by one per row, each row's line goes to
  // importes or rejetes; what a rejected row wrote before its script stays
  // (a created sender, frozen rows). After the last row the batch is
  // announced (nouveaulotlv). A missing required column throws
  // except::ZYLException ("Erreur à l'importation") before anything is
  // sent; obs, when given, gets a message and a progress value per row.
  static void importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& importees, int& rejetees,
                      std::wostream& importes, std::wostream& rejetes, observateur* obs);

  // Print selections. A note waits for its printed copy while it is closed
  // and not stamped as printed. Names and numbers are escaped by the
  // connection; sort keys are appended as "\nORDER BY <keys>" when there
  // are any.
  //
  // Cash on delivery: AvecCR keeps the notes with an amount, SansCR those
  // without; IndifferentCR, like any other value, keeps both.
  enum impressionCR : int { IndifferentCR = 0, AvecCR = 1, SansCR = 2 };
  // The notes waiting at a printing depot: those of the senders printed at
  // that depot whose flow prints at the depot ('Dépôt'), of that sender
  // name unless empty, on none of the rounds left out (a note without a
  // round stays), of none of the flows left out, and, when
  // justificationMQ, whose last tracking justification is MQP, MQT or MQD.
  static std::vector<boost::shared_ptr<lv>> ListeAImprimerDepot(boost::shared_ptr<bd::Sgbd> const& base, int depot,
                                                                std::wstring const& nom,
                                                                std::set<std::wstring> tourneesExclues,
                                                                std::set<std::wstring> fluxExclus, impressionCR cr,
                                                                bool const& justificationMQ,
                                                                metier::tri::ClesTri const& tri);
  // The notes waiting on these rounds (by name; no round at all selects the
  // notes whose round name is the empty text), and the notes without a
  // round when sansTournee; whatever the depot or printing place.
  static std::vector<boost::shared_ptr<lv>> ListeAImprimerTournee(boost::shared_ptr<bd::Sgbd> const& base,
                                                                  std::set<std::wstring> tournees, impressionCR cr,
                                                                  bool const& justificationMQ, std::wstring const& nom,
                                                                  bool sansTournee, metier::tri::ClesTri const& tri);
  // Stamps the notes as printed at the server's current time; an empty set
  // sends nothing.
  static void setDateImpressionMaintenant(boost::shared_ptr<bd::Sgbd> const& base, std::set<unsigned int> const& ids);
  // Claims the printing of the notes: stamps those still unprinted, in one
  // statement, and gives their ids. Inside the transaction that prints
  // them, a second run that claims the same notes waits for it and gets
  // none of those it printed; a failed printing rolls the stamps back.
  static std::set<unsigned int> reserveImpression(boost::shared_ptr<bd::Sgbd> const& base,
                                                  std::set<unsigned int> const& ids);
  // The notes of a subcontracting record, from "vuelvsoustraitance", in the
  // order of a ready ORDER BY text (none when empty). A text that is not a
  // sort list throws except::ZYLException before anything is sent.
  static std::vector<boost::shared_ptr<lv>> Liste(boost::shared_ptr<bd::Sgbd> const& base, int idsoustraitance,
                                                  std::wstring const& ordre);
  // The notes of a batch, by the sort keys or else by id.
  static std::vector<boost::shared_ptr<lv>> ListeLot(boost::shared_ptr<bd::Sgbd> const& base,
                                                     std::wstring const& numerolot, metier::tri::ClesTri const& tri);

  // Corrections (lv_corrections.cpp). Each sends one statement on the
  // note's connection (the first note's for a list, whose field "id" gives
  // each note) and changes nothing in memory: a caller that shows the notes
  // reloads them. An empty list sends nothing.
  //
  // The corrected cash on delivery, written in hundredths.
  void modifieContreremboursementcorrige(money montant);
  void modifieMessage(std::wstring const& message);
  void modifieInstructions(std::wstring const& instructions);
  // The notes move to the frozen flow of that label and printing place.
  static void modifieFlux(metier::ListeObjets const& lvs, std::wstring const& libelle,
                          std::wstring const& impression);
  // The notes go on the frozen round of that name and type (their delivery
  // round, or their pickup round for Enlevement); those whose round changes
  // lose their subcontracting, one already on that round keeps it.
  static void modifieTournee(metier::ListeObjets const& lvs, std::wstring const& nom, tournee::Type type);
  // Deletes the notes the depot may delete: those not created by their
  // sender, and those of a sender of type 'Import' or 'Sous traitance'. The
  // others stay, and the caller is not told which.
  static void eraseListe(metier::ListeObjets const& lvs);
  // The automatic valuation of a note, as the database function tells it;
  // switched off, the note is listed in valo.lvexclue.
  static bool valorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv);
  static void setValorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv, bool actif);
  static void razValorisationAutomatique(boost::shared_ptr<bd::Sgbd> const& base, int idlv);

  // Searches (lv_listes.cpp), over the view "vuelv". Texts are escaped by
  // the connection; in the LIKE filters the user's own "%" and "_" stay
  // wildcards. Totals are read first by one aggregate query with the same
  // conditions, which must give exactly one row (else except::ZYLException
  // "Erreur" / "La vue doit contenir une ligne."); a null sum reads as 0.
  // A page size of 0 sends neither LIMIT nor OFFSET.

  // Period filter's cash-on-delivery choice.
  enum FiltreCRVD : int {
    TousCRVD = 0,
    // Only notes with a cash-on-delivery amount or a declared value.
    AvecCRouVD = 1
  };

  // The full filter. Each criterion is inactive at its neutral value: -1
  // for the sender, empty texts, null date-times and times, weights (in kg)
  // of 0 or less, false flags, disputes -1 or 0 (5 is every state, else
  // bits 1, 2 and 4 for states 1, 2 and 3), the creator "Tous", a tracking
  // status outside 0 to 4, an empty set of valuation statuses.
  // Départements are two-digit postcode prefixes separated by '-', '/' or
  // ';'. The outputs get the count, parcels, weight in grams and
  // greenhouse-gas figure of every match; the list is one page.
  static std::vector<boost::shared_ptr<lv>> Liste(
      boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
      long long& poidsTotal, long long& carbonationTotal, int idexpediteur, std::wstring const& flux,
      datetime const& debut, datetime const& fin, time const& heureDebut, time const& heureFin,
      std::wstring const& departementsDestinataire, std::wstring const& departementsExpediteur,
      std::wstring const& expediteur, std::wstring const& destinataire, std::wstring const& numero,
      std::wstring const& tourneeLivraison, std::wstring const& tourneeEnlevement, std::wstring const& ville,
      double poidsMinimal, double poidsMaximal, std::wstring const& marchandise, bool avecCR, bool avecVD,
      bool portdu, int litiges, bool nonImprimees, std::wstring const& createur,
      std::wstring const& conditionsContrat, int statutSuivi, std::set<int> statutsValo,
      std::wstring const& acteur, unsigned long long limite, unsigned long long decalage,
      metier::tri::ClesTri const& tri);
  // The period filter, ordered by id, without totals nor pages: a sender
  // above 0, weights in grams (a negative bound is none), the exact flow, a
  // goods prefix (case kept). A caption not empty comes back on every note
  // as its field "criteres".
  static std::vector<boost::shared_ptr<lv>> Liste(boost::shared_ptr<bd::Sgbd> const& base, datetime const& debut,
                                                  datetime const& fin, int idexpediteur, int poidsMinimal,
                                                  int poidsMaximal, std::wstring const& flux,
                                                  std::wstring const& marchandise, FiltreCRVD crvd,
                                                  std::wstring const& criteres);
  // The notes whose number, outside reference or one parcel's number holds
  // the text, case ignored.
  static std::vector<boost::shared_ptr<lv>> Liste(boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv,
                                                  unsigned long long& nbConteneurs, long long& poidsTotal,
                                                  std::wstring const& recherche, unsigned long long limite,
                                                  unsigned long long decalage, metier::tri::ClesTri const& tri);
  // The rows of the database's delay function (notes closed in the period,
  // of the sender idexpediteur or of all for 0 or less, against the delay
  // kind), each a note with its "etatdelaislivraison": 1 on time, 0 late,
  // 2 under way.
  static std::vector<boost::shared_ptr<lv>> Liste(
      boost::shared_ptr<bd::Sgbd> const& base, unsigned long long& nbLv, unsigned long long& nbConteneurs,
      unsigned long long& poidsTotal, unsigned long long& nbDansLesDelais, unsigned long long& nbEnRetard,
      unsigned long long& nbEnCours, datetime const& debut, datetime const& fin, int idexpediteur,
      std::wstring const& delai, unsigned long long limite, unsigned long long decalage,
      metier::tri::ClesTri const& tri);
  // The first column of every row of the query, as text (null as the empty
  // text), each once. The statement runs as it is given: only the library's
  // own statements and the program's fixed ones, never outside input.
  static std::set<std::wstring> Liste(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& requete);
  // Distinct texts used by one sender, for choice lists.
  static std::set<std::wstring> ListeInstructions(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);
  static std::set<std::wstring> ListeMarchandises(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);
  // Labels of the frozen flows of the notes closed in the period.
  static std::set<std::wstring> ListeFluxStatiques(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                                                   datetime const& debut, datetime const& fin);
  static std::set<std::wstring> ListeFlux(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);
  // Of every sender for -1.
  static std::set<std::wstring> ListeDistinctConditionsContrat(boost::shared_ptr<bd::Sgbd> const& base,
                                                               int idexpediteur);
  static std::set<std::wstring> ListeDerniereTraceActeur(boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur);

  // The parcel lines of a note being created, filled by its creator.
  std::vector<detailconteneur> detailconteneurs;

 private:
  // The id of the frozen address of the fields prefix + reference, nom...,
  // stored in the field nomId unless it already holds one.
  void fixeAdresse(std::wstring const& nomId, std::wstring const& prefixe);
};

// Customer orders: the references that the note creation stores.
class commande {
 public:
  commande() = delete;

  // The number of a note carrying the reference (the first row the
  // database gives when several do) into numero, and true; false with
  // numero unchanged when none does.
  static bool numeroLV(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& reference, std::wstring& numero);
};

}  // namespace zyl::dossan
