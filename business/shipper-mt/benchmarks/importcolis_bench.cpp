// 10,000 generated parcels over a few hundred addresses imported through
// exp::um::importe, next to COPY of the same transport orders and units
// (the rows the import ends with, copied back into emptied tables). The
// suite's goal for imports: within five times the time of COPY. Counters:
// rows per second of each, their ratio, the statements the import sends per
// row and the share of the import's time spent inside the connection's
// calls, both measured by a connection that wraps the connector's.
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

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/bd/VueCSV.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/listevilles.h"
#include "zyl/quirel/exp/um.h"
#include "zyl/test/Postgres.h"
#include "zyl/test/SgbdCompteur.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"
#include "zyltest/DossierTemporaire.h"

namespace {

constexpr int kColis = 10000;
constexpr int kAdresses = 300;

using zyl::test::copieEntrante;
using zyl::test::copieSortante;
using zyl::test::SgbdCompteur;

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

void BM_ImportColis(benchmark::State& etat) {
  std::unique_ptr<zyl::test::BaseDeTest> base;
  try {
    base = std::make_unique<zyl::test::BaseDeTest>("quirel_bench", zyl::test::Saveur::MultiTransporteur);
  } catch (std::exception const& e) {
    etat.SkipWithError((std::string("no test server: ") + e.what()).c_str());
    return;
  }
  zyl::test::DossierTemporaire dossier("quirel_bench");
  zyl::chemins::init(zyl::toUtf16(ZYL_BENCH_DOSSIER_PROGRAMME), zyl::toUtf16(dossier.chemin().string()));
  auto const villes = dossier.ecrit("villes.txt", "75011 PARIS\n69003 LYON\n13002 MARSEILLE\n33000 BORDEAUX\n");
  zyl::utils::ListeVilles::AjoutePhonex(zyl::toUtf16(villes.string()),
                                        zyl::toUtf16((dossier.chemin() / "fr.villes").string()));
  zyl::utils::ListeVilles::get()->Charge(zyl::toUtf16((dossier.chemin() / "fr.villes").string()));
  zyl::bd::VueCSV const vue(fichierColis(dossier), L';');

  boost::shared_ptr<SgbdCompteur> compteur;
  try {
    boost::shared_ptr<zyl::bd::Sgbd> reel = zyl::test::creePostgres(*base, L"bench");
    reel->Connecte(L"quirel_bench");
    compteur.reset(new SgbdCompteur(reel));
  } catch (zyl::except::ZYLException const& e) {
    etat.SkipWithError(zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage()).c_str());
    return;
  }
  std::string const infos = "host=" + zyl::test::BaseDeTest::hote() + " port=" + zyl::test::BaseDeTest::port() +
                            " user=" + zyl::test::BaseDeTest::utilisateur() + " dbname=" + base->nom();
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(infos.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    etat.SkipWithError(PQerrorMessage(conn.get()));
    return;
  }
  std::string const vide = "DELETE FROM exp.ot; DELETE FROM exp.consignation; DELETE FROM exp.tournee;"
                           " DELETE FROM exp.transporteur; DELETE FROM exp.adresse;";
  double secondesImport = 0, secondesCopie = 0;
  long long envois = 0;
  double attente = 0;
  std::string erreur;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (!executeLibpq(conn.get(), vide, erreur)) break;
    compteur->envois = 0;
    compteur->attente = 0;
    etat.ResumeTiming();

    auto const debut = std::chrono::steady_clock::now();
    int reussites = 0, echecs = 0;
    std::wostringstream ok, rates;
    zyl::quirel::exp::um::importe(compteur, L"90000000400012", &vue, reussites, echecs, ok, rates, nullptr);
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
    std::string const ots = copieSortante(conn.get(), "SELECT * FROM exp.ot ORDER BY id");
    std::string const ums = copieSortante(conn.get(), "SELECT * FROM exp.um ORDER BY id");
    if (!executeLibpq(conn.get(), "DELETE FROM exp.ot", erreur)) break;
    auto const debutCopie = std::chrono::steady_clock::now();
    if (!executeLibpq(conn.get(), "BEGIN", erreur) || !copieEntrante(conn.get(), "exp.ot", ots, erreur) ||
        !copieEntrante(conn.get(), "exp.um", ums, erreur) || !executeLibpq(conn.get(), "COMMIT", erreur))
      break;
    secondesCopie += std::chrono::duration<double>(std::chrono::steady_clock::now() - debutCopie).count();
    etat.ResumeTiming();
  }
  if (!erreur.empty()) {
    etat.SkipWithError(erreur.c_str());
    return;
  }
  double const lignes = static_cast<double>(etat.iterations()) * kColis;
  etat.SetItemsProcessed(static_cast<std::int64_t>(lignes));
  etat.counters["import_lignes_s"] = lignes / secondesImport;
  etat.counters["copy_lignes_s"] = lignes / secondesCopie;
  etat.counters["rapport_import_copy"] = secondesImport / secondesCopie;
  etat.counters["requetes_par_ligne"] = static_cast<double>(envois) / lignes;
  etat.counters["part_connexion"] = attente / secondesImport;
  compteur->Deconnecte();
  zyl::utils::ListeVilles::reinitialisePourTest();
}
BENCHMARK(BM_ImportColis)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
