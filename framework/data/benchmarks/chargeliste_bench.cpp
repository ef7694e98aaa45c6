// 100,000 rows of a table of addresses loaded as business objects through
// ChargeListe and the PostgreSQL connector, next to the same rows read
// through bare libpq (every cell fetched once). The goal: ChargeListe
// under three times the bare read. The connector's own share is measured
// apart: every cell's value and column name read through its view, as a
// business object's Charge reads them.
//
// The connector is loaded as a program loads it, from the connectors folder
// of the build ("Postgres"); without it the ChargeListe benchmark reports
// an error and only the bare read runs. The rows live in a fresh database
// of the test server (PGHOST, PGPORT, PGUSER, as scripts/bench exports
// them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

namespace {

constexpr int nombreLignes = 100000;
constexpr char requete[] = "SELECT cle, estactif, nom, rue, codepostal, ville, poids FROM bench_adresse ORDER BY cle";

class Adresse : public zyl::metier::Objet {
 public:
  Adresse(boost::shared_ptr<zyl::bd::Sgbd> const& base, bool nouveau) : Objet(base, nouveau) {}
  std::wstring Label() const override { return get(L"nom"); }
  std::wstring NomType() const override { return L"bench_adresse"; }
};

// The database with its rows, made once; null (and why) when the server
// cannot be reached.
struct Donnees {
  std::unique_ptr<zyl::test::BaseDeTest> base;
  std::string erreur;
};

Donnees& donnees() {
  static Donnees d = [] {
    Donnees r;
    try {
      r.base = std::make_unique<zyl::test::BaseDeTest>("chargeliste_bench");
      r.base->connecte().execute(
          "CREATE TABLE bench_adresse (cle integer PRIMARY KEY, estactif smallint NOT NULL DEFAULT 1,"
          " nom varchar(40), rue varchar(40), codepostal varchar(5), ville varchar(40), poids integer);"
          "INSERT INTO bench_adresse SELECT i, (i % 7 <> 0)::int, 'Client n° ' || i, i || ' rue de l''Église',"
          " lpad((i % 95000 + 1000)::text, 5, '0'), 'Saint-Étienne-' || (i % 300), i % 30000"
          " FROM generate_series(1, " +
          std::to_string(nombreLignes) + ") AS i;ANALYZE bench_adresse;");
    } catch (std::exception const& e) {
      r.base.reset();
      r.erreur = e.what();
    }
    return r;
  }();
  return d;
}

// A connection of the "Postgres" connector of the build to the database.
boost::shared_ptr<zyl::bd::Sgbd> connexion(zyl::test::BaseDeTest const& base) {
  zyl::chemins::init(zyl::toUtf16(ZYL_BENCH_DOSSIER_PROGRAMME), L"");
  boost::shared_ptr<zyl::bd::Sgbd> sgbd = zyl::bd::FabriqueSGBD::Cree(
      L"Postgres", L"bench", zyl::toUtf16(zyl::test::BaseDeTest::hote()),
      static_cast<std::uint16_t>(std::stoi(zyl::test::BaseDeTest::port())), zyl::toUtf16(base.nom()),
      zyl::toUtf16(zyl::test::BaseDeTest::utilisateur()), L"", L"", L"");
  sgbd->Connecte(L"data_chargeliste_bench");
  return sgbd;
}

void BM_ChargeListe(benchmark::State& etat) {
  Donnees& d = donnees();
  if (!d.base) {
    etat.SkipWithError(("no test server: " + d.erreur).c_str());
    return;
  }
  boost::shared_ptr<zyl::bd::Sgbd> sgbd;
  try {
    sgbd = connexion(*d.base);
  } catch (zyl::except::ZYLException const& e) {
    etat.SkipWithError(zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage()).c_str());
    return;
  }
  std::wstring const sql = zyl::toUtf16(requete);
  for (auto _ : etat) {
    zyl::metier::ListeObjets liste = zyl::metier::ChargeListe<Adresse>(sgbd, sql, nullptr);
    if (liste.size() != static_cast<std::size_t>(nombreLignes)) {
      etat.SkipWithError("wrong number of rows");
      break;
    }
    benchmark::DoNotOptimize(liste.data());
  }
  etat.SetItemsProcessed(etat.iterations() * nombreLignes);
  sgbd->Deconnecte();
}
BENCHMARK(BM_ChargeListe)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LectureVue(benchmark::State& etat) {
  Donnees& d = donnees();
  if (!d.base) {
    etat.SkipWithError(("no test server: " + d.erreur).c_str());
    return;
  }
  boost::shared_ptr<zyl::bd::Sgbd> sgbd;
  try {
    sgbd = connexion(*d.base);
  } catch (zyl::except::ZYLException const& e) {
    etat.SkipWithError(zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage()).c_str());
    return;
  }
  std::wstring const sql = zyl::toUtf16(requete);
  for (auto _ : etat) {
    boost::shared_ptr<zyl::bd::Vue> const vue = sgbd->OpenSQL(sql);
    int const colonnes = vue->NombreColonnes();
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
      for (int c = 0; c < colonnes; ++c) {
        std::wstring nom = vue->NomColonne(c);
        zyl::Variant valeur = vue->ValeurColonne(c);
        benchmark::DoNotOptimize(nom);
        benchmark::DoNotOptimize(valeur);
      }
    }
  }
  etat.SetItemsProcessed(etat.iterations() * nombreLignes);
  sgbd->Deconnecte();
}
BENCHMARK(BM_LectureVue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LibpqNu(benchmark::State& etat) {
  Donnees& d = donnees();
  if (!d.base) {
    etat.SkipWithError(("no test server: " + d.erreur).c_str());
    return;
  }
  std::string const infos = "host=" + zyl::test::BaseDeTest::hote() + " port=" + zyl::test::BaseDeTest::port() +
                            " user=" + zyl::test::BaseDeTest::utilisateur() + " dbname=" + d.base->nom();
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(infos.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    etat.SkipWithError(PQerrorMessage(conn.get()));
    return;
  }
  for (auto _ : etat) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), requete), &PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK || PQntuples(r.get()) != nombreLignes) {
      etat.SkipWithError("query failed");
      break;
    }
    std::size_t octets = 0;
    int const colonnes = PQnfields(r.get());
    for (int l = 0; l < PQntuples(r.get()); ++l) {
      for (int c = 0; c < colonnes; ++c) {
        benchmark::DoNotOptimize(PQgetvalue(r.get(), l, c));
        octets += static_cast<std::size_t>(PQgetlength(r.get(), l, c));
      }
    }
    benchmark::DoNotOptimize(octets);
  }
  etat.SetItemsProcessed(etat.iterations() * nombreLignes);
}
BENCHMARK(BM_LibpqNu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
