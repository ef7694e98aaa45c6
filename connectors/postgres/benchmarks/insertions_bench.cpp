// A simple insert of 1,000 rows in one transaction, four ways: each row's
// statement written as text with its values escaped (ExecSQL, one round
// trip and one parse and plan per row: the imports' way until now), each
// row through the statement prepared once (ExecPrepare, one round trip per
// row), all rows in one pipelined batch (ExecLot, about one round trip for
// all), and COPY ... FROM STDIN of the same rows through bare libpq, the
// reference. Each way runs on the server's socket ("socket") and through
// the delay proxy on 127.0.0.1 that holds every packet 0.5 ms each way, a
// 1 ms round trip ("reseau").
//
// Counters: rows per second, and the ratio of the way's time to COPY's over
// the same link (rapport_copy, from the COPY run of the same program).
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh copy of the test server's template (PGHOST, PGPORT,
// PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Lot.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/except.h"
#include "zyl/test/BancBase.h"
#include "zyl/test/Retardateur.h"
#include "zyl/textes.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLignes = 1000;
constexpr auto kDelai = 500us;

enum Voie { Texte, Preparee, Pipeline, Copie };
enum Lien { Socket, Reseau };

std::wstring const insertion = L"INSERT INTO essai_insertions (nom, ville, poids) VALUES ($1, $2, $3)";

std::wstring nom(int i) { return L"Client n°" + std::to_wstring(i) + L" l'été"; }
std::wstring const ville = L"Saint-Étienne";

// The seconds per row of COPY over each link, for the ratios.
std::map<int, double>& secondesCopie() {
  static std::map<int, double> secondes;
  return secondes;
}

void BM_Insertions(benchmark::State& etat, Voie voie, Lien lien) {
  zyl::test::BancBase<> banc("postgres_insertions_bench", ZYL_BENCH_DOSSIER_PROGRAMME);
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  std::string erreur;
  if (!zyl::test::executeLibpq(
          banc.conn.get(), "CREATE TABLE essai_insertions (id serial PRIMARY KEY, nom text, ville text, poids integer)",
          erreur)) {
    etat.SkipWithError(erreur.c_str());
    return;
  }

  // Through the proxy: a connection of the connector and a bare one.
  std::unique_ptr<zyl::test::Retardateur> retardateur;
  boost::shared_ptr<zyl::bd::Sgbd> sgbd = banc.compteur;
  std::unique_ptr<PGconn, decltype(&PQfinish)> reseau{nullptr, &PQfinish};
  PGconn* conn = banc.conn.get();
  if (lien == Reseau) {
    retardateur = zyl::test::Retardateur::versSocket(
        zyl::test::BaseDeTest::hote() + "/.s.PGSQL." + zyl::test::BaseDeTest::port(), kDelai);
    try {
      sgbd = zyl::bd::FabriqueSGBD::Cree(
          L"Postgres", L"reseau", L"127.0.0.1", static_cast<std::uint16_t>(retardateur->port()),
          zyl::toUtf16(banc.base->nom()), zyl::toUtf16(zyl::test::BaseDeTest::utilisateur()), L"", L"", L"");
      sgbd->Connecte(L"postgres_insertions_bench");
    } catch (zyl::except::ZYLException const& e) {
      etat.SkipWithError(zyl::toUtf8(e.getMessage()).c_str());
      return;
    }
    std::string const infos = "hostaddr=127.0.0.1 port=" + std::to_string(retardateur->port()) +
                              " user=" + zyl::test::BaseDeTest::utilisateur() + " dbname=" + banc.base->nom();
    reseau.reset(PQconnectdb(infos.c_str()));
    conn = reseau.get();
  }

  std::string copie;
  for (int i = 0; i < kLignes; ++i) {
    copie += zyl::toUtf8(nom(i)) + '\t' + zyl::toUtf8(ville) + '\t' + std::to_string(i) + '\n';
  }

  double secondes = 0;
  try {
    for (auto _ : etat) {
      auto const debut = std::chrono::steady_clock::now();
      if (voie == Copie) {
        if (!zyl::test::copieEntrante(conn, "essai_insertions (nom, ville, poids)", copie, erreur)) {
          etat.SkipWithError(erreur.c_str());
          break;
        }
      } else {
        sgbd->BeginTransaction();
        if (voie == Texte) {
          for (int i = 0; i < kLignes; ++i) {
            sgbd->ExecSQL(L"INSERT INTO essai_insertions (nom, ville, poids) VALUES ('" + sgbd->EchappeChaine(nom(i)) +
                          L"', '" + sgbd->EchappeChaine(ville) + L"', " + std::to_wstring(i) + L")");
          }
        } else if (voie == Preparee) {
          for (int i = 0; i < kLignes; ++i) sgbd->ExecPrepare(insertion, {nom(i), ville, i});
        } else {
          zyl::bd::Lot lot;
          for (int i = 0; i < kLignes; ++i) lot.ajoute(insertion, {nom(i), ville, i});
          sgbd->ExecLot(lot);
          if (lot.premierEchec() != lot.taille()) lot.leve(lot.premierEchec());
        }
        sgbd->Commit();
      }
      secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
      etat.PauseTiming();
      zyl::test::executeLibpq(banc.conn.get(), "TRUNCATE essai_insertions", erreur);
      etat.ResumeTiming();
    }
  } catch (zyl::except::ZYLException const& e) {
    sgbd->Rollback();
    etat.SkipWithError(zyl::toUtf8(e.getMessage()).c_str());
  }
  if (lien == Reseau) sgbd->Deconnecte();
  if (etat.iterations() == 0 || secondes <= 0) return;

  double const lignes = static_cast<double>(etat.iterations()) * kLignes;
  etat.SetItemsProcessed(static_cast<std::int64_t>(lignes));
  etat.counters["lignes_s"] = lignes / secondes;
  if (voie == Copie) secondesCopie()[lien] = secondes / lignes;
  auto const copieLien = secondesCopie().find(lien);
  if (copieLien != secondesCopie().end()) etat.counters["rapport_copy"] = secondes / lignes / copieLien->second;
}

// COPY first on each link, for the ratios of the ways after it.
int const enregistres = [] {
  for (auto const& [lien, nomLien] : {std::pair{Socket, "socket"}, std::pair{Reseau, "reseau"}}) {
    for (auto const& [voie, nomVoie] : {std::pair{Copie, "copy"}, std::pair{Texte, "texte"},
                                        std::pair{Preparee, "preparee"}, std::pair{Pipeline, "pipeline"}}) {
      benchmark::RegisterBenchmark((std::string("BM_Insertions/") + nomVoie + "/" + nomLien).c_str(), BM_Insertions,
                                   voie, lien)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->UseRealTime();
    }
  }
  return 0;
}();

}  // namespace
