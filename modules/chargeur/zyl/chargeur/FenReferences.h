// TFReferences: the order references of one consignment note in progress,
// drawn from the list layout "MagicReference.xml" of the "listes" folder.
// A reference is added as typed (at most the width of the reference
// column) and read as the note form reads it: without blanks of any kind,
// each dash the hyphen; an empty one is not added. The selected ones are
// removed after a question. The list is read again after each change.
//
// Handlers show framework errors over the form; the constructor throws
// what loading the layout or the references throws.
#pragma once

#include <memory>
#include <string>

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

class TFReferences : public TFicheZYL {
 public:
  explicit TFReferences(int idlv);
  ~TFReferences() override;

  // Reads the note's references again.
  void charge();

  void ListeSelChange(vcl::TObject *sender);
  void RetirerClick(vcl::TObject *sender);
  void TousClick(vcl::TObject *sender);
  void AucunClick(vcl::TObject *sender);
  void AjouterClick(vcl::TObject *sender);
  void ListeDrawItem(vcl::TObject *sender, vcl::TBitmap *bmp, int item_index, SMLIOwnerDrawState &state);
  void ListeDrawHeader(vcl::TObject *sender, vcl::TCanvas *canvas);
  // What the removal question runs on "oui".
  void RetirerSelection(vcl::TObject *sender);
  // What the entry dialog runs on validation: the text as typed, read as
  // above.
  void ajouteReference(std::wstring const &saisie);

  SButton *Retirer = nullptr;
  SMagicList *Liste = nullptr;
  SPanel *SPanel1 = nullptr;
  SLightClickableLabel *Tous = nullptr;
  SLightClickableLabel *Aucun = nullptr;
  SButton *Ajouter = nullptr;

  std::unique_ptr<zyl::ihm::MagicListEtat> etatListe;
  int idlv = 0;

 private:
  void regleBoutons();
};
