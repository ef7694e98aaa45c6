// The note entry form's parcels and references, the reset after a save.
#include "zyl/chargeur/FenSaisieLV.h"

#include <numeric>
#include <sstream>
#include <utility>

#include "FenSaisieLVTouches.h"
#include "Garde.h"
#include "LectureReference.h"
#include "hurnet/button.h"
#include "hurnet/checkbox.h"
#include "hurnet/combobox.h"
#include "hurnet/edit.h"
#include "hurnet/listbox.h"
#include "hurnet/listview.h"
#include "hurnet/panel.h"
#include "hurnet/radiobutton.h"
#include "hurnet/spinedit.h"
#include "vcl/forms/Application.h"
#include "vcl/system/Strings.h"
#include "zyl/bavrin/expediteur.h"
#include "zyl/bd/Bdd.h"
#include "zyl/chargeur/Poids.h"
#include "zyl/ihm/Dialogues.h"
#include "zyl/ihm/Listes.h"
#include "zyl/params/chargeur.h"

namespace ch = zyl::params::chargeur;
using zyl::bd::Bdd;

namespace {

// Takes the keyboard when the control can have it (a form waiting behind a
// dialog cannot).
void prendFocus(vcl::TWinControl* c) {
  if (c->CanFocus()) c->SetFocus();
}

}  // namespace

// ================================================== parcels and references

void TFSaisieLV::NbColisChange(vcl::TObject*) {
  // A limit of 0 means no cap. Otherwise the count is clamped to what the groups already added
  // leave. With a limit of 10 and groups of 3 and 4, reste is 3, so a typed 5 becomes 3.
  if (limiteColis == 0) return;
  long long const deja = std::accumulate(lignesColis.begin(), lignesColis.end(), 0LL,
                                         [](long long s, auto const& g) { return s + g.nombre; });
  long long const reste = static_cast<long long>(limiteColis) - deja;
  if (NbColis->GetValue() > static_cast<double>(reste)) NbColis->SetValue(static_cast<double>(reste));
}

// Each check throws RefusChamp naming its field, so nothing is added until all of them pass.
void TFSaisieLV::AjouterClick(vcl::TObject*) {
  if (ch::operateurObligatoire() && Operateur->Text().empty()) {
    throw zyl::chargeur::RefusChamp(Operateur, L"L'opérateur est obligatoire");
  }
  if (Marchandise->Text().empty()) throw zyl::chargeur::RefusChamp(Marchandise, L"La marchandise est obligatoire");
  // The count takes a 0 on its way into its range ("0" toward "07") and
  // keeps it when left; an empty count reads 0.
  if (NbColis->GetValue() < NbColis->Min()) {
    throw zyl::chargeur::RefusChamp(NbColis, L"Le nombre de colis doit être supérieur ou égal à 1.");
  }
  double const kilos = Poids->GetValue();
  // Written as a negation so that a NaN weight is refused as well as zero or a negative one.
  if (!(kilos > 0)) throw zyl::chargeur::RefusChamp(Poids, L"Le poids doit être supérieur à 0.");
  zyl::bavrin::lv::ligneColis groupe;
  groupe.marchandise = Marchandise->Text();
  groupe.operateur = Operateur->Text();
  groupe.nombre = static_cast<int>(NbColis->GetValue());
  // The typed weight goes to poidsGroupe with the count and the Unitaire box, and what it returns
  // is what the group stores.
  groupe.poids = zyl::chargeur::poidsGroupe(kilos, groupe.nombre, Unitaire->Checked());
  groupe.tag = TagConteneur->Text();
  // The note's total must fit too.
  std::vector<zyl::bavrin::lv::ligneColis> groupes = lignesColis;
  groupes.push_back(groupe);
  zyl::chargeur::poidsTotal(groupes);
  lignesColis = std::move(groupes);
  afficheColis();
  // After a successful add the entry panel gives way to the list of groups.
  basculeColis();
}

