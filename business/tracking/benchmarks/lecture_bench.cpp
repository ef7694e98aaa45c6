// The tracking-file readers against the raw parsing of the same files: a
// "ZYLTrace" 5.0 file of 100,000 events read in batches of flat records
// (lit, what the storing reads) and as business objects (traces()) next to
// pugixml loading it and walking every event's keys, and a delivery file of
// 100,000 lines the same two ways next to a plain line read. The files are
// written once into a temporary folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <pugixml.hpp>

#include "zyl/govane/fichierOPL.h"
#include "zyl/govane/fichierZYLTraceV5.h"
#include "zyl/test/SgbdMuet.h"

namespace {

constexpr int kEvenements = 100000;

struct Fichiers {
  std::filesystem::path dossier;
  std::filesystem::path xml;
  std::filesystem::path opl;

  Fichiers() {
    dossier = std::filesystem::temp_directory_path() / ("govane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dossier);
    xml = dossier / "lot-bench.xml";
    opl = dossier / "lot-bench.txt";
    std::ofstream x(xml);
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<suivi>\n"
         "<format><nom>ZYLTrace</nom><version>5.0</version></format>\n";
    for (int i = 0; i < kEvenements; ++i) {
      x << "<Trace" << i << "><acteur>Équipe " << i % 50 << "</acteur><reference>COLIS" << 1000000 + i
        << "</reference><type>" << (i % 3 ? "LIVCFM" : "ECHCFM") << "</type><date>2024-01-"
        << 10 + i % 20 << " 10:" << 10 + i % 50 << ":00</date><note>Remis au destinataire</note><latitude>"
        << 45.0 + (i % 1000) / 1000.0 << "</latitude><longitude>" << 4.0 + (i % 777) / 1000.0
        << "</longitude></Trace" << i << ">\n";
    }
    x << "</suivi>\n";
    std::ofstream o(opl);
    for (int i = 0; i < kEvenements; ++i) {
      char ligne[64];
      std::snprintf(ligne, sizeof ligne, "ACT%03d;XXX;LV%013d;05/01/2024;10:%02d:00\r\n", i % 1000, i, i % 60);
      o << ligne;
    }
    zyl::test::SgbdMuet::enregistre();
  }
  ~Fichiers() { std::filesystem::remove_all(dossier); }
};

Fichiers const& fichiers() {
  static Fichiers const f;
  return f;
}

void BM_ZYLTraceV5_traces(benchmark::State& state) {
  zyl::fichierZYLTraceV5 const lecteur(fichiers().xml.wstring());
  for (auto _ : state) {
    auto const liste = lecteur.traces();
    if (liste.size() != kEvenements) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(liste.data());
  }
  state.SetItemsProcessed(state.iterations() * kEvenements);
}
BENCHMARK(BM_ZYLTraceV5_traces)->Unit(benchmark::kMillisecond);

// The events of a file in batches of flat records, as the storing reads
// them.
template <class Lecteur>
void litParPaquets(benchmark::State& state, std::filesystem::path const& fichier) {
  Lecteur const lecteur(fichier.wstring());
  for (auto _ : state) {
    std::size_t octets = 0;
    auto const bilan = lecteur.lit([&](std::span<zyl::govane::EvenementFichier const> paquet) {
      for (auto const& e : paquet) octets += e.reference.size() + e.date.size();
    });
    if (bilan.evenements != kEvenements) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(octets);
  }
  state.SetItemsProcessed(state.iterations() * kEvenements);
}

void BM_ZYLTraceV5_lit(benchmark::State& state) { litParPaquets<zyl::fichierZYLTraceV5>(state, fichiers().xml); }
BENCHMARK(BM_ZYLTraceV5_lit)->Unit(benchmark::kMillisecond);

// What the reader cannot do with less: parse, walk the events, and read
// each key's text.
void BM_ZYLTraceV5_pugixml(benchmark::State& state) {
  std::string const chemin = fichiers().xml.string();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(chemin.c_str())) state.SkipWithError("parse");
    std::size_t octets = 0;
    int evenements = 0;
    for (pugi::xml_node n : document.document_element().children()) {
      if (n.name()[0] != 'T') continue;
      ++evenements;
      for (pugi::xml_node cle : n.children()) octets += std::strlen(cle.child_value());
    }
    if (evenements != kEvenements) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(octets);
  }
  state.SetItemsProcessed(state.iterations() * kEvenements);
}
BENCHMARK(BM_ZYLTraceV5_pugixml)->Unit(benchmark::kMillisecond);

void BM_OPL_traces(benchmark::State& state) {
  zyl::fichierOPL const lecteur(fichiers().opl.wstring());
  for (auto _ : state) {
    auto const liste = lecteur.traces();
    if (liste.size() != kEvenements) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(liste.data());
  }
  state.SetItemsProcessed(state.iterations() * kEvenements);
}
BENCHMARK(BM_OPL_traces)->Unit(benchmark::kMillisecond);

void BM_OPL_lit(benchmark::State& state) { litParPaquets<zyl::fichierOPL>(state, fichiers().opl); }
BENCHMARK(BM_OPL_lit)->Unit(benchmark::kMillisecond);

void BM_OPL_lignes(benchmark::State& state) {
  std::string const chemin = fichiers().opl.string();
  for (auto _ : state) {
    std::ifstream f(chemin);
    std::string ligne;
    int lignes = 0;
    while (std::getline(f, ligne)) {
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      if (ligne.size() == 46) ++lignes;
    }
    if (lignes != kEvenements) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(lignes);
  }
  state.SetItemsProcessed(state.iterations() * kEvenements);
}
BENCHMARK(BM_OPL_lignes)->Unit(benchmark::kMillisecond);

}  // namespace
