// TFListeColis: the parcels of one consignment note, drawn from the list
// layout "MagicConteneurChargeur.xml" of the "listes" folder. On the
// selected parcels: print their labels (the template named by
// "etats"/"etiquette", on the report's own printer), then stamp them as
// printed; delete them after a question (the list is read again, so the
// parcels left are numbered anew); open the map page of one parcel.
//
// Opened from the notes in progress with deletion and printing, from the
// history without them. Handlers show framework errors over the form; the
// constructor throws what loading the layout or the parcels throws.
#pragma once

#include <memory>

#include "hurnet/custommagiclist.h"
#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

class SButton;
class SLightClickableLabel;
class SMagicList;
class SPanel;

namespace zyl::ihm {
class MagicListEtat;
}

class TFListeColis : public TFicheZYL {
 public:
  // `supprimable` shows Supprimer, `imprimable` Imprimer.
  TFListeColis(int idlv, bool supprimable, bool imprimable);
  ~TFListeColis() override;

  // Reads the note's parcels again; the caption counts them.
  void charge();

  void ListeSelChange(vcl::TObject *sender);
  void ImprimerClick(vcl::TObject *sender);
  void SupprimerClick(vcl::TObject *sender);
  void TousClick(vcl::TObject *sender);
  void AucunClick(vcl::TObject *sender);
  void LocaliserClick(vcl::TObject *sender);
  void ListeDrawItem(vcl::TObject *sender, vcl::TBitmap *bmp, int item_index, SMLIOwnerDrawState &state);
  void ListeDrawHeader(vcl::TObject *sender, vcl::TCanvas *canvas);
  // What the deletion question runs on "oui".
  void supprimeSelection(vcl::TObject *sender);

  SMagicList *Liste = nullptr;
  SButton *Supprimer = nullptr;
  SButton *Imprimer = nullptr;
  SPanel *SPanel1 = nullptr;
  SLightClickableLabel *Tous = nullptr;
  SLightClickableLabel *Aucun = nullptr;
  SButton *Localiser = nullptr;

  std::unique_ptr<zyl::ihm::MagicListEtat> etatListe;
  int idlv = 0;
};
