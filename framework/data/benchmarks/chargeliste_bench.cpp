// 100,000 rows of a table of addresses loaded as business objects through
// ChargeListe and the PostgreSQL connector, next to the same rows read
// through bare libpq (every cell fetched once). The goals: ChargeListe
// under three times the bare read, the connector's view alone (the column
// names once per result and every cell's value, read as a business
// object's Charge reads them) under one and a half times. Each loading
// also reports what one object costs (heap blocks and bytes, counted by
// this program's operator new, with the bytes malloc gives each), the time
// to free a loaded list, and a list of 1,000,000 rows shows the cost grows
// linearly. Every figure names the allocator the program ran with
// (mimalloc, as the programs, unless the build is instrumented).
//
// The connector is loaded as a program loads it, from the connectors folder
// of the build ("Postgres"); without it the ChargeListe benchmark reports
// an error and only the bare read runs. The rows live in a fresh database
// of the test server (PGHOST, PGPORT, PGUSER, as scripts/bench exports
// them).
#include <benchmark/benchmark.h>

#include <libpq-fe.h>
#include <malloc.h>
#ifdef ZYL_MIMALLOC
#include <mimalloc.h>
#endif

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "zyl/bd/FabriqueSGBD.h"
#include "zyl/bd/Sgbd.h"
#include "zyl/bd/Vue.h"
#include "zyl/chemins.h"
#include "zyl/except.h"
#include "zyl/metier/ChargeListe.h"
#include "zyl/textes.h"
#include "zyltest/BaseDeTest.h"

// Every block this program asks of operator new, counted, and the bytes
// the blocks in use hold (as malloc gives them, rounding included). The
// count is the loadings' instrument: the reads timed against bare libpq
// (whose blocks come from malloc, uncounted) run without it.
std::atomic<long long> blocsAlloues{0};
std::atomic<long long> octetsEnUsage{0};
std::atomic<bool> comptage{true};

void* alloue(std::size_t taille) {
  void* const p = std::malloc(taille != 0 ? taille : 1);
  if (p == nullptr) throw std::bad_alloc();
  if (comptage.load(std::memory_order_relaxed)) {
    blocsAlloues.fetch_add(1, std::memory_order_relaxed);
    octetsEnUsage.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  return p;
}

void libere(void* p) noexcept {
  if (p == nullptr) return;
  if (comptage.load(std::memory_order_relaxed)) {
    octetsEnUsage.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  }
  std::free(p);
}

void* operator new(std::size_t taille) { return alloue(taille); }
void* operator new[](std::size_t taille) { return alloue(taille); }
void operator delete(void* p) noexcept { libere(p); }
void operator delete[](void* p) noexcept { libere(p); }
void operator delete(void* p, std::size_t) noexcept { libere(p); }
void operator delete[](void* p, std::size_t) noexcept { libere(p); }

namespace {

constexpr int nombreLignes = 100000;
constexpr int nombreLignesMax = 1000000;
// The allocator this program runs with: mimalloc when the build linked it
// and malloc's blocks do come from it.
std::string nomAllocateur() {
#ifdef ZYL_MIMALLOC
  void* const essai = std::malloc(16);
  bool const enUsage = mi_is_in_heap_region(essai);
  std::free(essai);
  int const v = mi_version();
  if (enUsage) return "mimalloc " + std::to_string(v / 100) + "." + std::to_string(v / 10 % 10) + "." + std::to_string(v % 10);
  return "glibc malloc (mimalloc linked but not in use)";
#else
  return "glibc malloc";
#endif
}

std::string const allocateur = nomAllocateur();

// The rows 1 to n.
std::string requete(long long n) {
  return "SELECT cle, estactif, nom, rue, codepostal, ville, poids FROM bench_adresse WHERE cle <= " +
         std::to_string(n) + " ORDER BY cle";
}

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
          std::to_string(nombreLignesMax) + ") AS i;");
      // Outside any transaction: the rows' visibility settled, so that the
      // first run does not pay for the whole table's first reading.
      r.base->connecte().execute("VACUUM (FREEZE, ANALYZE) bench_adresse");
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

// The connection of a benchmark, or null when the benchmark is skipped
// (no server, no connector), with the reason given to it.
boost::shared_ptr<zyl::bd::Sgbd> connexionOuAbandon(benchmark::State& etat) {
  Donnees& d = donnees();
  if (!d.base) {
    etat.SkipWithError(("no test server: " + d.erreur).c_str());
    return nullptr;
  }
  try {
    return connexion(*d.base);
  } catch (zyl::except::ZYLException const& e) {
    etat.SkipWithError(zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage()).c_str());
    return nullptr;
  }
}

