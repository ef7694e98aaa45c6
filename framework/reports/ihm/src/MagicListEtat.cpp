/*
 * A report used to draw the rows of a list. Band 0 draws a normal row and band 1 an expanded row.
 * Each is drawn once into a bitmap cached under the row number, then ANDed onto the list's row
 * bitmap on every repaint. Maj and VideCache drop cached rows so they are drawn again. The header
 * band is drawn directly onto a given canvas. Sizes are kept in tenths of a millimetre and drawn
 * at one pixel per millimetre. The list's own settings (sizes and sort keys) are read and written
 * with the layout, and printing and preview do nothing.
 */
#include "zyl/ihm/MagicListEtat.h"

#include <algorithm>
#include <cwchar>

#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/bd/Vue.h"
#include "zyl/etats/police.h"
#include "zyl/except.h"
#include "zyl/params/param.h"

namespace zyl::ihm {

namespace {

// The whole number that starts the text (300.5 reads 300, a missing key 0),
// kept within what a list row can be.
int entier(std::wstring const& texte) {
  // Reads the number in base 10 and clamps it: "-5" becomes 0, and anything above 100000 becomes
  // 100000.
  long long const v = std::wcstoll(texte.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, 0, 100000));
}

}  // namespace

MagicListEtat::MagicListEtat(std::wstring const& fichier, vcl::TColor c)
    : etat(fichier, nullptr), ecranLigne(1, 1), couleur(c) {
  // At one pixel per millimetre, a layout size in millimetres is a size in pixels, which
  // getHauteurEnteteEnPx relies on.
  ecranLigne.setPixelsParMM_H(1);
  ecranLigne.setPixelsParMM_V(1);
  // Loaded again now that this class reads its own keys.
  if (!fichier.empty()) {
    Charge(fichier);
  } else {
    // With no file, two normal bands are created, matching the band indices 0 and 1 used by
    // Dessine.
    AjouteBandeNormale(L"Bande0");
    AjouteBandeNormale(L"Bande1");
  }
}

MagicListEtat::~MagicListEtat() { VideCache(); }

void MagicListEtat::Dessine(vcl::TBitmap* bitmap, int ligne, bool, bool deroulee) {
  // The height in tenths divided by 10 gives millimetres, which are pixels here: a height of 250
  // gives 25-pixel rows.
  ecranLigne.setHauteurEnMM((deroulee ? hauteurDeroulee : hauteur) / 10.0);
  Cache& cache = deroulee ? cacheDeroule : cacheNormal;
  auto trouve = cache.find(ligne);
  // A cached row is never drawn again; it is only copied below.
  if (trouve == cache.end()) {
    boost::shared_ptr<bd::Vue> const vue = getVue();
    if (!vue) throw except::ZYLException(L"Erreur", L"Erreur", L"");
    // Puts the view on this row so the band's fields read its values.
    vue->DeplaceSur(ligne);
    auto rangee = std::make_unique<vcl::TBitmap>();
    rangee->SetTransparent(true);
    rangee->SetTransparentColor(vcl::clWhite);
    rangee->SetSize(bitmap->Width(), bitmap->Height());
    trouve = cache.emplace(ligne, std::move(rangee)).first;
    ecranLigne.setBMP(trouve->second.get());
    // Drawing starts at the top margin of the row bitmap.
    ecranLigne.origine = ecranLigne.margeHaut;
    Bande(deroulee ? 1 : 0).Dessine(ecranLigne);
  }
  vcl::TCanvas* const cible = bitmap->Canvas();
  vcl::TCanvas* const source = trouve->second->Canvas();
  vcl::TRect const zone(0, 0, bitmap->Width(), bitmap->Height());
  vcl::TCopyMode const mode = cible->CopyMode();
  // AND keeps the target where the row is white (all bits set) and takes the row's colour where it
  // has drawn.
  cible->SetCopyMode(vcl::cmSrcAnd);
  cible->CopyRect(zone, source, zone);
  // The previous mode is restored so later drawing on the list's bitmap is not ANDed.
  cible->SetCopyMode(mode);
}

