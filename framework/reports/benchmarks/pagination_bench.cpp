// A list report of 1,000 rows paginated and drawn onto the recording
// surface: page header with the page number, one row band of four texts, a
// page footer with the page count and a summary total; pages per second.
// Report definitions of 1,000 to 16,000 shapes loaded, next to pugixml
// reading the same files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/make_shared.hpp>
#include <pugixml.hpp>

#include "zyl/test/VueMemoire.h"
#include "zyl/etats/EcranEnregistreur.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/Operation.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/etats/etat.h"
#include "zyl/log.h"

namespace {

using namespace zyl::etats;

class EtatListe : public etat {
 public:
  EtatListe() : etat(L"", nullptr) {}
  void Imprime(std::wstring const&) const override {}
};

template <class T>
T* ajoute(bande& b, std::wstring const& nom, double gauche, double largeur) {
  auto f = std::make_unique<T>(&b, nom);
  f->setPositionEnMM(gauche, 0.5);
  f->setTailleEnMM(largeur, 4);
  return static_cast<T*>(b.AjouteForme(std::move(f)));
}

void BM_Liste1000Lignes(benchmark::State& state) {
  zyl::log::init(L"", zyl::log::Erreur, 0);
  std::vector<zyl::test::VueMemoire::Ligne> lignes;
  for (int i = 0; i < 1000; ++i) {
    lignes.push_back({zyl::Variant(L"COLIS" + std::to_wstring(100000 + i)), zyl::Variant(L"Destinataire " + std::to_wstring(i)),
                      zyl::Variant(1.5 + i % 17)});
  }
  auto vue = boost::make_shared<zyl::test::VueMemoire>(std::vector<std::wstring>{L"ref", L"nom", L"poids"}, lignes);

  EtatListe rapport;
  rapport.setLargeurEnMM(210);
  rapport.setHauteurEnMM(297);
  rapport.SetMargesEnMM(10, 10, 10, 10);
  rapport.getBandeEntete().setHauteurEnMM(15);
  ajoute<Fixed>(rapport.getBandeEntete(), L"titre", 0, 120)->setValue(L"Liste des colis");
  ajoute<NumPage>(rapport.getBandeEntete(), L"page", 150, 40)->setSeparateur(L"/");
  rapport.getBandePiedPage().setHauteurEnMM(10);
  ajoute<NbrPages>(rapport.getBandePiedPage(), L"pages", 150, 40);
  bande& lignesBande = rapport.AjouteBandeNormale(L"Bande0");
  lignesBande.setHauteurEnMM(5);
  ajoute<Counter>(lignesBande, L"numero", 0, 15);
  ajoute<ObjText>(lignesBande, L"ref", 15, 40)->ReadLine(L"ref");
  ajoute<ObjText>(lignesBande, L"nom", 55, 80)->ReadLine(L"nom");
  auto* poids = ajoute<ObjText>(lignesBande, L"poids", 140, 30);
  poids->ReadLine(L"poids");
  poids->setNbDecimales(2);
  rapport.getBandeResume().setHauteurEnMM(8);
  rapport.getBandeResume().setMasterBand(0);
  ajoute<Accumulate>(rapport.getBandeResume(), L"total", 140, 30)->setFormName(L"poids");
  rapport.SetVue(vue);

  std::int64_t pages = 0;
  for (auto _ : state) {
    EcranEnregistreur ecran(210, 297);
    rapport.Affiche(ecran);
    pages += ecran.NbPages();
    benchmark::DoNotOptimize(ecran.Appels().data());
  }
  state.counters["pages"] = benchmark::Counter(static_cast<double>(pages) / static_cast<double>(state.iterations()));
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Liste1000Lignes)->Unit(benchmark::kMillisecond);

// A definition of N text shapes in one band, written once per size into
// the temporary folder and removed at the end.
struct Definition {
  explicit Definition(int n)
      : fichier(std::filesystem::temp_directory_path() /
                ("zyl_bench_" + std::to_string(::getpid()) + "_" + std::to_string(n) + ".xml")) {
    std::ofstream flux(fichier, std::ios::binary);
    flux << "<?xml version=\"1.0\"?><e><Parametres><Version>5</Version></Parametres><Bande0><Params><Hauteur>10"
            "</Hauteur></Params>";
    for (int i = 0; i < n; ++i)
      flux << "<t" << i << "><Type>Fixed</Type><Left>" << i % 200 << "</Left><ZOrder>" << i << "</ZOrder><Texte>Texte "
           << i << "</Texte></t" << i << ">";
    flux << "</Bande0></e>";
  }
  ~Definition() {
    std::error_code e;
    std::filesystem::remove(fichier, e);
  }
  Definition(Definition const&) = delete;
  Definition& operator=(Definition const&) = delete;
  std::filesystem::path fichier;
};

// Loading a definition of N text shapes in one band: the time grows
// linearly with N (the complexity line of the report shows it).
void BM_ChargeDefinition(benchmark::State& state) {
  zyl::log::init(L"", zyl::log::Erreur, 0);
  auto const n = static_cast<int>(state.range(0));
  Definition const definition(n);
  for (auto _ : state) {
    EtatListe rapport;
    rapport.Charge(definition.fichier.wstring());
    benchmark::DoNotOptimize(rapport.Bande(0).NbrFormes());
  }
  state.SetComplexityN(n);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChargeDefinition)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// What reading the same file cannot do with less: pugixml parses it, walks
// every shape and reads each of its values. The suite's goal for readers:
// the definition's loading within twice this.
void BM_ChargeDefinitionPugixml(benchmark::State& state) {
  auto const n = static_cast<int>(state.range(0));
  Definition const definition(n);
  std::string const chemin = definition.fichier.string();
  for (auto _ : state) {
    pugi::xml_document document;
    if (!document.load_file(chemin.c_str())) state.SkipWithError("parse");
    std::size_t octets = 0;
    int formes = 0;
    for (pugi::xml_node forme : document.document_element().child("Bande0").children()) {
      if (std::strcmp(forme.name(), "Params") == 0) continue;
      ++formes;
      for (pugi::xml_node valeur : forme.children()) octets += std::strlen(valeur.child_value());
    }
    if (formes != n) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(octets);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ChargeDefinitionPugixml)->RangeMultiplier(4)->Range(1000, 16000)->Unit(benchmark::kMillisecond);

}  // namespace
