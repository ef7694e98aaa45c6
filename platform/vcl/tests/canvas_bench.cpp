// Pages per second: one page of 1,000 mixed primitives (lines, rectangles,
// fills, ellipses, polygons, bars, texts, wrapped texts) drawn on an A4
// bitmap at 96 dpi, and printed to PDF at 600 dpi.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Gui.h"
#include "vcl/graphics/Printer.h"

using namespace vcl;

namespace {

// The same page every time: positions from a fixed pseudo-random sequence,
// scaled to the page.
void dessinePage(TCanvas* c, int largeur, int hauteur, double echelle) {
  // The fixed seed with a linear congruential step makes every call draw the same page. Each draw
  // keeps the bits above the low 8, modulo n, so n must be positive.
  std::uint32_t graine = 12345;
  auto hasard = [&graine](int n) {
    graine = graine * 1103515245u + 12345u;
    return static_cast<int>((graine >> 8) % static_cast<std::uint32_t>(n));
  };
  // Design sizes are given at 96 dpi; at 600/96 = 6.25, e(120) is 750.
  auto e = [echelle](int v) { return static_cast<int>(v * echelle); };
  c->Font()->SetName(L"Arial");
  c->Font()->SetHeight(-e(11));
  for (int i = 0; i < 1000; ++i) {
    // The margins of 120 x 40 design pixels keep most shapes on the page.
    const int x = hasard(largeur - e(120)), y = hasard(hauteur - e(40));
    c->Pen()->SetColor(static_cast<TColor>(hasard(0xFFFFFF)));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(static_cast<TColor>(hasard(0xFFFFFF)));
    // The index cycles over eight primitives, so each is drawn 125 times.
    switch (i % 8) {
      case 0:
        c->MoveTo(x, y);
        c->LineTo(x + e(hasard(100)), y + e(hasard(30)));
        break;
      case 1: c->Rectangle(x, y, x + e(60), y + e(20)); break;
      case 2: c->FillRect(TRect(x, y, x + e(40), y + e(12))); break;
      case 3: c->Ellipse(x, y, x + e(30), y + e(20)); break;
      case 4: c->Polygon({{x, y + e(10)}, {x + e(8), y + e(10)}, {x + e(4), y}}); break;
      case 5:  // a bar of a bar code: pen and brush alike
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(clBlack);
        c->Rectangle(x, y, x + e(2), y + e(30));
        break;
      case 6:
        c->Brush()->SetStyle(bsClear);
        c->TextOut(x, y, L"Lettre de voiture n° 4242");
        break;
      default: {
        c->Brush()->SetStyle(bsClear);
        TRect r(x, y, x + e(110), y + e(40));
        c->DrawText(L"Livraison au quai 2 avant midi, rappeler le client", r, DT_WORDBREAK | DT_CENTER);
        break;
      }
    }
  }
}

void PageSurBitmap(benchmark::State& state) {
  AssureGui();
  TBitmap b;
  // A4 at 96 dpi is 794 x 1123 pixels.
  b.SetSize(794, 1123);
  for (auto _ : state) {
    // Each iteration clears the page to white before redrawing it, so every page starts the same.
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(TRect(0, 0, 794, 1123));
    dessinePage(b.Canvas(), 794, 1123, 1.0);
    benchmark::ClobberMemory();
  }
  // With kIsRate, the iteration count is divided by the elapsed time, giving pages per second.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PageSurBitmap)->Unit(benchmark::kMillisecond);

void PageEnPdf(benchmark::State& state) {
  AssureGui();
  // The folder is named after the process id so that runs do not collide. The variables set next
  // name a PDF printer "Banc" writing there and point CUPS_SERVER at a path inside it.
  const std::filesystem::path dossier = std::filesystem::temp_directory_path() / ("zylbench" + std::to_string(::getpid()));
  ::setenv("ZYL_PDF_PRINTERS", ("Banc=" + dossier.string()).c_str(), 1);
  ::setenv("CUPS_SERVER", (dossier / "aucun-cups.sock").c_str(), 1);
  {
    TPrinter p;
    p.SetTitle(L"banc");
    // One document holds all the iterations. NewPage comes before every page but the first, so the
    // file has exactly as many pages as iterations.
    p.BeginDoc();
    bool premiere = true;
    for (auto _ : state) {
      if (!premiere) p.NewPage();
      premiere = false;
      dessinePage(p.Canvas(), p.PageWidth(), p.PageHeight(), 600.0 / 96.0);
    }
    p.EndDoc();
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The file size divided by the iteration count gives the average bytes per page.
    state.counters["octets/page"] =
        static_cast<double>(std::filesystem::file_size(p.LastOutputFile())) / static_cast<double>(state.iterations());
  }
  // The printer's scope has ended here, so the folder is removed after the printer is destroyed.
  std::filesystem::remove_all(dossier);
}
BENCHMARK(PageEnPdf)->Unit(benchmark::kMillisecond);

}  // namespace
