// TFReimpressions: the logged-in sender's latest 100 closings, one row per
// closing and flow (newest first), drawn from the list layout
// "MagicReimpressions.xml" of the "listes" folder. "Réimprimer" asks for a
// confirmation counting the notes of the checked closings, then prints
// each closing's documents again, as the closing printed them: the notes
// themselves or the flow journal, as the flow's print setting says.
//
// The list is loaded once, when the form is made; checks stay after a
// reprint. Handlers show framework errors over the form; the constructor
// throws what loading the layout throws.
#pragma once

#include <memory>

#include "hurnet/custommagiclist.h"
#include "zyl/ihm/FicheZYL.h"

namespace vcl {
class TBitmap;
class TCanvas;
}  // namespace vcl

class SButton;
class SMagicList;

namespace zyl::ihm {
class MagicListEtat;
}

class TFReimpressions : public TFicheZYL {
 public:
  TFReimpressions();
  ~TFReimpressions() override;

  // Fills the list with the latest closings.
  void charge();
  // Prints the checked closings again, in list order; a failure stops at
  // the failing closing, those before it printed.
  void reimprime(vcl::TObject* sender = nullptr);

  void ReimprimerClick(vcl::TObject* sender);
  void ListeDrawItem(vcl::TObject* sender, vcl::TBitmap* bitmap, int index, SMLIOwnerDrawState& etat);
  void ListeDrawHeader(vcl::TObject* sender, vcl::TCanvas* canvas);

  SButton* Reimprimer = nullptr;
  SMagicList* Liste = nullptr;
  // The layout that draws the list's rows and header.
  std::unique_ptr<zyl::ihm::MagicListEtat> etatListe;
};
