/*
 * Builds the message boxes. montre takes the requested buttons in kBoutons order and then either
 * answers by itself when nobody can see it, or builds a modal TForm sized to the text, with a
 * word-wrapped label above a centred row of buttons whose ModalResult becomes the answer.
 * MessageDlg, ShowMessage and BoiteDeMessage, which decodes Windows-style flags for
 * Application->MessageBox, are front ends to it.
 */
#include "vcl/forms/Dialogs.h"

#include <algorithm>
#include <vector>

#include "vcl/controls/StdCtrls.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "vcl/graphics/DrawText.h"
#include "vcl/graphics/Fonts.h"

namespace vcl {

namespace {

struct Bouton {
  TMsgDlgBtn kind;
  const wchar_t* nom;
  const wchar_t* libelle;
  int resultat;
};

// nom becomes the button's component name and libelle its caption, with & marking the accelerator;
// Help answers mrNone.
constexpr Bouton kBoutons[] = {
    {mbYes, L"Yes", L"&Oui", mrYes},          {mbNo, L"No", L"&Non", mrNo},
    {mbOK, L"OK", L"OK", mrOk},               {mbCancel, L"Cancel", L"Annuler", mrCancel},
    {mbAbort, L"Abort", L"&Abandonner", mrAbort}, {mbRetry, L"Retry", L"&Réessayer", mrRetry},
    {mbIgnore, L"Ignore", L"&Ignorer", mrIgnore}, {mbAll, L"All", L"&Tous", mrAll},
    {mbNoToAll, L"NoToAll", L"N&on pour tous", mrNoToAll}, {mbYesToAll, L"YesToAll", L"Oui pour to&us", mrYesToAll},
    {mbHelp, L"Help", L"&Aide", mrNone},      {mbClose, L"Close", L"&Fermer", mrClose},
};

const wchar_t* titreDe(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return L"Avertissement";
    case mtError: return L"Erreur";
    case mtInformation: return L"Information";
    case mtConfirmation: return L"Confirmation";
    default: return L"";
  }
}

int montre(const std::wstring& message, const std::wstring& titre, TMsgDlgButtons boutons, int defaut) {
  std::vector<const Bouton*> choisis;
  for (const Bouton& b : kBoutons) {
    // Buttons come out in table order, not in the order of the set, and defaut indexes this list.
    if (boutons.Contains(b.kind)) choisis.push_back(&b);
  }
  // A set with no known button gets OK, entry 2 of the table.
  if (choisis.empty()) choisis.push_back(&kBoutons[2]);
  // With two buttons, defaut=3 becomes 1 and defaut=-1 becomes 0.
  defaut = std::clamp(defaut, 0, static_cast<int>(choisis.size()) - 1);
  if (IsHeadless() && !HasFormHook()) {
    // Nobody to answer: the cancelling answer when the box has one, so that
    // no unattended program ever confirms anything; otherwise its only or
    // default button.
    const Bouton* reponse = choisis[static_cast<std::size_t>(defaut)];
    // The first match in the order Cancel, No, Abort is the answer: {Yes, No} answers No, and {OK}
    // answers OK.
    for (const int annule : {mrCancel, mrNo, mrAbort}) {
      const auto trouve =
          std::find_if(choisis.begin(), choisis.end(), [&](const Bouton* b) { return b->resultat == annule; });
      if (trouve != choisis.end()) {
        reponse = *trouve;
        break;
      }
    }
    std::wstring libelle = reponse->libelle;
    // The & accelerator marks are removed, so the logged answer reads "Oui" rather than "&Oui".
    std::erase(libelle, L'&');
    TApplication::Log(llInfo, (titre.empty() ? std::wstring() : titre + L" : ") + message + L" (réponse : " + libelle +
                                  L")");
    return reponse->resultat;
  }
  Application->Initialize();
  // The form lives on the stack. Its label and buttons are owned by it, so they are freed when
  // montre returns.
  TForm fiche(nullptr);
  fiche.SetName(L"MessageDlg");
  fiche.SetBorderStyle(bsDialog);
  fiche.SetPosition(poScreenCenter);
  fiche.SetCaption(titre);
  fiche.SetColor(clBtnFace);

  // The text's size decides the box's.
  TBitmap mesure;
  // A 1×1 bitmap is used only to get a canvas with the form's font for measuring.
  mesure.SetSize(1, 1);
  mesure.Canvas()->SetFont(fiche.Font());
  TRect zone(0, 0, 360, 0);
  // DT_CALCRECT resizes zone to the text wrapped at 360 pixels; an empty message is measured as a
  // space, so the box keeps one line's height.
  mesure.Canvas()->DrawText(message.empty() ? L" " : message, zone, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
  // Each button is 75 wide with an 8-pixel gap, that is 83 per button less the final gap; three
  // buttons take 241.
  const int largeurBoutons = static_cast<int>(choisis.size()) * 83 - 8;
  // With 300 pixels of text and two buttons (158), the client width is max(332, 190, 200) = 332.
  const int largeur = std::max({zone.Width() + 32, largeurBoutons + 32, 200});
  // That is a 16-pixel top margin, 16 between the text and the buttons, 25 for the button row and
  // 16 at the bottom.
  const int hauteur = zone.Height() + 16 + 16 + 25 + 16;
  fiche.SetClientWidth(largeur);
  fiche.SetClientHeight(hauteur);

  auto* texte = new TLabel(&fiche);
  texte->SetName(L"Message");
  texte->SetWordWrap(true);
  texte->SetBounds(16, 16, zone.Width(), zone.Height());
  texte->SetCaption(message);
  texte->SetParent(&fiche);

  // Starts the row so that it is centred: (332 - 158) / 2 = 87.
  int x = (largeur - largeurBoutons) / 2;
  for (std::size_t i = 0; i < choisis.size(); ++i) {
    auto* b = new TButton(&fiche);
    b->SetName(choisis[i]->nom);
    b->SetCaption(choisis[i]->libelle);
    b->SetModalResult(choisis[i]->resultat);
    b->SetBounds(x, hauteur - 16 - 25, 75, 25);
    b->SetParent(&fiche);
    if (static_cast<int>(i) == defaut) {
      b->SetDefault(true);
      // The default button also takes the focus when the box opens.
      fiche.SetActiveControl(b);
    }
    // Escape chooses Cancel, or the only button when there is just one.
    if (choisis[i]->resultat == mrCancel || choisis.size() == 1) b->SetCancel(true);
    x += 83;
  }
  return fiche.ShowModal();
}

}  // namespace

// The fourth argument is ignored; the first button in table order is the default.
int MessageDlg(const std::wstring& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  return montre(message, titreDe(type), buttons, 0);
}

void ShowMessage(const std::wstring& message) { montre(message, Application->Title(), {mbOK}, 0); }

namespace detail {

int BoiteDeMessage(const std::wstring& texte, const std::wstring& titre, int drapeaux) {
  using namespace zylwin;
  TMsgDlgButtons boutons;
  // The low four bits choose the button set; any other value gives OK alone.
  switch (drapeaux & 0x0F) {
    case MB_OKCANCEL: boutons = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: boutons = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: boutons = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: boutons = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: boutons = {mbRetry, mbCancel}; break;
    default: boutons = {mbOK}; break;
  }
  // Bits 8 to 11 give the index of the default button: 0x100 gives 1, the second button.
  const int defaut = (drapeaux & 0xF00) >> 8;
  // A box that ends without a button result (mrNone, which is also Help's result) answers
  // IDCANCEL.
  const int r = montre(texte, titre, boutons, defaut);
  // The modal results of the boxes are Windows' button ids.
  return r == mrNone ? IDCANCEL : r;
}

}  // namespace detail

}  // namespace vcl
