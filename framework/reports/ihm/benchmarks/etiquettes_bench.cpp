// Labels per second: 1,000 parcel labels of 100 x 150 mm (texts, a Code
// 128, a QR code and a logo) printed to a PDF on a virtual printer and drawn
// to a bitmap, and 1,000 labels of 100 x 50 mm (three text lines, a
// 14-digit Code 128, a QR code of 50 characters) printed ten to an A4 sheet.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <boost/make_shared.hpp>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Png.h"
#include "vcl/graphics/Printer.h"
#include "zyl/etats/BarCode.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/EtatVCL.h"
#include "zyl/etats/Image.h"
#include "zyl/etats/ObjText.h"
#include "zyl/etats/TextesFixes.h"
#include "zyl/log.h"
#include "zyl/test/VueMemoire.h"
#include "zylwin/text.h"

namespace {

using namespace zyl::etats;
namespace fs = std::filesystem;

// Creates a shape of type T in the band, placed and sized in millimetres; the band takes ownership
// and hands the shape back, cast to T.
template <class T>
T* ajoute(bande& b, std::wstring const& nom, double x, double y, double l, double h) {
  auto f = std::make_unique<T>(&b, nom);
  f->setPositionEnMM(x, y);
  f->setTailleEnMM(l, h);
  return static_cast<T*>(b.AjouteForme(std::move(f)));
}

// A text shape bound to the view column of the same name, in Arial at the given size.
ObjText* champ(bande& b, std::wstring const& colonne, double x, double y, double l, double h, int taille) {
  auto* t = ajoute<ObjText>(b, colonne, x, y, l, h);
  t->ReadLine(colonne);
  t->setFont(police(L"Arial", taille, 0));
  return t;
}

// A barcode bound to a column, its shape name joining column and type; only codes other than QR
// print their legend.
BarCode* code(bande& b, std::wstring const& colonne, std::wstring const& type, double x, double y, double l,
              double h) {
  auto* c = ajoute<BarCode>(b, colonne + type, x, y, l, h);
  c->ReadLine(colonne);
  c->setTypeCB(type);
  c->setLegende(type != L"qr");
  c->setFont(police(L"Arial", 8, 0));
  c->setTransparent(true);
  return c;
}

// A folder of the benchmark's own, with the virtual printer "Bench" in it
// and a 200 x 100 logo.
struct Banc {
  Banc() {
    dossier = fs::temp_directory_path() / ("zyl-bench-etiquettes-" + std::to_string(::getpid()));
    fs::create_directories(dossier);
    // ZYL_PDF_PRINTERS declares the virtual printer Bench as writing into this folder, and
    // CUPS_SERVER names a socket path inside it that this code never creates.
    std::string const imprimante = "Bench=" + dossier.string();
    ::setenv("ZYL_PDF_PRINTERS", imprimante.c_str(), 1);
    ::setenv("CUPS_SERVER", (dossier / "aucun-cups.sock").c_str(), 1);
    // The printer list is refreshed after the variables are set, so Bench is known before the
    // first print.
    vcl::Printer()->Refresh();
    zyl::log::init(L"", zyl::log::Erreur, 0);
    // The logo is a navy rectangle on a 200 x 100 bitmap, saved as PNG in the folder.
    vcl::TBitmap b;
    b.SetSize(200, 100);
    b.Canvas()->Brush()->SetColor(vcl::clNavy);
    b.Canvas()->FillRect(vcl::TRect(20, 20, 180, 80));
    vcl::TPngImage png;
    png.Assign(&b);
    logo = dossier / "logo.png";
    png.SaveToFile(zylwin::utf8VersWide(logo.string()));
  }
  ~Banc() {
    std::error_code e;
    fs::remove_all(dossier, e);
  }
  // Removes the PDFs printed so far.
  void vide() const {
    // Removes only files ending in .pdf, leaving the logo for later passes.
    for (auto const& f : fs::directory_iterator(dossier))
      if (f.path().extension() == ".pdf") fs::remove(f.path());
  }
  fs::path dossier;
  fs::path logo;
};

// Built on first call and destroyed at exit, so the folder, printer and logo serve every benchmark
// and are removed once all have run.
Banc& banc() {
  static Banc b;
  return b;
}

// The 100 x 150 mm label, one per row.
std::unique_ptr<EtatVCL> grandeEtiquette(int lignes) {
  auto r = std::make_unique<EtatVCL>(L"", nullptr);
  r->setLargeurEnMM(100);
  r->setHauteurEnMM(150);
  r->setFormatPapier(L"USER");
  r->setTitre(L"bench");
  std::vector<zyl::test::VueMemoire::Ligne> rangees;
  for (int i = 0; i < lignes; ++i) {
    std::wstring const n = std::to_wstring(100000 + i);
    rangees.push_back({zyl::Variant(L"LV2024" + n), zyl::Variant(L"Destinataire " + n),
                       zyl::Variant(L"12 rue de la Gare, 34200 Sète"), zyl::Variant(L"https://suivi.zyl.fr/colis/" + n)});
  }
  r->SetVue(boost::make_shared<zyl::test::VueMemoire>(
      std::vector<std::wstring>{L"colis", L"nom", L"adresse", L"suivi"}, rangees));
  bande& b = r->AjouteBandeNormale(L"Bande0");
  // The band is as tall as the label, so each row of the view fills one label.
  b.setHauteurEnMM(150);
  ajoute<Fixed>(b, L"transporteur", 5, 5, 60, 8)->setValue(L"Transports Zyl");
  champ(b, L"nom", 5, 15, 90, 8, 14);
  champ(b, L"adresse", 5, 25, 90, 8, 11);
  code(b, L"colis", L"128", 5, 40, 90, 25);
  code(b, L"suivi", L"qr", 55, 80, 40, 40);
  // Calling banc() here sets up the folder and printer before any benchmark prints.
  ajoute<Image>(b, L"logo", 5, 90, 40, 20)->setFichier(zylwin::utf8VersWide(banc().logo.string()));
  return r;
}

// Ten 100 x 50 mm labels to an A4 sheet: each row of the view feeds the two
// labels of a band.
std::unique_ptr<EtatVCL> planche(int lignes) {
  auto r = std::make_unique<EtatVCL>(L"", nullptr);
  r->setLargeurEnMM(210);
  r->setHauteurEnMM(297);
  r->setFormatPapier(L"A4");
  r->setTitre(L"planche");
  r->SetMargesEnMM(10, 10, 5, 5);
  std::vector<std::wstring> colonnes;
  // Ten columns: l1, l2, l3, code and qr with suffix g for the left label, then again with d for
  // the right.
  for (std::wstring const cote : {L"g", L"d"})
    for (std::wstring const c : {L"l1", L"l2", L"l3", L"code", L"qr"}) colonnes.push_back(c + cote);
  std::vector<zyl::test::VueMemoire::Ligne> rangees;
  for (int i = 0; i < lignes; ++i) {
    zyl::test::VueMemoire::Ligne l;
    for (int cote = 0; cote < 2; ++cote) {
      // Numbers run on across rows: row 3 gives 10000006 on the left and 10000007 on the right.
      std::wstring const n = std::to_wstring(10000000 + 2 * i + cote);
      l.push_back(zyl::Variant(L"Destinataire " + n));
      l.push_back(zyl::Variant(L"8 avenue du Port"));
      l.push_back(zyl::Variant(L"13002 Marseille"));
      // Six digits before the eight-digit number make the 14-digit Code 128 value.
      l.push_back(zyl::Variant(L"123456" + n));
      l.push_back(zyl::Variant(L"https://suivi.zyl.fr/c/" + n + L"/etiquette/1234567"));
    }
    rangees.push_back(std::move(l));
  }
  r->SetVue(boost::make_shared<zyl::test::VueMemoire>(colonnes, rangees));
  bande& b = r->AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(55);
  for (int cote = 0; cote < 2; ++cote) {
    std::wstring const s = cote == 0 ? L"g" : L"d";
    double const x = cote * 100;
    champ(b, L"l1" + s, x + 3, 2, 60, 5, 10);
    champ(b, L"l2" + s, x + 3, 8, 60, 5, 10);
    champ(b, L"l3" + s, x + 3, 14, 60, 5, 10);
    code(b, L"code" + s, L"128", x + 3, 22, 62, 18);
    code(b, L"qr" + s, L"qr", x + 70, 10, 27, 27);
  }
  return r;
}

void BM_EtiquettesPdf(benchmark::State& state) {
  // The report and its 1,000 rows are built before timing starts.
  auto const r = grandeEtiquette(1000);
  for (auto _ : state) {
    r->Imprime(L"Bench");
    // Removing the printed PDFs stays out of the timing and keeps the folder from growing across
    // passes.
    state.PauseTiming();
    banc().vide();
    state.ResumeTiming();
  }
  // Each pass prints 1,000 labels, so the rate is 1,000 times the passes over the time measured.
  state.counters["etiquettes/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EtiquettesPdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_EtiquettesBitmap(benchmark::State& state) {
  auto const r = grandeEtiquette(1000);
  EcranBMP e(100, 150);
  bande const& b = r->Bande(0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      // The view moves to row i so that the band draws that row's values.
      r->getVue()->DeplaceSur(i);
      // Efface drops the previous label's page and starts a blank one, so each label is drawn
      // alone.
      e.Efface();
      b.Dessine(e);
    }
    benchmark::DoNotOptimize(e.getBMP(0));
  }
  state.counters["etiquettes/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EtiquettesBitmap)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_PlancheA4Pdf(benchmark::State& state) {
  // 500 rows of two labels each give the 1,000 labels counted below.
  auto const r = planche(500);
  for (auto _ : state) {
    r->Imprime(L"Bench");
    state.PauseTiming();
    banc().vide();
    state.ResumeTiming();
  }
  state.counters["etiquettes/s"] = benchmark::Counter(1000.0 * state.iterations(), benchmark::Counter::kIsRate);
  // Ten labels to a sheet make 100 pages out of the 1,000 labels of a pass.
  state.counters["pages/s"] = benchmark::Counter(100.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlancheA4Pdf)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
