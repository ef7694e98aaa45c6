#include "zyl/bd/PipelinePostgres.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <boost/make_shared.hpp>

#include "zyl/bd/InstructionsPreparees.h"
#include "zyl/bd/PostgresRequete.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/VuePostgres.h"
#include "zyl/except.h"
#include "zyl/textes.h"

namespace zyl::bd {

namespace {

// What libpq may hold unsent before the statements wait for the socket.
constexpr std::size_t seuilEnvoi = 64 * 1024;

std::wstring texteLibpq(char const* octets) { return toUtf16(octets != nullptr ? octets : ""); }

// The server ended the session (the process was stopped, or a FATAL error)
// or libpq lost the socket: nothing more will come on this link.
bool lienPerdu(pg_conn* connexion, PGresult const* resultat) {
  if (PQstatus(connexion) == CONNECTION_BAD) return true;
  if (resultat == nullptr || PQresultStatus(resultat) != PGRES_FATAL_ERROR) return false;
  char const* const gravite = PQresultErrorField(resultat, PG_DIAG_SEVERITY_NONLOCALIZED);
  return gravite != nullptr && (std::strcmp(gravite, "FATAL") == 0 || std::strcmp(gravite, "PANIC") == 0);
}

}  // namespace

void PipelinePostgres::Libere::operator()(pg_result* resultat) const { PQclear(resultat); }

PipelinePostgres::PipelinePostgres(pg_conn* connexion, InstructionsPreparees& preparees, bool transaction, Cadre cadre,
                                   bool preparer)
    : connexion_(connexion),
      preparees_(preparees),
      transaction_(transaction),
      cadre_(std::move(cadre)),
      preparer_(preparer) {}

PipelinePostgres::~PipelinePostgres() = default;

PipelinePostgres::Bilan PipelinePostgres::execute(Lot& lot) {
  lot_ = &lot;
  for (std::size_t i = 0; i < lot.taille(); ++i) lot.rapporte(i, {}, false);
  Bilan bilan;
  if (lot.vide()) return bilan;

  if (PQstatus(connexion_) != CONNECTION_OK) {
    bilan.lienPerdu = true;
    bilan.rienEnvoye = true;
    bilan.message = MasqueTexteServeur(texteLibpq(PQerrorMessage(connexion_)));
    return bilan;
  }
  if (PQenterPipelineMode(connexion_) != 1) {
    throw except::BDException(L"PostgreSQL", MasqueTexteServeur(texteLibpq(PQerrorMessage(connexion_))), L"");
  }
  bool const termine = PQsetnonblocking(connexion_, 1) == 0 && echange() && PQexitPipelineMode(connexion_) == 1 &&
                       PQsetnonblocking(connexion_, 0) == 0;
  if (!termine) {
    // The statements sent get no answer any more: they may or may not have
    // run.
    bilan.lienPerdu = true;
    bilan.message = MasqueTexteServeur(texteLibpq(PQerrorMessage(connexion_)));
    if (enSuspens_) {
      Lot::Issue issue;
      issue.etat = Lot::Etat::SansReponse;
      lot.rapporte(enSuspens_->first, std::move(issue), false);
      enSuspens_.reset();
    }
    for (Attendu const& attendu : attendus_) {
      if (attendu.sorte != Attendu::Sorte::Execution) continue;
      Lot::Issue issue;
      issue.etat = Lot::Etat::SansReponse;
      lot.rapporte(attendu.instruction, std::move(issue), false);
    }
    attendus_.clear();
  }
  bilan.exception = exception_;
  bilan.valeurApres = std::move(valeurApres_);
  bilan.echecCadre = std::move(echecCadre_);
  return bilan;
}

bool PipelinePostgres::echange() {
  std::size_t const n = lot_->taille();
  if (!cadre_.avant.empty() && !envoieCadre(cadre_.avant, false)) return false;
  for (;;) {
    while (!arret_ && prochain_ < n && enAttente_ < seuilEnvoi) {
      if (!envoie(prochain_)) return false;
      ++prochain_;
    }
    bool const toutEnFile = arret_ || prochain_ == n;
    if (toutEnFile && !arret_ && !cadreEnvoye_ && !cadre_.apres.empty()) {
      if (!envoieCadre(cadre_.apres, true)) return false;
      cadreEnvoye_ = true;
    }
    if (toutEnFile && transaction_ && !synchronisationFinale_) {
      if (!synchronise()) return false;
      synchronisationFinale_ = true;
    }

    int const reste = PQflush(connexion_);
    if (reste < 0) return false;
    if (reste == 0) enAttente_ = 0;
    if (PQconsumeInput(connexion_) != 1 || !distribue()) return false;

    if (toutEnFile && reste == 0 && attendus_.empty()) return true;
    // Nothing can move until the socket takes more or answers come: wait
    // for either (reading while waiting to write, so that a server blocked
    // on sending its answers is read and can go on reading).
    if ((reste == 1 || toutEnFile) && !attends(reste == 1)) return false;
  }
}

bool PipelinePostgres::envoie(std::size_t i) {
  std::wstring const& sql = lot_->sql(i);
  Parametres const& valeurs = lot_->valeurs(i);
  valeurs_.clear();
  for (Parametre const& valeur : valeurs) {
    valeurs_.push_back(valeur.nul() ? nullptr : valeur.octets().c_str());
    enAttente_ += valeur.octets().size() + 4;
  }
  int const nbValeurs = static_cast<int>(valeurs_.size());
  std::string nom;
  if (!preparer_) {
    std::string const texte = toUtf8(sql);
    if (PQsendQueryParams(connexion_, texte.c_str(), nbValeurs, nullptr, valeurs_.data(), nullptr, nullptr, 0) != 1) {
      return false;
    }
    enAttente_ += texte.size();
  } else {
    bool creee = false;
    nom = preparees_.pour(sql, PQbackendPID(connexion_), creee);
    if (creee) {
      std::string const texte = toUtf8(sql);
      if (PQsendPrepare(connexion_, nom.c_str(), texte.c_str(), 0, nullptr) != 1) return false;
      attendus_.push_back({Attendu::Sorte::Preparation, i, nom, nullptr});
      enAttente_ += texte.size() + nom.size() + 16;
    }
    if (PQsendQueryPrepared(connexion_, nom.c_str(), nbValeurs, valeurs_.data(), nullptr, nullptr, 0) != 1) {
      return false;
    }
  }
  attendus_.push_back({Attendu::Sorte::Execution, i, nom, nullptr});
  enAttente_ += nom.size() + 32;
  return transaction_ || synchronise();
}

bool PipelinePostgres::envoieCadre(std::string const& sql, bool apres) {
  if (PQsendQueryParams(connexion_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
  attendus_.push_back({Attendu::Sorte::Cadre, apres ? std::size_t{1} : std::size_t{0}, {}, nullptr});
  enAttente_ += sql.size() + 32;
  return true;
}

bool PipelinePostgres::synchronise() {
  if (PQpipelineSync(connexion_) != 1) return false;
  attendus_.push_back({Attendu::Sorte::Synchronisation, 0, {}, nullptr});
  enAttente_ += 5;
  return true;
}

bool PipelinePostgres::distribue() {
  int nuls = 0;  // nulls in a row for one synchronisation point
  while (!attendus_.empty() && PQisBusy(connexion_) == 0) {
    Attendu& attendu = attendus_.front();
    Resultat resultat(PQgetResult(connexion_));
    if (lienPerdu(connexion_, resultat.get())) return false;
    if (resultat != nullptr) {
      nuls = 0;
      // A copy would hold the link in its own exchange (COPY is refused
      // before sending; a server function could still start one).
      ExecStatusType const etat = PQresultStatus(resultat.get());
      if (etat == PGRES_COPY_IN || etat == PGRES_COPY_OUT || etat == PGRES_COPY_BOTH) return false;
    }
    if (attendu.sorte == Attendu::Sorte::Synchronisation) {
      // Its result, which no null follows; an error before it is the
      // failed commit of the statement before it (outside a transaction).
      if (resultat == nullptr) {
        if (++nuls > 1) return false;  // libpq would only repeat itself
        continue;
      }
      if (PQresultStatus(resultat.get()) != PGRES_PIPELINE_SYNC) {
        if (enSuspens_ && enSuspens_->second.etat == Lot::Etat::Reussie) enSuspens_->second = echec(resultat.get());
        continue;
      }
      if (enSuspens_) {
        auto [instruction, issue] = std::move(*enSuspens_);
        enSuspens_.reset();
        rapporte(instruction, std::move(issue));
      }
      attendus_.pop_front();
      nuls = 0;
      continue;
    }
    if (resultat != nullptr) {
      // A statement's result, then a null once it is whole.
      if (PQresultStatus(resultat.get()) == PGRES_PIPELINE_SYNC) return false;
      if (attendu.resultat == nullptr) attendu.resultat = std::move(resultat);
      continue;
    }
    livre(attendu);
    attendus_.pop_front();
  }
  return true;
}

bool PipelinePostgres::attends(bool ecriture) {
  int const socket = PQsocket(connexion_);
  if (socket < 0) return false;
  pollfd attente{socket, static_cast<short>(POLLIN | (ecriture ? POLLOUT : 0)), 0};
  while (::poll(&attente, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void PipelinePostgres::livre(Attendu& attendu) {
  ExecStatusType const etat = attendu.resultat != nullptr ? PQresultStatus(attendu.resultat.get()) : PGRES_FATAL_ERROR;
  if (attendu.sorte == Attendu::Sorte::Cadre) {
    if (etat == PGRES_COMMAND_OK || etat == PGRES_TUPLES_OK) {
      if (attendu.instruction == 1) {
        PGresult const* const r = attendu.resultat.get();
        bool const valeur = etat == PGRES_TUPLES_OK && PQntuples(r) > 0 && PQnfields(r) > 0 && PQgetisnull(r, 0, 0) == 0;
        valeurApres_ = valeur ? texteLibpq(PQgetvalue(r, 0, 0)) : std::wstring();
      }
    } else if (etat != PGRES_PIPELINE_ABORTED && !echecCadre_) {
      echecCadre_ = echec(attendu.resultat.get());
    }
    return;
  }
  std::wstring const& sql = lot_->sql(attendu.instruction);

  if (attendu.sorte == Attendu::Sorte::Preparation) {
    if (etat == PGRES_COMMAND_OK) return;
    // Prepared again at its next use; the statements of this name in this
    // batch fail with the reason (when it ran and failed).
    preparees_.oublie(sql, attendu.nom);
    if (etat != PGRES_PIPELINE_ABORTED) {
      preparationsEchouees_[attendu.nom] = {attendu.instruction, echec(attendu.resultat.get())};
    }
    return;
  }

  Lot::Issue issue;
  auto const preparation = preparationsEchouees_.find(attendu.nom);
  bool const nonPreparee = preparation != preparationsEchouees_.end();
  if (etat == PGRES_TUPLES_OK || etat == PGRES_COMMAND_OK) {
    issue.etat = Lot::Etat::Reussie;
    issue.commande = texteLibpq(PQcmdStatus(attendu.resultat.get()));
    if (etat == PGRES_TUPLES_OK) {
      auto requete = std::make_unique<PostgresRequete>(attendu.resultat.get());
      attendu.resultat.release();  // held by the query
      issue.lignes = boost::make_shared<VuePostgres>(requete.get());
      requete.release();  // owned by the view
    }
  } else if (etat == PGRES_PIPELINE_ABORTED) {
    // Skipped: right after its own failed preparation, it fails with it.
    if (nonPreparee && preparation->second.first == attendu.instruction) {
      issue = preparation->second.second;
    } else {
      issue.etat = Lot::Etat::Ignoree;
    }
  } else {
    issue = echec(attendu.resultat.get());
    if (issue.etatSql == "26000") {
      if (nonPreparee) {
        // After a synchronisation point, the statement whose preparation
        // failed before it: the same reason.
        issue = preparation->second.second;
      } else {
        // The session no longer knows the statement (discarded behind the
        // connection's back): every statement is prepared again.
        preparees_.oublieTout();
      }
    }
  }
  if (transaction_) {
    rapporte(attendu.instruction, std::move(issue));
  } else {
    // Known once the statement's own transaction has ended.
    enSuspens_.emplace(attendu.instruction, std::move(issue));
  }
}

Lot::Issue PipelinePostgres::echec(pg_result const* resultat) const {
  Lot::Issue issue;
  issue.etat = Lot::Etat::Echouee;
  issue.base = L"Erreur";
  ExecStatusType const etat = resultat != nullptr ? PQresultStatus(resultat) : PGRES_FATAL_ERROR;
  std::wstring const message =
      MasqueTexteServeur(texteLibpq(resultat != nullptr ? PQresultErrorMessage(resultat) : PQerrorMessage(connexion_)));
  issue.message = TexteEchec(texteLibpq(PQresStatus(etat)), message);
  if (resultat != nullptr) {
    char const* const code = PQresultErrorField(resultat, PG_DIAG_SQLSTATE);
    if (code != nullptr) issue.etatSql = code;
    char const* const principal = PQresultErrorField(resultat, PG_DIAG_MESSAGE_PRIMARY);
    if (principal != nullptr) issue.messageServeur = MasqueTexteServeur(texteLibpq(principal));
  }
  auto const& attendus = cadre_.etatsAttendus;
  if (std::find(attendus.begin(), attendus.end(), issue.etatSql) == attendus.end()) LoggueEchec(message);
  return issue;
}

void PipelinePostgres::rapporte(std::size_t i, Lot::Issue issue) {
  try {
    lot_->rapporte(i, std::move(issue), !arret_);
  } catch (...) {
    // The statements not sent yet stay so; those sent are answered first.
    if (!exception_) exception_ = std::current_exception();
    arret_ = true;
  }
}

}  // namespace zyl::bd
