// What the two CSV imports of the depot add to the suite's import frame
// (zyl/importcsv.h): the widths every depot import asks, the file's batch
// number, the settings of "depot_import.xml", the checks and frozen copies
// of the addresses, the frozen flow and the sender found or created by its
// reference.
//
// Addresses are checked against the city list of their country or, for
// French addresses when "utiliseBAN" is 1, through the address web
// service; a city or first line that matches nothing is logged and kept.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/Parametre.h"
#include "zyl/importcsv.h"
#include "zyl/metier/adresses.h"

namespace zyl::dossan {
class expediteur;
}

namespace zyl::dossan::importdepot {

// Whose address a check concerns: the log lines name it.
enum class Partie { Expediteur, Destinataire };

// The twelve texts of a frozen address but its tag (always empty), plain.
using Adresse = metier::adresses::Textes;
using HachageAdresse = metier::adresses::HachageTextes;

// What a row needs of its sender: its key, its parcel limit per note (0:
// none), its name and its stored address, which fills what the row leaves
// empty.
struct ExpediteurConnu {
  int id = 0;
  long long limitecolis = 0;
  std::wstring nomcomplet, ligne1, ligne2, ligne3, ligne4, codepostal, ville, pays, telfixe, libelle;
};

// What the depot imports keep for the run on one connection: senders by
// the reference as read, frozen addresses by the texts of the row (before
// the first line is normalised or cut), frozen flows by their label.
struct MemoireDepot {
  importcsv::MemoireDesCles<std::wstring, ExpediteurConnu> expediteurs;
  importcsv::MemoireDesCles<Adresse, int, HachageAdresse> adresses;
  importcsv::MemoireDesCles<std::wstring, int> flux;
};

// Whether the table (a fixed name) holds the row of that key: after a
// failed write whose key was drawn beforehand, it tells a write that a
// first send stored, its answer lost, from one never stored. False when the
// question itself fails.
bool existe(bd::Sgbd const& base, wchar_t const* table, int id);

class ImportDepot : public importcsv::Import {
 public:
  // The frame's checks of the required columns (nothing sent before), the
  // widths (the common keys and those given), then the batch number.
  // suffixe ends the log lines of failed checks.
  ImportDepot(boost::shared_ptr<bd::Sgbd> base, bd::VueCSV const& vue, std::vector<std::wstring> const& obligatoires,
              importcsv::Largeurs::Table const& largeursEnPlus, std::wstring suffixe);

  // Reads "utiliseBAN" from "depot_import.xml" in the configuration
  // folder, which becomes the process's open parameter file. Only the
  // number 1 turns it on.
  void litReglages();

  std::wstring const& numeroLot() const { return numeroLot_; }
  bool utiliseBAN() const { return utiliseBAN_; }

  // The country of a column: cut to "pays", lower-cased; "fr" without it.
  std::wstring pays(std::wstring const& colonne) const;
  // Loads the city list of the country, unless the web service checks it.
  // A country that is no plain two- or three-letter code loads no file.
  void chargeVilles(std::wstring const& pays) const;
  // Checks (and may correct) a city and postcode; logs a failure.
  void verifieVille(Partie partie, std::wstring const& pays, std::wstring& codepostal, std::wstring& ville) const;
  // Checks (and may correct) a non-empty French first line through the web
  // service when it is in use; logs a failure.
  void verifieLigne1(Partie partie, std::wstring const& pays, std::wstring& ligne1, std::wstring const& ville,
                     std::wstring const& codepostal) const;
  // The id of the frozen copy of the address (texts escaped here).
  int adresseFigee(Adresse const& adresse) const;
  // The id of the frozen flow of the row: column "flux", else "Import
  // transporteur", printed at "Dépôt".
  int flux() const;
  // The label of that flow.
  std::wstring libelleFlux() const;

  // The same as adresseFigee and flux, with the texts sent as values in
  // one statement that inserts the row when absent and gives its key.
  int adresseFigeeParValeurs(Adresse const& adresse) const;
  int fluxParValeurs(std::wstring const& libelle) const;
  MemoireDepot& memoire() const;

  // For a row that runs alone: the sender, frozen address or flow as the
  // run keeps it, else found or made now; what was found or made is kept
  // by the run when the row is stored (aRetenir.retiens()).
  using ARetenir = importcsv::ARetenir;
  ExpediteurConnu expediteurDuRun(std::wstring const& reference, std::function<std::wstring(expediteur&)> const& cree,
                                  ARetenir& aRetenir) const;
  int adresseDuRun(Adresse const& adresse, ARetenir& aRetenir) const;
  int fluxDuRun(std::wstring const& libelle, ARetenir& aRetenir) const;

  // The sender of that reference. An empty or blank reference rejects the
  // row before any lookup. Only when the lookup says no sender has it, the
  // reference is locked until the end of the transaction (so that two
  // imports make one sender), looked up again (without a second ERREUR
  // line: the first lookup's "L'expéditeur de référence … n'existe pas" is
  // the sender's one line), and a new sender filled by cree (which gives
  // the reference it stored) is inserted and looked up.
  // Without an open transaction nothing more is sent after the lookup: a
  // reference no sender has throws except::ZYLException naming the
  // reference and the missing transaction. Any other failure passes out.
  boost::shared_ptr<expediteur> expediteurDeReference(std::wstring const& reference,
                                                      std::function<std::wstring(expediteur&)> const& cree) const;
  // What the rows of a file may create: the references of senders (as the
  // rows look them up), the reference and name of each frozen address, the
  // labels of frozen flows.
  struct Reservations {
    std::set<std::wstring> expediteurs;
    std::set<std::pair<std::wstring, std::wstring>> adresses;
    std::set<std::wstring> flux;
  };
  // Inside the file's transaction, before its first row: the locks of what
  // its rows may create, taken at once in the order of their keys and held
  // to the commit. Another file that needs one of them waits for this one
  // before its own first row, holding none that this one waits for: two
  // imports whose files name two new senders, frozen addresses or flows in
  // opposite orders queue instead of deadlocking (an insertion waits for
  // the other file's uncommitted row of the same texts). Locked: the
  // references no sender has; the lock of every frozen address the rows
  // name, new or not, by its reference and name in 1,024 shares (its other
  // texts are only known once the row is checked and its sender found),
  // which two files naming one of them, or one of a share, wait for; the
  // flows that do not exist. The addresses' and flows' locks are those of
  // zyl/metier/creations.h, which the shipper's import takes too: its files
  // and these queue alike. Each insertion takes its lock again (without
  // waiting, when held). expediteur adds the row's sender and shipping
  // address; the consignee and flow are added here. A row that cannot be
  // read is passed over without a word: it is refused in its turn. Nothing
  // outside a transaction.
  void reserve(std::function<void(Reservations&)> const& expediteur) const;
  // The consignee's reference and name, as the row's frozen address keeps
  // them.
  std::wstring referenceDestinataire() const;
  std::wstring nomDestinataire() const;
  // The same, as the run keeps it.
  ExpediteurConnu expediteurConnu(std::wstring const& reference,
                                  std::function<std::wstring(expediteur&)> const& cree) const;

 private:
  std::wstring suffixe_;
  std::wstring numeroLot_;
  mutable std::optional<int> largeurLigne1_;
  bool utiliseBAN_ = false;
};

}  // namespace zyl::dossan::importdepot
