/*
 * Gives each statement text a name of the form "zyl_<n>", prepared on one server session. A new
 * session id clears the map, while the counter keeps rising.
 */
#include "zyl/bd/InstructionsPreparees.h"

namespace zyl::bd {

std::string const& InstructionsPreparees::pour(std::wstring const& sql, int session, bool& creee) {
  if (session != session_) {
    preparees_.clear();
    session_ = session;
  }
  auto [place, nouvelle] = preparees_.try_emplace(sql);
  creee = nouvelle;
  if (nouvelle) place->second = "zyl_" + std::to_string(++compteur_);
  return place->second;
}

void InstructionsPreparees::oublie(std::wstring const& sql, std::string const& nom) {
  auto const trouve = preparees_.find(sql);
  // The entry is erased only if its name still matches, so a newer name for the same text
  // survives.
  if (trouve != preparees_.end() && trouve->second == nom) preparees_.erase(trouve);
}

void InstructionsPreparees::oublieTout() {
  preparees_.clear();
  session_ = 0;
}

bool InstructionsPreparees::Efface(std::wstring const& commande) {
  return commande == L"DISCARD ALL" || commande.compare(0, 10, L"DEALLOCATE") == 0;
}

}  // namespace zyl::bd
