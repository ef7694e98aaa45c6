// Benchmark support: what every database benchmark measures on. A fresh copy
// of the test server's template; the named folders of an installation whose
// program folder is the build's (its "connecteurs" holds the connector) and
// whose data root is a temporary folder; the connector's connection, opened,
// behind a counting connection; a bare libpq connection to the same base,
// for the statements the library is measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/params/parametres.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/SgbdCompteur.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace zyl::test {

// nom names the base, the data root and the connection's application;
// programme is the build's program folder. Compteur is SgbdCompteur or a
// class of its own over it. When erreur is not empty (no test server, a
// connection refused), the bench is not usable and the benchmark skips with
// that text; what was set up before the failure is there all the same.
template <class Compteur = SgbdCompteur>
struct BancBase {
  BancBase(std::string const& nom, std::string const& programme, Saveur saveur = Saveur::Transporteur)
      : dossier(nom) {
    try {
      base = std::make_unique<BaseDeTest>(nom, saveur);
    } catch (std::exception const& e) {
      erreur = std::string("no test server: ") + e.what();
      return;
    }
    chemins::init(toUtf16(programme), toUtf16(dossier.chemin().string()));
    try {
      boost::shared_ptr<bd::Sgbd> reel = creePostgres(*base, L"bench");
      reel->Connecte(toUtf16(nom));
      compteur = boost::shared_ptr<Compteur>(new Compteur(reel));
    } catch (except::ZYLException const& e) {
      erreur = toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage());
      return;
    }
    std::string const infos = "host=" + BaseDeTest::hote() + " port=" + BaseDeTest::port() +
                              " user=" + BaseDeTest::utilisateur() + " dbname=" + base->nom();
    conn.reset(PQconnectdb(infos.c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) erreur = PQerrorMessage(conn.get());
  }
  ~BancBase() {
    if (compteur) compteur->Deconnecte();
    params::Parametres::reinitialisePourTest();
  }
  BancBase(BancBase const&) = delete;
  BancBase& operator=(BancBase const&) = delete;

  std::unique_ptr<BaseDeTest> base;
  DossierTemporaire dossier;
  boost::shared_ptr<Compteur> compteur;
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn{nullptr, &PQfinish};
  std::string erreur;
};

// The counters of an import measured next to COPY of the same rows: rows
// per second of each and their ratio, the statements the import sent per
// row and the share of its time spent inside the connection's calls.
inline void rapporteImport(benchmark::State& etat, double lignes, double secondesImport, double secondesCopie,
                           long long envois, double attente) {
  etat.SetItemsProcessed(static_cast<std::int64_t>(lignes));
  etat.counters["import_lignes_s"] = lignes / secondesImport;
  etat.counters["copy_lignes_s"] = lignes / secondesCopie;
  etat.counters["rapport_import_copy"] = secondesImport / secondesCopie;
  etat.counters["requetes_par_ligne"] = static_cast<double>(envois) / lignes;
  etat.counters["part_connexion"] = attente / secondesImport;
}

// The rows copied back into tables, and the seconds that took (negative
// when it failed).
struct Recopie {
  long long lignes = 0;
  double secondes = -1;
};

// A table and, when the import's rows are not all of its rows, the SQL
// condition that picks them ("id > 12").
struct TableEcrite {
  TableEcrite(std::string nom, std::string condition = {}) : nom(std::move(nom)), condition(std::move(condition)) {}

  std::string nom;
  std::string condition;

  std::string lignes() const { return nom + (condition.empty() ? "" : " WHERE " + condition); }
};

// The rows of the tables, -1 (erreur set) on failure.
inline long long lignesDesTables(PGconn* conn, std::vector<TableEcrite> const& tables, std::string& erreur) {
  long long lignes = 0;
  for (TableEcrite const& table : tables) {
    std::string const compte = "SELECT count(*) FROM " + table.lignes();
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn, compte.c_str()), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK) {
      erreur = table.nom + ": " + PQresultErrorMessage(r.get());
      return -1;
    }
    lignes += std::stoll(PQgetvalue(r.get(), 0, 0));
  }
  return lignes;
}

// COPY of the rows an import wrote back into the import's own tables:
// what the database itself costs for those rows, every key, index, trigger
// and check of the tables running as they did for the import. The rows of
// each table are copied out and deleted (the last named first), then
// copied back in one transaction, in the order named (parents first), and
// counted again. On failure the time is negative and erreur says why.
inline Recopie recopieDansLesTables(PGconn* conn, std::vector<TableEcrite> const& tables, std::string& erreur) {
  Recopie recopie;
  recopie.lignes = lignesDesTables(conn, tables, erreur);
  if (recopie.lignes < 0) return recopie;
  std::vector<std::string> contenus;
  for (TableEcrite const& table : tables) contenus.push_back(copieSortante(conn, "SELECT * FROM " + table.lignes()));
  for (auto table = tables.rbegin(); table != tables.rend(); ++table) {
    if (!executeLibpq(conn, "DELETE FROM " + table->lignes(), erreur)) return recopie;
  }
  auto const debut = std::chrono::steady_clock::now();
  if (!executeLibpq(conn, "BEGIN", erreur)) return recopie;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    if (!copieEntrante(conn, tables[i].nom, contenus[i], erreur)) {
      erreur = tables[i].nom + ": " + erreur;
      executeLibpq(conn, "ROLLBACK", erreur);
      return recopie;
    }
  }
  if (!executeLibpq(conn, "COMMIT", erreur)) return recopie;
  double const secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  if (long long const revenues = lignesDesTables(conn, tables, erreur); revenues != recopie.lignes) {
    if (revenues >= 0) erreur = std::to_string(revenues) + " rows copied back of " + std::to_string(recopie.lignes);
    return recopie;
  }
  recopie.secondes = secondes;
  return recopie;
}

// That COPY measured after an import and given as counters next to the
// import's: its rows per second (all tables counted) and the import's time
// as a multiple of it. A failure skips the benchmark with its reason.
inline void rapporteRecopie(benchmark::State& etat, PGconn* conn, std::vector<TableEcrite> const& tables,
                            double secondesImport) {
  std::string erreur;
  Recopie const recopie = recopieDansLesTables(conn, tables, erreur);
  if (recopie.secondes < 0) {
    etat.SkipWithError(("copy into the import's tables: " + erreur).c_str());
    return;
  }
  etat.counters["recopie_lignes_s"] = static_cast<double>(recopie.lignes) / recopie.secondes;
  etat.counters["recopie_lignes"] = static_cast<double>(recopie.lignes);
  etat.counters["rapport_import_recopie"] = secondesImport / recopie.secondes;
}

}  // namespace zyl::test
