// Test support: a 100 x 150 mm parcel label drawn from one data row: texts,
// a turned text, Code 128 at the four orientations, Code 39, a QR code of
// accented text, a PNG logo, a QR box too small for its symbol and, when
// asked, a bar code of an unknown symbology.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Soutien.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/Png.h"
#include "zyl/etats/BarCode.h"
#include "zyl/etats/Image.h"
#include "zyl/etats/TextesFixes.h"

namespace zyl::test {

// What a reader must find on the label, as zbarimg names it.
inline std::vector<std::string> symbolesEtiquette() {
  return {"CODE-128:LV2024000123", "CODE-128:0123456789", "CODE-128:ABC180", "CODE-128:PAL270",
          "CODE-39:ZYL-39", "QR-Code:Livraison à Sète — 12 €"};
}

// A 40 x 40 PNG: red with a blue square in its middle.
inline std::filesystem::path logo(std::filesystem::path const& dossier) {
  vcl::TBitmap b;
  b.SetSize(40, 40);
  b.Canvas()->Brush()->SetColor(vcl::clRed);
  b.Canvas()->FillRect(vcl::TRect(0, 0, 40, 40));
  b.Canvas()->Brush()->SetColor(vcl::clBlue);
  b.Canvas()->FillRect(vcl::TRect(10, 10, 30, 30));
  vcl::TPngImage png;
  png.Assign(&b);
  std::filesystem::path const chemin = dossier / "logo.png";
  png.SaveToFile(zylwin::utf8VersWide(chemin.string()));
  return chemin;
}

inline void etiquette(etats::etat& r, std::filesystem::path const& imageLogo, bool avecEAN = false) {
  using namespace etats;
  r.setLargeurEnMM(100);
  r.setHauteurEnMM(150);
  r.setTitre(L"Etiquette colis");
  r.SetVue(vue({L"colis", L"c90", L"c180", L"c270", L"c39", L"qr"},
               {{Variant(L"LV2024000123"), Variant(L"0123456789"), Variant(L"ABC180"), Variant(L"PAL270"),
                 Variant(L"ZYL-39"), Variant(L"Livraison à Sète — 12 €")}}));
  bande& b = r.AjouteBandeNormale(L"Bande0");
  b.setHauteurEnMM(148);

  auto* titre = ajoute<Fixed>(b, L"titre", 5, 3);
  titre->setTailleEnMM(90, 8);
  titre->setFont(police(L"Arial", 14, 0));
  titre->setValue(L"Transports Zyl — Quai 7");
  auto* fragile = ajoute<Fixed>(b, L"fragile", 95, 148);
  fragile->setTailleEnMM(5, 25);
  fragile->setFont(police(L"Arial", 12, 0));
  fragile->setOrientation(90);
  fragile->setValue(L"FRAGILE");

  struct Code {
    wchar_t const* nom;
    wchar_t const* champ;
    wchar_t const* type;
    int orientation;
    double x, y, l, h;
  };
  std::vector<Code> codes = {
      {L"c0", L"colis", L"128", 0, 5, 15, 80, 18},   {L"c90", L"c90", L"128", 90, 5, 45, 18, 60},
      {L"c270", L"c270", L"128", 270, 30, 45, 18, 60}, {L"c180", L"c180", L"128", 180, 55, 45, 40, 16},
      {L"c39", L"c39", L"39", 0, 55, 70, 40, 16},    {L"qr", L"qr", L"qr", 0, 62, 112, 30, 30},
      {L"qrpetit", L"qr", L"qr", 0, 5, 140, 1, 1}};
  if (avecEAN) codes.push_back({L"ean", L"colis", L"EAN", 0, 5, 125, 40, 10});
  for (Code const& c : codes) {
    auto* code = ajoute<BarCode>(b, c.nom, c.x, c.y);
    code->setTailleEnMM(c.l, c.h);
    code->ReadLine(c.champ);
    code->setTypeCB(c.type);
    code->setLegende(c.orientation == 0 && c.type != std::wstring(L"qr"));
    code->setOrientation(c.orientation);
    code->setFont(police(L"Arial", 8, 0));
    code->setTransparent(true);
  }
  auto* image = ajoute<Image>(b, L"logo", 5, 108);
  image->setTailleEnMM(20, 20);
  image->setFichier(zylwin::utf8VersWide(imageLogo.string()));
}

}  // namespace zyl::test
