/*
 * Builds the decrypter window in code and keeps its two edits in step through the parameter
 * cipher. The constructor stacks labels and edits from the top in creation order and wires each
 * edit's change event to Sync. Sync converts the changed edit's text and writes the result into
 * the other edit through metDansAutre, which detaches that edit's handler so the write does not
 * call Sync back. A ZYLException leaves the other edit unchanged and shows its title and message
 * in Refus; a success clears Refus.
 */
#include "FenCrypte.h"

#include "hurnet/edit.h"
#include "vcl/controls/AlignLayout.h"
#include "vcl/controls/StdCtrls.h"
#include "vcl/graphics/Fonts.h"
#include "zyl/except.h"
#include "zyl/params/param.h"

namespace {

constexpr vcl::TColor kRougeRefus = 0x0000C0;

// Top alignment with margins makes each control span the width below those already placed.
void placeEnHaut(vcl::TControl* c, vcl::TWinControl* parent) {
  c->SetAlign(vcl::alTop);
  c->SetAlignWithMargins(true);
  c->SetParent(parent);
}

vcl::TLabel* etiquette(TDecrypteur* fiche, std::wstring const& nom, std::wstring const& texte) {
  auto* l = new vcl::TLabel(fiche);
  l->SetName(nom);
  l->SetCaption(texte);
  placeEnHaut(l, fiche);
  return l;
}

// Both edits share Sync as their change handler, which tells them apart by sender; ordreTab puts
// the clear edit first.
SEdit* champ(TDecrypteur* fiche, std::wstring const& nom, int ordreTab) {
  auto* e = new SEdit(fiche);
  e->SetName(nom);
  placeEnHaut(e, fiche);
  e->SetTabOrder(ordreTab);
  e->OnChange = vcl::TNotifyEvent(fiche, &TDecrypteur::Sync);
  return e;
}

}  // namespace

TDecrypteur::TDecrypteur(vcl::TComponent* owner) : vcl::TForm(owner) {
  SetName(L"Decrypteur");
  SetCaption(L"Décrypteur");
  SetColor(vcl::clBtnFace);
  Font()->SetName(L"Tahoma");
  Font()->SetHeight(-11);
  SetClientWidth(554);
  // The layout's own 98 pixels, and a line for a refusal.
  SetClientHeight(118);

  // Top-aligned controls stack in creation order.
  Label2 = etiquette(this, L"Label2", L"Chaine en clair :");
  ChaineEnClair = champ(this, L"ChaineEnClair", 0);
  Label1 = etiquette(this, L"Label1", L"Chaine cryptée :");
  ChaineCryptee = champ(this, L"ChaineCryptee", 1);
  Refus = etiquette(this, L"Refus", L"");
  // With ParentFont off, the label needs its own face and height, copied from the form, so that
  // only its colour differs.
  Refus->SetParentFont(false);
  Refus->Font()->SetName(L"Tahoma");
  Refus->Font()->SetHeight(-11);
  Refus->Font()->SetColor(kRougeRefus);
  SetActiveControl(ChaineEnClair);
}

TDecrypteur::~TDecrypteur() = default;

void TDecrypteur::metDansAutre(SEdit* cible, std::wstring const& texte) {
  // Without detaching the handler around SetText, the write would run Sync for the target, which
  // would convert back into the edit just typed in.
  const vcl::TNotifyEvent handler = cible->OnChange;
  cible->OnChange = vcl::TNotifyEvent();
  cible->SetText(texte);
  cible->OnChange = handler;
}

void TDecrypteur::Sync(vcl::TObject* sender) {
  using zyl::params::param;
  try {
    if (sender == ChaineCryptee) {
      // If either call throws, both the write and the clearing below are skipped.
      metDansAutre(ChaineEnClair, param::Decrypte(param::ValeurCryptee(ChaineCryptee->Text())));
    } else if (sender == ChaineEnClair) {
      const std::wstring stocke = param::ValeurEnClair(ChaineEnClair->Text());
      // Cut to its edit's length, a stored form would decipher to another
      // text: it is refused whole.
      const auto place = static_cast<std::size_t>(ChaineCryptee->MaxLength());
      // If the edit allows 10 characters and the stored form needs 12, the text is refused rather
      // than cut.
      if (stocke.size() > place) {
        throw zyl::except::ZYLException(L"Erreur",
                                        L"Texte trop long : sa forme chiffrée ferait " +
                                            std::to_wstring(stocke.size()) + L" caractères, " +
                                            std::to_wstring(place) + L" au plus",
                                        L"");
      }
      metDansAutre(ChaineCryptee, stocke);
    } else {
      // A sender that is neither edit changes nothing, not even the refusal line.
      return;
    }
    // Reached only after a write succeeded, so an earlier refusal is cleared here.
    Refus->SetCaption(L"");
  } catch (zyl::except::ZYLException const& e) {
    // Nothing of the other edit changes: what it shows stays a text that
    // the cipher can read back.
    Refus->SetCaption(std::wstring(e.getTitre()) + L" : " + e.getMessage());
  }
}
