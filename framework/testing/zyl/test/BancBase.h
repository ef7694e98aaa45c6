// Benchmark support: what every database benchmark measures on. A fresh copy
// of the test server's template; the named folders of an installation whose
// program folder is the build's (its "connecteurs" holds the connector) and
// whose data root is a temporary folder; the connector's connection, opened,
// behind a counting connection; a bare libpq connection to the same base,
// for the statements the library is measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>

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

}  // namespace zyl::test
