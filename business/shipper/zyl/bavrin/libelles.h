// The per-sender text lists edited as a whole by the profile form: the
// goods descriptions ("marchandise"), delivery instructions
// ("instructions") and operator names ("operateur") of one sender, one row
// per text and sender (columns libelle and idexpediteur).
//
// A list in memory is a std::set: texts in code-unit order, each once,
// letter case significant. The table name must be one of the three above;
// any other throws except::ZYLException ("Erreur", "Table non autorisée : "
// + name) before anything is sent. Errors of the connection pass through.
#pragma once

#include <set>
#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin {

// The sender's texts of the table.
std::set<std::wstring> readStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base,
                                   int idexpediteur);

// Makes the sender's rows of the table hold exactly `valeurs`. An empty set
// deletes them all in one statement, outside any transaction of its own.
// Otherwise the stored texts are read, then in one transaction of its own
// each missing text is inserted and each text no longer wanted deleted (one
// statement each, insertions first); texts on both sides cost nothing. A
// transaction already open on the connection makes it fail before any
// change; a failing statement rolls the transaction back before its error
// passes on.
void writeStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base, int idexpediteur,
                  std::set<std::wstring> const& valeurs);

// The width of the table's column "libelle" (the connection's default for a
// table it does not know).
int maxLengthStrings(std::wstring const& table, boost::shared_ptr<bd::Sgbd> const& base);

}  // namespace zyl::bavrin