void MagicListEtat::DessineHeader(vcl::TCanvas* canvas) {
  // fixeCanvas recomputes pixels per millimetre from the canvas's dpi, so one pixel per millimetre
  // has to be set again after it.
  ecranLigne.fixeCanvas(canvas);
  ecranLigne.setPixelsParMM_H(1);
  ecranLigne.setPixelsParMM_V(1);
  getBandeEntete().Dessine(ecranLigne);
}

void MagicListEtat::DessineErreur(etats::ecran& e) {
  etats::police p(L"Arial", 10, 0);
  p << etats::police::Gras << etats::police::Italique;
  e.ChangePolice(p);
  e.TraceTexteEnMM(0, 0, largeur / 10.0, hauteur / 10.0, L"Erreur : objet invalide", etats::AligneCentre, false);
}

void MagicListEtat::VideCache() {
  // The device never keeps a row bitmap it is about to lose.
  ecranLigne.setBMP(nullptr);
  cacheDeroule.clear();
  cacheNormal.clear();
}

void MagicListEtat::Maj(int ligne) {
  // The device is detached because the erased bitmap may be the one it points to.
  ecranLigne.setBMP(nullptr);
  cacheNormal.erase(ligne);
  cacheDeroule.erase(ligne);
}

bool MagicListEtat::CachePresent(int ligne, ModeML mode) const {
  switch (mode) {
    // Any other mode answers false.
    case Normal: return cacheNormal.count(ligne) != 0;
    case Deroule: return cacheDeroule.count(ligne) != 0;
    default: return false;
  }
}

void MagicListEtat::setHauteurDerouleEnMM(double mm) {
  // Millimetres to tenths, truncated: 12.34 gives 123, a negative value gives 0, and the value is
  // capped at 1000000.
  hauteurDeroulee = static_cast<int>(std::clamp(mm * 10.0, 0.0, 1000000.0));
}

double MagicListEtat::getHauteurEnteteEnPx() const {
  return static_cast<double>(getBandeEntete().getHauteurEnDixiemeDeMM()) / 10.0;
}

void MagicListEtat::Imprime(std::wstring const&) const {}

void MagicListEtat::Apercu() const {}

void MagicListEtat::ChargeParamsSpec(params::param* p) {
  // The file holds whole millimetres and memory holds tenths: "Largeur=30" becomes 300.
  largeur = entier(p->ReadValue(L"Largeur")) * 10;
  hauteur = entier(p->ReadValue(L"Hauteur")) * 10;
  hauteurDeroulee = entier(p->ReadValue(L"HauteurDeroulee")) * 10;
  clesTri.clear();
  // Looked for first: reading a layout never adds a section to it.
  if (!p->SectionExists(L"ClesTri")) return;
  p->StartSection(L"ClesTri");
  // One by one, whatever their names: entered by name, the second of two
  // keys named alike would read the first again.
  p->ParcoursSections([&](std::wstring const&) {
    std::wstring label = p->ReadValue(L"label");
    std::wstring champ = p->ReadValue(L"champ");
    clesTri.emplace_back(std::move(label), std::move(champ));
  });
  p->EndSection();
}

void MagicListEtat::SauveParamsSpec(params::param* p) const {
  // Written in whole millimetres: 123 tenths are saved as "12" and read back as 120.
  p->AddValue(L"HauteurDeroulee", std::to_wstring(hauteurDeroulee / 10));
  // The old section is removed first so that keys from an earlier save do not remain. An empty
  // list leaves no section, which ChargeParamsSpec reads as no keys.
  p->RemoveSection(L"ClesTri");
  if (clesTri.empty()) return;
  p->StartSection(L"ClesTri");
  for (std::size_t i = 0; i < clesTri.size(); ++i) {
    // Keys are written as Cle0, Cle1 and so on in list order, the order in which ParcoursSections
    // reads them back.
    p->StartSection(L"Cle" + std::to_wstring(i));
    p->AddValue(L"label", clesTri[i].first);
    p->AddValue(L"champ", clesTri[i].second);
    p->EndSection();
  }
  p->EndSection();
}

}  // namespace zyl::ihm
