// A "ZYLTrace" 5.0 file of 1,000,000 events (about 215 MB, under the
// readers' cap of 256 MiB) read and stored by fichierZYLTraceV5::stocke,
// alone in its process so that the process's peak resident memory (the
// high-water mark getrusage gives) is the reading's and the storing's. The
// goal: under 300 MB, whatever the file's size. Counters: that peak and
// the one before the reading (the program, its libraries and the
// connection), in MB; the events stored per second; the file's size.
//
// The connector is loaded from the connectors folder of the build; the
// database is a fresh copy of the test server's template (PGHOST, PGPORT,
// PGUSER, as scripts/bench exports them).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "zyl/except.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/govane/lecturexml.h"
#include "zyl/test/BancBase.h"
#include "zyl/textes.h"

namespace {

constexpr int kEvenements = 1000000;

double picMo() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Written event by event, never whole in memory.
std::filesystem::path ecritFichier(std::filesystem::path const& dossier) {
  std::filesystem::path const chemin = dossier / "lot-memoire.xml";
  std::FILE* f = std::fopen(chemin.c_str(), "wb");
  if (f == nullptr) return {};
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<suivi>\n"
             "<format><nom>ZYLTrace</nom><version>5.0</version></format>\n",
             f);
  for (int i = 0; i < kEvenements; ++i) {
    std::fprintf(f,
                 "<Trace><acteur>Équipe %d</acteur><reference>COLIS%d</reference><type>%s</type>"
                 "<date>2024-01-%02d 10:%02d:00</date><note>Remis au destinataire</note>"
                 "<latitude>%.3f</latitude><longitude>%.3f</longitude></Trace>\n",
                 i % 50, 1000000 + i, i % 3 ? "LIVCFM" : "ECHCFM", 10 + i % 20, 10 + i % 50,
                 45.0 + (i % 1000) / 1000.0, 4.0 + (i % 777) / 1000.0);
  }
  std::fputs("</suivi>\n", f);
  return std::fclose(f) == 0 ? chemin : std::filesystem::path();
}

void BM_StockeZYLTraceV5(benchmark::State& etat) {
  zyl::test::BancBase<> banc("govane_bench_stockage", ZYL_BENCH_DOSSIER_PROGRAMME);
  if (!banc.erreur.empty()) {
    etat.SkipWithError(banc.erreur.c_str());
    return;
  }
  std::filesystem::path const fichier = ecritFichier(banc.dossier.chemin());
  if (fichier.empty()) {
    etat.SkipWithError("the file could not be written");
    return;
  }
  auto const taille = std::filesystem::file_size(fichier);
  if (taille > zyl::govane::tailleMaxFichierSuivi) {
    etat.SkipWithError("the file is over the readers' cap");
    return;
  }
  double const avant = picMo();
  std::string erreur;
  double secondes = 0;
  for (auto _ : etat) {
    auto const debut = std::chrono::steady_clock::now();
    try {
      auto const bilan = zyl::fichierZYLTraceV5(zyl::toUtf16(fichier.string())).stocke(banc.compteur);
      if (bilan.evenements != kEvenements) erreur = "wrong count read";
    } catch (zyl::except::ZYLException const& e) {
      erreur = zyl::toUtf8(std::wstring(e.getTitre()) + L" : " + e.getMessage());
    } catch (std::exception const& e) {
      erreur = e.what();
    }
    secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  }
  if (erreur.empty()) {
    std::string const n =
        zyl::test::copieSortante(banc.conn.get(), "SELECT count(*) FROM trace WHERE lot = 'lot-memoire'");
    if (n != std::to_string(kEvenements) + "\n") erreur = "rows stored: " + n;
  }
  if (!erreur.empty()) {
    etat.SkipWithError(erreur.c_str());
    return;
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * kEvenements);
  etat.counters["pic_rss_mo"] = picMo();
  etat.counters["rss_avant_mo"] = avant;
  etat.counters["evenements_s"] = kEvenements * static_cast<double>(etat.iterations()) / secondes;
  etat.counters["fichier_mo"] = static_cast<double>(taille) / (1024.0 * 1024.0);
}
BENCHMARK(BM_StockeZYLTraceV5)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