// Reports, beside the time, what one loaded object costs.
void BM_ChargeListe(benchmark::State& etat) {
  boost::shared_ptr<zyl::bd::Sgbd> const sgbd = connexionOuAbandon(etat);
  if (!sgbd) return;
  long long const lignes = etat.range(0);
  std::wstring const sql = zyl::toUtf16(requete(lignes));
  // A first loading, not timed, gives the process the memory later ones
  // reuse, as in a program that keeps loading lists.
  zyl::metier::ChargeListe<Adresse>(sgbd, sql, nullptr);
  double blocs = 0;
  double octets = 0;
  for (auto _ : etat) {
    long long const blocsAvant = blocsAlloues.load();
    long long const octetsAvant = octetsEnUsage.load();
    zyl::metier::ListeObjets liste = zyl::metier::ChargeListe<Adresse>(sgbd, sql, nullptr);
    blocs = static_cast<double>(blocsAlloues.load() - blocsAvant) / static_cast<double>(lignes);
    octets = static_cast<double>(octetsEnUsage.load() - octetsAvant) / static_cast<double>(lignes);
    if (liste.size() != static_cast<std::size_t>(lignes)) {
      etat.SkipWithError("wrong number of rows");
      break;
    }
    benchmark::DoNotOptimize(liste.data());
    // Freeing is not this figure's: BM_LiberationListe has it.
    etat.PauseTiming();
    liste.clear();
    etat.ResumeTiming();
  }
  etat.SetItemsProcessed(etat.iterations() * lignes);
  etat.counters["blocs/ligne"] = blocs;
  etat.counters["octets/ligne"] = octets;
  etat.SetLabel(allocateur);
  sgbd->Deconnecte();
}
BENCHMARK(BM_ChargeListe)->Arg(nombreLignes)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ChargeListe)->Arg(nombreLignesMax)->Unit(benchmark::kMillisecond)->Iterations(3);

// The time to free a list of loaded objects.
void BM_LiberationListe(benchmark::State& etat) {
  boost::shared_ptr<zyl::bd::Sgbd> const sgbd = connexionOuAbandon(etat);
  if (!sgbd) return;
  long long const lignes = etat.range(0);
  std::wstring const sql = zyl::toUtf16(requete(lignes));
  zyl::metier::ChargeListe<Adresse>(sgbd, sql, nullptr);
  for (auto _ : etat) {
    etat.PauseTiming();
    zyl::metier::ListeObjets liste = zyl::metier::ChargeListe<Adresse>(sgbd, sql, nullptr);
    etat.ResumeTiming();
    liste.clear();
    benchmark::DoNotOptimize(liste.data());
  }
  etat.SetItemsProcessed(etat.iterations() * lignes);
  etat.SetLabel(allocateur);
  sgbd->Deconnecte();
}
BENCHMARK(BM_LiberationListe)->Arg(nombreLignes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Turns the count of blocks off for a benchmark's time: the bytes in use
// then drift, which only the loadings' own differences read.
struct SansComptage {
  SansComptage() { comptage = false; }
  ~SansComptage() { comptage = true; }
  SansComptage(SansComptage const&) = delete;
  SansComptage& operator=(SansComptage const&) = delete;
};

void BM_LectureVue(benchmark::State& etat) {
  SansComptage const sansComptage;
  boost::shared_ptr<zyl::bd::Sgbd> const sgbd = connexionOuAbandon(etat);
  if (!sgbd) return;
  std::wstring const sql = zyl::toUtf16(requete(nombreLignes));
  for (auto _ : etat) {
    boost::shared_ptr<zyl::bd::Vue> const vue = sgbd->OpenSQL(sql);
    // The names once per result, each cell into a value of its own.
    int const colonnes = vue->NombreColonnes();
    std::vector<std::wstring> noms;
    for (int c = 0; c < colonnes; ++c) noms.push_back(vue->NomColonne(c));
    benchmark::DoNotOptimize(noms.data());
    for (vue->Premier(); !vue->EstFini(); vue->Suivant()) {
      for (int c = 0; c < colonnes; ++c) {
        zyl::Variant valeur;
        vue->LitColonne(c, valeur);
        benchmark::DoNotOptimize(valeur);
      }
    }
  }
  etat.SetItemsProcessed(etat.iterations() * nombreLignes);
  etat.SetLabel(allocateur);
  sgbd->Deconnecte();
}
BENCHMARK(BM_LectureVue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LibpqNu(benchmark::State& etat) {
  SansComptage const sansComptage;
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
  std::string const sql = requete(nombreLignes);
  for (auto _ : etat) {
    std::unique_ptr<PGresult, decltype(&PQclear)> r(PQexec(conn.get(), sql.c_str()), &PQclear);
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
  etat.SetLabel(allocateur);
}
BENCHMARK(BM_LibpqNu)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