void TFSaisieLV::ColisKeyPress(vcl::TObject* sender, wchar_t& key) {
  // Only Poids passes true to toucheNumerique. Enter in any of these fields adds the group.
  if (sender == NbColis || sender == Poids) zyl::chargeur::toucheNumerique(key, sender == Poids);
  if (key == kEntreeLV) ajouteColis();
}

void TFSaisieLV::ajouteColis() {
  // The add runs inside garde, so a refusal thrown by AjouterClick goes to garde rather than out
  // of the key handler.
  zyl::chargeur::garde(this, [this] { AjouterClick(Ajouter); });
}

void TFSaisieLV::AjouterAutresColisClick(vcl::TObject*) { basculeColis(); }

void TFSaisieLV::ColisKeyUp(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
  int const i = Colis->ItemIndex();
  // Row i of Colis is group i of lignesColis, because afficheColis writes one row per group in
  // order. Erasing the group and redrawing keeps them aligned.
  if (key != kSupprLV || i < 0 || i >= static_cast<int>(lignesColis.size())) return;
  lignesColis.erase(lignesColis.begin() + i);
  afficheColis();
}

void TFSaisieLV::afficheColis() {
  Colis->GetItems()->Clear();
  for (auto const& g : lignesColis) {
    std::wostringstream ligne;
    // The weight is shown divided by 1000: a stored poids of 2500 shows as 2.5 kg.
    ligne << g.nombre << L" colis pour un poids total de " << g.poids / 1000.0 << L" kg (Nature : " << g.marchandise;
    if (!g.operateur.empty()) ligne << L" - Opérateur : " << g.operateur;
    ligne << L")";
    Colis->GetItems()->Add(ligne.str());
  }
}

void TFSaisieLV::basculeColis() {
  // The form holds one of two states: the list with its "others" button, or the entry panel with
  // Ajouter. The height is refitted each time because the two differ, and the keyboard goes to the
  // first control of the new state.
  if (Colis->Visible()) {
    Colis->SetVisible(false);
    AjouterAutresColis->SetVisible(false);
    pnlAjoutColis->SetVisible(true);
    Ajouter->SetVisible(true);
    ajusteHauteur();
    prendFocus(NbColis);
  } else {
    pnlAjoutColis->SetVisible(false);
    Colis->SetVisible(true);
    Ajouter->SetVisible(false);
    AjouterAutresColis->SetVisible(true);
    ajusteHauteur();
    prendFocus(AjouterAutresColis);
  }
}

// Plus shows only while the field holds text.
void TFSaisieLV::ReferenceChange(vcl::TObject*) { Plus->SetVisible(!Reference->Text().empty()); }

void TFSaisieLV::ReferenceKeyPress(vcl::TObject*, wchar_t& key) {
  if (key == kEntreeLV) {
    PlusClick(Plus);
  } else {
    zyl::chargeur::toucheReference(key);
  }
}

// Pasted text goes through the same reading as a typed reference.
void TFSaisieLV::ReferenceColle(vcl::TObject*, std::wstring& texte) {
  // Read as typed, from an order, a web page or a spreadsheet.
  texte = zyl::chargeur::litReference(std::move(texte));
}

bool TFSaisieLV::referenceValide(std::wstring const& reference) const {
  // With the check on, a consignee must be selected, and its stored reference must occur within
  // the text. A reference "D42" accepts "CMD-D42-7".
  if (!referenceControle) return true;
  auto const destinataire = zyl::ObjetDe(Destinataire->GetItems(), Destinataire->GetItemIndex());
  if (!destinataire) return false;
  return reference.find(destinataire->get(L"reference").Chaine()) != std::wstring::npos;
}

