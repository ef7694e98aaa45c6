// Test and benchmark support: a connection that forwards everything to a
// real one, counting the statements and queries sent and the time spent
// inside them (round trips, the server's work and the connector's
// conversions), and bare libpq helpers for the COPY next to which the
// imports are measured.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"

namespace zyl::test {

class SgbdCompteur : public bd::Sgbd {
 public:
  explicit SgbdCompteur(boost::shared_ptr<bd::Sgbd> reel)
      : Sgbd(L"compteur", reel->getFichier(), reel->getServeur(), static_cast<std::int16_t>(reel->getPort()), L"",
             L""),
        reel_(std::move(reel)) {}

  // The keys as the real connection draws them (the connector's own
  // sequences), counted as the statements they are.
  int getCle(std::wstring const& table) override {
    ++envois;
    Chrono const c(attente);
    return reel_->getCle(table);
  }
  int readCle(std::wstring const& table) override {
    ++envois;
    Chrono const c(attente);
    return reel_->readCle(table);
  }
  void IncrementeCle(std::wstring const& table) override {
    ++envois;
    Chrono const c(attente);
    reel_->IncrementeCle(table);
  }
  void Connecte(std::wstring const& application) override { reel_->Connecte(application); }
  void ConnecteChaine(std::wstring const& chaine) override { reel_->ConnecteChaine(chaine); }
  void Deconnecte() override { reel_->Deconnecte(); }
  void ExecSQL(std::wstring const& sql) const override {
    ++envois;
    Chrono const c(attente);
    reel_->ExecSQL(AvecIsolement(sql));
  }
  boost::shared_ptr<bd::Vue> OpenSQL(std::wstring const& sql) const override {
    ++envois;
    Chrono const c(attente);
    return reel_->OpenSQL(AvecIsolement(sql));
  }
  void ExecPrepare(std::wstring const& sql, bd::Parametres const& valeurs) const override {
    ++envois;
    Chrono const c(attente);
    isoleAvant();
    reel_->ExecPrepare(sql, valeurs);
  }
  boost::shared_ptr<bd::Vue> OpenPrepare(std::wstring const& sql, bd::Parametres const& valeurs) const override {
    ++envois;
    Chrono const c(attente);
    isoleAvant();
    return reel_->OpenPrepare(sql, valeurs);
  }
  // Each statement of the batch counts as sent.
  void ExecLot(bd::Lot& lot) const override {
    envois += static_cast<long long>(lot.taille());
    Chrono const c(attente);
    isoleAvant();
    reel_->ExecLot(lot);
  }
  bool EstConnecte() override { return reel_->EstConnecte(); }
  unsigned long long Renouvellements() const override { return reel_->Renouvellements(); }
  void RetientReglage(std::wstring const& nom, std::wstring const& valeur) const override {
    reel_->RetientReglage(nom, valeur);
  }

 private:
  // The steps of an isolated piece waiting for a statement, before one
  // with values: the real connection does not know this one's pieces.
  void isoleAvant() const {
    if (std::wstring const etapes = AvecIsolement(L""); !etapes.empty()) reel_->ExecSQL(etapes);
  }

 public:
  std::wstring TypeBase() override { return reel_->TypeBase(); }
  int largeurMax(std::wstring const& table, std::wstring const& colonne) override {
    return reel_->largeurMax(table, colonne);
  }
  std::vector<std::wstring> NomsTables() override { return reel_->NomsTables(); }
  std::vector<std::wstring> NomsColonnes(std::wstring const& table) override { return reel_->NomsColonnes(table); }
  std::wstring SQLCleSuivante(std::wstring const& table) override { return reel_->SQLCleSuivante(table); }
  std::wstring SQLCleCourante(std::wstring const& table) override { return reel_->SQLCleCourante(table); }
  std::wstring LitteralBooleen(bool valeur) override { return reel_->LitteralBooleen(valeur); }
  std::wstring EchappeChaine(std::wstring const& texte) override { return reel_->EchappeChaine(texte); }
  void ExecBeginTransaction() const override { reel_->BeginTransaction(); }
  void ExecCommit() const override { reel_->Commit(); }
  void ExecRollback() const override { reel_->Rollback(); }

  // Statements and queries sent.
  mutable long long envois = 0;
  // Seconds spent inside the connector's calls.
  mutable double attente = 0;

 private:
  struct Chrono {
    explicit Chrono(double& total) : total(total) {}
    ~Chrono() { total += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count(); }
    double& total;
    std::chrono::steady_clock::time_point debut = std::chrono::steady_clock::now();
  };

  boost::shared_ptr<bd::Sgbd> reel_;
};

// Statements over bare libpq; false (and the message in erreur) on failure.
inline bool executeLibpq(PGconn* conn, std::string const& sql, std::string& erreur) {
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
  ExecStatusType const etat = PQresultStatus(r.get());
  if (etat == PGRES_COMMAND_OK || etat == PGRES_TUPLES_OK) return true;
  erreur = PQresultErrorMessage(r.get());
  return false;
}

// The rows of a query as COPY text, to be copied back in.
inline std::string copieSortante(PGconn* conn, std::string const& requete) {
  std::string texte;
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, ("COPY (" + requete + ") TO STDOUT").c_str()),
                                                  &PQclear);
  if (PQresultStatus(r.get()) != PGRES_COPY_OUT) return texte;
  char* tampon = nullptr;
  for (int n; (n = PQgetCopyData(conn, &tampon, 0)) > 0;) {
    texte.append(tampon, static_cast<std::size_t>(n));
    PQfreemem(tampon);
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> fin(PQgetResult(conn), &PQclear);
  return texte;
}

// COPY <table> FROM STDIN [WITH (<options>)] with these data.
inline bool copieEntrante(PGconn* conn, std::string const& table, std::string const& donnees, std::string& erreur,
                          std::string const& options = "") {
  std::string const sql = "COPY " + table + " FROM STDIN" + (options.empty() ? "" : " WITH (" + options + ")");
  std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, sql.c_str()), &PQclear);
  if (PQresultStatus(r.get()) != PGRES_COPY_IN ||
      PQputCopyData(conn, donnees.data(), static_cast<int>(donnees.size())) != 1 || PQputCopyEnd(conn, nullptr) != 1) {
    erreur = PQerrorMessage(conn);
    return false;
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> fin(PQgetResult(conn), &PQclear);
  if (PQresultStatus(fin.get()) != PGRES_COMMAND_OK) {
    erreur = PQresultErrorMessage(fin.get());
    return false;
  }
  return true;
}

}  // namespace zyl::test
