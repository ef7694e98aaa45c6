// The logged-in sender's address book: one entry is a consignee, a party
// (table "tiers") tied to the sender by a "contact" row, with a person
// ("particulier") or a company ("entreprise") row and its addresses
// ("adresse"). Entries are listed from the view "vuecarnet", one row per
// entry with its first address.
//
// Fields: id (the party's key, also the key of its contact and person or
// company rows), idexpediteur, type ("particulier" for a person, any other
// text a company), reference, nomcomplet (composed by the view), telfixe,
// telport, fax, mail, civilite, nom, prenom (person), statut,
// raisonsociale, siren (company), libelle, ligne1 to ligne4, codepostal,
// ville, pays, tag (the first address), and adressecomplete, computed on
// loading:
//   each non-empty line + "\n", then codepostal + " " + ville + " - " +
//   pays + "\n" + tag
//
// insert creates a new entry with its first address in one request of four
// statements keyed by the party's new key (currval of "cle_tiers" on the
// same connection): tiers (reference, and fax, mail, telfixe, telport when
// not empty, the numbers in their French form), adresse (line 1 through
// normaliseLigneAdresse), contact (the logged-in sender), then particulier
// or entreprise, and reads the new key back into the entry's "id" (a
// reference, or a name, may be another entry's too: the key alone finds
// it). update rewrites the party (numbers as typed, empty texts written)
// and the person or company row of the entry's id, never its addresses.
// Neither validates (callers call ValideContraintesMetier first); update
// changes nothing of the object. Each is one request: insert's in a
// transaction of its own (or the caller's), update's one implicit
// transaction outside the caller's. Texts are escaped once.
//
// Every write by key (update, eraseListe) reaches only entries of the
// logged-in sender's book (sender filter, session.h): another sender's keys
// change nothing. Errors of the connection pass through; nothing is caught.
//
// importe fills the book from a CSV exchange file, row by row, each row a
// new entry (see importe below).
#pragma once

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "zyl/metier/ChargeListe.h"
#include "zyl/metier/Objet.h"
#include "zyl/metier/tri/ClesTri.h"

namespace zyl {
class observateur;
}
namespace zyl::bd {
class Lot;
class VueCSV;
}

namespace zyl::bavrin {

class destinataire : public metier::Objet {
 public:
  destinataire(boost::shared_ptr<bd::Sgbd> const& base, bool nouveau);
  ~destinataire() override;

  // Computes adressecomplete after the base's calculated fields.
  void CreeChampsCalcules() override;
  // The first rule broken throws except::ZYLException titled "Exception"
  // (a missing field counts as empty, blanks as text):
  //   reference empty                     "La référence est obligatoire"
  //   type "particulier", nom empty       "Le nom est obligatoire"
  //   other type, raisonsociale empty     "La raisonsociale est obligatoire"
  // and, for a new entry only:
  //   libelle empty     "Le libellé de l'adresse est obligatoire"
  //   ligne1 empty      "La première ligne de l'adresse est obligatoire"
  //   codepostal empty  "Le code postal est obligatoire"
  //   ville empty       "la ville est obligatoire"
  //   pays empty        "Le pays est obligatoire"
  void ValideContraintesMetier() const override;
  // reference + " - " + nomcomplet.
  std::wstring Label() const override;
  // Empty: no generic statement by table name.
  std::wstring NomType() const override;

  // Stores a new entry (above); returns its key, also set as its "id" (0,
  // and the object unchanged, when the connection answers no row).
  int insert() override;
  // Stores the party and the person or company data of a listed entry.
  void update() override;

  // The sender's entries, filtered by exact country and city and by the
  // first two characters of the postal code (empty texts filter nothing),
  // ordered by the keys when there are any.
  static std::vector<boost::shared_ptr<destinataire>> Liste(boost::shared_ptr<bd::Sgbd> const& base,
                                                            metier::tri::ClesTri const& tri,
                                                            std::wstring const& pays, std::wstring const& ville,
                                                            std::wstring const& departement);
  // The distinct cities, or countries, of the sender's book (a missing one
  // as the empty text).
  static std::set<std::wstring> ListeVilles(boost::shared_ptr<bd::Sgbd> const& base);
  static std::set<std::wstring> ListePays(boost::shared_ptr<bd::Sgbd> const& base);
  // Deletes the sender's entries of these keys, with their addresses and
  // person or company rows (the database cascades); nothing is sent for no
  // key.
  static void eraseListe(boost::shared_ptr<bd::Sgbd> const& base, std::set<int> const& cles);

  // "(<names, ", ">) VALUES(<literals, ", ">)": the column and value lists
  // of an insertion, in the map's order, each value in its SQL literal form
  // (a text quoted with its apostrophes doubled, null as "null").
  static std::wstring transformePourInsert(std::map<std::wstring, Variant> const& valeurs);
  // The first address line to store: as it is below 39 characters, the
  // database normaliser's answer from there on, whatever the country; not
  // cut.
  static std::wstring normaliseLigneAdresse(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& ligne);
  // The statements of insert, the values apart from them, with the first
  // line to store as given (normaliseLigneAdresse done): for the imports
  // that send their rows in batches. Nothing is sent.
  void instructionsInsertion(bd::Lot& lot, std::wstring const& ligne1) const;

  // Imports the rows of a CSV view into the sender's book, through insert,
  // without validation nor search of an existing entry.
  //
  // Columns, found by exact name: reference, nom or raisonsociale,
  // codepostal and ville are required (except::ZYLException "Erreur à
  // l'importation", "Le champs obligatoire <...> n'est pas présent", before
  // any row is read); pays (absent: "fr"), type (absent: "entreprise";
  // "particulier" exactly makes a person), prenom, civilite, statut, siren,
  // libelle (absent: "defaut"), ligne1 (absent: "."), ligne2 to ligne4, tag,
  // telfixe, fax, telport and mail are optional. Texts are cut to their
  // columns, except pays, type and civilite.
  //
  // The city of each row is checked before it is stored: a French one
  // (country exactly "fr") by the address web service, which also rewrites
  // line 1; any other against the country's city file in the folder
  // "villes" (loaded into the process's city list; a country that is not
  // two or three letters names no file). A city not matched rejects the
  // row. Line 1 then goes through normaliseLigneAdresse.
  //
  // A row that fails for any reason (city, storage, fewer cells than the
  // header) is rejected: its cells go to the rejection stream as one line,
  // each followed by ";", and nbEchecs grows by one; the reason is in the
  // log. A stored row adds one to nbReussites. Each row is stored or not
  // on its own; no transaction. With an observer, each row reports
  // "Import du destinataire <n> (référence <reference>)" and the progress
  // before it (0 for the first row, never 100).
  //
  // Outside a transaction (a clerk's window), each row waits for rows
  // another session holds at most as long as a clerk's work does
  // (attente.h), then is rejected with the clerk's sentence as its reason:
  // who held what it waited for. Returns the sentence of the first row so
  // rejected, empty when none was.
  static std::wstring importe(boost::shared_ptr<bd::Sgbd> const& base, bd::VueCSV const* vue, int& nbReussites,
                              int& nbEchecs, std::wostream& fluxEchecs, observateur* obs);
};

}  // namespace zyl::bavrin
