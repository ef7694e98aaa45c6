// The logged-in sender of the shipper side, and the login check.
//
// The library never keeps the sender's id: every statement that reads or
// writes the sender's own rows names it by the sender filter, the SQL call
// idexpediteur('<login>', '<digest>') built from section "connexion" of
// "chargeur.xml" (keys "login", in clear, and "motdepasse", enciphered by
// the parameter cipher). The digest is secrets::empreinteMotDePasse of the
// password: only those 32 hexadecimal digits reach SQL, never the password
// nor the salt, and the connector masks them in whatever it logs.
//
// The filter is built again for every statement through the process's one
// open parameter file (params::Parametres), so a change of the login made
// through it counts at once, saved or not; building it makes "chargeur.xml"
// the open file. A missing file or key reads as empty text (the parameter
// file logs a warning per key): the filter then matches no sender. A file
// that cannot be read passes its exception on.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

namespace zyl::bd {
class Sgbd;
}

namespace zyl::bavrin {

class session {
 public:
  // The process-wide session, made at the first call and never destroyed.
  static session& instance();

  // The sender filter text: idexpediteur('<login escaped>', '<digest>').
  std::wstring sqlIdExpediteur() const;

  session(session const&) = delete;
  session& operator=(session const&) = delete;

 private:
  session() = default;
};

// Whether the database accepts this login and clear password: the query
//   SELECT idexpediteur('<login>', '<digest>', '<versions>');
// answers exactly one row. The versions text names the files of the shipper
// module, of this library and of the host, in that order:
//   "chargeur : <v> bavrin : <v> Pintral : <v>"
// from "chargeur.so" in the folder "modules", "libbavrin.so" and "pintral"
// in the folder "binaires" (empty for a file without a version record); the
// database journals it with each accepted login.
// Never throws: any failure (a lost or closed connection, a refused query)
// answers false; the framework's exceptions have logged themselves.
bool connexionOK(boost::shared_ptr<bd::Sgbd> const& base, std::wstring const& login, std::wstring const& motDePasse);

}  // namespace zyl::bavrin
