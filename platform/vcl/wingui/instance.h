// Window names shared between the processes of one user: a program that
// holds a name (the class of one of its top-level windows) can be found by
// another and asked to come to the front.
//
// Names are compared ignoring case; two names that differ otherwise never
// share a file. A name is a per-user lock file plus a local socket, in
// $XDG_RUNTIME_DIR/zyl (else /tmp/zyl-<uid>), a folder that only the user
// may enter. The lock is held for as long as the name is, so a process
// that dies (even by SIGKILL) frees it at once; the socket only carries
// requests, accepted from processes of the same user. This part uses no Qt.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zylwin {

class NomPartage {
 public:
  // Takes the name for this process; null when another process holds it.
  // Throws vcl::Exception when the folder or the socket cannot be made.
  static std::unique_ptr<NomPartage> Prends(const std::wstring& nom);
  // Frees the name.
  ~NomPartage();
  NomPartage(const NomPartage&) = delete;
  NomPartage& operator=(const NomPartage&) = delete;

  const std::wstring& Nom() const { return nom_; }
  // The listening socket (non-blocking), to watch for requests.
  int Ecoute() const { return ecoute_; }
  // Takes the pending connections and reads, never waiting, what their
  // peers sent; returns the requests complete so far (a line each). Peers
  // of another user are refused; one still silent after two seconds, or
  // the oldest of more than 16 waiting, is dropped: a silent client never
  // holds the owner's event loop up.
  std::vector<std::string> Traite();
  // Whether connections wait for the rest of their request (Traite should
  // then be called again shortly).
  bool EnAttente() const { return !clients_.empty(); }

 private:
  struct Client;
  NomPartage(std::wstring nom, int verrou, int ecoute, std::filesystem::path socket);
  std::vector<Client> clients_;
  std::wstring nom_;
  int verrou_;
  int ecoute_;
  std::filesystem::path socket_;
};

// Whether another process holds the name.
bool NomPrisAilleurs(const std::wstring& nom);
// Sends a request (one line) to the process holding the name; false when
// nobody holds it or it cannot be reached.
bool EnvoieAuDetenteur(const std::wstring& nom, const std::string& requete);
// The folder of the names (created with mode 0700 when missing); throws
// vcl::Exception when it exists but is not the user's own private folder.
std::filesystem::path DossierNoms();

}  // namespace zylwin
