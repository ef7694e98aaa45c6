// TFListeLVChargeur: what the module's lists of consignment notes share
// (the notes in progress, the history of closed notes); never shown by
// itself. It owns the list and its bar (page choice, "Rafraichir", "Tous",
// "Aucun", the sort key and its two direction buttons), the reload cycle,
// the drawing of the rows through the list layout's renderer and the
// caption totalling the checked notes.
//
// A concrete form installs its layout (installeDisposition) in its
// constructor, before its first reload, and gives the notes (charge), its
// caption (texteTitre, usually its prefix before this one's totals) and
// what follows a change of the checked rows (selectionChangee).
//
// A reload (rafraichit) empties the list and the renderer's cache, zeroes
// the totals, asks charge for the notes, lists them in that order and sets
// the caption. A framework error there, or while a row is drawn, is shown
// over the form, which stays open: the list is left as far as it was filled
// and the caption as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hurnet/custommagiclist.h"
#include "zyl/ihm/FicheZYL.h"
#include "zyl/ihm/Listes.h"
#include "zyl/metier/tri/ClesTri.h"

namespace vcl {
class TBitmap;
}  // namespace vcl

class SButtonGlyph;
class SComboBox;
class SLabel;
class SLightClickableLabel;
class SMagicList;
class SPanel;

namespace zyl::ihm {
class MagicListEtat;
}

class TFListeLVChargeur : public TFicheZYL {
 public:
  ~TFListeLVChargeur() override;

  // The notes to list, in their order. None here.
  virtual zyl::ObjetsMetier charge();
  // The caption: the totals of the checked notes, or of the whole list
  // (nbLV, nbColis, poidsTotal) when none is checked:
  //   "<n> lettre[s] de voiture, <c> colis pour <kg> kg."
  // the kilograms with three decimals when the grams are not whole
  // kilograms ("12.500"), else as a whole number ("12", "1234567").
  virtual std::wstring texteTitre();
  // After the checked rows changed. Nothing here.
  virtual void selectionChangee();

  // The reload.
  void rafraichit();
  // The reload, its framework error thrown rather than shown.
  void recharge();

  void RafraichirClick(vcl::TObject* sender);
  void TriChange(vcl::TObject* sender);
  void TriASCClick(vcl::TObject* sender);
  void TriDESCClick(vcl::TObject* sender);
  void TousClick(vcl::TObject* sender);
  void AucunClick(vcl::TObject* sender);
  void ListeSelChange(vcl::TObject* sender);
  void ListeDrawItem(vcl::TObject* sender, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat);

  // The sort direction the concrete forms apply: ascending at first.
  bool triDescendant = false;
  // The whole list's totals, shown when no row is checked; zeroed by every
  // reload, filled by the concrete forms.
  long long nbLV = 0;
  long long nbColis = 0;
  std::uint64_t poidsTotal = 0;  // grams
  // The rows' renderer, made by installeDisposition.
  std::unique_ptr<zyl::ihm::MagicListEtat> etatListe;

  SPanel* SPanel2 = nullptr;
  SComboBox* NumPage = nullptr;
  SLightClickableLabel* Rafraichir = nullptr;
  SLightClickableLabel* Tous = nullptr;
  SLightClickableLabel* Aucun = nullptr;
  SLabel* SLabel1 = nullptr;
  SComboBox* Tri = nullptr;
  SButtonGlyph* TriASC = nullptr;
  SButtonGlyph* TriDESC = nullptr;
  SMagicList* Liste = nullptr;

 protected:
  // `nom` is the concrete form's component name.
  TFListeLVChargeur(vcl::TComponent* owner, std::wstring const& nom);

  // The renderer of the layout "Magic" + name of the "listes" folder over
  // the list's items, the list's row, dropped-down row and header heights
  // from it, and its sort keys in Tri (those of clesTriValides), the first
  // one chosen without a reload. Throws what loading the layout throws.
  void installeDisposition(std::wstring const& fichier);
  // The key chosen in Tri in the form's direction; none while Tri shows no
  // text or a text that is none of its keys.
  zyl::metier::tri::ClesTri cleTri() const;
  // What liste gives for the chosen key (cleTri), as zyl::chargeur::
  // listeTriee gives it for the layout.
  zyl::ObjetsMetier chargeTriee(
      std::function<zyl::ObjetsMetier(zyl::metier::tri::ClesTri const&)> const& liste) const;

 private:
  // The layout's file name.
  std::wstring disposition;
};

namespace zyl::chargeur {

// The totals text of the caption (see texteTitre).
std::wstring texteTotaux(long long lettres, long long colis, std::uint64_t grammes);

// The sort choices (label, field) of the list layout of that file name
// whose field is a field name; each other one is left out after the ERREUR
// line "Clé de tri invalide dans " + fichier + " : " + field.
std::vector<std::pair<std::wstring, std::wstring>> clesTriValides(ihm::MagicListEtat const& etat,
                                                                  std::wstring const& fichier);
// What liste gives for the keys chosen in a list of the layout of that
// file name. When the server refuses them (a field of the layout that
// names no column), liste runs once more without a key, after the ERREUR
// line that names the layout (zyl/metier/tri/OrdreDeReglage.h).
ObjetsMetier listeTriee(std::wstring const& fichier, metier::tri::ClesTri const& cles,
                        std::function<ObjetsMetier(metier::tri::ClesTri const&)> const& liste);

}  // namespace zyl::chargeur
