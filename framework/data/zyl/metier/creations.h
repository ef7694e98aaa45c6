// What two import files may both create in the tables the shipper's and the
// depot's imports share: frozen addresses (table "adressestatique") and
// frozen flows ("fluxstatique"), each inserted by a row that meets it when
// it does not exist yet. A row that inserts one another file inserted and
// has not committed waits for that file; two files inserting two of them in
// opposite orders would each wait for the other ("deadlock detected").
//
// So a file takes, inside its transaction and before its first row, the
// locks of what its rows may create (verrouille), in the order of their
// keys, held to its commit, and each insertion takes its lock again, which
// does not wait where the file holds it. Another file that needs one of
// them waits for the first before its own first row, holding none that the
// first waits for: the files queue instead of deadlocking. What exists is
// only read and never waited for.
//
// The locks, pg_advisory_xact_lock(space, key), the same for every import:
//   - a frozen address: space hashtext('adressestatique'), key
//     hashtext(reference || E'\x1f' || name) & 1023, by its reference and
//     name, in 1,024 shares (a file holds at most that many locks; two
//     files of new addresses in one share queue, a consignee's new street
//     and its others included);
//   - a frozen flow: space hashtext('fluxstatique'), key hashtext(label),
//     whatever its printing.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zyl/bd/Parametre.h"
#include "zyl/metier/adresses.h"

namespace zyl::bd {
class Sgbd;
}

namespace zyl::metier::creations {

// SQL: the call that takes the lock of the frozen address of that reference
// and name, two SQL expressions of type text ("$1::text", "a.r").
std::wstring verrouAdresse(std::wstring const& reference, std::wstring const& nom);
// SQL: the same lock taken only when no other transaction holds it, without
// waiting (pg_try_advisory_xact_lock): an expression of type boolean, true
// when held (already by this transaction included).
std::wstring essaiVerrouAdresse(std::wstring const& reference, std::wstring const& nom);
// SQL: the call that takes the lock of the frozen flow of that label.
std::wstring verrouFlux(std::wstring const& libelle);
// SQL: the condition that no frozen flow has that label and printing (an
// expression of type impression, or text).
std::wstring fluxAbsent(std::wstring const& libelle, std::wstring const& impression);

// What the rows of a file may create.
struct Creations {
  using ReferenceNom = std::pair<std::wstring, std::wstring>;
  // Frozen addresses by reference and name, locked whether one of them
  // exists or not (the depot's imports, whose rows may ship from the stored
  // address of a sender they create).
  std::set<ReferenceNom> adresses;
  // Frozen addresses, every text as their rows will store them (the
  // shipper's import, which knows them before its first row), locked by
  // their reference and name only while no frozen address holds all those
  // texts: an existing one never makes two files wait, and a new one of a
  // known reference and name (a consignee's new street) is locked as any
  // other new one.
  std::vector<adresses::Textes> adressesFigees;
  // Frozen flows, label and printing as the file gives them, locked while
  // none of that label and printing exists.
  std::set<std::pair<std::wstring, std::wstring>> flux;
};

// Inside the file's transaction, before its first row: the locks of what
// it may create, asked in one statement and taken in one script, in the
// order of their keys. Nothing outside a transaction (the lock would end
// with its statement).
void verrouille(bd::Sgbd const& base, Creations const& creations);

// The id of the frozen flow of that label and printing, inserted when it
// does not exist, inside a transaction under the flow's lock, in one
// statement (a second one finds the flow another file committed while the
// first waited for its lock). A printing that is none of the type's values
// fails as the server refuses it. Throws except::ZYLException ("Erreur",
// "Flux figé introuvable après insertion") when no statement finds it.
int idFlux(bd::Sgbd const& base, std::wstring const& libelle, std::wstring const& impression);

// The key a statement that inserts a row when absent and gives its key
// (insertion) returns, or, when it returns none (another transaction
// inserted the row meanwhile and committed while the statement waited, which
// its older snapshot does not see), the key a new statement (recherche)
// finds; both take valeurs. Throws except::ZYLException ("Erreur",
// introuvable) when neither gives one.
int cleInseree(bd::Sgbd const& base, std::wstring const& insertion, std::wstring const& recherche,
               bd::Parametres const& valeurs, std::wstring const& introuvable);

}  // namespace zyl::metier::creations
