/*
 * Borderless white form with an optional drawn title bar, which drags the window and holds a close
 * button, and the ways the form is shown and closed. ShowLocalModal shows it over a parent that it
 * disables, and records the pair in a shared list so that the parent is enabled again only when no
 * other form still holds it. validate and cancel end either a true modal loop, through the modal
 * result, or a local one, through Close. DoClose then runs the callback for a validated non-modal
 * form and always asks for the form to be freed. Without a display or a form hook, ShowModal
 * closes the form at once instead of waiting.
 */
#include "zyl/ihm/CadreFiche.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "hurnet/buttonglyph.h"
#include "hurnet/panel.h"
#include "vcl/forms/Application.h"
#include "vcl/graphics/Bitmap.h"
#include "vcl/graphics/Canvas.h"
#include "zyl/ihm/GereImpressions.h"
#include "zyl/ihm/VarGlobales.h"
#include "zyl/log.h"

namespace zyl::ihm {

namespace {

constexpr vcl::TColor kFuchsia = 16711935;

// The close glyph: a white cross on the transparent colour.
std::unique_ptr<vcl::TBitmap> glypheFermeture() {
  auto glyphe = std::make_unique<vcl::TBitmap>();
  glyphe->SetSize(10, 10);
  vcl::TCanvas* c = glyphe->Canvas();
  c->Brush()->SetColor(kFuchsia);
  c->FillRect(vcl::TRect(0, 0, 10, 10));
  c->Pen()->SetColor(vcl::clWhite);
  c->Pen()->SetWidth(2);
  c->MoveTo(1, 1);
  c->LineTo(9, 9);
  c->MoveTo(8, 1);
  c->LineTo(0, 9);
  return glyphe;
}

// Captions that mark a refusal: a headless close picks Cancel when a visible control bears one.
bool estAnnulation(std::wstring const& texte) { return texte == L"Annuler" || texte == L"Non"; }

// Walks the owned components depth first, so controls owned by owned components count too.
bool contientAnnulation(vcl::TComponent const* racine) {
  for (int i = 0; i < racine->ComponentCount(); ++i) {
    vcl::TComponent const* c = racine->Components(i);
    auto const* controle = dynamic_cast<vcl::TControl const*>(c);
    if (controle != nullptr && controle->Visible() && estAnnulation(controle->Caption())) return true;
    if (contientAnnulation(c)) return true;
  }
  return false;
}

// The forms shown over a parent they keep disabled, with that parent. A
// form that opens a second one over the same parent before it closes (a
// text callback telling a failure) must leave the parent disabled for the
// second: enabled again, the parent took clicks under its message.
std::vector<std::pair<CadreFiche const*, vcl::TWinControl*>>& parentsBloques() {
  static std::vector<std::pair<CadreFiche const*, vcl::TWinControl*>> formes;
  return formes;
}

// Forgets the form; whether its parent is still held by another one.
bool libereParent(CadreFiche const* fiche, vcl::TWinControl* parent) {
  // Every entry of this form is erased, so a second call, from the destructor after DoClose,
  // removes nothing more.
  auto& formes = parentsBloques();
  std::erase_if(formes, [fiche](auto const& f) { return f.first == fiche; });
  return std::any_of(formes.begin(), formes.end(), [parent](auto const& f) { return f.second == parent; });
}

}  // namespace

// VarGlobales::CreeFiche here is paired with DetruitFiche in the destructor.
CadreFiche::CadreFiche(vcl::TComponent* owner, std::wstring const& nom) : vcl::TForm(owner) {
  SetName(nom);
  SetBorderStyle(vcl::bsNone);
  SetBorderIcons({});
  SetColor(vcl::clWhite);
  SetPosition(vcl::poScreenCenter);
  Font()->SetName(L"Tahoma");
  VarGlobales::CreeFiche();
  log::debug(L"Création de la fiche " + Name());
}

CadreFiche::~CadreFiche() {
  // Drops any entry still held by this form, as when it is destroyed without going through
  // DoClose.
  libereParent(this, parent_);
  log::debug(L"Destruction de la fiche " + Name());
  VarGlobales::DetruitFiche();
}

void CadreFiche::creeTitre(int hauteur, vcl::TColor couleur) {
  Titre = new SPanel(this);
  Titre->SetName(L"Titre");
  Titre->SetAlign(vcl::alTop);
  Titre->SetHeight(hauteur);
  Titre->SetCaption(L"Titre");
  Titre->SetColor(couleur);
  Titre->SetLeftColor(16741749);
  Titre->SetRightColor(13959168);
  Titre->SetParentFont(false);
  Titre->SetFontName(L"Tahoma");
  Titre->SetFontSize(9);
  Titre->SetFontColor(vcl::clWhite);
  Titre->SetFontStyles({vcl::fsBold});
  // Pressing records the point within the title; moving shifts the form by the distance from that
  // point.
  Titre->OnMouseDown = vcl::TMouseEvent(this, &CadreFiche::TitreMouseDown);
  Titre->OnMouseMove = vcl::TMouseMoveEvent(this, &CadreFiche::TitreMouseMove);
  Titre->SetParent(this);

  // Owned by the form but placed inside the title panel, at its right end.
  BnClose = new SButtonGlyph(this);
  BnClose->SetName(L"BnClose");
  BnClose->SetAlign(vcl::alRight);
  BnClose->SetCursor(vcl::crHandPoint);
  BnClose->SetTransparentColor(kFuchsia);
  BnClose->SetAutoSize(true);
  BnClose->SetGlyph(glypheFermeture().get());
  BnClose->OnClick = vcl::TNotifyEvent(this, &CadreFiche::BnCloseClick);
  BnClose->SetParent(Titre);
}

// Outside a modal loop, valide_ is what lets DoClose run the callback; cancel leaves it unset, so
// closing by the cross or by Cancel runs no callback.
void CadreFiche::validate() {
  if (EstModale()) {
    SetModalResult(vcl::mrOk);
    return;
  }
  valide_ = true;
  Close();
}

void CadreFiche::cancel() {
  if (EstModale()) {
    SetModalResult(vcl::mrCancel);
    return;
  }
  Close();
}

void CadreFiche::BnCloseClick(vcl::TObject*) { cancel(); }

void CadreFiche::TitreMouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int x, int y) {
  origineX_ = x;
  origineY_ = y;
}

