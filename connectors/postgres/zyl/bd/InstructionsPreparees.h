// The statements prepared on the server in the current session of one
// connection, by their text.
//
// Each text gets a name of its own ("zyl_1", "zyl_2"...), never given twice
// by the same connection, so that a statement the cache forgot but the
// server still holds can never be confused with a new one. A statement is
// kept from the sending of its preparation (the statements after it in the
// same stream use it); one whose preparation failed or never ran is
// forgotten, and prepared again at its next use. The whole cache is
// forgotten when the session ends (a reset of the link, a new connection) or
// discards its statements (DISCARD ALL, DEALLOCATE), and whenever the
// server's process is not the one the statements were prepared in.
#pragma once

#include <string>
#include <unordered_map>

namespace zyl::bd {

class InstructionsPreparees {
 public:
  // The name of the text's statement in the session of the server's
  // process (PQbackendPID), made when absent: creee tells whether it must
  // be prepared (its name is then new).
  std::string const& pour(std::wstring const& sql, int session, bool& creee);
  // The preparation of that name failed or never ran.
  void oublie(std::wstring const& sql, std::string const& nom);
  void oublieTout();
  // Whether a command of that tag discards the session's prepared
  // statements.
  static bool Efface(std::wstring const& commande);

 private:
  std::unordered_map<std::wstring, std::string> preparees_;
  unsigned long long compteur_ = 0;
  int session_ = 0;
};

}  // namespace zyl::bd
