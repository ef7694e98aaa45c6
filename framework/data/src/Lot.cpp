/*
 * Collects statements, each with its parameters, an optional handler and an outcome, and reports
 * on them by index. ajoute returns the index later given to rapporte and leve. premierEchec finds
 * the first failed statement, and reste copies the statements from an index on, without their
 * outcomes, so they can be run again.
 */
#include "zyl/bd/Lot.h"

#include <stdexcept>
#include <utility>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/except.h"

namespace zyl::bd {

std::size_t Lot::ajoute(std::wstring sql, Parametres valeurs, Traitement traitement) {
  instructions_.push_back({std::move(sql), std::move(valeurs), std::move(traitement), {}});
  return instructions_.size() - 1;
}

std::size_t Lot::premierEchec() const {
  for (std::size_t i = 0; i < instructions_.size(); ++i) {
    if (instructions_[i].issue.etat == Etat::Echouee) return i;
  }
  // Returns the size when no statement failed.
  return instructions_.size();
}

Lot Lot::reste(std::size_t debut) const {
  Lot suite;
  for (std::size_t i = debut; i < instructions_.size(); ++i) {
    Instruction const& instruction = instructions_[i];
    suite.ajoute(instruction.sql, instruction.valeurs, instruction.traitement);
  }
  return suite;
}

void Lot::leve(std::size_t i) const {
  Instruction const& instruction = instructions_.at(i);
  // Asking about a statement that did not fail is a caller's mistake, not a database error.
  if (instruction.issue.etat != Etat::Echouee) throw std::logic_error("Lot::leve: the statement did not fail");
  except::BDException erreur(instruction.issue.base, instruction.issue.message, MasqueSecrets(instruction.sql));
  // The code lets a caller tell a lock conflict, worth running again.
  erreur.setEtatSQL(std::wstring(instruction.issue.etatSql.begin(), instruction.issue.etatSql.end()));
  erreur.setMessageServeur(instruction.issue.messageServeur);
  throw erreur;
}

void Lot::rapporte(std::size_t i, Issue issue, bool traiter) {
  Instruction& instruction = instructions_.at(i);
  instruction.issue = std::move(issue);
  // The outcome is stored even when the handler is skipped.
  if (traiter && instruction.traitement) instruction.traitement(instruction.issue);
}

}  // namespace zyl::bd
