/*
 * Records drawing into a single metafile through a metafile canvas set as the surface's canvas;
 * NouvellePage does nothing, so every page lands in the same picture. Sauve closes the recording
 * by freeing the canvas, then sizes and saves the picture, and a fresh recording at the surface's
 * size begins.
 */
#include "zyl/etats/EcranEMF.h"

#include <cmath>

#include "vcl/graphics/Metafile.h"
#include "zyl/except.h"
#include "zylwin/except.h"

namespace zyl::etats {

namespace {

// Millimetres to hundredths, truncated and clamped: 210 mm gives 21000, and a negative length
// gives 0.
int centiemes(double mm) {
  double const v = std::trunc(mm * 100.0);
  return v <= 0 ? 0 : v >= 2e9 ? 2000000000 : static_cast<int>(v);
}

// 100 x whole millimetres of a length in tenths, times the zoom, truncated.
int centiemesZoomes(long long dixiemes, ratio const& zoom) {
  if (zoom.getDen() == 0) return 0;
  // dixiemes / 10 drops the tenths first: 2105 at a zoom of 3/2 becomes 210, then 31500.
  long double const v = 100.0L * static_cast<long double>(dixiemes / 10) * zoom.getNum() / zoom.getDen();
  return v <= 0 ? 0 : v >= 2e9L ? 2000000000 : static_cast<int>(v);
}

}  // namespace

EcranEMF::EcranEMF(double largeurMM, double hauteurMM)
    : ecran_VCL(largeurMM, hauteurMM), metafile(std::make_unique<vcl::TMetafile>()) {
  metafile->SetMMWidth(centiemes(largeurMM));
  metafile->SetMMHeight(centiemes(hauteurMM));
  canvasMetafile = std::make_unique<vcl::TMetafileCanvas>(metafile.get(), nullptr, L"ZYL_EDIT", L"Ecran EMF");
  fixeCanvas(canvasMetafile.get());
}

EcranEMF::~EcranEMF() {
  // The surface lets go of the canvas before it is deleted, so it never points at a freed one.
  prendCanvas(nullptr);
  canvasMetafile.reset();
}

void EcranEMF::NouvellePage() {}

void EcranEMF::nouvelEnregistrement() {
  prendCanvas(nullptr);
  canvasMetafile.reset();
  metafile->Clear();
  metafile->SetMMWidth(centiemes(static_cast<double>(largeur) / 10.0));
  metafile->SetMMHeight(centiemes(static_cast<double>(hauteur) / 10.0));
  canvasMetafile = std::make_unique<vcl::TMetafileCanvas>(metafile.get(), nullptr, L"ZYL_EDIT", L"Ecran EMF");
  fixeCanvas(canvasMetafile.get());
}

void EcranEMF::Efface() { nouvelEnregistrement(); }

void EcranEMF::Sauve(System::UnicodeString const& fichier) {
  // Freeing the canvas closes the recording into the picture.
  prendCanvas(nullptr);
  canvasMetafile.reset();
  metafile->SetMMWidth(centiemesZoomes(largeur, zoom));
  metafile->SetMMHeight(centiemesZoomes(hauteur, zoom));
  bool ecrit = true;
  std::wstring erreur;
  try {
    metafile->SaveToFile(fichier);
  } catch (vcl::Exception const& e) {
    ecrit = false;
    erreur = e.Message;
  }
  // A fresh recording starts even when writing failed, before the error is thrown.
  nouvelEnregistrement();
  if (!ecrit)
    throw except::ZYLException(L"Erreur", L"Impossible d'écrire le métafichier " + fichier, erreur);
}

}  // namespace zyl::etats
