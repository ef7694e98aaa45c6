// The rows and the header of a painted list, drawn from a list layout: a
// report definition used as a row template, one layout millimetre to one
// pixel of the list. The first normal band draws a row in normal height,
// the second a dropped-down row, the header band the list header.
//
// Each row is drawn once per mode into a bitmap of the list's row size and
// cached; repainting copies the cached bitmap onto the control's row with a
// SRCAND blend: white parts of the row leave what the control painted (a
// selection colour), dark parts are laid over it.
//
// Layout keys, in "Parametres": "Largeur", "Hauteur", "HauteurDeroulee"
// (whole numbers of pixels, read up to the first character that cannot
// continue one), and the sort keys offered by the list as sub-sections of
// "ClesTri" of any names (two alike are two keys), each with "label" and
// "champ", in file order. Saving writes "HauteurDeroulee" and the sort keys
// back, as "Cle0", "Cle1"...
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vcl/graphics/Color.h"
#include "zyl/etats/EcranBMP.h"
#include "zyl/etats/etat.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

namespace zyl::ihm {

class MagicListEtat : public etats::etat {
 public:
  enum ModeML { Normal = 0, Deroule = 1 };

  // The layout of that file (an empty name gives two empty row bands); the
  // colour is kept for the list's owner.
  MagicListEtat(std::wstring const& fichier, vcl::TColor couleur);
  ~MagicListEtat() override;

  // Copies row `ligne` onto the bitmap, drawing it first from the view's
  // row when it is not cached in that mode. Without a data view:
  // except::ZYLException "Erreur"; a layout with too few row bands:
  // std::out_of_range. A shape that fails is left out of the row.
  void Dessine(vcl::TBitmap* bitmap, int ligne, bool, bool deroulee);
  // Draws the header band on the canvas (nothing cached).
  void DessineHeader(vcl::TCanvas* canvas);
  // "Erreur : objet invalide" in bold italic Arial 10, centred on the
  // row's top line.
  void DessineErreur(etats::ecran& ecran);

  // Empties both caches; Maj drops one row from both, so that it is drawn
  // again from the data.
  void VideCache();
  void Maj(int ligne);
  bool CachePresent(int ligne, ModeML mode) const;

  std::vector<std::pair<std::wstring, std::wstring>> clesTriPossibles() const { return clesTri; }
  double getHauteurDerouleEnMM() const { return hauteurDeroulee / 10.0; }
  void setHauteurDerouleEnMM(double mm);
  double getHauteurEnteteEnPx() const;
  vcl::TColor getCouleur() const { return couleur; }

  // A list layout is not printed.
  void Imprime(std::wstring const&) const override;
  void Apercu() const;

  void ChargeParamsSpec(params::param* p) override;
  void SauveParamsSpec(params::param* p) const override;

 private:
  using Cache = std::map<int, std::unique_ptr<vcl::TBitmap>>;

  etats::EcranBMP ecranLigne;
  vcl::TColor couleur;
  Cache cacheNormal;
  Cache cacheDeroule;
  int largeur = 0;
  int hauteur = 0;
  int hauteurDeroulee = 0;
  std::vector<std::pair<std::wstring, std::wstring>> clesTri;
};

}  // namespace zyl::ihm
