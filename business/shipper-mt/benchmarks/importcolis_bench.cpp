// 10,000 generated parcels over a few hundred addresses imported through
// exp::um::importe, next to COPY of the same transport orders and units
// (the rows the import ends with, copied back into emptied tables). The
// suite's goal for imports: within five times the time of COPY. Counters:
// rows per second of each, their ratio, the statements the import sends per
// row and the share of the import's time spent inside the connection's
// calls, both measured by a connection that wraps the connector's.
//
// The import runs twice: on the server's socket, and through a proxy on
// 127.0.0.1 that holds every packet 0.5 ms each way (a 1 ms round trip, as
// on a network), COPY going through the same proxy.
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh multi-carrier copy of the test server's template
// (PGHOST, PGPORT, PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/listevilles.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/test/BancBase.h"
#include "zyl/test/BancReseau.h"
#include "zyl/textes.h"

namespace {

constexpr int kColis = 10000;
constexpr int kAdresses = 300;
constexpr std::chrono::microseconds kDelai{500};

using zyl::test::copieEntrante;
using zyl::test::copieSortante;
using zyl::test::executeLibpq;

// The parcels file: kColis rows over kAdresses consignees in a few cities
// of the city list, one reference each.
std::wstring fichierColis(zyl::test::DossierTemporaire const& dossier) {
  std::ostringstream f;
  f << "FORMAT CSV ZYL3\r\n2.0\r\nZYL3_METIER.DLL\r\n3.0.0.1\r\n05/01/2024 14:05:09\r\nconteneur\r\n"
       "destinataire_nom;destinataire_ligne1;destinataire_codepostal;destinataire_ville;destinataire_telephone;"
       "poids;marchandise;identifiantcommande;contreremboursement;tournee;numero;expediteur_reference\r\n";
  char const* const villes[][2] = {{"75011", "PARIS"}, {"69003", "LYON"}, {"13002", "MARSEILLE"}, {"33000", "BORDEAUX"}};
  for (int i = 0; i < kColis; ++i) {
    int const a = i % kAdresses;
    auto const& ville = villes[a % 4];
    f << "CLIENT " << a << ";" << a << " RUE DE LA GARE;" << ville[0] << ";" << ville[1] << ";01020304" << a % 100
      << ";" << (i % 50) / 10.0 + 0.25 << ";Pièces;CMD-" << i << ";0;" << (a % 3 == 0 ? "RETOUR" : "RAMASSE 1") << ";C"
      << i << ";EXP\r\n";
  }
  std::string const chemin = dossier.ecrit("colis.csv", f.str()).string();
  return zyl::toUtf16(chemin);
}

void mesure(benchmark::State& etat, bool reseau) {
  zyl::test::BancBase<> banc("quirel_bench", ZYL_BENCH_DOSSIER_PROGRAMME, zyl::test::Saveur::MultiTransporteur);
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  // Through the proxy: the import's connection, counted, and COPY's.
  std::unique_ptr<zyl::test::BancReseau> parProxy;
  boost::shared_ptr<zyl::test::SgbdCompteur> compteur = banc.compteur;
  PGconn* conn = banc.conn.get();
  if (reseau) {
    parProxy = std::make_unique<zyl::test::BancReseau>(*banc.base, L"quirel_bench", kDelai);
    if (!parProxy->erreur.empty()) {
      etat.SkipWithError(parProxy->erreur.c_str());
      return;
    }
    compteur = parProxy->compteur;
    conn = parProxy->conn.get();
  }
  zyl::test::DossierTemporaire const& dossier = banc.dossier;
  auto const villes = dossier.ecrit("villes.txt", "75011 PARIS\n69003 LYON\n13002 MARSEILLE\n33000 BORDEAUX\n");
  zyl::utils::ListeVilles::AjoutePhonex(zyl::toUtf16(villes.string()),
                                        zyl::toUtf16((dossier.chemin() / "fr.villes").string()));
  zyl::utils::ListeVilles::get()->Charge(zyl::toUtf16((dossier.chemin() / "fr.villes").string()));
  zyl::bd::VueCSV const vue(fichierColis(dossier), L';');
  // The orders and batches go between runs; the addresses, carrier and
  // rounds stay, as in the database of a program that runs on: the
  // connection keeps their keys for its run.
  // The statistics then say the tables are empty, as a new database's do:
  // the import's plans must not trust them while its file fills the tables.
  std::string const vide = "DELETE FROM exp.ot; DELETE FROM exp.consignation; ANALYZE exp.ot, exp.um, exp.consignation;";
  double secondesImport = 0, secondesCopie = 0;
  long long envois = 0;
  double attente = 0;
  std::string erreur;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (!executeLibpq(conn, vide, erreur)) break;
    compteur->envois = 0;
    compteur->attente = 0;
    etat.ResumeTiming();

    auto const debut = std::chrono::steady_clock::now();
    int reussites = 0, echecs = 0;
    std::wostringstream ok, rates;
    // As tarvik runs it: the file's rows in one transaction, each isolated.
    compteur->BeginTransaction();
    zyl::quirel::exp::um::importe(compteur, L"90000000400012", &vue, reussites, echecs, ok, rates, nullptr);
    compteur->Commit();
    secondesImport += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
    envois += compteur->envois;
    attente += compteur->attente;

    etat.PauseTiming();
    if (reussites != kColis) {
      erreur = "rows rejected: " + std::to_string(echecs);
      break;
    }
    // The same orders and units, copied back into emptied tables; the
    // addresses, carrier, rounds and batches they name stay.
    std::string const ots = copieSortante(conn, "SELECT * FROM exp.ot ORDER BY id");
    std::string const ums = copieSortante(conn, "SELECT * FROM exp.um ORDER BY id");
    if (!executeLibpq(conn, "DELETE FROM exp.ot", erreur)) break;
    auto const debutCopie = std::chrono::steady_clock::now();
    if (!executeLibpq(conn, "BEGIN", erreur) || !copieEntrante(conn, "exp.ot", ots, erreur) ||
        !copieEntrante(conn, "exp.um", ums, erreur) || !executeLibpq(conn, "COMMIT", erreur))
      break;
    secondesCopie += std::chrono::duration<double>(std::chrono::steady_clock::now() - debutCopie).count();
    etat.ResumeTiming();
  }
  if (!erreur.empty()) {
    etat.SkipWithError(erreur.c_str());
    return;
  }
  zyl::test::rapporteImport(etat, static_cast<double>(etat.iterations()) * kColis, secondesImport, secondesCopie,
                            envois, attente);
  zyl::utils::ListeVilles::reinitialisePourTest();
}

void BM_ImportColis(benchmark::State& etat) { mesure(etat, false); }
BENCHMARK(BM_ImportColis)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_ImportColisReseau(benchmark::State& etat) { mesure(etat, true); }
BENCHMARK(BM_ImportColisReseau)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