void CadreFiche::TitreMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y) {
  // The form moves by the pointer's offset from the press point, so that point stays under the
  // pointer: pressed at x 40, a move reported at x 55 moves the form 15 pixels right. Pending
  // messages are let run during the drag.
  SetBounds(Left() + x - origineX_, Top() + y - origineY_, Width(), Height());
  vcl::Application->ProcessMessages();
}

void CadreFiche::ShowLocalModal(vcl::TWinControl* parent, vcl::TNotifyEvent rappel) {
  // localModale_ tells DoClose to release the parent; with a null parent the form is shown without
  // disabling anything.
  localModale_ = true;
  rappel_ = std::move(rappel);
  parent_ = parent;
  if (parent_ != nullptr) {
    parentsBloques().emplace_back(this, parent_);
    parent_->SetEnabled(false);
  }
  Show();
}

int CadreFiche::ShowModalWithEvent(vcl::TNotifyEvent rappel) {
  rappel_ = std::move(rappel);
  // The callback runs only on an OK result, and only after the modal loop has ended.
  const int resultat = ShowModal();
  if (resultat == vcl::mrOk && rappel_) rappel_(this);
  return resultat;
}

int CadreFiche::ShowModal() {
  if (vcl::IsHeadless() && !vcl::HasFormHook()) return fermeSansReponse();
  return vcl::TForm::ShowModal();
}

void CadreFiche::DoShow() {
  // The window's own caption follows the title panel's text, so both show the same title.
  if (Titre != nullptr) vcl::TForm::SetCaption(Titre->Caption());
  vcl::TForm::DoShow();
}

void CadreFiche::DoClose(vcl::TCloseAction& action) {
  vcl::TForm::DoClose(action);
  // Only the last form closing over a parent enables it again: a form that closes while a second
  // one, opened over the same parent, is still up leaves the parent disabled.
  if (localModale_ && parent_ != nullptr && !libereParent(this, parent_)) parent_->SetEnabled(true);
  if (!EstModale() && valide_ && rappel_) rappel_(this);
  // Every close frees the form, whatever action the caller asked for.
  action = vcl::caFree;
}

void CadreFiche::Imprime(boost::shared_ptr<etats::etat> etat, std::wstring const& imprimante) {
  GereImpressions::Imprime(this, std::move(etat), imprimante);
}

bool CadreFiche::AnnuleSansReponse() const { return contientAnnulation(this); }

int CadreFiche::fermeSansReponse() {
  // Cancel when any visible control is captioned Annuler or Non, OK otherwise.
  const int resultat = AnnuleSansReponse() ? vcl::mrCancel : vcl::mrOk;
  std::wstring titre = Titre != nullptr ? Titre->Caption() : Name();
  const std::wstring texte = TexteSansReponse();
  log::info(titre + (texte.empty() ? std::wstring() : L" : " + texte) +
            (resultat == vcl::mrOk ? L" (fermée sans réponse : OK)" : L" (fermée sans réponse : Annuler)"));
  SetModalResult(resultat);
  // Closed as the modal loop would close it: the form frees itself once
  // the caller's code has returned to the event loop.
  vcl::TCloseAction action = vcl::caHide;
  DoClose(action);
  if (action == vcl::caFree) Release();
  return resultat;
}

}  // namespace zyl::ihm
