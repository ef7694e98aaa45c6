// Holding back log lines for a caller that learns only afterwards what a
// piece of work should have said.
//
// While a RetenueLog lives, the lines its thread writes to the log (those
// at or above the minimum level) are held, in order and with the time they
// were written at, instead of being written; at its end those still held
// are written, into the holding around it when there is one. The run of a
// sort order that the server refuses gives way so to one line of its
// caller's, where the connector and the exception wrote theirs. A piece of
// work done ahead of its turn (an import's address checks, made before its
// first row) takes its lines away instead, to write them again in its turn.
// Other threads write as usual.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "zyl/log.h"

namespace zyl {

class RetenueLog {
 public:
  RetenueLog();
  ~RetenueLog();
  RetenueLog(RetenueLog const&) = delete;
  RetenueLog& operator=(RetenueLog const&) = delete;

  // Drops the lines held so far at level Erreur and above.
  void ecarteErreurs();
  // Drops those of them that hold the text (the lines of one failure, all
  // quoting its reason), keeping the others.
  void ecarteErreurs(std::wstring const& contenant);

  // A message of the log: its level and its text, without the time.
  using Message = std::pair<log::Niveau, std::wstring>;
  // Takes the lines held so far away, as messages: none of them is written
  // at the end of the holding. log::journalise writes them again.
  std::vector<Message> preleve();

 private:
  friend class log;
  struct Ligne {
    log::Niveau niveau;
    std::wstring texte;
    // The message alone, without the time and the level.
    std::wstring message;
  };
  std::vector<Ligne> lignes_;
  RetenueLog* englobante_;
};

}  // namespace zyl
