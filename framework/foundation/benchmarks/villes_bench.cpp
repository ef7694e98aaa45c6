// Proposals from a city list of the size of France's (about 36,000
// postcode and name pairs), generated once: names made of French-sounding
// syllables, some of them saints and compounds, in postcode order.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "zyl/listevilles.h"
#include "zylwin/text.h"

namespace {

using zyl::utils::ListeVilles;

constexpr int departements = 95;
constexpr int communesParDepartement = 380;

std::string nomAuHasard(std::mt19937& hasard) {
  static std::array<char const*, 24> const syllabes = {
      "BEAU", "MONT", "VIL", "LE",  "CHA",  "TEAU", "ROCHE", "FORT", "BOIS", "SUR", "NEUF", "LA",
      "MAR",  "GNY",  "COUR", "SAN", "PIER", "RE",   "FON",   "TAI",  "NE",   "VAL", "BRI",  "AC"};
  std::uniform_int_distribution<std::size_t> syllabe(0, syllabes.size() - 1);
  std::uniform_int_distribution<int> longueur(2, 4);
  std::uniform_int_distribution<int> forme(0, 9);
  auto mot = [&] {
    std::string m;
    for (int n = longueur(hasard); n > 0; --n) m += syllabes[syllabe(hasard)];
    return m;
  };
  switch (forme(hasard)) {
    case 0: return "ST-" + mot();
    case 1: return mot() + "-SUR-" + mot();
    case 2: return "LE-" + mot();
    default: return mot();
  }
}

// The list, loaded once from a generated city file.
ListeVilles const& liste() {
  static bool const chargee = [] {
    auto const dossier = std::filesystem::temp_directory_path() / ("zylbench-villes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    auto const paires = dossier / "paires.txt";
    auto const villes = dossier / "fr.villes";
    {
      std::mt19937 hasard(20240611);
      std::ofstream sortie(paires);
      for (int d = 1; d <= departements; ++d)
        for (int c = 0; c < communesParDepartement; ++c) {
          char cp[8];
          std::snprintf(cp, sizeof cp, "%02d%03d", d, c * 2);
          sortie << cp << ' ' << (d == 42 && c == 0 ? std::string("ST-ETIENNE") : nomAuHasard(hasard)) << '\n';
        }
    }
    ListeVilles::AjoutePhonex(zylwin::utf8VersWide(paires.string()), zylwin::utf8VersWide(villes.string()));
    ListeVilles::get()->Charge(zylwin::utf8VersWide(villes.string()));
    std::filesystem::remove_all(dossier);
    return true;
  }();
  (void)chargee;
  return *ListeVilles::get();
}

void propose(benchmark::State& etat, std::wstring const& texte) {
  ListeVilles const& villes = liste();
  std::vector<std::wstring> propositions;
  for (auto _ : etat) {
    propositions.clear();
    benchmark::DoNotOptimize(villes.Propose(texte, propositions, L"fr"));
  }
  etat.SetItemsProcessed(etat.iterations());
  etat.counters["entrees"] = static_cast<double>(villes.getVilles(L"").size());
  etat.counters["propositions"] = static_cast<double>(propositions.size());
}

// A name the list holds, spelt as typed: exact entries first, then the
// phonetic neighbours.
void BM_ProposeNom(benchmark::State& etat) { propose(etat, L"SAINT-ETIENNE"); }
// A name nobody has: every key is still compared.
void BM_ProposeNomInconnu(benchmark::State& etat) { propose(etat, L"XYZZYQUE"); }
// A short beginning: many keys begin with it, so the groups grow large.
void BM_ProposeDebutDeNom(benchmark::State& etat) { propose(etat, L"BO"); }
void BM_ProposeCodePostal(benchmark::State& etat) { propose(etat, L"42000"); }
void BM_ProposeDepartement(benchmark::State& etat) { propose(etat, L"42"); }

BENCHMARK(BM_ProposeNom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProposeNomInconnu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProposeDebutDeNom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProposeCodePostal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProposeDepartement)->Unit(benchmark::kMicrosecond);

}  // namespace