void TFSaisieLV::PlusClick(vcl::TObject*) {
  std::wstring const reference = zyl::chargeur::litReference(Reference->Text());
  if (!referenceValide(reference)) {
    zyl::ihm::Dialogues::Message(this, L"Erreur", L"Cette référence n'est pas valide.", vcl::TNotifyEvent());
    return;
  }
  // Enter on an empty field adds nothing: an empty reference went to the
  // note as a blank line of the list, and with one reference a note the
  // invisible line shut the field.
  if (reference.empty()) return;
  // The panel appears with the first reference, and the form is resized and repainted to fit it.
  if (!pnlReferences->Visible()) {
    pnlReferences->SetVisible(true);
    ajusteHauteur();
    Invalidate();
  }
  References->GetItems()->Add(reference);
  Reference->SetText(L"");
}

void TFSaisieLV::ReferencesKeyUp(vcl::TObject*, vcl::WORD& key, vcl::TShiftState) {
  int const i = References->ItemIndex();
  // Backspace or Delete removes the selected reference; nothing happens when no row is selected.
  if ((key != kRetourArriereLV && key != kSupprLV) || i < 0) return;
  References->GetItems()->Delete(i);
}

void TFSaisieLV::ReferencesItemsChanged(vcl::TObject*) {
  // With referenceUnique set, the field and Plus are disabled once one reference is listed, and
  // enabled again when the list empties.
  bool const actif = !(referenceUnique && References->GetItems()->Count() > 0);
  Reference->SetEnabled(actif);
  Plus->SetEnabled(actif);
}

void TFSaisieLV::AnnulerClick(vcl::TObject*) { cancel(); }

void TFSaisieLV::FormResize(vcl::TObject*) {
  // Keeps the form centred vertically: a screen 1080 high and a form 600 high give a top of 240.
  int const haut = (vcl::Screen->Height() - Height()) / 2;
  if (Top() != haut) SetTop(haut);
}

void TFSaisieLV::chargeListesExpediteur() {
  auto const expediteur = zyl::bavrin::expediteur::Moi(Bdd::BD());
  zyl::VideListe(Marchandise->GetItems());
  // The goods list is always emptied but refilled only with autocomplete on. The operator list is
  // left untouched when its autocomplete is off.
  if (ch::marchandiseAutocomplete()) zyl::AjouteListe(Marchandise->GetItems(), expediteur->marchandises());
  Marchandise->SetText(ch::marchandiseDefaut());
  zyl::VideListe(Instructions->GetItems());
  zyl::AjouteListe(Instructions->GetItems(), expediteur->instructions());
  if (ch::operateurAutocomplete()) {
    zyl::VideListe(Operateur->GetItems());
    zyl::AjouteListe(Operateur->GetItems(), expediteur->operateurs());
  }
}

void TFSaisieLV::reinitialise() {
  NbColis->SetValue(1);
  Poids->SetValue(ch::poidsDefaut() / 1000.0);
  // Toggled only when the list shows, so the form ends on the entry panel.
  if (Colis->Visible()) basculeColis();
  lignesColis.clear();
  afficheColis();
  Operateur->SetText(L"");
  Message->SetText(L"");
  Instructions->SetText(L"");
  Destinataire->SetItemIndex(-1);
  Destinataire->SetText(L"");
  // Addresses are reloaded here only when the consignee is not autocompleted.
  if (!autocompletionDestinataire) chargeAdresses();
  Reference->SetText(L"");
  References->GetItems()->Clear();
  pnlReferences->SetVisible(false);
  ajusteHauteur();
  Invalidate();
  // The keyboard goes to Flux when its panel shows, after an optional automatic choice of flow,
  // and otherwise to the consignee.
  if (pnlFlux->Visible()) {
    if (ch::fluxAutoSelect()) selectionneFluxHoraire();
    prendFocus(Flux);
  } else {
    prendFocus(Destinataire);
  }
  PortDu->SetChecked(false);
  chargeListesExpediteur();
  CR->SetValue(0);
  VD->SetValue(0);
  TagConteneur->SetText(L"");
  zyl::VideListe(AdresseLigne1->GetItems());
}
